// Inputs the fuzzers found faults with, kept in tests/fuzz/regressions/ and
// run through the same harnesses here, with the fault each showed written out
// as a plain case.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "source/base/cString.h"
#include "tests/fuzz/cTextFuzz.h"
#include "tests/support/cFuzzReplay.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cTextFuzzRegressionTest : public cHeapCheckedTest
{
};

TEST_F(cTextFuzzRegressionTest, KeptInputsRunClean)
{
    EXPECT_GT(ReplayKeptInputs<cTextFuzz>("fuzz_text"), 0);
}

// The own tail was copied down after the buffer had shrunk to the tail's size,
// reading bytes past the new request (AddressSanitizer saw it once clang's
// build poisoned the heap's slack).
TEST_F(cTextFuzzRegressionTest, AssigningTheOwnTailOfALongText)
{
    std::string longText(300, 'a');
    longText += "tail of the text";
    cString text(longText.c_str());
    text.Assign(text.GetText() + 200);
    EXPECT_EQ(std::string(text.GetText()), longText.substr(200));
    EXPECT_EQ(text.GetStoredLength(), int(longText.size()) - 200);
}

// Bounds near the int range overflowed while they were clamped.
TEST_F(cTextFuzzRegressionTest, SubstringsWithExtremeBounds)
{
    const cString text("abcdef");
    struct cCase
    {
        int start;
        int count;
        const char* mid;
    };
    const cCase cases[] = {
        {-1073741636, -1111749904, ""}, {INT_MIN, INT_MIN, ""},   {INT_MIN, INT_MAX, ""},
        {-2, INT_MAX, "abcdef"},        {2, INT_MAX, "cdef"},     {INT_MAX, INT_MAX, ""},
        {-1, 3, "ab"},                  {INT_MAX, INT_MIN, ""},
    };
    for (const cCase& c : cases)
    {
        EXPECT_STREQ(text.Mid(c.start, c.count).GetText(), c.mid) << c.start << ", " << c.count;
    }
    EXPECT_STREQ(text.Right(INT_MIN).GetText(), "");
    EXPECT_STREQ(text.Right(INT_MAX).GetText(), "abcdef");
    EXPECT_STREQ(text.Right(2).GetText(), "ef");
    EXPECT_STREQ(text.Mid(INT_MIN).GetText(), "abcdef");
    EXPECT_STREQ(text.Mid(INT_MAX).GetText(), "");
    EXPECT_STREQ(text.Mid(4).GetText(), "ef");
    EXPECT_STREQ(text.Left(INT_MIN).GetText(), "");
}
}  // namespace
