// libFuzzer entry of the text model reader (".q3dt"); the harness is cModelFuzz.h,
// made once before the first input.
#include "tests/fuzz/cModelFuzz.h"

namespace
{
cModelFuzz& Harness()
{
    static cModelFuzz fuzz(cModelFuzz::eForm::Text);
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
