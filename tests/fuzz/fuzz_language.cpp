// libFuzzer entry of the language tables; the harness is cLanguageFuzz.h.
#include "tests/fuzz/cLanguageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cLanguageFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
