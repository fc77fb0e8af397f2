// libFuzzer entry of the ".qtx" texture reader; the harness is cTextureFileFuzz.h,
// made once before the first input.
#include "tests/fuzz/cTextureFileFuzz.h"

namespace
{
cTextureFileFuzz& Harness()
{
    static cTextureFileFuzz fuzz;
    return fuzz;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness().Run(data, size);
    return 0;
}
