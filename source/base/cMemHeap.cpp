#include "source/base/cMemHeap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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

[[noreturn]] void OutOfMemory(size_t bytes, const char* file, int line)
{
    std::fprintf(stderr, "Out of memory: %zu bytes for %s:%d\n", bytes, file ? file : kUnknownFileName, line);
    std::abort();
}

// Under ASan the caller may touch only the bytes it asked for, not the slack of its class.
void ExposeBytes(cMemBlockHeader* header, size_t requested, size_t capacity)
{
    QORRIN_UNPOISON(header + 1, requested);
    QORRIN_POISON(reinterpret_cast<char*>(header + 1) + requested, capacity - requested);
    (void)header, (void)requested, (void)capacity;
}

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
}  // namespace

cMemHeap::cMemHeap()
{
    for (int i = 0; i < kPoolCount; ++i)
    {
        pools[i].Init(int(kSmallestBlock << i));
    }
    std::memset(fileCache, 0, sizeof(fileCache));
}

cMemHeap::~cMemHeap()
{
    Shutdown();
}

// The uncontended path is one exchange; waiting spins briefly, then yields.
QORRIN_HOT void cMemHeap::Lock() const
{
    if (__builtin_expect(locked.exchange(true, std::memory_order_acquire), false))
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
    if (size <= kSmallestBlock)
    {
        return 0;
    }
    if (size > kLargestBlock)
    {
        return -1;
    }
    // class(n) = bits of n - 1; pool = class(n) - class(32)
    return 64 - __builtin_clzll(uint64_t(size - 1)) - 5;
}

const cMemBlockHeader* cMemHeap::GetHeader(const void* block)
{
    return static_cast<const cMemBlockHeader*>(block) - 1;
}

void* cMemHeap::Alloc(size_t size, const char* file, int line)
{
    Lock();
    void* block = AllocLocked(size, file, line, nextSerial++);
    Unlock();
    return block;
}

QORRIN_HOT void* cMemHeap::AllocLocked(size_t size, const char* file, int line, uint32_t serial)
{
    int fileIndex = InternLocked(file);
    int poolIndex = PoolIndexFor(size);
    if (poolIndex < 0)
    {
        return AllocDirect(size, fileIndex, line, serial);
    }
    cMemPool& pool = pools[poolIndex];
    int slot = pool.GetFreeSlot();
    pool.MarkUsed(slot);
    cMemBlockHeader* header = pool.SlotAt(slot);
    pool.liveCount++;
    pool.bytesInUse += int64_t(size);
    header->size = int64_t(size);
    header->file = fileIndex;
    header->line = line;
    header->serial = serial;
    ExposeBytes(header, size, size_t(pool.elementSize));
    return header + 1;
}

// Requests above the largest class: one C-heap block each with the same header,
// counted apart from the pools and returned to the C heap when freed.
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
    if (size > SIZE_MAX - sizeof(cMemBlockHeader))
    {
        OutOfMemory(size, GetFileName(file), line);
    }
    auto* header = static_cast<cMemBlockHeader*>(std::malloc(sizeof(cMemBlockHeader) + size));
    if (header == nullptr)
    {
        OutOfMemory(size, GetFileName(file), line);
    }
    header->pool = nullptr;
    header->size = int64_t(size);
    header->slotIndex = directCount;
    header->file = file;
    header->line = line;
    header->serial = serial;
    direct[directCount++] = {header, size};
    directBytes += int64_t(size);
    return header + 1;
}

void cMemHeap::FreeDirect(cMemBlockHeader* header)
{
    int index = header->slotIndex;
    directBytes -= header->size;
    direct[index] = direct[--directCount];
    direct[index].header->slotIndex = index;
    std::free(header);
}

void cMemHeap::Free(void* block)
{
    if (block == nullptr)
    {
        return;
    }
    Lock();
    FreeLocked(static_cast<cMemBlockHeader*>(block) - 1);
    Unlock();
}

