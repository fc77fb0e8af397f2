/*
 * Checks a table that files named objects in buckets, chosen by the hash of the name modulo the
 * bucket count. Lookups go through Find, but the tests also read the buckets' by-name lists
 * directly, which reveals an object filed in a wrong bucket or in several. Changing the bucket
 * count files the objects anew and leaves them alive, whereas Clear deletes them, so whatever is
 * filed when Clear runs must come from the heap.
 */
#include "source/base/cHashTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cHashTableTest : public cHeapCheckedTest
{
};

class cCell : public cHashObject
{
public:
    explicit cCell(const char* key) { SetName(key); }
    ~cCell() override { ++destroyed; }
    // Shared by all tests of the file, so a test that reads it sets it to 0 first.
    static int destroyed;
};
int cCell::destroyed = 0;

// Counts the buckets that list the object: 1 is the proper state, 0 means it is not filed. A
// bucket adds at most 1, however often it lists the object.
int Occurrences(const cHashTable& table, const cHashObject* object)
{
    int found = 0;
    for (int i = 0; i < table.GetBucketCount(); ++i)
    {
        // A bucket stays null until something is filed in it.
        if (table.GetBucket(i) != nullptr)
        {
            found += table.GetBucket(i)->GetByName().Contains(const_cast<cHashObject*>(object)) ? 1 : 0;
        }
    }
    return found;
}

TEST_F(cHashTableTest, HashCountsSignedBytes)
{
    struct Case
    {
        const char* name;
        uint32_t hash;
    };
    // Each step multiplies by 31 and adds the next byte: "ab" is 97 * 31 + 98 = 3105. Bytes from
    // 0x80 up count as negative, so 0xE9 adds 233 - 256 = -23, on any platform's char.
    const Case cases[] = {{"", 0u},
                          {"a", 97u},
                          {"ab", 3105u},
                          {"\xE9", uint32_t(-23)},
                          {"a\xE9", uint32_t(97 * 31 - 23)},
                          {"\x80\x7F", uint32_t(-128 * 31 + 127)},
                          // 31^7 * 122 + ... overflows: arithmetic wraps modulo 2^32
                          {"zzzzzzzz", 2384944384u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cHashTable::HashOf(c.name), c.hash);
        EXPECT_EQ(cHashTable::HashOf(cString(c.name)), c.hash);
    }
    cCell cell("ab");
    EXPECT_EQ(cell.GetHash(), 3105u);
    // Renaming has to renew the stored hash, or the cell would be looked for in the bucket of its
    // old name.
    cell.SetName("a");
    EXPECT_EQ(cell.GetHash(), 97u);
}

TEST_F(cHashTableTest, ObjectsAreFiledFoundAndRemoved)
{
    cCell a("L1_3_4"), b("L1_3_5"), c("L2_0_0");
    cHashTable table;
    EXPECT_EQ(table.GetBucketCount(), 1);
    table.Insert(&a);
    table.Insert(&b);
    table.Insert(&c);
    // With a single bucket every hash leads to the same list, so Find has to tell the names apart.
    EXPECT_EQ(table.GetBucket(0)->GetCount(), 3);
    EXPECT_EQ(table.Find("L1_3_5"), &b);
    EXPECT_EQ(table.Find(cString("L2_0_0")), &c);
    EXPECT_EQ(table.Find("L9_9_9"), nullptr);

    table.SetBucketCount(1024);
    EXPECT_EQ(table.GetBucketCount(), 1024);
    for (cCell* cell : {&a, &b, &c})
    {
        SCOPED_TRACE(cell->GetName().GetText());
        EXPECT_EQ(Occurrences(table, cell), 1);
        EXPECT_TRUE(table.GetBucket(int(cell->GetHash() % 1024))->GetByName().Contains(cell));
        EXPECT_EQ(table.Find(cell->GetName()), cell);
    }

    table.Remove(&b);
    EXPECT_EQ(table.Find("L1_3_5"), nullptr);
    EXPECT_EQ(Occurrences(table, &b), 0);
    EXPECT_EQ(table.Find("L1_3_4"), &a);
}

TEST_F(cHashTableTest, FindingInAnUnmadeBucketMakesNothing)
{
    cHashTable table;
    table.SetBucketCount(1024);
    cCell a("a");
    table.Insert(&a);
    // "b" hashes to 98, a bucket in which nothing was filed; the search must answer without
    // creating it.
    EXPECT_EQ(table.Find("b"), nullptr);
    EXPECT_EQ(table.GetBucket(98), nullptr);
    EXPECT_NE(table.GetBucket(97), nullptr);
}

