/*
 * Drives a physics space through whole steps and checks which pairs it tests, which contacts it
 * resolves and what state the bodies are left in. Spheres that log their own contact tests are
 * added to the space, and Step then finds the pairs, calls their TestContact and resolves what
 * they report. Step itself does not advance bodies along their velocity, so position changes right
 * after it come from the push that separates overlaps. Tests that need motion call Update on the
 * bodies between steps. The fixture shares one space, one map of test counts and one list of owned
 * bodies.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/cPhysicsSpace.h"
#include "source/base/cRandom.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace
{
using cPair = std::pair<uint64_t, uint64_t>;

// A sphere that records every pair the space asks it to test.
class cCountingSphere : public cpSphere
{
public:
    explicit cCountingSphere(std::map<cPair, int>* tests) : tests(tests) {}
    bool TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap) override
    {
        // Sorting the two serials makes one key for a pair whichever sphere runs the test, so a
        // pair tested once from each side shows up as a count of 2 instead of two entries of 1.
        uint64_t low = std::min(GetSerial(), other->GetSerial());
        uint64_t high = std::max(GetSerial(), other->GetSerial());
        (*tests)[{low, high}]++;
        // The real test still runs, so recording leaves the contacts and their resolution as they
        // would be for a plain sphere.
        return cpSphere::TestContact(contact, other, allowSwap);
    }

private:
    // Borrowed, not owned: the map must still exist whenever a step can test this sphere.
    std::map<cPair, int>* tests;
};

class cPhysicsSpaceTest : public cPhysicsTest
{
protected:
    // Places the sphere and gives it its velocity before the space sees it, then hands ownership
    // to the fixture. The returned pointer stays valid as the list grows, because the vector moves
    // the owning pointers and not the spheres.
    cpSphere* AddSphere(const cVector& at, const cVector& velocity, float radius = 1.0f)
    {
        auto sphere = std::make_unique<cCountingSphere>(&tests);
        PlaceSphere(*sphere, at, radius);
        sphere->SetVelocity(velocity);
        space.AddEntity(sphere.get());
        bodies.push_back(std::move(sphere));
        return static_cast<cpSphere*>(bodies.back().get());
    }

    // Takes ownership without adding the entity to the space; callers do that themselves. The
    // pointer is read before the move, which leaves the argument empty, and it keeps the concrete
    // type that the list of base pointers loses.
    template <typename T>
    T* Keep(std::unique_ptr<T> entity)
    {
        T* raw = entity.get();
        bodies.push_back(std::move(entity));
        return raw;
    }

    // Gives 0 for a pair that was never tested. It uses find and not the index operator, so that
    // asking does not insert an entry and upset checks on the whole map.
    int TestsOf(const cPhysicsEntity* a, const cPhysicsEntity* b)
    {
        auto found = tests.find({std::min(a->GetSerial(), b->GetSerial()), std::max(a->GetSerial(), b->GetSerial())});
        return found == tests.end() ? 0 : found->second;
    }

    cPhysicsSpace space;
    std::map<cPair, int> tests;
    std::vector<std::unique_ptr<cPhysicsEntity>> bodies;  // destroyed first: each leaves the space
};

TEST_F(cPhysicsSpaceTest, TwoApproachingSpheresBounceAndSeparate)
{
    cpSphere* a = AddSphere({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    cpSphere* b = AddSphere({1.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
    // The impulse turns a's momentum from 1 to 1 - 1.19 = -0.19, with b as its mirror image. The
    // depth of 0.5 is shared equally, so each sphere moves 0.25 outwards: a to -0.25, b to 1.75.
    space.Step();
    // depth 0.5, e = 0.19, vn = 2, K(n) = 2, jn = -1.19.
    EXPECT_NEAR(a->GetLinearMomentum().x, -0.19f, 1e-6f);
    EXPECT_NEAR(b->GetLinearMomentum().x, 0.19f, 1e-6f);
    EXPECT_EQ(a->GetLinearMomentum().y, 0.0f);
    ExpectVectorNear(a->GetPhysicsPosition(), {-0.25f, 0.0f, 0.0f});
    ExpectVectorNear(b->GetPosition(), {1.75f, 0.0f, 0.0f});
    EXPECT_EQ(space.GetLastContactCount(), 1);
    EXPECT_EQ(space.GetContacts().GetCount(), 0);  // emptied after resolving
    EXPECT_EQ(a->GetContacts().GetCount(), 0);      // neither keeps contacts
}

// Both cases start with the same overlap of 0.5, so only the approach speed differs. Moving apart,
// the pair gets neither impulse nor push; at rest it gets no impulse but is still pushed 0.25 each
// way.
TEST_F(cPhysicsSpaceTest, SeparatingPairIsLeftAloneAndRestingPairIsOnlyPushed)
{
    struct cCase
    {
        const char* what;
        float speed;  // each toward the other; negative: apart
        float moved;
    };
    const cCase cases[] = {{"separating", -1.0f, 0.0f}, {"resting", 0.0f, 0.25f}};
    for (const cCase& c : cases)
    {
        cPhysicsSpace own;
        cpSphere a;
        cpSphere b;
        PlaceSphere(a, {0.0f, 0.0f, 0.0f}, 1.0f);
        PlaceSphere(b, {1.5f, 0.0f, 0.0f}, 1.0f);
        a.SetVelocity({c.speed, 0.0f, 0.0f});
        b.SetVelocity({-c.speed, 0.0f, 0.0f});
        own.AddEntity(&a);
        own.AddEntity(&b);
        own.Step();
        EXPECT_FLOAT_EQ(a.GetLinearMomentum().x, c.speed) << c.what;
        EXPECT_FLOAT_EQ(b.GetLinearMomentum().x, -c.speed) << c.what;
        EXPECT_FLOAT_EQ(a.GetPosition().x, -c.moved) << c.what;
        EXPECT_FLOAT_EQ(b.GetPosition().x, 1.5f + c.moved) << c.what;
        // Empties the space while both spheres still exist; they are declared after it and so are
        // destroyed before it.
        own.Clear();
    }
}

// A body that keeps contacts acts as a sensor: against a moving body the contact is stored but has
// no effect on either one, and it is not part of the last contact count.
TEST_F(cPhysicsSpaceTest, SensorStoresContactsAndResolvesOnlyAgainstStatics)
{
    cpSphere* sensor = AddSphere({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    sensor->SetKeepsContacts(true);
    cpSphere* other = AddSphere({1.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
    space.Step();
    ASSERT_EQ(sensor->GetContacts().GetCount(), 1);
    const cContact& kept = sensor->GetContacts()[0];
    // Which of the two ends up as a is left open, so either order passes.
    EXPECT_TRUE((kept.a == sensor && kept.b == other) || (kept.a == other && kept.b == sensor));
    EXPECT_EQ(other->GetContacts().GetCount(), 0);
    EXPECT_EQ(space.GetLastContactCount(), 0);
    EXPECT_FLOAT_EQ(sensor->GetLinearMomentum().x, 1.0f);
    EXPECT_FLOAT_EQ(other->GetPosition().x, 1.5f);

    // Against a static entity the contact is kept and also resolved.
    other->SetCollidable(false);
    auto wall = std::make_unique<cpSphere>();
    PlaceSphere(*wall, {-1.5f, 0.0f, 0.0f}, 1.0f);
    wall->SetStatic(true);
    wall->SetMovable(false);
    space.AddEntity(Keep(std::move(wall)));
    sensor->SetVelocity({-1.0f, 0.0f, 0.0f});
    space.Step();
    // Still 1, not 2: the contact stored by the first step is gone, and only the one with the wall
    // remains.
    ASSERT_EQ(sensor->GetContacts().GetCount(), 1);
    EXPECT_EQ(space.GetLastContactCount(), 1);
    // The wall is unmovable, so only the sensor's inverse mass counts: approach speed 1 gives an
    // impulse of 1.19, and -1 + 1.19 = 0.19. The sensor moves by 0.25, half the depth of 0.5.
    EXPECT_NEAR(sensor->GetLinearMomentum().x, 0.19f, 1e-6f);
    EXPECT_NEAR(sensor->GetPosition().x, 0.25f, 1e-6f);
}

TEST_F(cPhysicsSpaceTest, OneSidedFilterMovesOnlyTheRespondingBodyByTheFullDepth)
{
    cpSphere* choosy = AddSphere({1.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
    choosy->AddCollisionGroup("Bugs");  // it wants bugs; the other is none
    cpSphere* plain = AddSphere({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    space.Step();
    // One willing side is enough for the pair to be tested, and the filter then decides which body
    // is changed.
    EXPECT_EQ(TestsOf(choosy, plain), 1);
    EXPECT_FLOAT_EQ(choosy->GetPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(choosy->GetLinearMomentum().x, -1.0f);
    EXPECT_NEAR(plain->GetPosition().x, -0.5f, 1e-6f);
    // K(n) still counts both inverse masses: jn = -1.19, all of it on the responding body.
    EXPECT_NEAR(plain->GetLinearMomentum().x, -0.19f, 1e-5f);

    // Neither direction: not even tested.
    tests.clear();
    plain->AddCollisionGroup("Bugs");
    // The centres are now 1 apart with radii of 1, so the spheres clearly overlap and only the
    // filter can keep the pair from being tested.
    plain->SetPosition({0.5f, 0.0f, 0.0f});
    // An Update of zero length brings the body's derived state up to date with the new position
    // without its velocity moving it.
    plain->Update(0.0f, 0.0f);
    space.Step();
    EXPECT_EQ(TestsOf(choosy, plain), 0);
    EXPECT_FLOAT_EQ(plain->GetPosition().x, 0.5f);
}

TEST_F(cPhysicsSpaceTest, DegenerateResponsesLeaveNoNaN)
{
    // Plane and line are both unmovable: K is 0, so no impulse; the push is 0.
    auto plane = std::make_unique<cpPlane>();
    plane->Update(0.0f, 0.0f);
    plane->UpdateTransform(cMatrix(), false);
    auto line = std::make_unique<cpLine>();
    PlaceLine(*line, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -5.0f});
    line->SetVelocity({0.0f, 0.0f, -1.0f});
    space.AddEntity(Keep(std::move(plane)));
    cpLine* ray = Keep(std::move(line));
    ray->SetKeepsContacts(true);  // a picking ray: a sensor, resolved against the static plane
    space.AddEntity(ray);
    space.Step();
    EXPECT_EQ(space.GetLastContactCount(), 1);
    ASSERT_EQ(ray->GetContacts().GetCount(), 1);
    // bodies[0] is the plane, as it was the first entity handed to Keep.
    EXPECT_EQ(ray->GetContacts()[0].a, bodies[0].get());
    // The line runs along z from 5 to -5 and so meets the plane at the origin.
    ExpectVectorNear(ray->GetContacts()[0].point, {});
    EXPECT_TRUE(IsFinite(ray->GetLinearMomentum()) && IsFinite(ray->GetAngularMomentum()));
    EXPECT_TRUE(IsFinite(bodies[0]->GetLinearMomentum()));
    ExpectVectorNear(ray->GetPosition(), {0.0f, 0.0f, 5.0f});

    // A movable sphere of mass 0 has no usable velocity: the contact is skipped whole.
    cpSphere* massless = AddSphere({20.0f, 0.0f, 0.0f}, {});
    massless->SetMass(0.0f);
    massless->Update(0.0f, 0.0f);
    cpSphere* ball = AddSphere({21.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
    // A movable point of mass 0: infinite inverse mass, no impulse, the push still applies.
    auto point = std::make_unique<cpPoint>();
    point->SetPosition({40.5f, 0.0f, 0.0f});
    point->Update(0.0f, 0.0f);
    cpPoint* dot = Keep(std::move(point));
    space.AddEntity(dot);
    cpSphere* host = AddSphere({40.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    space.Step();
    EXPECT_FLOAT_EQ(ball->GetLinearMomentum().x, -1.0f);
    // The ball overlaps the massless sphere by 0.5, yet it is neither pushed nor slowed, which
    // shows that the whole contact was dropped.
    EXPECT_FLOAT_EQ(ball->GetPosition().x, 21.5f);
    EXPECT_TRUE(IsFinite(massless->GetLinearMomentum()));
    EXPECT_FLOAT_EQ(host->GetLinearMomentum().x, 1.0f);
    EXPECT_TRUE(IsFinite(dot->GetLinearMomentum()) && IsFinite(dot->GetPosition()));
    // Only the distance between the two is checked, so the test does not depend on how the push is
    // shared between them.
    EXPECT_NEAR(dot->GetPosition().x - host->GetPosition().x, 1.0f, 1e-5f);  // 0.5 apart + depth 0.5
}

TEST_F(cPhysicsSpaceTest, RemovedEntityLeavesNoListEntryOrContact)
{
    cpSphere* sensor = AddSphere({0.0f, 0.0f, 0.0f}, {});
    sensor->SetKeepsContacts(true);
    cpSphere* renamed = AddSphere({1.0f, 0.0f, 0.0f}, {});
    renamed->SetName("Bug");
    cpSphere* third = AddSphere({-1.0f, 0.0f, 0.0f}, {});
    space.Step();
    // The sensor touches a sphere on either side, so one contact must go and one must stay when a
    // neighbour is removed.
    ASSERT_EQ(sensor->GetContacts().GetCount(), 2);
    // Renames the entity while it is in the space; the removal that follows must still find it
    // everywhere.
    renamed->Execute("sp Name Zzz");
    EXPECT_STREQ(renamed->GetName().GetText(), "Zzz");
    space.RemoveEntity(renamed);
    EXPECT_EQ(space.GetEntityCount(), 2);
    EXPECT_FALSE(space.Contains(renamed));
    EXPECT_FALSE(space.GetHashSpace().Holds(renamed));
    EXPECT_FALSE(third->GetNeighbours().Contains(renamed));
    // No step has run since the removal, so RemoveEntity itself must have taken the contact out of
    // the sensor's list.
    ASSERT_EQ(sensor->GetContacts().GetCount(), 1);
    for (const cContact& contact : sensor->GetContacts())
    {
        EXPECT_NE(contact.a, renamed);
        EXPECT_NE(contact.b, renamed);
    }
    // Removing twice, or an entity never added, changes nothing.
    space.RemoveEntity(renamed);
    EXPECT_EQ(space.GetEntityCount(), 2);
}

TEST_F(cPhysicsSpaceTest, EntitiesAreKeptInCreationOrderAndAddedOnce)
{
    cpSphere early;
    cpSphere late;
    PlaceSphere(early, {}, 1.0f);
    PlaceSphere(late, {500.0f, 0.0f, 0.0f}, 1.0f);
    // Added in the reverse of the order they were constructed in, so that creation order and
    // insertion order can be told apart.
    space.AddEntity(&late);
    space.AddEntity(&early);
    ASSERT_EQ(space.GetEntityCount(), 2);
    EXPECT_EQ(space.GetEntity(0), &early);
    EXPECT_EQ(space.GetEntity(1), &late);
    // Clears earlier lines so that the one counted below comes from adding the same entity again.
    log.Clear();
    space.AddEntity(&early);
    EXPECT_EQ(space.GetEntityCount(), 2);
    EXPECT_EQ(log.Lines().size(), 1u);
    {
        cpSphere brief;
        PlaceSphere(brief, {}, 1.0f);
        space.AddEntity(&brief);
        EXPECT_EQ(space.GetEntityCount(), 3);
    }
    // Deleted while still in the space: it took itself out.
    EXPECT_EQ(space.GetEntityCount(), 2);
    // The brief sphere lay exactly on top of early, so a leftover neighbour entry would be a
    // dangling pointer.
    EXPECT_EQ(early.GetNeighbours().GetCount(), 0);
    space.Clear();
    EXPECT_EQ(space.GetEntityCount(), 0);
    EXPECT_EQ(space.GetHashSpace().GetSectionCount(), 0);
    EXPECT_FALSE(space.GetHashSpace().Holds(&early));
}

TEST_F(cPhysicsSpaceTest, StaticPairsAreTestedOnceAndNeverWithThemselves)
{
    // The walls log here and the moving sphere logs in the fixture's map, which shows which side
    // ran each test.
    std::map<cPair, int> staticTests;
    auto first = std::make_unique<cCountingSphere>(&staticTests);
    auto second = std::make_unique<cCountingSphere>(&staticTests);
    for (cpSphere* wall : {first.get(), second.get()})
    {
        PlaceSphere(*wall, {}, 1.0f);
        wall->SetStatic(true);
        wall->SetMovable(false);
    }
    space.AddEntity(Keep(std::move(first)));
    space.AddEntity(Keep(std::move(second)));
    cpSphere* far = AddSphere({1000.0f, 0.0f, 0.0f}, {});  // no box test against statics
    space.Step();
    // (first, far) and (second, far) by the statics, (first, second) once, by the later one.
    EXPECT_EQ(staticTests.size(), 3u);
    EXPECT_TRUE(tests.empty());  // the moving sphere tests none of them itself
    for (const auto& [pair, count] : staticTests)
    {
        EXPECT_NE(pair.first, pair.second);
        EXPECT_EQ(count, 1);
    }
    // bodies[1] is the second wall. It was created before the far sphere, so its serial is the
    // lower one and comes first in the key.
    EXPECT_EQ(staticTests.count({bodies[1]->GetSerial(), far->GetSerial()}), 1u);
}

// Compares the space with a brute-force check of all pairs. The maps must match in keys and
// counts, so a missed pair, an extra pair and a pair tested twice each fail.
TEST_F(cPhysicsSpaceTest, EveryOverlappingPairIsTestedOncePerStep)
{
    space.GetHashSpace().SetObjectThreshold(4);  // nested levels with few bodies
    cRandom random;
    // A fixed state gives the same layout on each run. The braces below also matter, since their
    // arguments are evaluated left to right, while a function call would leave the order of the
    // random draws open.
    random.state = 777;
    std::vector<cpSphere*> spheres;
    for (int i = 0; i < 120; ++i)
    {
        cVector at{random.Range(-150.0f, 150.0f), random.Range(-150.0f, 150.0f), random.Range(-20.0f, 20.0f)};
        cVector velocity{random.Range(-400.0f, 400.0f), random.Range(-400.0f, 400.0f), 0.0f};
        float radius = random.Index(8) == 0 ? random.Range(20.0f, 60.0f) : random.Range(0.5f, 6.0f);
        cpSphere* sphere = AddSphere(at, velocity, radius);
        sphere->SetRestitution(1.0f);
        if (i % 17 == 3)
        {
            sphere->SetCollidable(false);
        }
        if (i % 13 == 5)
        {
            // Wanting a group that no body here joins, and refusing others, rules out both
            // directions, so these spheres should appear in no pair.
            sphere->AddCollisionGroup("Nobody");
            sphere->SetCollidableByOthers(false);
        }
        spheres.push_back(sphere);
    }
    spheres.push_back(AddSphere({0.0f, 0.0f, 0.0f}, {}, 5000.0f));  // oversized
    for (int step = 0; step < 20; ++step)
    {
        // Worked out before Step, because the step pushes bodies and the boxes would no longer be
        // the ones its pairs were chosen from.
        std::map<cPair, int> expected;
        for (size_t i = 0; i < spheres.size(); ++i)
        {
            for (size_t j = i + 1; j < spheres.size(); ++j)
            {
                cpSphere* a = spheres[i];
                cpSphere* b = spheres[j];
                if (a->IsCollidable() && b->IsCollidable() && cPhysicsEntity::CanCollide(a, b) &&
                    cBox::Overlaps(a->GetWorldBox(), b->GetWorldBox()))
                {
                    expected[{std::min(a->GetSerial(), b->GetSerial()), std::max(a->GetSerial(), b->GetSerial())}] = 1;
                }
            }
        }
        tests.clear();
        space.Step();
        ASSERT_EQ(tests, expected) << "step " << step;
        for (cpSphere* sphere : spheres)
        {
            // Moves the bodies on, by up to 4 units along an axis at the starting speeds, so that
            // each step meets a new arrangement.
            sphere->Update(0.01f, 0.0f);
        }
    }
}

TEST_F(cPhysicsSpaceTest, HostileSizesAndPositionsFinish)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cpSphere* lost = AddSphere({nan, 0.0f, 0.0f}, {});
    cpSphere* far = AddSphere({1e30f, -1e30f, 0.0f}, {1e30f, 0.0f, 0.0f});
    cpSphere* huge = AddSphere({0.0f, 0.0f, 0.0f}, {}, 1e6f);
    cpSphere* enormous = AddSphere({5.0f, 0.0f, 0.0f}, {}, 1e30f);
    cpSphere* ordinary = AddSphere({3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    for (int step = 0; step < 5; ++step)
    {
        space.Step();
        for (int i = 0; i < space.GetEntityCount(); ++i)
        {
            space.GetEntity(i)->Update(0.01f, 0.0f);
        }
    }
    EXPECT_TRUE(space.GetHashSpace().IsOversized(huge));
    EXPECT_TRUE(space.GetHashSpace().IsOversized(enormous));
    // A position that is not a number belongs to no cell, whereas one that is merely very large is
    // still binned.
    EXPECT_FALSE(space.GetHashSpace().IsBinned(lost));
    EXPECT_TRUE(space.GetHashSpace().IsBinned(far));
    // The oversized spheres still meet the ordinary one, as the cells would have had it.
    EXPECT_GE(TestsOf(huge, ordinary), 1);
    EXPECT_GE(TestsOf(enormous, ordinary), 1);
    EXPECT_EQ(TestsOf(lost, ordinary), 0);
    // A low bound on the sections shows that the giant spheres were not spread over all the cells
    // they cover.
    EXPECT_LT(space.GetHashSpace().GetSectionCount(), 100);
}
}

// A sphere that records, in order, every pair test it runs as the tester.
class cOrderSphere : public cpSphere
{
public:
    explicit cOrderSphere(std::vector<cPair>* order) : order(order) {}
    bool TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap) override
    {
        // The tester comes first and the serials are not sorted, unlike in the counting sphere,
        // because here it matters who ran the test.
        order->push_back({GetSerial(), other->GetSerial()});
        return cpSphere::TestContact(contact, other, allowSwap);
    }

private:
    std::vector<cPair>* order;
};

// Pairs are tested entity by entity in the list's order, and an entity's neighbours in the
// order of its neighbour list, however many pairs meet in a step and wherever statics and
// oversized entities stand among the crowded ones.
TEST_F(cPhysicsSpaceTest, PairsAreTestedInTheListsOrder)
{
    std::vector<cPair> order;
    cRandom random;
    random.state = 4242;
    std::vector<cPhysicsEntity*> listed;
    auto add = [&](bool isStatic, float radius)
    {
        auto sphere = std::make_unique<cOrderSphere>(&order);
        PlaceSphere(*sphere, {random.Range(0.0f, 40.0f), random.Range(0.0f, 40.0f), 0.0f}, radius);
        sphere->SetVelocity({random.Range(-30.0f, 30.0f), random.Range(-30.0f, 30.0f), 0.0f});
        sphere->SetStatic(isStatic);
        sphere->SetMovable(!isStatic);
        space.AddEntity(Keep(std::move(sphere)));
        // Keep has just appended the sphere, so it is the last body.
        listed.push_back(bodies.back().get());
    };
    // Enough overlapping balls for hundreds of pairs a step, a static and an oversized one
    // among them.
    for (int i = 0; i < 500; ++i)
    {
        add(i == 150, i == 350 ? 5000.0f : 1.0f);
    }
    for (int step = 0; step < 5; ++step)
    {
        order.clear();
        space.Step();
        // Guards against an empty success: with few pairs the order checks below would prove
        // little.
        ASSERT_GT(order.size(), 600u);
        std::map<uint64_t, cPhysicsEntity*> bySerial;
        for (cPhysicsEntity* entity : listed)
        {
            bySerial[entity->GetSerial()] = entity;
        }
        for (size_t k = 0; k < order.size(); ++k)
        {
            const auto [tester, other] = order[k];
            if (k > 0)
            {
                // The space lists entities by creation, and so by rising serial; equal values are
                // allowed because one tester usually runs several tests in a row.
                ASSERT_LE(order[k - 1].first, tester) << "step " << step << ", test " << k;
            }
            const cPhysicsEntity* p = bySerial[tester];
            // Statics and oversized entities do not pick their partners from the neighbour list,
            // so only the order of testers is checked for them.
            if (p->IsStatic() || space.GetHashSpace().IsOversized(p))
            {
                continue;
            }
            // The neighbour comes after the one tested before it, if p tested that one too.
            const cBoundedObject::cNeighbourList neighbours = p->GetNeighbours();
            const int at = neighbours.FindLast(bySerial[other]);
            ASSERT_GE(at, 0);
            // A tester may only use the leading part of its neighbour list, up to the earlier
            // count.
            ASSERT_LT(at, p->GetEarlierCount());
            if (k > 0 && order[k - 1].first == tester)
            {
                // Strictly less, so testing the same neighbour twice in a row fails as well as
                // going backwards.
                ASSERT_LT(neighbours.FindLast(bySerial[order[k - 1].second]), at) << "step " << step;
            }
        }
        for (cPhysicsEntity* entity : listed)
        {
            entity->Update(0.01f, 0.0f);
        }
    }
}
