// libFuzzer entry of the compiled animation reader (".qan"); the harness is cAnimationFuzz.h,
// made once before the first input.
#include "tests/fuzz/cAnimationFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cAnimationFuzz, cAnimationFuzz::eForm::Compiled)
