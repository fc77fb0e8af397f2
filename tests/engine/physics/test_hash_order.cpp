// The order the broad phase hands out, pinned: neighbour lists, cell lists and the contacts of
// a stepped crowd come out as they always have, through seeded spawn, move and remove sequences
// (a pile of arrivals on one point, a crowd nudged across cells, deaths and births). Pair order
// decides which contact is resolved first, so a faster hash must not reorder it; a change of
// these digests is a change of every battle's outcome, never a refactoring.
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <map>
#include <memory>
#include <vector>

#include "engine/physics/cHashSection.h"
#include "engine/physics/cHashSpace.h"
#include "engine/physics/cPhysicsSpace.h"
#include "source/base/cRandom.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace
{
// FNV-1a over what the lists say, objects named by their creation rank.
class cDigest
{
public:
    void Add(uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
        {
            hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        }
    }
    void AddFloat(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        Add(bits);
    }
    uint64_t Get() const { return hash; }

private:
    uint64_t hash = 0xCBF29CE484222325ull;
};

class cHashOrderTest : public cPhysicsTest
{
protected:
    uint64_t Rank(const cBoundedObject* object) const
    {
        auto found = ranks.find(object);
        return found == ranks.end() ? ~0ull : found->second;
    }

    void DigestLists(cDigest& digest, const std::vector<cBoundedObject*>& held) const
    {
        for (const cBoundedObject* object : held)
        {
            digest.Add(Rank(object));
            digest.Add(uint64_t(object->GetEarlierSlots().size()));
            for (const cBoundedObject* neighbour : object->GetNeighbours())
            {
                digest.Add(Rank(neighbour));
            }
            for (const cHashSection* section : object->GetSections())
            {
                digest.Add(uint64_t(uint32_t(section->GetLevel())) << 32 | uint32_t(section->GetX()));
                digest.Add(uint64_t(uint32_t(section->GetY())) << 32 | uint32_t(section->GetZ()));
                for (const cBoundedObject* member : section->GetObjects())
                {
                    digest.Add(Rank(member));
                }
            }
        }
    }

    std::map<const cBoundedObject*, uint64_t> ranks;
};

TEST_F(cHashOrderTest, NeighbourAndCellListsKeepTheirOrder)
{
    std::vector<std::unique_ptr<cBoundedObject>> objects;
    std::vector<cBoundedObject*> held;
    cHashSpace hash(100.0f);
    hash.SetObjectThreshold(12);
    cRandom random;
    random.state = 4242;
    auto make = [&](const cBox& box)
    {
        objects.push_back(std::make_unique<cBoundedObject>());
        ranks[objects.back().get()] = ranks.size();
        objects.back()->SetWorldBox(box);
        hash.AddObject(objects.back().get());
        held.push_back(objects.back().get());
    };
    auto crowdBox = [&random]()
    {
        float x = random.Range(0.0f, 300.0f);
        float y = random.Range(0.0f, 300.0f);
        float size = random.Index(6) == 0 ? random.Range(30.0f, 160.0f) : random.Range(1.0f, 9.0f);
        return cBox::FromCorners({x, y, 0.0f}, {x + size, y + size, size});
    };
    cDigest digest;
    for (int round = 0; round < 6; ++round)
    {
        // A pile: arrivals on one point before anything moves them.
        for (int i = 0; i < 40; ++i)
        {
            make(cBox::FromCorners({}, {}));
        }
        for (int i = 0; i < 30; ++i)
        {
            make(crowdBox());
        }
        for (int operation = 0; operation < 400; ++operation)
        {
            int choice = random.Index(10);
            size_t index = size_t(random.Index(int(held.size())));
            cBoundedObject* object = held[index];
            if (choice == 0)
            {
                hash.RemoveObject(object);
                held.erase(held.begin() + long(index));
            }
            else
            {
                cVector step{random.Range(-20.0f, 20.0f), random.Range(-20.0f, 20.0f), 0.0f};
                cBox box = object->GetWorldBox();
                object->SetWorldBox(choice == 1 ? crowdBox() : cBox::FromCorners(box.min + step, box.max + step));
                hash.UpdateObject(object);
            }
        }
        DigestLists(digest, held);
    }
    EXPECT_EQ(digest.Get(), 14108863482632848330ull);
    for (cBoundedObject* object : held)
    {
        hash.RemoveObject(object);
    }
}

TEST_F(cHashOrderTest, ASteppedCrowdKeepsItsContactOrder)
{
    std::vector<std::unique_ptr<cpSphere>> spheres;
    cPhysicsSpace space;
    cRandom random;
    random.state = 777;
    auto spawn = [&]()
    {
        spheres.push_back(std::make_unique<cpSphere>());
        cpSphere* sphere = spheres.back().get();
        ranks[sphere] = ranks.size();
        float x = random.Range(0.0f, 160.0f);
        float y = random.Range(0.0f, 160.0f);
        PlaceSphere(*sphere, {x, y, 0.0f}, random.Range(1.0f, 4.0f));
        float vx = random.Range(-200.0f, 200.0f);
        float vy = random.Range(-200.0f, 200.0f);
        sphere->SetVelocity({vx, vy, 0.0f});
        sphere->SetKeepsContacts(random.Index(12) == 0);
        space.AddEntity(sphere);
    };
    for (int i = 0; i < 400; ++i)
    {
        spawn();
    }
    cDigest digest;
    for (int step = 0; step < 60; ++step)
    {
        space.DetectContacts();
        for (const cContact& contact : space.GetContacts())
        {
            digest.Add(Rank(contact.a));
            digest.Add(Rank(contact.b));
            digest.AddFloat(contact.depth);
        }
        space.ResolveContacts();
        space.Step();
        for (int i = 0; i < space.GetEntityCount(); ++i)
        {
            cPhysicsEntity* entity = space.GetEntity(i);
            entity->Update(0.01f, 0.0f);
            for (const cContact& contact : entity->GetContacts())
            {
                digest.Add(Rank(contact.b));
            }
        }
        // Deaths and births.
        if (step % 5 == 4)
        {
            for (int k = 0; k < 20; ++k)
            {
                space.RemoveEntity(space.GetEntity(random.Index(space.GetEntityCount())));
                spawn();
            }
        }
    }
    for (int i = 0; i < space.GetEntityCount(); ++i)
    {
        digest.AddFloat(space.GetEntity(i)->GetPhysicsPosition().x);
        digest.AddFloat(space.GetEntity(i)->GetPhysicsPosition().y);
    }
    EXPECT_EQ(digest.Get(), 2070992284891257712ull);
    space.Clear();
}
// Everything the hash keeps of one object that later steps can see, objects named by their
// index in the twin list: two hashes that agree on this agree on every contact to come.
std::string DescribeHeld(const cHashSpace& hash, const cBoundedObject* object,
                         const std::map<const cBoundedObject*, int>& index)
{
    auto name = [&index](const cBoundedObject* other)
    {
        auto found = index.find(other);
        return found == index.end() ? -1 : found->second;
    };
    std::ostringstream text;
    const cHashRange& range = object->GetHashRange();
    text << "binned " << hash.IsBinned(object) << " oversized " << hash.IsOversized(object) << " slot "
         << object->GetHashSlot() << " range " << range.level << ":" << range.x0 << ".." << range.x1 << ","
         << range.y0 << ".." << range.y1 << "," << range.z0 << ".." << range.z1 << " earlier "
         << object->GetEarlierCount() << "\n neighbours";
    for (int k = 0; k < object->GetNeighbours().GetCount(); ++k)
    {
        text << " " << name(object->GetNeighbours()[k]) << "/" << object->GetNeighbourSlots()[k];
    }
    text << "\n near";
    for (const cBoundedObject::cNearEntry& entry : object->GetNearEntries())
    {
        text << " " << entry.at << "/" << entry.slot;
    }
    for (const cHashSection* section : object->GetSections())
    {
        text << "\n cell " << section->GetName().GetText() << ":";
        for (const cBoundedObject* member : section->GetObjects())
        {
            text << " " << name(member);
        }
    }
    return text.str();
}

// A cube of side 0.5 to largest, its corner in the square of the given side, near the ground.
cBox RandomSmallBox(cRandom& random, float side, float largest)
{
    cVector corner{random.Range(0.0f, side), random.Range(0.0f, side), random.Range(-10.0f, 10.0f)};
    float size = random.Range(0.5f, largest);
    return cBox::FromCorners(corner, corner + cVector{size, size, size});
}

// Twin hashes fed the same objects and moves, one of them set to work the plain way: every
// list of the one must be that of the other. The objects are named by their order of making.
struct cTwinHashes
{
    cTwinHashes(float cellSize, int32_t threshold) : hashes{cHashSpace(cellSize), cHashSpace(cellSize)}
    {
        for (cHashSpace& hash : hashes)
        {
            hash.SetObjectThreshold(threshold);
        }
    }
    ~cTwinHashes()
    {
        for (int twin = 0; twin < 2; ++twin)
        {
            for (cBoundedObject* object : held[twin])
            {
                hashes[twin].RemoveObject(object);
            }
        }
    }
    void Place(const cBox& box)
    {
        for (int twin = 0; twin < 2; ++twin)
        {
            owned[twin].push_back(std::make_unique<cBoundedObject>());
            cBoundedObject* object = owned[twin].back().get();
            index[object] = int(owned[twin].size()) - 1;
            object->SetWorldBox(box);
            hashes[twin].AddObject(object);
            held[twin].push_back(object);
        }
    }
    void RemoveAt(size_t at)
    {
        for (int twin = 0; twin < 2; ++twin)
        {
            hashes[twin].RemoveObject(held[twin][at]);
            held[twin].erase(held[twin].begin() + long(at));
        }
    }
    void Move(cBoundedObject* const (&moved)[2], const cBox& box)
    {
        for (int twin = 0; twin < 2; ++twin)
        {
            moved[twin]->SetWorldBox(box);
            hashes[twin].UpdateObject(moved[twin]);
        }
    }
    void MoveAt(size_t at, const cBox& box) { Move({held[0][at], held[1][at]}, box); }
    std::string Describe(int twin, const cBoundedObject* object) { return DescribeHeld(hashes[twin], object, index); }

    cHashSpace hashes[2];
    std::vector<std::unique_ptr<cBoundedObject>> owned[2];
    std::vector<cBoundedObject*> held[2];  // in the order made, less the removed
    std::map<const cBoundedObject*, int> index;
};

// A moved object is re-binned in place; taking it out and inserting it again is the plain
// form. Twin hashes run the same seeded moves, one each way, and must agree on every list after
// every operation: moves within a cell, to the next cell, far jumps, growing across many cells
// and to a coarser level, shrinking to a finer one, a box that stops being finite and comes
// back, a box too large for the cells, and arrivals and removals between them.
TEST_F(cHashOrderTest, ReBinningInPlaceLeavesTheListsOfATakeOutAndInsert)
{
    struct cCase
    {
        int32_t threshold;
        float side;    // the square the objects start in
        float stride;  // the largest nudge
    };
    const cCase cases[] = {{3, 300.0f, 30.0f}, {12, 200.0f, 8.0f}, {128, 120.0f, 4.0f}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.threshold);
        cTwinHashes twins(100.0f, c.threshold);
        twins.hashes[1].SetRebinInPlace(false);
        const std::vector<cBoundedObject*>& held = twins.held[0];
        cRandom random;
        random.state = 31337u + uint32_t(c.threshold);
        auto smallBox = [&]() { return RandomSmallBox(random, c.side, 6.0f); };
        for (int i = 0; i < 200; ++i)
        {
            twins.Place(smallBox());
        }
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (int operation = 0; operation < 2000; ++operation)
        {
            const int choice = random.Index(40);
            if (choice == 0)
            {
                twins.RemoveAt(size_t(random.Index(int(held.size()))));
                continue;
            }
            if (choice == 1)
            {
                twins.Place(smallBox());
                continue;
            }
            const size_t at = size_t(random.Index(int(held.size())));
            const cBox box = held[at]->GetWorldBox();
            cBox moved;
            if (choice < 4)
            {
                moved = smallBox();
            }
            else if (choice < 6)
            {
                // Across several cells, or past the cells' limit.
                const float size = choice == 4 ? random.Range(20.0f, 160.0f) : 1.0e6f;
                moved = cBox::FromCorners(box.min, box.min + cVector{size, size, 5.0f});
            }
            else if (choice == 6)
            {
                moved = cBox::FromCorners({nan, 0.0f, 0.0f}, {nan, 1.0f, 1.0f});
            }
            else
            {
                cVector step{random.Range(-c.stride, c.stride), random.Range(-c.stride, c.stride), 0.0f};
                if (!std::isfinite(box.min.x) || box.SizeX() > 10.0f)
                {
                    moved = smallBox();
                }
                else
                {
                    moved = cBox::FromCorners(box.min + step, box.max + step);
                }
            }
            twins.MoveAt(at, moved);
            // The moved object at once, everyone now and then (a difference stays once made).
            ASSERT_EQ(twins.Describe(0, held[at]), twins.Describe(1, twins.held[1][at]))
                << "the moved object " << twins.index[held[at]] << " after operation " << operation;
            for (size_t k = 0; k < held.size() && operation % 10 == 0; ++k)
            {
                ASSERT_EQ(twins.Describe(0, held[k]), twins.Describe(1, twins.held[1][k]))
                    << "object " << twins.index[held[k]] << " after operation " << operation;
            }
        }
        int deepest = 0;
        for (const cBoundedObject* object : held)
        {
            deepest = std::max(deepest, object->GetHashRange().level);
        }
        EXPECT_GE(deepest, c.threshold < 128 ? 2 : 1) << "the moves should reach nested levels";
    }
}
// A long box (a picking ray's, hundreds of cells) sliding a little at every step through a
// crowd keeps most of its cells: those are read from its own list, not looked up. The lists must
// still be those of taking it out and inserting it again, for it and for every object it meets,
// at each step, whether it slides along an axis, across all three, or jumps to a level its
// crowd makes finer and back.
TEST_F(cHashOrderTest, ALongBoxSlidingThroughACrowdKeepsTheListsOfATakeOutAndInsert)
{
    struct cCase
    {
        int32_t threshold;
        cVector stride;
    };
    const cCase cases[] = {{128, {7.0f, 0.0f, 0.0f}}, {128, {9.0f, -6.0f, 4.0f}}, {4, {13.0f, 11.0f, -3.0f}}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.threshold);
        cTwinHashes twins(100.0f, c.threshold);
        twins.hashes[1].SetRebinInPlace(false);
        const std::vector<cBoundedObject*>& held = twins.held[0];
        cRandom random;
        random.state = 4242u + uint32_t(c.threshold);
        for (int i = 0; i < 60; ++i)
        {
            const cVector corner{random.Range(0.0f, 900.0f), random.Range(0.0f, 600.0f), random.Range(-40.0f, 40.0f)};
            const float size = random.Range(2.0f, 20.0f);
            twins.Place(cBox::FromCorners(corner, corner + cVector{size, size, size}));
        }
        const cVector from{-50.0f, -30.0f, -160.0f};
        const cVector to{850.0f, 560.0f, 170.0f};
        twins.Place(cBox::FromCorners(from, to));
        const size_t ray = held.size() - 1;
        ASSERT_GT(held[ray]->GetSections().GetCount(), 200);
        for (int step = 1; step <= 60; ++step)
        {
            const cVector shift = c.stride * float(step);
            twins.MoveAt(ray, cBox::FromCorners(from + shift, to + shift));
            for (size_t k = 0; k < held.size(); ++k)
            {
                ASSERT_EQ(twins.Describe(0, held[k]), twins.Describe(1, twins.held[1][k]))
                    << "object " << k << " after step " << step;
            }
        }
    }
}
// Crowds of equal balls at the three densities a battle meets (about 1 %, 20 % and 63 % of the
// ground covered), stepped as a world steps them: in the dense and packed ones every ball keeps
// hundreds of neighbours and strays from where its entries were last marked, so the pairs the
// detection reads and their order are those of every neighbour list, read whole.
TEST_F(cHashOrderTest, CrowdsOfEveryDensityKeepTheirContactOrder)
{
    struct cCase
    {
        float areaPerBall;
        uint64_t digest;
    };
    const cCase cases[] = {
        {400.0f, 3058416589391944705ull}, {16.0f, 15880972701170017509ull}, {5.0f, 12218015386089135701ull}};
    for (const cCase& crowd : cases)
    {
        std::vector<std::unique_ptr<cpSphere>> spheres;
        cPhysicsSpace space;
        cRandom random;
        random.state = 4242;
        const float side = std::sqrt(crowd.areaPerBall * 1500.0f);
        for (int i = 0; i < 1500; ++i)
        {
            spheres.push_back(std::make_unique<cpSphere>());
            cpSphere* sphere = spheres.back().get();
            ranks[sphere] = ranks.size();
            PlaceSphere(*sphere, {random.Range(0.0f, side), random.Range(0.0f, side), 0.0f}, 1.0f);
            sphere->SetRestitution(0.1f);
            sphere->SetVelocity({random.Range(-10.0f, 10.0f), random.Range(-10.0f, 10.0f), 0.0f});
            space.AddEntity(sphere);
        }
        cDigest digest;
        for (int step = 0; step < 80; ++step)
        {
            space.DetectContacts();
            for (const cContact& contact : space.GetContacts())
            {
                digest.Add(Rank(contact.a));
                digest.Add(Rank(contact.b));
            }
            space.ResolveContacts();
            space.Step();
            for (int i = 0; i < space.GetEntityCount(); ++i)
            {
                space.GetEntity(i)->Update(0.01f, 0.0f);
            }
        }
        for (int i = 0; i < space.GetEntityCount(); ++i)
        {
            digest.AddFloat(space.GetEntity(i)->GetPhysicsPosition().x);
            digest.AddFloat(space.GetEntity(i)->GetPhysicsPosition().y);
        }
        EXPECT_EQ(digest.Get(), crowd.digest) << "area per ball " << crowd.areaPerBall;
        space.Clear();
        ranks.clear();
    }
}
}
// Coarsest cells with nothing in them nor below them are swept out now and then; a finer cell
// stays, as its place among its parent's cells decides the order of an arrival's links. Twin
// hashes run the same seeded moves, one keeping every cell it ever made: a long box (a picking
// ray over small cells, hundreds at a time) sliding and jumping through a crowd that moves, dies
// and is born, nested levels made and left, must leave every list of the keeping hash.
TEST_F(cHashOrderTest, SweepingBareCoarsestCellsLeavesTheListsOfKeepingEveryCell)
{
    struct cCase
    {
        int32_t threshold;
        float side;    // the square the crowd starts in
        float stride;  // the largest nudge
    };
    const cCase cases[] = {{2, 60.0f, 10.0f}, {4, 50.0f, 8.0f}, {128, 600.0f, 60.0f}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.threshold);
        cTwinHashes twins(25.0f, c.threshold);
        twins.hashes[1].SetDropEmptyCells(false);
        const std::vector<cBoundedObject*>& held = twins.held[0];
        cRandom random;
        random.state = 777u + uint32_t(c.threshold);
        auto smallBox = [&]() { return RandomSmallBox(random, c.side, 8.0f); };
        auto rayBox = [&]()
        {
            const cVector from{random.Range(-200.0f, c.side), random.Range(-200.0f, c.side), -60.0f};
            return cBox::FromCorners(from, from + cVector{random.Range(50.0f, 400.0f), random.Range(20.0f, 300.0f), 120.0f});
        };
        for (int i = 0; i < 40; ++i)
        {
            twins.Place(smallBox());
        }
        twins.Place(rayBox());
        cBoundedObject* rays[2] = {twins.held[0].back(), twins.held[1].back()};
        int deepest = 0;
        for (int operation = 0; operation < 1500; ++operation)
        {
            const int choice = random.Index(20);
            cBoundedObject* moved[2] = {rays[0], rays[1]};
            cBox box;
            if (choice == 0 && held.size() > 2)
            {
                // Not the ray, which is last of the first ones and stays.
                const size_t at = size_t(random.Index(int(held.size())));
                if (held[at] != rays[0])
                {
                    twins.RemoveAt(at);
                }
                continue;
            }
            if (choice == 1)
            {
                twins.Place(smallBox());
                continue;
            }
            if (choice < 8)
            {
                const cBox now = rays[0]->GetWorldBox();
                const cVector step{random.Range(-c.stride, c.stride), random.Range(-c.stride, c.stride), 0.0f};
                box = choice == 2 ? rayBox() : cBox::FromCorners(now.min + step, now.max + step);
            }
            else
            {
                const size_t at = size_t(random.Index(int(held.size())));
                moved[0] = held[at];
                moved[1] = twins.held[1][at];
                const cBox now = moved[0]->GetWorldBox();
                const cVector step{random.Range(-c.stride, c.stride), random.Range(-c.stride, c.stride), 0.0f};
                box = (choice < 11 || moved[0] == rays[0]) ? smallBox() : cBox::FromCorners(now.min + step, now.max + step);
            }
            twins.Move(moved, box);
            // The moved object at once, everyone now and then (a difference stays once made).
            ASSERT_EQ(twins.Describe(0, moved[0]), twins.Describe(1, moved[1]))
                << "the moved object " << twins.index[moved[0]] << " after operation " << operation;
            for (size_t k = 0; k < held.size() && operation % 5 == 0; ++k)
            {
                ASSERT_EQ(twins.Describe(0, held[k]), twins.Describe(1, twins.held[1][k]))
                    << "object " << twins.index[held[k]] << " after operation " << operation;
            }
            deepest = std::max(deepest, moved[0]->GetHashRange().level);
        }
        EXPECT_GE(deepest, c.threshold < 128 ? 2 : 0) << "the moves should reach nested levels";
        EXPECT_LT(twins.hashes[0].GetSectionCount(), twins.hashes[1].GetSectionCount())
            << "the bare cells should have been swept";
    }
}
