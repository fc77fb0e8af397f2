#include "source/base/cMemThreadCache.h"

#include <algorithm>
#include <cstring>

int cMemThreadCache::CapacityOf(int pool)
{
    // 64 slots up to 1 KiB, then 64 KiB worth of slots, but never fewer than 4.
    int elementBytes = 32 << pool;
    return std::clamp((64 << 10) / elementBytes, 4, kMostSlots);
}

cMemThreadCache::cMemThreadCache(cMemHeap* owner) : heap(owner)
{
    for (int pool = 0; pool < kCachedPools; ++pool)
    {
        classes[pool].capacity = CapacityOf(pool);
    }
    std::memset(files, 0, sizeof(files));
}

void cMemThreadCache::Forget()
{
    for (cClass& entry : classes)
    {
        entry.count.store(0, std::memory_order_relaxed);
    }
    std::memset(files, 0, sizeof(files));
    serialNext = serialEnd = 0;
}
