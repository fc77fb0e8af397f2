#pragma once
// The hash space's cells keyed by (level, x, y, z): open addressing over a
// power-of-two table of section pointers, doubled when half full. Owns the
// sections; Clear deletes them all.
#include <cstdint>

#include "engine/physics/cHashSection.h"

class cSectionTable
{
public:
    QORRIN_TRACKED_NEW

    explicit cSectionTable(int bucketCount);
    ~cSectionTable();
    cSectionTable(const cSectionTable&) = delete;
    cSectionTable& operator=(const cSectionTable&) = delete;

    cHashSection* Find(int32_t level, int32_t x, int32_t y, int32_t z) const;
    // The key must be missing.
    void Insert(cHashSection* section);
    // Deletes every section drop(section) is true for; the others are placed again, so no
    // marker is left behind and every lookup stays as short. Reads every bucket.
    template <typename Drop>
    void RemoveIf(Drop&& drop)
    {
        int64_t kept = 0;
        for (int64_t i = 0; i < capacity; ++i)
        {
            cHashSection* section = slots[i];
            if (section == nullptr)
            {
                continue;
            }
            slots[i] = nullptr;
            if (drop(static_cast<const cHashSection*>(section)))
            {
                delete section;
                count--;
            }
            else
            {
                // Packed at the front: every slot before i is already read.
                slots[kept++] = section;
            }
        }
        PlaceFront(kept);
    }
    // Deletes every section and sets the bucket count (a power of two is used).
    void Clear(int bucketCount);
    // Deletes every section and keeps the buckets, up to kBucketsKept or as many as held the
    // sections without growing (at least bucketCount): the next world fills about as many as the
    // last ones did (one without frames between them, a handful), and growing back to them
    // rehashed every cell made so far at each doubling. A table grown beyond both (a huge world)
    // is made again at the size its sections needed, or every clear after it would sweep them.
    static constexpr int64_t kBucketsKept = int64_t(1) << 14;
    void Empty(int bucketCount);
    int64_t GetBucketCount() const { return capacity; }
    int GetCount() const { return count; }
    // Every section, in no particular order.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (int64_t i = 0; i < capacity; ++i)
        {
            if (slots[i] != nullptr)
            {
                visit(slots[i]);
            }
        }
    }

private:
    static uint64_t Hash(int32_t level, int32_t x, int32_t y, int32_t z);
    uint64_t HomeOf(const cHashSection* section) const;
    // The first `packed` slots hold sections and the rest none: each is placed at its home.
    void PlaceFront(int64_t packed);
    void Place(cHashSection* section);
    void Grow();
    // Every section deleted, its bucket left as it was; none counted.
    void DeleteSections();

    cHashSection** slots = nullptr;
    int64_t capacity = 0;
    int64_t count = 0;
};
