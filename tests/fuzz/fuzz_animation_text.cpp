// libFuzzer entry of the text animation reader (".qant"); the harness is cAnimationFuzz.h.
#include "tests/fuzz/cAnimationFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cAnimationFuzz fuzz(cAnimationFuzz::eForm::Text);
    fuzz.Run(data, size);
    return 0;
}
