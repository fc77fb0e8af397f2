// The order the broad phase hands out, pinned: neighbour lists, cell lists and the contacts of
// a stepped crowd come out as they always have, through seeded spawn, move and remove sequences
// (a pile of arrivals on one point, a crowd nudged across cells, deaths and births). Pair order
// decides which contact is resolved first, so a faster hash must not reorder it; a change of
// these digests is a change of every battle's outcome, never a refactoring.
#include <cmath>
#include <cstring>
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
