#include "source/base/cMemHeap.h"

#include "source/base/cMemThreadCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

#if defined(QORRIN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define QORRIN_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define QORRIN_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
// Whether an address starts a live C-heap block; the compiler ships no header for it.
extern "C" int __sanitizer_get_ownership(const volatile void* address);
#else
#define QORRIN_POISON(address, bytes) ((void)(address), (void)(bytes))
#define QORRIN_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

#define QORRIN_HOT inline __attribute__((always_inline))

namespace
{
const char kUnknownFileName[] = "?";

[[maybe_unused]] constexpr size_t kHugePage = size_t(2) << 20;  // unused under the sanitizer
// Widest first: 32 GiB a pool (a billion 32-byte blocks, 512 of 64 MiB); narrower
// spans where the address space is limited. A class whose span is full, or too
// narrow for one block, takes its further blocks straight from the C heap.
[[maybe_unused]] constexpr int kSpanShifts[] = {35, 32, 30, 28, 26, 24};
constexpr int64_t kMostSlots = int64_t(1) << 30;  // slot indices stay well inside an int
constexpr size_t kPageBytes = 4096;

// Every heap alive, so a bare pointer can be traced to its heap.
constexpr int kMostHeaps = 256;
std::atomic<cMemHeap*> gHeaps[kMostHeaps];
// Entries at and above this index have never held a heap, so the searches for a
// pointer's heap stop here instead of reading all 256 entries on every foreign free.
std::atomic<int> gHeapsInUse{0};

void NoteHeapEntryUsed(int index)
{
    int used = gHeapsInUse.load(std::memory_order_relaxed);
    while (used <= index && !gHeapsInUse.compare_exchange_weak(used, index + 1, std::memory_order_release))
    {
    }
}

int HeapEntriesInUse()
{
    return gHeapsInUse.load(std::memory_order_acquire);
}

[[noreturn]] void OutOfMemory(size_t bytes, const char* file, int line)
{
    std::fprintf(stderr, "Out of memory: %zu bytes for %s:%d\n", bytes, file ? file : kUnknownFileName, line);
    std::abort();
}

// Under ASan the caller may touch only the bytes it asked for, not the slack of its class.
void ExposeBytes(void* block, size_t requested, size_t capacity)
{
    QORRIN_UNPOISON(block, requested);
    QORRIN_POISON(static_cast<char*>(block) + requested, capacity - requested);
    (void)block, (void)requested, (void)capacity;
}

// The index of the highest bit set (bits is not 0), as one instruction and already as
// wide as an address. gcc reads 63 ^ clz as an int it then widens; its bsr builtin is not.
inline size_t TopBit(uint64_t bits)
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    return size_t(__builtin_ia32_bsrdi((long long)bits));
#else
    return 63 ^ size_t(unsigned(__builtin_clzll(bits)));
#endif
}

bool IsNewSince(uint32_t serial, uint32_t mark)
{
    return int32_t(serial - mark) >= 0;
}

// Whether the tail before an aligned pointer lies on the pointer's own page. A
// pointer at the start of a page has its tail on the page before, which a stranger's
// mapping need not have: reading it there could fault instead of refusing the pointer.
bool TailOnOwnPage(const void* block)
{
    return reinterpret_cast<uintptr_t>(block) % kPageBytes != 0;
}

// Under the sanitizer every slot's tail starts a C-heap block of its own: where the
// tail is on another page, that is asked of the C heap instead of read.
[[maybe_unused]] bool TailReadable(const cMemBlockTail* tail)
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    return TailOnOwnPage(tail + 1) || __sanitizer_get_ownership(tail) != 0;
#else
    return TailOnOwnPage(tail + 1);
#endif
}
}  // namespace

// A thread's caches, one for each heap it has used. The registry's lock orders the
// making and ending of caches against the end of heaps; it is taken before a heap's lock.
class cMemThreadCacheRegistry
{
public:
    ~cMemThreadCacheRegistry();
    // This thread's cache of the heap, made on first use; null once the thread is ending.
    static cMemThreadCache* Find(cMemHeap* heap);

private:
    cMemThreadCache* first = nullptr;
};

namespace
{
std::mutex gRegistryLock;
// The cache the thread used last: the one the allocation paths look at. Both stay
// readable while the thread ends, so releases by later destructors take the lock.
thread_local cMemThreadCache* tlsCache = nullptr;
thread_local bool tlsCachesEnded = false;
// The thread's cache of the process-wide heap, once it has one. That heap never ends,
// so MemAlloc and MemFree take this cache without asking whose it is.
thread_local cMemThreadCache* tlsGlobalCache = nullptr;

// The process-wide heap lives here once made: at a fixed address, which the common
// paths of MemAlloc and MemFree reach without loading a pointer.
alignas(cMemHeap) unsigned char gGlobalHeapStorage[sizeof(cMemHeap)];
std::atomic<cMemHeap*> gGlobalHeap{nullptr};

void NoteCache(cMemHeap* heap, cMemThreadCache* cache)
{
    tlsCache = cache;
    if (heap == gGlobalHeap.load(std::memory_order_relaxed))
    {
        tlsGlobalCache = cache;
    }
}
}  // namespace

cMemThreadCache* cMemThreadCacheRegistry::Find(cMemHeap* heap)
{
    if (tlsCachesEnded)
    {
        return nullptr;
    }
    static thread_local cMemThreadCacheRegistry registry;
    cMemThreadCache** link = &registry.first;
    while (*link != nullptr)
    {
        cMemThreadCache* cache = *link;
        cMemHeap* owner = cache->heap.load(std::memory_order_acquire);
        if (owner == nullptr)
        {
            // Its heap has ended and let it go: nothing refers to it any more.
            *link = cache->nextOfThread;
            cache->~cMemThreadCache();
            std::free(cache);
            continue;
        }
        if (owner == heap)
        {
            NoteCache(heap, cache);
            return cache;
        }
        link = &cache->nextOfThread;
    }
    void* memory = std::malloc(sizeof(cMemThreadCache));
    if (memory == nullptr)
    {
        return nullptr;  // the heap serves this thread under its lock
    }
    auto* cache = new (memory) cMemThreadCache(heap);
    heap->AddCache(cache);
    cache->nextOfThread = registry.first;
    registry.first = cache;
    NoteCache(heap, cache);
    return cache;
}

