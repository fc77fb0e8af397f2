// libFuzzer entry of the command-line tokeniser; the harness is cCommandFuzz.h.
#include "tests/fuzz/cCommandFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cCommandFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
