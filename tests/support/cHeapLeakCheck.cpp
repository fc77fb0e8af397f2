#include "tests/support/cHeapLeakCheck.h"

#include <vector>

cHeapLeakCheck::cHeapLeakCheck(cMemHeap& checkedHeap) : heap(checkedHeap), mark(checkedHeap.Mark())
{
}

cHeapLeakCheck::~cHeapLeakCheck()
{
    if (!dismissed)
    {
        EXPECT_TRUE(NothingLeft());
    }
}

int cHeapLeakCheck::CountLeaks() const
{
    return heap.CountLiveSince(mark);
}

std::string cHeapLeakCheck::Describe() const
{
    constexpr int kListed = 32;
    std::vector<cMemBlockInfo> blocks(kListed);
    int total = heap.GetLiveBlocksSince(mark, blocks.data(), kListed);
    std::string report = std::to_string(total) + " block(s) left in the tracked heap:";
    for (int i = 0; i < total && i < kListed; ++i)
    {
        report += "\n  " + std::string(blocks[i].file) + ":" + std::to_string(blocks[i].line) + "  " +
                  std::to_string(blocks[i].size) + " bytes";
    }
    if (total > kListed)
    {
        report += "\n  ...";
    }
    return report;
}

::testing::AssertionResult cHeapLeakCheck::NothingLeft() const
{
    if (CountLeaks() == 0)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Describe();
}
