// libFuzzer entry of the font metrics reader; the harness is cFontMetricsFuzz.h,
// made once before the first input.
#include "tests/fuzz/cFontMetricsFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cFontMetricsFuzz)
