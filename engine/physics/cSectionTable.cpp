/*
 * Finds sections by hashing their key to a home bucket and walking forward from there to the first
 * empty one. Insert, Grow and PlaceFront all put sections down through Place, which follows the
 * same walk, so Find meets a section before it meets a gap. That holds only while no bucket
 * between a section and its home is emptied alone, which is why removal places the survivors
 * again. The capacity is 0 or a power of two, so a mask can stand in for a modulo.
 */
#include "engine/physics/cSectionTable.h"

#include <algorithm>
#include <cstring>

#include "source/base/cMemHeap.h"

namespace
{
// The floor is 16, so 0 and 5 both give 16, while 17 gives 32.
int64_t PowerOfTwoAtLeast(int64_t value)
{
    int64_t size = 16;
    while (size < value)
    {
        size *= 2;
    }
    return size;
}
}

cSectionTable::cSectionTable(int bucketCount)
{
    Clear(bucketCount);
}

cSectionTable::~cSectionTable()
{
    Clear(0);
    MemFree(slots);
}

uint64_t cSectionTable::Hash(int32_t level, int32_t x, int32_t y, int32_t z)
{
    // The casts through uint32_t stop a negative coordinate from being sign-extended over the
    // upper 32 bits.
    uint64_t h = uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= uint64_t(uint32_t(z)) * 0x165667B19E3779F9ull + (h >> 31);
    h ^= uint64_t(uint32_t(level)) * 0xD6E8FEB86659FD93ull;
    // The bucket mask takes the low bits, so the high half is folded into them.
    h ^= h >> 32;
    return h;
}

cHashSection* cSectionTable::Find(int32_t level, int32_t x, int32_t y, int32_t z) const
{
    // Without buckets the mask would be all ones and the walk would read through a null table.
    if (capacity == 0)
    {
        return nullptr;
    }
    uint64_t mask = uint64_t(capacity - 1);
    // There is no step limit: the walk ends because Insert leaves at least half the buckets empty.
    for (uint64_t i = Hash(level, x, y, z) & mask;; i = (i + 1) & mask)
    {
        cHashSection* section = slots[i];
        if (section == nullptr)
        {
            return nullptr;
        }
        if (section->GetX() == x && section->GetY() == y && section->GetZ() == z && section->GetLevel() == level)
        {
            return section;
        }
    }
}

uint64_t cSectionTable::HomeOf(const cHashSection* section) const
{
    return Hash(section->GetLevel(), section->GetX(), section->GetY(), section->GetZ()) & uint64_t(capacity - 1);
}

void cSectionTable::Place(cHashSection* section)
{
    uint64_t mask = uint64_t(capacity - 1);
    uint64_t i = HomeOf(section);
    while (slots[i] != nullptr)
    {
        i = (i + 1) & mask;
    }
    slots[i] = section;
}

void cSectionTable::Insert(cHashSection* section)
{
    // With 16 buckets the eighth section still fits (16 > 16 is false), and the ninth doubles the
    // table to 32 first.
    if ((count + 1) * 2 > capacity)
    {
        Grow();
    }
    Place(section);
    count++;
}

void cSectionTable::PlaceFront(int64_t packed)
{
    if (packed == 0)
    {
        return;
    }
    cHashSection** front =
        static_cast<cHashSection**>(MemAlloc(size_t(packed) * sizeof(cHashSection*), __FILE__, __LINE__));
    // The sections are copied out first, because placing them directly could overwrite ones not
    // yet moved. Clearing the packed part is enough, as the rest is already empty.
    std::memcpy(front, slots, size_t(packed) * sizeof(cHashSection*));
    std::memset(slots, 0, size_t(packed) * sizeof(cHashSection*));
    for (int64_t i = 0; i < packed; ++i)
    {
        Place(front[i]);
    }
    MemFree(front);
}

void cSectionTable::Grow()
{
    cHashSection** old = slots;
    int64_t oldCapacity = capacity;
    capacity = capacity > 0 ? capacity * 2 : 16;
    slots = static_cast<cHashSection**>(MemAlloc(size_t(capacity) * sizeof(cHashSection*), __FILE__, __LINE__));
    std::memset(slots, 0, size_t(capacity) * sizeof(cHashSection*));
    // Homes depend on the capacity, so the old positions mean nothing in the new table and each
    // section is hashed again.
    for (int64_t i = 0; i < oldCapacity; ++i)
    {
        if (old[i] != nullptr)
        {
            Place(old[i]);
        }
    }
    MemFree(old);
}

void cSectionTable::Empty(int bucketCount)
{
    // Insert grows once more than half the buckets would be taken.
    const int64_t needed = std::max(PowerOfTwoAtLeast(bucketCount), PowerOfTwoAtLeast(2 * count + 2));
    // The size is worked out before the sections are deleted, since that zeroes count. With 32768
    // buckets and 5000 sections, 10002 rounds up to 16384 and the table shrinks; with 10000
    // sections, 20002 rounds up to 32768 and it stays.
    if (capacity > std::max(needed, kBucketsKept))
    {
        Clear(int(needed));
        return;
    }
    DeleteSections();
    if (capacity > 0)
    {
        std::memset(slots, 0, size_t(capacity) * sizeof(cHashSection*));
    }
}

void cSectionTable::DeleteSections()
{
    for (int64_t i = 0; i < capacity; ++i)
    {
        delete slots[i];
    }
    count = 0;
}

void cSectionTable::Clear(int bucketCount)
{
    DeleteSections();
    MemFree(slots);
    slots = nullptr;
    capacity = 0;
    if (bucketCount > 0)
    {
        capacity = PowerOfTwoAtLeast(bucketCount);
        slots = static_cast<cHashSection**>(MemAlloc(size_t(capacity) * sizeof(cHashSection*), __FILE__, __LINE__));
        std::memset(slots, 0, size_t(capacity) * sizeof(cHashSection*));
    }
}
