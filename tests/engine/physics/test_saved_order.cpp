// A space rebuilt from a described order goes on as the space it was described from: a crowd
// run through a history of moves, deaths and births (so that its cell and neighbour lists are
// in no order a fresh insertion gives) is described, its twins are made and added afresh to a
// second space, which then takes the description; both are stepped on and must find the same
// contacts in the same order, and leave every body in the same place. Without the description
// the same twins part from the crowd, which shows the fixture reaches the order at all.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/cHashSection.h"
#include "engine/physics/cPhysicsSpace.h"
#include "source/base/cRandom.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace
{
class cSavedOrderTest : public cPhysicsTest
{
protected:
    struct cCrowd
    {
        cPhysicsSpace space;
        std::vector<std::unique_ptr<cpSphere>> spheres;
        // Each sphere's place in the crowd's history, the same for a sphere and its twin.
        std::map<const cBoundedObject*, int> names;

        cpSphere* Make(int name)
        {
            spheres.push_back(std::make_unique<cpSphere>());
            names[spheres.back().get()] = name;
            return spheres.back().get();
        }
        int Name(const cBoundedObject* object) const
        {
            auto found = names.find(object);
            return found == names.end() ? -1 : found->second;
        }
        ~cCrowd() { space.Clear(); }
    };

    static void Place(cpSphere& sphere, cRandom& random)
    {
        PlaceSphere(sphere, {random.Range(0.0f, 120.0f), random.Range(0.0f, 120.0f), 0.0f}, random.Range(1.0f, 5.0f));
        sphere.SetRotating(false);
        sphere.SetVelocity({random.Range(-150.0f, 150.0f), random.Range(-150.0f, 150.0f), 0.0f});
        sphere.SetKeepsContacts(random.Index(10) == 0);
    }

    // The twin as a world read back makes it: the same values, bounds computed afresh.
    static void CopyInto(cpSphere& twin, const cpSphere& sphere)
    {
        PlaceSphere(twin, sphere.GetPhysicsPosition(), sphere.GetRadius(), sphere.GetMass());
        twin.SetRotating(false);
        twin.SetVelocity(sphere.GetVelocity());
        twin.SetLinearMomentum(sphere.GetLinearMomentum());
        twin.SetAngularMomentum(sphere.GetAngularMomentum());
        twin.SetKeepsContacts(sphere.KeepsContacts());
    }

    // One step of the battle world's order: the space's step, then every entity's update.
    static void Step(cCrowd& crowd)
    {
        crowd.space.Step();
        for (int i = 0; i < crowd.space.GetEntityCount(); ++i)
        {
            crowd.space.GetEntity(i)->Update(0.01f, 0.0f);
        }
    }

    // The contacts a detection finds, in order, and each keeper's, by name.
    static std::string Contacts(cCrowd& crowd)
    {
        std::ostringstream text;
        crowd.space.DetectContacts();
        for (const cContact& contact : crowd.space.GetContacts())
        {
            text << crowd.Name(contact.a) << "-" << crowd.Name(contact.b) << " ";
        }
        for (int i = 0; i < crowd.space.GetEntityCount(); ++i)
        {
            for (const cContact& contact : crowd.space.GetEntity(i)->GetContacts())
            {
                text << "k" << crowd.Name(contact.a) << "-" << crowd.Name(contact.b) << " ";
            }
        }
        // Answered before the step detects again (as the pinned crowd's test does).
        crowd.space.ResolveContacts();
        return text.str();
    }

    static std::string Places(const cCrowd& crowd)
    {
        std::ostringstream text;
        text << std::hexfloat;
        for (int i = 0; i < crowd.space.GetEntityCount(); ++i)
        {
            const cPhysicsEntity* entity = crowd.space.GetEntity(i);
            text << crowd.Name(entity) << "@" << entity->GetPhysicsPosition().x << "," << entity->GetPhysicsPosition().y
                 << " ";
        }
        return text.str();
    }

    // A crowd with a history: spheres arrive, move across cells, die and are born again.
    static void RunHistory(cCrowd& crowd, int threshold, cRandom& random, int& nextName)
    {
        crowd.space.GetHashSpace().SetObjectThreshold(threshold);
        for (int i = 0; i < 160; ++i)
        {
            cpSphere* sphere = crowd.Make(nextName++);
            Place(*sphere, random);
            crowd.space.AddEntity(sphere);
        }
        for (int step = 0; step < 40; ++step)
        {
            Step(crowd);
            if (step % 4 == 3)
            {
                for (int k = 0; k < 10; ++k)
                {
                    crowd.space.RemoveEntity(crowd.space.GetEntity(random.Index(crowd.space.GetEntityCount())));
                    cpSphere* sphere = crowd.Make(nextName++);
                    Place(*sphere, random);
                    crowd.space.AddEntity(sphere);
                }
            }
        }
    }

    // A twin of each listed sphere of the crowd, added to the twins' space in the list's order.
    static std::vector<cPhysicsEntity*> AddTwins(cCrowd& crowd, const std::vector<cPhysicsEntity*>& listed,
                                                 cCrowd& twins)
    {
        std::vector<cPhysicsEntity*> made;
        for (cPhysicsEntity* entity : listed)
        {
            cpSphere* twin = twins.Make(crowd.Name(entity));
            CopyInto(*twin, *static_cast<cpSphere*>(entity));
            twins.space.AddEntity(twin);
            made.push_back(twin);
        }
        return made;
    }

    // The crowd's twins in its order, in a space of their own; with the crowd's described order
    // when told to.
    static void Rebuild(cCrowd& crowd, cCrowd& twins, bool takeOrder)
    {
        std::vector<cPhysicsEntity*> listed;
        for (int i = 0; i < crowd.space.GetEntityCount(); ++i)
        {
            listed.push_back(crowd.space.GetEntity(i));
        }
        twins.space.GetHashSpace().SetObjectThreshold(crowd.space.GetHashSpace().GetObjectThreshold());
        const std::vector<cPhysicsEntity*> made = AddTwins(crowd, listed, twins);
        if (takeOrder)
        {
            const std::vector<cHeldPlace> places = crowd.space.DescribeOrder(listed);
            twins.space.TakeOrder(made, places, crowd.space.DescribeFinerSections());
        }
    }
};

// Coarse (every sphere at level 0) and crowded enough for finer cells, whose order of making
// decides the order in which a coarse cell meets what lies below it.
TEST_F(cSavedOrderTest, ASpaceRebuiltFromItsDescribedOrderFindsTheSameContactsInTheSameOrder)
{
    for (const int threshold : {cHashSpace::kObjectThreshold, 6})
    {
        SCOPED_TRACE(threshold);
        cRandom random;
        random.state = 90210;
        int nextName = 0;
        cCrowd crowd;
        RunHistory(crowd, threshold, random, nextName);
        if (threshold < cHashSpace::kObjectThreshold)
        {
            EXPECT_FALSE(crowd.space.DescribeFinerSections().empty());
        }
        cCrowd twins;
        Rebuild(crowd, twins, true);
        cCrowd fresh;
        Rebuild(crowd, fresh, false);
        bool freshParted = false;
        for (int step = 0; step < 60; ++step)
        {
            const std::string expected = Contacts(crowd);
            ASSERT_EQ(Contacts(twins), expected) << "step " << step;
            freshParted = freshParted || Contacts(fresh) != expected;
            Step(crowd);
            Step(twins);
            Step(fresh);
        }
        EXPECT_EQ(Places(twins), Places(crowd));
        EXPECT_TRUE(freshParted) << "the twins added afresh found the crowd's contacts in its order";
        // Described again, the rebuilt space says what the crowd says.
        std::vector<cPhysicsEntity*> crowdListed;
        std::vector<cPhysicsEntity*> twinListed;
        for (int i = 0; i < crowd.space.GetEntityCount(); ++i)
        {
            crowdListed.push_back(crowd.space.GetEntity(i));
            twinListed.push_back(twins.space.GetEntity(i));
            ASSERT_EQ(twins.Name(twinListed.back()), crowd.Name(crowdListed.back()));
        }
        const std::vector<cHeldPlace> a = crowd.space.DescribeOrder(crowdListed);
        const std::vector<cHeldPlace> b = twins.space.DescribeOrder(twinListed);
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(a[i].inCells, b[i].inCells);
            EXPECT_TRUE(a[i].range.SameCells(b[i].range)) << i;
            EXPECT_EQ(a[i].cellPlaces, b[i].cellPlaces) << i;
            EXPECT_EQ(a[i].neighbours, b[i].neighbours) << i;
        }
    }
}

