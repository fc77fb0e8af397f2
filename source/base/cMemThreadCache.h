#pragma once
// One thread's share of one tracked heap: per small size class a short stack of
// free slots that the thread takes from and gives back to without the heap's lock,
// a run of allocation serials, and the file names it has met. The lock is taken
// once a batch: to refill an empty class, to flush half of a full one, and when
// the thread ends, which returns every slot it holds. Nothing is counted per block:
// the heap's count of a class's blocks in use is its slots marked used less the free
// ones the caches hold, and it adds bytes up from its records when asked.
// Only cMemHeap touches a cache; its thread owns it and is the only writer.
#include <atomic>
#include <cstdint>

class cMemHeap;

class cMemThreadCache
{
public:
    // Classes up to 32 KiB are cached; larger blocks are few and each holds much memory.
    static constexpr int kCachedPools = 11;
    static constexpr int kMostSlots = 256;
    static constexpr uint32_t kSerialBatch = 4096;

    // Free slots a class may hold: fewer in large classes, so a thread keeps little memory idle.
    static int CapacityOf(int pool);

private:
    friend class cMemHeap;
    friend class cMemThreadCacheRegistry;

    struct cFileEntry
    {
        const char* name;
        int index;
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
    // Serials from serialNext up to below serialEnd are this thread's to hand out. A
    // mark of the heap sets serialEnd to 0, under the heap's lock, so the thread's next
    // request fetches a fresh run, above the mark, under that lock too.
    uint32_t serialNext = 0;
    std::atomic<uint32_t> serialEnd{0};
    // Per class: the free slots held, how many it may hold, and the stack itself (the
    // slot freed last is taken first). Only this thread writes a count; the heap reads
    // it under its lock. Side by side, so a class's count is one indexed load away.
    std::atomic<int> counts[kCachedPools] = {};
    int capacities[kCachedPools] = {};
    int32_t slots[kCachedPools][kMostSlots];
    cFileEntry files[kFileEntries];
};
