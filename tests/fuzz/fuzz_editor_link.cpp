// libFuzzer entry of the editor link's receive path; the harness is cEditorLinkFuzz.h.
#include "tests/fuzz/cEditorLinkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cEditorLinkFuzz fuzz;
    fuzz.Run(data, size);
    return 0;
}