// A saved game describes only what it keeps: a body it does not keep (a projectile in flight)
// is left out, and one whose own cells it does not keep (the camera) is only named. Rebuilt
// from that, the space lists every kept body as the described one did: each in its place in
// its cells, the named one filling the place it had, and each neighbour list in its order.
TEST_F(cSavedOrderTest, BodiesLeftOutOrOnlyNamedKeepTheOthersInTheirPlaces)
{
    cRandom random;
    random.state = 5150;
    int nextName = 0;
    cCrowd crowd;
    RunHistory(crowd, cHashSpace::kObjectThreshold, random, nextName);
    std::vector<cPhysicsEntity*> listed;
    for (int i = 0; i < crowd.space.GetEntityCount(); ++i)
    {
        if (i % 5 != 2)
        {
            listed.push_back(crowd.space.GetEntity(i));
        }
    }
    std::vector<cHeldPlace> places = crowd.space.DescribeOrder(listed);
    const size_t named = 3;
    places[named] = cHeldPlace();
    cCrowd twins;
    const std::vector<cPhysicsEntity*> made = AddTwins(crowd, listed, twins);
    twins.space.TakeOrder(made, places, {});
    const std::vector<cHeldPlace> again = twins.space.DescribeOrder(made);
    const std::vector<cHeldPlace> described = crowd.space.DescribeOrder(listed);
    for (size_t i = 0; i < listed.size(); ++i)
    {
        if (i == named)
        {
            continue;
        }
        EXPECT_TRUE(again[i].range.SameCells(described[i].range)) << i;
        EXPECT_EQ(again[i].cellPlaces, described[i].cellPlaces) << i;
        EXPECT_EQ(again[i].neighbours, described[i].neighbours) << i;
    }
}

