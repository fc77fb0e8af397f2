// libFuzzer entry of the text model reader (".q3dt"); the harness is cModelFuzz.h.
#include "tests/fuzz/cModelFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cModelFuzz fuzz(cModelFuzz::eForm::Text);
    fuzz.Run(data, size);
    return 0;
}
