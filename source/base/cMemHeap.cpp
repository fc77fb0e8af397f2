#include "source/base/cMemHeap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <thread>

#if defined(QORRIN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define QORRIN_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define QORRIN_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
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

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

bool IsNewSince(uint32_t serial, uint32_t mark)
{
    return int32_t(serial - mark) >= 0;
}
}  // namespace

cMemHeap::cMemHeap()
{
    std::memset(fileCache, 0, sizeof(fileCache));
    ReserveSpace();
    for (std::atomic<cMemHeap*>& entry : gHeaps)
    {
        cMemHeap* empty = nullptr;
        if (entry.compare_exchange_strong(empty, this))
        {
            return;
        }
    }
    std::fprintf(stderr, "Tracked heap: more than %d heaps at once\n", kMostHeaps);
    std::abort();
}

cMemHeap::~cMemHeap()
{
    Shutdown();
    ReleaseSpace();
    for (std::atomic<cMemHeap*>& entry : gHeaps)
    {
        cMemHeap* self = this;
        entry.compare_exchange_strong(self, nullptr);
    }
}

namespace
{
// Slots of pool's class that a span holds: none where one block is larger than the span.
int64_t SlotLimit(int pool, int spanShift)
{
    int shift = spanShift - 5 - pool;
    return shift < 0 ? 0 : std::min(kMostSlots, int64_t(1) << shift);
}

// Pool i's records, after those of the pools before it; each starts on a page of its own.
size_t RecordOffset(int pool, int spanShift)
{
    size_t offset = 0;
    for (int i = 0; i < pool; ++i)
    {
        size_t bytes = sizeof(cMemSlotRecord) * size_t(SlotLimit(i, spanShift));
        offset += (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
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
        size_t bytes = (size_t(kPoolCount) << shift) + RecordOffset(kPoolCount, shift);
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
        break;
    }
#endif
    for (int i = 0; i < kPoolCount; ++i)
    {
        cMemPool::cSpaces spaces{nullptr, nullptr, kMostSlots};
        if (space != nullptr)
        {
            spaces.slots = space + (size_t(i) << spanShift);
            spaces.records = reinterpret_cast<cMemSlotRecord*>(space + pooledBytes + RecordOffset(i, spanShift));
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
}

// Uncontended, taking the lock is one exchange. A plain load first keeps waiting
// threads from pulling the lock's cache line to and fro.
QORRIN_HOT bool cMemHeap::TryLock() const
{
    return !locked.load(std::memory_order_relaxed) && !locked.exchange(true, std::memory_order_acquire);
}

void cMemHeap::Lock() const
{
    if (!TryLock())
    {
        WaitForLock();
    }
}

void cMemHeap::WaitForLock() const
{
    do
    {
        int spins = 0;
        while (locked.load(std::memory_order_relaxed))
        {
            if (++spins < 64)
            {
                CpuRelax();
            }
            else
            {
                std::this_thread::yield();
            }
        }
    } while (locked.exchange(true, std::memory_order_acquire));
}

QORRIN_HOT void cMemHeap::Unlock() const
{
    locked.store(false, std::memory_order_release);
}

int cMemHeap::PoolIndexFor(size_t size)
{
    // class(n) = bits of n - 1; pool = class(n) - class(32); 0 to 32 bytes share pool 0
    uint64_t bits = uint64_t(size - (size != 0)) | (kSmallestBlock - 1);
    int pool = 64 - __builtin_clzll(bits) - 5;
    return pool < kPoolCount ? pool : -1;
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
        place.slot = int((offset & spanMask) >> pools[place.pool].elementShift);
        const cMemPool& pool = pools[place.pool];
        return place.slot < pool.slotCount && pool.GetBlock(place.slot) == block;
    }
    for (const std::atomic<cMemHeap*>& entry : gHeaps)
    {
        const cMemHeap* other = entry.load(std::memory_order_acquire);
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
    if (__asan_region_is_poisoned(const_cast<cMemBlockTail*>(tail), sizeof(cMemBlockTail)) != nullptr)
    {
        return false;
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
    return place.pool < kPoolCount && place.slot >= 0 && place.slot < pools[place.pool].slotCount &&
           pools[place.pool].GetBlock(place.slot) == block;
}

cMemBlockHeader cMemHeap::HeaderAt(cPlace place) const
{
    if (place.pool < 0)
    {
        const cDirectBlock& entry = direct[place.slot];
        return {entry.size, entry.file, entry.line, entry.serial, place.slot, -1};
    }
    const cMemPool& pool = pools[place.pool];
    const cMemSlotRecord& record = pool.records[place.slot];
    if (pool.IsFree(place.slot))
    {
        return {-1, -1, -1, record.serial, place.slot, place.pool};
    }
    return {record.size, record.file, record.line, record.serial, place.slot, place.pool};
}

cMemBlockHeader cMemHeap::GetHeader(const void* block)
{
    for (const std::atomic<cMemHeap*>& entry : gHeaps)
    {
        const cMemHeap* heap = entry.load(std::memory_order_acquire);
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

// The common case, with no call in it: the lock is free, the file name was seen
// before and the pool has a free slot near next free. Anything else goes the
// whole way round in AllocSlow.
QORRIN_HOT void* cMemHeap::AllocHot(size_t size, const char* file, int line)
{
    int poolIndex = PoolIndexFor(size);
    file = file != nullptr ? file : kUnknownFileName;
    if (__builtin_expect(poolIndex >= 0 && TryLock(), true))
    {
        cMemPool& pool = pools[poolIndex];
        const cFileCacheEntry& cached = CacheEntryFor(file);
        int slot = pool.FindFreeNear();
        if (__builtin_expect(slot >= 0 && cached.name == file, true))
        {
            void* block = TakeSlot(pool, slot, size, cached.index, line, nextSerial++);
            Unlock();
            return block;
        }
        Unlock();
    }
    return AllocSlow(size, file, line);
}

void* cMemHeap::AllocSlow(size_t size, const char* file, int line)
{
    Lock();
    void* block = AllocLocked(size, InternLocked(file), line, nextSerial++);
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
    if (pool.liveCount == pool.slotCount)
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
    pool.liveCount++;
    pool.bytesInUse += int64_t(size);
    pool.records[slot] = {int32_t(size), file, line, serial};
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
    std::fprintf(stderr, "Tracked heap: ignored the release of %p, which is no block of this heap\n", block);
}

void cMemHeap::Free(void* block)
{
    FreeHot(block);
}

// The common case, with no call in it: a block of the pools, the lock free. Null,
// blocks from the C heap, double frees and strangers go to FreeSlow.
QORRIN_HOT void cMemHeap::FreeHot(void* block)
{
    size_t offset = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(space);
    if (__builtin_expect(offset < pooledBytes, true))
    {
        // The address gives the pool and slot, and the records never move: the
        // record's cache line is on its way while the lock is taken. So is the
        // block's, for the request that is likely to take this slot next.
        cMemPool& pool = pools[offset >> spanShift];
        size_t inSpan = offset & spanMask;
        size_t slot = inSpan >> pool.elementShift;
        __builtin_prefetch(pool.records + slot);
        __builtin_prefetch(block);
        if (__builtin_expect(TryLock(), true))
        {
            bool inUse = slot < size_t(pool.slotCount) && (slot << pool.elementShift) == inSpan &&
                         !pool.IsFree(int(slot));
            if (__builtin_expect(inUse, true))
            {
                ReleaseSlot(pool, int(slot));
                Unlock();
                return;
            }
            Unlock();
        }
    }
    FreeSlow(block);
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
    if (known)
    {
        FreeLocked(place);
    }
    Unlock();
    if (!known)
    {
        ReportForeign(block);
    }
}

void cMemHeap::FreeLocked(cPlace place)
{
    if (place.pool < 0)
    {
        FreeDirect(place.slot);
    }
    else
    {
        FreePooled(pools[place.pool], place.slot);
    }
}

void cMemHeap::FreePooled(cMemPool& pool, int slot)
{
    if (!pool.IsFree(slot))  // freeing a free block changes nothing
    {
        ReleaseSlot(pool, slot);
    }
}

QORRIN_HOT void cMemHeap::ReleaseSlot(cMemPool& pool, int slot)
{
    pool.freeSlots[slot >> 6] |= uint64_t(1) << (slot & 63);
    pool.freeWords[slot >> 12] |= uint64_t(1) << ((slot >> 6) & 63);
    pool.liveCount--;
    pool.bytesInUse -= pool.records[slot].size;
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
    Lock();
    int fileIndex = InternLocked(file);
    cPlace place{};
    bool known = FindPlace(block, place);
    void* result = block;
    if (!known || (place.pool >= 0 && pools[place.pool].IsFree(place.slot)))
    {
        // A freed block holds nothing to keep, and neither does a pointer that is no block.
        result = AllocLocked(size, fileIndex, line, nextSerial++);
    }
    else
    {
        cMemBlockHeader old = HeaderAt(place);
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
            cMemSlotRecord& record = pool.records[place.slot];
            pool.bytesInUse += int64_t(size) - record.size;
            record.size = int32_t(size);
            record.file = fileIndex;
            record.line = line;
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
    int value = pools[pool].slotCount;
    Unlock();
    return value;
}

int cMemHeap::GetPoolLiveCount(int pool) const
{
    Lock();
    int value = pools[pool].liveCount;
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

int64_t cMemHeap::GetPoolBytesInUse(int pool) const
{
    Lock();
    int64_t value = pools[pool].bytesInUse;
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
    Lock();
    int64_t count = directCount;
    for (const cMemPool& pool : pools)
    {
        count += pool.liveCount;
    }
    Unlock();
    return count;
}

int64_t cMemHeap::GetBytesInUse() const
{
    Lock();
    int64_t bytes = directBytes;
    for (const cMemPool& pool : pools)
    {
        bytes += pool.bytesInUse;
    }
    Unlock();
    return bytes;
}

uint32_t cMemHeap::Mark() const
{
    Lock();
    uint32_t mark = nextSerial;
    Unlock();
    return mark;
}

template <typename Visit>
void cMemHeap::ForEachLive(Visit visit) const
{
    for (int p = 0; p < kPoolCount; ++p)
    {
        const cMemPool& pool = pools[p];
        for (int word = 0; word * 64 < pool.slotCount && pool.liveCount > 0; ++word)
        {
            int slotsHere = std::min(64, pool.slotCount - word * 64);
            uint64_t used = ~pool.freeSlots[word] & (~uint64_t(0) >> (64 - slotsHere));
            while (used != 0)
            {
                int slot = word * 64 + __builtin_ctzll(used);
                used &= used - 1;
                visit(pool.GetBlock(slot), HeaderAt({p, slot}));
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
    Lock();
    int found = 0;
    ForEachLive([&](const void* block, const cMemBlockHeader& header) {
        if (!IsNewSince(header.serial, mark))
        {
            return;
        }
        if (found < capacity)
        {
            out[found] = {block, header.size, GetFileName(header.file), header.line, header.pool};
        }
        ++found;
    });
    Unlock();
    return found;
}

namespace
{
std::atomic<cMemHeap*> gGlobalHeap{nullptr};

__attribute__((noinline)) cMemHeap& MakeGlobalHeap()
{
    // Built in static storage and never destroyed: blocks freed at exit still find their pools.
    alignas(cMemHeap) static unsigned char storage[sizeof(cMemHeap)];
    static cMemHeap* heap = new (storage) cMemHeap();
    gGlobalHeap.store(heap, std::memory_order_release);
    return *heap;
}

// The first use builds the heap out of line, so the allocation paths stay free of calls.
QORRIN_HOT cMemHeap& GlobalHeap()
{
    cMemHeap* heap = gGlobalHeap.load(std::memory_order_acquire);
    return __builtin_expect(heap != nullptr, true) ? *heap : MakeGlobalHeap();
}
}  // namespace

cMemHeap& MemGlobalHeap()
{
    return GlobalHeap();
}

void* MemAlloc(size_t size, const char* file, int line)
{
    return GlobalHeap().AllocHot(size, file, line);
}

void* MemRealloc(void* block, size_t size, const char* file, int line)
{
    return MemGlobalHeap().Realloc(block, size, file, line);
}

void MemFree(void* block)
{
    GlobalHeap().FreeHot(block);
}

int MemInternFileName(const char* file)
{
    return MemGlobalHeap().InternFileName(file);
}
