#pragma once
// A flat table from 64-bit keys to ints, for the bug grid's cells and waypoints: open
// addressing with linear probing, each key beside its value, so a lookup mostly touches one
// cache line and a rebuild allocates nothing once the table has grown. Keys are never taken out
// one by one; Reset empties the whole table. One key value is reserved for "empty" and may
// not be filed.
#include <cstddef>
#include <cstdint>
#include <vector>

class cKeyTable
{
public:
    // The key no entry may have.
    static constexpr uint64_t kEmpty = 0x8000000080000000ull;

    // Empties the table, sized for about count keys without growing.
    void Reset(int count);
    // The value filed under key, or -1.
    int Find(uint64_t key) const;
    // The value filed under key; a new key is filed with the value of make (called once).
    template <typename tMake>
    int FindOrAdd(uint64_t key, tMake make)
    {
        const int found = Find(key);
        if (found >= 0)
        {
            return found;
        }
        if (entries.empty() || (used + 1) * 2 > int(entries.size()))
        {
            Grow();
        }
        const int value = make();
        File(key, value);
        return value;
    }
    int GetCount() const { return used; }
    // Asks for the line where a lookup of key starts, without waiting for it.
    void Prefetch(uint64_t key) const
    {
        if (!entries.empty())
        {
            __builtin_prefetch(&entries[First(key)]);
        }
    }

private:
    size_t First(uint64_t key) const;
    void File(uint64_t key, int value);
    void Grow();

    struct sEntry
    {
        uint64_t key;
        int value;
    };

    std::vector<sEntry> entries;
    int used = 0;
};
