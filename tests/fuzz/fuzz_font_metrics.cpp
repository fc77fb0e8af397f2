// libFuzzer entry of the font metrics reader; the harness is cFontMetricsFuzz.h.
#include "tests/fuzz/cFontMetricsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cFontMetricsFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
