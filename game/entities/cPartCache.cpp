/*
 * Remembers model parts found by name, and drops the whole list once the model or its parts stamp
 * differs.
 */
#include "game/entities/cPartCache.h"

#include "engine/graphics/cAnimatedObject.h"

cBone* cPartCache::Find(const cAnimatedObject* of, const char* name)
{
    if (of == nullptr || name == nullptr)
    {
        return nullptr;
    }
    if (of != model || of->GetPartsStamp() != stamp)
    {
        model = of;
        stamp = of->GetPartsStamp();
        count = 0;
    }
    for (int i = 0; i < count; i++)
    {
        if (entries[i].name == name)
        {
            return entries[i].part;
        }
    }
    cBone* part = of->FindPart(name);
    // A full cache still answers, by the walk.
    if (count < kEntries)
    {
        // A missing part is stored as null too, so its absence costs one walk.
        entries[count++] = {name, part};
    }
    return part;
}
