#include "engine/core/cCommandArg.h"

#include <charconv>
#include <limits>
#include <cstring>

#include "engine/core/cInterpreter.h"

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsFloatBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// isspace in the C locale, as strtoul skips it.
bool IsHexBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Bytes of the decimal number at text (without sign), 0 when none; sets where
// the exponent letter is (-1 without exponent) and a rough decimal magnitude
// for telling overflow from underflow.
int ScanDecimal(const char* text, int length, int& exponentAt, int64_t& magnitude)
{
    int position = 0;
    int mantissaDigits = 0;
    int64_t firstNonZero = INT64_MIN;  // power of ten of the first non-zero digit
    int integerDigits = 0;
    while (position < length && IsDigit(text[position]))
    {
        if (firstNonZero == INT64_MIN && text[position] != '0')
        {
            firstNonZero = 0;
        }
        if (firstNonZero != INT64_MIN)
        {
            integerDigits++;
        }
        position++;
        mantissaDigits++;
    }
    int fractionZeros = 0;
    if (position < length && text[position] == '.')
    {
        position++;
        while (position < length && IsDigit(text[position]))
        {
            if (firstNonZero == INT64_MIN)
            {
                if (text[position] != '0')
                {
                    firstNonZero = -int64_t(fractionZeros) - 1;
                }
                else
                {
                    fractionZeros++;
                }
            }
            position++;
            mantissaDigits++;
        }
    }
    if (mantissaDigits == 0)
    {
        return 0;
    }
    magnitude = firstNonZero == INT64_MIN ? INT64_MIN : (firstNonZero == 0 ? integerDigits : firstNonZero);
    exponentAt = -1;
    if (position < length && (text[position] == 'e' || text[position] == 'E' || text[position] == 'd' ||
                              text[position] == 'D'))
    {
        int exponentStart = position + 1;
        int digitsAt = exponentStart;
        bool negative = false;
        if (digitsAt < length && (text[digitsAt] == '+' || text[digitsAt] == '-'))
        {
            negative = text[digitsAt] == '-';
            digitsAt++;
        }
        int end = digitsAt;
        int64_t exponent = 0;
        while (end < length && IsDigit(text[end]))
        {
            if (exponent < 1000000000)
            {
                exponent = exponent * 10 + (text[end] - '0');
            }
            end++;
        }
        // An exponent letter without digits is not part of the number ("1e" reads 1).
        if (end > digitsAt)
        {
            exponentAt = position;
            if (magnitude != INT64_MIN)
            {
                magnitude += negative ? -exponent : exponent;
            }
            position = end;
        }
    }
    return position;
}
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Only digits with at most one point, 1 to 15 digits: exact as a double, as is
// every power of ten up to 1e22. False for anything else.
bool ReadShortDecimal(const char* number, int length, double& value)
{
    uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (int index = 0; index < length; ++index)
    {
        char c = number[index];
        if (c == '.' && !inFraction)
        {
            inFraction = true;
            continue;
        }
        if (!IsDigit(c) || ++digits > 15)
        {
            return false;
        }
        mantissa = mantissa * 10 + uint64_t(c - '0');
        fractionDigits += inFraction ? 1 : 0;
    }
    if (digits == 0)
    {
        return false;
    }
    value = double(mantissa) / kExactPowersOfTen[fractionDigits];
    return true;
}

// Where a number's digits begin: past the leading blanks and one sign, which is told.
int SkipBlanksAndSign(const char* text, int length, bool& negative)
{
    int position = 0;
    while (position < length && IsFloatBlank(text[position]))
    {
        position++;
    }
    if (position < length && (text[position] == '+' || text[position] == '-'))
    {
        negative = text[position] == '-';
        position++;
    }
    return position;
}
}  // namespace

