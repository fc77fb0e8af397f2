// libFuzzer entry of the language tables; the harness is cLanguageFuzz.h,
// made once before the first input.
#include "tests/fuzz/cLanguageFuzz.h"

namespace
{
cLanguageFuzz& Harness()
{
    static cLanguageFuzz fuzz;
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
