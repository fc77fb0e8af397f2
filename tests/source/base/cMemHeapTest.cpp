#include "source/base/cMemHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "source/base/cMemThreadCache.h"
#include "source/base/cTracked.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
constexpr size_t kMiB = size_t(1) << 20;

class cMemHeapTest : public ::testing::Test
{
protected:
    std::unique_ptr<cMemHeap> heap = std::make_unique<cMemHeap>();

    int SlotOf(void* block) { return cMemHeap::GetHeader(block).slotIndex; }
};

TEST_F(cMemHeapTest, RequestsGoToTheirSizeClass)
{
    struct Case
    {
        size_t size;
        int pool;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {32, 0}, {33, 1}, {64, 1}, {65, 2}, {32 * kMiB, 20},
                          {32 * kMiB + 1, 21}, {64 * kMiB, 21}, {64 * kMiB + 1, -1}, {256 * kMiB, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(cMemHeap::PoolIndexFor(c.size), c.pool);
    }
    for (size_t size : {size_t(0), size_t(1), size_t(32), size_t(33), 64 * kMiB})
    {
        SCOPED_TRACE(size);
        int pool = cMemHeap::PoolIndexFor(size);
        void* block = heap->Alloc(size, "pool.cpp", 1);
        EXPECT_EQ(heap->GetPoolLiveCount(pool), 1);
        EXPECT_EQ(heap->GetPoolBytesInUse(pool), int64_t(size));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        std::memset(block, 0xAB, size);  // the whole request is usable
        heap->Free(block);
        EXPECT_EQ(heap->GetPoolLiveCount(pool), 0);
        EXPECT_EQ(heap->GetPoolBytesInUse(pool), 0);
    }
    EXPECT_EQ(heap->GetDirectCount(), 0);
}

// Blocks of every class up to 1 MiB, filled to their last byte side by side, leave
// every record intact in both kinds of heap, the leak report lists them all in the
// order they were made, and a pointer into a block is not taken for a block.
TEST(cMemHeapSlotTest, BlocksFilledToTheEndOfTheirClassKeepEveryRecord)
{
    for (cMemCaching caching : {cMemCaching::kNone, cMemCaching::kPerThread})
    {
        SCOPED_TRACE(caching == cMemCaching::kNone ? "no caches" : "thread caches");
        cMemHeap heap(caching);
        struct cMade
        {
            unsigned char* block;
            size_t size;
            int pool;
            unsigned char fill;
        };
        std::vector<cMade> made;
        uint32_t mark = heap.Mark();
        for (int pool = 0; (cMemHeap::kSmallestBlock << pool) <= kMiB; ++pool)
        {
            size_t size = cMemHeap::kSmallestBlock << pool;  // the whole slot of the class
            ASSERT_EQ(cMemHeap::PoolIndexFor(size), pool);
            for (int copy = 0; copy < 3; ++copy)
            {
                auto fill = static_cast<unsigned char>(0xFF - pool * 3 - copy);
                auto* block = static_cast<unsigned char*>(heap.Alloc(size, "slot.cpp", pool * 3 + copy));
                std::memset(block, fill, size);
                made.push_back({block, size, pool, fill});
            }
        }
        int64_t bytes = 0;
        for (size_t i = 0; i < made.size(); ++i)
        {
            const cMade& entry = made[i];
            SCOPED_TRACE(entry.size);
            cMemBlockHeader header = cMemHeap::GetHeader(entry.block);
            EXPECT_EQ(header.pool, entry.pool);
            EXPECT_EQ(header.size, int64_t(entry.size));
            EXPECT_EQ(header.line, int(i));
            EXPECT_EQ(entry.block[0], entry.fill);
            EXPECT_EQ(entry.block[entry.size - 1], entry.fill);
            bytes += int64_t(entry.size);
        }
        EXPECT_EQ(heap.GetBytesInUse(), bytes);
        // The leak report reads the same records, in the order the blocks were made.
        std::vector<cMemBlockInfo> listed(made.size());
        ASSERT_EQ(heap.GetLiveBlocksSince(mark, listed.data(), int(listed.size())), int(made.size()));
        for (size_t i = 0; i < made.size(); ++i)
        {
            EXPECT_EQ(listed[i].block, made[i].block);
            EXPECT_EQ(listed[i].line, int(i));
            EXPECT_STREQ(listed[i].file, "slot.cpp");
        }

        // Nor are the bytes just before a block, where a heap might keep what it knows.
        ::testing::internal::CaptureStderr();
        for (size_t i = 1; i < made.size(); i += 4)
        {
            heap.Free(made[i].block + 16);
            heap.Free(made[i].block + made[i].size - 16);
            heap.Free(made[i].block - 16);
            heap.Free(made[i].block - 8);
        }
        std::string report = ::testing::internal::GetCapturedStderr();
        int64_t strangers = 4 * int64_t((made.size() + 2) / 4);
        EXPECT_EQ(heap.GetRefusedFreeCount(), strangers);
        EXPECT_NE(report.find("no block of this heap"), std::string::npos) << report;
        EXPECT_EQ(heap.GetLiveCount(), int64_t(made.size()));
        for (const cMade& entry : made)
        {
            heap.Free(entry.block);
        }
        // A free slot's record says so, whether the slot sits in the pool or in a cache.
        for (const cMade& entry : made)
        {
            EXPECT_EQ(cMemHeap::GetHeader(entry.block).size, -1);
        }
        EXPECT_EQ(heap.GetLiveCount(), 0);
        EXPECT_EQ(heap.GetBytesInUse(), 0);
    }
}

TEST_F(cMemHeapTest, RequestsAboveTheLargestClassComeStraightFromTheCHeap)
{
    const size_t texture = 256 * kMiB;  // an 8192 x 8192 ARGB texture
    void* block = heap->Alloc(texture, "texture.cpp", 7);
    ASSERT_NE(block, nullptr);
    static_cast<char*>(block)[texture - 1] = 1;
    EXPECT_EQ(heap->GetDirectCount(), 1);
    EXPECT_EQ(heap->GetDirectBytes(), int64_t(texture));
    EXPECT_EQ(heap->GetLiveCount(), 1);
    for (int pool = 0; pool < cMemHeap::kPoolCount; ++pool)
    {
        EXPECT_EQ(heap->GetPoolSlotCount(pool), 0);
    }

    // Growing within the block keeps it; shrinking into a class keeps it as well.
    EXPECT_EQ(heap->Realloc(block, texture - 10, "texture.cpp", 8), block);
    EXPECT_EQ(heap->GetDirectBytes(), int64_t(texture - 10));
    // A pooled block that outgrows the largest class moves out of the pools.
    void* grown = heap->Realloc(heap->Alloc(100, "grow.cpp", 1), 65 * kMiB, "grow.cpp", 2);
    EXPECT_EQ(heap->GetDirectCount(), 2);
    EXPECT_EQ(heap->GetPoolLiveCount(2), 0);

    heap->Free(block);
    heap->Free(grown);
    EXPECT_EQ(heap->GetDirectCount(), 0);
    EXPECT_EQ(heap->GetDirectBytes(), 0);
    EXPECT_EQ(heap->GetLiveCount(), 0);
}

// A pool that grows to a megabyte goes on in whole huge pages and has the
// small pages it began on gathered into one: the blocks in use there keep their bytes
// and records, and so do those made after.
TEST(cMemHeapSlotTest, BlocksKeepTheirBytesAsTheirPoolMovesOntoHugePages)
{
    const size_t size = 100;
    const int count = 12000;  // 1.5 MiB of 128-byte slots: the pool reaches the mark and grows once more
    for (cMemCaching caching : {cMemCaching::kNone, cMemCaching::kPerThread})
    {
        SCOPED_TRACE(caching == cMemCaching::kNone ? "no caches" : "thread caches");
        cMemHeap heap(caching);
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < count; ++i)
        {
            auto* block = static_cast<unsigned char*>(heap.Alloc(size, "huge.cpp", i));
            std::memset(block, i & 0xFF, size);
            blocks.push_back(block);
        }
        ASSERT_GE(heap.GetPoolSlotCount(cMemHeap::PoolIndexFor(size)), count);
        for (int i = 0; i < count; ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_EQ(blocks[size_t(i)][0], i & 0xFF);
            ASSERT_EQ(blocks[size_t(i)][size - 1], i & 0xFF);
            cMemBlockHeader header = cMemHeap::GetHeader(blocks[size_t(i)]);
            ASSERT_EQ(header.line, i);
            ASSERT_EQ(header.size, int64_t(size));
        }
        for (unsigned char* block : blocks)
        {
            heap.Free(block);
        }
        EXPECT_EQ(heap.GetLiveCount(), 0);
        EXPECT_EQ(heap.GetRefusedFreeCount(), 0);
    }
}

