// libFuzzer entry of in-memory files; the harness is cFileImageFuzz.h.
#include "tests/fuzz/cFileImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cFileImageFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
