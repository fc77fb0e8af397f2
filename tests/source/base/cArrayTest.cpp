#include "source/base/cArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

TEST_F(cArrayTest, StorageGrowsBySixteenAndNeverShrinks)
{
    cArray<int64_t> array;
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.Add(0), 0);
    EXPECT_EQ(array.GetCapacity(), int(16 * sizeof(int64_t)));
    EXPECT_EQ(cMemHeap::GetRecordedSize(array.GetData()), int64_t(16 * sizeof(int64_t)));
    for (int i = 1; i < 16; ++i)
    {
        array.Add(i);
    }
    EXPECT_EQ(array.GetCapacity(), int(16 * sizeof(int64_t)));
    EXPECT_EQ(array.Add(16), 16);
    EXPECT_EQ(array.GetCapacity(), int(32 * sizeof(int64_t)));
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ(array.Get(i), i);
    }
    while (array.GetCount() > 0)
    {
        array.RemoveAt(-1);
    }
    EXPECT_EQ(array.GetCapacity(), int(32 * sizeof(int64_t)));
    array.SetCount(20);
    array.SetCount(0);
    EXPECT_EQ(array.GetCapacity(), int(32 * sizeof(int64_t)));
    array.SetCount(33);
    EXPECT_EQ(array.GetCapacity(), int(48 * sizeof(int64_t)));
    array.Free();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
}

TEST_F(cArrayTest, InsertAndRemoveShiftTheTail)
{
    cArray<int> array;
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
    for (int i = 0; i < 16; ++i)
    {
        array.Add(100 + i);
    }
    array.Add(array.Get(3));  // the storage moves while the element is read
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
    EXPECT_EQ(array.FindLast(high), -1);
    EXPECT_FALSE(array.Contains(high));
    array.Add(high);
    array.Add(low);
    EXPECT_EQ(array.FindLast(high), 1);
    EXPECT_EQ(array.FindLast(low), 2);
    EXPECT_EQ(array.RemoveValue(high), 1);
    EXPECT_EQ(array.GetCount(), 2);
}

TEST_F(cArrayTest, RemoveValueTakesEveryCopy)
{
    int a = 0, b = 0;
    cArray<int*> array;
    for (int* p : {&a, &b, &a, &b, &a})
    {
        array.Add(p);
    }
    EXPECT_EQ(array.RemoveValue(array.Get(0)), 3);  // an element of the array itself
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.Get(0), &b);
    EXPECT_EQ(array.Get(1), &b);
    EXPECT_EQ(array.RemoveValue(&a), 0);
}

TEST_F(cArrayTest, RecordsCompareByTheirBytes)
{
    struct cKey
    {
        int32_t time;
        uint32_t colour;
    };
    cArray<cKey> keys;
    keys.Add({0, 0xFF000000u});
    keys.Add({10, 0xFFFFFFFFu});
    EXPECT_EQ(keys.FindLast({10, 0xFFFFFFFFu}), 1);
    EXPECT_EQ(keys.FindLast({10, 0xFFFFFFFEu}), -1);
}

struct cItem : public cSortable
{
    explicit cItem(char itemTag, int key) : tag(itemTag) { SetPriority(key); }
    char tag;
};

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
    EXPECT_EQ(Tags(items), "DBCA");
    items.SortAscending();
    EXPECT_EQ(Tags(items), "BDAC");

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
    items.SortAscending();
    EXPECT_EQ(Tags(items), "BAC");

    b.SetPriority(2);  // back to the int key once the first element asks for it
    items.SortDescending();
    EXPECT_EQ(Tags(items), "CBA");
}
}  // namespace
