#pragma once
// The holder records through which model subsets and materials hold the resource manager's
// textures and materials. A record says who uses the resource and where; a resource that no
// record names (and that nobody keeps) may be purged. Lists of them may hold the same record
// more than once: allocation appends without looking, release removes every equal record.
// The lists live on the resources and change only under the resource manager's lock.
#include "source/base/cArray.h"

#include <cstdint>

class cMaterial;
class cModel;

// A model subset that uses a material.
struct MaterialHolder
{
    cModel* model;
    int32_t subset;
    int32_t unused;  // keeps the record free of padding bytes
};
static_assert(sizeof(MaterialHolder) == 16);

// A texture stage of a model subset that uses a texture.
struct TextureModelHolder
{
    cModel* model;
    int32_t subset;
    int32_t stage;
};
static_assert(sizeof(TextureModelHolder) == 16);

// A material stage that shows a texture; stage -1 marks a material's own local texture.
struct TextureStageHolder
{
    cMaterial* material;
    int32_t stage;
    int32_t unused;
};
static_assert(sizeof(TextureStageHolder) == 16);

inline bool operator==(const MaterialHolder& a, const MaterialHolder& b)
{
    return a.model == b.model && a.subset == b.subset;
}
inline bool operator==(const TextureModelHolder& a, const TextureModelHolder& b)
{
    return a.model == b.model && a.subset == b.subset && a.stage == b.stage;
}
inline bool operator==(const TextureStageHolder& a, const TextureStageHolder& b)
{
    return a.material == b.material && a.stage == b.stage;
}

// Index of the last equal record, -1 when there is none.
template <typename Record> int FindLastHolder(const cArray<Record>& holders, const Record& record)
{
    for (int i = holders.GetCount() - 1; i >= 0; --i)
    {
        if (holders[i] == record)
        {
            return i;
        }
    }
    return -1;
}

// Removes every equal record; returns how many went.
template <typename Record> int RemoveHolders(cArray<Record>& holders, const Record& record)
{
    int removed = 0;
    for (int i = FindLastHolder(holders, record); i >= 0; i = FindLastHolder(holders, record))
    {
        holders.RemoveAt(i);
        removed++;
    }
    return removed;
}