// A block's slot is worked out from its address alone: over whole grown pools of
// small and large classes, in both kinds of heap, every block maps back to a slot
// of its own and to its own record, and the bytes just before a block are no block.
TEST(cMemHeapSlotTest, EveryBlockOfAGrownPoolIsFoundFromItsAddress)
{
    struct Case
    {
        size_t size;
        int count;
    };
    const Case cases[] = {{1, 4096}, {48, 4096}, {512, 2048}, {3000, 513}, {32 * 1024, 64}, {200 * 1024, 9}};
    for (cMemCaching caching : {cMemCaching::kNone, cMemCaching::kPerThread})
    {
        cMemHeap heap(caching);
        for (const Case& test : cases)
        {
            SCOPED_TRACE(testing::Message() << test.size << " bytes, "
                                            << (caching == cMemCaching::kNone ? "no caches" : "thread caches"));
            std::vector<char*> blocks;
            for (int i = 0; i < test.count; ++i)
            {
                blocks.push_back(static_cast<char*>(heap.Alloc(test.size, "slots.cpp", i)));
            }
            std::vector<int> slots;
            for (int i = 0; i < test.count; ++i)
            {
                cMemBlockHeader header = cMemHeap::GetHeader(blocks[size_t(i)]);
                EXPECT_EQ(header.pool, cMemHeap::PoolIndexFor(test.size));
                EXPECT_EQ(header.line, i);
                EXPECT_EQ(header.size, int64_t(test.size));
                slots.push_back(header.slotIndex);
                if (header.slotIndex > 0)  // the first slot's bytes before it may lie outside the heap
                {
                    EXPECT_EQ(cMemHeap::GetHeader(blocks[size_t(i)] - 16).pool, -1);
                }
            }
            std::sort(slots.begin(), slots.end());
            EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end()) << "two blocks share a slot";
            for (char* block : blocks)
            {
                heap.Free(block);
            }
            EXPECT_EQ(heap.GetRefusedFreeCount(), 0);
            EXPECT_EQ(heap.GetLiveCount(), 0);
        }
    }
}

// A slot is found from an offset by multiplying with the stride's reciprocal instead of
// dividing, and the same product tells whether a block starts there. It must be exact
// out to the last slot of the widest span, in every class, and an offset that is no
// block's start must name no slot at all.
TEST(cMemHeapSlotTest, TheSlotOfAnOffsetIsExactToTheEndOfTheWidestSpan)
{
    const size_t widestSpan = size_t(1) << 35;
    for (size_t pool = 0; pool < size_t(cMemHeap::kPoolCount); ++pool)
    {
        SCOPED_TRACE(pool);
        const size_t stride = cMemPool::SlotStride(pool);
        const uint64_t reciprocal = cMemPool::StrideReciprocal(pool);
        const size_t last = std::min(widestSpan / stride, size_t(1) << 30) - 1;
        for (size_t slot : {size_t(0), size_t(1), size_t(2), last / 3, last / 2 + 1, last - 1, last})
        {
            const size_t start = slot * stride + cMemPool::kRecordBytes;
            EXPECT_EQ(cMemPool::SlotFromOffset(start, reciprocal), slot);
            for (size_t inside : {size_t(1), size_t(8), size_t(16), stride - 16, stride - 1})
            {
                EXPECT_EQ(cMemPool::SlotFromOffset(start + inside, reciprocal), cMemPool::kNoSlot)
                    << "slot " << slot << " + " << inside;
            }
            // Every offset near the start, against a true division.
            for (size_t offset = start - std::min(start, size_t(40)); offset < start + 40; ++offset)
            {
                const size_t fromFirst = offset - cMemPool::kRecordBytes;
                const bool starts = offset >= cMemPool::kRecordBytes && fromFirst % stride == 0;
                EXPECT_EQ(cMemPool::SlotFromOffset(offset, reciprocal), starts ? fromFirst / stride : cMemPool::kNoSlot)
                    << "offset " << offset;
            }
        }
        if (cMemPool::kRecordBytes > 0)
        {
            // The first slot's record, before the first block: no slot of the pool.
            EXPECT_EQ(cMemPool::SlotFromOffset(0, reciprocal), cMemPool::kNoSlot);
            EXPECT_EQ(cMemPool::SlotFromOffset(cMemPool::kRecordBytes - 1, reciprocal), cMemPool::kNoSlot);
        }
    }
}

TEST_F(cMemHeapTest, PoolsGrowByDoublingAndReuseFreedSlots)
{
    void* first = heap->Alloc(10, "grow.cpp", 1);
    EXPECT_EQ(heap->GetPoolSlotCount(0), 1);
    void* second = heap->Alloc(10, "grow.cpp", 2);
    EXPECT_EQ(heap->GetPoolSlotCount(0), 2);
    void* third = heap->Alloc(10, "grow.cpp", 3);
    EXPECT_EQ(heap->GetPoolSlotCount(0), 4);
    EXPECT_EQ(heap->GetPoolLiveCount(0), 3);

    void* fourth = heap->Alloc(10, "grow.cpp", 4);
    EXPECT_EQ(heap->GetPoolSlotCount(0), 4);

    heap->Free(second);
    void* again = heap->Alloc(20, "grow.cpp", 5);
    EXPECT_EQ(again, second);
    EXPECT_EQ(heap->GetPoolSlotCount(0), 4);
    heap->Free(fourth);

    heap->Free(third);
    heap->Free(third);  // a double free changes nothing
    EXPECT_EQ(heap->GetPoolLiveCount(0), 2);
    EXPECT_EQ(heap->GetPoolBytesInUse(0), 30);
    heap->Free(nullptr);
    heap->Free(first);
    heap->Free(again);
    EXPECT_EQ(heap->GetLiveCount(), 0);
}

