#pragma once
// A map from object pointers (never null) to small plain values, kept in one flat table with
// open addressing: a look-up reads one run of neighbouring slots and no node of its own, adding
// allocates nothing until the table grows, and forgetting every entry allocates and frees
// nothing. The ordered sets keep their places in one, and the editor its marked entities: a
// clear of thousands of entries would otherwise free a node for each. The table is at most
// half full; a removal shifts the entries of its run back, so no tombstones build up. Addresses
// handed out by Find or Insert hold until the next Insert, Erase or Clear. The table's storage
// comes from the C heap, as a standard container's would, aligned to its slots' size.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

template <typename K, typename V>
class cPointerMap
{
    static_assert(std::is_trivially_copyable_v<V>, "values are moved as bytes");

public:
    int GetCount() const { return count; }
    bool Contains(const K* key) const { return Find(key) != nullptr; }

    V* Find(const K* key)
    {
        if (count == 0 || key == nullptr)
        {
            return nullptr;
        }
        for (size_t at = Home(key);; at = (at + 1) & mask)
        {
            if (slots[at].key == key)
            {
                return &slots[at].value;
            }
            if (slots[at].key == nullptr)
            {
                return nullptr;
            }
        }
    }
    const V* Find(const K* key) const { return const_cast<cPointerMap*>(this)->Find(key); }
    // Asks for the key's home slot without waiting, so that a look-up, insertion or removal of
    // it a little later reads the table from the cache: a table of thousands outgrows it.
    void Prefetch(const K* key) const
    {
        if (!slots.empty())
        {
            __builtin_prefetch(&slots[Home(key)]);
        }
    }

    // The key's value, and true when it was added with the value given (false: it was there).
    std::pair<V*, bool> Insert(const K* key, const V& value)
    {
        if (size_t(count + 1) * 2 > slots.size())
        {
            Grow();
        }
        size_t at = Home(key);
        for (; slots[at].key != nullptr; at = (at + 1) & mask)
        {
            if (slots[at].key == key)
            {
                return {&slots[at].value, false};
            }
        }
        slots[at] = cSlot{key, value};
        count++;
        return {&slots[at].value, true};
    }

    // False when the key was not there.
    bool Erase(const K* key)
    {
        if (count == 0 || key == nullptr)
        {
            return false;
        }
        size_t hole = Home(key);
        while (slots[hole].key != key)
        {
            if (slots[hole].key == nullptr)
            {
                return false;
            }
            hole = (hole + 1) & mask;
        }
        // Every later entry of the run whose home does not lie after the hole (cyclically)
        // moves into it, so that each entry stays reachable from its home.
        for (size_t next = (hole + 1) & mask; slots[next].key != nullptr; next = (next + 1) & mask)
        {
            const size_t home = Home(slots[next].key);
            const bool homeInGap = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (!homeInGap)
            {
                slots[hole] = slots[next];
                hole = next;
            }
        }
        slots[hole].key = nullptr;
        count--;
        return true;
    }

    // Forgets every entry; a table far larger than what it held is given back.
    void Clear()
    {
        if (count == 0)
        {
            return;
        }
        if (slots.size() > kKeptEmptySlots && size_t(count) * 8 < slots.size())
        {
            Free();
            return;
        }
        for (cSlot& slot : slots)
        {
            slot.key = nullptr;
        }
        count = 0;
    }
    void Free()
    {
        std::vector<cSlot>().swap(slots);
        mask = 0;
        count = 0;
    }

private:
    struct cPacked
    {
        const K* key;
        V value;
    };
    // A slot of up to a cache line takes a power of two of bytes, so none straddles two lines
    // (24 bytes would, one slot in four) and a look-up of its home reads one line.
    static constexpr size_t kSlotAlign =
        sizeof(cPacked) <= 64 ? std::bit_ceil(sizeof(cPacked)) : alignof(cPacked);
    struct alignas(kSlotAlign) cSlot
    {
        const K* key = nullptr;
        V value{};
    };

    static constexpr size_t kFirstSize = 16;
    static constexpr size_t kKeptEmptySlots = 1024;

    size_t Home(const K* key) const
    {
        // Fibonacci hashing of the address: the low bits are alignment, the high ones spread.
        const uint64_t spread = uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return size_t(spread >> 32) & mask;
    }

    void Grow()
    {
        std::vector<cSlot> old;
        old.swap(slots);
        slots.resize(old.empty() ? kFirstSize : old.size() * 2);
        mask = slots.size() - 1;
        count = 0;
        for (const cSlot& slot : old)
        {
            if (slot.key != nullptr)
            {
                Insert(slot.key, slot.value);
            }
        }
    }

    std::vector<cSlot> slots;
    size_t mask = 0;
    int count = 0;
};
