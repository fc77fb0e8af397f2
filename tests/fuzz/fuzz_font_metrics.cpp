// libFuzzer entry of the font metrics reader; the harness is cFontMetricsFuzz.h,
// made once before the first input.
#include "tests/fuzz/cFontMetricsFuzz.h"

namespace
{
cFontMetricsFuzz& Harness()
{
    static cFontMetricsFuzz fuzz;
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
