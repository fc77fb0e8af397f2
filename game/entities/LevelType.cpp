/*
 * Looks up a level's type text in a constant table, row by row, and returns the matching
 * enumeration value.
 */
#include "game/entities/LevelType.h"

namespace
{
struct cLevelTypeName
{
    const char* text;
    eLevelType type;
};

// Row order is free because the texts are distinct; a new type without a row here reads as kOther.
constexpr cLevelTypeName kLevelTypeNames[] = {
    {"menu", eLevelType::kMenu},
    {"gather", eLevelType::kGather},
    {"battle", eLevelType::kBattle},
    {"defense", eLevelType::kDefense},
    {"rescue", eLevelType::kRescue},
    {"challenge", eLevelType::kChallenge},
    {"multibattle", eLevelType::kMultiBattle},
    {"multirandom", eLevelType::kMultiRandom},
};
}

eLevelType LevelTypeFromText(const cString& text)
{
    if (text.IsEmpty())
    {
        return eLevelType::kNone;
    }
    for (const cLevelTypeName& name : kLevelTypeNames)
    {
        if (text == name.text)
        {
            return name.type;
        }
    }
    // Non-empty text that matched no row, kept distinct from kNone.
    return eLevelType::kOther;
}