// The thread is ending: every slot it holds goes back to its heap, with its counts.
cMemThreadCacheRegistry::~cMemThreadCacheRegistry()
{
    tlsCachesEnded = true;
    tlsCache = nullptr;
    tlsGlobalCache = nullptr;
    std::lock_guard<std::mutex> guard(gRegistryLock);
    while (first != nullptr)
    {
        cMemThreadCache* cache = first;
        first = cache->nextOfThread;
        if (cMemHeap* heap = cache->heap.load(std::memory_order_acquire))
        {
            heap->ReturnCache(cache);
        }
        cache->~cMemThreadCache();
        std::free(cache);
    }
}

cMemHeap::cMemHeap(cMemCaching caching) : threadCaches(caching == cMemCaching::kPerThread)
{
    std::memset(fileCache, 0, sizeof(fileCache));
    ReserveSpace();
    for (int index = 0; index < kMostHeaps; ++index)
    {
        cMemHeap* empty = nullptr;
        if (gHeaps[index].compare_exchange_strong(empty, this))
        {
            NoteHeapEntryUsed(index);
            return;
        }
    }
    std::fprintf(stderr, "Tracked heap: more than %d heaps at once\n", kMostHeaps);
    std::abort();
}

cMemHeap::~cMemHeap()
{
    LetCachesGo();
    Shutdown();
    ReleaseSpace();
    for (std::atomic<cMemHeap*>& entry : gHeaps)
    {
        cMemHeap* self = this;
        entry.compare_exchange_strong(self, nullptr);
    }
}

void cMemHeap::AddCache(cMemThreadCache* cache)
{
#if !defined(QORRIN_ADDRESS_SANITIZER)
    for (int poolIndex = 0; poolIndex < cMemThreadCache::kCachedPools; ++poolIndex)
    {
        const cMemPool& pool = pools[poolIndex];
        cache->firstBlocks[poolIndex] = pool.slots + cMemPool::kRecordBytes;
        cache->strides[poolIndex] = pool.stride;
        cache->strideReciprocals[poolIndex] = pool.strideReciprocal;
        cache->heldBytes[poolIndex] = pool.held;
    }
#endif
    std::lock_guard<std::mutex> guard(gRegistryLock);
    Lock();
    cache->nextOfHeap = caches;
    caches = cache;
    Unlock();
}

// Called with the registry's lock held, by the cache's thread as it ends.
void cMemHeap::ReturnCache(cMemThreadCache* cache)
{
    Lock();
    for (int poolIndex = 0; poolIndex < cMemThreadCache::kCachedPools; ++poolIndex)
    {
        Flush(*cache, poolIndex, cache->Count(poolIndex));
    }
    cache->Forget();
    cMemThreadCache** link = &caches;
    while (*link != nullptr && *link != cache)
    {
        link = &(*link)->nextOfHeap;
    }
    if (*link != nullptr)
    {
        *link = cache->nextOfHeap;
    }
    Unlock();
}

// The heap is ending: its caches stay with their threads, which free them.
void cMemHeap::LetCachesGo()
{
    std::lock_guard<std::mutex> guard(gRegistryLock);
    Lock();
    for (cMemThreadCache* cache = caches; cache != nullptr;)
    {
        cMemThreadCache* next = cache->nextOfHeap;
        cache->nextOfHeap = nullptr;
        cache->heap.store(nullptr, std::memory_order_release);
        cache = next;
    }
    caches = nullptr;
    Unlock();
}

namespace
{
// Slots of pool's class that a span holds: none where one slot is larger than the span.
int64_t SlotLimit(int pool, int spanShift)
{
    return std::min(kMostSlots, int64_t((size_t(1) << spanShift) / cMemPool::SlotStride(size_t(pool))));
}

size_t WholePages(size_t bytes)
{
    return (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
}

// Pool i's in-use bytes, on pages of their own.
size_t HeldBytes(int pool, int spanShift)
{
    return WholePages(size_t(SlotLimit(pool, spanShift)));
}

// Pool i's table, after those of the pools before it.
size_t HeldOffset(int pool, int spanShift)
{
    size_t offset = 0;
    for (int i = 0; i < pool; ++i)
    {
        offset += HeldBytes(i, spanShift);
    }
    return offset;
}
}  // namespace

// Address space only: a page takes memory once a pool has grown over it and a
// block there is used.
void cMemHeap::ReserveSpace()
{
#if !defined(QORRIN_ADDRESS_SANITIZER)
    for (int shift : kSpanShifts)
    {
        size_t bytes = (size_t(kPoolCount) << shift) + HeldOffset(kPoolCount, shift);
        void* reserved = mmap(nullptr, bytes + kHugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserved == MAP_FAILED)
        {
            continue;
        }
        // Spans start on huge-page boundaries, so large pools can sit on huge pages.
        uintptr_t start = reinterpret_cast<uintptr_t>(reserved);
        uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start)
        {
            munmap(reserved, aligned - start);
        }
        munmap(reinterpret_cast<void*>(aligned + bytes), start + kHugePage - aligned);
        space = reinterpret_cast<char*>(aligned);
        spaceBytes = bytes;
        madvise(space, bytes, MADV_HUGEPAGE);  // a hint; ignored where unsupported
        spanShift = shift;
        spanMask = (size_t(1) << shift) - 1;
        pooledBytes = size_t(kPoolCount) << shift;
        cachedBytes = size_t(cMemThreadCache::kCachedPools) << shift;
        break;
    }
#endif
    for (int i = 0; i < kPoolCount; ++i)
    {
        cMemPool::cSpaces spaces{nullptr, nullptr, nullptr, kMostSlots};
        if (space != nullptr)
        {
            spaces.slots = space + (size_t(i) << spanShift);
            spaces.held = reinterpret_cast<std::atomic<uint8_t>*>(space + pooledBytes + HeldOffset(i, spanShift));
            spaces.slotLimit = SlotLimit(i, spanShift);
        }
#if !defined(QORRIN_ADDRESS_SANITIZER)
        else
        {
            spaces.slotLimit = 0;  // no address space at all: every block comes from the C heap
        }
#endif
        pools[i].Init(this, i, spaces);
    }
}

void cMemHeap::ReleaseSpace()
{
    if (space != nullptr)
    {
        munmap(space, spaceBytes);
    }
    for (cMemPool& pool : pools)
    {
        pool.Unreserve();
    }
}

QORRIN_HOT unsigned cMemHeap::ClassIndexFor(size_t size)
{
    // class(n) = bits of n - 1; pool = class(n) - class(32); 1 to 32 bytes share pool 0
    uint64_t bits = uint64_t(size - 1) | (kSmallestBlock - 1);
    return unsigned(63 ^ __builtin_clzll(bits)) - 4;  // 63 ^ clz is the top bit's index: one instruction
}

