/*
 * Drives a growable array, and a variant whose first elements live inside the object, through
 * growth, insertion, removal, search, sorting, moving and shrinking. Helpers turn an array into a
 * std::vector or a string of tags, so one expectation compares the whole sequence, order included.
 * The table-driven tests build fresh arrays for each case and check the place and size of the
 * storage apart from the contents, since correct values can sit in the wrong storage. Where live
 * heap blocks are counted, a mark taken before the array is made limits the count to that case.
 */
#include "source/base/cArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "source/base/cSortable.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cArrayTest : public cHeapCheckedTest
{
};

std::vector<int> Contents(const cArray<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// GetCapacity counts bytes while GetCount counts elements: one step of sixteen 8-byte elements
// reads as 128.
TEST_F(cArrayTest, StorageGrowsBySixteenAndNeverShrinks)
{
    cArray<int64_t> array;
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    // Add returns the index of the new element, so the first one gives 0.
    EXPECT_EQ(array.Add(0), 0);
    EXPECT_EQ(array.GetCapacity(), int(16 * sizeof(int64_t)));
    EXPECT_EQ(cMemHeap::GetRecordedSize(array.GetData()), int64_t(16 * sizeof(int64_t)));
    for (int i = 1; i < 16; ++i)
    {
        array.Add(i);
    }
    EXPECT_EQ(array.GetCapacity(), int(16 * sizeof(int64_t)));
    // The seventeenth element is the first that does not fit, so the capacity goes from 128 to 256
    // bytes. Each value equals its index, which lets the loop below show that the move kept them
    // all.
    EXPECT_EQ(array.Add(16), 16);
    EXPECT_EQ(array.GetCapacity(), int(32 * sizeof(int64_t)));
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ(array.Get(i), i);
    }
    while (array.GetCount() > 0)
    {
        // Index -1 stands for the last element, so the array empties from its end.
        array.RemoveAt(-1);
    }
    EXPECT_EQ(array.GetCapacity(), int(32 * sizeof(int64_t)));
    // Twenty elements fit in the 32 already held, so neither this nor the drop to zero touches the
    // storage.
    array.SetCount(20);
    array.SetCount(0);
    EXPECT_EQ(array.GetCapacity(), int(32 * sizeof(int64_t)));
    // One element more than 32 adds a single step, to 48; growth is linear, so doubling to 64
    // would fail here.
    array.SetCount(33);
    EXPECT_EQ(array.GetCapacity(), int(48 * sizeof(int64_t)));
    // Unlike SetCount(0), Free gives the block back and leaves the array as it was when new.
    array.Free();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
}

TEST_F(cArrayTest, InsertAndRemoveShiftTheTail)
{
    cArray<int> array;
    // An insertion at -1 appends, giving 1, 3; putting 2 at index 1 and 0 at the front then
    // completes 0, 1, 2, 3.
    array.InsertAt(-1, 1);
    array.InsertAt(-1, 3);
    array.InsertAt(1, 2);
    array.InsertAt(0, 0);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 2, 3}));
    array.RemoveAt(-1);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 2}));
    array.RemoveFirst();
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2}));
    array.RemoveAt(0);
    array.RemoveFirst();
    EXPECT_EQ(array.GetCount(), 0);
}

TEST_F(cArrayTest, AddingAnElementOfTheArrayItselfSurvivesGrowth)
{
    cArray<int> array;
    // Sixteen elements fill the first step exactly, so the next Add must grow.
    for (int i = 0; i < 16; ++i)
    {
        array.Add(100 + i);
    }
    array.Add(array.Get(3));  // the storage moves while the element is read
    // The 17 elements fit in 32, so nothing is reallocated this time. Instead the shift moves the
    // source element from index 16 to 17, and 103 must still arrive at index 0.
    array.InsertAt(0, array.Get(16));
    EXPECT_EQ(array.Get(17), 103);
    EXPECT_EQ(array.Get(0), 103);
}

TEST_F(cArrayTest, FindingComparesWholePointers)
{
    // Equal in their low 32 bits; never dereferenced.
    auto* low = reinterpret_cast<int*>(uintptr_t(0x100000010));
    auto* high = reinterpret_cast<int*>(uintptr_t(0x200000010));
    cArray<int*> array;
    array.Add(low);
    // A comparison cut to 32 bits would see 0x10 on both sides and answer 0 here.
    EXPECT_EQ(array.FindLast(high), -1);
    EXPECT_FALSE(array.Contains(high));
    array.Add(high);
    array.Add(low);
    EXPECT_EQ(array.FindLast(high), 1);
    EXPECT_EQ(array.FindLast(low), 2);
    // RemoveValue returns how many elements it took out; both copies of low must remain.
    EXPECT_EQ(array.RemoveValue(high), 1);
    EXPECT_EQ(array.GetCount(), 2);
}

