// libFuzzer entry of the image importer; the harness is cImageFuzz.h,
// made once before the first input.
#include "tests/fuzz/cImageFuzz.h"

namespace
{
cImageFuzz& Harness()
{
    static cImageFuzz fuzz;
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
