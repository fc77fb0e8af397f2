// libFuzzer entry of the ".qtx" texture reader; the harness is cTextureFileFuzz.h,
// made once before the first input.
#include "tests/fuzz/cTextureFileFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cTextureFileFuzz)
