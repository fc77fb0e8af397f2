#include "source/base/cMemThreadCache.h"

#include <algorithm>

int cMemThreadCache::CapacityOf(int pool)
{
    // 256 slots up to 512 bytes, then 128 KiB worth of slots, but never fewer than 4.
    // A deep stack makes refills and flushes rare, and with them the passing of slots
    // between threads, whose tables' lines then move between cores.
    int elementBytes = 32 << pool;
    return std::clamp((128 << 10) / elementBytes, 4, kMostSlots);
}

const char cMemThreadCache::kNoFile[1] = {};

cMemThreadCache::cMemThreadCache(cMemHeap* owner) : heap(owner)
{
    for (int pool = 0; pool < kCachedPools; ++pool)
    {
        capacities[pool] = CapacityOf(pool);
        slots[pool][0] = kNoSlot;
        ends[pool] = Stack(pool) + capacities[pool];
        SetCount(pool, 0);
    }
    ForgetFiles();
}

void cMemThreadCache::Forget()
{
    for (int pool = 0; pool < kCachedPools; ++pool)
    {
        SetCount(pool, 0);
    }
    ForgetFiles();
    serialNext.store(0, std::memory_order_relaxed);
#if !defined(QORRIN_ADDRESS_SANITIZER)
    for (uint32_t& known : knownSlots)
    {
        known = 0;
    }
#endif
}

void cMemThreadCache::ForgetFiles()
{
    for (cFileEntry& entry : files)
    {
        entry.name.store(kNoFile, std::memory_order_relaxed);
    }
}