float cCommandArg::ReadFloat(const char* text, int length)
{
    bool negative = false;
    const int position = SkipBlanksAndSign(text, length, negative);
    // The common case, a plain short decimal filling the rest of the text, needs no scan first.
    double quick = 0.0;
    if (ReadShortDecimal(text + position, length - position, quick))
    {
        return float(negative ? -quick : quick);
    }
    int exponentAt = -1;
    int64_t magnitude = INT64_MIN;
    int numberLength = ScanDecimal(text + position, length - position, exponentAt, magnitude);
    if (numberLength == 0)
    {
        return 0.0f;
    }
    const char* number = text + position;
    if (exponentAt < 0)
    {
        // Few digits and no exponent: the digits and the power of ten are exact
        // doubles, so one division rounds exactly as from_chars does.
        if (ReadShortDecimal(number, numberLength, quick))
        {
            return float(negative ? -quick : quick);
        }
    }
    // from_chars reads the C form only: a d or D exponent is written as e in a copy.
    char small[128];
    char* copy = nullptr;
    if (exponentAt >= 0 && (number[exponentAt] == 'd' || number[exponentAt] == 'D'))
    {
        copy = numberLength < int(sizeof(small)) ? small : static_cast<char*>(QALLOC(size_t(numberLength)));
        std::memcpy(copy, number, size_t(numberLength));
        copy[exponentAt] = 'e';
        number = copy;
    }
    double value = 0.0;
    std::from_chars_result result = std::from_chars(number, number + numberLength, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
    {
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (copy != nullptr && copy != small)
    {
        MemFree(copy);
    }
    // Rounded to double first, then to float, as reading with atof and storing a float does.
    return float(negative ? -value : value);
}

bool cCommandArg::BeginsWithNumber(const char* text, int length)
{
    bool negative = false;
    const int position = SkipBlanksAndSign(text, length, negative);
    int exponentAt = -1;
    int64_t magnitude = INT64_MIN;
    return ScanDecimal(text + position, length - position, exponentAt, magnitude) > 0;
}

bool cCommandArg::HoldsNumber() const
{
    return constantApplied || BeginsWithNumber(text.GetText(), text.GetStoredLength());
}

uint32_t cCommandArg::ReadHex(const char* text, int length)
{
    int position = 0;
    while (position < length && IsHexBlank(text[position]))
    {
        position++;
    }
    bool negative = false;
    if (position < length && (text[position] == '+' || text[position] == '-'))
    {
        negative = text[position] == '-';
        position++;
    }
    // "0x" counts as a prefix only when a digit follows; else the 0 alone is read.
    if (position + 2 < length && text[position] == '0' && (text[position + 1] == 'x' || text[position + 1] == 'X') &&
        HexDigit(text[position + 2]) >= 0)
    {
        position += 2;
    }
    uint64_t value = 0;
    bool overflow = false;
    while (position < length)
    {
        int digit = HexDigit(text[position]);
        if (digit < 0)
        {
            break;
        }
        value = value * 16 + uint64_t(digit);
        if (value > 0xFFFFFFFFull)
        {
            overflow = true;
            value = 0xFFFFFFFFull;  // keeps the sum small; the result is fixed now
        }
        position++;
    }
    // Saturates whatever the sign: a 32-bit unsigned long reads "-100000000" as FFFFFFFF.
    if (overflow)
    {
        return 0xFFFFFFFFu;
    }
    uint32_t result = uint32_t(value);
    return negative ? uint32_t(0u - result) : result;
}

void cCommandArg::SetText(const cString& newText)
{
    SetText(newText.GetText(), newText.GetStoredLength());
}

void cCommandArg::SetText(const char* newText, int length)
{
    if (!constantApplied && length == text.GetStoredLength() &&
        std::memcmp(text.GetText(), newText, size_t(length)) == 0)
    {
        return;  // same text, same values: a reused argument often sees the word it held
    }
    constantApplied = false;
    if (length <= 0)
    {
        text.SetLength(0);
    }
    else
    {
        text.SetLength(length);
        std::memcpy(text.GetBuffer(), newText, size_t(length));
    }
    floatRead = false;
    intRead = false;
}

void cCommandArg::ReadFloatValue() const
{
    floatValue = ReadFloat(text.GetText(), text.GetStoredLength());
    floatRead = true;
}

void cCommandArg::ReadIntValue() const
{
    intValue = ReadHex(text.GetText(), text.GetStoredLength());
    intRead = true;
}

void cCommandArg::ResolveConstant(const cModule* module)
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr || module == nullptr)
    {
        return;
    }
    int value = interpreter->GetConstant(module, text);
    if (value != -1)
    {
        SetConstantValue(value);
    }
}

void cCommandArg::SetConstantValue(int32_t value)
{
    intValue = uint32_t(value);
    floatValue = float(value);
    floatRead = true;
    intRead = true;
    constantApplied = true;
}
