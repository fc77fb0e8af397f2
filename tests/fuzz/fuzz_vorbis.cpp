// libFuzzer entry of the Ogg Vorbis decoder; the harness is cVorbisFuzz.h,
// made once before the first input.
#include "tests/fuzz/cVorbisFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cVorbisFuzz)