int cMemHeap::PoolIndexFor(size_t size)
{
    unsigned pool = ClassIndexFor(size != 0 ? size : 1);  // 0 bytes share pool 0 too
    return pool < unsigned(kPoolCount) ? int(pool) : -1;
}

QORRIN_HOT bool cMemHeap::InPooledSpace(const void* block) const
{
    return reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(space) < pooledBytes;
}

// Whether a pointer is one this heap handed out; where it lives if so.
bool cMemHeap::FindPlace(const void* block, cPlace& place) const
{
    if (InPooledSpace(block))
    {
        size_t offset = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(space);
        place.pool = int(offset >> spanShift);
        const cMemPool& pool = pools[place.pool];
        size_t slot = pool.SlotAt(offset & spanMask);
        place.slot = ptrdiff_t(slot);
        return slot < size_t(pool.GetSlotCount());
    }
    for (int index = 0, used = HeapEntriesInUse(); index < used; ++index)
    {
        const cMemHeap* other = gHeaps[index].load(std::memory_order_acquire);
        if (other != nullptr && other != this && other->InPooledSpace(block))
        {
            return false;  // in another heap's pools, where nothing sits in front of a block
        }
    }
    if (reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t) != 0)
    {
        return false;  // every block is aligned; this is no block, and has no tail to read
    }
    auto* tail = static_cast<const cMemBlockTail*>(block) - 1;
#if defined(QORRIN_ADDRESS_SANITIZER)
    if (!TailReadable(tail) ||
        __asan_region_is_poisoned(const_cast<cMemBlockTail*>(tail), sizeof(cMemBlockTail)) != nullptr)
    {
        return false;
    }
#else
    if (!TailReadable(tail))
    {
        return FindDirect(block, place);  // only blocks from the C heap carry a tail here
    }
#endif
    if (tail->heap != this)
    {
        return false;
    }
    place = {tail->pool, tail->index};
    if (place.pool < 0)
    {
        return place.slot >= 0 && place.slot < directCount && direct[place.slot].tail == tail;
    }
    return place.pool < kPoolCount && place.slot >= 0 && place.slot < pools[place.pool].GetSlotCount() &&
           pools[place.pool].GetBlock(place.slot) == block;
}

// A block from the C heap, found by its address in the table, without reading its tail.
bool cMemHeap::FindDirect(const void* block, cPlace& place) const
{
    for (int i = 0; i < directCount; ++i)
    {
        if (direct[i].tail + 1 == block)
        {
            place = {-1, i};
            return true;
        }
    }
    return false;
}

// The same, without the lock, for a block of a class that thread caches hold: the
// pools' spans, slot tables and records never move, and the slot count only grows
// while the heap lives.
QORRIN_HOT bool cMemHeap::FindCachedPlace(const void* block, cPlace& place) const
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    if (block == nullptr || reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t) != 0)
    {
        return false;
    }
    auto* tail = static_cast<const cMemBlockTail*>(block) - 1;
    if (!TailReadable(tail) ||
        __asan_region_is_poisoned(const_cast<cMemBlockTail*>(tail), sizeof(cMemBlockTail)) != nullptr ||
        tail->heap != this || tail->pool < 0 || tail->pool >= cMemThreadCache::kCachedPools)
    {
        return false;
    }
    place = {tail->pool, tail->index};
    const cMemPool& pool = pools[place.pool];
    return place.slot >= 0 && place.slot < pool.GetSlotCount() && pool.GetBlock(place.slot) == block;
#else
    // The cached classes' spans come first.
    size_t offset = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(space);
    if (offset >= cachedBytes)
    {
        return false;
    }
    size_t poolIndex = offset >> spanShift;
    size_t inSpan = offset & spanMask;
    const cMemPool& pool = pools[poolIndex];
    size_t slot = pool.SlotAt(inSpan);
    place = {ptrdiff_t(poolIndex), ptrdiff_t(slot)};
    return slot < size_t(pool.GetSlotCount());
#endif
}

// The same from the copies the thread's cache keeps, which need no look at the pool.
// The cache's count of slots may lag the pool's: a block of a newer slot is not found
// here, and the slow path looks again (NoteSlots).
QORRIN_HOT bool cMemHeap::FindPlaceInCache([[maybe_unused]] const cMemThreadCache& cache, const void* block,
                                           cPlace& place) const
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    return FindCachedPlace(block, place);
#else
    size_t offset = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(space);
    if (offset >= cachedBytes)
    {
        return false;
    }
    size_t poolIndex = offset >> spanShift;
    size_t fromFirst = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(cache.firstBlocks[poolIndex]);
    size_t slot = cMemPool::SlotFromFirstBlock(fromFirst, cache.strideReciprocals[poolIndex]);
    place = {ptrdiff_t(poolIndex), ptrdiff_t(slot)};
    return slot < cache.knownSlots[poolIndex];
#endif
}

void cMemHeap::NoteSlots([[maybe_unused]] cMemThreadCache& cache, [[maybe_unused]] int poolIndex) const
{
#if !defined(QORRIN_ADDRESS_SANITIZER)
    cache.knownSlots[poolIndex] = uint32_t(pools[poolIndex].GetSlotCount());
#endif
}

cMemBlockHeader cMemHeap::HeaderAt(cPlace place) const
{
    if (place.pool < 0)
    {
        const cDirectBlock& entry = direct[place.slot];
        return {entry.size, entry.file, entry.line, entry.serial, int32_t(place.slot), -1};
    }
    const cMemPool& pool = pools[place.pool];
    // The in-use byte first: reading it acquires the record its owner wrote before it.
    int32_t size = pool.GetSize(place.slot);
    const cMemSlotRecord& record = pool.GetRecord(size_t(place.slot));
    uint32_t serial = record.Serial();
    if (pool.IsFree(place.slot) || size == cMemPool::kFree)  // free, or held by a thread cache
    {
        return {-1, -1, -1, serial, int32_t(place.slot), int32_t(place.pool)};
    }
    return {size, record.File(), record.Line(), serial,
            int32_t(place.slot), int32_t(place.pool)};
}

