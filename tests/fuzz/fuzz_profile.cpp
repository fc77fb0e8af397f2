// libFuzzer entry of player profiles read, rewritten and read again; the harness is
// cProfileFuzz.h, made once before the first input.
#include "tests/fuzz/cProfileFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cProfileFuzz)
