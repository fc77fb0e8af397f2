#pragma once
// One size class of the tracked heap: a growing run of equal slots, each a 16-byte
// record of its block's owner (the requested size and the file, line and serial)
// followed by the block, and beside them a dense table of one byte a slot that
// says whether an owner holds it. A release reads and writes only that byte, never
// the record or the block; an allocation writes the record, on the line its caller
// then writes. The heap's lock guards the pool; a thread cache of the heap writes
// the entries of the slots it holds without the lock.
#include <atomic>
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

class cMemHeap;

// What a slot records of its block, written on each allocation: the requested size
// and who asked for it. Sixteen bytes on a boundary of sixteen, so a record never
// spans two cache lines; it sits just before the block (under the sanitizer, in a
// table of its own). Only allocations write it and only reports and reallocation
// read it: a release leaves it alone, so a record is stale while its slot's in-use
// byte is clear. A thread that holds a slot in its cache writes the record without
// the heap's lock while a report may read it under it, so the words are atomic: two
// of them, each written whole, so an allocation stores the record with two moves
// built in registers instead of four.
struct alignas(16) cMemSlotRecord
{
    std::atomic<uint64_t> sizeAndFile;    // requested bytes (the largest class is 64 MiB), then the file index
    std::atomic<uint64_t> lineAndSerial;  // source line, then the allocation number of the block's first owner

    void Write(int32_t size, int32_t file, int32_t line, uint32_t serial)
    {
        WriteShifted(uint32_t(size), uint64_t(uint32_t(file)) << 32, line, serial);
    }
    // The same with the file index already in the upper word, as a thread cache keeps it.
    void WriteShifted(uint32_t size, uint64_t fileBits, int32_t line, uint32_t serial)
    {
        sizeAndFile.store(size | fileBits, std::memory_order_relaxed);
        lineAndSerial.store(uint32_t(line) | uint64_t(serial) << 32, std::memory_order_relaxed);
    }
    int32_t Size() const { return int32_t(uint32_t(sizeAndFile.load(std::memory_order_relaxed))); }
    int32_t File() const { return int32_t(uint32_t(sizeAndFile.load(std::memory_order_relaxed) >> 32)); }
    int32_t Line() const { return int32_t(uint32_t(lineAndSerial.load(std::memory_order_relaxed))); }
    uint32_t Serial() const { return uint32_t(lineAndSerial.load(std::memory_order_relaxed) >> 32); }
};
static_assert(sizeof(cMemSlotRecord) == 16, "a record is four words");

// Sits just before a block whose place does not tell who owns it: blocks from the
// C heap (above the largest class, or of a class out of space), and under the
// address sanitizer every block. 16 bytes, so the caller's bytes keep the 16-byte
// alignment of the C heap.
struct cMemBlockTail
{
    cMemHeap* heap;
    int32_t index;  // slot in the pool, or entry in the heap's direct-block table
    int32_t pool;   // -1 for a block served straight from the C heap
};
static_assert(sizeof(cMemBlockTail) == 16, "the tail keeps blocks 16-byte aligned");

// Its first cache line holds what the lock-free paths read; the second what the lock guards.
class alignas(64) cMemPool
{
public:
    // The size GetSize reports while the slot is free, in the pool or in a thread
    // cache. The record's serial stays: it names the last owner.
    static constexpr int32_t kFree = -1;
    // A slot's in-use byte.
    static constexpr uint8_t kHeld = 1;
    static constexpr uint8_t kUnheld = 0;
    // Pool i's blocks are 2^(kSmallestShift + i) bytes.
    static constexpr int kSmallestShift = 5;
#if defined(QORRIN_ADDRESS_SANITIZER)
    static constexpr size_t kRecordBytes = 0;  // the records have a table of their own
#else
    static constexpr size_t kRecordBytes = sizeof(cMemSlotRecord);
#endif
    // Bytes from one slot to the next: the record and the block.
    static constexpr size_t SlotStride(size_t poolIndex)
    {
        return (size_t(1) << (kSmallestShift + poolIndex)) + kRecordBytes;
    }

