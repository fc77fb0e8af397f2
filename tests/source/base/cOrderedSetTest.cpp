#include "source/base/cOrderedSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "source/base/cRandom.h"
#include "source/base/cSortable.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cOrderedSetTest : public cHeapCheckedTest
{
};

struct cItem : cSortable
{
};

std::vector<cItem*> Contents(const cOrderedSet<cItem>& set)
{
    return std::vector<cItem*>(set.begin(), set.end());
}

// Removals in every order, with and without reads between them: what is left is always the
// rest in the order added, and a removed item is no longer held.
TEST_F(cOrderedSetTest, WhatIsLeftKeepsTheOrderWhicheverOrderTheItemsLeaveIn)
{
    struct cCase
    {
        const char* name;
        std::vector<int> removals;  // indices into the eight items
        bool readBetween;
    };
    const cCase cases[] = {
        {"last first, read after each", {7, 6, 5, 4, 3, 2, 1, 0}, true},
        {"first first, read after each", {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {"middle out, no reads", {3, 4, 2, 5, 1, 6}, false},
        {"scattered, read after each", {5, 0, 7, 2}, true},
        {"scattered, no reads", {5, 0, 7, 2}, false},
        {"one twice", {4, 4, 1}, true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        cItem items[8];
        cOrderedSet<cItem> set;
        std::vector<cItem*> expected;
        for (cItem& item : items)
        {
            set.Add(&item);
            expected.push_back(&item);
        }
        for (int removal : c.removals)
        {
            cItem* gone = &items[removal];
            const bool held = std::find(expected.begin(), expected.end(), gone) != expected.end();
            EXPECT_EQ(set.Remove(gone), held ? 1 : 0);
            std::erase(expected, gone);
            EXPECT_FALSE(set.Contains(gone));
            if (c.readBetween)
            {
                EXPECT_EQ(Contents(set), expected);
            }
        }
        EXPECT_EQ(Contents(set), expected);
        EXPECT_EQ(set.GetCount(), int(expected.size()));
        for (int i = 0; i < set.GetCount(); ++i)
        {
            EXPECT_EQ(set[i], expected[size_t(i)]);
        }
    }
}

// A long seeded run of adds, removals (of copies too), reads and sorts against a plain vector:
// a slot found again after compactions moved it must be the item's own.
TEST_F(cOrderedSetTest, ASeededRunAgreesWithAPlainListAtEveryRead)
{
    constexpr int kItems = 64;
    std::vector<cItem> items(kItems);
    for (int i = 0; i < kItems; ++i)
    {
        items[size_t(i)].SetPriority(i % 5);
    }
    cOrderedSet<cItem> set;
    std::vector<cItem*> expected;
    cRandom random;
    random.state = 20261220u;
    for (int step = 0; step < 5000; ++step)
    {
        cItem* item = &items[size_t(random.Index(kItems))];
        const int roll = random.Index(100);
        if (roll < 45)
        {
            set.Add(item);
            expected.push_back(item);
        }
        else if (roll < 85)
        {
            const int copies = int(std::count(expected.begin(), expected.end(), item));
            ASSERT_EQ(set.Remove(item), copies) << "step " << step;
            std::erase(expected, item);
        }
        else if (roll < 99)
        {
            ASSERT_EQ(Contents(set), expected) << "step " << step;
        }
        else
        {
            set.SortAscending();
            cArray<cItem*> sorted;
            for (cItem* entry : expected)
            {
                sorted.Add(entry);
            }
            sorted.SortAscending();
            expected.assign(sorted.begin(), sorted.end());
            ASSERT_EQ(Contents(set), expected) << "step " << step;
        }
        ASSERT_EQ(set.Contains(item), std::find(expected.begin(), expected.end(), item) != expected.end());
    }
    EXPECT_EQ(Contents(set), expected);
}

// The owner's walk over the raw slots while entries leave under it: every entry still held
// when its turn comes is visited once, in order, and a hole is never handed out by a read.
TEST_F(cOrderedSetTest, AWalkOverTheSlotsVisitsEveryEntryStillHeldWhileOthersLeave)
{
    cItem items[10];
    cOrderedSet<cItem> set;
    for (cItem& item : items)
    {
        set.Add(&item);
    }
    std::vector<cItem*> visited;
    for (int i = 0; i < set.GetSlotCount(); ++i)
    {
        cItem* item = set.GetSlot(i);
        if (item == nullptr)
        {
            continue;
        }
        visited.push_back(item);
        // Item 2 takes the one before it and the one after it; item 6 takes itself.
        if (item == &items[2])
        {
            set.Remove(&items[1]);
            set.Remove(&items[3]);
        }
        if (item == &items[6])
        {
            set.Remove(&items[6]);
        }
    }
    const std::vector<cItem*> walked = {&items[0], &items[1], &items[2], &items[4], &items[5],
                                        &items[6], &items[7], &items[8], &items[9]};
    EXPECT_EQ(visited, walked);
    const std::vector<cItem*> left = {&items[0], &items[2], &items[4], &items[5], &items[7], &items[8], &items[9]};
    EXPECT_EQ(Contents(set), left);
    EXPECT_EQ(set.GetSlotCount(), 7);
}

TEST_F(cOrderedSetTest, EveryCopyLeavesAtOnceAndNullIsNeverHeld)
{
    cItem a;
    cItem b;
    cOrderedSet<cItem> set;
    EXPECT_FALSE(set.Add(nullptr));
    set.Add(&a);
    set.Add(&b);
    set.Add(&a);
    EXPECT_EQ(Contents(set), (std::vector<cItem*>{&a, &b, &a}));
    EXPECT_EQ(set.Remove(&a), 2);
    EXPECT_EQ(set.Remove(&a), 0);
    EXPECT_EQ(set.Remove(nullptr), 0);
    EXPECT_FALSE(set.Contains(&a));
    EXPECT_EQ(Contents(set), (std::vector<cItem*>{&b}));
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_FALSE(set.Contains(&b));
    set.Add(&b);
    EXPECT_EQ(set.Remove(&b), 1);
    EXPECT_EQ(set.GetCount(), 0);
}
}  // namespace
