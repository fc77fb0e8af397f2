// libFuzzer entry of world files run into a live battle world; the harness is cWorldFuzz.h,
// made once before the first input.
#include "tests/fuzz/cWorldFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cWorldFuzz)
