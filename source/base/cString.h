#pragma once
// The engine's one text type: module names, class tags, command lines, log lines,
// file names and language texts are all cString. A value type: every string owns
// its buffer and copies copy the bytes. Texts are 8-bit and NUL-terminated; the
// empty string holds no buffer at all. Buffers come from the tracked heap and
// grow by its size classes: any request asks for at least 41 bytes, so short texts
// grow in place. Nothing here reports failure; substrings clamp into the text.
// Number formatting does not follow the C locale ("1.50", never "1,50").
// A string made by Literal points at a literal instead (class tags, property names:
// the same few words in every object), and so do its copies, until one is changed:
// that one then takes a buffer of its own, so the value semantics hold.
#include <cstdarg>
#include <cstdint>

#include "source/base/cTracked.h"

// Bytes of the buffers that FormatBuffer, FromInt and FromFloat format into.
constexpr int kFormatBufferSize = 256;

class cString
{
public:
    QORRIN_TRACKED_NEW

    // A string literal, checked at compile time: only a constant expression converts, so a
    // buffer that can change or go away never passes for one.
    class cLiteral
    {
    public:
        consteval cLiteral(const char* literal) : text(literal), length(Measure(literal)) {}  // NOLINT
        const char* GetText() const { return text; }
        int GetLength() const { return length; }

    private:
        static consteval int Measure(const char* literal)
        {
            int count = 0;
            while (literal[count] != '\0')
            {
                ++count;
            }
            return count;
        }

        const char* text;
        int32_t length;
    };

    cString() = default;
    cString(const char* text);  // NOLINT: texts convert freely
    cString(const cString& other);
    cString(cString&& other) noexcept;
    ~cString();

    cString& operator=(const cString& other);
    cString& operator=(cString&& other) noexcept;
    cString& operator=(const char* text);

    // The literal itself, no buffer; copies point at it too.
    static cString Literal(cLiteral literal);
    // Whether this string points at a literal rather than holding a buffer.
    bool IsLiteral() const { return literal; }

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
    // The writable bytes (after SetLength), null when empty; a literal is copied first.
    char* GetBuffer()
    {
        if (literal)
        {
            OwnText();
        }
        return text;
    }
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
    // A literal's text into a buffer of its own, before a change.
    void OwnText();

    char* text = nullptr;
    int32_t length = 0;
    bool literal = false;  // text is a literal's, not a buffer of the tracked heap
};

// A text parameter a literal passes as itself: "Mass" reaches the keeper as a literal it can
// point at instead of copying it into every object; a cString passes as that string. A
// const char* that is not a constant does not convert: make it a cString first.
class cTextArg
{
public:
    consteval cTextArg(const char* literal) : literal(literal) {}  // NOLINT: literals convert freely
    cTextArg(cString::cLiteral literal) : literal(literal) {}     // NOLINT
    cTextArg(const cString& text) : string(&text), literal(kNoLiteral) {}  // NOLINT
    // The string passed, or holder made to point at the literal.
    const cString& Get(cString& holder) const
    {
        if (string != nullptr)
        {
            return *string;
        }
        holder = cString::Literal(literal);
        return holder;
    }

private:
    static constexpr cString::cLiteral kNoLiteral{""};

    const cString* string = nullptr;
    cString::cLiteral literal;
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
