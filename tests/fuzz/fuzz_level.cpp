// libFuzzer entry of level scripts with their worlds; the harness is cLevelFuzz.h,
// made once before the first input.
#include "tests/fuzz/cLevelFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cLevelFuzz, cLevelFuzz::eForm::Level)
