// libFuzzer entry of the editor link's receive path; the harness is cEditorLinkFuzz.h,
// made once before the first input.
#include "tests/fuzz/cEditorLinkFuzz.h"

namespace
{
cEditorLinkFuzz& Harness()
{
    static cEditorLinkFuzz fuzz;
    return fuzz;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness().Run(data, size);
    return 0;
}
