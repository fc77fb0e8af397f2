#include "game/entities/cKeyTable.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr size_t kSmallest = 64;
}  // namespace

void cKeyTable::Reset(int count)
{
    // Half full at most: probes stay short.
    const size_t wanted = std::bit_ceil(std::max(kSmallest, size_t(count > 0 ? count : 0) * 2));
    // A table left large by a bigger battle shrinks back, so the fill stays small.
    if (entries.size() < wanted || entries.size() > wanted * 4)
    {
        std::vector<sEntry>(wanted, sEntry{kEmpty, -1}).swap(entries);
    }
    else
    {
        std::fill(entries.begin(), entries.end(), sEntry{kEmpty, -1});
    }
    used = 0;
}

size_t cKeyTable::First(uint64_t key) const
{
    // Fibonacci hashing: neighbouring cells and aligned pointers spread over the table.
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (entries.size() - 1);
}

int cKeyTable::Find(uint64_t key) const
{
    if (entries.empty())
    {
        return -1;
    }
    for (size_t i = First(key);; i = (i + 1) & (entries.size() - 1))
    {
        const sEntry& entry = entries[i];
        if (entry.key == key)
        {
            return entry.value;
        }
        if (entry.key == kEmpty)
        {
            return -1;
        }
    }
}

void cKeyTable::File(uint64_t key, int value)
{
    size_t i = First(key);
    while (entries[i].key != kEmpty)
    {
        i = (i + 1) & (entries.size() - 1);
    }
    entries[i] = sEntry{key, value};
    used++;
}

void cKeyTable::Grow()
{
    std::vector<sEntry> old(std::max(kSmallest, entries.size() * 2), sEntry{kEmpty, -1});
    old.swap(entries);
    used = 0;
    for (const sEntry& entry : old)
    {
        if (entry.key != kEmpty)
        {
            File(entry.key, entry.value);
        }
    }
}