// The free-slot search is a circular scan from the last slot found or freed; the
// pool's bitmaps must pick exactly the slot that scan over the headers would pick.
TEST_F(cMemHeapTest, FreeSlotSearchMatchesTheCircularScan)
{
    std::vector<bool> used;
    int nextFree = 0;
    std::vector<void*> live;
    std::mt19937 random(12345);
    for (int step = 0; step < 20000; ++step)
    {
        bool allocate = live.empty() || random() % 100 < 55;
        if (allocate)
        {
            int liveCount = int(live.size());
            if (liveCount == int(used.size()))
            {
                used.resize(used.empty() ? 1 : used.size() * 2, false);
                if (nextFree >= int(used.size()))
                {
                    nextFree = 0;
                }
            }
            while (used[nextFree])
            {
                nextFree = (nextFree + 1) % int(used.size());
            }
            used[nextFree] = true;
            void* block = heap->Alloc(24, "scan.cpp", step);
            ASSERT_EQ(SlotOf(block), nextFree) << "step " << step;
            ASSERT_EQ(heap->GetPoolSlotCount(0), int(used.size()));
            live.push_back(block);
        }
        else
        {
            size_t which = random() % live.size();
            nextFree = SlotOf(live[which]);
            used[nextFree] = false;
            heap->Free(live[which]);
            live[which] = live.back();
            live.pop_back();
        }
    }
    EXPECT_EQ(heap->GetPoolNextFree(0), nextFree);
    for (void* block : live)
    {
        heap->Free(block);
    }
}

TEST_F(cMemHeapTest, ReallocMovesOnlyToALargerClass)
{
    char* block = static_cast<char*>(heap->Alloc(41, "realloc.cpp", 1));
    for (int i = 0; i < 41; ++i)
    {
        block[i] = char(i);
    }
    EXPECT_EQ(heap->Realloc(block, 50, "realloc.cpp", 2), block);
    EXPECT_EQ(cMemHeap::GetRecordedSize(block), 50);
    EXPECT_EQ(heap->GetPoolBytesInUse(1), 50);
    for (int i = 41; i < 50; ++i)
    {
        block[i] = char(i);
    }

    char* moved = static_cast<char*>(heap->Realloc(block, 65, "realloc.cpp", 3));
    EXPECT_NE(moved, block);
    EXPECT_EQ(heap->GetPoolLiveCount(1), 0);
    EXPECT_EQ(heap->GetPoolLiveCount(2), 1);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(moved[i], char(i));
    }
    EXPECT_EQ(cMemHeap::GetRecordedSize(block), -1);  // the old slot is free

    EXPECT_EQ(heap->Realloc(moved, 10, "realloc.cpp", 4), moved);
    EXPECT_EQ(cMemHeap::GetRecordedSize(moved), 10);
    EXPECT_EQ(cMemHeap::GetHeader(moved).line, 4);
    EXPECT_EQ(heap->GetPoolBytesInUse(2), 10);

    void* fresh = heap->Realloc(nullptr, 5, "realloc.cpp", 5);
    EXPECT_EQ(heap->GetPoolLiveCount(0), 1);
    heap->Free(fresh);
    heap->Free(moved);
}

TEST_F(cMemHeapTest, FileTableHoldsTheFirst256Names)
{
    for (int i = 0; i < cMemHeap::kFileTableSize; ++i)
    {
        std::string name = "file" + std::to_string(i) + ".cpp";
        ASSERT_EQ(heap->InternFileName(name.c_str()), i);
    }
    // A name seen before is found again through a different pointer.
    std::string copy = "file17.cpp";
    EXPECT_EQ(heap->InternFileName(copy.c_str()), 17);

    void* block = heap->Alloc(8, "the257th.cpp", 12);
    EXPECT_EQ(cMemHeap::GetHeader(block).file, cMemHeap::kFileTableFull);
    EXPECT_EQ(heap->GetFileCount(), cMemHeap::kFileTableSize);
    cMemBlockInfo info{};
    ASSERT_EQ(heap->GetLiveBlocksSince(0, &info, 1), 1);
    EXPECT_STREQ(info.file, "?");
    EXPECT_EQ(info.line, 12);
    heap->Free(block);
}

TEST_F(cMemHeapTest, LongFileNamesMatchTheirOwnEntry)
{
    std::string longName(400, 'x');
    longName += "/deep.cpp";
    int index = heap->InternFileName(longName.c_str());
    std::string again = longName;
    EXPECT_EQ(heap->InternFileName(again.c_str()), index);
    EXPECT_EQ(std::strlen(heap->GetFileName(index)), size_t(cMemHeap::kFileNameBytes - 1));
    EXPECT_EQ(heap->InternFileName("short.cpp"), index + 1);
}

TEST_F(cMemHeapTest, LeakListNamesTheBlocksMadeSinceAMark)
{
    void* before = heap->Alloc(100, "old.cpp", 1);
    uint32_t mark = heap->Mark();
    void* grown = heap->Realloc(before, 1000, "old.cpp", 2);  // growing is not a new block
    void* leaked = heap->Alloc(7, "new.cpp", 33);
    void* freed = heap->Alloc(9, "new.cpp", 34);
    heap->Free(freed);

    cMemBlockInfo blocks[4];
    ASSERT_EQ(heap->GetLiveBlocksSince(mark, blocks, 4), 1);
    EXPECT_EQ(blocks[0].block, leaked);
    EXPECT_STREQ(blocks[0].file, "new.cpp");
    EXPECT_EQ(blocks[0].line, 33);
    EXPECT_EQ(blocks[0].size, 7);
    EXPECT_EQ(blocks[0].pool, 0);

    cHeapLeakCheck check(*heap);
    void* late = heap->Alloc(1, "late.cpp", 5);
    EXPECT_EQ(check.CountLeaks(), 1);
    EXPECT_NE(check.Describe().find("late.cpp:5"), std::string::npos);
    heap->Free(late);
    EXPECT_TRUE(check.NothingLeft());
    heap->Free(leaked);
    heap->Free(grown);
}

TEST_F(cMemHeapTest, ShutdownReleasesEverything)
{
    heap->Alloc(10, "a.cpp", 1);
    heap->Alloc(1000, "a.cpp", 2);
    heap->Alloc(70 * kMiB, "a.cpp", 3);
    heap->Shutdown();
    EXPECT_EQ(heap->GetLiveCount(), 0);
    EXPECT_EQ(heap->GetPoolSlotCount(0), 0);
    EXPECT_EQ(heap->GetDirectCount(), 0);
}

TEST_F(cMemHeapTest, AShutDownHeapServesAgain)
{
    std::memset(heap->Alloc(100, "a.cpp", 1), 0x5A, 100);
    heap->Shutdown();
    char* block = static_cast<char*>(heap->Alloc(100, "a.cpp", 2));
    EXPECT_EQ(heap->GetPoolSlotCount(2), 1);
    EXPECT_EQ(heap->GetPoolLiveCount(2), 1);
    EXPECT_EQ(cMemHeap::GetRecordedSize(block), 100);
    EXPECT_EQ(cMemHeap::GetHeader(block).line, 2);
    std::memset(block, 1, 100);
    heap->Free(block);
    EXPECT_EQ(heap->GetLiveCount(), 0);
}

