// Axis-aligned box: bounds of bodies, particle systems and physics objects,
// and the broad-phase overlap test. A plain record of six floats, minimum
// corner then maximum corner; a default box is all 0.
#pragma once

#include "source/base/cVector.h"

#include <type_traits>

struct cBox
{
    cVector min;
    cVector max;

    // All six values 0.
    void Reset();
    static cBox FromCorners(const cVector& min, const cVector& max);

    float SizeX() const { return max.x - min.x; }
    float SizeY() const { return max.y - min.y; }
    float SizeZ() const { return max.z - min.z; }

    // True when on some axis one box's minimum lies strictly beyond the
    // other's maximum: boxes that only touch are not disjoint.
    // All six comparisons without short cuts: one well-predicted branch in broad-phase loops
    // instead of a coin toss on the first axis.
    static bool IsDisjoint(const cBox& a, const cBox& b)
    {
        return bool(int(a.min.x > b.max.x) | int(b.min.x > a.max.x) | int(a.min.y > b.max.y) |
                    int(b.min.y > a.max.y) | int(a.min.z > b.max.z) | int(b.min.z > a.max.z));
    }
    static bool Overlaps(const cBox& a, const cBox& b) { return !IsDisjoint(a, b); }
};

static_assert(sizeof(cBox) == 24);
static_assert(std::is_standard_layout_v<cBox> && std::is_trivially_copyable_v<cBox>);