TEST_F(cArrayTest, RemoveValueTakesEveryCopy)
{
    int a = 0, b = 0;
    cArray<int*> array;
    // Both ints are 0, so a search that compared the values pointed to would match all five
    // elements instead of three.
    for (int* p : {&a, &b, &a, &b, &a})
    {
        array.Add(p);
    }
    // The value sought sits in the first slot to be overwritten. Were it read again from there
    // after the tail had shifted, it would be &b and the wrong elements would go.
    EXPECT_EQ(array.RemoveValue(array.Get(0)), 3);  // an element of the array itself
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.Get(0), &b);
    EXPECT_EQ(array.Get(1), &b);
    EXPECT_EQ(array.RemoveValue(&a), 0);
}

TEST_F(cArrayTest, RecordsCompareByTheirBytes)
{
    // The record has no operator==, and its two 4-byte members leave no padding, so equal members
    // mean equal bytes.
    struct cKey
    {
        int32_t time;
        uint32_t colour;
    };
    cArray<cKey> keys;
    keys.Add({0, 0xFF000000u});
    keys.Add({10, 0xFFFFFFFFu});
    EXPECT_EQ(keys.FindLast({10, 0xFFFFFFFFu}), 1);
    // The colour differs from the stored one in its lowest bit alone, which is enough to miss.
    EXPECT_EQ(keys.FindLast({10, 0xFFFFFFFEu}), -1);
}

struct cItem : public cSortable
{
    explicit cItem(char itemTag, int key) : tag(itemTag) { SetPriority(key); }
    char tag;
};

// Joins the tags in array order, so a short string such as "DBCA" states the complete order of a
// sort.
std::string Tags(const cArray<cItem*>& items)
{
    std::string tags;
    for (const cItem* item : items)
    {
        tags += item->tag;
    }
    return tags;
}

TEST_F(cArrayTest, PrioritySortsKeepTheirTieBehaviour)
{
    cItem a('A', 5), b('B', 1), c('C', 5), d('D', 1);
    cArray<cItem*> items;
    for (cItem* item : {&a, &b, &c, &d})
    {
        items.Add(item);
    }
    // Ascending swaps equal keys, so equal priorities come out reversed.
    items.SortAscending();
    // From A5 B1 C5 D1, the ones come out as D, B and the fives as C, A.
    EXPECT_EQ(Tags(items), "DBCA");
    items.SortAscending();
    // Sorting again reverses each tie once more, so an ascending sort of a sorted array with ties
    // still changes it.
    EXPECT_EQ(Tags(items), "BDAC");

    // Refilled in the first order, because the expected ties of the descending sort depend on the
    // order it starts from.
    items.SetCount(0);
    for (cItem* item : {&a, &b, &c, &d})
    {
        items.Add(item);
    }
    // Descending leaves equal keys where they are met.
    items.SortDescending();
    EXPECT_EQ(Tags(items), "ACBD");

    cItem only('X', 3);
    cArray<cItem*> single;
    // An empty array and one of a single element have no pair to compare; both sorts must cope
    // with that.
    single.SortAscending();
    single.Add(&only);
    single.SortDescending();
    EXPECT_EQ(Tags(single), "X");
}

TEST_F(cArrayTest, TheFirstElementChoosesTheFloatKey)
{
    cItem a('A', 1), b('B', 2), c('C', 3);
    a.SetFloatPriority(0.5f);
    b.SetFloatPriority(0.25f);
    c.SetFloatPriority(0.75f);
    cArray<cItem*> items;
    items.Add(&a);
    items.Add(&b);
    items.Add(&c);
    // The float keys 0.25, 0.5, 0.75 give B, A, C, whereas the int keys 1, 2, 3 would have left A,
    // B, C.
    items.SortAscending();
    EXPECT_EQ(Tags(items), "BAC");

    // The last sort put b first, so its kind of key now decides for all. The int keys 3, 2, 1 give
    // C, B, A; the float keys would give C, A, B. The int keys of a and c have outlasted their
    // float ones.
    b.SetPriority(2);  // back to the int key once the first element asks for it
    items.SortDescending();
    EXPECT_EQ(Tags(items), "CBA");
}
// Inline room: the first elements live inside the array, a heap block only past them.

