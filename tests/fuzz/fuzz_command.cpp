// libFuzzer entry of the command-line tokeniser; the harness is cCommandFuzz.h,
// made once before the first input.
#include "tests/fuzz/cCommandFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cCommandFuzz)
