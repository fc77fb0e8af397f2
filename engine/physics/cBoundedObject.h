#pragma once
// A scene body with bounds: a bounding radius, a box relative to its position and
// the same box in the world, plus what the spatial hash (cHashSpace) keeps inside
// each object it holds: its cells, its range, its neighbours. Hash lists hold
// objects by identity, so renaming an object never disturbs them. Every object
// gets a creation serial that orders pairs reproducibly.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "engine/graphics/cBody.h"
#include "engine/physics/cHashRange.h"
#include "source/base/cArray.h"
#include "source/base/cBox.h"

class cHashSection;
class cHashSpace;
class cPhysicsEntity;

class cBoundedObject : public cBody
{
public:
    cBoundedObject();
    // Leaves the hash that still holds it, so no neighbour keeps a dangling entry.
    ~cBoundedObject() override;

    // World box := local box moved by the local translation.
    virtual void UpdateWorldBox();
    // The base logs that it is not implemented and sets the radius to 0.
    virtual void ComputeBoundingSphere();
    // Local box := the cube of the bounding radius; then the world box.
    virtual void ComputeBox();

    float GetBoundingRadius() const { return boundingRadius; }
    const cBox& GetLocalBox() const { return localBox; }
    const cBox& GetWorldBox() const { return worldBox; }
    void SetLocalBox(const cBox& box) { localBox = box; }
    void SetWorldBox(const cBox& box) { worldBox = box; }

    bool IsStatic() const { return isStatic; }
    void SetStatic(bool on) { isStatic = on; }
    int32_t GetCellLimit() const { return cellLimit; }
    void SetCellLimit(int32_t limit) { cellLimit = limit; }

    // Unique; lower means made earlier. Fixed for the object's life, but for a body read back from
    // a saved game, which takes a new one once (in the order the saved world made them).
    uint64_t GetSerial() const { return serial; }
    // The physics entity this object is, or null for a plain bounded object.
    cPhysicsEntity* GetEntity() const { return entity; }

    // Kept by the hash.
    const cHashRange& GetHashRange() const { return hashRange; }
    const cArray<cHashSection*>& GetSections() const { return sections; }
    // One entry of the neighbour list: the neighbour, its slot of the hash's broad-phase records
    // (complemented, a negative number, while the hash knows the two apart: their reference boxes
    // lie further apart than both may have strayed since), and where this object stands in the
    // neighbour's own list, so that a link is taken apart in constant time however crowded the
    // cells are. One record a link: the hash reads and moves all three together.
    struct cNeighbourEntry
    {
        cBoundedObject* object;
        int32_t slot;
        int32_t back;
    };
    // A read-only view of one field of a run of neighbour entries, as a list of that field.
    template <typename T, T cNeighbourEntry::*tField>
    class cEntryField
    {
    public:
        class iterator
        {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = T;
            using difference_type = std::ptrdiff_t;
            using pointer = const T*;
            using reference = const T&;
            iterator() = default;
            explicit iterator(const cNeighbourEntry* at) : at(at) {}
            const T& operator*() const { return at->*tField; }
            iterator& operator++()
            {
                ++at;
                return *this;
            }
            iterator operator++(int)
            {
                iterator before = *this;
                ++at;
                return before;
            }
            bool operator==(const iterator& other) const { return at == other.at; }

        private:
            const cNeighbourEntry* at = nullptr;
        };
        cEntryField(const cNeighbourEntry* entries, int count) : entries(entries), count(count) {}
        int GetCount() const { return count; }
        size_t size() const { return size_t(count); }
        const T& operator[](int index) const { return entries[index].*tField; }
        iterator begin() const { return iterator(entries); }
        iterator end() const { return iterator(entries + count); }
        int FindLast(const T& value) const
        {
            for (int i = count - 1; i >= 0; --i)
            {
                if (entries[i].*tField == value)
                {
                    return i;
                }
            }
            return -1;
        }
        bool Contains(const T& value) const { return FindLast(value) >= 0; }

    private:
        const cNeighbourEntry* entries;
        int count;
    };
    using cNeighbourList = cEntryField<cBoundedObject*, &cNeighbourEntry::object>;
    using cSlotList = cEntryField<int32_t, &cNeighbourEntry::slot>;

    // Those made before this object (lower serial) come first.
    cNeighbourList GetNeighbours() const { return {links.GetData(), links.GetCount()}; }
    // The same neighbours as slots of the hash's records, in the same order, marked as above.
    cSlotList GetNeighbourSlots() const { return {links.GetData(), links.GetCount()}; }
    // The leading neighbour slots of those made before this object: the pairs this object
    // tests, each pair being tested once, by its later object.
    cSlotList GetEarlierSlots() const { return {links.GetData(), earlierCount}; }
    // An entry of the neighbour list not marked apart: its place in the list and the slot.
    struct cNearEntry
    {
        int32_t at;
        int32_t slot;
    };
    // The neighbour entries not marked apart, by place: those of earlier neighbours lead.
    std::span<const cNearEntry> GetNearEntries() const
    {
        if (nearStale)
        {
            IndexNear();
        }
        return {nearEntries.GetData(), size_t(nearEntries.GetCount())};
    }
    int32_t GetEarlierCount() const { return earlierCount; }
    int32_t GetHashSlot() const { return hashSlot; }
    // Asks the cache for what a step's broad phase reads of this object, ahead of the read: a
    // crowd's objects lie far apart on the heap, and the loops over them wait on memory.
    void PrefetchBroadPhase() const
    {
        __builtin_prefetch(&worldBox);
        __builtin_prefetch(&hashRange);
        __builtin_prefetch(&nearEntries);
        __builtin_prefetch(&hashState);
    }
    // The same for the list of slots this object tests, once its own fields are at hand.
    void PrefetchEarlierSlots() const { __builtin_prefetch(nearEntries.GetData()); }

private:
    // The near index made again from the neighbour list (the entries whose slot is not complemented).
    void IndexNear() const;

protected:
    friend class cHashSpace;
    friend class cPhysicsSpace;

    // The next serial, as if made now: a body read back from a saved game takes the place in the
    // order of creation it had in the saved world (cPhysicsSpace::TakeOrder).
    void TakeNextSerial();

    // Hot fields of the broad phase first, close together.
    uint64_t serial;
    cBox worldBox;
    cPhysicsEntity* entity = nullptr;
    cBox localBox;
    float boundingRadius = 0.0f;
    cHashRange hashRange;
    cArray<cHashSection*> sections;
    int32_t cellLimit = 8;
    cArray<cNeighbourEntry> links;
    // A long index the hash changed is left stale and made again when next read: a crowded list
    // taken apart link by link is indexed once, not shifted at every link. Read it through
    // GetNearEntries, which brings it up to date first.
    mutable cArray<cNearEntry> nearEntries;
    int32_t earlierCount = 0;
    // The hash's mark of the insertion that last reached this object (no duplicate links).
    uint64_t linkMark = 0;
    // While the hash re-bins a neighbour of this object in place: this object's place in that
    // neighbour's list before the move.
    int32_t rebinAt = -1;
    int32_t hashSlot = -1;
    cHashSpace* hashOwner = nullptr;
    bool isStatic = false;
    mutable bool nearStale = false;
    // How the hash holds the object (cHashSpace's business).
    uint8_t hashState = 0;
    bool nonFiniteLogged = false;
};
