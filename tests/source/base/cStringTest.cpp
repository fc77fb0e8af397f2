/*
 * Checks a text class that holds no buffer when empty, owns a heap buffer for ordinary text, and
 * can point at a literal without copying it. Beside the visible text, many tests look at the
 * storage: buffer pointers show sharing and moves, recorded request sizes show the capacity rule,
 * and live block counts show that nothing was allocated. The rest cover texts taken from the
 * string itself, clamped substrings, number formatting and text arguments. Tables of cases give
 * the input and the expected text, with a trace naming the case that fails.
 */
#include "source/base/cString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>

#include "source/base/cSearchableList.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cStringTest : public cHeapCheckedTest
{
};

// Asks the heap what size was requested for the text's block. This suits a string that owns a
// buffer, not an empty one or a literal.
int64_t RequestOf(const cString& text)
{
    return cMemHeap::GetRecordedSize(text.GetText());
}

TEST_F(cStringTest, EmptyStringsHoldNoBuffer)
{
    cString text("abc");
    text.Assign("");
    EXPECT_EQ(text.GetBuffer(), nullptr);
    EXPECT_EQ(text.GetStoredLength(), 0);
    // Without a buffer GetText still gives an empty text, so callers need no null check.
    EXPECT_STREQ(text.GetText(), "");

    cString empty;
    empty.Append("");
    EXPECT_EQ(empty.GetBuffer(), nullptr);
    empty.SetLength(0);
    EXPECT_EQ(empty.GetBuffer(), nullptr);
    cString copy(empty);
    EXPECT_EQ(copy.GetBuffer(), nullptr);
    EXPECT_EQ(cString(nullptr).GetBuffer(), nullptr);
}

TEST_F(cStringTest, BuffersFollowTheCapacityRule)
{
    // Forty characters and the terminator make a request of 41. That is also the least that is
    // requested, as the one-character text below shows; longer texts ask for their length plus
    // one.
    cString forty(std::string(40, 'a').c_str());
    EXPECT_EQ(RequestOf(forty), 41);
    cString fortyOne(std::string(41, 'a').c_str());
    EXPECT_EQ(RequestOf(fortyOne), 42);
    forty.Append('b');
    EXPECT_EQ(RequestOf(forty), 42);
    cString shortText("x");
    EXPECT_EQ(RequestOf(shortText), 41);

    // Growing inside the 64-byte class keeps the buffer; crossing it moves the bytes along.
    const char* before = shortText.GetText();
    // One and 62 characters with the terminator are exactly 64 bytes, the last size that fits the
    // class. The next character needs 65.
    shortText.Append(std::string(62, 'y').c_str());
    EXPECT_EQ(shortText.GetText(), before);
    shortText.Append("z");
    EXPECT_EQ(shortText.GetStoredLength(), 64);
    EXPECT_EQ(std::string(shortText.GetText()), "x" + std::string(62, 'y') + "z");
}

TEST_F(cStringTest, SetLengthKeepsTheFirstBytes)
{
    cString text("hello");
    text.SetLength(3);
    EXPECT_STREQ(text.GetText(), "hel");
    // Growing keeps the three bytes and sets the terminator at the new end. The bytes between are
    // not checked, so a caller has to write them.
    text.SetLength(100);
    EXPECT_EQ(text.GetStoredLength(), 100);
    EXPECT_EQ(std::memcmp(text.GetText(), "hel", 3), 0);
    EXPECT_EQ(text.GetText()[100], '\0');
}

TEST_F(cStringTest, TextFromTheStringItselfIsSafe)
{
    cString text(std::string(40, 'a').c_str());
    text.Append(text);  // crosses into the next class: the source moves with the buffer
    EXPECT_EQ(std::string(text.GetText()), std::string(80, 'a'));

    cString word("abcdef");
    // The source "def" lies in the buffer that is being extended.
    word.Append(word.GetText() + 3);
    EXPECT_STREQ(word.GetText(), "abcdefdef");
    // Source and target overlap in one buffer: the text from the third character on moves to the
    // front, and "abcdefdef" becomes "cdefdef".
    word.Assign(word.GetText() + 2);
    EXPECT_STREQ(word.GetText(), "cdefdef");
    word.Assign(word);
    EXPECT_STREQ(word.GetText(), "cdefdef");
    word = word;
    EXPECT_STREQ(word.GetText(), "cdefdef");
    word += word;
    EXPECT_STREQ(word.GetText(), "cdefdefcdefdef");
}