cMemBlockHeader cMemHeap::GetHeader(const void* block)
{
    for (int index = 0, used = HeapEntriesInUse(); index < used; ++index)
    {
        const cMemHeap* heap = gHeaps[index].load(std::memory_order_acquire);
        if (heap == nullptr)
        {
            continue;
        }
        heap->Lock();
        cPlace place{};
        bool found = heap->FindPlace(block, place);
        cMemBlockHeader header = found ? heap->HeaderAt(place) : cMemBlockHeader{};
        heap->Unlock();
        if (found)
        {
            return header;
        }
    }
    return {-1, -1, -1, 0, -1, -1};
}

void* cMemHeap::Alloc(size_t size, const char* file, int line)
{
    return AllocHot(size, file, line);
}

// The common case, with no call and no lock in it: the thread has a cache of this
// heap with a free slot of the class and knows the file name (which a mark that left
// the thread's serials behind made it forget). Anything else goes the whole way round
// in AllocSlow.
QORRIN_HOT void* cMemHeap::AllocHot(size_t size, const char* file, int line)
{
    if (__builtin_expect(threadCaches, true))
    {
        cMemThreadCache* cache = CacheOfThisThread();
        if (__builtin_expect(cache != nullptr, true))
        {
            return AllocFromCache(*cache, size, file, line);
        }
    }
    return AllocSlow(size, file, line, kNewSerial);
}

// The same, from a cache of this heap that the caller found.
QORRIN_HOT void* cMemHeap::AllocFromCache(cMemThreadCache& cache, size_t size, const char* file, int line)
{
    // The top bit of the class (4 for pool 0), compared as it is: the pool index it
    // gives then folds into the offsets of the tables below, with no subtraction.
    constexpr size_t kFirstBit = cMemPool::kSmallestShift - 1;
    size_t topBit = TopBit(uint64_t(size - 1) | (kSmallestBlock - 1));
    if (__builtin_expect(topBit < kFirstBit + cMemThreadCache::kCachedPools, true))
    {
        size_t poolIndex = topBit - kFirstBit;
        if (size > (kSmallestBlock << (cMemThreadCache::kCachedPools - 1)))
        {
            __builtin_unreachable();  // the class says so: the record's size needs no widening
        }
        // No entry names null: a request without a file takes the slow path. A mark that
        // leaves this thread's run behind forgets its names, so this check is the run's too.
        const cMemThreadCache::cFileEntry& named = cache.FileEntryFor(file);
        // Only this thread moves its tops and steps its serials: no read-modify-write is needed.
        int32_t* top = cache.tops[poolIndex].load(std::memory_order_relaxed);
        int32_t slot = top[-1];  // kNoSlot for an empty stack
        bool ready = slot != cMemThreadCache::kNoSlot && named.name.load(std::memory_order_relaxed) == file;
        if (__builtin_expect(ready, true))
        {
            cache.tops[poolIndex].store(top - 1, std::memory_order_relaxed);
            uint32_t serial = cache.serialNext.load(std::memory_order_relaxed);
            cache.serialNext.store(serial + 1, std::memory_order_relaxed);
            return AllocCached(cache, poolIndex, uint32_t(slot), uint32_t(size), named.indexBits, line, serial);
        }
    }
    return AllocSlow(size, file, line, kNewSerial);
}

// serial is kNewSerial for a new block, or the serial a moving block keeps.
void* cMemHeap::AllocSlow(size_t size, const char* file, int line, uint32_t serial)
{
    file = file != nullptr ? file : kUnknownFileName;
    int poolIndex = PoolIndexFor(size);
    if (threadCaches && unsigned(poolIndex) < unsigned(cMemThreadCache::kCachedPools))
    {
        cMemThreadCache* cache = CacheOfThisThread();
        cache = cache != nullptr ? cache : cMemThreadCacheRegistry::Find(this);
        if (cache != nullptr)
        {
            return AllocCachedSlow(*cache, poolIndex, size, file, line, serial);
        }
    }
    // A large block of a thread with a cache numbers from the thread's run, which a
    // mark on this thread can then leave going on.
    cMemThreadCache* own = threadCaches && serial == kNewSerial ? CacheOfThisThread() : nullptr;
    serial = own != nullptr ? CachedSerial(*own) : serial;
    Lock();
    void* block = AllocLocked(size, InternLocked(file), line, serial == kNewSerial ? NextSerial() : serial);
    Unlock();
    return block;
}

void* cMemHeap::AllocLocked(size_t size, int file, int line, uint32_t serial)
{
    int poolIndex = PoolIndexFor(size);
    if (poolIndex < 0)
    {
        return AllocDirect(size, file, line, serial);
    }
    cMemPool& pool = pools[poolIndex];
    if (pool.takenCount == pool.GetSlotCount())
    {
        if (!pool.CanGrow())
        {
            // The class has used up its share of the address space: the C heap serves it.
            return AllocDirect(size, file, line, serial);
        }
        pool.Grow();
    }
    return TakeSlot(pool, pool.FindFree(), size, file, line, serial);
}

QORRIN_HOT void* cMemHeap::TakeSlot(cMemPool& pool, int slot, size_t size, int file, int line, uint32_t serial)
{
    pool.nextFree = slot;
    pool.MarkUsed(slot);
    pool.takenCount++;
    pool.bytesInUse += int64_t(size);
    pool.Record(slot, int32_t(size), file, line, serial);
    char* block = pool.GetBlock(slot);
    ExposeBytes(block, size, size_t(1) << pool.elementShift);
    return block;
}

// Requests above the largest class, or of a class out of space: one C-heap block
// each, behind a tail that names its entry in the direct table, counted apart
// from the pools and returned to the C heap when freed.
void* cMemHeap::AllocDirect(size_t size, int file, int line, uint32_t serial)
{
    if (directCount == directCapacity)
    {
        int newCapacity = directCapacity == 0 ? 8 : directCapacity * 2;
        auto* table = static_cast<cDirectBlock*>(std::realloc(direct, sizeof(cDirectBlock) * newCapacity));
        if (table == nullptr)
        {
            OutOfMemory(sizeof(cDirectBlock) * newCapacity, GetFileName(file), line);
        }
        direct = table;
        directCapacity = newCapacity;
    }
    if (size > SIZE_MAX - sizeof(cMemBlockTail))
    {
        OutOfMemory(size, GetFileName(file), line);
    }
    auto* tail = static_cast<cMemBlockTail*>(std::malloc(sizeof(cMemBlockTail) + size));
    if (tail == nullptr)
    {
        OutOfMemory(size, GetFileName(file), line);
    }
    *tail = {this, directCount, -1};
    direct[directCount++] = {tail, size, int64_t(size), file, line, serial};
    directBytes += int64_t(size);
    return tail + 1;
}

