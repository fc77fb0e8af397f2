#pragma once
// One size class of the tracked heap: a growing set of equal slots, each a
// header and the caller's bytes. The heap's lock guards it.
#include <cstddef>
#include <cstdint>

// GCC names AddressSanitizer builds with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QORRIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QORRIN_ADDRESS_SANITIZER 1
#endif
#endif

class cMemPool;

// Sits in front of every tracked block. 32 bytes, so the caller's bytes keep the
// 16-byte alignment of the C heap (a 20-byte header would misalign every block).
struct cMemBlockHeader
{
    cMemPool* pool;     // owning pool; null for a block served straight from the C heap
    int64_t size;       // requested bytes; -1 while free
    int32_t file;       // index into the heap's file-name table; -1 while free
    int32_t line;       // -1 while free
    uint32_t serial;    // allocation number of the block's first owner, for leak reports
    int32_t slotIndex;  // index in the pool, or in the heap's direct-block table
};
static_assert(sizeof(cMemBlockHeader) == 32, "the header keeps blocks 16-byte aligned");

class cMemPool
{
public:
    int GetElementSize() const { return elementSize; }
    int GetSlotCount() const { return slotCount; }
    int GetLiveCount() const { return liveCount; }
    int GetNextFree() const { return nextFree; }
    int64_t GetBytesInUse() const { return bytesInUse; }
    const cMemBlockHeader* GetSlot(int index) const { return SlotAt(index); }

private:
    friend class cMemHeap;

    void Init(int elementBytes);
    void Release();
    // Index of a free slot, growing the pool when none is left; it becomes next free.
    inline int GetFreeSlot();
    inline cMemBlockHeader* SlotAt(int index) const;
    // Doubles the slot count (to 1 for an empty pool).
    void Grow();
    inline void MarkUsed(int index);
    inline void MarkFree(int index);
    inline int FindFree() const;
    int FindWordWithFree(int fromWord) const;

    int elementSize = 0;
    int slotCount = 0;
    int liveCount = 0;
    int nextFree = 0;
    int64_t bytesInUse = 0;
    // Mirrors of the headers' free marks, so the circular search for a free slot
    // steps 64 slots at a time instead of reading every header on its way.
    uint64_t* freeSlots = nullptr;  // bit i: slot i is free
    uint64_t* freeWords = nullptr;  // bit w: word w of freeSlots has a free slot
    // Growth step k is one C-heap block holding slots [2^(k-1), 2^k) (step 0 holds
    // slot 0), so a slot's address follows from its index. Large steps sit on huge
    // pages, so that releasing scattered blocks does not miss the TLB.
    static constexpr int kMaxSteps = 32;
    char* steps[kMaxSteps] = {};
    int stepCount = 0;
#if defined(QORRIN_ADDRESS_SANITIZER)
    // Under the sanitizer each slot is a C-heap block of its own, with red zones between.
    cMemBlockHeader** slots = nullptr;
#endif
};

inline cMemBlockHeader* cMemPool::SlotAt(int index) const
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    return slots[index];
#else
    int step = index == 0 ? 0 : 32 - __builtin_clz(unsigned(index));
    int first = step == 0 ? 0 : 1 << (step - 1);
    size_t slotBytes = sizeof(cMemBlockHeader) + size_t(elementSize);
    return reinterpret_cast<cMemBlockHeader*>(steps[step] + size_t(index - first) * slotBytes);
#endif
}

inline void cMemPool::MarkUsed(int index)
{
    int w = index >> 6;
    uint64_t word = freeSlots[w] & ~(uint64_t(1) << (index & 63));
    freeSlots[w] = word;
    // Branch-free: which pool a request hits is as random as its size.
    freeWords[w >> 6] &= ~(uint64_t(word == 0) << (w & 63));
}

inline void cMemPool::MarkFree(int index)
{
    freeSlots[index >> 6] |= uint64_t(1) << (index & 63);
    int w = index >> 6;
    freeWords[w >> 6] |= uint64_t(1) << (w & 63);
}

// The first free slot at or after next free, wrapping to 0: the circular scan
// over the headers, done on the bitmaps. Needs a free slot to exist.
inline int cMemPool::FindFree() const
{
    int word = nextFree >> 6;
    uint64_t bits = freeSlots[word] & (~uint64_t(0) << (nextFree & 63));
    if (bits != 0)
    {
        return word * 64 + __builtin_ctzll(bits);
    }
    int found = -1;
    if (word + 1 < (slotCount + 63) / 64)
    {
        found = FindWordWithFree(word + 1);
    }
    if (found < 0)
    {
        found = FindWordWithFree(0);  // wraps; may come back to the start word's lower slots
    }
    return found * 64 + __builtin_ctzll(freeSlots[found]);
}

inline int cMemPool::GetFreeSlot()
{
    if (liveCount == slotCount)
    {
        Grow();
    }
    nextFree = FindFree();
    return nextFree;
}