TEST_F(cStringTest, EqualityUsesStoredLengthsFirst)
{
    EXPECT_TRUE(cString().Equals(""));
    EXPECT_TRUE(cString().Equals(nullptr));
    EXPECT_FALSE(cString().Equals("a"));
    EXPECT_TRUE(cString().Equals(cString()));
    EXPECT_TRUE(cString("abc").Equals(cString("abc")));
    EXPECT_TRUE(cString("abc").Differs("abd"));

    // Equal bytes up to the terminator but stored lengths 2 and 3.
    cString two("ab");
    cString three("ab");
    // Makes the stored bytes 'a', 'b', zero, so the text seems to end after two characters
    // although three are stored.
    three.SetLength(3);
    three.GetBuffer()[2] = '\0';
    EXPECT_TRUE(three.Equals("ab"));
    // Against plain text the comparison above ends at the first zero and the two are equal.
    // Between two strings the stored lengths 2 and 3 already differ.
    EXPECT_FALSE(two.Equals(three));
    EXPECT_EQ(three.GetLength(), 2);
    EXPECT_EQ(three.GetStoredLength(), 3);
}

TEST_F(cStringTest, SubstringsClampIntoTheText)
{
    struct Case
    {
        int start;
        int count;
        const char* expected;
    };
    const cString hello("hello");
    // The range is cut to the text: 3 with count 10 leaves "lo", and -2 with count 4 covers places
    // -2 to 1, of which 0 and 1 exist, giving "he". A start past the end or a negative count gives
    // an empty text.
    const Case mids[] = {{1, 3, "ell"}, {2, 0, ""}, {0, 5, "hello"}, {3, 10, "lo"},
                         {-2, 4, "he"}, {10, 2, ""}, {2, -1, ""}};
    for (const Case& c : mids)
    {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
        EXPECT_STREQ(hello.Mid(c.start, c.count).GetText(), c.expected);
    }
    EXPECT_STREQ(hello.Mid(3).GetText(), "lo");
    EXPECT_STREQ(hello.Left(2).GetText(), "he");
    EXPECT_STREQ(hello.Left(10).GetText(), "hello");
    EXPECT_STREQ(hello.Right(3).GetText(), "llo");
    EXPECT_STREQ(hello.Right(10).GetText(), "hello");
    EXPECT_EQ(hello.Mid(2, 0).GetBuffer(), nullptr);
    EXPECT_EQ(cString().Mid(0, 3).GetBuffer(), nullptr);
    EXPECT_EQ(cString().Right(2).GetBuffer(), nullptr);
}

TEST_F(cStringTest, ConcatCopiesTheLeftAndAppendsTheRight)
{
    cString left("mod");
    EXPECT_STREQ(cString::Concat(left, cString("ule")).GetText(), "module");
    EXPECT_STREQ(cString::Concat(left, "ules").GetText(), "modules");
    EXPECT_STREQ(cString::Concat("a", left).GetText(), "amod");
    EXPECT_STREQ(cString::Concat(left, cString()).GetText(), "mod");
    EXPECT_STREQ((left + "/" + left).GetText(), "mod/mod");
    EXPECT_EQ(cString::Concat(cString(), "").GetBuffer(), nullptr);
    // Concat and + build new strings, so their left operand still reads as before.
    EXPECT_STREQ(left.GetText(), "mod");
}

TEST_F(cStringTest, FromIntPadsToAMinimumWidth)
{
    struct Case
    {
        int value;
        int width;
        const char* expected;
    };
    // A positive width pads with spaces and a negative one with zeros. The sign counts towards the
    // width, so -5 at -3 is "-05". A number longer than the width is not cut.
    const Case cases[] = {{7, 3, "  7"},      {7, -3, "007"},     {7, 0, "7"},
                          {-5, -3, "-05"},    {12345, -3, "12345"}, {12345, 2, "12345"},
                          {0, 0, "0"},        {INT_MIN, 0, "-2147483648"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " width " + std::to_string(c.width));
        EXPECT_STREQ(cString::FromInt(c.value, c.width).GetText(), c.expected);
    }
    // Widths past the buffer are cut, not overrun.
    EXPECT_EQ(cString::FromInt(1, 100000).GetStoredLength(), kFormatBufferSize - 1);
    // The size of INT_MIN does not fit an int, so its sign cannot simply be turned round to get a
    // width.
    EXPECT_EQ(cString::FromInt(1, INT_MIN).GetStoredLength(), kFormatBufferSize - 1);
}

