// libFuzzer entry of the editor link's receive path; the harness is cEditorLinkFuzz.h,
// made once before the first input.
#include "tests/fuzz/cEditorLinkFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cEditorLinkFuzz)
