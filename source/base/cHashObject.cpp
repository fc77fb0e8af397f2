#include "source/base/cHashObject.h"

#include "source/base/cHashTable.h"

uint32_t cHashObject::GetHash()
{
    if (hashDirty)
    {
        hash = cHashTable::HashOf(name);
        hashDirty = false;
    }
    return hash;
}

void cHashObject::SetName(const cString& newName)
{
    cSearchable::SetName(newName);
    hashDirty = true;
}
