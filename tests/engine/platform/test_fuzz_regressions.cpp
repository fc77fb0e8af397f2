// Inputs the fuzzers found faults with, kept in tests/fuzz/regressions/ and
// run through the same harnesses here, with the fault each showed written out
// as a plain case.
#include <gtest/gtest.h>

#include <string>

#include <vorbis/codec.h>

#include "engine/platform/cVorbisFile.h"
#include "tests/fuzz/cVorbisFuzz.h"
#include "tests/support/cFuzzReplay.h"

namespace
{
TEST(VorbisFuzzRegressionTest, KeptInputsRunClean)
{
    EXPECT_GT(ReplayKeptInputs<cVorbisFuzz>("fuzz_vorbis"), 0);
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
