// libFuzzer entry of the interpreter; the harness is cScriptFuzz.h,
// made once before the first input.
#include "tests/fuzz/cScriptFuzz.h"

namespace
{
cScriptFuzz& Harness()
{
    static cScriptFuzz fuzz;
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
