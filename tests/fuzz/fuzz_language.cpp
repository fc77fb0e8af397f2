// libFuzzer entry of the language tables; the harness is cLanguageFuzz.h,
// made once before the first input.
#include "tests/fuzz/cLanguageFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cLanguageFuzz)
