#pragma once
// A named object that a cHashTable files by the hash of its name, cached here.
#include <cstdint>

#include "source/base/cSearchable.h"

class cHashObject : public cSearchable
{
public:
    // The cached hash, computed again after the name changed through SetName.
    uint32_t GetHash();
    void SetName(const cString& newName) override;

private:
    uint32_t hash = 0;
    bool hashDirty = true;
};
