// A frame's deaths leave as one batch: before any of them is deleted every entity that refers to
// one of them hears of it (the doomed ones too, while all are alive), and no other does; then
// they leave the physics space, the child list and their groups, whatever order they died in,
// the survivors keeping their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/physics/cPhysicsSpace.h"
#include "tests/game/world/WorldTestSupport.h"

namespace
{
// A colliding sphere that refers to another entity and writes down every entity it hears of,
// by the name read from it then: a deleted one would be read after its end.
class ceWatcher : public ceBall
{
public:
    ceWatcher() { SetTag("WATCHER"); }
    cBody* Spawn(const cString& spawnName) override
    {
        auto* spawned = QNEW ceWatcher();
        spawned->SetName(spawnName);
        return spawned;
    }
    void Init() override
    {
        ceBall::Init();
        AddToGroup("Watchers");
        if (killedInInit)
        {
            Kill();
        }
    }
    void ForgetEntity(const cBody* gone) override
    {
        forgets++;
        heard.push_back(gone->GetName().GetText());
        if (watched.Is(gone))
        {
            watched = nullptr;
        }
        ceBall::ForgetEntity(gone);
    }

    cBodyRef<cBody> watched{this};
    std::vector<std::string> heard;
    static inline int forgets = 0;  // every watcher's ForgetEntity calls
    static inline bool killedInInit = false;
};

// What outlives a clear (the editor): notes each entity it is told of, by name.
class cNamesHeard : public cGameWorld::cEntityWatcher
{
public:
    void ForgetEntity(const cBody* gone) override { names.push_back(gone->GetName().GetText()); }
    std::vector<std::string> names;
};

class cWorldDeathsTest : public cWorldTest
{
protected:
    cWorldDeathsTest() { world->AddPrototype(QNEW ceWatcher()); }
};

TEST_F(cWorldDeathsTest, AFramesDeathsLeaveAsOneBatchInAnyOrderLeavingNothingThatNamesThem)
{
    struct cCase
    {
        const char* name;
        std::vector<int> dying;  // of the ten watchers, in the order they die
    };
    const cCase cases[] = {
        {"one", {4}},
        {"the last ones, last first", {9, 8, 7}},
        {"the first ones, first first", {0, 1, 2}},
        {"scattered", {6, 1, 8, 3}},
        {"all but one", {0, 1, 2, 3, 4, 6, 7, 8, 9}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        world->Clear();
        world->Begin();
        std::vector<ceWatcher*> watchers;
        for (int i = 0; i < 10; ++i)
        {
            auto* watcher = static_cast<ceWatcher*>(world->SpawnEntity(cString::Format("w%d", i), "WATCHER"));
            watcher->SetPosition(cVector{float(i) * 15.0f, 0.0f, 0.0f});
            watchers.push_back(watcher);
        }
        // Each watches the next one round: the doomed watch the doomed too.
        for (int i = 0; i < 10; ++i)
        {
            watchers[size_t(i)]->watched = watchers[size_t((i + 1) % 10)];
        }
        world->Update(0.01f, 0.01f);
        std::vector<std::string> names;
        for (int pick : c.dying)
        {
            names.push_back(watchers[size_t(pick)]->GetName().GetText());
            watchers[size_t(pick)]->Kill();
        }
        std::vector<ceWatcher*> survivors;
        for (int i = 0; i < 10; ++i)
        {
            if (std::find(c.dying.begin(), c.dying.end(), i) == c.dying.end())
            {
                survivors.push_back(watchers[size_t(i)]);
                watchers[size_t(i)]->heard.clear();
            }
        }
        world->Update(0.01f, 0.01f);

        for (ceWatcher* survivor : survivors)
        {
            SCOPED_TRACE(survivor->GetName().GetText());
            // The death of the one it watched heard once, and no other.
            const int next = (std::find(watchers.begin(), watchers.end(), survivor) - watchers.begin() + 1) % 10;
            const bool watchedDied = std::find(c.dying.begin(), c.dying.end(), next) != c.dying.end();
            const std::vector<std::string> expected =
                watchedDied ? std::vector<std::string>{cString::Format("w%d", next).GetText()} : std::vector<std::string>{};
            EXPECT_EQ(survivor->heard, expected);
            EXPECT_EQ(survivor->watched == nullptr, watchedDied);
        }
        for (const std::string& name : names)
        {
            EXPECT_EQ(world->FindEntity(name.c_str()), nullptr);
        }
        // The space, the group and the children hold the survivors, in creation order.
        cPhysicsSpace* space = world->GetPhysicsSpace();
        std::vector<const void*> inSpace;
        for (int i = 0; i < space->GetEntityCount(); ++i)
        {
            if (space->GetEntity(i)->GetTag() == "WATCHER")
            {
                inSpace.push_back(space->GetEntity(i));
            }
        }
        const cGroup* group = cInterpreter::Get()->GetGroup("Watchers");
        const std::vector<const void*> inGroup(group->GetMembers().begin(), group->GetMembers().end());
        const std::vector<const void*> expected(survivors.begin(), survivors.end());
        EXPECT_EQ(inSpace, expected);
        EXPECT_EQ(inGroup, expected);
        // And the battle goes on with them.
        world->Update(0.02f, 0.02f);
        EXPECT_GT(space->GetEntityCount(), 0);
    }
}

TEST_F(cWorldDeathsTest, AClearTellsWhatOutlivesItOfEachEntityAndNoEntityOfAnother)
{
    cNamesHeard outliving;
    world->SetWatcher(&outliving);
    std::vector<ceWatcher*> watchers;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
    {
        watchers.push_back(static_cast<ceWatcher*>(world->SpawnEntity(cString::Format("w%d", i), "WATCHER")));
        names.push_back(watchers.back()->GetName().GetText());
    }
    // Each watches the next one round, and would hear of every other in a forget pass.
    for (ceWatcher* watcher : watchers)
    {
        watcher->watched = watchers[size_t(std::find(watchers.begin(), watchers.end(), watcher) - watchers.begin() + 1) % 10];
    }
    world->Update(0.01f, 0.01f);
    ceWatcher::forgets = 0;

    world->Clear();

    EXPECT_EQ(world->GetChildCount(), 0);
    EXPECT_EQ(ceWatcher::forgets, 0);
    std::sort(outliving.names.begin(), outliving.names.end());
    EXPECT_EQ(outliving.names, names);
    world->SetWatcher(nullptr);
}

TEST_F(cWorldDeathsTest, TheSweepTakesEveryChildKilledSinceTheLastOneHoweverItDiedAndNothingThatLeft)
{
    struct cCase
    {
        const char* name;
        std::function<void(cGameWorld&, ceWatcher*&)> kill;  // may take the doomed one away (null)
        bool swept;
    };
    const cCase cases[] = {
        {"killed", [](cGameWorld&, ceWatcher*& w) { w->Kill(); }, true},
        {"killed twice", [](cGameWorld&, ceWatcher*& w) { w->Kill(); w->Kill(); }, true},
        {"killed, then renamed", [](cGameWorld&, ceWatcher*& w) { w->Kill(); w->SetName("zzz"); }, true},
        {"killed in its Init", [](cGameWorld& world, ceWatcher*& w) {
             ceWatcher::killedInInit = true;
             w = static_cast<ceWatcher*>(world.SpawnEntity("early", "WATCHER"));
             ceWatcher::killedInInit = false;
         }, true},
        {"killed, then taken out of the world", [](cGameWorld& world, ceWatcher*& w) {
             w->Kill();
             world.RemoveChild(w);
             delete w;
             w = nullptr;
         }, false},
        {"killed, then deleted", [](cGameWorld&, ceWatcher*& w) {
             w->Kill();
             delete w;
             w = nullptr;
         }, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        world->Clear();
        std::vector<ceWatcher*> watchers;
        for (int i = 0; i < 5; ++i)
        {
            watchers.push_back(static_cast<ceWatcher*>(world->SpawnEntity(cString::Format("w%d", i), "WATCHER")));
        }
        ceWatcher* doomed = watchers[2];
        c.kill(*world, doomed);
        const int before = world->GetChildCount();
        world->RemoveKilledEntities();
        EXPECT_EQ(world->GetChildCount(), before - (c.swept ? 1 : 0));
        for (ceWatcher* watcher : watchers)
        {
            if (watcher != watchers[2])
            {
                EXPECT_EQ(watcher->GetParent(), world);
            }
        }
        // Nothing is left for the next sweep.
        world->RemoveKilledEntities();
        EXPECT_EQ(world->GetChildCount(), before - (c.swept ? 1 : 0));
    }
}
}  // namespace
