#pragma once
// Asserts that a test leaves nothing allocated in the tracked heap.
//
//   TEST(Thing, LeavesNothing)
//   {
//       cHeapLeakCheck leaks;            // marks "now"
//       ...                              // make and drop engine objects
//   }                                    // fails, listing file:line and size of each block left
//
// or, for a whole fixture, derive from cHeapCheckedTest: its check runs after the
// derived fixture's own members are destroyed. Only blocks first allocated after
// the mark count, so long-lived caches made earlier do not show up; a cache that
// a test creates on first use should be warmed up before the mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "source/base/cMemHeap.h"

class cHeapLeakCheck
{
public:
    explicit cHeapLeakCheck(cMemHeap& heap = MemGlobalHeap());
    ~cHeapLeakCheck();  // adds a failure when blocks are left, unless Dismiss was called
    cHeapLeakCheck(const cHeapLeakCheck&) = delete;
    cHeapLeakCheck& operator=(const cHeapLeakCheck&) = delete;

    int CountLeaks() const;
    // Success, or a failure that lists the blocks left since the mark.
    ::testing::AssertionResult NothingLeft() const;
    std::string Describe() const;
    void Dismiss() { dismissed = true; }

private:
    cMemHeap& heap;
    uint32_t mark;
    bool dismissed = false;
};

class cHeapCheckedTest : public ::testing::Test
{
private:
    cHeapLeakCheck leaks;
};
