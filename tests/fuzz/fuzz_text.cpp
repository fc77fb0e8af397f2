// libFuzzer entry of texts and name lists; the harness is cTextFuzz.h.
#include "tests/fuzz/cTextFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cTextFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
