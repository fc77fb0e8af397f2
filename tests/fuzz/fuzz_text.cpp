// libFuzzer entry of texts and name lists; the harness is cTextFuzz.h,
// made once before the first input.
#include "tests/fuzz/cTextFuzz.h"

namespace
{
cTextFuzz& Harness()
{
    static cTextFuzz fuzz;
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
