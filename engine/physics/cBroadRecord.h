#pragma once
// What the broad phase reads of each object the hash holds, kept densely in the
// hash's record array so that walking a neighbour list touches a small, packed
// table rather than every neighbour's whole object.
#include <cstdint>
#include <type_traits>

#include "source/base/cBox.h"

class cBoundedObject;

struct cBroadRecord
{
    cBox box;                          // the world box, refreshed before every detection
    cBoundedObject* object = nullptr;  // null for a free slot
};

// Two records to a cache line.
static_assert(sizeof(cBroadRecord) == 32 && std::is_trivially_copyable_v<cBroadRecord>);
