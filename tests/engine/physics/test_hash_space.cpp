#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/cHashSection.h"
#include "engine/physics/cHashSpace.h"
#include "source/base/cRandom.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace
{
class cHashSpaceTest : public cPhysicsTest
{
protected:
    // Objects outlive the hash's lists of them; the hash is cleared before they go.
    cBoundedObject* MakeObject(const cBox& box)
    {
        objects.push_back(std::make_unique<cBoundedObject>());
        objects.back()->SetWorldBox(box);
        return objects.back().get();
    }

    static cBox Cube(float min, float max) { return cBox::FromCorners({min, min, min}, {max, max, max}); }

    static std::vector<std::string> SectionNames(const cBoundedObject* object)
    {
        std::vector<std::string> names;
        for (const cHashSection* section : object->GetSections())
        {
            names.push_back(section->GetName().GetText());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void TearDown() override
    {
        for (auto& object : objects)
        {
            hash.RemoveObject(object.get());
        }
    }

    cHashSpace hash{100.0f};
    std::vector<std::unique_ptr<cBoundedObject>> objects;
};

TEST_F(cHashSpaceTest, SectionNamesAndParentsOfNegativeCells)
{
    struct cCase
    {
        int level, x, y, z;
        const char* name;
        const char* parent;  // null at level 0
    };
    const cCase cases[] = {
        {1, -1, 0, 0, "1:-1,0,0", "0:-1,0,0"},
        {1, 1, 0, 0, "1:1,0,0", "0:0,0,0"},
        {1, -2, 3, -3, "1:-2,3,-3", "0:-1,1,-2"},
        {2, -5, 0, 7, "2:-5,0,7", "1:-3,0,3"},
        {0, -7, -1, 2, "0:-7,-1,2", nullptr},
    };
    for (const cCase& c : cases)
    {
        EXPECT_EQ(hash.GetSection(c.level, c.x, c.y, c.z, false), nullptr) << c.name;
        cHashSection* section = hash.GetSection(c.level, c.x, c.y, c.z, true);
        ASSERT_NE(section, nullptr);
        EXPECT_STREQ(section->GetName().GetText(), c.name);
        EXPECT_EQ(hash.GetSection(c.level, c.x, c.y, c.z, false), section) << c.name;
        if (c.parent == nullptr)
        {
            EXPECT_EQ(section->GetParent(), nullptr);
            continue;
        }
        ASSERT_NE(section->GetParent(), nullptr) << c.name;
        EXPECT_STREQ(section->GetParent()->GetName().GetText(), c.parent);
        EXPECT_TRUE(section->GetParent()->GetChildren().Contains(section)) << c.name;
    }
    // Every missing ancestor was made with its child: 2 + 2 + 2 + 3 + 1.
    EXPECT_EQ(hash.GetSectionCount(), 10);
    hash.Reset();
    EXPECT_EQ(hash.GetSectionCount(), 0);
    EXPECT_EQ(hash.GetSection(1, -1, 0, 0, false), nullptr);
}

TEST_F(cHashSpaceTest, ObjectsLiveInEveryCellTheirBoxTouches)
{
    cBoundedObject* inside = MakeObject(Cube(10.0f, 20.0f));
    cBoundedObject* straddling = MakeObject(cBox::FromCorners({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}));
    cBoundedObject* corner = MakeObject(Cube(-1.0f, 1.0f));
    hash.AddObject(inside);
    hash.AddObject(straddling);
    hash.AddObject(corner);
    EXPECT_EQ(SectionNames(inside), (std::vector<std::string>{"0:0,0,0"}));
    EXPECT_EQ(SectionNames(straddling), (std::vector<std::string>{"0:-1,0,0", "0:0,0,0"}));
    EXPECT_EQ(SectionNames(corner).size(), 8u);
    EXPECT_EQ(corner->GetHashRange().cellCount, 8);
    // An object counts once in every cell it lives in: 8 + 2 + 1.
    EXPECT_EQ(hash.CountObjects(hash.ComputeRange(0, Cube(-1.0f, 1.0f))), 11);
    // Missing sections count 0 and are not made.
    int sections = hash.GetSectionCount();
    EXPECT_EQ(hash.CountObjects(hash.ComputeRange(2, Cube(-400.0f, -300.0f))), 0);
    EXPECT_EQ(hash.GetSectionCount(), sections);
}

TEST_F(cHashSpaceTest, A130thObjectInOneCellGoesOneLevelFiner)
{
    for (int i = 0; i < 129; ++i)
    {
        hash.AddObject(MakeObject(Cube(10.0f, 20.0f)));
        ASSERT_EQ(objects.back()->GetHashRange().level, 0) << "object " << i + 1;
    }
    cBoundedObject* last = MakeObject(Cube(10.0f, 20.0f));
    hash.AddObject(last);
    EXPECT_EQ(last->GetHashRange().level, 1);
    EXPECT_EQ(SectionNames(last), (std::vector<std::string>{"1:0,0,0"}));
    // Nested under the crowded cell: everyone's neighbour.
    EXPECT_EQ(last->GetNeighbours().GetCount(), 129);
    EXPECT_EQ(objects[0]->GetNeighbours().GetCount(), 129);
}

TEST_F(cHashSpaceTest, CellLimitKeepsALargeObjectCoarse)
{
    struct cCase
    {
        int32_t cellLimit;
        int expectedLevel;
    };
    // Level 1 needs 8 cells for this box, level 2 needs 64.
    const cCase cases[] = {{8, 1}, {7, 0}, {64, 1}};
    for (const cCase& c : cases)
    {
        hash.SetObjectThreshold(128);
        for (int i = 0; i < 129; ++i)
        {
            hash.AddObject(MakeObject(Cube(10.0f, 20.0f)));
        }
        cBoundedObject* big = MakeObject(Cube(10.0f, 90.0f));
        big->SetCellLimit(c.cellLimit);
        hash.AddObject(big);
        EXPECT_EQ(big->GetHashRange().level, c.expectedLevel) << "limit " << c.cellLimit;
        TearDown();
        objects.clear();
        hash.Reset();
    }
}

TEST_F(cHashSpaceTest, SecondAddWarnsOnceAndChangesNothing)
{
    cBoundedObject* a = MakeObject(Cube(10.0f, 20.0f));
    cBoundedObject* b = MakeObject(Cube(15.0f, 25.0f));
    hash.AddObject(a);
    hash.AddObject(b);
    log.Clear();
    hash.AddObject(a);
    std::vector<cLoggedLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Object already added to HashSpace.");
    EXPECT_EQ(lines[0].name, "HashSpace");
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(a->GetSections().GetCount(), 1);
    EXPECT_EQ(a->GetNeighbours().GetCount(), 1);
    EXPECT_EQ(b->GetNeighbours().GetCount(), 1);
    EXPECT_EQ(hash.GetSection(0, 0, 0, 0, false)->GetObjectCount(), 2);
}

TEST_F(cHashSpaceTest, UpdateRebinsOnlyWhenTheRangeChanges)
{
    cBoundedObject* a = MakeObject(Cube(10.0f, 20.0f));
    cBoundedObject* b = MakeObject(Cube(110.0f, 120.0f));
    hash.AddObject(a);
    hash.AddObject(b);
    EXPECT_EQ(a->GetNeighbours().GetCount(), 0);
    const cHashSection* before = a->GetSections()[0];
    a->SetWorldBox(Cube(30.0f, 99.0f));
    hash.UpdateObject(a);
    EXPECT_EQ(a->GetSections()[0], before);
    a->SetWorldBox(Cube(95.0f, 105.0f));
    hash.UpdateObject(a);
    EXPECT_EQ(a->GetSections().GetCount(), 8);
    EXPECT_TRUE(a->GetNeighbours().Contains(b));
    EXPECT_TRUE(b->GetNeighbours().Contains(a));
    hash.RemoveObject(a);
    EXPECT_EQ(b->GetNeighbours().GetCount(), 0);
    EXPECT_EQ(hash.GetSection(0, 0, 0, 0, false)->GetObjectCount(), 0);  // sections stay
    // An object the hash does not hold is not put in by an update.
    hash.UpdateObject(a);
    EXPECT_EQ(a->GetSections().GetCount(), 0);
}

TEST_F(cHashSpaceTest, HostileBoxesAreContained)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Not finite: held but in no cell, logged once however often it is re-binned.
    cBoundedObject* broken = MakeObject(cBox::FromCorners({nan, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
    hash.AddObject(broken);
    hash.UpdateObject(broken);
    hash.UpdateObject(broken);
    EXPECT_EQ(broken->GetSections().GetCount(), 0);
    EXPECT_TRUE(hash.Holds(broken));
    EXPECT_FALSE(hash.IsBinned(broken));
    EXPECT_EQ(log.Lines().size(), 1u);
    broken->SetWorldBox(Cube(1.0f, 2.0f));
    hash.UpdateObject(broken);
    EXPECT_EQ(SectionNames(broken), (std::vector<std::string>{"0:0,0,0"}));

    // Far out: coordinates held at 2^30 on both ends.
    cHashRange far = hash.ComputeRange(0, Cube(1e30f, 1e30f));
    EXPECT_EQ(far.x0, cHashSpace::kCoordinateLimit);
    EXPECT_EQ(far.x1, cHashSpace::kCoordinateLimit);
    EXPECT_EQ(far.cellCount, 1);
    cHashRange huge = hash.ComputeRange(0, Cube(-1e30f, 1e30f));
    EXPECT_EQ(huge.x0, -cHashSpace::kCoordinateLimit);
    EXPECT_EQ(huge.cellCount, INT64_MAX);

    // Too many cells at level 0: the oversized list, no sections made.
    int sectionsBefore = hash.GetSectionCount();
    for (float radius : {1e6f, 1e30f, 3300.0f})
    {
        cBoundedObject* large = MakeObject(Cube(-radius, radius));
        hash.AddObject(large);
        EXPECT_TRUE(hash.IsOversized(large)) << radius;
        EXPECT_EQ(large->GetSections().GetCount(), 0);
    }
    EXPECT_EQ(hash.GetSectionCount(), sectionsBefore);
    EXPECT_EQ(hash.GetOversized().GetCount(), 3);
    // Just within the limit: 16 x 16 x 16 cells.
    cBoundedObject* fits = MakeObject(cBox::FromCorners({0.0f, 0.0f, 0.0f}, {1599.0f, 1599.0f, 1599.0f}));
    hash.AddObject(fits);
    EXPECT_FALSE(hash.IsOversized(fits));
    EXPECT_EQ(fits->GetSections().GetCount(), 4096);
    hash.RemoveObject(objects[1].get());
    EXPECT_EQ(hash.GetOversized().GetCount(), 2);
}

TEST_F(cHashSpaceTest, DeletedOrResetObjectsLeaveNothingBehind)
{
    cBoundedObject* kept = MakeObject(Cube(10.0f, 20.0f));
    hash.AddObject(kept);
    {
        cBoundedObject brief;
        brief.SetWorldBox(Cube(12.0f, 14.0f));
        hash.AddObject(&brief);
        ASSERT_EQ(kept->GetNeighbours().GetCount(), 1);
    }
    EXPECT_EQ(kept->GetNeighbours().GetCount(), 0);
    EXPECT_EQ(kept->GetEarlierSlots().size(), 0u);
    EXPECT_EQ(hash.GetSection(0, 0, 0, 0, false)->GetObjectCount(), 1);

    // A reset with objects still held lets them go instead of leaving them pointing at nothing.
    cBoundedObject* other = MakeObject(Cube(15.0f, 25.0f));
    hash.AddObject(other);
    hash.Reset();
    EXPECT_FALSE(hash.Holds(kept));
    EXPECT_EQ(kept->GetSections().GetCount(), 0);
    EXPECT_EQ(other->GetNeighbours().GetCount(), 0);
    hash.AddObject(kept);
    EXPECT_EQ(SectionNames(kept), (std::vector<std::string>{"0:0,0,0"}));
    EXPECT_TRUE(log.Texts().empty());
}

// A world cleared and built again fills its table as the last one did: the reset keeps the
// buckets a crowd grew it to, yet no cell of before is found again, and the same objects added
// again take the cells and neighbours a fresh hash gives them. The buckets of a huge world are
// given back once a small one follows it.
TEST_F(cHashSpaceTest, AResetKeepsItsBucketsButNoCellOfBefore)
{
    std::vector<cBoundedObject*> crowd;
    for (int i = 0; i < 40; ++i)
    {
        const float x = float(i % 8) * 250.0f;
        const float y = float(i / 8) * 250.0f;
        crowd.push_back(MakeObject(cBox::FromCorners({x, y, 0.0f}, {x + 230.0f, y + 230.0f, 230.0f})));
        hash.AddObject(crowd.back());
    }
    const int64_t grown = hash.GetBucketCount();
    ASSERT_GT(grown, int64_t(cHashSpace::kBucketCount)) << "the crowd should have grown the table";
    hash.Reset();
    EXPECT_EQ(hash.GetBucketCount(), grown);
    EXPECT_EQ(hash.GetSectionCount(), 0);
    for (int x = -1; x < 21; ++x)
    {
        for (int y = -1; y < 14; ++y)
        {
            for (int z = 0; z < 3; ++z)
            {
                ASSERT_EQ(hash.GetSection(0, x, y, z, false), nullptr) << x << "," << y << "," << z;
            }
        }
    }

    cHashSpace fresh(100.0f);
    std::vector<std::unique_ptr<cBoundedObject>> twins;
    for (cBoundedObject* object : crowd)
    {
        hash.AddObject(object);
        twins.push_back(std::make_unique<cBoundedObject>());
        twins.back()->SetWorldBox(object->GetWorldBox());
        fresh.AddObject(twins.back().get());
    }
    EXPECT_EQ(hash.GetSectionCount(), fresh.GetSectionCount());
    for (size_t i = 0; i < crowd.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(SectionNames(crowd[i]), SectionNames(twins[i].get()));
        ASSERT_EQ(crowd[i]->GetNeighbours().GetCount(), twins[i]->GetNeighbours().GetCount());
        for (int k = 0; k < crowd[i]->GetNeighbours().GetCount(); ++k)
        {
            const auto at = std::find(crowd.begin(), crowd.end(), crowd[i]->GetNeighbours()[k]) - crowd.begin();
            EXPECT_EQ(twins[size_t(at)].get(), twins[i]->GetNeighbours()[k]) << "neighbour " << k;
        }
    }
    for (auto& twin : twins)
    {
        fresh.RemoveObject(twin.get());
    }

    // A small world after the crowd keeps its buckets; one after a huge world gives them back.
    hash.Reset();
    hash.AddObject(crowd[0]);
    hash.Reset();
    EXPECT_EQ(hash.GetBucketCount(), grown);
    for (int i = 0; i < 4; ++i)
    {
        const float x = float(i) * 2000.0f;
        hash.AddObject(MakeObject(cBox::FromCorners({x, 0.0f, 0.0f}, {x + 1550.0f, 1550.0f, 1550.0f})));
    }
    ASSERT_GT(hash.GetBucketCount(), int64_t(1) << 14);
    hash.Reset();
    hash.AddObject(crowd[0]);
    hash.Reset();
    EXPECT_EQ(hash.GetBucketCount(), int64_t(cHashSpace::kBucketCount));
    hash.AddObject(crowd[0]);
    EXPECT_EQ(SectionNames(crowd[0]).size(), 27u);
}

TEST_F(cHashSpaceTest, ZeroBaseCellTakesTheFirstObjectsExtentOrOne)
{
    struct cCase
    {
        cBox first;
        float base;
    };
    const cCase cases[] = {
        {cBox::FromCorners({0.0f, 0.0f, 0.0f}, {2.0f, 7.0f, 3.0f}), 7.0f},
        {Cube(5.0f, 5.0f), 1.0f},
    };
    for (const cCase& c : cases)
    {
        cHashSpace zero(0.0f);
        cBoundedObject object;
        object.SetWorldBox(c.first);
        zero.AddObject(&object);
        EXPECT_FLOAT_EQ(zero.GetBaseCellSize(), c.base);
        EXPECT_EQ(object.GetSections().GetCount(), c.base == 1.0f ? 1 : 2);
        zero.RemoveObject(&object);
    }
}

// The neighbour relation rebuilt from the ranges alone: two objects are neighbours when a
// cell of one equals or contains (through halving) a cell of the other.
bool CellsNest(const cHashRange& a, const cHashRange& b)
{
    const cHashRange& coarse = a.level <= b.level ? a : b;
    const cHashRange& fine = a.level <= b.level ? b : a;
    int shift = fine.level - coarse.level;
    auto overlaps = [shift](int64_t c0, int64_t c1, int64_t f0, int64_t f1)
    { return (f0 >> shift) <= c1 && (f1 >> shift) >= c0; };
    return overlaps(coarse.x0, coarse.x1, fine.x0, fine.x1) && overlaps(coarse.y0, coarse.y1, fine.y0, fine.y1) &&
           overlaps(coarse.z0, coarse.z1, fine.z0, fine.z1);
}

// Every held object's lists against the relation rebuilt from the ranges: the cells match the
// box, the neighbours are exactly the nesting objects with no duplicates, the slots name them in
// the same order, and the earlier neighbours (lower serial) lead the list.
::testing::AssertionResult ListsMatchTheRelation(const cHashSpace& hash, const std::vector<cBoundedObject*>& held)
{
    for (cBoundedObject* a : held)
    {
        const cHashRange& range = a->GetHashRange();
        if (!range.SameCells(hash.ComputeRange(range.level, a->GetWorldBox())) ||
            a->GetSections().GetCount() != range.cellCount)
        {
            return ::testing::AssertionFailure() << "cells of serial " << a->GetSerial();
        }
        std::set<const cBoundedObject*> listed(a->GetNeighbours().begin(), a->GetNeighbours().end());
        if (listed.size() != size_t(a->GetNeighbours().GetCount()))
        {
            return ::testing::AssertionFailure() << "duplicates in serial " << a->GetSerial();
        }
        std::set<const cBoundedObject*> expected;
        for (cBoundedObject* b : held)
        {
            if (b != a && CellsNest(range, b->GetHashRange()))
            {
                expected.insert(b);
            }
        }
        if (listed != expected)
        {
            return ::testing::AssertionFailure() << "neighbours of serial " << a->GetSerial() << ": "
                                                 << listed.size() << " listed, " << expected.size() << " expected";
        }
        // The packed slots name the same objects in the same order.
        if (a->GetNeighbourSlots().GetCount() != a->GetNeighbours().GetCount())
        {
            return ::testing::AssertionFailure() << "slot count of serial " << a->GetSerial();
        }
        for (int k = 0; k < a->GetNeighbours().GetCount(); ++k)
        {
            const int32_t marked = a->GetNeighbourSlots()[k];
            const cBroadRecord& record = hash.GetRecords()[marked < 0 ? ~marked : marked];
            if (record.object != a->GetNeighbours()[k] || !(record.box.min == record.object->GetWorldBox().min))
            {
                return ::testing::AssertionFailure() << "slot " << k << " of serial " << a->GetSerial();
            }
            // An entry marked apart is skipped by the detection: the two boxes must be disjoint.
            if (marked < 0 && cBox::Overlaps(a->GetWorldBox(), record.box))
            {
                return ::testing::AssertionFailure() << "slot " << k << " of serial " << a->GetSerial()
                                                     << " is marked apart but the boxes overlap";
            }
            // Both entries of a link say the same.
            const cBoundedObject* b = a->GetNeighbours()[k];
            const int back = b->GetNeighbours().FindLast(const_cast<cBoundedObject*>(a));
            if (back < 0 || (b->GetNeighbourSlots()[back] < 0) != (marked < 0))
            {
                return ::testing::AssertionFailure() << "the link of slot " << k << " of serial " << a->GetSerial()
                                                     << " is marked differently at its other end";
            }
        }
        // The near index names exactly the entries not marked apart, in the list's order.
        std::vector<std::pair<int32_t, int32_t>> near;
        for (int k = 0; k < a->GetNeighbourSlots().GetCount(); ++k)
        {
            if (a->GetNeighbourSlots()[k] >= 0)
            {
                near.emplace_back(k, a->GetNeighbourSlots()[k]);
            }
        }
        std::vector<std::pair<int32_t, int32_t>> indexed;
        for (const cBoundedObject::cNearEntry& entry : a->GetNearEntries())
        {
            indexed.emplace_back(entry.at, entry.slot);
        }
        if (indexed != near)
        {
            return ::testing::AssertionFailure() << "near index of serial " << a->GetSerial();
        }
        std::vector<int32_t> earlier;
        for (int k = 0; k < a->GetNeighbours().GetCount(); ++k)
        {
            if (a->GetNeighbours()[k]->GetSerial() < a->GetSerial())
            {
                earlier.push_back(a->GetNeighbourSlots()[k]);
            }
        }
        if (std::vector<int32_t>(a->GetEarlierSlots().begin(), a->GetEarlierSlots().end()) != earlier)
        {
            return ::testing::AssertionFailure() << "earlier slots of serial " << a->GetSerial();
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(cHashSpaceTest, RandomisedNeighbourListsMatchTheBruteForceRelation)
{
    hash.SetObjectThreshold(2);  // several levels with few objects
    cRandom random;
    random.state = 12345;
    std::vector<cBoundedObject*> held;
    auto randomBox = [&random]()
    {
        cVector corner{random.Range(-150.0f, 150.0f), random.Range(-150.0f, 150.0f), random.Range(-40.0f, 40.0f)};
        float size = random.Index(4) == 0 ? random.Range(20.0f, 150.0f) : random.Range(0.0f, 12.0f);
        return cBox::FromCorners(corner, corner + cVector{size, size * 0.5f, size});
    };
    for (int operation = 0; operation < 400; ++operation)
    {
        int choice = random.Index(10);
        if (held.size() < 8 || choice < 4)
        {
            cBoundedObject* object = MakeObject(randomBox());
            hash.AddObject(object);
            held.push_back(object);
        }
        else if (choice < 8)
        {
            cBoundedObject* object = held[size_t(random.Index(int(held.size())))];
            object->SetWorldBox(randomBox());
            hash.UpdateObject(object);
        }
        else
        {
            size_t index = size_t(random.Index(int(held.size())));
            hash.RemoveObject(held[index]);
            EXPECT_EQ(held[index]->GetNeighbours().GetCount(), 0);
            held.erase(held.begin() + long(index));
        }

        ASSERT_TRUE(ListsMatchTheRelation(hash, held)) << "op " << operation;
    }
    int deepest = 0;
    for (cBoundedObject* a : held)
    {
        deepest = std::max(deepest, a->GetHashRange().level);
    }
    EXPECT_GE(deepest, 2) << "the oracle should reach nested levels";
}

// A crowd as a battle makes it: hundreds of small boxes packed into a few cells, nudged every
// step (mostly within their cells, often across), some leaving and coming back. Neighbour lists
// run to hundreds here, so every link taken apart from the middle of a long list, and every
// entry moved to keep the earlier neighbours leading, is checked against the relation.
TEST_F(cHashSpaceTest, CrowdedNeighbourListsStayExactUnderSmallMoves)
{
    struct cCase
    {
        int32_t threshold;
        int count;
        float side;
    };
    const cCase cases[] = {
        {cHashSpace::kObjectThreshold, 300, 120.0f},  // the world's threshold: long lists
        {16, 240, 160.0f},                            // crowding pushes arrivals to finer levels
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.threshold);
        hash.Reset();
        hash.SetObjectThreshold(c.threshold);
        cRandom random;
        random.state = 777u + uint32_t(c.threshold);
        std::vector<cBoundedObject*> held;
        std::vector<cBoundedObject*> away;
        for (int i = 0; i < c.count; ++i)
        {
            cVector corner{random.Range(0.0f, c.side), random.Range(0.0f, c.side), 0.0f};
            cBoundedObject* object = MakeObject(cBox::FromCorners(corner, corner + cVector{8.0f, 8.0f, 8.0f}));
            hash.AddObject(object);
            held.push_back(object);
        }
        ASSERT_TRUE(ListsMatchTheRelation(hash, held));
        for (int operation = 0; operation < 3000; ++operation)
        {
            int choice = random.Index(20);
            if (choice == 0 && !held.empty())
            {
                size_t index = size_t(random.Index(int(held.size())));
                hash.RemoveObject(held[index]);
                away.push_back(held[index]);
                held.erase(held.begin() + long(index));
            }
            else if (choice == 1 && !away.empty())
            {
                hash.AddObject(away.back());
                held.push_back(away.back());
                away.pop_back();
            }
            else if (!held.empty())
            {
                cBoundedObject* object = held[size_t(random.Index(int(held.size())))];
                cVector step{random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f), 0.0f};
                cBox box = object->GetWorldBox();
                object->SetWorldBox(cBox::FromCorners(box.min + step, box.max + step));
                hash.UpdateObject(object);
            }
            if (operation % 100 == 99)
            {
                ASSERT_TRUE(ListsMatchTheRelation(hash, held)) << "op " << operation;
            }
        }
        ASSERT_TRUE(ListsMatchTheRelation(hash, held));
        size_t longest = 0;
        for (cBoundedObject* a : held)
        {
            longest = std::max(longest, size_t(a->GetNeighbours().GetCount()));
        }
        EXPECT_GE(longest, 100u) << "the crowd should make long neighbour lists";
    }
}
}

// A crowd launched onto one point and then sent out, one after another, to places of its own
// (as a frame's launches at a gate leave it): every list of the pile loses a link at each move,
// and the near index read between the moves names exactly the near entries in place order.
TEST_F(cHashSpaceTest, APileSentOutOneByOneKeepsItsNearIndexExact)
{
    cRandom random;
    random.state = 4711u;
    std::vector<cBoundedObject*> held;
    for (int i = 0; i < 200; ++i)
    {
        cBoundedObject* object = MakeObject(cBox::FromCorners({10.0f, 10.0f, 0.0f}, {14.0f, 14.0f, 4.0f}));
        hash.AddObject(object);
        held.push_back(object);
    }
    EXPECT_EQ(held.front()->GetNearEntries().size(), held.size() - 1);
    for (size_t i = 0; i < held.size(); ++i)
    {
        const cVector corner{random.Range(-800.0f, 800.0f), random.Range(-800.0f, 800.0f), 0.0f};
        held[i]->SetWorldBox(cBox::FromCorners(corner, corner + cVector{4.0f, 4.0f, 4.0f}));
        hash.UpdateObject(held[i]);
        // Read every few moves, so that some indexes go stale several times before they are read.
        if (i % 7 == 0 || i + 1 == held.size())
        {
            ASSERT_TRUE(ListsMatchTheRelation(hash, held)) << "move " << i;
        }
    }
}

// A pile of a thousand (a round's launches at one spawn point) grows every neighbour list to the
// whole pile; sent out in clusters of eight, the lists hold seven. The step after gives the room
// back to the heap and leaves every list, slot and near entry as it was.
TEST_F(cHashSpaceTest, ListsGiveBackTheRoomAPileLeftThemInTheSameOrder)
{
    const int64_t before = MemGlobalHeap().GetBytesInUse();
    std::vector<cBoundedObject*> held;
    for (int i = 0; i < 1000; ++i)
    {
        cBoundedObject* object = MakeObject(cBox::FromCorners({10.0f, 10.0f, 0.0f}, {14.0f, 14.0f, 4.0f}));
        hash.AddObject(object);
        held.push_back(object);
    }
    const int64_t piled = MemGlobalHeap().GetBytesInUse() - before;
    cRandom random;
    random.state = 20261221u;
    for (size_t i = 0; i < held.size(); ++i)
    {
        // Clusters far apart, their members overlapping each other in a shuffled order.
        const size_t cluster = (i * 37) % 125;
        const cVector corner{600.0f * float(cluster % 25), 600.0f * float(cluster / 25) + random.Range(0.0f, 2.0f), 0.0f};
        held[i]->SetWorldBox(cBox::FromCorners(corner, corner + cVector{4.0f, 4.0f, 4.0f}));
        hash.UpdateObject(held[i]);
    }
    struct cLists
    {
        std::vector<cBoundedObject*> neighbours;
        std::vector<int32_t> slots;
        std::vector<std::pair<int32_t, int32_t>> near;
        bool operator==(const cLists&) const = default;
    };
    auto listsOf = [](const cBoundedObject* object)
    {
        cLists lists;
        lists.neighbours.assign(object->GetNeighbours().begin(), object->GetNeighbours().end());
        lists.slots.assign(object->GetNeighbourSlots().begin(), object->GetNeighbourSlots().end());
        for (const cBoundedObject::cNearEntry& entry : object->GetNearEntries())
        {
            lists.near.emplace_back(entry.at, entry.slot);
        }
        return lists;
    };
    std::vector<cLists> spread;
    for (const cBoundedObject* object : held)
    {
        spread.push_back(listsOf(object));
        EXPECT_EQ(spread.back().neighbours.size(), 7u);
    }
    // A step in which nothing moves.
    for (cBoundedObject* object : held)
    {
        hash.UpdateObject(object);
    }
    for (size_t i = 0; i < held.size(); ++i)
    {
        ASSERT_EQ(listsOf(held[i]), spread[i]) << i;
    }
    ASSERT_TRUE(ListsMatchTheRelation(hash, held));
    // The pile's lists held 24 bytes a link, a million links: what is left is mostly the objects
    // and their cells.
    const int64_t left = MemGlobalHeap().GetBytesInUse() - before;
    EXPECT_GT(piled, 15'000'000);
    EXPECT_LT(left, piled / 5);
}

// The quick test of whether a box keeps its cells against the range computed afresh, on sides
// at and one float either side of cell borders, at several levels, negative and far out, and not
// numbers: it never keeps cells the range would change, and for ordinary boxes it says the same.
TEST_F(cHashSpaceTest, TheQuickCellTestAgreesWithTheComputedRange)
{
    cRandom random;
    random.state = 2024u;
    const float borders[] = {0.0f, 25.0f, -25.0f, 100.0f, -100.0f, 12.5f, 3.125f, 1.0e6f, -3.0e7f, 5.0e9f};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int agreed = 0;
    int kept = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const int32_t level = random.Index(6);
        auto side = [&]()
        {
            float value = borders[random.Index(int(std::size(borders)))] * float(1 + random.Index(3));
            switch (random.Index(6))
            {
            case 0:
                return std::nextafter(value, inf);
            case 1:
                return std::nextafter(value, -inf);
            case 2:
                return value + random.Range(-30.0f, 30.0f);
            case 3:
                return random.Index(50) == 0 ? (random.Index(2) == 0 ? nan : -inf) : value;
            default:
                return value;
            }
        };
        cBox box;
        box.min = {side(), side(), side()};
        box.max = box.min + cVector{random.Range(0.0f, 60.0f), random.Range(0.0f, 60.0f), random.Range(0.0f, 1.0f)};
        const cHashRange range = hash.ComputeRange(level, box);
        // The same box, and the box nudged by a float: the second may or may not keep the cells.
        for (const cBox& moved :
             {box, cBox::FromCorners({std::nextafter(box.min.x, inf), box.min.y, box.min.z},
                                     {box.max.x, std::nextafter(box.max.y, -inf), box.max.z})})
        {
            const bool same = hash.ComputeRange(level, moved).SameCells(range);
            const bool quick = hash.KeepsCells(range, moved);
            ASSERT_FALSE(quick && !same) << "level " << level << " box " << moved.min.x << " " << moved.min.y << " "
                                         << moved.max.x << " " << moved.max.y;
            agreed += quick == same ? 1 : 0;
            kept += quick ? 1 : 0;
        }
    }
    // Far cells and sides that are not numbers are left to the full computation; the rest agree.
    EXPECT_GT(agreed, 30000);
    EXPECT_GT(kept, 10000);
}
// Sections swept out of the open-addressed table leave every other one found, the swept ones
// gone, in tables whose runs wrap around their end and in crowded ones, whatever they are.
TEST(cSectionTableTest, SweptSectionsLeaveEveryOtherOneFound)
{
    struct cCase
    {
        int count;
        uint32_t seed;
    };
    const cCase cases[] = {{3, 1u}, {7, 2u}, {40, 3u}, {300, 4u}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.count);
        cSectionTable table(16);
        cRandom random;
        random.state = c.seed;
        std::set<cHashSection*> held;
        for (int i = 0; i < c.count; ++i)
        {
            // Close cells, at two levels: many share a home bucket or run into a neighbour's.
            const int32_t level = int32_t(random.Index(2));
            const int32_t x = int32_t(random.Index(8)) - 4;
            const int32_t y = int32_t(random.Index(8)) - 4;
            cHashSection* section = QNEW cHashSection(level, x, y, int32_t(i), nullptr);
            table.Insert(section);
            held.insert(section);
        }
        while (!held.empty())
        {
            // About a third each round, the last ones all at once.
            std::set<const cHashSection*> doomed;
            struct cKey
            {
                int32_t level, x, y, z;
            };
            std::vector<cKey> gone;
            for (cHashSection* section : held)
            {
                if (held.size() < 3 || random.Index(3) == 0)
                {
                    doomed.insert(section);
                    gone.push_back({section->GetLevel(), section->GetX(), section->GetY(), section->GetZ()});
                }
            }
            table.RemoveIf([&doomed](const cHashSection* section) { return doomed.count(section) > 0; });
            for (const cHashSection* section : doomed)
            {
                held.erase(const_cast<cHashSection*>(section));
            }
            ASSERT_EQ(table.GetCount(), int(held.size()));
            for (const cKey& key : gone)
            {
                EXPECT_EQ(table.Find(key.level, key.x, key.y, key.z), nullptr);
            }
            for (cHashSection* section : held)
            {
                ASSERT_EQ(table.Find(section->GetLevel(), section->GetX(), section->GetY(), section->GetZ()), section)
                    << section->GetName().GetText();
            }
            int visited = 0;
            table.ForEach([&visited](const cHashSection*) { visited++; });
            ASSERT_EQ(visited, int(held.size()));
        }
    }
}
