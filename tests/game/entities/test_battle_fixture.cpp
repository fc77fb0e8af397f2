// The shared battle fixture keeps the world's frame order, which the bug's frame tests rely on:
// the class loads are drained first, killed entities are forgotten and deleted before the
// steps, every living child gets each (step, real time) pair, and a killed one no more.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/cBattleFixture.h"

namespace
{
struct cCall
{
    std::string who;
    float step;
    float realTime;
};

// Records its updates and what it was told to forget; kills a victim on its first update and
// may keep a reference to another entity.
class cRecorder : public cBody
{
public:
    explicit cRecorder(std::vector<cCall>& target) : calls(target) { SetTag("RECORDER"); }
    cBody* Spawn(const cString& spawnName) override
    {
        auto* spawned = QNEW cRecorder(calls);
        spawned->SetName(spawnName);
        return spawned;
    }
    void Update(float step, float realTime) override
    {
        calls.push_back({GetName().GetText(), step, realTime});
        if (victim != nullptr)
        {
            victim->Kill();
            victim = nullptr;
        }
    }
    void ForgetEntity(const cBody* gone) override
    {
        if (gone == victim)
        {
            victim = nullptr;
        }
        if (watched.Is(gone))
        {
            watched = nullptr;
        }
        forgotten.push_back(gone);
    }

    std::vector<cCall>& calls;
    cBody* victim = nullptr;
    cBodyRef<cBody> watched{this};
    std::vector<const cBody*> forgotten;
};

class cBattleFixtureTest : public cBattleFixture
{
protected:
    cBattleFixtureTest() { battle.host.AddPrototype(QNEW cRecorder(calls)); }

    cRecorder* Spawn(const char* name) { return static_cast<cRecorder*>(battle.host.SpawnEntity(name, "RECORDER")); }

    std::vector<cCall> calls;
};

TEST_F(cBattleFixtureTest, AFrameHandsEachLivingChildEveryPairAndPausedFramesOnePairOfZeros)
{
    Spawn("a");
    Spawn("b");
    battle.Frame(0.035f);
    ASSERT_EQ(calls.size(), 6u);
    // Three steps of 0.01 s, the real time with the first only, every child each step.
    const float realTimes[] = {0.035f, 0.035f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < calls.size(); i++)
    {
        EXPECT_EQ(calls[i].who, i % 2 == 0 ? "a" : "b");
        EXPECT_FLOAT_EQ(calls[i].step, 0.01f);
        EXPECT_FLOAT_EQ(calls[i].realTime, realTimes[i]);
    }
    calls.clear();
    battle.Frame(0.05f, true);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].step, 0.0f);
    EXPECT_EQ(calls[0].realTime, 0.0f);
}

TEST_F(cBattleFixtureTest, AKilledChildStopsAtOnceAndGoesAtTheNextFrameAfterItsReferrersForgotIt)
{
    cRecorder* killer = Spawn("a");
    cRecorder* victim = Spawn("b");
    cRecorder* bystander = Spawn("c");
    cRecorder* witness = Spawn("d");
    killer->victim = victim;
    killer->watched = victim;
    witness->watched = victim;
    battle.Frame(0.02f);
    // "b" is killed during the first step: it gets no update at all.
    for (const cCall& call : calls)
    {
        EXPECT_NE(call.who, "b");
    }
    EXPECT_EQ(battle.host.FindEntity("b"), victim);
    battle.Frame(0.01f);
    EXPECT_EQ(battle.host.FindEntity("b"), nullptr);
    // Told once each, those that refer to it; the bystander names it nowhere and hears nothing.
    EXPECT_TRUE(bystander->forgotten.empty());
    EXPECT_EQ(killer->forgotten, (std::vector<const cBody*>{victim}));
    EXPECT_EQ(witness->forgotten, (std::vector<const cBody*>{victim}));
    EXPECT_EQ(killer->watched, nullptr);
    EXPECT_EQ(witness->watched, nullptr);
}

TEST_F(cBattleFixtureTest, ThePathBuilderMakesGatesAndWaypointsInTheirGroupsLinkedInOrder)
{
    ceStart* home = battle.AddStart("Start0", 0, 2, {0, 0, 0});
    ceWayPoint* middle = battle.AddWaypoint("WayPoint1", {0, 50, 0}, true);
    ceStart* enemy = battle.AddStart("Start1", 1, 0, {0, 100, 0});
    cBattleCore::Chain({home, middle, enemy});
    EXPECT_EQ(battle.host.FindStart(0, 2), home);
    EXPECT_EQ(battle.host.FindStart(1, 0), enemy);
    EXPECT_NE(home->IsInGroup("Starts"), nullptr);
    EXPECT_NE(middle->IsInGroup("WayPoints"), nullptr);
    EXPECT_TRUE(middle->IsWater());
    EXPECT_EQ(home->GetFirstLink(), middle);
    EXPECT_EQ(middle->GetConnectedTo(0), enemy);
    EXPECT_EQ(enemy->GetConnectedFrom(0), middle);
}
}  // namespace
