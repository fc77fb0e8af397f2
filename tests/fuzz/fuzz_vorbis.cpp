// libFuzzer entry of the Ogg Vorbis decoder; the harness is cVorbisFuzz.h.
#include "tests/fuzz/cVorbisFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cVorbisFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