void cMemHeap::FreeDirect(int index)
{
    cMemBlockTail* tail = direct[index].tail;
    directBytes -= direct[index].size;
    direct[index] = direct[--directCount];
    if (index < directCount)
    {
        direct[index].tail->index = index;
    }
    std::free(tail);
}

void cMemHeap::ReportForeign(const void* block) const
{
    refusedFrees.fetch_add(1, std::memory_order_relaxed);
    std::fprintf(stderr, "Tracked heap: ignored the release of %p, which is no block of this heap\n", block);
}

void cMemHeap::ReportDoubleFree(const void* block) const
{
    refusedFrees.fetch_add(1, std::memory_order_relaxed);
    std::fprintf(stderr, "Tracked heap: ignored the release of %p, which was already free\n", block);
}

void cMemHeap::Free(void* block)
{
    FreeHot(block);
}

// The common case, with no call and no lock in it: a block of a cached class goes
// onto this thread's stack of its class, which has room. Null, blocks of large
// classes or from the C heap, double frees and strangers go the slow way.
QORRIN_HOT void cMemHeap::FreeHot(void* block)
{
    if (__builtin_expect(threadCaches, true))
    {
        cMemThreadCache* cache = CacheOfThisThread();
        if (__builtin_expect(cache != nullptr, true))
        {
            FreeToCache(*cache, block);
            return;
        }
        FreeCachedSlow(block);
        return;
    }
    FreeSlow(block);
}

// The same, to a cache of this heap that the caller found.
QORRIN_HOT void cMemHeap::FreeToCache(cMemThreadCache& cache, void* block)
{
    if (__builtin_expect(!FreeCached(cache, block), false))
    {
        FreeCachedSlow(block);
    }
}

void cMemHeap::FreeSlow(void* block)
{
    if (block == nullptr)
    {
        return;
    }
    Lock();
    cPlace place{};
    bool known = FindPlace(block, place);
    bool wasLive = known && FreeLocked(place);
    Unlock();
    if (!known)
    {
        ReportForeign(block);
    }
    else if (!wasLive)
    {
        ReportDoubleFree(block);
    }
}

// Whether the block was in use (freeing a free block changes nothing).
bool cMemHeap::FreeLocked(cPlace place)
{
    if (place.pool < 0)
    {
        FreeDirect(place.slot);
        return true;
    }
    cMemPool& pool = pools[place.pool];
    if (pool.IsFree(place.slot))
    {
        return false;
    }
    // An exchange: a thread cache may be releasing the same block without the lock.
    if (pool.held[place.slot].exchange(cMemPool::kUnheld, std::memory_order_acq_rel) != cMemPool::kHeld)
    {
        return false;  // free already, and held by a thread cache
    }
    ReleaseSlot(pool, int(place.slot), pool.GetRecord(size_t(place.slot)).Size());
    return true;
}

QORRIN_HOT void cMemHeap::ReleaseSlot(cMemPool& pool, int slot, int32_t size)
{
    pool.MarkFree(slot);
    pool.takenCount--;
    pool.bytesInUse -= size;
    // The search starts at the slot just freed: a free followed by an allocation
    // of the same class gets the same block.
    pool.nextFree = slot;
    QORRIN_POISON(pool.GetBlock(slot), size_t(1) << pool.elementShift);
}

void* cMemHeap::Realloc(void* block, size_t size, const char* file, int line)
{
    if (block == nullptr)
    {
        return Alloc(size, file, line);
    }
    if (threadCaches)
    {
        return ReallocCached(block, size, file, line);
    }
    return ReallocLocked(block, size, file, line);
}

void* cMemHeap::ReallocLocked(void* block, size_t size, const char* file, int line)
{
    Lock();
    int fileIndex = InternLocked(file);
    cPlace place{};
    bool known = FindPlace(block, place);
    void* result = block;
    cMemBlockHeader old = known ? HeaderAt(place) : cMemBlockHeader{-1, -1, -1, 0, -1, -1};
    if (old.size < 0)
    {
        // A freed block holds nothing to keep, and neither does a pointer that is no block.
        result = AllocLocked(size, fileIndex, line, NextSerial());
    }
    else
    {
        size_t capacity = place.pool < 0 ? direct[place.slot].capacity : size_t(1) << pools[place.pool].elementShift;
        if (capacity < size)
        {
            // The moved block keeps its first owner's serial: growing is not a new allocation.
            result = AllocLocked(size, fileIndex, line, old.serial);
            std::memcpy(result, block, size_t(old.size));
            FreeLocked(place);
        }
        else if (place.pool < 0)
        {
            cDirectBlock& entry = direct[place.slot];
            directBytes += int64_t(size) - entry.size;
            entry.size = int64_t(size);
            entry.file = fileIndex;
            entry.line = line;
        }
        else
        {
            cMemPool& pool = pools[place.pool];
            pool.bytesInUse += int64_t(size) - old.size;
            pool.Record(place.slot, int32_t(size), fileIndex, line, old.serial);
            ExposeBytes(block, size, capacity);
        }
    }
    Unlock();
    if (!known)
    {
        ReportForeign(block);
    }
    return result;
}