// A pointer that is no block of this heap is reported and left alone, wherever it points.
TEST_F(cMemHeapTest, StrangersArePassedOver)
{
    cMemHeap other;
    char* own = static_cast<char*>(heap->Alloc(100, "own.cpp", 1));
    std::memset(own, 0, 100);
    void* othersPooled = other.Alloc(100, "other.cpp", 1);
    void* othersDirect = other.Alloc(65 * kMiB, "other.cpp", 2);
    void* fromCHeap = std::malloc(64);
    int64_t onStack[8] = {};
    struct Case
    {
        const char* what;
        void* pointer;
    };
    const Case strangers[] = {{"inside a block", own + 16}, {"misaligned", own + 1},
                              {"another heap's pooled block", othersPooled},
                              {"another heap's large block", othersDirect},
                              {"a C-heap block", fromCHeap}, {"the stack", onStack + 4}};
    for (const Case& c : strangers)
    {
        SCOPED_TRACE(c.what);
        heap->Free(c.pointer);
        EXPECT_EQ(heap->GetLiveCount(), 1);
        // A stranger holds nothing to keep: Realloc hands out a fresh block.
        void* fresh = heap->Realloc(c.pointer, 10, "own.cpp", 2);
        EXPECT_EQ(cMemHeap::GetRecordedSize(fresh), 10);
        heap->Free(fresh);
        EXPECT_EQ(heap->GetLiveCount(), 1);
    }
    EXPECT_EQ(cMemHeap::GetRecordedSize(own), 100);
    EXPECT_EQ(other.GetLiveCount(), 2);
    EXPECT_EQ(cMemHeap::GetRecordedSize(othersPooled), 100);
    EXPECT_EQ(cMemHeap::GetHeader(othersDirect).pool, -1);
    EXPECT_EQ(cMemHeap::GetRecordedSize(othersDirect), int64_t(65 * kMiB));
    EXPECT_EQ(cMemHeap::GetRecordedSize(fromCHeap), -1);
    std::free(fromCHeap);
    other.Free(othersPooled);
    other.Free(othersDirect);
    heap->Free(own);
}

// A stranger at the very start of a mapping, after a page no one may read, is
// refused like any other: the heap does not read the bytes before it.
TEST(cMemHeapStrangerTest, APointerAfterAnUnreadablePageIsRefused)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* mapping = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    ASSERT_EQ(mprotect(mapping, page, PROT_NONE), 0);
    void* stranger = static_cast<char*>(mapping) + page;
    for (cMemCaching caching : {cMemCaching::kNone, cMemCaching::kPerThread})
    {
        SCOPED_TRACE(caching == cMemCaching::kNone ? "no caches" : "thread caches");
        cMemHeap heap(caching);
        void* own = heap.Alloc(100, "own.cpp", 1);
        void* large = heap.Alloc(65 * kMiB, "own.cpp", 2);
        heap.Free(stranger);
        EXPECT_EQ(heap.GetRefusedFreeCount(), 1);
        EXPECT_EQ(cMemHeap::GetHeader(stranger).pool, -1);
        EXPECT_EQ(cMemHeap::GetRecordedSize(stranger), -1);
        void* fresh = heap.Realloc(stranger, 10, "own.cpp", 3);
        EXPECT_EQ(cMemHeap::GetRecordedSize(fresh), 10);
        EXPECT_EQ(heap.GetRefusedFreeCount(), 2);  // reported as well
        heap.Free(fresh);
        // The heap's own blocks are still found, the large one by its tail.
        EXPECT_EQ(heap.GetLiveCount(), 2);
        EXPECT_EQ(cMemHeap::GetRecordedSize(own), 100);
        EXPECT_EQ(cMemHeap::GetRecordedSize(large), int64_t(65 * kMiB));
        heap.Free(large);
        heap.Free(own);
        EXPECT_EQ(heap.GetLiveCount(), 0);
        EXPECT_EQ(heap.GetRefusedFreeCount(), 2);
    }
    munmap(mapping, 2 * page);
}

// The heap's own tables sit apart from the blocks: filling every block to its
// last byte leaves the other blocks and every record intact.
TEST_F(cMemHeapTest, FullBlocksLeaveNeighboursAndRecordsIntact)
{
    struct cLive
    {
        unsigned char* block;
        size_t size;
        int line;
    };
    std::vector<cLive> live;
    std::mt19937 random(7);
    for (int step = 0; step < 4000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            size_t size = size_t(1) << (random() % 17);  // every class up to 64 KiB
            size += random() % size;
            auto* block = static_cast<unsigned char*>(heap->Alloc(size, "fill.cpp", step));
            std::memset(block, step & 0xFF, size);
            live.push_back({block, size, step});
        }
        else
        {
            size_t which = random() % live.size();
            heap->Free(live[which].block);
            live[which] = live.back();
            live.pop_back();
        }
    }
    int64_t bytes = 0;
    for (const cLive& entry : live)
    {
        cMemBlockHeader header = cMemHeap::GetHeader(entry.block);
        ASSERT_EQ(header.size, int64_t(entry.size));
        ASSERT_EQ(header.line, entry.line);
        std::vector<unsigned char> expected(entry.size, entry.line & 0xFF);
        ASSERT_EQ(std::memcmp(entry.block, expected.data(), entry.size), 0) << "block of line " << entry.line;
        bytes += int64_t(entry.size);
    }
    EXPECT_EQ(heap->GetBytesInUse(), bytes);
    EXPECT_EQ(heap->GetLiveCount(), int64_t(live.size()));
    for (const cLive& entry : live)
    {
        heap->Free(entry.block);
    }
    EXPECT_EQ(heap->GetBytesInUse(), 0);
}

// Two threads allocating, growing and freeing at once neither lose nor share a block.
TEST_F(cMemHeapTest, TwoThreadsShareTheHeap)
{
    std::atomic<int> damaged{0};
    auto work = [&](unsigned seed) {
        std::mt19937 random(seed);
        struct cMine
        {
            unsigned char* block;
            size_t size;
            unsigned char fill;
        };
        std::vector<cMine> mine;
        auto intact = [](const cMine& entry) {
            for (size_t i = 0; i < entry.size; ++i)
            {
                if (entry.block[i] != entry.fill)
                {
                    return false;
                }
            }
            return true;
        };
        for (int step = 0; step < 30000; ++step)
        {
            unsigned action = random() % 8;
            if (mine.size() < 300 && (mine.empty() || action < 4))
            {
                size_t size = 1 + random() % 600;
                auto fill = static_cast<unsigned char>(seed * 16 + step);
                auto* block = static_cast<unsigned char*>(heap->Alloc(size, "thread.cpp", step));
                std::memset(block, fill, size);
                mine.push_back({block, size, fill});
                continue;
            }
            size_t which = random() % mine.size();
            cMine& entry = mine[which];
            damaged += intact(entry) ? 0 : 1;
            if (action == 4)
            {
                entry.size += 1 + random() % 900;
                entry.block = static_cast<unsigned char*>(heap->Realloc(entry.block, entry.size, "thread.cpp", step));
                std::memset(entry.block, entry.fill, entry.size);
                continue;
            }
            heap->Free(entry.block);
            entry = mine.back();
            mine.pop_back();
        }
        for (const cMine& entry : mine)
        {
            damaged += intact(entry) ? 0 : 1;
            heap->Free(entry.block);
        }
    };
    std::thread first(work, 1u);
    std::thread second(work, 2u);
    first.join();
    second.join();
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(heap->GetLiveCount(), 0);
    EXPECT_EQ(heap->GetBytesInUse(), 0);
}

// A thread of its own that runs one task at a time for the test, so a test can
// order exactly what two threads do with a heap. Run returns once the task is done.
class cHeapThread
{
public:
    cHeapThread() : thread([this] { Serve(); }) {}
    ~cHeapThread() { End(); }
    void Run(std::function<void()> work)
    {
        std::unique_lock<std::mutex> guard(lock);
        task = std::move(work);
        changed.notify_all();
        changed.wait(guard, [this] { return !task; });
    }
    // The thread ends, and with it its caches.
    void End()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            ending = true;
            changed.notify_all();
        }
        if (thread.joinable())
        {
            thread.join();
        }
    }

