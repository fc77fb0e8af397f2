/*
 * Numbers objects as they are made, derives their boxes and rebuilds the near index on demand.
 * ComputeBox works from the radius, so that must be set first. The links are changed by cHashSpace
 * and only read here until destruction.
 */
#include "engine/physics/cBoundedObject.h"

#include <atomic>

#include "engine/core/cConsole.h"
#include "engine/physics/cHashSpace.h"

namespace
{
// Entities of a world being loaded are made on the job thread.
std::atomic<uint64_t> nextSerial{1};
}

cBoundedObject::cBoundedObject() : serial(nextSerial.fetch_add(1, std::memory_order_relaxed))
{
}

void cBoundedObject::TakeNextSerial()
{
    serial = nextSerial.fetch_add(1, std::memory_order_relaxed);
}

cBoundedObject::~cBoundedObject()
{
    if (hashOwner != nullptr)
    {
        // Must precede the frees: the hash walks sections and links to unhook this object from
        // cells and neighbours.
        hashOwner->RemoveObject(this);
    }
    sections.Free();
    links.Free();
    nearEntries.Free();
}

void cBoundedObject::IndexNear() const
{
    const int32_t count = links.GetCount();
    int32_t near = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        // Slot 0 marked apart is ~0 = -1, so the sign alone decides.
        near += links[k].slot >= 0 ? 1 : 0;
    }
    nearEntries.SetCount(near);
    cNearEntry* index = nearEntries.GetData();
    // Ascending k leaves the index sorted by place, as the hash's binary search needs.
    for (int32_t k = 0; k < count; ++k)
    {
        if (links[k].slot >= 0)
        {
            *index++ = {k, links[k].slot};
        }
    }
    nearStale = false;
}

void cBoundedObject::UpdateWorldBox()
{
    // The local translation (row 3).
    cVector position{localMatrix.m[12], localMatrix.m[13], localMatrix.m[14]};
    worldBox.min = localBox.min + position;
    worldBox.max = localBox.max + position;
}

void cBoundedObject::ComputeBoundingSphere()
{
    ::Log("ComputeBoundingSphere function is not implemented.", 3, "BoundedObject", "");
    boundingRadius = 0.0f;
}

void cBoundedObject::ComputeBox()
{
    float r = boundingRadius;
    localBox.min = cVector{-r, -r, -r};
    localBox.max = cVector{r, r, r};
    cBoundedObject::UpdateWorldBox();
}
