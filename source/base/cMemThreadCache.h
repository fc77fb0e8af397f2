#pragma once
// One thread's share of one tracked heap: per small size class a short stack of
// free slots that the thread takes from and gives back to without the heap's lock,
// a run of allocation serials, and the file names it has met. The lock is taken
// once a batch: to refill an empty class, to flush half of a full one, and when
// the thread ends, which returns every slot it holds. A mark of the heap forgets
// the names of every cache whose run lies behind it, so the common path, which
// checks the name anyway, needs no check of its own for the run. Nothing is counted
// per block: the heap's count of a class's blocks in use is its slots marked used
// less the free ones the caches hold, and it adds bytes up from its records when asked.
// Only cMemHeap touches a cache; its thread owns it and is the only writer.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "source/base/cMemPool.h"

class cMemHeap;

class cMemThreadCache
{
public:
    // Classes up to 32 KiB are cached; larger blocks are few and each holds much memory.
    static constexpr int kCachedPools = 11;
    static constexpr int kMostSlots = 512;

    // Free slots a class may hold: fewer in large classes, so a thread keeps little memory idle.
    static int CapacityOf(int pool);

private:
    friend class cMemHeap;
    friend class cMemThreadCacheRegistry;

    // The index comes shifted to where the record keeps it, so a request only ors it in.
    // A mark may forget the name from another thread, so the name is atomic; only the
    // cache's own thread writes the index.
    struct cFileEntry
    {
        std::atomic<const char*> name;
        uint64_t indexBits;  // the file index << 32
    };
    static constexpr int kFileEntries = 64;
    // What an empty entry names: no caller's file, not even null, so a null name
    // always takes the slow path, which reads it as unknown.
    static const char kNoFile[1];

    explicit cMemThreadCache(cMemHeap* owner);
    // By the name's address without its low four bits: a __FILE__ text is longer than
    // sixteen bytes, so two names rarely share an entry, and the entry's offset is
    // then the address masked.
    cFileEntry& FileEntryFor(const char* file)
    {
        uintptr_t key = reinterpret_cast<uintptr_t>(file);
        return files[(key >> 4) & (kFileEntries - 1)];
    }
    void Forget();  // empties every class and count, as after the heap's shutdown
    void ForgetFiles();

    std::atomic<cMemHeap*> heap;  // null once the heap is gone
    cMemThreadCache* nextOfHeap = nullptr;
    cMemThreadCache* nextOfThread = nullptr;
    // The serial the thread hands out next; a run has no end of its own. A mark, under
    // the heap's lock, starts at the newest serial any thread has reached, moves every
    // cache behind it up to it and forgets those caches' names, so their next request
    // takes the slow path, which also moves the run up to the mark should the thread's
    // own step have overwritten the mark's. Only this thread steps it; marks read it.
    std::atomic<uint32_t> serialNext{0};
    // Per class a stack of free slots, the slot freed last taken first: where its top
    // is (just past the last slot held), where it ends (past the most it may hold), how
    // many it may hold, and the entries. Every stack opens with kNoSlot, so a request
    // reads the top entry without asking first whether there is one. Only this thread
    // moves a top; the heap reads it under its lock.
    static constexpr int32_t kNoSlot = -1;
    std::atomic<int32_t*> tops[kCachedPools];
    int32_t* ends[kCachedPools];
    int capacities[kCachedPools] = {};
    int32_t slots[kCachedPools][1 + kMostSlots];

    int32_t* Stack(int pool) { return &slots[pool][1]; }
    int Count(int pool) const
    {
        return int(tops[pool].load(std::memory_order_relaxed) - &slots[pool][1]);
    }
    void SetCount(int pool, int count) { tops[pool].store(Stack(pool) + count, std::memory_order_relaxed); }
    cFileEntry files[kFileEntries];
#if !defined(QORRIN_ADDRESS_SANITIZER)
    // Each class's first block, the step from one block to the next and its in-use bytes,
    // copied from the pools when the cache joins its heap (they stay put while the heap
    // lives), so a request finds its block and byte with no look at the pool.
    char* firstBlocks[kCachedPools] = {};
    size_t strides[kCachedPools] = {};
    uint64_t strideReciprocals[kCachedPools] = {};
    std::atomic<uint8_t>* heldBytes[kCachedPools] = {};
    // The slots of each class as this thread last saw them. Pools only grow while their
    // heap lives, so a count that lags sends a block of a newer slot the slow way, which
    // looks again; forgotten with the cache's slots when the heap shuts down.
    uint32_t knownSlots[kCachedPools] = {};
#endif
};
