// libFuzzer entry of the interpreter; the harness is cScriptFuzz.h,
// made once before the first input.
#include "tests/fuzz/cScriptFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cScriptFuzz)
