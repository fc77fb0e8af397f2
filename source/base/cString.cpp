#include "source/base/cString.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace
{
// The smallest buffer request: texts up to 40 characters share one size.
constexpr int kMinimumRequest = 41;

// Formatting runs under the "C" locale whatever the program set, so numbers read
// back the same everywhere. Made once and kept for the life of the process.
locale_t ClassicLocale()
{
    static locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return classic;
}

class cClassicLocaleScope
{
public:
    cClassicLocaleScope() : previous(uselocale(ClassicLocale())) {}
    ~cClassicLocaleScope() { uselocale(previous); }
    cClassicLocaleScope(const cClassicLocaleScope&) = delete;
    cClassicLocaleScope& operator=(const cClassicLocaleScope&) = delete;

private:
    locale_t previous;
};

bool PointsInto(const char* pointer, const char* buffer, int length)
{
    return buffer != nullptr && pointer >= buffer && pointer <= buffer + length;
}
}  // namespace

cString::cString(const char* source)
{
    Assign(source);
}

cString::cString(const cString& other)
{
    Assign(other);
}

cString::cString(cString&& other) noexcept : text(other.text), length(other.length), literal(other.literal)
{
    other.text = nullptr;
    other.length = 0;
    other.literal = false;
}

cString cString::Literal(cLiteral source)
{
    cString result;
    if (source.GetLength() > 0)
    {
        // Never written through: every change goes through OwnText or Release first.
        result.text = const_cast<char*>(source.GetText());
        result.length = source.GetLength();
        result.literal = true;
    }
    return result;
}

cString::~cString()
{
    Release();
}

cString& cString::operator=(const cString& other)
{
    Assign(other);
    return *this;
}

cString& cString::operator=(cString&& other) noexcept
{
    if (this != &other)
    {
        Release();
        text = other.text;
        length = other.length;
        literal = other.literal;
        other.text = nullptr;
        other.length = 0;
        other.literal = false;
    }
    return *this;
}

cString& cString::operator=(const char* source)
{
    Assign(source);
    return *this;
}

void cString::Reserve(int newLength)
{
    if (literal)
    {
        OwnText();
    }
    // A held buffer is always exactly the request for the stored length, so an
    // equal request would change nothing: most assignments stay inside 41 bytes.
    size_t request = size_t(std::max(kMinimumRequest, newLength + 1));
    if (text != nullptr && request == size_t(std::max(kMinimumRequest, length + 1)))
    {
        return;
    }
    text = static_cast<char*>(MemRealloc(text, request, __FILE__, __LINE__));
}

void cString::Release()
{
    if (!literal)
    {
        MemFree(text);
    }
    text = nullptr;
    length = 0;
    literal = false;
}

void cString::OwnText()
{
    const char* shared = text;
    text = static_cast<char*>(MemAlloc(size_t(std::max(kMinimumRequest, length + 1)), __FILE__, __LINE__));
    std::memcpy(text, shared, size_t(length) + 1);
    literal = false;
}

void cString::Assign(const char* source)
{
    if (source == nullptr || source[0] == '\0')
    {
        Release();
        return;
    }
    int newLength = int(std::strlen(source));
    // A literal's text stays where it is while this string takes a buffer: copied as any other.
    if (!literal && PointsInto(source, text, length))
    {
        // Our own tail: shifted down before the buffer shrinks (a smaller request never moves it),
        // so no byte is read past the new size.
        std::ptrdiff_t offset = source - text;
        std::memmove(text, text + offset, size_t(newLength));
        Reserve(newLength);
    }
    else
    {
        Reserve(newLength);
        std::memcpy(text, source, size_t(newLength));
    }
    text[newLength] = '\0';
    length = newLength;
}

void cString::Assign(const cString& other)
{
    if (&other == this)
    {
        return;
    }
    if (other.length == 0)
    {
        Release();
        return;
    }
    if (other.literal)
    {
        Release();
        text = other.text;
        length = other.length;
        literal = true;
        return;
    }
    Reserve(other.length);
    std::memcpy(text, other.text, size_t(other.length));
    text[other.length] = '\0';
    length = other.length;
}

void cString::SetLength(int newLength)
{
    if (newLength <= 0)
    {
        Release();
        return;
    }
    Reserve(newLength);
    text[newLength] = '\0';
    length = newLength;
}

