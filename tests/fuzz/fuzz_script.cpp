// libFuzzer entry of the interpreter; the harness is cScriptFuzz.h.
#include "tests/fuzz/cScriptFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cScriptFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
