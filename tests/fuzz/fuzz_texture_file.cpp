// libFuzzer entry of the ".qtx" texture reader; the harness is cTextureFileFuzz.h.
#include "tests/fuzz/cTextureFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cTextureFileFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
