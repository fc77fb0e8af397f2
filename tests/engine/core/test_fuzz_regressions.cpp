// Inputs the fuzzers found faults with, kept in tests/fuzz/regressions/ and
// run through the same harnesses here, with the fault each showed written out
// as a plain case.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "tests/fuzz/cFileImageFuzz.h"
#include "tests/support/cWorkFolderTest.h"

namespace
{
class cFileFuzzRegressionTest : public cWorkFolderTest
{
};

TEST_F(cFileFuzzRegressionTest, KeptFileImageInputsRunClean)
{
    auto inputs = ReadFuzzInputs(QORRIN_SOURCE_DIR "/tests/fuzz/regressions/fuzz_file_image");
    ASSERT_FALSE(inputs.empty());
    cFileImageFuzz fuzz;
    for (const auto& [name, bytes] : inputs)
    {
        SCOPED_TRACE(name);
        fuzz.Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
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
}  // namespace
