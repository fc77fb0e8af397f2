#pragma once
// Tracked memory: the engine's own heap. Every engine object and buffer comes
// from here, in 22 power-of-two size classes (32 bytes to 64 MiB); a freed block
// returns to its class and is reused, and the pools are never given back.
// Every block records its requested size and the source file and line that asked
// for it, so a test can list what it left behind (tests/support/cHeapLeakCheck.h).
// The record is a 16-byte header just before the block; whether a slot is in use is
// one byte in a dense table beside each pool, found from the block's address (each
// pool fills its own stretch of address space), so a release never reads the block
// or its header.
// One lock guards the heap; it is always the innermost lock of the program. The
// process-wide heap gives each thread a cache of free slots of the small classes
// (cMemThreadCache.h), so most allocations and releases take no lock at all; the
// counts and the leak report still add up every block exactly.
//
// Use: MemAlloc/MemRealloc/MemFree (or QALLOC/QREALLOC, which pass the caller's
// file and line) for raw buffers; engine classes are made with QNEW through the
// class-level new/delete of cTracked.h. The global heap starts on first use and
// lives until the process ends; a test may build a cMemHeap of its own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "source/base/cMemPool.h"

// One live block, as a leak report lists it.
struct cMemBlockInfo
{
    const void* block;  // the caller's pointer
    int64_t size;       // requested bytes
    const char* file;   // source file that asked for it ("?" once the name table was full)
    int line;
    int pool;           // size class, -1 for a block straight from the C heap
};

// What the heap knows about one block, as GetHeader reports it.
struct cMemBlockHeader
{
    int64_t size;       // requested bytes; -1 while free
    int32_t file;       // index into the heap's file-name table; -1 while free
    int32_t line;       // -1 while free
    uint32_t serial;    // allocation number of the block's first owner
    int32_t slotIndex;  // index in the pool, or in the heap's direct-block table
    int32_t pool;       // size class, -1 for a block straight from the C heap
};

class cMemThreadCache;

// Whether the threads using a heap keep caches of free slots. Without them every
// request takes the lock and a pool hands out exactly the slot its circular scan
// finds; with them a thread takes the slot of the class it freed last, and refills
// from that scan in batches.
enum class cMemCaching
{
    kNone,
    kPerThread,
};

class cMemHeap
{
public:
    static constexpr int kPoolCount = 22;
    static constexpr size_t kSmallestBlock = size_t(1) << cMemPool::kSmallestShift;
    static constexpr size_t kLargestBlock = size_t(64) << 20;
    static constexpr int kFileTableSize = 256;
    static constexpr int kFileNameBytes = 256;  // names are kept and compared over 255 bytes
    static constexpr int kFileTableFull = kFileTableSize;  // file index of a name that found no room

    explicit cMemHeap(cMemCaching caching = cMemCaching::kNone);
    ~cMemHeap();  // Shutdown; the threads' caches of this heap are let go
    cMemHeap(const cMemHeap&) = delete;
    cMemHeap& operator=(const cMemHeap&) = delete;

    // Never null: exhaustion of the C heap ends the program with a message.
    // file is a __FILE__ text (or null): the heap recognises it by its address.
    void* Alloc(size_t size, const char* file, int line);
    // Moves a block only when it outgrows its size class; a shrinking request keeps it.
    void* Realloc(void* block, size_t size, const char* file, int line);
    // Null is ignored; freeing a free pooled block changes nothing but a report. A block above the
    // largest class goes back to the C heap at once: freeing it twice is an error, as with free.
    // So does a block of a class whose share of the heap's address space was used up.
    void Free(void* block);
    // Releases every slot and pool at once, whether or not the owners freed them.
    // No other thread may use the heap meanwhile; the slots thread caches held are forgotten.
    void Shutdown();
    int InternFileName(const char* file);

    // Size class of a request; -1 above the largest class (served from the C heap).
    static int PoolIndexFor(size_t size);
    // The same, unbounded: kPoolCount or more above the largest class, and for 0, which the
    // common path leaves to the slow one.
    static unsigned ClassIndexFor(size_t size);

