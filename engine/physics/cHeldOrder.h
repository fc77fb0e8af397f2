#pragma once
// What decides the order of a hash's contacts beyond the objects' creation order, as a saved
// game keeps it: each object's cells, its place in each cell's list and the order of its
// neighbour list, and the order the finer cells were made in (a coarser cell walks its finer
// ones in that order). Objects are named by their index in the list described, so the record
// holds no pointer and can be written to a file and read back.
#include <cstdint>
#include <vector>

#include "engine/physics/cHashRange.h"

struct cHeldPlace
{
    // False for an object out of the cells (oversized, or with a box that is not finite): only
    // its place in the list of objects counts.
    bool inCells = false;
    cHashRange range;
    // Its place among the described objects in the object list of each of its cells, the cells
    // in x, then y, then z order.
    std::vector<int32_t> cellPlaces;
    // Its neighbours in list order, as indexes of the objects described with it.
    std::vector<int32_t> neighbours;
};

// A cell finer than level 0 (the cells of level 0 have no parent, so their order means nothing).
struct cSectionKey
{
    int32_t level = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};