private:
    void Serve()
    {
        std::unique_lock<std::mutex> guard(lock);
        while (true)
        {
            changed.wait(guard, [this] { return ending || task; });
            if (!task)
            {
                return;
            }
            task();
            task = nullptr;
            changed.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable changed;
    std::function<void()> task;
    bool ending = false;
    std::thread thread;  // last: it starts once the rest is built
};

// A heap whose threads keep caches of free slots, as the process-wide heap does.
class cCachedHeapTest : public ::testing::Test
{
protected:
    std::unique_ptr<cMemHeap> heap = std::make_unique<cMemHeap>(cMemCaching::kPerThread);

    int CachedSlots() const
    {
        int slots = 0;
        for (int pool = 0; pool < cMemHeap::kPoolCount; ++pool)
        {
            slots += heap->GetCachedSlotCount(pool);
        }
        return slots;
    }
};

// A block made on one thread and freed on another goes into the freeing thread's
// cache: the counts stay exact and that thread's next request of the class reuses it.
TEST_F(cCachedHeapTest, ABlockFreedByAnotherThreadIsReusedAndCounted)
{
    cHeapThread maker;
    std::vector<void*> made;
    maker.Run([&] {
        for (int i = 0; i < 100; ++i)
        {
            made.push_back(heap->Alloc(40, "maker.cpp", i));
        }
    });
    EXPECT_EQ(heap->GetPoolLiveCount(1), 100);
    EXPECT_EQ(heap->GetPoolBytesInUse(1), 4000);
    for (void* block : made)
    {
        heap->Free(block);  // every one a release from another thread
    }
    EXPECT_EQ(heap->GetPoolLiveCount(1), 0);
    EXPECT_EQ(heap->GetPoolBytesInUse(1), 0);
    EXPECT_EQ(cMemHeap::GetRecordedSize(made.back()), -1);

    // The slot freed last comes back first, recorded for its new owner.
    void* again = heap->Alloc(50, "user.cpp", 7);
    EXPECT_EQ(again, made.back());
    cMemBlockHeader header = cMemHeap::GetHeader(again);
    EXPECT_EQ(header.size, 50);
    EXPECT_EQ(header.line, 7);
    EXPECT_STREQ(heap->GetFileName(header.file), "user.cpp");
    // Freeing more than a stack holds sent the surplus back to the pool in batches.
    EXPECT_EQ(heap->GetPoolLiveCount(1), 1);
    EXPECT_GT(heap->GetCachedSlotCount(1), 0);
    EXPECT_LE(heap->GetCachedSlotCount(1), 2 * cMemThreadCache::CapacityOf(1));
    heap->Free(again);
    maker.End();
    EXPECT_EQ(heap->GetThreadCacheCount(), 1);
    EXPECT_EQ(heap->GetLiveCount(), 0);
}

// Blocks made by several threads, with slots sitting in their caches, are all listed
// by the leak report, each thread's in the order it made them whatever their class,
// and a mark splits them exactly: a thread whose serials lie below the mark takes
// new ones above it. (Each thread numbers its blocks in a run of its own, so the
// report orders two threads' blocks by their numbers, not by time.)
TEST_F(cCachedHeapTest, TheLeakReportIsCompleteAndInOrderWhileCachesHoldSlots)
{
    cHeapThread first;
    cHeapThread second;
    std::vector<void*> kept;
    auto make = [&](cHeapThread& thread, int line, size_t size) {
        thread.Run([&, line, size] {
            void* dropped = heap->Alloc(size, "drop.cpp", line);  // leaves a slot in the cache
            kept.push_back(heap->Alloc(size, "kept.cpp", line));
            heap->Free(dropped);
        });
    };
    make(first, 1, 24);
    make(second, 2, 24);
    uint32_t mark = heap->Mark();
    // By class the first thread's blocks would come as 5, 7, 3 and the second's as 6, 4, 8.
    const size_t sizes[] = {3000, 100, 24, 24, 100, 3000};
    for (int i = 0; i < 6; ++i)
    {
        make(i % 2 == 0 ? first : second, i + 3, sizes[i]);
    }
    kept.push_back(heap->Alloc(200, "kept.cpp", 9));
    EXPECT_GT(CachedSlots(), 0);

    cMemBlockInfo blocks[16];
    ASSERT_EQ(heap->GetLiveBlocksSince(mark, blocks, 16), 7);
    std::vector<int> firstLines;
    std::vector<int> secondLines;
    std::vector<bool> seen(10, false);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        int line = blocks[i].line;
        ASSERT_TRUE(line >= 3 && line <= 9);
        EXPECT_FALSE(seen[line]);
        seen[line] = true;
        EXPECT_EQ(blocks[i].block, kept[line - 1]);
        EXPECT_EQ(blocks[i].size, line == 9 ? 200 : int64_t(sizes[line - 3]));
        EXPECT_STREQ(blocks[i].file, "kept.cpp");
        if (line < 9)
        {
            (line % 2 == 1 ? firstLines : secondLines).push_back(line);
        }
    }
    EXPECT_EQ(firstLines, (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(secondLines, (std::vector<int>{4, 6, 8}));
    EXPECT_EQ(heap->GetLiveBlocksSince(0, blocks, 16), 9);
    // A capacity below the count lists the oldest: blocks made before the mark come first.
    cMemBlockInfo oldest[2];
    EXPECT_EQ(heap->GetLiveBlocksSince(0, oldest, 2), 9);
    EXPECT_LE(oldest[0].line, 2);
    EXPECT_LE(oldest[1].line, 2);
    for (void* block : kept)
    {
        heap->Free(block);
    }
    EXPECT_EQ(heap->CountLiveSince(0), 0);
}

// A mark taken while other threads allocate without pause still counts every block
// they make once they have seen it: none takes a serial from below the mark.
TEST_F(cCachedHeapTest, AMarkAmidOtherThreadsRequestsCountsTheirLaterBlocks)
{
    constexpr int kThreads = 4;
    std::atomic<int> started{0};
    std::atomic<bool> marked{false};
    std::vector<void*> after(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            bool counted = false;
            while (!marked.load(std::memory_order_acquire))
            {
                heap->Free(heap->Alloc(size_t(24 + 40 * t), "churn.cpp", t));
                if (!counted)
                {
                    counted = true;
                    started.fetch_add(1, std::memory_order_release);
                    started.notify_one();
                }
            }
            after[size_t(t)] = heap->Alloc(size_t(24 + 40 * t), "after.cpp", t);
        });
    }
    for (int seen = started.load(); seen < kThreads; seen = started.load())
    {
        started.wait(seen);
    }
    uint32_t mark = heap->Mark();
    marked.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    cMemBlockInfo blocks[kThreads + 1];
    ASSERT_EQ(heap->GetLiveBlocksSince(mark, blocks, kThreads + 1), kThreads);
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_STREQ(blocks[i].file, "after.cpp");
        EXPECT_EQ(blocks[i].block, after[size_t(blocks[i].line)]);
    }
    for (void* block : after)
    {
        heap->Free(block);
    }
}

