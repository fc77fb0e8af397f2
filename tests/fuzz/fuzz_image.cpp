// libFuzzer entry of the image importer; the harness is cImageFuzz.h,
// made once before the first input.
#include "tests/fuzz/cImageFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cImageFuzz)