    // State of the heap, for tests and reports. Each query takes the lock.
    int GetPoolSlotCount(int pool) const;
    int GetPoolLiveCount(int pool) const;
    int GetPoolNextFree(int pool) const;
    int64_t GetPoolBytesInUse(int pool) const;
    int GetDirectCount() const;
    int64_t GetDirectBytes() const;
    int64_t GetLiveCount() const;  // pooled and direct blocks in use
    int64_t GetBytesInUse() const;
    int GetFileCount() const;
    const char* GetFileName(int index) const;  // "?" for kFileTableFull or out of range
    int GetThreadCacheCount() const;  // threads holding a cache of this heap
    int GetCachedSlotCount(int pool) const;  // free slots of the class that thread caches hold
    int64_t GetRefusedFreeCount() const;  // releases reported and ignored: double, foreign

    // Record of a live block, or of a freed pooled one (size, file and line -1), of
    // any heap alive in the process. An unknown pointer reports pool -1 and size -1.
    static cMemBlockHeader GetHeader(const void* block);
    static int64_t GetRecordedSize(const void* block) { return GetHeader(block).size; }

    // A mark names "now"; blocks first allocated after it count as new.
    uint32_t Mark() const;
    int CountLiveSince(uint32_t mark) const;
    // Copies up to capacity of the blocks made since the mark into out, in the order they
    // were made (by serial); returns how many there are. While other threads allocate,
    // their newest blocks may or may not be listed.
    int GetLiveBlocksSince(uint32_t mark, cMemBlockInfo* out, int capacity) const;

private:
    friend void* MemAlloc(size_t size, const char* file, int line);
    friend void* MemRealloc(void* block, size_t size, const char* file, int line);
    friend void MemFree(void* block);
    friend class cMemThreadCacheRegistry;

    struct cDirectBlock
    {
        cMemBlockTail* tail;  // the C-heap block; the caller's bytes follow the tail
        size_t capacity;      // bytes the block can hold
        int64_t size;
        int32_t file;
        int32_t line;
        uint32_t serial;
    };
    // Where a pointer handed out by this heap lives.
    struct cPlace
    {
        ptrdiff_t pool;  // -1: the direct-block table; as wide as an address, to index with
        ptrdiff_t slot;
    };
    static constexpr uint32_t kNewSerial = 0;  // a block of its own, not one that moved

    void Lock() const { heapLock.lock(); }
    void Unlock() const { heapLock.unlock(); }
    void ReserveSpace();
    void ReleaseSpace();
    inline bool InPooledSpace(const void* block) const;
    bool FindPlace(const void* block, cPlace& place) const;
    bool FindDirect(const void* block, cPlace& place) const;
    inline bool FindCachedPlace(const void* block, cPlace& place) const;
    inline bool FindPlaceInCache(const cMemThreadCache& cache, const void* block, cPlace& place) const;
    void NoteSlots(cMemThreadCache& cache, int poolIndex) const;
    cMemBlockHeader HeaderAt(cPlace place) const;
    inline void* AllocHot(size_t size, const char* file, int line);
    inline void* AllocFromCache(cMemThreadCache& cache, size_t size, const char* file, int line);
    void* AllocSlow(size_t size, const char* file, int line, uint32_t serial);
    void* AllocLocked(size_t size, int file, int line, uint32_t serial);
    inline void* TakeSlot(cMemPool& pool, int slot, size_t size, int file, int line, uint32_t serial);
    inline void FreeHot(void* block);
    inline void FreeToCache(cMemThreadCache& cache, void* block);
    void FreeSlow(void* block);
    bool FreeLocked(cPlace place);
    inline void ReleaseSlot(cMemPool& pool, int slot, int32_t size);
    void* AllocDirect(size_t size, int file, int line, uint32_t serial);
    void FreeDirect(int index);
    void* ReallocLocked(void* block, size_t size, const char* file, int line);
    void ReportForeign(const void* block) const;
    void ReportDoubleFree(const void* block) const;
    struct cFileCacheEntry;
    inline int InternLocked(const char* file);
    int InternSlow(const char* file, cFileCacheEntry& cached);
    cFileCacheEntry& CacheEntryFor(const char* file)
    {
        uintptr_t key = reinterpret_cast<uintptr_t>(file);
        return fileCache[((key >> 4) ^ (key >> 12)) % kFileCacheSize];
    }
    template <typename Visit> void ForEachLive(Visit visit) const;
    uint32_t NextSerial() { return nextSerial.fetch_add(1, std::memory_order_relaxed); }