// Each thread numbers its blocks from a run of its own, so a thread that has made many
// blocks runs far ahead of one that has made few. A mark still falls after every block
// made before it and before every block made after it, whichever thread made them, in
// a cached class or not.
TEST_F(cCachedHeapTest, AMarkSplitsTheBlocksOfThreadsWhoseRunsLieFarApart)
{
    cHeapThread busy;
    cHeapThread idle;
    std::vector<void*> before;
    idle.Run([&] { before.push_back(heap->Alloc(24, "idle.cpp", 1)); });
    busy.Run([&] {
        for (int i = 0; i < 20000; ++i)
        {
            heap->Free(heap->Alloc(24, "busy.cpp", i));
        }
        before.push_back(heap->Alloc(24, "busy.cpp", 1));
    });
    before.push_back(heap->Alloc(24, "main.cpp", 1));
    uint32_t mark = heap->Mark();
    EXPECT_EQ(heap->CountLiveSince(mark), 0);

    std::vector<void*> after;
    idle.Run([&] {
        after.push_back(heap->Alloc(24, "idle.cpp", 2));
        after.push_back(heap->Alloc(100000, "idle.cpp", 3));  // a class no thread cache holds
    });
    busy.Run([&] { after.push_back(heap->Alloc(24, "busy.cpp", 2)); });
    after.push_back(heap->Alloc(24, "main.cpp", 2));
    cMemBlockInfo blocks[8];
    ASSERT_EQ(heap->GetLiveBlocksSince(mark, blocks, 8), int(after.size()));
    for (size_t i = 0; i < after.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NE(std::find(after.begin(), after.end(), blocks[i].block), after.end());
        EXPECT_EQ(blocks[i].line, 2 + int(blocks[i].size == 100000));
    }
    // A second mark with nothing made since counts nothing: it lies above all of them too.
    EXPECT_EQ(heap->CountLiveSince(heap->Mark()), 0);
    for (void* block : before)
    {
        heap->Free(block);
    }
    for (void* block : after)
    {
        heap->Free(block);
    }
    EXPECT_EQ(heap->CountLiveSince(0), 0);
}

// A leak check takes a mark before every input, more than half a million in a long
// fuzzing run. Blocks made before the first mark must still read as old after the
// last, small blocks and large ones alike: marks must not use the serials up.
TEST_F(cCachedHeapTest, BlocksMadeBeforeMillionsOfMarksStayOld)
{
    void* old = heap->Alloc(41, "old.cpp", 1);
    constexpr int kInputs = 600000;
    for (int input = 0; input < kInputs; ++input)
    {
        heap->Mark();
        heap->Free(heap->Alloc(24, "input.cpp", input));
        heap->Free(heap->Alloc(40000, "large.cpp", input));  // a class no thread cache holds
    }
    uint32_t mark = heap->Mark();
    EXPECT_EQ(heap->CountLiveSince(mark), 0);
    void* fresh = heap->Alloc(24, "fresh.cpp", 2);
    cMemBlockInfo blocks[2];
    ASSERT_EQ(heap->GetLiveBlocksSince(mark, blocks, 2), 1);
    EXPECT_EQ(blocks[0].block, fresh);
    heap->Free(fresh);
    heap->Free(old);
}

// A thread that ends gives back every slot its caches held, and the blocks it left
// alive stay counted and listed until someone frees them.
TEST_F(cCachedHeapTest, AThreadThatEndsReturnsItsCachedSlots)
{
    std::vector<void*> left;
    {
        cHeapThread worker;
        worker.Run([&] {
            std::mt19937 random(5);
            std::vector<void*> live;
            for (int step = 0; step < 5000; ++step)
            {
                if (live.size() < 200 && random() % 2 == 0)
                {
                    live.push_back(heap->Alloc(1 + random() % 5000, "worker.cpp", step));
                }
                else if (!live.empty())
                {
                    size_t which = random() % live.size();
                    heap->Free(live[which]);
                    live[which] = live.back();
                    live.pop_back();
                }
            }
            left = live;
        });
        EXPECT_EQ(heap->GetThreadCacheCount(), 1);
        EXPECT_GT(CachedSlots(), 0);
    }
    EXPECT_EQ(heap->GetThreadCacheCount(), 0);
    EXPECT_EQ(CachedSlots(), 0);
    EXPECT_EQ(heap->GetLiveCount(), int64_t(left.size()));
    EXPECT_EQ(heap->CountLiveSince(0), int(left.size()));
    int64_t bytes = 0;
    for (void* block : left)
    {
        bytes += cMemHeap::GetRecordedSize(block);
    }
    EXPECT_EQ(heap->GetBytesInUse(), bytes);
    for (void* block : left)
    {
        heap->Free(block);
    }
    EXPECT_EQ(heap->GetLiveCount(), 0);
    EXPECT_EQ(heap->GetBytesInUse(), 0);
}

// No two threads' caches hold slots of one word of a class's free-slot bitmap, whose
// slots' in-use bytes share a cache line: a refill takes the rest of the word it stops in.
TEST_F(cCachedHeapTest, TwoThreadsCachesShareNoWordOfSlots)
{
    {
        cHeapThread grower;  // leaves the class grown and empty, its scan stopped mid-word
        grower.Run([&] {
            std::vector<void*> blocks;
            for (int i = 0; i < 1000; ++i)
            {
                blocks.push_back(heap->Alloc(48, "grower.cpp", i));
            }
            for (void* block : blocks)
            {
                heap->Free(block);
            }
        });
    }
    // A thread takes every slot its cache holds of the class; its blocks then name the words.
    const auto takeEverySlot = [&](std::vector<void*>& blocks, std::set<int>& words) {
        blocks.push_back(heap->Alloc(48, "taker.cpp", 1));
        for (int held = heap->GetCachedSlotCount(1); held > 0; --held)
        {
            blocks.push_back(heap->Alloc(48, "taker.cpp", 2));
        }
        for (void* block : blocks)
        {
            words.insert(cMemHeap::GetHeader(block).slotIndex / 64);
        }
    };
    cHeapThread first;
    cHeapThread second;
    std::vector<void*> firstBlocks, secondBlocks;
    std::set<int> firstWords, secondWords;
    first.Run([&] { takeEverySlot(firstBlocks, firstWords); });
    second.Run([&] { takeEverySlot(secondBlocks, secondWords); });
    EXPECT_GE(firstBlocks.size(), 64u);
    EXPECT_GE(secondBlocks.size(), 64u);
    for (int word : firstWords)
    {
        EXPECT_EQ(secondWords.count(word), 0u) << "word " << word;
    }
    for (void* block : firstBlocks)
    {
        heap->Free(block);
    }
    for (void* block : secondBlocks)
    {
        heap->Free(block);
    }
    EXPECT_EQ(heap->GetLiveCount(), 0);
}

// A thread cache holds 512 free slots of each class up to 512 bytes, then 256 KiB worth,
// and never fewer than 4 of the largest class it caches.
TEST(cMemThreadCacheTest, StacksHold512SmallSlotsOrAQuarterMegabyteOfLargerOnes)
{
    const int expected[cMemThreadCache::kCachedPools] = {512, 512, 512, 512, 512, 256, 128, 64, 32, 16, 8};
    for (int pool = 0; pool < cMemThreadCache::kCachedPools; ++pool)
    {
        SCOPED_TRACE(pool);
        EXPECT_EQ(cMemThreadCache::CapacityOf(pool), expected[pool]);
        EXPECT_LE(cMemThreadCache::CapacityOf(pool), cMemThreadCache::kMostSlots);
    }
}

