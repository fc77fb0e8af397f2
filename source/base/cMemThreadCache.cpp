#include "source/base/cMemThreadCache.h"

#include <algorithm>
#include <cstring>

int cMemThreadCache::CapacityOf(int pool)
{
    // 256 slots up to 512 bytes, then 128 KiB worth of slots, but never fewer than 4.
    // A deep stack makes refills and flushes rare, and with them the passing of slots
    // between threads, whose tables' lines then move between cores.
    int elementBytes = 32 << pool;
    return std::clamp((128 << 10) / elementBytes, 4, kMostSlots);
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
