#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/cCommand.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
std::vector<std::string> ArgumentTexts(const cCommand& command)
{
    std::vector<std::string> texts;
    for (int index = 0; index < command.GetArgCount(); ++index)
    {
        texts.push_back(command.GetArg(index).GetText().GetText());
    }
    return texts;
}

TEST(cCommandArgTest, TextReadsAsDecimalFloatAndAsHexadecimalInteger)
{
    struct Case
    {
        const char* text;
        float floatValue;
        uint32_t intValue;
    };
    const Case cases[] = {
        {"FF000000", 0.0f, 0xFF000000u},
        {"0.5", 0.5f, 0},
        {"-1", -1.0f, 0xFFFFFFFFu},
        {"1e3", 1000.0f, 0x1E3},
        {"1d3", 1000.0f, 0x1D3},
        {"1D-2", 0.01f, 0x1D},
        {"2E+2", 200.0f, 0x2E},
        {"12abc", 12.0f, 0x12ABC},
        {"0x10", 0.0f, 16},
        {"0X1f", 0.0f, 0x1F},
        {"0x", 0.0f, 0},  // a prefix without digits reads the 0 alone
        {".5", 0.5f, 0},
        {"5.", 5.0f, 5},
        {".", 0.0f, 0},
        {"1e", 1.0f, 0x1E},  // an exponent letter without digits is not read
        {"1e+", 1.0f, 0x1E},
        {"-100000000", -1e8f, 0xFFFFFFFFu},  // saturates even with a minus sign
        {"FFFFFFFFF", 0.0f, 0xFFFFFFFFu},
        {"FFFFFFFF", 0.0f, 0xFFFFFFFFu},
        {"10", 10.0f, 16},
        {"1.5", 1.5f, 1},
        {" \t\r\n7", 7.0f, 7},
        {"+3", 3.0f, 3},
        {"-", 0.0f, 0},
        {"null", 0.0f, 0},
        {"argb32", 0.0f, 0xA},  // "a" is a hexadecimal digit
        {"inf", 0.0f, 0},
        {"nan", 0.0f, 0},
        {"", 0.0f, 0},
        {"0.1", 0.1f, 0},  // rounded to double first, then to float
        {"3.4028235e38", 3.4028235e38f, 3},
        {"1e-50", 0.0f, 0x1E},
        {"-0", -0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        cCommandArg argument;
        argument.SetText(c.text);
        EXPECT_EQ(argument.GetFloat(), c.floatValue);
        EXPECT_EQ(argument.GetUnsigned(), c.intValue);
        EXPECT_EQ(argument.GetInt(), int32_t(c.intValue));
        EXPECT_STREQ(argument.GetText().GetText(), c.text);
    }
}

// What reads 0 for want of a number is told from a written 0: a volume line uses it.
TEST(cCommandArgTest, HoldsNumberOnlyWhereTheFloatIsReadFromDigits)
{
    const struct
    {
        const char* text;
        bool number;
    } cases[] = {
        {"0", true},      {"-0", true},   {" \t7", true},   {"+3", true},   {".5", true},
        {"5.", true},     {"1e39", true}, {"12abc", true},  {"0x10", true}, {"nan", false},
        {"NaN", false},   {"inf", false}, {"-inf", false},  {"", false},    {".", false},
        {"-", false},     {"+.", false},  {"null", false},  {"e5", false},  {"abc12", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        cCommandArg argument;
        argument.SetText(c.text);
        EXPECT_EQ(argument.HoldsNumber(), c.number);
        EXPECT_EQ(cCommandArg::BeginsWithNumber(c.text, int(std::strlen(c.text))), c.number);
    }
    // A named constant replaces the text's values: it counts as a number.
    cCommandArg constant;
    constant.SetText("kSome");
    constant.SetConstantValue(3);
    EXPECT_TRUE(constant.HoldsNumber());
}

TEST(cCommandArgTest, NumbersOutOfFloatRangeBecomeInfinityOrZero)
{
    cCommandArg argument;
    argument.SetText("1e999");
    EXPECT_TRUE(std::isinf(argument.GetFloat()) && argument.GetFloat() > 0);
    argument.SetText("-123.4d400");
    EXPECT_TRUE(std::isinf(argument.GetFloat()) && argument.GetFloat() < 0);
    argument.SetText("0.0001e-400");
    EXPECT_EQ(argument.GetFloat(), 0.0f);
    argument.SetText("0e99999");
    EXPECT_EQ(argument.GetFloat(), 0.0f);
    // A mantissa longer than any buffer still reads, d exponent included.
    std::string longNumber(600, '1');
    longNumber += "d-598";
    argument.SetText(longNumber.c_str());
    EXPECT_FLOAT_EQ(argument.GetFloat(), 11.111111f);
}

// Short decimals take a quicker road than long ones; both must round as the
// correctly rounded double narrowed to float, including values that sit on a
// float rounding boundary and the longest mantissa the quick road accepts.
TEST(cCommandArgTest, DecimalsRoundAsTheExactDoubleNarrowedToFloat)
{
    std::vector<std::string> texts = {
        "2.5", "-2.25", "3.125", "0.75", "-4", "8.5", "0.1", "0.3", "1.", ".5", "-0", "-0.0", "007.250",
        "16777217", "16777219", "0.000000000000001", "123456789012345", "1234567890123456",
        "999999999999999", "9999999999999999", "3.40282356e38", "1.00000005960464477539", "1.0000000596046448",
        "0.100000001490116119384765625", "33554431.5", "1.17549435e-38", "4.2e1", "1.2.3", ".", "-.", "12abc",
        "+7.5", " \t3.25", "1.5 ", "-", "",
    };
    // A deterministic spread of 1 to 16 digits with the point anywhere.
    uint32_t seed = 12345u;
    for (int index = 0; index < 4000; ++index)
    {
        seed = seed * 1664525u + 1013904223u;
        int digits = 1 + int((seed >> 8) % 16u);
        int point = int((seed >> 16) % uint32_t(digits + 1));
        std::string text = (seed & 1u) != 0 ? "-" : "";
        for (int digit = 0; digit < digits; ++digit)
        {
            seed = seed * 1664525u + 1013904223u;
            if (digit == point)
            {
                text += '.';
            }
            text += char('0' + (seed >> 24) % 10u);
        }
        texts.push_back(text);
    }
    cCommandArg argument;
    for (const std::string& text : texts)
    {
        argument.SetText(text.c_str());
        float expected = float(std::strtod(text.c_str(), nullptr));
        EXPECT_EQ(std::signbit(argument.GetFloat()), std::signbit(expected)) << text;
        EXPECT_EQ(argument.GetFloat(), expected) << text;
    }
}

TEST(cCommandArgTest, BoolIsTheFloatValueNotZero)
{
    const std::pair<const char*, bool> cases[] = {
        {"0", false}, {"0.0", false}, {"null", false}, {"FF", false}, {"1", true}, {"-2", true}, {"0.001", true},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        cCommandArg argument(text);
        EXPECT_EQ(argument.GetBool(), expected);
    }
}

TEST(cCommandArgTest, ConstantValueReplacesBothFormsUntilTheTextChanges)
{
    cCommandArg argument("mipmapped");
    argument.SetConstantValue(3);
    EXPECT_EQ(argument.GetInt(), 3);
    EXPECT_EQ(argument.GetFloat(), 3.0f);
    // The same text set again reads its own values again (a reused argument).
    argument.SetText("mipmapped");
    EXPECT_EQ(argument.GetInt(), 0);
    EXPECT_EQ(argument.GetFloat(), 0.0f);
}

TEST(cCommandTest, TokeniserCutsLinesIntoNameAndArguments)
{
    struct Case
    {
        const char* what;
        std::string line;
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"separators", "  sp\tPosition,1, 2 ,3", "sp", {"Position", "1", "2", "3"}},
        {"double-quoted text", "echo \"Hello, world\"", "echo", {"Hello, world"}},
        {"single-quoted text", "echo 'a b,c'", "echo", {"a b,c"}},
        {"other quote inside", "echo \"it's\" 'say \"hi\"'", "echo", {"it's", "say \"hi\""}},
        {"empty quoted text is an argument", "sp Text \"\"", "sp", {"Text", ""}},
        {"empty single quotes", "sp Text ''", "sp", {"Text", ""}},
        {"empty text between others", "a \"\" b", "a", {"", "b"}},
        {"empty quotes as name are dropped", "\"\" x", "x", {}},
        {"closing quote splits words", "x \"ab\"cd", "x", {"ab", "cd"}},
        {"quote inside a word", "x ab\"c d\"", "x", {"abc d"}},
        {"unterminated quote", "echo \"one  two, three", "echo", {"one  two, three"}},
        {"unterminated empty quote", "echo \"", "echo", {""}},
        {"empty line", "", "<NULL>", {}},
        {"blanks", "   \t ", "<NULL>", {}},
        {"commas", ",,,", "<NULL>", {}},
        {"line ends are not separators", "a b\r\nc", "a", {"b\r\nc"}},
        {"case kept", "LoadTexture Null MipMapped", "LoadTexture", {"Null", "MipMapped"}},
        {"quoted name", "\"my cmd\" 1", "my cmd", {"1"}},
        {"quoted name and property", "sp \"Speed\" 2.0000000000", "sp", {"Speed", "2.0000000000"}},
    };
    cHeapLeakCheck leaks;
    cCommand command;  // reused across lines, as the interpreter does
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        command.Parse(c.line.c_str(), "TAG", 7, true);
        EXPECT_STREQ(command.GetName().GetText(), c.name);
        EXPECT_EQ(ArgumentTexts(command), c.arguments);
        EXPECT_EQ(command.IsEmpty(), std::string(c.name) == "<NULL>");
        EXPECT_STREQ(command.GetTag().GetText(), "TAG");
        EXPECT_EQ(command.GetId(), 7);
        EXPECT_TRUE(command.IsSystem());
    }
    command.ClearArgs();
}

