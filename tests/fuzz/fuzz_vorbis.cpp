// libFuzzer entry of the Ogg Vorbis decoder; the harness is cVorbisFuzz.h,
// made once before the first input.
#include "tests/fuzz/cVorbisFuzz.h"

namespace
{
cVorbisFuzz& Harness()
{
    static cVorbisFuzz fuzz;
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
