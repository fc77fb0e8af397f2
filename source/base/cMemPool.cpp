#include "source/base/cMemPool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#if defined(QORRIN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define QORRIN_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#else
#define QORRIN_POISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace
{
constexpr size_t kPageBytes = 4096;
[[maybe_unused]] constexpr size_t kHugePageBytes = size_t(2) << 20;
// A pool's slots that fill this much are committed in whole huge pages: the pools' spans
// start on huge-page boundaries, so the kernel can then back them with huge pages, and a
// thread walking a live set of some megabytes misses the TLB far less often than on
// small pages. Smaller pools stay on small pages, so a class with a few blocks costs
// only the pages they use, and a pool on huge pages leaves less than one of them unused.
[[maybe_unused]] constexpr size_t kHugeFromBytes = size_t(1) << 20;
#if !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25
#endif

int WordCount(int bits)
{
    return (bits + 63) / 64;
}

[[noreturn]] void OutOfMemory(size_t bytes)
{
    // Nothing sensible can go on without memory; say so instead of crashing later.
    std::fprintf(stderr, "Out of memory: %zu bytes for the tracked heap\n", bytes);
    std::abort();
}

void* CheckedRealloc(void* block, size_t bytes)
{
    void* result = std::realloc(block, bytes);
    if (result == nullptr && bytes > 0)
    {
        OutOfMemory(bytes);
    }
    return result;
}

// Makes the reserved bytes [0, needed) of an area usable, in units of unit bytes.
[[maybe_unused]] void CommitUpTo(void* area, size_t& committed, size_t needed, size_t unit = kPageBytes)
{
    if (needed <= committed)
    {
        return;
    }
    size_t end = (needed + unit - 1) / unit * unit;
    if (mprotect(static_cast<char*>(area) + committed, end - committed, PROT_READ | PROT_WRITE) != 0)
    {
        OutOfMemory(end - committed);
    }
    committed = end;
}
}  // namespace

void cMemPool::Init(cMemHeap* owner, int poolIndex, const cSpaces& spaces)
{
    heap = owner;
    elementShift = kSmallestShift + poolIndex;
    stride = SlotStride(size_t(poolIndex));
    strideReciprocal = StrideReciprocal(size_t(poolIndex));
    slots = spaces.slots;
    records = spaces.records;
    held = spaces.held;
    slotLimit = spaces.slotLimit;
#if defined(QORRIN_ADDRESS_SANITIZER)
    // Pages of the tables are made as they are first touched.
    constexpr int64_t kSanitizedSlots = int64_t(1) << 22;
    slotLimit = std::min(slotLimit, kSanitizedSlots);
    size_t recordBytes = sizeof(cMemSlotRecord) * size_t(slotLimit);
    size_t blockTableBytes = sizeof(char*) * size_t(slotLimit);
    tableBytes = recordBytes + blockTableBytes + size_t(slotLimit);
    void* tables = mmap(nullptr, tableBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (tables == MAP_FAILED)
    {
        OutOfMemory(tableBytes);
    }
    records = static_cast<cMemSlotRecord*>(tables);
    slotBlocks = reinterpret_cast<char**>(static_cast<char*>(tables) + recordBytes);
    held = reinterpret_cast<std::atomic<uint8_t>*>(static_cast<char*>(tables) + recordBytes + blockTableBytes);
    // The leak checker looks for pointers to the slots in here too.
    __lsan_register_root_region(tables, tableBytes);
#endif
}

void cMemPool::Unreserve()
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    __lsan_unregister_root_region(records, tableBytes);
    munmap(records, tableBytes);
    records = nullptr;
    held = nullptr;
    slotBlocks = nullptr;
#endif
}

// The reserved spaces are the heap's to give back; here go the C-heap parts.
void cMemPool::Release()
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    for (int i = 0; i < slotCount; ++i)
    {
        std::free(slotBlocks[i]);
    }
#endif
    std::free(freeSlots);
    std::free(freeWords);
    freeSlots = nullptr;
    freeWords = nullptr;
    slotCount.store(0, std::memory_order_release);
    takenCount = 0;
    nextFree = 0;
    bytesInUse = 0;
    slotBytesCommitted = 0;
    heldBytesCommitted = 0;
}

void cMemPool::Grow()
{
    int oldCount = slotCount;
    int newCount = oldCount == 0 ? 1 : oldCount * 2;
    GrowBitmaps(newCount);
    GrowSlots(newCount);
    for (int i = oldCount; i < newCount; ++i)
    {
        MarkFree(i);
        held[i].store(kUnheld, std::memory_order_relaxed);
        // A record beside its block is left for its first owner to write, so the slot's page stays untouched.
#if defined(QORRIN_ADDRESS_SANITIZER)
        records[i].Write(kFree, -1, -1, 0);
#endif
    }
    slotCount.store(newCount, std::memory_order_release);
    if (nextFree >= newCount)
    {
        nextFree = 0;
    }
}

void cMemPool::GrowBitmaps(int newCount)
{
    int oldWords = WordCount(slotCount);
    int newWords = WordCount(newCount);
    freeSlots = static_cast<uint64_t*>(CheckedRealloc(freeSlots, sizeof(uint64_t) * newWords));
    std::memset(freeSlots + oldWords, 0, sizeof(uint64_t) * (newWords - oldWords));
    int oldSummary = WordCount(oldWords);
    int newSummary = WordCount(newWords);
    freeWords = static_cast<uint64_t*>(CheckedRealloc(freeWords, sizeof(uint64_t) * newSummary));
    std::memset(freeWords + oldSummary, 0, sizeof(uint64_t) * (newSummary - oldSummary));
}

#if defined(QORRIN_ADDRESS_SANITIZER)
void cMemPool::GrowSlots(int newCount)
{
    size_t elementBytes = size_t(1) << elementShift;
    for (int i = slotCount; i < newCount; ++i)
    {
        slotBlocks[i] = static_cast<char*>(CheckedRealloc(nullptr, sizeof(cMemBlockTail) + elementBytes));
        auto* tail = reinterpret_cast<cMemBlockTail*>(slotBlocks[i]);
        *tail = {heap, i, GetIndex()};
        QORRIN_POISON(tail + 1, elementBytes);
    }
}
#else
// Slots are not touched here: a page costs memory only once a block on it is used.
void cMemPool::GrowSlots(int newCount)
{
    size_t needed = size_t(newCount) * stride;
    if (needed < kHugeFromBytes)
    {
        CommitUpTo(slots, slotBytesCommitted, needed);
    }
    else
    {
        size_t before = slotBytesCommitted;
        CommitUpTo(slots, slotBytesCommitted, needed, kHugePageBytes);
        if (before % kHugePageBytes != 0)
        {
            // The huge page the small ones began: its blocks in use move onto one huge
            // page. A hint, like the one on the spans; where the kernel declines, the
            // small pages stay.
            char* start = slots + before / kHugePageBytes * kHugePageBytes;
            madvise(start, kHugePageBytes, MADV_COLLAPSE);
        }
    }
    CommitUpTo(held, heldBytesCommitted, size_t(newCount));
}
#endif

int cMemPool::FindWordWithFree(int fromWord) const
{
    int summaryCount = WordCount(WordCount(slotCount));
    for (int s = fromWord >> 6; s < summaryCount; ++s)
    {
        uint64_t bits = freeWords[s];
        if (s == fromWord >> 6)
        {
            bits &= ~uint64_t(0) << (fromWord & 63);
        }
        if (bits != 0)
        {
            return s * 64 + __builtin_ctzll(bits);
        }
    }
    return -1;
}
