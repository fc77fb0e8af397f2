// Inputs the fuzzers found faults with, kept in tests/fuzz/regressions/ and
// run through the same harnesses here, with the fault each showed written out
// as a plain case.
#include <gtest/gtest.h>

#include <string>

#include <vorbis/codec.h>

#include "engine/platform/cVorbisFile.h"
#include "tests/fuzz/cVorbisFuzz.h"

namespace
{
TEST(VorbisFuzzRegressionTest, KeptInputsRunClean)
{
    auto inputs = ReadFuzzInputs(QORRIN_SOURCE_DIR "/tests/fuzz/regressions/fuzz_vorbis");
    ASSERT_FALSE(inputs.empty());
    cVorbisFuzz fuzz;
    for (const auto& [name, bytes] : inputs)
    {
        SCOPED_TRACE(name);
        fuzz.Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

// An empty block (no address) reached memcpy as the source of the decoder's first read.
TEST(VorbisFuzzRegressionTest, EmptyBlockIsNoStream)
{
    cVorbisFile file;
    EXPECT_EQ(file.OpenMemory(nullptr, 0), OV_ENOTVORBIS);
    EXPECT_FALSE(file.IsOpen());
    const char header[] = "OggS";
    EXPECT_LT(file.OpenMemory(header, 4), 0);
    EXPECT_FALSE(file.IsOpen());
}
}  // namespace
