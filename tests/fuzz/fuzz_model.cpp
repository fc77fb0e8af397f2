// libFuzzer entry of the compiled model reader (".q3d"); the harness is cModelFuzz.h,
// made once before the first input.
#include "tests/fuzz/cModelFuzz.h"

namespace
{
cModelFuzz& Harness()
{
    static cModelFuzz fuzz(cModelFuzz::eForm::Compiled);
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