// A refill hands out the free slots in the order of the pool's circular scan from where
// it last stopped, passing over slots in use and wrapping round to the start, and past half
// a stack only to the end of the bitmap word it stopped in, while a quarter stays free.
TEST_F(cCachedHeapTest, ARefillTakesTheSlotsOfTheCircularScanToTheEndOfItsWord)
{
    constexpr int kPool = 1;
    constexpr size_t kSize = 48;
    const int capacity = cMemThreadCache::CapacityOf(kPool);
    std::vector<void*> kept;
    {
        // Grows the class and keeps every other block: the free slots lie apart, and the scan
        // stops near the end of the pool, so the refill below wraps round.
        cHeapThread grower;
        grower.Run([&] {
            std::vector<void*> blocks;
            for (int i = 0; i < 4 * capacity - capacity / 8; ++i)
            {
                blocks.push_back(heap->Alloc(kSize, "grower.cpp", i));
            }
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                (cMemHeap::GetHeader(blocks[i]).slotIndex % 2 == 0 ? kept.push_back(blocks[i]) : heap->Free(blocks[i]));
            }
        });
    }
    const int slots = heap->GetPoolSlotCount(kPool);
    std::vector<bool> inUse(size_t(slots), false);
    for (void* block : kept)
    {
        inUse[size_t(cMemHeap::GetHeader(block).slotIndex)] = true;
    }
    // The scan as the slots say it goes.
    std::vector<int> expected;
    const int start = heap->GetPoolNextFree(kPool);
    for (int step = 0; step < slots && int(expected.size()) < capacity / 2; ++step)
    {
        int slot = (start + step) % slots;
        if (!inUse[size_t(slot)])
        {
            expected.push_back(slot);
        }
    }
    ASSERT_EQ(int(expected.size()), capacity / 2);
    for (int slot = expected.back() + 1; slot % 64 != 0 && int(expected.size()) < capacity - capacity / 4; ++slot)
    {
        if (!inUse[size_t(slot)])
        {
            expected.push_back(slot);
        }
    }
    ASSERT_LT(expected.back(), expected.front()) << "the scan wraps round";
    ASSERT_GT(int(expected.size()), capacity / 2) << "the word's rest goes past half a stack";

    cHeapThread taker;
    std::vector<int> taken;
    std::vector<void*> blocks;
    taker.Run([&] {
        blocks.push_back(heap->Alloc(kSize, "taker.cpp", 1));
        for (int held = heap->GetCachedSlotCount(kPool); held > 0; --held)
        {
            blocks.push_back(heap->Alloc(kSize, "taker.cpp", 2));
        }
        for (void* block : blocks)
        {
            taken.push_back(cMemHeap::GetHeader(block).slotIndex);
        }
    });
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(heap->GetPoolLiveCount(kPool), int(kept.size() + blocks.size()));
    for (void* block : blocks)
    {
        heap->Free(block);
    }
    for (void* block : kept)
    {
        heap->Free(block);
    }
    EXPECT_EQ(heap->GetLiveCount(), 0);
}

// Requests the common path leaves to the slow one, a size of 0 and a null file, are
// served and recorded as any other, however often they come, and leave the records
// of the requests around them alone.
TEST_F(cCachedHeapTest, RequestsOfNoBytesOrNoFileAreRecordedAsAnyOther)
{
    void* named = heap->Alloc(8, "named.cpp", 1);  // the first name the heap meets
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i)
    {
        void* empty = heap->Alloc(0, "empty.cpp", 10 + i);
        void* unnamed = heap->Alloc(20, nullptr, 20 + i);
        cMemBlockHeader header = cMemHeap::GetHeader(empty);
        EXPECT_EQ(header.size, 0);
        EXPECT_EQ(header.pool, 0);
        EXPECT_EQ(header.line, 10 + i);
        EXPECT_STREQ(heap->GetFileName(header.file), "empty.cpp");
        header = cMemHeap::GetHeader(unnamed);
        EXPECT_EQ(header.size, 20);
        EXPECT_EQ(header.line, 20 + i);
        EXPECT_STREQ(heap->GetFileName(header.file), "?");
        blocks.push_back(empty);
        blocks.push_back(unnamed);
    }
    EXPECT_STREQ(heap->GetFileName(cMemHeap::GetHeader(named).file), "named.cpp");
    EXPECT_EQ(heap->GetPoolLiveCount(0), 7);
    EXPECT_EQ(heap->GetPoolBytesInUse(0), 8 + 3 * 20);
    for (void* block : blocks)
    {
        heap->Free(block);
    }
    heap->Free(named);
    EXPECT_EQ(heap->GetLiveCount(), 0);
}

// Freeing a free block is reported and changes nothing, wherever its slot is:
// in this thread's cache, in another thread's, or back in the pool.
TEST_F(cCachedHeapTest, ADoubleFreeThroughTheCacheIsReported)
{
    struct Case
    {
        const char* where;
        bool freedElsewhere;
        bool slotBackInThePool;
    };
    const Case cases[] = {{"this thread's cache", false, false},
                          {"another thread's cache", true, false},
                          {"the pool, after that thread ended", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        void* block = heap->Alloc(64, "double.cpp", 1);
        void* other = heap->Alloc(64, "double.cpp", 2);
        cHeapThread elsewhere;
        if (c.freedElsewhere)
        {
            elsewhere.Run([&] { heap->Free(block); });
        }
        else
        {
            heap->Free(block);
        }
        if (c.slotBackInThePool)
        {
            elsewhere.End();
        }
        int64_t refused = heap->GetRefusedFreeCount();
        ::testing::internal::CaptureStderr();
        heap->Free(block);
        std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(heap->GetRefusedFreeCount(), refused + 1);
        EXPECT_NE(report.find("already free"), std::string::npos) << report;
        EXPECT_EQ(heap->GetLiveCount(), 1);
        EXPECT_EQ(heap->GetBytesInUse(), 64);
        // The slot was not taken back twice: two requests get two blocks.
        void* first = heap->Alloc(60, "double.cpp", 3);
        void* second = heap->Alloc(60, "double.cpp", 4);
        EXPECT_NE(first, second);
        EXPECT_NE(first, other);
        EXPECT_NE(second, other);
        heap->Free(first);
        heap->Free(second);
        heap->Free(other);
        EXPECT_EQ(heap->GetLiveCount(), 0);
    }
}

// A run of frees on one thread, as a clear of thousands makes, then as many requests of the
// class: the slots come back last freed first, each recorded for its new owner and whole.
TEST_F(cCachedHeapTest, ARunOfFreedBlocksIsReusedLastFreedFirst)
{
    // Fewer than a thread's stack of the largest of them holds: none goes back to the pool.
    constexpr int kRun = 100;
    const size_t sizes[] = {24, 200, 2000};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        std::vector<void*> made;
        for (int i = 0; i < kRun; ++i)
        {
            made.push_back(heap->Alloc(size, "run.cpp", i));
        }
        for (void* block : made)
        {
            heap->Free(block);
        }
        EXPECT_EQ(heap->GetLiveCount(), 0);
        for (int i = 0; i < kRun; ++i)
        {
            void* again = heap->Alloc(size - 1, "again.cpp", 1000 + i);
            EXPECT_EQ(again, made[size_t(kRun - 1 - i)]) << "request " << i;
            const cMemBlockHeader header = cMemHeap::GetHeader(again);
            EXPECT_EQ(header.size, int(size - 1));
            EXPECT_EQ(header.line, 1000 + i);
            std::memset(again, 0xA5, size - 1);
        }
        EXPECT_EQ(heap->GetLiveCount(), kRun);
        EXPECT_EQ(heap->GetBytesInUse(), int64_t(kRun) * int64_t(size - 1));
        for (void* block : made)
        {
            heap->Free(block);
        }
        EXPECT_EQ(heap->GetLiveCount(), 0);
    }
}

