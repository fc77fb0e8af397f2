// libFuzzer entry of the text animation reader (".qant"); the harness is cAnimationFuzz.h,
// made once before the first input.
#include "tests/fuzz/cAnimationFuzz.h"

namespace
{
cAnimationFuzz& Harness()
{
    static cAnimationFuzz fuzz(cAnimationFuzz::eForm::Text);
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