TEST(cCommandTest, ArgumentsReadTheirValuesAndPastTheEndIsEmpty)
{
    cCommand command;
    command.Parse("SetColor FF00FF00 1.5", "", 0, false);
    EXPECT_EQ(command.GetArg(0).GetUnsigned(), 0xFF00FF00u);
    EXPECT_EQ(command.GetArg(1).GetFloat(), 1.5f);
    for (int index : {2, 3, 100, -1})
    {
        SCOPED_TRACE(index);
        const cCommandArg& past = command.GetArg(index);
        EXPECT_STREQ(past.GetText().GetText(), "");
        EXPECT_EQ(past.GetFloat(), 0.0f);
        EXPECT_EQ(past.GetInt(), 0);
        EXPECT_EQ(command.GetMutableArg(index), nullptr);
    }
    // A shorter line after a longer one shows none of the old arguments.
    command.Parse("exit", "", 0, false);
    EXPECT_EQ(command.GetArgCount(), 0);
    EXPECT_STREQ(command.GetArg(0).GetText().GetText(), "");
}

TEST(cCommandTest, ApplyDefaultsFillsMissingTrailingArguments)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"sp Speed", {"Speed", "0"}},
        {"sp Speed 1 2 3", {"Speed", "1", "2", "3"}},
        {"sp", {"null", "0"}},
        {"sp \"\"", {"", "0"}},
    };
    cHeapLeakCheck leaks;
    cCommand prototype;
    prototype.Parse("sp null 0", "SYSTEM", 10, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        cCommand command;
        command.Parse(c.line, "BODY", 0, false);
        command.ApplyDefaults(prototype);
        EXPECT_EQ(ArgumentTexts(command), c.arguments);
        EXPECT_STREQ(command.GetName().GetText(), "sp");
        EXPECT_STREQ(command.GetTag().GetText(), "SYSTEM");
        EXPECT_EQ(command.GetId(), 10);
        EXPECT_TRUE(command.IsSystem());
    }
    // The defaults are read like any argument.
    cCommand texture;
    cCommand texturePrototype;
    texturePrototype.Parse("LoadTexture null mipmapped 0", "RESOURCEMANAGER", 4, false);
    texture.Parse("LoadTexture grass", "RESOURCEMANAGER", 0, false);
    texture.ApplyDefaults(texturePrototype);
    EXPECT_EQ(ArgumentTexts(texture), (std::vector<std::string>{"grass", "mipmapped", "0"}));
    EXPECT_EQ(texture.GetId(), 4);
    EXPECT_FALSE(texture.IsSystem());
}
}  // namespace
