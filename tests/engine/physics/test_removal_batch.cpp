// RemoveEntities against RemoveEntity one by one: two identical scenes, one removed each way,
// must leave the same list, hash, contacts and ForgetEntity calls, and go on stepping alike.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/cHashSection.h"
#include "engine/physics/cPhysicsSpace.h"
#include "source/base/cRandom.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace
{
using cHeard = std::pair<int, int>;  // (listener, gone) as scene indices; -1 for a stranger

// Sensors that write down every ForgetEntity they hear; the quick kind only drops contacts.
template <typename tShape>
class cListening : public tShape
{
public:
    // Keeps the two addresses without reading them, so the index may still be empty here: the
    // sensor's own entry can only be made once its address is known. Both must outlive the sensor.
    cListening(std::vector<cHeard>* heard, const std::map<const cBody*, int>* index, bool quick)
        : heard(heard), index(index), quick(quick)
    {
    }
    // Writes the call down first, then lets the shape do its own forgetting. A body with no entry
    // in the index is written as -1.
    void ForgetEntity(const cBody* gone) override
    {
        // The quick kind's contacts are compared; its calls are what the batch saves.
        auto found = index->find(gone);
        if (!quick)
        {
            // at() throws for a listener that has no entry, so each slow sensor must be in the
            // index before anything leaves its space. The one leaving may be unknown.
            heard->push_back({index->at(this), found == index->end() ? -1 : found->second});
        }
        // Must run for both kinds, or the sensor would go on listing contacts with a body that has
        // left.
        tShape::ForgetEntity(gone);
    }
    bool ForgetsOnlyContacts() const override { return quick; }

private:
    std::vector<cHeard>* heard;
    const std::map<const cBody*, int>* index;
    bool quick;
};

// A crowd of spheres with slow and quick sensors, a sensing ray, statics and an oversized
// sphere, all from one seed, so that two scenes are alike in everything but their addresses.
class cScene
{
public:
    // The fixed places below (rays at 7 and 50, the oversized sphere at 30) and the hand-written
    // picks must stay under this count.
    static constexpr int kCount = 90;

    // Draws every value from one generator in a fixed order. Adding, dropping or moving a draw
    // changes all that follow it, and so what every seed in the tests stands for.
    explicit cScene(uint32_t seed)
    {
        space.GetHashSpace().SetObjectThreshold(6);  // several levels in a small crowd
        cRandom random;
        random.state = seed;
        for (int i = 0; i < kCount; ++i)
        {
            // Drawn for the rays as well, though they don't use it. For spheres, 0 makes a quick
            // sensor, 1 a slow one, and 2 a static when the index also divides by 3.
            int kind = random.Index(10);
            cPhysicsEntity* entity = nullptr;
            if (i == 7 || i == 50)
            {
                auto* ray = Make<cListening<cpLine>>(&heard, &index, false);
                ray->SetKeepsContacts(true);
                // Taken into locals because C++ leaves the order of evaluating function arguments
                // open; drawn inside the call, the two ends could swap values.
                float from = random.Range(-40.0f, 40.0f);
                float to = random.Range(-40.0f, 40.0f);
                PlaceLine(*ray, {-60.0f, from, 0.0f}, {60.0f, to, 0.0f});
                entity = ray;
            }
            else
            {
                cpSphere* sphere = kind < 2 ? Make<cListening<cpSphere>>(&heard, &index, kind == 0) : Make<cpSphere>();
                sphere->SetKeepsContacts(kind < 2);
                // Only the chosen side of the conditional runs, so sphere 30 takes no draw for its
                // radius. At 3000 it covers the whole field of -60 to 60.
                float radius = i == 30 ? 3000.0f : random.Range(2.0f, 9.0f);
                float x = random.Range(-60.0f, 60.0f);
                float y = random.Range(-60.0f, 60.0f);
                PlaceSphere(*sphere, {x, y, 0.0f}, radius);
                float vx = random.Range(-300.0f, 300.0f);
                float vy = random.Range(-300.0f, 300.0f);
                sphere->SetVelocity({vx, vy, 0.0f});
                if (kind == 2 && i % 3 == 0)
                {
                    sphere->SetStatic(true);
                    sphere->SetMovable(false);
                }
                entity = sphere;
            }
            space.AddEntity(entity);
        }
        // Neither this sphere nor the unlisted one goes through Make, so both read as -1 in every
        // description. The difference is that the stranger belongs to the second space, and the
        // other to none.
        PlaceSphere(stranger, {}, 4.0f);
        elsewhere.AddEntity(&stranger);
        PlaceSphere(unlisted, {}, 4.0f);
    }

    // Members are destroyed in reverse order of declaration, so the entities, the stranger and the
    // unlisted sphere go before the spaces do. Both spaces must let go of them first.
    ~cScene()
    {
        space.Clear();
        elsewhere.Clear();
    }

    // Steps with motion between them, then a detection whose contacts stay listed.
    void Run(int steps)
    {
        // Run(3) makes three rounds of step and motion, then detects once more at the final
        // positions. Nothing resolves that last detection.
        for (int step = 0; step < steps; ++step)
        {
            space.Step();
            for (int i = 0; i < space.GetEntityCount(); ++i)
            {
                space.GetEntity(i)->Update(0.01f, 0.0f);
            }
        }
        space.DetectContacts();
    }

    // A case's batch as entities: scene indices, -1 the stranger of another space, -2 one
    // never added.
    std::vector<cPhysicsEntity*> Batch(const std::vector<int>& picks)
    {
        std::vector<cPhysicsEntity*> batch;
        for (int pick : picks)
        {
            // Takes only -2 to kCount - 1; any other negative would become a huge index. Repeats
            // are passed on as they are.
            batch.push_back(pick == -1 ? &stranger : pick == -2 ? &unlisted : entities[size_t(pick)].get());
        }
        return batch;
    }

    int IndexOf(const cBody* body) const
    {
        auto found = index.find(body);
        return found == index.end() ? -1 : found->second;
    }

    // Everything a caller can see, written with scene indices in place of addresses.
    std::string Describe() const
    {
        // Two scenes are compared by this text alone, so lists are written in their stored order
        // and a mere change of order counts as a difference.
        std::string text;
        auto contact = [this](const cContact& c)
        {
            // %a writes a float exactly in hexadecimal, so equal text means equal values; rounded
            // decimals could hide a small drift.
            char numbers[96];
            std::snprintf(numbers, sizeof(numbers), "(%d %d %a %a %a)", IndexOf(c.a), IndexOf(c.b), double(c.point.x),
                          double(c.point.y), double(c.depth));
            return std::string(numbers);
        };
        text += "space:";
        for (int i = 0; i < space.GetEntityCount(); ++i)
        {
            text += " " + std::to_string(IndexOf(space.GetEntity(i)));
        }
        text += "\ncontacts:";
        for (const cContact& c : space.GetContacts())
        {
            text += contact(c);
        }
        // Walks the scene's own entities, not the space's list, so removed ones are described too,
        // with whatever contacts, neighbours and sections they still hold.
        for (size_t i = 0; i < entities.size(); ++i)
        {
            const cPhysicsEntity* entity = entities[i].get();
            text += "\n" + std::to_string(i) + (space.Contains(entity) ? " in" : " out");
            for (const cContact& c : entity->GetContacts())
            {
                text += contact(c);
            }
            text += " |";
            for (const cBoundedObject* neighbour : entity->GetNeighbours())
            {
                text += " " + std::to_string(IndexOf(neighbour));
            }
            text += " | earlier " + std::to_string(entity->GetEarlierSlots().size()) + " | near";
            // The entries not marked apart, by place: what the detection reads of the list.
            for (const cBoundedObject::cNearEntry& near : entity->GetNearEntries())
            {
                // The entry's number is a place in the neighbour list: "2:17" says that place 2
                // holds the body with scene index 17.
                text += " " + std::to_string(near.at) + ":" + std::to_string(IndexOf(entity->GetNeighbours()[near.at]));
            }
            text += " |";
            for (const cHashSection* section : entity->GetSections())
            {
                text += " " + std::string(section->GetName().GetText()) + "[";
                for (const cBoundedObject* object : section->GetObjects())
                {
                    text += " " + std::to_string(IndexOf(object));
                }
                text += "]";
            }
            char motion[64];
            std::snprintf(motion, sizeof(motion), " @%a,%a", double(entity->GetPhysicsPosition().x),
                          double(entity->GetPhysicsPosition().y));
            text += motion;
        }
        return text;
    }

    // Sorted because only which calls were made, and how often, has to agree; the order may differ
    // between the two ways. Repeats stay, so a call made twice would show.
    std::vector<cHeard> SortedHeard() const
    {
        std::vector<cHeard> sorted = heard;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    cPhysicsSpace space;
    cPhysicsSpace elsewhere;
    cpSphere stranger;
    cpSphere unlisted;
    std::vector<cHeard> heard;

private:
    // The size before the push is the new entity's index, so the first made is 0 and index and
    // place in the vector agree. The raw pointer stays good when the vector grows, as only the
    // unique_ptr moves.
    template <typename T, typename... tArgs>
    T* Make(tArgs&&... args)
    {
        auto made = std::make_unique<T>(std::forward<tArgs>(args)...);
        T* raw = made.get();
        index[raw] = int(entities.size());
        entities.push_back(std::move(made));
        return raw;
    }

    // Declared before the entities, so it is still there while the sensors that point at it are
    // destroyed.
    std::map<const cBody*, int> index;
    std::vector<std::unique_ptr<cPhysicsEntity>> entities;  // destroyed after the spaces' Clear
};

class cRemovalBatchTest : public cPhysicsTest
{
};

// Each case builds two scenes from one seed, checks that they agree, removes the same picks one by
// one in the first and at once in the second, and compares again. Both are then run further, since
// damage in state the description leaves out may show only in later steps.
TEST_F(cRemovalBatchTest, ABatchLeavesWhatOneByOneRemovalsLeave)
{
    // Counts up or down until it leaves the range: from 89 by -3 it gives 89, 86 and so on to 2,
    // which is 30 picks.
    auto every = [](int from, int step)
    {
        std::vector<int> picks;
        for (int i = from; i >= 0 && i < cScene::kCount; i += step)
        {
            picks.push_back(i);
        }
        return picks;
    };
    std::vector<int> shuffled = every(0, 1);
    cRandom random;
    random.state = 99;
    // A hand-written Fisher-Yates shuffle: std::shuffle may give another order with another
    // standard library, while this one depends only on cRandom. Cutting the result to half leaves
    // 45 different indices.
    for (size_t i = shuffled.size() - 1; i > 0; --i)
    {
        std::swap(shuffled[i], shuffled[size_t(random.Index(int(i + 1)))]);
    }
    shuffled.resize(shuffled.size() / 2);
    // Only 12, 7, 40 and 3 are both in the space and different, so four entities leave and 86
    // stay. The second 12 and 7 meet bodies already removed.
    std::vector<int> withStrangers = {12, 7, -1, 12, 40, -2, 7, 3};
    struct cCase
    {
        const char* name;
        uint32_t seed;
        int stepsBefore;
        std::vector<int> picks;
    };
    const cCase cases[] = {
        {"every third from the back", 5, 3, every(cScene::kCount - 1, -3)},
        {"all in creation order", 6, 2, every(0, 1)},
        {"all from the back", 7, 4, every(cScene::kCount - 1, -1)},
        {"half shuffled", 8, 5, shuffled},
        {"repeats, a stranger and one never added", 9, 1, withStrangers},
        {"the rays, the oversized sphere and the first", 10, 3, {50, 30, 0, 7}},
        {"nothing", 11, 2, {}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        cScene one(c.seed);
        cScene batch(c.seed);
        one.Run(c.stepsBefore);
        batch.Run(c.stepsBefore);
        // An assertion, because the comparisons after the removal mean nothing unless the scenes
        // start out alike.
        ASSERT_EQ(one.Describe(), batch.Describe());
        ASSERT_GT(one.space.GetContacts().GetCount(), 0) << "the batch should meet listed contacts";
        for (cPhysicsEntity* entity : one.Batch(c.picks))
        {
            one.space.RemoveEntity(entity);
        }
        batch.space.RemoveEntities(batch.Batch(c.picks));
        EXPECT_EQ(one.Describe(), batch.Describe());
        EXPECT_EQ(one.SortedHeard(), batch.SortedHeard());
        // The stranger stays in its own space, untouched.
        EXPECT_TRUE(batch.elsewhere.Contains(&batch.stranger));
        // Asks the hash as well as the entity list, as the two could disagree.
        EXPECT_TRUE(batch.elsewhere.GetHashSpace().Holds(&batch.stranger));
        // Contacts and ray hits naming a removed entity are gone; the others stay.
        std::vector<cPhysicsEntity*> gone = batch.Batch(c.picks);
        // Looks only at those still in the space; what the removed ones hold is covered by
        // comparing the descriptions.
        for (int i = 0; i < batch.space.GetEntityCount(); ++i)
        {
            for (const cContact& contact : batch.space.GetEntity(i)->GetContacts())
            {
                EXPECT_EQ(std::count(gone.begin(), gone.end(), contact.a), 0);
                EXPECT_EQ(std::count(gone.begin(), gone.end(), contact.b), 0);
            }
        }
        // Then both go on alike: new arrivals, motion, detection.
        one.Run(3);
        batch.Run(3);
        EXPECT_EQ(one.Describe(), batch.Describe());
    }
}

// Places everything by hand so that the exact lists before and after the batch are known, where
// the crowd test only compares two scenes.
TEST_F(cRemovalBatchTest, ContactsOfSensorsThatStayAreKeptInOrder)
{
    cPhysicsSpace space;
    std::vector<cHeard> heard;
    std::map<const cBody*, int> index;
    cListening<cpLine> ray(&heard, &index, true);
    cListening<cpSphere> sensor(&heard, &index, false);
    cpSphere near[4];
    index[&ray] = 0;
    index[&sensor] = 1;
    PlaceLine(ray, {-20.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f});
    PlaceSphere(sensor, {0.0f, 3.0f, 0.0f}, 4.0f);
    for (cPhysicsEntity* keeper : std::initializer_list<cPhysicsEntity*>{&ray, &sensor})
    {
        keeper->SetKeepsContacts(true);
        space.AddEntity(keeper);
    }
    for (int i = 0; i < 4; ++i)
    {
        index[&near[i]] = 2 + i;
        // The centres lie at x = -3, -1, 1 and 3, one unit above the ray. With radius 1.5 each is
        // hit, and each also overlaps the sensor: the farthest is about 3.6 away, against radii
        // adding up to 5.5.
        PlaceSphere(near[i], {float(i) * 2.0f - 3.0f, 1.0f, 0.0f}, 1.5f);
        space.AddEntity(&near[i]);
    }
    space.DetectContacts();
    // The keeper may stand on either side of a contact, so the other side is the one to name.
    auto others = [&index](const cPhysicsEntity& keeper)
    {
        std::vector<int> named;
        for (const cContact& contact : keeper.GetContacts())
        {
            named.push_back(index.at(contact.a == &keeper ? contact.b : contact.a));
        }
        return named;
    };
    // 1 is the sensor, whose sphere reaches down to y = -1 and so is crossed by the ray too; 2 to
    // 5 are the near spheres.
    ASSERT_EQ(others(ray), (std::vector<int>{1, 2, 3, 4, 5}));
    std::vector<int> sensorBefore = others(sensor);
    ASSERT_GE(sensorBefore.size(), 3u);

    cPhysicsEntity* gone[] = {&near[1], &near[3]};
    space.RemoveEntities(gone);
    // The quick ray drops its hits without hearing; the other sensor hears each removal once.
    EXPECT_EQ(others(ray), (std::vector<int>{1, 2, 4}));
    // remove_if keeps the order of what stays, so the comparison fails if the batch reorders the
    // surviving contacts.
    sensorBefore.erase(std::remove_if(sensorBefore.begin(), sensorBefore.end(), [](int i) { return i == 3 || i == 5; }),
                       sensorBefore.end());
    EXPECT_EQ(others(sensor), sensorBefore);
    // Not sorted here: the slow sensor, index 1, must hear of 3 and then 5, the order in which the
    // batch names them.
    EXPECT_EQ(heard, (std::vector<cHeard>{{1, 3}, {1, 5}}));
    EXPECT_EQ(space.GetEntityCount(), 4);
    // The spheres and sensors are declared after the space and so are destroyed before it; it must
    // be emptied first.
    space.Clear();
}

// One by one, in any order, with the list read between removals or not: the rest stays in
// creation order, the removed are out, and both scenes step on alike.
TEST_F(cRemovalBatchTest, EntitiesLeavingOneByOneInAnyOrderLeaveTheRestInCreationOrder)
{
    std::vector<int> shuffled;
    for (int i = 0; i < cScene::kCount; ++i)
    {
        shuffled.push_back(i);
    }
    cRandom random;
    random.state = 123;
    for (size_t i = shuffled.size() - 1; i > 0; --i)
    {
        std::swap(shuffled[i], shuffled[size_t(random.Index(int(i + 1)))]);
    }
    // Leaves 60 of the 90, so 30 stay to have their order checked.
    shuffled.resize(shuffled.size() * 2 / 3);
    std::vector<int> fromTheBack;
    std::vector<int> everyThird;
    for (int i = cScene::kCount - 1; i >= 0; --i)
    {
        fromTheBack.push_back(i);
        if (i % 3 == 1)
        {
            everyThird.push_back(i);
        }
    }
    struct cCase
    {
        const char* name;
        uint32_t seed;
        std::vector<int> picks;
    };
    const cCase cases[] = {
        {"shuffled", 21, shuffled},
        {"all from the back", 22, fromTheBack},
        {"every third from the back", 23, everyThird},
        {"the first, the rays and the oversized sphere", 24, {0, 7, 50, 30}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // These two scenes differ only in whether the entity list is read between removals; a list
        // put right only on reading, or only at the end, has to come out the same.
        cScene read(c.seed);
        cScene unread(c.seed);
        read.Run(3);
        unread.Run(3);
        std::vector<int> expected;
        // Indices were given in creation order, so walking upwards yields the order the survivors
        // must have.
        for (int i = 0; i < cScene::kCount; ++i)
        {
            if (std::find(c.picks.begin(), c.picks.end(), i) == c.picks.end())
            {
                expected.push_back(i);
            }
        }
        for (int pick : c.picks)
        {
            cPhysicsEntity* gone = read.Batch({pick})[0];
            read.space.RemoveEntity(gone);
            EXPECT_FALSE(read.space.Contains(gone));
            for (int i = 0; i < read.space.GetEntityCount(); ++i)
            {
                ASSERT_NE(read.space.GetEntity(i), gone);
            }
            unread.space.RemoveEntity(unread.Batch({pick})[0]);
        }
        std::vector<int> listed;
        for (int i = 0; i < unread.space.GetEntityCount(); ++i)
        {
            listed.push_back(unread.IndexOf(unread.space.GetEntity(i)));
        }
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(read.Describe(), unread.Describe());
        read.Run(3);
        unread.Run(3);
        EXPECT_EQ(read.Describe(), unread.Describe());
    }
}

// A sensor is told of removals whether it came switched on or was switched on in the space, and
// one that only forgets contacts is told while it holds some.
TEST_F(cRemovalBatchTest, SensorsDropTheContactsOfThoseThatLeave)
{
    struct cCase
    {
        const char* name;
        bool quick;
        // When true, the sensor joins the space as a plain sphere and starts keeping contacts only
        // afterwards.
        bool switchedOnInTheSpace;
        bool batch;
    };
    const cCase cases[] = {
        {"switched on in the space, one by one", false, true, false},
        {"switched on in the space, batch", false, true, true},
        {"contacts only, one by one", true, false, false},
        {"contacts only, batch", true, false, true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<cHeard> heard;
        std::map<const cBody*, int> index;
        cPhysicsSpace space;
        cListening<cpSphere> sensor(&heard, &index, c.quick);
        index[&sensor] = 0;
        cpSphere near[3];
        PlaceSphere(sensor, {0.0f, 0.0f, 0.0f}, 4.0f);
        if (!c.switchedOnInTheSpace)
        {
            sensor.SetKeepsContacts(true);
        }
        space.AddEntity(&sensor);
        for (int i = 0; i < 3; ++i)
        {
            index[&near[i]] = 1 + i;
            PlaceSphere(near[i], {float(i) * 2.0f - 2.0f, 1.0f, 0.0f}, 1.5f);
            space.AddEntity(&near[i]);
        }
        // The first switching on for the cases that joined without it; for the others it repeats
        // what is already set.
        sensor.SetKeepsContacts(true);
        space.Step();
        ASSERT_EQ(sensor.GetContacts().GetCount(), 3);
        if (c.batch)
        {
            // Takes the first and last sphere so that the middle one's contact has to survive on
            // its own. The branch below removes the same two in the opposite order.
            cPhysicsEntity* gone[] = {&near[0], &near[2]};
            space.RemoveEntities(gone);
        }
        else
        {
            space.RemoveEntity(&near[2]);
            space.RemoveEntity(&near[0]);
        }
        ASSERT_EQ(sensor.GetContacts().GetCount(), 1);
        const cContact& left = sensor.GetContacts()[0];
        EXPECT_TRUE(left.a == &near[1] || left.b == &near[1]);
        space.Clear();
    }
}
}
