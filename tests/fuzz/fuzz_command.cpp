// libFuzzer entry of the command-line tokeniser; the harness is cCommandFuzz.h,
// made once before the first input.
#include "tests/fuzz/cCommandFuzz.h"

namespace
{
cCommandFuzz& Harness()
{
    static cCommandFuzz fuzz;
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
