// libFuzzer entry of the configuration file read as a display reset reads it, rewritten and
// read again; the harness is cConfigFuzz.h, made once before the first input.
#include "tests/fuzz/cConfigFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cConfigFuzz)
