// libFuzzer entry of the image importer; the harness is cImageFuzz.h.
#include "tests/fuzz/cImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cImageFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
