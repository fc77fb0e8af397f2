#include "source/base/cMemThreadCache.h"

#include <algorithm>

int cMemThreadCache::CapacityOf(int pool)
{
    // 512 slots up to 512 bytes, then 256 KiB worth of slots, but never fewer than 4.
    // A deep stack makes refills and flushes rare, and with them the passing of slots
    // between threads, whose tables' lines then move between cores. Where one thread
    // frees what another makes, every slot passes the heap's lock twice, once each way,
    // half a stack at a time: the deeper the stack, the fewer times the lock is taken,
    // and the fewer the threads that sleep on it while its holder is off its core.
    int elementBytes = 32 << pool;
    return std::clamp((256 << 10) / elementBytes, 4, kMostSlots);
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
