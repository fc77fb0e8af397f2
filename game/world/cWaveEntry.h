#pragma once
// One bug type of an enemy wave with its weight in the wave's weighted
// choice. A "rescue" level's waves may also hold the entries "nectarbonus"
// and "trapped", which only the placement of start objects reads.
#include "source/base/cString.h"

struct cWaveEntry
{
    cString type;
    float weight = 0.0f;
};
