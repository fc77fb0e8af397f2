// libFuzzer entry of in-memory files; the harness is cFileImageFuzz.h,
// made once before the first input.
#include "tests/fuzz/cFileImageFuzz.h"

namespace
{
cFileImageFuzz& Harness()
{
    static cFileImageFuzz fuzz;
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