    int GetElementSize() const { return 1 << elementShift; }
    int GetIndex() const { return elementShift - kSmallestShift; }
    int GetSlotCount() const { return slotCount.load(std::memory_order_acquire); }
    int GetNextFree() const { return nextFree; }
    int64_t GetBytesInUse() const { return bytesInUse; }
    bool IsFree(int index) const { return (freeSlots[index >> 6] >> (index & 63)) & 1; }
    // In use by an owner: marked used and not held free by a thread cache.
    bool IsLive(int index) const { return !IsFree(index) && IsInUse(index); }
    // Requested bytes of the slot's block (the largest class is 64 MiB), or kFree.
    int32_t GetSize(int index) const
    {
        return IsInUse(index) ? GetRecord(index).Size() : kFree;
    }
    // Reading the byte acquires the record its owner wrote before it.
    bool IsInUse(int index) const { return held[index].load(std::memory_order_acquire) == kHeld; }
    const cMemSlotRecord& GetRecord(size_t index) const { return const_cast<cMemPool*>(this)->RecordAt(index); }
    char* GetBlock(size_t index) const;
    // What SlotAt gives for an offset where no block starts.
    static constexpr size_t kNoSlot = SIZE_MAX;
    // The slot whose block starts offset bytes into the pool's span, or kNoSlot where
    // none does: offset is the block's less the span's start. A caller still compares
    // with the slot count.
    size_t SlotAt(size_t offset) const { return SlotFromOffset(offset, strideReciprocal); }
    // The same for a pool with the given reciprocal of its stride, as StrideReciprocal makes it.
    static inline size_t SlotFromOffset(size_t offset, uint64_t reciprocal);
    // The same for the distance from the pool's first block.
    static inline size_t SlotFromFirstBlock(size_t fromFirst, uint64_t reciprocal);
    // 2^64 / stride, rounded up (exact for a power of two).
    static constexpr uint64_t StrideReciprocal(size_t poolIndex) { return UINT64_MAX / SlotStride(poolIndex) + 1; }

private:
    friend class cMemHeap;

    // The spaces are reserved address space that the pool commits as it grows
    // (null under the sanitizer: there slots and tables come from the C heap).
    struct cSpaces
    {
        char* slots;
        cMemSlotRecord* records;
        std::atomic<uint8_t>* held;
        int64_t slotLimit;  // slots the spaces can hold
    };
    void Init(cMemHeap* owner, int poolIndex, const cSpaces& spaces);
    void Release();
    void Unreserve();  // gives back what Init reserved; the heap's own spans are the heap's
    // Whether the reserved spaces hold twice the slots (1 for an empty pool).
    bool CanGrow() const { return (slotCount == 0 ? 1 : int64_t(slotCount) * 2) <= slotLimit; }
    // Doubles the slot count (to 1 for an empty pool). Needs CanGrow.
    void Grow();
    void GrowBitmaps(int newCount);
    void GrowSlots(int newCount);
    // The owner's record first, then the in-use byte, which releases it to a reader of the byte.
    void Record(size_t index, int32_t size, int32_t file, int32_t line, uint32_t serial)
    {
        RecordAt(index).Write(size, file, line, serial);
        held[index].store(kHeld, std::memory_order_release);
    }
    // The same for a block whose address the caller has: its record is just in front of it.
    void RecordBlock(char* block, size_t index, uint32_t size, uint64_t fileBits, int32_t line, uint32_t serial)
    {
        RecordOf(block, index).WriteShifted(size, fileBits, line, serial);
        held[index].store(kHeld, std::memory_order_release);
    }
    inline cMemSlotRecord& RecordOf(char* block, size_t index);
#if !defined(QORRIN_ADDRESS_SANITIZER)
    // The record of a block: just in front of it.
    static cMemSlotRecord& RecordBefore(char* block) { return *reinterpret_cast<cMemSlotRecord*>(block - kRecordBytes); }
#endif
    inline cMemSlotRecord& RecordAt(size_t index);
    inline void MarkUsed(int index);
    inline void MarkFree(int index);
    // Takes the free slots of first's bitmap word from first on (first is free), in
    // order and at most most of them, into out, marking them used; returns how many.
    // The circular scan goes on after the last.
    inline int TakeFromWord(int first, int most, int* out);
    // The first free slot at or after next free, wrapping to 0. Needs a free slot to exist.
    inline int FindFree() const;
    // The same when it lies in next free's word of the bitmap or the next; -1 when the search goes further.
    inline int FindFreeNear() const;
    int FindWordWithFree(int fromWord) const;

    // The first cache line: what every release and allocation of a thread cache reads
    // without the lock, changed only when the pool grows, so threads share it unhindered.
    // Written under the lock after the slots and records exist.
    std::atomic<int> slotCount{0};
    int elementShift = 5;
    // These stay put for the life of the heap, so a release may find a slot's record
    // before, or without, taking the lock.
    cMemSlotRecord* records = nullptr;  // only under the sanitizer
    std::atomic<uint8_t>* held = nullptr;  // kHeld while an owner holds the slot
    char* slots = nullptr;  // slot i is at slots + i * stride: its record, then its block
    size_t stride = 0;
    uint64_t strideReciprocal = 0;  // divides an offset by the stride with a multiply