void cString::Append(const char* source)
{
    if (source == nullptr || source[0] == '\0')
    {
        return;
    }
    int added = int(std::strlen(source));
    bool ownText = !literal && PointsInto(source, text, length);
    std::ptrdiff_t offset = ownText ? source - text : 0;
    Reserve(length + added);
    if (ownText)
    {
        source = text + offset;  // the buffer may have moved
    }
    std::memmove(text + length, source, size_t(added));
    length += added;
    text[length] = '\0';
}

void cString::Append(char character)
{
    Reserve(length + 1);
    text[length] = character;
    length += 1;
    text[length] = '\0';
}

void cString::Append(const cString& other)
{
    Append(other.GetText());
}

int cString::GetLength() const
{
    return text != nullptr ? int(std::strlen(text)) : 0;
}

cString cString::Mid(int start, int count) const
{
    // Clamped to the stored text: out-of-range requests give what overlaps it.
    // Counted in 64 bits, so that no bounds overflow.
    int64_t first = start;
    int64_t wanted = count;
    if (first < 0)
    {
        wanted += first;
        first = 0;
    }
    first = std::min<int64_t>(first, length);
    wanted = std::min<int64_t>(wanted, length - first);
    cString result;
    if (wanted <= 0)
    {
        return result;
    }
    result.SetLength(int(wanted));
    std::memcpy(result.text, text + first, size_t(wanted));
    return result;
}

cString cString::Mid(int start) const
{
    // From before the start the whole text overlaps; clamped here, so the count cannot overflow.
    if (start < 0)
    {
        start = 0;
    }
    return Mid(start, GetLength() - start);
}

cString cString::Left(int count) const
{
    return Mid(0, count);
}

cString cString::Right(int count) const
{
    if (count <= 0)
    {
        return cString();  // nothing, as Mid gives; the start would overflow
    }
    return Mid(GetLength() - count, count);
}

cString cString::Concat(const cString& left, const cString& right)
{
    cString result(left);
    result.Append(right.GetText());
    return result;
}

cString cString::Concat(const cString& left, const char* right)
{
    cString result(left);
    result.Append(right);
    return result;
}

cString cString::Concat(const char* left, const cString& right)
{
    cString result(left);
    result.Append(right.GetText());
    return result;
}

bool cString::Equals(const char* other) const
{
    return std::strcmp(GetText(), other != nullptr ? other : "") == 0;
}

bool cString::Equals(const cString& other) const
{
    if (length != other.length)
    {
        return false;
    }
    return std::strcmp(GetText(), other.GetText()) == 0;
}

cString cString::FromInt(int value, int width)
{
    // Widths are kept where the text still fits the buffer.
    width = std::clamp(width, -(kFormatBufferSize - 1), kFormatBufferSize - 1);
    char format[32];
    if (width >= 0)
    {
        std::snprintf(format, sizeof(format), "%%%dd", width);
    }
    else
    {
        std::snprintf(format, sizeof(format), "%%0%dd", -width);
    }
    char buffer[kFormatBufferSize];
    FormatBuffer(buffer, format, value);
    return cString(buffer);
}

cString cString::FromFloat(float value, int width, int precision)
{
    width = std::clamp(width, -(kFormatBufferSize - 1), kFormatBufferSize - 1);
    precision = std::clamp(precision, 0, kFormatBufferSize - 1);
    char format[32];
    std::snprintf(format, sizeof(format), "%%%d.%df", width, precision);
    char buffer[kFormatBufferSize];
    FormatBuffer(buffer, format, double(value));
    return cString(buffer);
}

cString cString::Format(const char* format, ...)
{
    cClassicLocaleScope classic;
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    va_copy(measure, arguments);
    int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    cString result;
    if (needed > 0)
    {
        result.SetLength(needed);
        std::vsnprintf(result.text, size_t(needed) + 1, format, arguments);
    }
    va_end(arguments);
    return result;
}

void FormatBufferV(char* buffer, const char* format, va_list arguments)
{
    cClassicLocaleScope classic;
    std::vsnprintf(buffer, kFormatBufferSize, format, arguments);
}

void FormatBuffer(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatBufferV(buffer, format, arguments);
    va_end(arguments);
}
