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
    if (keys.size() < wanted || keys.size() > wanted * 4)
    {
        std::vector<uint64_t>(wanted, kEmpty).swap(keys);
        std::vector<int>(wanted, -1).swap(values);
    }
    else
    {
        std::fill(keys.begin(), keys.end(), kEmpty);
    }
    used = 0;
}

size_t cKeyTable::First(uint64_t key) const
{
    // Fibonacci hashing: neighbouring cells and aligned pointers spread over the table.
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (keys.size() - 1);
}

int cKeyTable::Find(uint64_t key) const
{
    if (keys.empty())
    {
        return -1;
    }
    for (size_t i = First(key);; i = (i + 1) & (keys.size() - 1))
    {
        if (keys[i] == key)
        {
            return values[i];
        }
        if (keys[i] == kEmpty)
        {
            return -1;
        }
    }
}

void cKeyTable::File(uint64_t key, int value)
{
    size_t i = First(key);
    while (keys[i] != kEmpty)
    {
        i = (i + 1) & (keys.size() - 1);
    }
    keys[i] = key;
    values[i] = value;
    used++;
}

void cKeyTable::Grow()
{
    std::vector<uint64_t> oldKeys(std::max(kSmallest, keys.size() * 2), kEmpty);
    std::vector<int> oldValues(oldKeys.size(), -1);
    oldKeys.swap(keys);
    oldValues.swap(values);
    used = 0;
    for (size_t i = 0; i < oldKeys.size(); i++)
    {
        if (oldKeys[i] != kEmpty)
        {
            File(oldKeys[i], oldValues[i]);
        }
    }
}
