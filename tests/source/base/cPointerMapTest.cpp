#include "source/base/cPointerMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "source/base/cRandom.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cPointerMapTest : public cHeapCheckedTest
{
};

struct cValue
{
    int number;
    int stamp;
};

// A long seeded run of inserts, erases, finds and clears against a standard map, over keys
// packed close together (neighbouring addresses share runs of the table) and enough of them to
// make the table grow and, after a clear of few entries, give its storage back.
TEST_F(cPointerMapTest, ASeededRunAgreesWithAStandardMapAtEveryStep)
{
    constexpr int kKeys = 3000;
    std::vector<char> keys(kKeys);
    cPointerMap<char, cValue> map;
    std::unordered_map<const char*, cValue> expected;
    cRandom random;
    random.state = 20261221u;
    for (int step = 0; step < 60000; ++step)
    {
        const char* key = &keys[size_t(random.Index(step < 30000 ? kKeys : 40))];
        const int roll = random.Index(1000);
        if (roll < 550)
        {
            const cValue value{random.Index(1 << 20), step};
            auto [place, added] = map.Insert(key, value);
            auto [standard, standardAdded] = expected.try_emplace(key, value);
            ASSERT_EQ(added, standardAdded) << "step " << step;
            ASSERT_EQ(place->number, standard->second.number) << "step " << step;
            place->stamp = -step;
            standard->second.stamp = -step;
        }
        else if (roll < 995)
        {
            ASSERT_EQ(map.Erase(key), expected.erase(key) == 1) << "step " << step;
        }
        else
        {
            map.Clear();
            expected.clear();
        }
        ASSERT_EQ(map.GetCount(), int(expected.size())) << "step " << step;
        if (step % 1000 == 0)
        {
            // Every key, there or not: an erase that broke a run would lose one behind it.
            for (const char& each : keys)
            {
                const cValue* found = map.Find(&each);
                auto standard = expected.find(&each);
                ASSERT_EQ(found != nullptr, standard != expected.end()) << "step " << step;
                if (found != nullptr)
                {
                    EXPECT_EQ(found->number, standard->second.number);
                    EXPECT_EQ(found->stamp, standard->second.stamp);
                }
            }
        }
    }
}

TEST_F(cPointerMapTest, NullIsNeverAKeyAndAnEmptyMapFindsNothing)
{
    cPointerMap<int, int> map;
    int a = 0;
    EXPECT_EQ(map.Find(&a), nullptr);
    EXPECT_FALSE(map.Erase(&a));
    EXPECT_FALSE(map.Contains(nullptr));
    map.Insert(&a, 7);
    EXPECT_EQ(map.Find(nullptr), nullptr);
    EXPECT_FALSE(map.Erase(nullptr));
    EXPECT_EQ(*map.Find(&a), 7);
    EXPECT_FALSE(map.Insert(&a, 8).second);
    EXPECT_EQ(*map.Find(&a), 7);
    map.Free();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.Contains(&a));
}

// Small tables, many of them: with a few keys in sixteen slots, runs often wrap round the end
// of the table, and an erase must shift entries back across it.
TEST_F(cPointerMapTest, RunsWrappingRoundTheEndOfASmallTableSurviveErases)
{
    std::vector<char> arena(1 << 16);
    cRandom random;
    random.state = 7u;
    for (int table = 0; table < 300; ++table)
    {
        std::vector<const char*> keys;
        for (int i = 0; i < 7; ++i)
        {
            keys.push_back(&arena[size_t(random.Index(int(arena.size())))]);
        }
        cPointerMap<char, int> map;
        std::unordered_map<const char*, int> expected;
        for (int step = 0; step < 200; ++step)
        {
            const char* key = keys[size_t(random.Index(int(keys.size())))];
            if (random.Index(2) == 0)
            {
                map.Insert(key, step);
                expected.try_emplace(key, step);
            }
            else
            {
                ASSERT_EQ(map.Erase(key), expected.erase(key) == 1);
            }
            for (const char* each : keys)
            {
                const int* found = map.Find(each);
                auto standard = expected.find(each);
                ASSERT_EQ(found != nullptr, standard != expected.end()) << "table " << table << " step " << step;
                if (found != nullptr)
                {
                    ASSERT_EQ(*found, standard->second);
                }
            }
        }
    }
}

// An entry of a 16-byte value (an ordered set's place) with its key takes 24 bytes: each lies
// in one cache line with its key, so a look-up of its home never reads two lines.
TEST_F(cPointerMapTest, NoEntryStraddlesTwoCacheLines)
{
    struct cPlace
    {
        uint64_t order;
        int32_t slot;
        int32_t copies;
    };
    std::vector<char> keys(2000);
    cPointerMap<char, cPlace> map;
    for (const char& key : keys)
    {
        map.Insert(&key, cPlace{1, 2, 3});
    }
    for (const char& key : keys)
    {
        const cPlace* place = map.Find(&key);
        ASSERT_NE(place, nullptr);
        // The key is stored just in front of its value.
        const uintptr_t first = reinterpret_cast<uintptr_t>(place) - sizeof(const char*);
        const uintptr_t last = reinterpret_cast<uintptr_t>(place) + sizeof(cPlace) - 1;
        EXPECT_EQ(first / 64, last / 64) << "key " << &key - keys.data();
    }
}
}  // namespace
