#pragma once
// Pointers kept in the order they were added, found and removed by identity in constant time.
// Layers' bodies and groups' members are held this way: drawing and scripts walk them in
// that order, and a crowd leaving one at a time must not pay a scan of the whole list for
// each. A removal leaves a hole in place; the next read by index (GetCount, Get, begin)
// closes every hole in one pass from the first hole on, so any number of removals between two
// reads costs one pass, and taking the last entry, read after read, costs no pass at all.
// A pointer may be held more than once; removing it takes every copy. Null is never held.
// Many entries leave together through RemoveInOrder: given in the order they are held (a clear
// of entries added in order), they go in one pass over the slots, not a look-up each.
// The owner's own loops may walk the raw slots (GetSlotCount, GetSlot: null in a hole) while
// entries are removed under them: nothing moves until the next read by index.
#include <cstdint>
#include <span>
#include "source/base/cArray.h"
#include "source/base/cPointerMap.h"

template <typename T>
class cOrderedSet
{
public:
    cOrderedSet() = default;
    cOrderedSet(const cOrderedSet&) = delete;
    cOrderedSet& operator=(const cOrderedSet&) = delete;

    // Appends; returns false for null.
    bool Add(T* element)
    {
        if (element == nullptr)
        {
            return false;
        }
        const int index = slots.Add(element);
        const uint64_t order = nextOrder++;
        orders.Add(order);
        auto [place, added] = places.Insert(element, cPlace{order, index, 1});
        if (!added)
        {
            repeated += place->copies == 1 ? 1 : 0;
            *place = cPlace{order, index, place->copies + 1};
        }
        return true;
    }

    bool Contains(const T* element) const { return places.Contains(element); }
    // Asks for where Contains or Remove looks the element up, without waiting.
    void PrefetchPlace(const T* element) const { places.Prefetch(element); }

    // Removes every copy; returns how many.
    int Remove(const T* element)
    {
        cPlace* place = places.Find(element);
        if (place == nullptr)
        {
            return 0;
        }
        const int copies = place->copies;
        if (copies == 1)
        {
            const int slot = SlotOf(*place);
            slots[slot] = nullptr;
            firstHole = slot < firstHole ? slot : firstHole;
        }
        else
        {
            for (int slot = 0; slot < slots.GetCount(); ++slot)
            {
                if (slots[slot] == element)
                {
                    slots[slot] = nullptr;
                    firstHole = slot < firstHole ? slot : firstHole;
                }
            }
        }
        holes += copies;
        repeated -= copies > 1 ? 1 : 0;
        places.Erase(element);
        return copies;
    }

    // Remove for each of the given entries. Those given in the order they are held leave in one
    // pass over the slots from the first of them; when no more entries stay than leave, the
    // places are made again for those that stay instead of each leaving one being looked up.
    // The rest (out of that order, repeats, strangers, and all of them while a pointer is held
    // twice) leave one by one after the pass: the result is Remove's whatever the order.
    void RemoveInOrder(std::span<T* const> gone)
    {
        size_t next = 0;
        // The first given entry that is held, and its slot: the pass starts there.
        int start = -1;
        while (repeated == 0 && start < 0 && next < gone.size())
        {
            if (cPlace* place = places.Find(gone[next]))
            {
                Compact();
                start = SlotOf(*place);
            }
            else
            {
                ++next;
            }
        }
        if (start >= 0)
        {
            const size_t first = next;
            int kept = start;
            for (int slot = start; slot < slots.GetCount(); ++slot)
            {
                T* element = slots[slot];
                if (next < gone.size() && element == gone[next])
                {
                    ++next;
                    continue;
                }
                orders[kept] = orders[slot];
                slots[kept++] = element;
            }
            const int left = slots.GetCount() - kept;
            slots.SetCount(kept);
            orders.SetCount(kept);
            if (kept <= left)
            {
                places.Clear();
                for (int slot = 0; slot < kept; ++slot)
                {
                    places.Insert(slots[slot], cPlace{orders[slot], slot, 1});
                }
            }
            else
            {
                for (size_t i = first; i < next; ++i)
                {
                    places.Erase(gone[i]);
                }
            }
        }
        for (; next < gone.size(); ++next)
        {
            Remove(gone[next]);
        }
    }
    // The name cArray gives the same removal.
    int RemoveValue(const T* element) { return Remove(element); }

    // Forgets every entry; the storage stays.
    void Clear()
    {
        slots.SetCount(0);
        orders.SetCount(0);
        places.Clear();
        holes = 0;
        firstHole = kNoHole;
        repeated = 0;
    }
    void Free()
    {
        Clear();
        slots.Free();
        orders.Free();
        places.Free();
    }

    int GetCount() const { return Compacted().GetCount(); }
    T* Get(int index) const { return Compacted().Get(index); }
    T* operator[](int index) const { return Compacted().Get(index); }
    T* const* begin() const { return Compacted().begin(); }
    T* const* end() const { return Compacted().end(); }
    // The entries as one array with no holes, until the next removal (read it again after one).
    const cArray<T*>& GetArray() const { return Compacted(); }

    // The raw slots, holes (null) included: for loops that entries may leave while they run.
    int GetSlotCount() const { return slots.GetCount(); }
    T* GetSlot(int index) const { return slots.Get(index); }

    // cArray's priority sort of the entries (its tie behaviour included).
    void SortAscending()
    {
        Compact();
        slots.SortAscending();
        // The sorted order is the order from now on.
        for (int index = 0; index < slots.GetCount(); ++index)
        {
            orders[index] = nextOrder++;
            cPlace& place = *places.Find(slots[index]);
            place = cPlace{orders[index], index, place.copies};
        }
    }

private:
    // Slots are found through their order numbers, which ascend along the slots: a slot moved
    // by a compaction is found again by bisection, so compacting moves memory and touches no
    // place. The slot a place remembers is right until then.
    struct cPlace
    {
        uint64_t order;  // of the last copy
        int32_t slot;    // where it was last seen
        int32_t copies;
    };

    int SlotOf(cPlace& place) const
    {
        if (place.slot < orders.GetCount() && orders[place.slot] == place.order)
        {
            return place.slot;
        }
        int low = 0;
        int high = orders.GetCount();
        while (low < high)
        {
            const int middle = low + (high - low) / 2;
            if (orders[middle] < place.order)
            {
                low = middle + 1;
            }
            else
            {
                high = middle;
            }
        }
        place.slot = low;
        return low;
    }

    const cArray<T*>& Compacted() const
    {
        if (holes > 0)
        {
            const_cast<cOrderedSet*>(this)->Compact();
        }
        return slots;
    }

    // From the first hole on: taking the last entry, read after read, costs nothing.
    void Compact()
    {
        if (holes == 0)
        {
            return;
        }
        int kept = firstHole;
        for (int index = firstHole; index < slots.GetCount(); ++index)
        {
            if (slots[index] != nullptr)
            {
                orders[kept] = orders[index];
                slots[kept++] = slots[index];
            }
        }
        slots.SetCount(kept);
        orders.SetCount(kept);
        holes = 0;
        firstHole = kNoHole;
    }

    cArray<T*> slots;
    cArray<uint64_t> orders;  // ascending, one for each slot
    uint64_t nextOrder = 0;
    static constexpr int kNoHole = INT32_MAX;
    int holes = 0;
    int firstHole = kNoHole;
    // Pointers held more than once: while there are any, RemoveInOrder removes one by one.
    int repeated = 0;
    cPointerMap<T, cPlace> places;
};
