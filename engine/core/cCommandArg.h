#pragma once
// One argument of a parsed command line: its text as written (quotes removed)
// and that text read twice at once, as a decimal float and as a 32-bit
// hexadecimal integer, so each command takes the form it needs (sizes as
// floats, colours such as "FF000000" and flags as integers). Reading never
// depends on the C locale and never fails: text that is not a number reads 0.
#include <cstdint>

#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cModule;

class cCommandArg
{
public:
    QORRIN_TRACKED_NEW

    cCommandArg() = default;
    explicit cCommandArg(const cString& text) { SetText(text); }

    // Stores the text and reads both values from it.
    void SetText(const cString& newText);
    void SetText(const char* newText, int length);
    const cString& GetText() const { return text; }

    float GetFloat() const
    {
        if (!floatRead)
        {
            ReadFloatValue();
        }
        return floatValue;
    }
    // The hexadecimal value's 32 bits, signed ("-1" and "FFFFFFFF" both give -1).
    int32_t GetInt() const { return int32_t(GetUnsigned()); }
    // The same bits unsigned: colours and masks.
    uint32_t GetUnsigned() const
    {
        if (!intRead)
        {
            ReadIntValue();
        }
        return intValue;
    }
    bool GetBool() const { return GetFloat() != 0.0f; }
    // The text begins with the decimal number GetFloat reads, or a named constant replaced it:
    // false for "nan", "loud" or no text, which read 0 as well as "0" does.
    bool HoldsNumber() const;

    // A named constant of the module's class tag, when the interpreter knows one,
    // replaces both values (the float is the integer converted).
    void ResolveConstant(const cModule* module);
    void SetConstantValue(int32_t value);

    // The longest leading decimal number (sign, digits with a point, an exponent
    // after e, E, d or D), rounded to float; 0 when there is none.
    static float ReadFloat(const char* text, int length);
    // ReadFloat finds a number there (rather than reading 0 for want of one).
    static bool BeginsWithNumber(const char* text, int length);
    // strtoul base 16 on 32 bits: blanks, sign, optional 0x, hexadecimal digits;
    // a minus negates modulo 2^32, too many digits saturate at FFFFFFFF.
    static uint32_t ReadHex(const char* text, int length);

private:
    // Each form is read from the text when first asked for: most commands take one.
    void ReadFloatValue() const;
    void ReadIntValue() const;

    cString text;
    mutable float floatValue = 0.0f;
    mutable uint32_t intValue = 0;
    mutable bool floatRead = true;
    mutable bool intRead = true;
    bool constantApplied = false;  // the values are not the text's own
};
