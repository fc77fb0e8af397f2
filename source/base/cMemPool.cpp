#include "source/base/cMemPool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QORRIN_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#else
#define QORRIN_POISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace
{
int WordCount(int slots)
{
    return (slots + 63) / 64;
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
}  // namespace

void cMemPool::Init(int slotBytes)
{
    elementSize = slotBytes;
    slotCount = 0;
    liveCount = 0;
    nextFree = 0;
    slots = nullptr;
    bytesInUse = 0;
    freeSlots = nullptr;
    freeWords = nullptr;
}

void cMemPool::Release()
{
    for (int i = 0; i < slotCount; ++i)
    {
        std::free(slots[i]);
    }
    std::free(slots);
    std::free(freeSlots);
    std::free(freeWords);
    Init(elementSize);
}

void cMemPool::Grow(int newCount)
{
    int oldCount = slotCount;
    slots = static_cast<cMemBlockHeader**>(CheckedRealloc(slots, sizeof(cMemBlockHeader*) * newCount));
    int oldWords = WordCount(oldCount);
    int newWords = WordCount(newCount);
    freeSlots = static_cast<uint64_t*>(CheckedRealloc(freeSlots, sizeof(uint64_t) * newWords));
    std::memset(freeSlots + oldWords, 0, sizeof(uint64_t) * (newWords - oldWords));
    int oldSummary = WordCount(oldWords);
    int newSummary = WordCount(newWords);
    freeWords = static_cast<uint64_t*>(CheckedRealloc(freeWords, sizeof(uint64_t) * newSummary));
    std::memset(freeWords + oldSummary, 0, sizeof(uint64_t) * (newSummary - oldSummary));

    for (int i = oldCount; i < newCount; ++i)
    {
        auto* slot = static_cast<cMemBlockHeader*>(CheckedRealloc(nullptr, sizeof(cMemBlockHeader) + elementSize));
        slot->pool = this;
        slot->size = -1;
        slot->slotIndex = i;
        slot->file = -1;
        slot->line = -1;
        slot->serial = 0;
        QORRIN_POISON(slot + 1, elementSize);
        slots[i] = slot;
        MarkFree(i);
    }
    slotCount = newCount;
    if (nextFree >= newCount)
    {
        nextFree = 0;
    }
}

void cMemPool::MarkUsed(int index)
{
    uint64_t& word = freeSlots[index >> 6];
    word &= ~(uint64_t(1) << (index & 63));
    if (word == 0)
    {
        int w = index >> 6;
        freeWords[w >> 6] &= ~(uint64_t(1) << (w & 63));
    }
}

void cMemPool::MarkFree(int index)
{
    freeSlots[index >> 6] |= uint64_t(1) << (index & 63);
    int w = index >> 6;
    freeWords[w >> 6] |= uint64_t(1) << (w & 63);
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

// The first free slot at or after next free, wrapping to 0: the circular scan
// over the headers, done on the bitmaps. Needs a free slot to exist.
int cMemPool::FindFree() const
{
    int word = nextFree >> 6;
    uint64_t bits = freeSlots[word] & (~uint64_t(0) << (nextFree & 63));
    if (bits != 0)
    {
        return word * 64 + __builtin_ctzll(bits);
    }
    int found = -1;
    if (word + 1 < WordCount(slotCount))
    {
        found = FindWordWithFree(word + 1);
    }
    if (found < 0)
    {
        found = FindWordWithFree(0);  // wraps; may come back to the start word's lower slots
    }
    return found * 64 + __builtin_ctzll(freeSlots[found]);
}

cMemBlockHeader* cMemPool::GetFreeSlot()
{
    if (liveCount == slotCount)
    {
        Grow(slotCount == 0 ? 1 : slotCount * 2);
    }
    nextFree = FindFree();
    return slots[nextFree];
}
