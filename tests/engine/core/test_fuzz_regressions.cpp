// Inputs the fuzzers found faults with, kept in tests/fuzz/regressions/ and
// run through the same harnesses here, with the fault each showed written out
// as a plain case.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "tests/fuzz/cFileImageFuzz.h"
#include "tests/fuzz/cScriptFuzz.h"
#include "tests/support/cFuzzReplay.h"
#include "tests/support/cWorkFolderTest.h"

namespace
{
class cFileFuzzRegressionTest : public cWorkFolderTest
{
};

TEST_F(cFileFuzzRegressionTest, KeptFileImageInputsRunClean)
{
    EXPECT_GT(ReplayKeptInputs<cFileImageFuzz>("fuzz_file_image"), 0);
}

// A read of no bytes into no buffer handed the null destination to memcpy.
TEST_F(cFileFuzzRegressionTest, ReadingNothingIntoNoBuffer)
{
    WriteTextFile("Data/image.bin", "line one\r\nline two");
    cFileSystem fileSystem;
    cFS_File* file = fileSystem.Open("image.bin");
    EXPECT_TRUE(file->Read(nullptr, 0));
    EXPECT_EQ(file->GetPosition(), 0);
    EXPECT_FALSE(file->Read(nullptr, 1));
    EXPECT_STREQ(file->ReadLine().GetText(), "line one");
    EXPECT_TRUE(fileSystem.Close(file));
}

// The script harness keeps its interpreter from input to input: inputs that add a character, join
// a group of a new name, delete the root and leave the interpreter current, or nest runs, each
// leave the next input the interpreter the first found (the harness checks it, and the heap's
// level, after every input; a failed check aborts).
TEST(cScriptFuzzHarnessTest, EveryInputFindsTheInterpreterTheFirstFound)
{
    const std::string inputs[] = {
        "echo plain\r\n*/World/sp Speed 3\r\n",
        "char 0041 7\r\necho after a character\r\n",
        "*/World/Bug/group Fresh\r\n*/World/Bug/group Units\r\n",
        "> Bug\r\ndie\r\n> Bu/t\r\necho deep\r\n",
        "run Scripts/a\r\n" + std::string(cScriptFuzz::kMarker) + "echo nested\r\n",
        "echo plain\r\n*/World/sp Speed 3\r\n",
    };
    cScriptFuzz fuzz;
    for (int round = 0; round < 2; ++round)
    {
        for (const std::string& input : inputs)
        {
            SCOPED_TRACE(input);
            fuzz.Run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        }
    }
}
}  // namespace
