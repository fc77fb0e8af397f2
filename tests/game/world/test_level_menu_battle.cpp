// The two battles without a player: the skirmish behind the main menu (a bug for each side
// every 20 seconds, picked from the first player's types with the level's own draws, none
// when the field is crowded) and the credits' timeline (one labelled bug after another, at
// most one event a frame, the end never lost, the battle's own steps standing still).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundData.h"
#include "engine/core/cSoundManager.h"
#include "engine/gui/cText.h"
#include "engine/platform/cSoundDevice.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/game/world/LevelWorldTestSupport.h"

namespace
{
// (side, class, lane) of a launched bug.
using cLaunch = std::tuple<int, std::string, int>;

class cMenuBattleTest : public cLevelWorldTest
{
protected:
    cMenuBattleTest()
    {
        level.SetStringProperty("Type", "menu");
        // A living hive: a side whose hive is gone has its gates burning.
        level.SetProperty("PlayerBaseSize", 10.0f);
        AddGates(0, 3);
        AddGates(1, 3);
        world->Begin();
    }

    void Unlock(std::initializer_list<const char*> types)
    {
        for (const char* type : types)
        {
            auto* entry = QNEW cSearchable();
            entry->SetName(type);
            context.unlocked[0].Add(entry);
        }
    }

    // The level reseeded from tick.
    void Seed(uint32_t tick)
    {
        time.tick = tick;
        level.Reset();
    }

    // Frames of a quarter second (exact sums) for that long, noting every bug launched.
    void Run(float seconds)
    {
        for (int frame = 0; frame < int(seconds * 4.0f + 0.5f); frame++)
        {
            Frame(0.25f);
            NoteAll();
        }
    }

    void NoteAll()
    {
        for (ceBug* bug : Bugs())
        {
            if (std::find(placed.begin(), placed.end(), bug) != placed.end() ||
                std::find(known.begin(), known.end(), bug) != known.end())
            {
                continue;
            }
            known.push_back(bug);
            all.emplace_back(bug->GetSide(), bug->GetClassName().GetText(),
                             int(bug->GetPosition().x / kLaneSpacing + 0.5f));
        }
    }

    // The first tick from start whose first two draws (each state after a step) pass the test.
    template <typename tTest>
    static uint32_t FindTick(uint32_t start, tTest test)
    {
        for (uint32_t tick = start;; tick++)
        {
            const uint32_t s1 = NextState(tick);
            if (test(s1, NextState(s1)))
            {
                return tick;
            }
        }
    }

