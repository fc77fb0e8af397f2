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

// Many entries leaving at once, in the order held or not, with strangers, repeats and holes
// about: the set ends as Remove of each would leave it, and goes on finding, adding and removing
// every entry by its place afterwards (the places made again for those that stay are right).
TEST_F(cOrderedSetTest, ManyLeavingTogetherLeaveWhatRemovingEachLeaves)
{
    constexpr int kItems = 12;
    struct cCase
    {
        const char* name;
        std::vector<int> gone;  // indices into the items; -1 a stranger, -2 null
        std::vector<int> removedBefore;  // holes not yet closed when the batch comes
        int addedTwice;  // an item held twice, or -1
    };
    const cCase cases[] = {
        {"all in the order held", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, -1},
        {"most in order: the places are made again", {1, 2, 4, 5, 6, 8, 9, 10, 11}, {}, -1},
        {"a few in order: each place is dropped", {3, 7, 10}, {}, -1},
        {"all from the back", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {}, -1},
        {"in order, then out of it", {2, 3, 4, 9, 10, 0, 1}, {}, -1},
        {"strangers, null and repeats", {-1, 4, -2, 5, 5, 6, -1, 11, 4}, {}, -1},
        {"holes left open before the batch", {0, 2, 3, 8, 11}, {1, 9}, -1},
        {"one held twice: every copy leaves", {2, 5, 6, 7}, {}, 5},
        {"nothing", {}, {}, -1},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<cItem> items(kItems);
        cItem stranger;
        auto itemOf = [&](int index) { return index == -1 ? &stranger : index == -2 ? nullptr : &items[size_t(index)]; };
        cOrderedSet<cItem> batch;
        cOrderedSet<cItem> oneByOne;
        for (cOrderedSet<cItem>* set : {&batch, &oneByOne})
        {
            for (cItem& item : items)
            {
                set->Add(&item);
            }
            if (c.addedTwice >= 0)
            {
                set->Add(&items[size_t(c.addedTwice)]);
            }
            for (int index : c.removedBefore)
            {
                set->Remove(&items[size_t(index)]);
            }
        }
        std::vector<cItem*> gone;
        for (int index : c.gone)
        {
            gone.push_back(itemOf(index));
        }
        batch.RemoveInOrder(gone);
        for (cItem* item : gone)
        {
            oneByOne.Remove(item);
        }
        ASSERT_EQ(Contents(batch), Contents(oneByOne));
        for (cItem& item : items)
        {
            EXPECT_EQ(batch.Contains(&item), oneByOne.Contains(&item));
        }
        EXPECT_FALSE(batch.Contains(&stranger));
        // Afterwards: a newcomer goes last, and each entry that stayed is found at its place.
        batch.Add(&stranger);
        oneByOne.Add(&stranger);
        const std::vector<cItem*> stayed = Contents(oneByOne);
        for (size_t i = 0; i < stayed.size(); i += 2)
        {
            EXPECT_EQ(batch.Remove(stayed[i]), oneByOne.Remove(stayed[i]));
            EXPECT_EQ(Contents(batch), Contents(oneByOne));
        }
        batch.SortAscending();
        oneByOne.SortAscending();
        EXPECT_EQ(Contents(batch), Contents(oneByOne));
    }
}

// Seeded batches of every shape against Remove of each, between adds, removals and reads, so
// that a batch meets holes, slots moved by compactions and pointers held twice.
TEST_F(cOrderedSetTest, SeededBatchesAgreeWithRemovingEach)
{
    constexpr int kItems = 48;
    std::vector<cItem> items(kItems);
    cOrderedSet<cItem> batch;
    cOrderedSet<cItem> oneByOne;
    cRandom random;
    random.state = 20261221u;
    for (int step = 0; step < 3000; ++step)
    {
        const int roll = random.Index(100);
        if (roll < 50)
        {
            cItem* item = &items[size_t(random.Index(kItems))];
            // Now and then a second copy.
            if (!oneByOne.Contains(item) || random.Index(20) == 0)
            {
                batch.Add(item);
                oneByOne.Add(item);
            }
        }
        else if (roll < 70)
        {
            cItem* item = &items[size_t(random.Index(kItems))];
            ASSERT_EQ(batch.Remove(item), oneByOne.Remove(item)) << "step " << step;
        }
        else if (roll < 90)
        {
            // A run of the held entries in their order, mostly, or the same shuffled.
            std::vector<cItem*> gone;
            for (int i = 0; i < oneByOne.GetSlotCount(); ++i)
            {
                if (cItem* item = oneByOne.GetSlot(i); item != nullptr && random.Index(3) != 0)
                {
                    gone.push_back(item);
                }
            }
            if (random.Index(4) == 0 && gone.size() > 1)
            {
                std::swap(gone[0], gone[size_t(random.Index(int(gone.size())))]);
            }
            batch.RemoveInOrder(gone);
            for (cItem* item : gone)
            {
                oneByOne.Remove(item);
            }
        }
        else
        {
            ASSERT_EQ(Contents(batch), Contents(oneByOne)) << "step " << step;
        }
        for (int i = 0; i < kItems; i += 7)
        {
            ASSERT_EQ(batch.Contains(&items[size_t(i)]), oneByOne.Contains(&items[size_t(i)])) << "step " << step;
        }
    }
    EXPECT_EQ(Contents(batch), Contents(oneByOne));
}
}  // namespace