    // The thread caches' side.
    inline cMemThreadCache* CacheOfThisThread() const;
    // slot: the one the caller took off the class's stack.
    inline void* AllocCached(cMemThreadCache& cache, size_t poolIndex, uint32_t slot, uint32_t size, uint64_t fileBits,
                             int line, uint32_t serial);
    void* AllocCachedSlow(cMemThreadCache& cache, int poolIndex, size_t size, const char* file, int line, uint32_t serial);
    inline bool FreeCached(cMemThreadCache& cache, void* block);
    void FreeCachedSlow(void* block);
    void* ReallocCached(void* block, size_t size, const char* file, int line);
    uint64_t FileBitsFor(cMemThreadCache& cache, const char* file);
    uint32_t CachedSerial(cMemThreadCache& cache);
    bool Refill(cMemThreadCache& cache, int poolIndex);
    void Flush(cMemThreadCache& cache, int poolIndex, int count);
    void AddCache(cMemThreadCache* cache);
    void ReturnCache(cMemThreadCache* cache);
    void LetCachesGo();

    // Each on a cache line of its own: the lock and the serial counter are written by
    // every thread that takes them, while the fields below are read on every request.
    alignas(64) mutable std::mutex heapLock;
    alignas(64) mutable std::atomic<uint32_t> nextSerial{1};
    mutable std::atomic<uint32_t> lastMark{1};  // no thread cache hands out a serial below it
    alignas(64) const bool threadCaches;
    cMemThreadCache* caches = nullptr;  // changed under the registry's lock and this heap's
    mutable std::atomic<int64_t> refusedFrees{0};
    // Pool i's slots fill a span of 2^spanShift reserved bytes at space + (i << spanShift);
    // the pools' in-use bytes follow the last span. So a block's pool and slot follow
    // from its address alone. Set once for the life of the heap.
    char* space = nullptr;
    size_t spaceBytes = 0;
    size_t pooledBytes = 0;  // the pools' spans, without the in-use bytes
    [[maybe_unused]] size_t cachedBytes = 0;  // the cached classes' spans (none under the sanitizer)
    size_t spanMask = 0;
    int spanShift = 0;
    cMemPool pools[kPoolCount];

    cDirectBlock* direct = nullptr;
    int directCount = 0;
    int directCapacity = 0;
    int64_t directBytes = 0;

    char fileNames[kFileTableSize][kFileNameBytes];
    int fileCount = 0;
    // Remembers where a name pointer was last found, so most requests skip the
    // table search. Alloc trusts it: its file names are __FILE__ texts, which never
    // change at their address. InternFileName always searches.
    struct cFileCacheEntry
    {
        const char* name;
        int index;
    };
    static constexpr int kFileCacheSize = 64;
    cFileCacheEntry fileCache[kFileCacheSize];
};

// The process-wide heap behind MemAlloc: made on first use, never destroyed, so
// blocks freed by static destructors at exit still find their pools.
cMemHeap& MemGlobalHeap();

void* MemAlloc(size_t size, const char* file, int line);
void* MemRealloc(void* block, size_t size, const char* file, int line);
void MemFree(void* block);
int MemInternFileName(const char* file);

#define QALLOC(size) MemAlloc((size), __FILE__, __LINE__)
#define QREALLOC(block, size) MemRealloc((block), (size), __FILE__, __LINE__)