    // What the lock guards, on a line of its own: refills and flushes write it.
    alignas(64) int takenCount = 0;  // slots marked used: in use, or held by a thread cache
    int nextFree = 0;
    int64_t bytesInUse = 0;
    // Mirrors of which slots are free, so the circular search for a free slot
    // steps 64 slots at a time. A slot is free exactly when its bit is set.
    uint64_t* freeSlots = nullptr;  // bit i: slot i is free
    uint64_t* freeWords = nullptr;  // bit w: word w of freeSlots has a free slot

    size_t slotBytesCommitted = 0;
    size_t heldBytesCommitted = 0;
    int64_t slotLimit = 0;
    cMemHeap* heap = nullptr;  // the pool's index follows from its element size
#if defined(QORRIN_ADDRESS_SANITIZER)
    // Under the sanitizer each slot is a C-heap block of its own, with red zones between;
    // the tables of those blocks and of the records are reserved once,
    // so they never move under a thread cache that reads them without the lock.
    char** slotBlocks = nullptr;
    size_t tableBytes = 0;
#endif
};

inline char* cMemPool::GetBlock(size_t index) const
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    return slotBlocks[index] + sizeof(cMemBlockTail);
#else
    return slots + index * stride + kRecordBytes;
#endif
}

inline cMemSlotRecord& cMemPool::RecordAt(size_t index)
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    return records[index];
#else
    return *reinterpret_cast<cMemSlotRecord*>(slots + index * stride);
#endif
}

inline cMemSlotRecord& cMemPool::RecordOf([[maybe_unused]] char* block, [[maybe_unused]] size_t index)
{
#if defined(QORRIN_ADDRESS_SANITIZER)
    return records[index];
#else
    return *reinterpret_cast<cMemSlotRecord*>(block - kRecordBytes);
#endif
}

// One multiply gives both the quotient and whether the division was exact: with
// reciprocal * stride = 2^64 + e (0 <= e < stride), an offset q * stride + r gives
// q in the high word and q * e + r * reciprocal in the low one, which is below the
// reciprocal exactly when r is 0. Exact for every offset inside a span (below 2^36)
// and stride below 2^28, where neither word overflows. Branch-free: a release takes it.
inline size_t cMemPool::SlotFromOffset(size_t offset, uint64_t reciprocal)
{
    // Wraps for an offset before the first block: no slot of the pool.
    return SlotFromFirstBlock(offset - kRecordBytes, reciprocal);
}

inline size_t cMemPool::SlotFromFirstBlock(size_t fromFirst, uint64_t reciprocal)
{
    unsigned __int128 product = (unsigned __int128)fromFirst * reciprocal;
    size_t slot = size_t(product >> 64);
    return uint64_t(product) < reciprocal ? slot : kNoSlot;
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
    freeWords[index >> 12] |= uint64_t(1) << ((index >> 6) & 63);
}

inline int cMemPool::TakeFromWord(int first, int most, int* out)
{
    const int w = first >> 6;
    uint64_t bits = freeSlots[w] & (~uint64_t(0) << (first & 63));
    uint64_t taken = 0;
    int count = 0;
    for (; bits != 0 && count < most; ++count)
    {
        uint64_t lowest = bits & (~bits + 1);
        out[count] = w * 64 + __builtin_ctzll(bits);
        taken |= lowest;
        bits ^= lowest;
    }
    uint64_t word = freeSlots[w] & ~taken;
    freeSlots[w] = word;
    freeWords[w >> 6] &= ~(uint64_t(word == 0) << (w & 63));
    takenCount += count;
    nextFree = out[count - 1];
    return count;
}

inline int cMemPool::FindFreeNear() const
{
    if (slotCount == 0)
    {
        return -1;
    }
    int word = nextFree >> 6;
    uint64_t bits = freeSlots[word] & (~uint64_t(0) << (nextFree & 63));
    if (bits != 0)
    {
        return word * 64 + __builtin_ctzll(bits);
    }
    // The next word is the scan's next step, unless it wraps.
    if ((word + 1) * 64 < slotCount && freeSlots[word + 1] != 0)
    {
        return (word + 1) * 64 + __builtin_ctzll(freeSlots[word + 1]);
    }
    return -1;
}

// The circular scan over the slots, done on the bitmaps.
inline int cMemPool::FindFree() const
{
    int near = FindFreeNear();
    if (near >= 0)
    {
        return near;
    }
    int word = nextFree >> 6;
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

#if !defined(QORRIN_ADDRESS_SANITIZER)
// Two lines: a pool's place in the heap's table is then its index shifted, with no multiply.
static_assert(sizeof(cMemPool) == 128, "a pool is two cache lines");
#endif
