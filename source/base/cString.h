#pragma once
// The engine's one text type: module names, class tags, command lines, log lines,
// file names and language texts are all cString. A value type: every string owns
// its buffer and copies copy the bytes. Texts are 8-bit and NUL-terminated; the
// empty string holds no buffer at all. Buffers come from the tracked heap and
// grow by its size classes: any request asks for at least 41 bytes, so short texts
// grow in place. Nothing here reports failure; substrings clamp into the text.
// Number formatting does not follow the C locale ("1.50", never "1,50").
#include <cstdarg>
#include <cstdint>

#include "source/base/cTracked.h"

// Bytes of the buffers that FormatBuffer, FromInt and FromFloat format into.
constexpr int kFormatBufferSize = 256;

class cString
{
public:
    QORRIN_TRACKED_NEW

    cString() = default;
    cString(const char* text);  // NOLINT: texts convert freely
    cString(const cString& other);
    cString(cString&& other) noexcept;
    ~cString();

    cString& operator=(const cString& other);
    cString& operator=(cString&& other) noexcept;
    cString& operator=(const char* text);

    // Each may take text out of this string's own buffer.
    void Assign(const char* text);
    void Assign(const cString& other);
    // Grown bytes hold whatever the buffer held; 0 releases the buffer.
    void SetLength(int newLength);
    void Append(const char* text);
    void Append(char character);
    void Append(const cString& other);

    // Never null: "" for the empty string.
    const char* GetText() const { return text != nullptr ? text : ""; }
    // The writable bytes (after SetLength), null when empty.
    char* GetBuffer() { return text; }
    // Bytes before the first NUL.
    int GetLength() const;
    // Bytes the last operation stored; what Equals, name hashing and renumbering use.
    int GetStoredLength() const { return length; }
    bool IsEmpty() const { return length == 0; }

    cString Mid(int start, int count) const;
    cString Mid(int start) const;
    cString Left(int count) const;
    cString Right(int count) const;

    static cString Concat(const cString& left, const cString& right);
    static cString Concat(const cString& left, const char* right);
    static cString Concat(const char* left, const cString& right);

    // Byte comparison as strcmp (unsigned bytes); a null text counts as "".
    bool Equals(const char* other) const;
    bool Differs(const char* other) const { return !Equals(other); }
    // Stored lengths first, then the bytes.
    bool Equals(const cString& other) const;
    bool Differs(const cString& other) const { return !Equals(other); }

    // width >= 0 pads with blanks to at least width, width < 0 with zeros to at least -width.
    static cString FromInt(int value, int width = 0);
    // printf's "%<width>.<precision>f"; a negative width pads on the right.
    static cString FromFloat(float value, int width = 0, int precision = 6);
    // printf-style, of any length.
    static cString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    cString& operator+=(const char* other)
    {
        Append(other);
        return *this;
    }
    cString& operator+=(const cString& other)
    {
        Append(other);
        return *this;
    }
    cString& operator+=(char character)
    {
        Append(character);
        return *this;
    }
    bool operator==(const char* other) const { return Equals(other); }
    bool operator==(const cString& other) const { return Equals(other); }

private:
    void Reserve(int newLength);
    void Release();

    char* text = nullptr;
    int32_t length = 0;
};

inline cString operator+(const cString& left, const cString& right)
{
    return cString::Concat(left, right);
}
inline cString operator+(const cString& left, const char* right)
{
    return cString::Concat(left, right);
}
inline cString operator+(const char* left, const cString& right)
{
    return cString::Concat(left, right);
}

// Formats into a caller's buffer of kFormatBufferSize bytes, cutting what does not fit.
void FormatBuffer(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FormatBufferV(char* buffer, const char* format, va_list arguments);