using cFourInline = cInlineArray<int64_t, 4>;
// The room is the sole addition to the base object: 4 * 8 = 32 bytes, with no further member or
// padding.
static_assert(sizeof(cFourInline) == sizeof(cArray<int64_t>) + 4 * sizeof(int64_t));
// An accidental copy fails to compile; elements change hands through std::move.
static_assert(!std::is_copy_constructible_v<cFourInline> && !std::is_copy_assignable_v<cFourInline>);

std::vector<int64_t> Contents(const cArray<int64_t>& array)
{
    return std::vector<int64_t>(array.begin(), array.end());
}

// Makes count consecutive values: CountingTo(3, 50) is 50, 51, 52, and a count of 0 gives an empty
// vector.
std::vector<int64_t> CountingTo(int count, int64_t from = 0)
{
    std::vector<int64_t> values;
    for (int i = 0; i < count; ++i)
    {
        values.push_back(from + i);
    }
    return values;
}

// Whether the elements lie within the array object itself.
bool InsideItself(const cArray<int64_t>& array)
{
    // The range spans sizeof(cFourInline) although the parameter is the base type, so the argument
    // has to be a cFourInline.
    const auto* begin = reinterpret_cast<const char*>(&array);
    const auto* at = reinterpret_cast<const char*>(array.GetData());
    return at >= begin && at < begin + sizeof(cFourInline);
}

TEST_F(cArrayTest, AnInlineRoomHoldsTheFirstElementsAndGrowsByStepsPastThem)
{
    struct cCase
    {
        int count;
        bool inlineHeld;
        int capacityElements;
    };
    // The first heap block replaces the room instead of adding to it: five elements give 16, not 4
    // + 16. From there whole steps apply, so 17 need 32 and 40 need 48.
    const cCase cases[] = {
        {0, true, 4}, {1, true, 4}, {4, true, 4}, {5, false, 16}, {16, false, 16}, {17, false, 32}, {40, false, 48},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE("count " + std::to_string(c.count));
        const uint32_t mark = MemGlobalHeap().Mark();
        cFourInline array;
        for (int i = 0; i < c.count; ++i)
        {
            array.Add(i);
        }
        EXPECT_EQ(Contents(array), CountingTo(c.count));
        EXPECT_EQ(array.HoldsInline(), c.inlineHeld);
        EXPECT_EQ(InsideItself(array), c.inlineHeld);
        EXPECT_EQ(array.GetCapacity(), int(c.capacityElements * sizeof(int64_t)));
        // At most one block is live however often the array grew, so each outgrown block must have
        // been released.
        EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), c.inlineHeld ? 0 : 1);
        // Emptied, the storage stays; freed, the heap block goes and the room is used again.
        array.SetCount(0);
        EXPECT_EQ(array.GetCapacity(), int(c.capacityElements * sizeof(int64_t)));
        array.Free();
        EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), 0);
        EXPECT_TRUE(array.HoldsInline());
        // The room is part of the object, so the capacity cannot fall below its 32 bytes.
        EXPECT_EQ(array.GetCapacity(), int(4 * sizeof(int64_t)));
        array.Add(7);
        EXPECT_EQ(Contents(array), std::vector<int64_t>{7});
        EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), 0);
    }
}

TEST_F(cArrayTest, AnInlineArrayKeepsItsOrderThroughInsertionsAndRemovalsAcrossItsRoom)
{
    // Each case starts from 0..start-1, then inserts 100 at `at` (-1: the end) and removes
    // the element at `removeAt` and every 2.
    struct cCase
    {
        int start;
        int at;
        // Counted after the insertion, so 100 has its own place in the numbering.
        int removeAt;
        std::vector<int64_t> expected;
    };
    // In the last case 0..5 becomes 0, 1, 2, 100, 3, 4, 5; removing index 4 takes the 3, and
    // removing the value 2 leaves 0, 1, 100, 4, 5.
    const cCase cases[] = {
        {3, 0, 2, {100, 0}},           // inside the room
        {4, 0, 1, {100, 1, 3}},        // the insertion leaves the room, order kept
        {4, 2, -1, {0, 1, 100}},       // into the middle of a full room; 3 from the end
        {4, -1, 0, {1, 3, 100}},       // appended past the room
        {6, 3, 4, {0, 1, 100, 4, 5}},  // on the heap already; each removal shifts the tail
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE("start " + std::to_string(c.start) + ", insert at " + std::to_string(c.at));
        cFourInline array;
        for (int64_t value : CountingTo(c.start))
        {
            array.Add(value);
        }
        array.InsertAt(c.at, 100);
        array.RemoveAt(c.removeAt);
        array.RemoveValue(2);
        EXPECT_EQ(Contents(array), c.expected);
    }
}