// Four threads each make blocks and hand every one to the next thread to free, with
// growing in between: no block is lost or shared, and the counts end at zero.
TEST_F(cCachedHeapTest, ThreadsFreeingEachOthersBlocksKeepTheHeapExact)
{
    constexpr int kThreads = 4;
    struct cMailbox
    {
        std::mutex lock;
        std::vector<std::pair<unsigned char*, size_t>> blocks;
    };
    cMailbox boxes[kThreads];
    std::atomic<int> damaged{0};
    auto work = [&](int self) {
        std::mt19937 random(unsigned(self) + 11);
        for (int step = 0; step < 20000; ++step)
        {
            size_t size = 1 + random() % (step % 7 == 0 ? 40000 : 300);
            auto* block = static_cast<unsigned char*>(heap->Alloc(size, "mail.cpp", step));
            std::memset(block, self + 1, size);
            if (step % 5 == 0)
            {
                size += 1 + random() % 700;
                block = static_cast<unsigned char*>(heap->Realloc(block, size, "mail.cpp", step));
                std::memset(block, self + 1, size);
            }
            {
                std::lock_guard<std::mutex> guard(boxes[(self + 1) % kThreads].lock);
                boxes[(self + 1) % kThreads].blocks.push_back({block, size});
            }
            std::vector<std::pair<unsigned char*, size_t>> mine;
            {
                std::lock_guard<std::mutex> guard(boxes[self].lock);
                mine.swap(boxes[self].blocks);
            }
            for (auto& [given, bytes] : mine)
            {
                unsigned char expected = static_cast<unsigned char>((self + kThreads - 1) % kThreads + 1);
                damaged += given[0] == expected && given[bytes - 1] == expected ? 0 : 1;
                heap->Free(given);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back(work, i);
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (cMailbox& box : boxes)
    {
        for (auto& [given, bytes] : box.blocks)
        {
            heap->Free(given);
        }
    }
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(heap->GetLiveCount(), 0);
    EXPECT_EQ(heap->GetBytesInUse(), 0);
    EXPECT_LE(heap->GetThreadCacheCount(), 1);  // at most this thread's, from the last frees
    EXPECT_EQ(heap->GetRefusedFreeCount(), 0);
}

// A heap that ends lets its threads' caches go; a heap built after it, even at
// the same address, starts with none, and the old caches are freed by their threads.
TEST(cCachedHeapEndTest, AnEndedHeapLeavesNoCacheBehind)
{
    cHeapThread worker;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        auto heap = std::make_unique<cMemHeap>(cMemCaching::kPerThread);
        EXPECT_EQ(heap->GetThreadCacheCount(), 0);
        worker.Run([&] { heap->Free(heap->Alloc(10, "end.cpp", round)); });
        heap->Free(heap->Alloc(10, "end.cpp", round));
        EXPECT_EQ(heap->GetThreadCacheCount(), 2);
        EXPECT_EQ(heap->GetLiveCount(), 0);
    }
}

#if !defined(QORRIN_ADDRESS_SANITIZER)  // the sanitizer's heap reserves no address space of its own
size_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmSize:")
        {
            size_t kib = 0;
            status >> kib;
            return kib << 10;
        }
    }
    return 0;
}

// 3 GiB more than in use: room for narrow spans and for 512 MiB from the C heap.
rlim_t TightAddressSpace()
{
    return AddressSpaceInUse() + (rlim_t(3) << 30);
}

// Blocks of the largest class, made by a heap that had little address space to reserve.
bool LargeBlocksSpillToTheCHeap()
{
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = TightAddressSpace();
    if (setrlimit(RLIMIT_AS, &limit) != 0)
    {
        return false;
    }
    auto heap = std::make_unique<cMemHeap>();
    const int count = 8;  // 512 MiB: more than the narrow spans that fit leave to the class
    std::vector<char*> blocks;
    for (int i = 0; i < count; ++i)
    {
        char* block = static_cast<char*>(heap->Alloc(64 * kMiB, "spill.cpp", i));
        block[0] = char(i);
        block[64 * kMiB - 1] = char(i);
        blocks.push_back(block);
    }
    bool spilled = heap->GetPoolSlotCount(21) < count && heap->GetDirectCount() > 0 &&
                   heap->GetPoolLiveCount(21) + heap->GetDirectCount() == count &&
                   heap->GetBytesInUse() == int64_t(count * 64 * kMiB);
    for (int i = 0; i < count; ++i)
    {
        spilled = spilled && blocks[i][0] == char(i) && blocks[i][64 * kMiB - 1] == char(i) &&
                  cMemHeap::GetHeader(blocks[i]).line == i;
        heap->Free(blocks[i]);
    }
    return spilled && heap->GetLiveCount() == 0 && heap->GetDirectCount() == 0;
}

// With little address space left, a heap reserves narrower spans, and a class that
// fills its span takes further blocks straight from the C heap instead of failing.
TEST(cMemHeapSpaceTest, AFullClassSpillsToTheCHeap)
{
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < TightAddressSpace())
    {
        GTEST_SKIP() << "the address space is limited below what the test sets";
    }
    EXPECT_EXIT(std::exit(LargeBlocksSpillToTheCHeap() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
#endif

struct cTrackedRecord : public cTracked
{
    int64_t values[5] = {1, 2, 3, 4, 5};
};

class cOwnNew
{
public:
    QORRIN_TRACKED_NEW
    char bytes[300];
};

TEST(cTrackedTest, QnewTagsObjectsWithTheCallersFileAndLine)
{
    cHeapLeakCheck leaks;
    const int line = __LINE__ + 1;
    cTrackedRecord* record = QNEW cTrackedRecord();
    const cMemBlockHeader header = cMemHeap::GetHeader(record);
    EXPECT_EQ(header.size, int64_t(sizeof(cTrackedRecord)));
    EXPECT_EQ(header.line, line);
    EXPECT_STREQ(MemGlobalHeap().GetFileName(header.file), __FILE__);
    EXPECT_EQ(record->values[4], 5);

    cOwnNew* many = QNEW cOwnNew[3];
    EXPECT_GE(cMemHeap::GetRecordedSize(many), int64_t(3 * sizeof(cOwnNew)));
    cOwnNew* plain = new cOwnNew;
    EXPECT_EQ(leaks.CountLeaks(), 3);

    delete record;
    delete[] many;
    delete plain;
}

// MemAlloc and MemFree reach each thread's cache of the process-wide heap without
// asking whose cache it is. Blocks made on threads that have since ended keep their
// records and are freed on another thread, and a second release is refused on a
// thread with a fresh cache as on the one that freed the block.
TEST(cGlobalHeapTest, BlocksOfEndedThreadsAreFreedElsewhereAndASecondReleaseIsRefused)
{
    cMemHeap& heap = MemGlobalHeap();
    cHeapLeakCheck leaks(heap);
    constexpr int kThreads = 3;
    constexpr int kBlocks = 600;
    struct cMade
    {
        unsigned char* block;
        int line;
    };
    std::vector<cMade> made[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kBlocks; ++i)
            {
                int line = t * 1000 + i;
                auto* block = static_cast<unsigned char*>(MemAlloc(size_t(16 + (i * 37) % 700), "thread.cpp", line));
                std::memset(block, t + 1, 16);
                made[t].push_back({block, line});
                if (i % 3 == 0)
                {
                    MemFree(block);  // some go back on the thread that made them
                    made[t].pop_back();
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(leaks.CountLeaks(), kThreads * (kBlocks - kBlocks / 3));
    int wrong = 0;
    for (int t = 0; t < kThreads; ++t)
    {
        for (const cMade& entry : made[t])
        {
            const cMemBlockHeader header = cMemHeap::GetHeader(entry.block);
            wrong += header.line == entry.line && std::strcmp(heap.GetFileName(header.file), "thread.cpp") == 0 &&
                             entry.block[0] == t + 1 && entry.block[15] == t + 1
                         ? 0
                         : 1;
            MemFree(entry.block);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(leaks.NothingLeft());

    const int64_t refused = heap.GetRefusedFreeCount();
    void* freed = made[0].front().block;
    std::thread([freed] { MemFree(freed); }).join();
    MemFree(freed);
    EXPECT_EQ(heap.GetRefusedFreeCount(), refused + 2);
}  // the check lists any block still left
}  // namespace