TEST_F(cStringTest, FromFloatUsesWidthAndPrecision)
{
    struct Case
    {
        float value;
        int width;
        int precision;
        const char* expected;
    };
    // Here a negative width pads on the right, unlike in FromInt. The last case needs 31 digits
    // and shows the exact value of the float nearest to 1e30.
    const Case cases[] = {{1.5f, 0, 2, "1.50"},   {1.5f, 6, 1, "   1.5"}, {-0.25f, -7, 2, "-0.25  "},
                          {2.0f, 0, 0, "2"},      {0.1f, 0, 6, "0.100000"}, {1e30f, 0, 0, "1000000015047466219876688855040"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(cString::FromFloat(c.value, c.width, c.precision).GetText(), c.expected);
    }
    EXPECT_EQ(cString::FromFloat(1.0f, 0, 100000).GetStoredLength(), kFormatBufferSize - 1);
}

TEST_F(cStringTest, NumbersIgnoreTheCLocale)
{
    locale_t comma = locale_t(0);
    // Systems spell and install these locales differently, so the first one that can be opened is
    // used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
    {
        comma = newlocale(LC_NUMERIC_MASK, name, locale_t(0));
        if (comma != locale_t(0))
        {
            break;
        }
    }
    if (comma == locale_t(0))
    {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // Switches the calling thread alone, and keeps the old locale to put back.
    locale_t previous = uselocale(comma);
    char check[16];
    std::snprintf(check, sizeof(check), "%.1f", 1.5);
    EXPECT_STREQ(check, "1,5");  // the locale is in force for printf
    EXPECT_STREQ(cString::FromFloat(1.5f, 0, 2).GetText(), "1.50");
    EXPECT_STREQ(cString::Format("%.1f", 2.5).GetText(), "2.5");
    // Put back before the new locale is freed, since a locale must not be freed while a thread
    // still uses it.
    uselocale(previous);
    freelocale(comma);
}

TEST_F(cStringTest, FormatHasNoLengthLimitButFormatBufferHas)
{
    // 300 letters, "=" and "42" make 303.
    cString line = cString::Format("%s=%d", std::string(300, 'k').c_str(), 42);
    EXPECT_EQ(line.GetStoredLength(), 303);
    EXPECT_STREQ(line.Right(3).GetText(), "=42");
    EXPECT_EQ(cString::Format("%s", "").GetBuffer(), nullptr);

    // The eight extra bytes are a guard: the first one past the format buffer has to keep its '#'
    // after a text of 400 characters has been cut.
    char buffer[kFormatBufferSize + 8];
    std::memset(buffer, '#', sizeof(buffer));
    FormatBuffer(buffer, "%s", std::string(400, 'q').c_str());
    EXPECT_EQ(std::strlen(buffer), size_t(kFormatBufferSize - 1));
    EXPECT_EQ(buffer[kFormatBufferSize], '#');
}

TEST_F(cStringTest, MovesTakeTheBuffer)
{
    cString source("moving");
    // The address is kept so that the checks can tell a buffer handed over from one copied.
    const char* buffer = source.GetText();
    cString target(std::move(source));
    EXPECT_EQ(target.GetText(), buffer);
    EXPECT_EQ(source.GetBuffer(), nullptr);  // NOLINT: a moved-from string is empty
    cString other("x");
    other = std::move(target);
    EXPECT_EQ(other.GetText(), buffer);
}

// A named constant lets the tests pass Literal a pointer as well as a quoted text, and check
// afterwards that the shared text is unchanged.
constexpr const char* kLiteralText = "Position";

TEST_F(cStringTest, ALiteralAndItsCopiesPointAtTheLiteral)
{
    cString literal = cString::Literal("Position");
    EXPECT_TRUE(literal.IsLiteral());
    EXPECT_STREQ(literal.GetText(), "Position");
    EXPECT_EQ(literal.GetStoredLength(), 8);
    EXPECT_TRUE(literal == "Position");
    EXPECT_TRUE(literal == cString("Position"));

    // Copies, assignments and moves of a literal share its text: no block is made.
    const int64_t before = MemGlobalHeap().GetLiveCount();
    cString copy(literal);
    cString assigned("an owned text of its own");
    // The string's own block was made after the count was taken, so the count is back at its old
    // value when that block has been released and no other made.
    assigned = literal;
    cString moved(std::move(copy));
    EXPECT_EQ(MemGlobalHeap().GetLiveCount(), before);  // the owned text went too
    EXPECT_EQ(moved.GetText(), literal.GetText());
    EXPECT_EQ(assigned.GetText(), literal.GetText());
    EXPECT_TRUE(moved.IsLiteral());
    EXPECT_FALSE(copy.IsLiteral());
    EXPECT_EQ(copy.GetStoredLength(), 0);

    // An empty literal becomes an ordinary empty string with no buffer, not a pointer to an empty
    // text.
    EXPECT_FALSE(cString::Literal("").IsLiteral());
    EXPECT_EQ(cString::Literal("").GetBuffer(), nullptr);
    EXPECT_STREQ(cString::Literal(kLiteralText).GetText(), "Position");
}

// Every change to a copy of a literal: the copy takes a buffer of its own with the changed
// text, and the literal's text (shared by the others) stays as it was.
TEST_F(cStringTest, AChangedLiteralTakesABufferAndLeavesTheLiteralAlone)
{
    struct cChange
    {
        const char* what;
        void (*change)(cString&);
        const char* expected;
    };
    // In the "lengthen" case SetLength makes room for a ninth character, which the case then
    // writes itself. In "assign its own tail" the source lies in the literal's text, not in a
    // buffer of the copy, and "Position" from place 3 on is "ition".
    const cChange changes[] = {
        {"append", [](cString& s) { s.Append("Offset"); }, "PositionOffset"},
        {"append a character", [](cString& s) { s.Append('2'); }, "Position2"},
        {"append itself", [](cString& s) { s.Append(s); }, "PositionPosition"},
        {"shorten", [](cString& s) { s.SetLength(3); }, "Pos"},
        {"lengthen", [](cString& s) { s.SetLength(9); s.GetBuffer()[8] = '!'; }, "Position!"},
        {"write the bytes", [](cString& s) { s.GetBuffer()[0] = 'p'; }, "position"},
        {"assign its own tail", [](cString& s) { s.Assign(s.GetText() + 3); }, "ition"},
        {"assign a text", [](cString& s) { s.Assign("Size"); }, "Size"},
        {"renumber", [](cString& s) { cSearchableList::NextUniqueName(s); }, "Position1"},
    };
    for (const cChange& change : changes)
    {
        // Made anew for each case and kept beside the copy, to show that a change to one does not
        // reach the other.
        const cString literal = cString::Literal(kLiteralText);
        cString copy(literal);
        change.change(copy);
        EXPECT_STREQ(copy.GetText(), change.expected) << change.what;
        EXPECT_EQ(copy.GetStoredLength(), int(std::strlen(change.expected))) << change.what;
        EXPECT_FALSE(copy.IsLiteral()) << change.what;
        // The capacity rule again: each expected text is far shorter than forty characters, so the
        // request is the minimum of 41.
        EXPECT_EQ(RequestOf(copy), std::max<int64_t>(41, copy.GetStoredLength() + 1)) << change.what;
        EXPECT_STREQ(literal.GetText(), "Position") << change.what;
        EXPECT_STREQ(kLiteralText, "Position") << change.what;
    }
}

// Modules keep literal tags and property names as the literals; names passed as strings
// are copied as before.
TEST_F(cStringTest, TextArgumentsKeepLiteralsAndCopyStrings)
{
    cString holder;
    cTextArg literal("Mass");
    // A quoted text comes back as a literal string, with no copy of its characters.
    EXPECT_TRUE(literal.Get(holder).IsLiteral());
    EXPECT_STREQ(literal.Get(holder).GetText(), "Mass");

    const cString text("Mass");
    cTextArg string(text);
    // Compares addresses: for a cString argument Get hands back the caller's own string and not
    // the holder, so the result is good for as long as that string lives.
    EXPECT_EQ(&string.Get(holder), &text);
}
}  // namespace