void cMemHeap::Shutdown()
{
    Lock();
    for (cMemThreadCache* cache = caches; cache != nullptr; cache = cache->nextOfHeap)
    {
        cache->Forget();
    }
    for (cMemPool& pool : pools)
    {
        pool.Release();
    }
    for (int i = 0; i < directCount; ++i)
    {
        std::free(direct[i].tail);
    }
    std::free(direct);
    direct = nullptr;
    directCount = 0;
    directCapacity = 0;
    directBytes = 0;
    if (space != nullptr)
    {
        // Back to bare address space, at the same place: the pools start again empty.
        mmap(space, spaceBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
        madvise(space, spaceBytes, MADV_HUGEPAGE);
    }
    Unlock();
}

// Searches the table whatever the cache says: a caller may pass a reused buffer here.
int cMemHeap::InternFileName(const char* file)
{
    Lock();
    int index = InternSlow(file, CacheEntryFor(file));
    Unlock();
    return index;
}

QORRIN_HOT int cMemHeap::InternLocked(const char* file)
{
    // A name pointer found before names the same file: __FILE__ texts do not move.
    if (file == nullptr)
    {
        file = kUnknownFileName;
    }
    cFileCacheEntry& cached = CacheEntryFor(file);
    if (__builtin_expect(cached.name == file, true))
    {
        return cached.index;
    }
    return InternSlow(file, cached);
}

int cMemHeap::InternSlow(const char* file, cFileCacheEntry& cached)
{
    if (file == nullptr)
    {
        file = kUnknownFileName;
    }
    const int limit = kFileNameBytes - 1;
    int index = 0;
    while (index < fileCount && std::strncmp(fileNames[index], file, limit) != 0)
    {
        ++index;
    }
    if (index == fileCount)
    {
        if (fileCount == kFileTableSize)
        {
            return kFileTableFull;
        }
        // Kept over its first 255 bytes; a longer name still matches its own entry.
        size_t length = strnlen(file, limit);
        std::memcpy(fileNames[index], file, length);
        fileNames[index][length] = '\0';
        fileCount++;
    }
    cached.name = file;
    cached.index = index;
    return index;
}

const char* cMemHeap::GetFileName(int index) const
{
    if (index < 0 || index >= fileCount)
    {
        return kUnknownFileName;
    }
    return fileNames[index];
}

int cMemHeap::GetFileCount() const
{
    Lock();
    int count = fileCount;
    Unlock();
    return count;
}

int cMemHeap::GetPoolSlotCount(int pool) const
{
    Lock();
    int value = pools[pool].GetSlotCount();
    Unlock();
    return value;
}

// Slots marked used hold a block in use unless a thread cache holds them free.
int cMemHeap::GetPoolLiveCount(int pool) const
{
    Lock();
    int value = pools[pool].takenCount;
    for (const cMemThreadCache* cache = caches; cache != nullptr && pool < cMemThreadCache::kCachedPools;
         cache = cache->nextOfHeap)
    {
        value -= cache->Count(pool);
    }
    Unlock();
    return value;
}

int cMemHeap::GetPoolNextFree(int pool) const
{
    Lock();
    int value = pools[pool].nextFree;
    Unlock();
    return value;
}

// Thread caches do not count bytes, so a release need not read the block's record:
// with caches, the bytes of a cached class are added up from the records here.
int64_t cMemHeap::GetPoolBytesInUse(int pool) const
{
    Lock();
    int64_t value = pools[pool].bytesInUse;
    if (threadCaches && pool < cMemThreadCache::kCachedPools)
    {
        value = 0;
        ForEachLive([&](const void*, const cMemBlockHeader& header) { value += header.pool == pool ? header.size : 0; });
    }
    Unlock();
    return value;
}

int cMemHeap::GetDirectCount() const
{
    Lock();
    int value = directCount;
    Unlock();
    return value;
}

int64_t cMemHeap::GetDirectBytes() const
{
    Lock();
    int64_t value = directBytes;
    Unlock();
    return value;
}

int64_t cMemHeap::GetLiveCount() const
{
    int64_t count = GetDirectCount();
    for (int pool = 0; pool < kPoolCount; ++pool)
    {
        count += GetPoolLiveCount(pool);
    }
    return count;
}

int64_t cMemHeap::GetBytesInUse() const
{
    if (threadCaches)
    {
        // One pass over the records instead of one for each cached class.
        Lock();
        int64_t bytes = 0;
        ForEachLive([&](const void*, const cMemBlockHeader& header) { bytes += header.size; });
        Unlock();
        return bytes;
    }
    int64_t bytes = GetDirectBytes();
    for (int pool = 0; pool < kPoolCount; ++pool)
    {
        bytes += GetPoolBytesInUse(pool);
    }
    return bytes;
}

int cMemHeap::GetThreadCacheCount() const
{
    Lock();
    int count = 0;
    for (const cMemThreadCache* cache = caches; cache != nullptr; cache = cache->nextOfHeap)
    {
        ++count;
    }
    Unlock();
    return count;
}

// Slots marked used that hold no live block sit in some thread's cache.
int cMemHeap::GetCachedSlotCount(int pool) const
{
    int live = GetPoolLiveCount(pool);
    Lock();
    int taken = pools[pool].takenCount;
    Unlock();
    return taken - live;
}

int64_t cMemHeap::GetRefusedFreeCount() const
{
    return refusedFrees.load(std::memory_order_relaxed);
}

// Every block made after the mark has a serial at or above it, and every block made
// before it one below: the mark is the newest serial any thread has reached, and every
// cache behind it is moved up to it and forgets its names, so its next request passes
// the slow path, which keeps the run at or above the mark. A request that races the
// mark may take either side of it. Marks spend no serials: a leak check after every
// input of a long fuzzing run must not wrap them round, after which blocks from the
// first inputs would read as new.
uint32_t cMemHeap::Mark() const
{
    Lock();
    uint32_t mark = nextSerial.load(std::memory_order_relaxed);
    for (const cMemThreadCache* cache = caches; cache != nullptr; cache = cache->nextOfHeap)
    {
        uint32_t reached = cache->serialNext.load(std::memory_order_relaxed);
        mark = IsNewSince(reached, mark) ? reached : mark;
    }
    for (cMemThreadCache* cache = caches; cache != nullptr; cache = cache->nextOfHeap)
    {
        if (cache->serialNext.load(std::memory_order_relaxed) != mark)
        {
            cache->serialNext.store(mark, std::memory_order_relaxed);
            cache->ForgetFiles();
        }
    }
    // The serials taken under the lock, by threads without a cache, go on from the mark too.
    nextSerial.store(mark, std::memory_order_relaxed);
    lastMark.store(mark, std::memory_order_release);
    Unlock();
    return mark;
}

// Slots held by thread caches are marked used but record no size: they are passed over.
template <typename Visit>
void cMemHeap::ForEachLive(Visit visit) const
{
    for (int p = 0; p < kPoolCount; ++p)
    {
        const cMemPool& pool = pools[p];
        int slotCount = pool.GetSlotCount();
        for (int word = 0; word * 64 < slotCount && pool.takenCount > 0; ++word)
        {
            int slotsHere = std::min(64, slotCount - word * 64);
            uint64_t used = ~pool.freeSlots[word] & (~uint64_t(0) >> (64 - slotsHere));
            while (used != 0)
            {
                int slot = word * 64 + __builtin_ctzll(used);
                used &= used - 1;
                if (pool.IsLive(slot))
                {
                    visit(pool.GetBlock(slot), HeaderAt({p, slot}));
                }
            }
        }
    }
    for (int i = 0; i < directCount; ++i)
    {
        visit(static_cast<const void*>(direct[i].tail + 1), HeaderAt({-1, i}));
    }
}

int cMemHeap::CountLiveSince(uint32_t mark) const
{
    return GetLiveBlocksSince(mark, nullptr, 0);
}

int cMemHeap::GetLiveBlocksSince(uint32_t mark, cMemBlockInfo* out, int capacity) const
{
    struct cFound
    {
        uint32_t age;  // serial counted from the mark, so the order survives a wrap
        cMemBlockInfo info;
    };
    std::vector<cFound> found;  // from the C heap, which takes no lock of ours
    int count = 0;
    Lock();
    ForEachLive([&](const void* block, const cMemBlockHeader& header) {
        if (!IsNewSince(header.serial, mark))
        {
            return;
        }
        ++count;
        if (capacity > 0)  // a bare count, as a leak check takes after every test, lists nothing
        {
            found.push_back({header.serial - mark, {block, header.size, GetFileName(header.file), header.line, header.pool}});
        }
    });
    Unlock();
    std::sort(found.begin(), found.end(), [](const cFound& a, const cFound& b) { return a.age < b.age; });
    for (int i = 0; i < capacity && i < int(found.size()); ++i)
    {
        out[i] = found[i].info;
    }
    return count;
}

// ---- The thread caches

QORRIN_HOT cMemThreadCache* cMemHeap::CacheOfThisThread() const
{
    cMemThreadCache* cache = tlsCache;
    return cache != nullptr && cache->heap.load(std::memory_order_relaxed) == this ? cache : nullptr;
}

QORRIN_HOT void* cMemHeap::AllocCached([[maybe_unused]] cMemThreadCache& cache, size_t poolIndex, uint32_t slot,
                                       uint32_t size, uint64_t fileBits, int line, uint32_t serial)
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    cMemPool& pool = pools[poolIndex];
    char* block = pool.GetBlock(slot);
    pool.RecordBlock(block, slot, size, fileBits, line, serial);
    ExposeBytes(block, size, size_t(1) << pool.elementShift);
#else
    char* block = cache.firstBlocks[poolIndex] + size_t(slot) * cache.strides[poolIndex];
    cMemPool::RecordBefore(block).WriteShifted(size, fileBits, line, serial);
    cache.heldBytes[poolIndex][slot].store(cMemPool::kHeld, std::memory_order_release);
#endif
    return block;
}

