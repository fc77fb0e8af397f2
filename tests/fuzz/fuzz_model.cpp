// libFuzzer entry of the compiled model reader (".q3d"); the harness is cModelFuzz.h.
#include "tests/fuzz/cModelFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cModelFuzz fuzz(cModelFuzz::eForm::Compiled);
    fuzz.Run(data, size);
    return 0;
}