// The entities the description names take new serials in its order, after every other entity
// of the space, which keep theirs; the space's list follows.
TEST_F(cSavedOrderTest, DescribedEntitiesFollowTheOthersInTheDescribedOrder)
{
    cPhysicsSpace space;
    cpSphere spheres[4];
    for (int i = 0; i < 4; ++i)
    {
        PlaceSphere(spheres[i], {float(i) * 3.0f, 0.0f, 0.0f}, 2.0f);
        space.AddEntity(&spheres[i]);
    }
    const uint64_t keptSerial = spheres[1].GetSerial();
    // Described in the order 3, 0, 2; a repeat and an entity of no space are left out.
    cpSphere outsider;
    std::vector<cPhysicsEntity*> listed = {&spheres[3], &spheres[0], &spheres[2], &spheres[3], &outsider};
    const std::vector<cHeldPlace> places = space.DescribeOrder(listed);
    space.TakeOrder(listed, places, {});
    ASSERT_EQ(space.GetEntityCount(), 4);
    EXPECT_EQ(space.GetEntity(0), &spheres[1]);
    EXPECT_EQ(space.GetEntity(1), &spheres[3]);
    EXPECT_EQ(space.GetEntity(2), &spheres[0]);
    EXPECT_EQ(space.GetEntity(3), &spheres[2]);
    EXPECT_EQ(spheres[1].GetSerial(), keptSerial);
    EXPECT_GT(spheres[3].GetSerial(), keptSerial);
    EXPECT_FALSE(space.GetHashSpace().Holds(&outsider));
    // Every pair of overlapping neighbours is still found, each once.
    space.DetectContacts();
    EXPECT_EQ(space.GetContacts().GetCount(), 3);
    space.Clear();
}

// A described order that no insertion could give (hostile lines of a saved game) leaves each
// body where the hash would put it: cells beyond the limits, too many cells, a finer level
// than the table, places that do not match the cells, neighbours that name nothing.
TEST_F(cSavedOrderTest, AnOrderNoInsertionCouldGiveIsNotTaken)
{
    auto range = [](int32_t level, int64_t x0, int64_t x1) {
        cHashRange r;
        r.level = level;
        r.x0 = x0;
        r.x1 = x1;
        return r;
    };
    const cHashRange hostile[] = {range(0, -(int64_t(1) << 40), 0), range(0, 0, 100000), range(40, 0, 0),
                                  range(-1, 0, 0), range(0, 5, 2)};
    for (const cHashRange& cells : hostile)
    {
        cPhysicsSpace space;
        cpSphere a;
        cpSphere b;
        PlaceSphere(a, {0.0f, 0.0f, 0.0f}, 2.0f);
        PlaceSphere(b, {3.0f, 0.0f, 0.0f}, 2.0f);
        space.AddEntity(&a);
        space.AddEntity(&b);
        std::vector<cPhysicsEntity*> listed = {&a, &b};
        std::vector<cHeldPlace> places = space.DescribeOrder(listed);
        places[0].range = cells;
        places[1].cellPlaces.push_back(7);
        places[1].neighbours = {-5, 99};
        const int sectionsBefore = space.GetHashSpace().GetSectionCount();
        // A finer cell far out (its root made with it), one beyond the table, one of level 0,
        // and one whose parent is not there: at most a cell and its root are made.
        space.TakeOrder(listed, places,
                        std::vector<cSectionKey>{{1, 1 << 30, 0, 0}, {99, 0, 0, 0}, {0, 1, 1, 1}, {20, 5, 5, 5}});
        EXPECT_LE(space.GetHashSpace().GetSectionCount(), sectionsBefore + 2);
        EXPECT_TRUE(a.GetHashRange().SameCells(space.GetHashSpace().ComputeRange(0, a.GetWorldBox())));
        EXPECT_EQ(a.GetNeighbours().GetCount(), 1);
        EXPECT_EQ(b.GetNeighbours().GetCount(), 1);
        space.DetectContacts();
        EXPECT_EQ(space.GetContacts().GetCount(), 1);
        space.Clear();
    }
}
}  // namespace