void* cMemHeap::AllocCachedSlow(cMemThreadCache& cache, int poolIndex, size_t size, const char* file, int line,
                                uint32_t serial)
{
    uint64_t fileBits = FileBitsFor(cache, file);
    serial = serial == kNewSerial ? CachedSerial(cache) : serial;
    if (cache.Count(poolIndex) == 0 && !Refill(cache, poolIndex))
    {
        Lock();  // the class is out of address space: the C heap serves it
        void* block = AllocLocked(size, int(fileBits >> 32), line, serial);
        Unlock();
        return block;
    }
    int32_t* top = cache.tops[poolIndex].load(std::memory_order_relaxed) - 1;
    cache.tops[poolIndex].store(top, std::memory_order_relaxed);
    return AllocCached(cache, size_t(poolIndex), uint32_t(*top), uint32_t(size), fileBits, line, serial);
}

uint64_t cMemHeap::FileBitsFor(cMemThreadCache& cache, const char* file)
{
    cMemThreadCache::cFileEntry& named = cache.FileEntryFor(file);
    if (named.name.load(std::memory_order_relaxed) != file)
    {
        Lock();
        int index = InternLocked(file);
        Unlock();
        // The index before the name: the common path trusts the index once the name matches.
        named.indexBits = uint64_t(uint32_t(index)) << 32;
        named.name.store(file, std::memory_order_relaxed);
    }
    return named.indexBits;
}

// The slow path's serial: never below the last mark. The mark moved a run that lay
// behind it up already, but the thread's own step may have written over that since.
uint32_t cMemHeap::CachedSerial(cMemThreadCache& cache)
{
    uint32_t serial = cache.serialNext.load(std::memory_order_relaxed);
    uint32_t floor = lastMark.load(std::memory_order_acquire);
    serial = IsNewSince(serial, floor) ? serial : floor;
    serial = serial == kNewSerial ? serial + 1 : serial;  // a wrapped run skips the serial that means "new"
    cache.serialNext.store(serial + 1, std::memory_order_relaxed);
    return serial;
}

// Takes half a stack of free slots by the pool's circular scan, growing the pool
// when it has none; false when the class can grow no more. The scan then goes on to
// the end of the bitmap word it stopped in, while the stack keeps a quarter free: the
// in-use bytes of a word's 64 slots share one cache line, and a word split between
// two threads' caches would have that line move between their cores at every
// request and release of its slots.
bool cMemHeap::Refill(cMemThreadCache& cache, int poolIndex)
{
    cMemPool& pool = pools[poolIndex];
    int found[cMemThreadCache::kMostSlots];
    int count = 0;
    const int capacity = cache.capacities[poolIndex];
    Lock();
    int held = cache.Count(poolIndex);
    // Within a word the scan goes on past half a stack, to the word's end, while a quarter stays free.
    const int most = std::max(capacity / 2, capacity - capacity / 4 - held);
    while (count < capacity / 2)
    {
        if (pool.takenCount == pool.GetSlotCount())
        {
            if (count > 0 || !pool.CanGrow())
            {
                break;
            }
            pool.Grow();
        }
        count += pool.TakeFromWord(pool.FindFree(), most - count, found + count);
    }
    NoteSlots(cache, poolIndex);
    // The first slot the scan found is taken first. The stack is filled under the
    // lock, so a count of blocks in use never takes these slots for blocks.
    for (int i = count - 1; i >= 0; --i)
    {
        cache.Stack(poolIndex)[held++] = found[i];
    }
    cache.SetCount(poolIndex, held);
    Unlock();
    return count > 0;
}

// Under the lock: the count slots at the bottom of the stack, freed longest ago, go back to the pool.
void cMemHeap::Flush(cMemThreadCache& cache, int poolIndex, int count)
{
    int32_t* slots = cache.Stack(poolIndex);
    cMemPool& pool = pools[poolIndex];
    for (int i = 0; i < count; ++i)
    {
        pool.MarkFree(slots[i]);
        pool.takenCount--;
    }
    int held = cache.Count(poolIndex);
    std::memmove(slots, slots + count, sizeof(slots[0]) * size_t(held - count));
    cache.SetCount(poolIndex, held - count);
}

