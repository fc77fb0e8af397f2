// libFuzzer entry of the compiled model reader (".q3d"); the harness is cModelFuzz.h,
// made once before the first input.
#include "tests/fuzz/cModelFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cModelFuzz, cModelFuzz::eForm::Compiled)
