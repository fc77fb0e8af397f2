#include "source/base/cMemPool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#if defined(QORRIN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define QORRIN_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#else
#define QORRIN_POISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace
{
constexpr size_t kHugePage = size_t(2) << 20;

int WordCount(int bits)
{
    return (bits + 63) / 64;
}

void* CheckedRealloc(void* block, size_t bytes)
{
    void* result = std::realloc(block, bytes);
    if (result == nullptr && bytes > 0)
    {
        // Nothing sensible can go on without memory; say so instead of crashing later.
        std::fprintf(stderr, "Out of memory: %zu bytes for the tracked heap\n", bytes);
        std::abort();
    }
    return result;
}

[[maybe_unused]] char* AllocateStep(size_t bytes)
{
    if (bytes >= kHugePage)
    {
        size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (void* step = std::aligned_alloc(kHugePage, rounded))
        {
            madvise(step, rounded, MADV_HUGEPAGE);  // a hint; ignored where unsupported
            return static_cast<char*>(step);
        }
    }
    return static_cast<char*>(CheckedRealloc(nullptr, bytes));
}
}  // namespace

void cMemPool::Init(int elementBytes)
{
    elementSize = elementBytes;
    slotCount = 0;
    liveCount = 0;
    nextFree = 0;
    bytesInUse = 0;
    freeSlots = nullptr;
    freeWords = nullptr;
    stepCount = 0;
#if defined(QORRIN_ADDRESS_SANITIZER)
    slots = nullptr;
#endif
}

void cMemPool::Release()
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    for (int i = 0; i < slotCount; ++i)
    {
        std::free(slots[i]);
    }
    std::free(slots);
#endif
    for (int i = 0; i < stepCount; ++i)
    {
        std::free(steps[i]);
    }
    std::free(freeSlots);
    std::free(freeWords);
    Init(elementSize);
}

void cMemPool::Grow()
{
    int oldCount = slotCount;
    int newCount = oldCount == 0 ? 1 : oldCount * 2;
    int oldWords = WordCount(oldCount);
    int newWords = WordCount(newCount);
    freeSlots = static_cast<uint64_t*>(CheckedRealloc(freeSlots, sizeof(uint64_t) * newWords));
    std::memset(freeSlots + oldWords, 0, sizeof(uint64_t) * (newWords - oldWords));
    int oldSummary = WordCount(oldWords);
    int newSummary = WordCount(newWords);
    freeWords = static_cast<uint64_t*>(CheckedRealloc(freeWords, sizeof(uint64_t) * newSummary));
    std::memset(freeWords + oldSummary, 0, sizeof(uint64_t) * (newSummary - oldSummary));

    size_t slotBytes = sizeof(cMemBlockHeader) + size_t(elementSize);
#if defined(QORRIN_ADDRESS_SANITIZER)
    slots = static_cast<cMemBlockHeader**>(CheckedRealloc(slots, sizeof(cMemBlockHeader*) * newCount));
    for (int i = oldCount; i < newCount; ++i)
    {
        slots[i] = static_cast<cMemBlockHeader*>(CheckedRealloc(nullptr, slotBytes));
    }
#else
    steps[stepCount++] = AllocateStep(slotBytes * size_t(newCount - oldCount));
#endif
    for (int i = oldCount; i < newCount; ++i)
    {
        cMemBlockHeader* slot = SlotAt(i);
        slot->pool = this;
        slot->size = -1;
        slot->slotIndex = i;
        slot->file = -1;
        slot->line = -1;
        slot->serial = 0;
        QORRIN_POISON(slot + 1, size_t(elementSize));
        MarkFree(i);
    }
    slotCount = newCount;
    if (nextFree >= newCount)
    {
        nextFree = 0;
    }
}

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
