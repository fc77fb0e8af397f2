#pragma once
// The block of hash cells an object occupies at one level: first and last cell
// per axis, inclusive. Coordinates are 64-bit and held within +-2^30, and the
// cell count saturates, so no box (huge, or far out) can overflow them.
#include <cstdint>
#include <type_traits>

struct cHashRange
{
    int64_t x0 = 0;
    int64_t x1 = 0;
    int64_t y0 = 0;
    int64_t y1 = 0;
    int64_t z0 = 0;
    int64_t z1 = 0;
    int64_t cellCount = 0;
    int32_t level = 0;

    bool SameCells(const cHashRange& other) const
    {
        return level == other.level && x0 == other.x0 && x1 == other.x1 && y0 == other.y0 && y1 == other.y1 &&
               z0 == other.z0 && z1 == other.z1;
    }
};

static_assert(std::is_trivially_copyable_v<cHashRange>);
