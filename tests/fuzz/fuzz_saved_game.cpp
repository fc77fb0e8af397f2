// libFuzzer entry of saved games (a level and a world from the user folder) continued and
// played; the harness is cLevelFuzz.h, made once before the first input.
#include "tests/fuzz/cLevelFuzz.h"
#include "tests/fuzz/FuzzEntry.h"

QORRIN_FUZZ_ENTRY(cLevelFuzz, cLevelFuzz::eForm::SavedGame)