TEST_F(cArrayTest, AnElementOfAFullRoomAddedToItselfSurvivesTheMoveToTheHeap)
{
    cFourInline array;
    for (int64_t value : CountingTo(4, 10))
    {
        array.Add(value);
    }
    // The room is full with 10 to 13, so adding the 11 forces the move to the heap. The insertion
    // after it finds space there and shifts its own source, the 13 at index 3.
    array.Add(array.Get(1));
    array.InsertAt(0, array.Get(3));
    EXPECT_EQ(Contents(array), (std::vector<int64_t>{13, 10, 11, 12, 13, 11}));
    EXPECT_FALSE(array.HoldsInline());
}

// A plain array or an inline one, holding count elements from `from`, as a cArray.
struct cMoveSide
{
    bool inlineArray;
    int count;
};

TEST_F(cArrayTest, MovingHandsOverAHeapBlockAndCopiesElementsOutOfARoom)
{
    struct cCase
    {
        const char* name;
        cMoveSide source;
        cMoveSide target;  // target count -1: made by moving; else assigned over
        // A room is tied to its object, so its elements have to be copied; a heap block can change
        // owner by its pointer.
        bool targetInline;  // where the target holds the elements after the move
        bool blockHandedOver;
    };
    // What counts is where the source's elements lie, not how many there are: two elements of a
    // plain array already have a heap block, which passes on whole though they would fit in a
    // room. A room moved over an array of 20 puts the target back in its own room.
    const cCase cases[] = {
        {"room into a new room", {true, 3}, {true, -1}, true, false},
        {"room into a new plain array", {true, 3}, {false, -1}, false, false},
        {"heap into a new room", {true, 9}, {true, -1}, false, true},
        {"plain heap into a new room", {false, 2}, {true, -1}, false, true},
        {"room over a room", {true, 2}, {true, 3}, true, false},
        {"room over a room on the heap", {true, 2}, {true, 20}, true, false},
        {"heap over a room", {true, 9}, {true, 2}, false, true},
        {"room over a plain array", {true, 4}, {false, 5}, false, false},
        {"plain heap over a plain array", {false, 5}, {false, 6}, false, true},
        {"empty room over a room", {true, 0}, {true, 3}, true, false},
        {"empty room into a new plain array", {true, 0}, {false, -1}, false, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the arrays and therefore destroyed after them, once they have released
        // their blocks.
        cHeapLeakCheck leaks;
        cFourInline inlineSource;
        cArray<int64_t> plainSource;
        // From here the source is known as a plain cArray reference, so a move must find out at
        // run time whether the elements lie in a room.
        cArray<int64_t>& source = c.source.inlineArray ? static_cast<cArray<int64_t>&>(inlineSource) : plainSource;
        for (int64_t value : CountingTo(c.source.count, 50))
        {
            source.Add(value);
        }
        // Read before the move, because afterwards the source no longer points at the storage it
        // gave away.
        const int64_t* sourceData = source.GetData();
        auto check = [&](cArray<int64_t>& target) {
            EXPECT_EQ(Contents(target), CountingTo(c.source.count, 50));
            EXPECT_EQ(target.HoldsInline(), c.targetInline);
            EXPECT_EQ(target.GetData() == sourceData, c.blockHandedOver);
            // The source is left empty and still works, in its own room when it has one.
            EXPECT_EQ(source.GetCount(), 0);
            EXPECT_EQ(source.HoldsInline(), c.source.inlineArray);
            source.Add(1);
            EXPECT_EQ(Contents(source), std::vector<int64_t>{1});
        };
        // Construction or assignment, and the target's type, are fixed at compile time, so each
        // combination needs a branch of its own.
        if (c.target.count < 0 && c.target.inlineArray)
        {
            cFourInline target(std::move(source));
            check(target);
        }
        else if (c.target.count < 0)
        {
            cArray<int64_t> target(std::move(source));
            check(target);
        }
        else if (c.target.inlineArray)
        {
            cFourInline target;
            // The old elements count from 0 and the moved ones from 50, so any left behind would
            // show.
            for (int64_t value : CountingTo(c.target.count))
            {
                target.Add(value);
            }
            target = std::move(source);
            check(target);
        }
        else
        {
            cArray<int64_t> target;
            for (int64_t value : CountingTo(c.target.count))
            {
                target.Add(value);
            }
            target = std::move(source);
            check(target);
        }
    }
}

TEST_F(cArrayTest, ShrinkingGivesBackTheRoomBeyondItsUseAndKeepsTheOrder)
{
    // Grown to 1,000 elements, then left with count: the block left holds the larger of count
    // and room in whole steps of 16, or the inline room, or nothing.
    struct cCase
    {
        bool inlineRoom;
        int count;
        int room;
        int capacityElements;  // after the shrink
        bool inlineHeld;
    };
    // Examples: 100 elements round up to 7 * 16 = 112 and 990 to 62 * 16 = 992. An inline array
    // asked for room for 20 cannot use its four places and keeps a heap block of 32.
    const cCase cases[] = {
        {false, 100, 0, 112, false},   {false, 10, 40, 48, false}, {false, 3, 0, 16, false},
        {false, 0, 0, 0, false},       {false, 990, 0, 992, false}, {true, 3, 0, 4, true},
        {true, 4, 4, 4, true},         {true, 3, 20, 32, false},    {true, 0, 0, 4, true},
        // Room that the storage already fits changes nothing.
        {false, 100, 2000, 1008, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " room " + std::to_string(c.room) + (c.inlineRoom ? " inline" : ""));
        const uint32_t mark = MemGlobalHeap().Mark();
        cFourInline inlineArray;
        cArray<int64_t> plainArray;
        cArray<int64_t>& array = c.inlineRoom ? inlineArray : plainArray;
        // A thousand elements put the inline array on the heap too, with 63 * 16 = 1008 places.
        for (int i = 0; i < 1000; ++i)
        {
            array.Add(i * 7);
        }
        // The survivors are taken from the middle, so the order shows.
        std::vector<int64_t> kept;
        for (int i = 0; i < c.count; ++i)
        {
            // 7 and 1000 share no factor, so the indices stay distinct: i = 1 reads index 7, i =
            // 143 wraps round to index 1.
            kept.push_back(array[i * 7 % 1000]);
        }
        // Written back after all reads are done: in one loop, index 1 would be overwritten long
        // before i = 143 reads it.
        for (int i = 0; i < c.count; ++i)
        {
            array[i] = kept[size_t(i)];
        }
        // The count must drop first, since Shrink keeps what the current count needs.
        array.SetCount(c.count);
        array.Shrink(c.room);
        EXPECT_EQ(Contents(array), kept);
        EXPECT_EQ(array.GetCapacity(), int(c.capacityElements * sizeof(int64_t)));
        EXPECT_EQ(array.HoldsInline(), c.inlineHeld);
        const bool heapHeld = !c.inlineHeld && c.capacityElements > 0;
        EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), heapHeld ? 1 : 0);
        if (heapHeld)
        {
            // The heap's block itself is the smaller one, not the old block with a smaller count.
            EXPECT_EQ(cMemHeap::GetRecordedSize(array.GetData()), int64_t(c.capacityElements * sizeof(int64_t)));
        }
        // It grows again from there as before.
        array.Add(-1);
        EXPECT_EQ(array[c.count], -1);
        EXPECT_EQ(array.GetCount(), c.count + 1);
    }
}

TEST_F(cArrayTest, AnInlineArrayServesWhereACArrayIsAsked)
{
    cItem a('A', 3), b('B', 1), c('C', 2);
    cInlineArray<cItem*, 2> items;
    cArray<cItem*>& asArray = items;
    asArray.Add(&a);
    asArray.Add(&b);
    EXPECT_TRUE(items.HoldsInline());
    // The third element outgrows the room of two through the base reference, so the base's own Add
    // has to know about the room.
    asArray.Add(&c);
    asArray.SortAscending();
    EXPECT_EQ(Tags(items), "BCA");
    cInlineArray<cItem*, 2> moved(std::move(items));
    EXPECT_EQ(Tags(moved), "BCA");
    EXPECT_EQ(moved.FindLast(&a), 2);
}
}  // namespace