TEST_F(cHashTableTest, FewerBucketsRefileWithoutDeleting)
{
    cCell::destroyed = 0;
    cHashTable table;
    table.SetBucketCount(64);
    cCell cells[] = {cCell("a"), cCell("b"), cCell("c"), cCell("zz"), cCell("q7")};
    for (cCell& cell : cells)
    {
        table.Insert(&cell);
    }
    // The hashes 97, 98 and 99 now fall into buckets 1, 2 and 0, so the objects have to be placed
    // by hash again, not left where they were.
    table.SetBucketCount(3);
    EXPECT_EQ(table.GetBucketCount(), 3);
    EXPECT_EQ(cCell::destroyed, 0);
    for (cCell& cell : cells)
    {
        SCOPED_TRACE(cell.GetName().GetText());
        EXPECT_EQ(Occurrences(table, &cell), 1);
        EXPECT_EQ(table.Find(cell.GetName()), &cell);
    }
    table.SetBucketCount(0);  // at least one bucket
    EXPECT_EQ(table.GetBucketCount(), 1);
    // All five objects share the remaining bucket, so none was dropped on the way.
    EXPECT_EQ(table.GetBucket(0)->GetCount(), 5);
}

// A clashing name is renumbered, and the object is filed under the name it ends with, so it
// is found, removed and re-filed by that name, in whichever bucket that name hashes to.
TEST_F(cHashTableTest, ARenumberedObjectIsFiledUnderItsNewName)
{
    struct Case
    {
        int buckets;
        std::vector<const char*> filed;  // inserted in order; the last one is checked
        const char* expected;
    };
    // A name without a number gets 1 appended, and one with a number counts up. In the last case
    // the second object takes "a10", so the third moves on to "a11", the number gaining a digit.
    const Case cases[] = {
        {16, {"cell", "cell"}, "cell1"},
        {1024, {"Cell_4_2", "Cell_4_2"}, "Cell_4_3"},
        // The first number is taken in another bucket already: the next free one is chosen.
        {1024, {"Cell_4_3", "Cell_4_2", "Cell_4_2"}, "Cell_4_4"},
        {1, {"a9", "a9", "a9"}, "a11"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        cHashTable table;
        table.SetBucketCount(c.buckets);
        std::vector<std::unique_ptr<cCell>> cells;
        for (const char* name : c.filed)
        {
            cells.push_back(std::make_unique<cCell>(name));
            table.Insert(cells.back().get());
        }
        cCell* last = cells.back().get();
        // Stops the test on a mismatch, as the checks below all look the object up by this name.
        ASSERT_STREQ(last->GetName().GetText(), c.expected);
        EXPECT_EQ(table.Find(c.expected), last);
        EXPECT_EQ(last->GetHash(), cHashTable::HashOf(c.expected));
        cSearchableList* bucket = table.GetBucket(int(cHashTable::HashOf(c.expected) % uint32_t(c.buckets)));
        ASSERT_NE(bucket, nullptr);
        EXPECT_TRUE(bucket->GetByName().Contains(last));
        EXPECT_EQ(Occurrences(table, last), 1);
        // Every other object keeps its name and its place.
        for (size_t i = 0; i + 1 < cells.size(); ++i)
        {
            EXPECT_EQ(table.Find(cells[i]->GetName()), cells[i].get());
        }

        // Another count changes the modulo, so the objects are filed again; one placed by its old
        // name would then be missed by Find.
        table.SetBucketCount(c.buckets + 7);
        EXPECT_EQ(table.Find(c.expected), last);
        table.Remove(last);
        EXPECT_EQ(Occurrences(table, last), 0);
        EXPECT_EQ(table.Find(c.expected), nullptr);
    }
}

TEST_F(cHashTableTest, ClearDeletesTheObjectsAndTheBuckets)
{
    cCell::destroyed = 0;
    cHashTable table;
    table.SetBucketCount(8);
    // Made with QNEW because Clear will delete them; a cell on the stack must not be filed at that
    // point.
    table.Insert(QNEW cCell("x"));
    table.Insert(QNEW cCell("y"));
    table.Clear();
    EXPECT_EQ(cCell::destroyed, 2);
    EXPECT_EQ(table.GetBucketCount(), 0);
    // With no bucket left there is nothing to take a modulo by, so Find has to answer null before
    // it computes an index.
    EXPECT_EQ(table.Find("x"), nullptr);

    // Filing again without choosing a count first gets one bucket rather than a division by zero.
    cCell later("later");
    // This cell lives on the stack, which is fine as Clear is not called again.
    table.Insert(&later);
    EXPECT_EQ(table.GetBucketCount(), 1);
    EXPECT_EQ(table.Find("later"), &later);
}
}  // namespace