QORRIN_HOT void cMemHeap::FreeLocked(cMemBlockHeader* header)
{
    cMemPool* pool = header->pool;
    if (pool == nullptr)
    {
        FreeDirect(header);
        return;
    }
    if (pool < pools || pool >= pools + kPoolCount)
    {
        std::fprintf(stderr, "Tracked heap: ignored the release of a block of another heap\n");
        return;
    }
    if (header->size == -1)
    {
        return;
    }
    pool->liveCount--;
    pool->bytesInUse -= header->size;
    header->size = -1;
    header->file = -1;
    header->line = -1;
    pool->MarkFree(header->slotIndex);
    // The search starts at the slot just freed: its lines are still in the cache,
    // and a free followed by an allocation of the same class gets the same block.
    pool->nextFree = header->slotIndex;
    QORRIN_POISON(header + 1, size_t(pool->elementSize));
}

size_t cMemHeap::CapacityOf(const cMemBlockHeader* header) const
{
    if (header->pool == nullptr)
    {
        return direct[header->slotIndex].capacity;
    }
    return size_t(header->pool->elementSize);
}

void* cMemHeap::Realloc(void* block, size_t size, const char* file, int line)
{
    if (block == nullptr)
    {
        return Alloc(size, file, line);
    }
    Lock();
    auto* header = static_cast<cMemBlockHeader*>(block) - 1;
    void* result = block;
    if (header->size == -1)
    {
        // A freed block holds nothing to keep.
        result = AllocLocked(size, file, line, nextSerial++);
    }
    else if (CapacityOf(header) < size)
    {
        // The moved block keeps its first owner's serial: growing is not a new allocation.
        result = AllocLocked(size, file, line, header->serial);
        std::memcpy(result, block, size_t(header->size));
        FreeLocked(header);
    }
    else
    {
        int fileIndex = InternLocked(file);
        if (header->pool == nullptr)
        {
            directBytes += int64_t(size) - header->size;
        }
        else
        {
            header->pool->bytesInUse += int64_t(size) - header->size;
            ExposeBytes(header, size, size_t(header->pool->elementSize));
        }
        header->size = int64_t(size);
        header->file = fileIndex;
        header->line = line;
    }
    Unlock();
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
        std::free(direct[i].header);
    }
    std::free(direct);
    direct = nullptr;
    directCount = 0;
    directCapacity = 0;
    directBytes = 0;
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

bool cMemHeap::IsNewSince(const cMemBlockHeader* header, uint32_t mark) const
{
    return int32_t(header->serial - mark) >= 0;
}

template <typename Visit>
void cMemHeap::ForEachLive(Visit visit) const
{
    for (int p = 0; p < kPoolCount; ++p)
    {
        const cMemPool& pool = pools[p];
        for (int i = 0; i < pool.slotCount && pool.liveCount > 0; ++i)
        {
            const cMemBlockHeader* header = pool.SlotAt(i);
            if (header->size != -1)
            {
                visit(header, p);
            }
        }
    }
    for (int i = 0; i < directCount; ++i)
    {
        visit(direct[i].header, -1);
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
    ForEachLive([&](const cMemBlockHeader* header, int pool) {
        if (!IsNewSince(header, mark))
        {
            return;
        }
        if (found < capacity)
        {
            out[found] = {header + 1, header->size, GetFileName(header->file), header->line, pool};
        }
        ++found;
    });
    Unlock();
    return found;
}

cMemHeap& MemGlobalHeap()
{
    // Built in static storage and never destroyed: blocks freed at exit still find their pools.
    alignas(cMemHeap) static unsigned char storage[sizeof(cMemHeap)];
    static cMemHeap* heap = new (storage) cMemHeap();
    return *heap;
}

void* MemAlloc(size_t size, const char* file, int line)
{
    return MemGlobalHeap().Alloc(size, file, line);
}

void* MemRealloc(void* block, size_t size, const char* file, int line)
{
    return MemGlobalHeap().Realloc(block, size, file, line);
}

void MemFree(void* block)
{
    if (block != nullptr)
    {
        MemGlobalHeap().Free(block);
    }
}

int MemInternFileName(const char* file)
{
    return MemGlobalHeap().InternFileName(file);
}