// False leaves the release to FreeCachedSlow: not a block of a cached class, a full
// stack, or a block that is free already.
QORRIN_HOT bool cMemHeap::FreeCached(cMemThreadCache& cache, void* block)
{
    cPlace place{};
    if (!FindPlaceInCache(cache, block, place))
    {
        return false;
    }
    int32_t* top = cache.tops[place.pool].load(std::memory_order_relaxed);
    if (top == cache.ends[place.pool])
    {
        return false;
    }
    // A load and a store of the slot's in-use byte, not an exchange: releasing one block
    // on two threads at once is the caller's race, as with free; a release of a free
    // block is still caught here. The bytes are dense (64 slots a line), so the load
    // finds its line in cache where the record's line, sixteen times as sparse, would
    // miss; the record is left as it is, and the next request of the class rewrites it.
#if defined(QORRIN_ADDRESS_SANITIZER)
    cMemPool& pool = pools[place.pool];
    std::atomic<uint8_t>& held = pool.held[place.slot];
#else
    std::atomic<uint8_t>& held = cache.heldBytes[place.pool][place.slot];
#endif
    if (held.load(std::memory_order_relaxed) != cMemPool::kHeld)
    {
        return false;
    }
    held.store(cMemPool::kUnheld, std::memory_order_relaxed);
    // The slot goes on top of the stack, so the class's next request reuses it first. Its
    // lines are not fetched ahead for that request: a clear of thousands frees block after
    // block that nothing asks for soon, and a block freed just now is in the cache anyway.
    *top = int32_t(place.slot);
    cache.tops[place.pool].store(top + 1, std::memory_order_relaxed);
#if defined(QORRIN_ADDRESS_SANITIZER)
    QORRIN_POISON(block, size_t(1) << pool.elementShift);
#endif
    return true;
}

void cMemHeap::FreeCachedSlow(void* block)
{
    if (block == nullptr)
    {
        return;
    }
    cMemThreadCache* cache = CacheOfThisThread();
    cache = cache != nullptr ? cache : cMemThreadCacheRegistry::Find(this);
    cPlace place{};
    if (cache == nullptr || !FindCachedPlace(block, place))
    {
        FreeSlow(block);  // large classes, C-heap blocks, strangers; a thread that is ending
        return;
    }
    NoteSlots(*cache, int(place.pool));  // the block may lie in a slot the class grew since the cache last looked
    if (!pools[place.pool].IsInUse(place.slot))
    {
        ReportDoubleFree(block);
        return;
    }
    int capacity = cache->capacities[place.pool];
    if (cache->Count(int(place.pool)) == capacity)
    {
        Lock();
        Flush(*cache, place.pool, capacity / 2);
        Unlock();
    }
    if (!FreeCached(*cache, block))
    {
        ReportDoubleFree(block);  // another thread released it meanwhile
    }
}

void* cMemHeap::ReallocCached(void* block, size_t size, const char* file, int line)
{
    file = file != nullptr ? file : kUnknownFileName;
    cMemThreadCache* cache = CacheOfThisThread();
    cache = cache != nullptr ? cache : cMemThreadCacheRegistry::Find(this);
    cPlace place{};
    if (cache == nullptr || !FindCachedPlace(block, place))
    {
        return ReallocLocked(block, size, file, line);
    }
    cMemPool& pool = pools[place.pool];
    const cMemSlotRecord& record = pool.GetRecord(size_t(place.slot));
    if (!pool.IsInUse(place.slot))
    {
        return AllocHot(size, file, line);  // a freed block holds nothing to keep
    }
    int32_t old = pool.GetSize(place.slot);
    size_t capacity = size_t(1) << pool.elementShift;
    if (size > capacity)
    {
        // The moved block keeps its first owner's serial: growing is not a new allocation.
        void* moved = AllocSlow(size, file, line, record.Serial());
        std::memcpy(moved, block, size_t(old));
        FreeHot(block);
        return moved;
    }
    // The block is the caller's: no other thread writes its record meanwhile.
    int fileIndex = int(FileBitsFor(*cache, file) >> 32);
    pool.Record(place.slot, int32_t(size), fileIndex, line, record.Serial());
    ExposeBytes(block, size, capacity);
    return block;
}

namespace
{
__attribute__((noinline)) cMemHeap& MakeGlobalHeap()
{
    // Built in static storage and never destroyed: blocks freed at exit still find their pools.
    static cMemHeap* heap = new (gGlobalHeapStorage) cMemHeap(cMemCaching::kPerThread);
    gGlobalHeap.store(heap, std::memory_order_release);
    return *heap;
}

// Only once this thread has a cache of it, which it can only have once it is made.
QORRIN_HOT cMemHeap& MadeGlobalHeap()
{
    return *std::launder(reinterpret_cast<cMemHeap*>(gGlobalHeapStorage));
}

// The first use builds the heap out of line, so the allocation paths stay free of calls.
QORRIN_HOT cMemHeap& GlobalHeap()
{
    cMemHeap* heap = gGlobalHeap.load(std::memory_order_acquire);
    return __builtin_expect(heap != nullptr, true) ? *heap : MakeGlobalHeap();
}

// A thread without a cache of the heap yet (its first request may build the heap),
// or one that is ending; and a release the cache refused, which tries it once more
// on the way to the slow path. Out of line, so the common paths below keep no
// registers across a call.
__attribute__((noinline)) void* MemAllocUncached(size_t size, const char* file, int line)
{
    return GlobalHeap().Alloc(size, file, line);
}

__attribute__((noinline)) void MemFreeUncached(void* block)
{
    GlobalHeap().Free(block);
}
}  // namespace

cMemHeap& MemGlobalHeap()
{
    return GlobalHeap();
}

void* MemAlloc(size_t size, const char* file, int line)
{
    if (cMemThreadCache* cache = tlsGlobalCache; __builtin_expect(cache != nullptr, true))
    {
        return MadeGlobalHeap().AllocFromCache(*cache, size, file, line);
    }
    return MemAllocUncached(size, file, line);
}

void* MemRealloc(void* block, size_t size, const char* file, int line)
{
    return GlobalHeap().Realloc(block, size, file, line);
}

void MemFree(void* block)
{
    if (cMemThreadCache* cache = tlsGlobalCache; __builtin_expect(cache != nullptr, true))
    {
        if (__builtin_expect(MadeGlobalHeap().FreeCached(*cache, block), true))
        {
            return;
        }
    }
    MemFreeUncached(block);
}

int MemInternFileName(const char* file)
{
    return MemGlobalHeap().InternFileName(file);
}
