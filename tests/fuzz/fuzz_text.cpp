// libFuzzer entry of texts and name lists; the harness is cTextFuzz.h,
// made once before the first input.
#include "tests/fuzz/cTextFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cTextFuzz)