    std::vector<ceBug*> known;
    std::vector<cLaunch> all;
};

TEST_F(cMenuBattleTest, TheFirstSpawnComesAfterASecondThenEveryTwentySecondsThroughResets)
{
    EXPECT_FLOAT_EQ(level.GetMenuSpawnTimer(), 1.0f);
    Run(0.75f);
    EXPECT_TRUE(all.empty());
    // A reset (a new level load) keeps the timer running.
    level.Reset();
    Run(0.25f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(std::get<0>(all[0]), 1);
    EXPECT_EQ(std::get<0>(all[1]), 0);
    EXPECT_FLOAT_EQ(level.GetMenuSpawnTimer(), 20.0f);
    Run(19.75f);
    EXPECT_EQ(all.size(), 2u);
    Run(0.25f);
    EXPECT_EQ(all.size(), 4u);
}

TEST_F(cMenuBattleTest, TheSkirmishRunsWhateverTheHudShowsButNotOutsideAMenuLevel)
{
    Hud()->SetScreen(cGameInterface::kScreenChoice);
    Run(1.0f);
    EXPECT_EQ(all.size(), 2u);

    level.SetStringProperty("Type", "battle");
    Run(25.0f);
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(cMenuBattleTest, ACrowdedFieldGetsNothingButTheTimerStartsAgain)
{
    for (int i = 0; i < 25; i++)
    {
        AddBug("ant", i % 2);
    }
    Run(1.0f);
    EXPECT_TRUE(all.empty());
    EXPECT_FLOAT_EQ(level.GetMenuSpawnTimer(), 20.0f);
}

TEST_F(cMenuBattleTest, WithoutAnOwnedTypeBothSidesGetAntsOnDrawnLanes)
{
    // No profile (an empty list), and a profile that owns nothing, read the same: the lanes alone are drawn.
    Seed(31337);
    uint32_t state = NextState(31337);
    const int lane1 = int((state >> 1) % 3);
    state = NextState(state);
    const int lane0 = int((state >> 1) % 3);
    Run(1.0f);
    EXPECT_EQ(all, (std::vector<cLaunch>{{1, "ant", lane1}, {0, "ant", lane0}}));
    EXPECT_EQ(level.GetRandom().state, state);
}

TEST_F(cMenuBattleTest, ASeedGivesTheSameLaunchesEveryTime)
{
    Unlock({"littlebeetle", "ant", "bee"});
    Seed(4242);
    Run(21.0f);
    // Type among (ant, bee, littlebeetle), then lane, for side 1 and then side 0, twice.
    EXPECT_EQ(all, (std::vector<cLaunch>{{1, "ant", 0}, {0, "littlebeetle", 2}, {1, "bee", 2}, {0, "littlebeetle", 0}}));
    EXPECT_EQ(level.GetRandom().state, 2723944746u);
}

TEST_F(cMenuBattleTest, MoreThanFourFlyersSkipAPickedFlyer)
{
    Unlock({"ant", "wasp"});
    // Side 1 picks the wasp (index 1), then the next draw picks the ant (index 0).
    const uint32_t tick = FindTick(1, [](uint32_t s1, uint32_t s2) { return (s1 >> 1) % 2 == 1 && (s2 >> 1) % 2 == 0; });
    // Five: the wasp is skipped without a lane draw and side 0's pick is the next draw; four:
    // the wasp goes on its lane, and side 0 picks with the draws after it.
    for (const int flyers : {5, 4})
    {
        SCOPED_TRACE(flyers);
        RemoveBugs();
        known.clear();
        all.clear();
        for (int i = 0; i < flyers; i++)
        {
            AddBug(i % 2 == 0 ? "wasp" : "bee", i % 2);
        }
        Seed(tick);
        Run(20.0f);
        uint32_t state = tick;
        std::vector<cLaunch> expected;
        state = NextState(state);
        if (flyers > 4)
        {
            state = NextState(state);
            const std::string type = (state >> 1) % 2 == 0 ? "ant" : "wasp";
            state = NextState(state);
            expected.emplace_back(0, type, int((state >> 1) % 3));
            EXPECT_EQ(type, "ant");
        }
        else
        {
            state = NextState(state);
            expected.emplace_back(1, "wasp", int((state >> 1) % 3));
            state = NextState(state);
            const std::string type = (state >> 1) % 2 == 0 ? "ant" : "wasp";
            state = NextState(state);
            expected.emplace_back(0, type, int((state >> 1) % 3));
        }
        EXPECT_EQ(all, expected);
        EXPECT_EQ(level.GetRandom().state, state);
    }
}

class cCreditsTest : public cLevelWorldTest
{
protected:
    cCreditsTest()
    {
        // A living hive: a side whose hive is gone has its gates burning.
        level.SetProperty("PlayerBaseSize", 10.0f);
        AddGates(0, 1);
        AddGates(1, 1);
        StartBattle();
        level.StartCredits();
    }

    // A frame in which every bug the level sends is noted (class, label, followed by the camera)
    // and taken away again, so that the timeline alone decides what happens.
    void Step(float dt)
    {
        level.Update(dt);
        for (ceBug* bug : Bugs())
        {
            ASSERT_EQ(bug->GetSide(), 0);
            sentClasses.push_back(bug->GetClassName().GetText());
            labels.push_back(bug->GetFloatingText()->GetText().GetText());
            followed.push_back(world->GetFollowedBug() == bug);
            world->RemoveEntity(bug);
        }
        world->Update(dt, dt);
        world->UpdateTransform(cMatrix(), true);
    }
    // The timer brought to just before t, one event a frame on the way.
    void RunTo(float t)
    {
        while (level.GetCreditsTimer() + 1.0f < t)
        {
            Step(1.0f);
        }
        Step(t - level.GetCreditsTimer());
    }

    std::vector<std::string> sentClasses;
    std::vector<std::string> labels;
    std::vector<bool> followed;
};

TEST_F(cCreditsTest, TheTimelineSendsLabelledBugsForTheCameraAndEndsWithTheVictory)
{
    WriteTexts({{"GUI_PROGDES", "Code"}, {"GUI_THEEND", "The End"}});
    cSoundDevice device;
    device.OpenFake();
    cSoundManager sounds(device);
    RunTo(14.9f);
    EXPECT_TRUE(sentClasses.empty());
    Step(0.2f);
    ASSERT_EQ(sentClasses, std::vector<std::string>{"spider"});
    EXPECT_TRUE(followed[0]);
    // A name, then the role below it.
    const std::string& label = labels[0];
    EXPECT_EQ(label.substr(label.size() - 5), "\nCode");
    EXPECT_GT(label.size(), 6u);
    EXPECT_EQ(level.GetStringProperty("Objective"), "GUI_CREDITS_01");
    EXPECT_FLOAT_EQ(level.GetTransitionDuration(), 5.0f);
    // The title music fades in over what played.
    EXPECT_EQ(sounds.GetMusicChannel()->GetMusicPath(), cSoundData::GetPath("music/title"));
    EXPECT_EQ(sounds.GetMusicChannel()->GetPendingMode(), 2);

    RunTo(35.5f);
    EXPECT_FLOAT_EQ(world->GetFlyHeight(), 50.0f);
    RunTo(80.5f);
    EXPECT_EQ(level.GetStringProperty("Objective"), "GUI_CREDITS_02");
    // From here a name alone, below an empty line.
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels[6][0], '\n');
    EXPECT_GT(labels[6].size(), 2u);
    RunTo(117.9f);
    EXPECT_FALSE(Hud()->IsWon());
    Step(0.2f);
    EXPECT_EQ(sentClasses, (std::vector<std::string>{"spider", "ant", "bomberbee", "bee", "giantwaterbeetle",
                                                        "stinkbug", "littlebeetle", "toxicbug", "waterbeetle"}));
    EXPECT_EQ(std::count(followed.begin(), followed.end(), true), 9);
    EXPECT_TRUE(Hud()->IsWon());
    EXPECT_EQ(Hud()->GetResultText()->GetText(), "The End");
    // Afterwards the timer counts on with nothing more to do, until a reset.
    Frame(5.0f);
    EXPECT_TRUE(level.IsCreditsRunning());
    level.Reset();
    EXPECT_FALSE(level.IsCreditsRunning());
}

TEST_F(cCreditsTest, AFrameCrossingTwoEventsFiresTheFirstAndLosesTheOther)
{
    RunTo(14.0f);
    Step(11.5f);
    EXPECT_EQ(sentClasses, std::vector<std::string>{"spider"});
    RunTo(34.0f);
    EXPECT_EQ(sentClasses, std::vector<std::string>{"spider"});
    Step(2.0f);
    EXPECT_EQ(sentClasses, (std::vector<std::string>{"spider", "bomberbee"}));
}

TEST_F(cCreditsTest, TheEndCrossedWithAnotherEventComesOnTheNextFrame)
{
    RunTo(99.5f);
    const size_t before = sentClasses.size();
    Step(19.0f);
    EXPECT_EQ(sentClasses.size(), before + 1);
    EXPECT_EQ(sentClasses.back(), "waterbeetle");
    EXPECT_FALSE(Hud()->IsWon());
    Step(0.01f);
    EXPECT_TRUE(Hud()->IsWon());
}

TEST_F(cCreditsTest, ARefusedLaunchStillChangesTheLightAndTheObjective)
{
    world->RemoveEntity(world->FindStart(0, 0));
    RunTo(15.5f);
    EXPECT_TRUE(sentClasses.empty());
    EXPECT_EQ(level.GetStringProperty("Objective"), "GUI_CREDITS_01");
    EXPECT_FLOAT_EQ(level.GetTransitionDuration(), 5.0f);
    EXPECT_EQ(world->GetFollowedBug(), nullptr);
}

TEST_F(cCreditsTest, TheBattlesOwnStepsStandStillWhileTheCreditsRun)
{
    level.Reset();
    for (const char* line : {"sp DefenseTime 60", "addhint HINT_A", "Script \"sendenemy ant 0\"", "BugSetup 0 ant 1",
                             "SetLanes 0 0", "setflow 0 1 100 0"})
    {
        level.Execute(line);
    }
    level.StartCredits();
    ASSERT_EQ(Hud()->GetScreenState(), cGameInterface::kScreenBattle);
    const float missionTimer = level.GetMissionTimer();
    const float hintTimer = level.GetHintTimer();
    for (int frame = 0; frame < 10; frame++)
    {
        Frame(0.5f);
    }
    EXPECT_EQ(level.GetMissionTimer(), missionTimer);
    EXPECT_EQ(level.GetHintTimer(), hintTimer);
    EXPECT_EQ(level.GetScriptQueue().size(), 1u);
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptStart);
    EXPECT_TRUE(EnemyLaunches().empty());
}
}  // namespace
