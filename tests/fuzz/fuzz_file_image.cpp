// libFuzzer entry of in-memory files; the harness is cFileImageFuzz.h,
// made once before the first input.
#include "tests/fuzz/cFileImageFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cFileImageFuzz)
