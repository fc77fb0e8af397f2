#pragma once
// One size class of the tracked heap: a growing set of equal slots, each a
// C-heap block of a header and the caller's bytes. The heap's lock guards it.
#include <cstddef>
#include <cstdint>

class cMemPool;

// Sits in front of every tracked block. 32 bytes, so the caller's bytes keep the
// 16-byte alignment of the C heap (a 20-byte header would misalign every block).
struct cMemBlockHeader
{
    cMemPool* pool;     // owning pool; null for a block served straight from the C heap
    int64_t size;       // requested bytes; -1 while free
    int32_t slotIndex;  // index in the pool's slots, or in the heap's direct-block table
    int32_t file;       // index into the heap's file-name table; -1 while free
    int32_t line;       // -1 while free
    uint32_t serial;    // allocation number of the block's first owner, for leak reports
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
    const cMemBlockHeader* GetSlot(int index) const { return slots[index]; }

private:
    friend class cMemHeap;

    void Init(int slotBytes);
    void Release();
    cMemBlockHeader* GetFreeSlot();
    void Grow(int newCount);
    void MarkUsed(int index);
    void MarkFree(int index);
    int FindFree() const;
    int FindWordWithFree(int fromWord) const;

    int elementSize = 0;
    int slotCount = 0;
    int liveCount = 0;
    int nextFree = 0;
    cMemBlockHeader** slots = nullptr;
    int64_t bytesInUse = 0;
    // Mirrors of the headers' free marks, so the circular search for a free slot
    // steps 64 slots at a time instead of reading every header on its way.
    uint64_t* freeSlots = nullptr;  // bit i: slot i is free
    uint64_t* freeWords = nullptr;  // bit w: word w of freeSlots has a free slot
};
