#pragma once
// The level types. A level file's "Type" is text ("menu", "gather", "battle", "defense",
// "rescue", "challenge", "multibattle", "multirandom"); the level reads it into this
// enumeration once, when the text is set, and every rule compares the enumeration. The text
// itself stays what the file says, for saves and scripts. The match is exact, as the level
// files spell the names.
#include <cstdint>

#include "source/base/cString.h"

enum class eLevelType : int32_t
{
    kNone = 0,  // no level, or an empty "Type"
    kMenu,
    kGather,
    kBattle,
    kDefense,
    kRescue,
    kChallenge,
    kMultiBattle,
    kMultiRandom,
    kOther  // a text that names none of the above
};

// The one mapping from a "Type" text to its enumeration.
eLevelType LevelTypeFromText(const cString& text);
