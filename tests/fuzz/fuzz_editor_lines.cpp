// libFuzzer entry of the editor link's lines against a live world in edit mode; the harness is
// cEditorLinesFuzz.h, made once before the first input.
#include "tests/fuzz/cEditorLinesFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cEditorLinesFuzz)
