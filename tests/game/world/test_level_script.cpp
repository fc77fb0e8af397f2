// The level's timed script in a running battle: the script machine runs the
// queued lines one a frame and waits for time, nectar or a launch; scripted
// launches take their lane and label; the hints rotate; the mission clock
// warns once and stands while the camera follows a labelled bug.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/entities/cePlayer.h"
#include "game/world/cLevel.h"
#include "tests/game/world/LevelWorldTestSupport.h"

namespace
{
class cLevelScriptTest : public cLevelWorldTest
{
protected:
    // Frames of dt until the first enemy bug appears; 0 when none within the limit.
    int FramesUntilEnemy(float dt, int limit)
    {
        for (int frame = 1; frame <= limit; frame++)
        {
            Frame(dt);
            if (!EnemyLaunches().empty())
            {
                return frame;
            }
        }
        return 0;
    }
};

// Frame 1 takes the machine from its start to running, frame 2 runs the wait,
// eight frames of 0.25 s count it down, and frame 11 runs the launch.
TEST_F(cLevelScriptTest, AWaitHoldsTheNextLineForItsTime)
{
    AddGates(1, 3);
    StartBattle();
    level.Execute("Script \"wait 2\"");
    level.Execute("Script \"sendenemy ant 1 null 6\"");
    Frame(0.25f);
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptRunning);
    EXPECT_EQ(level.GetScriptQueue().size(), 2u);
    Frame(0.25f);
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptTimedWait);
    EXPECT_EQ(level.GetWaitValue(), 2.0f);
    EXPECT_EQ(FramesUntilEnemy(0.25f, 20) + 2, 11);
    EXPECT_EQ(EnemyLaunches(), (std::vector<std::pair<std::string, int>>{{"ant", 1}}));
    EXPECT_TRUE(level.IsBattleStarted());
}

TEST_F(cLevelScriptTest, WaitsEndByTimeNectarOrALaunchAndWaitZeroNeverEnds)
{
    AddGates(1, 3);
    StartBattle();
    cePlayer* player = world->GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetNectarCount(49);
    const struct
    {
        const char* wait;
        int framesToLaunch;  // 0: no launch within 40 frames
    } cases[] = {{"wait 0", 0},
                 {"wait -1", 4},
                 {"waituntilinteraction", 0},
                 {"waituntilnectar 49", 4},
                 {"waituntilnectar 50", 0}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.wait);
        RemoveBugs();
        level.Reset();
        level.Execute(cString("Script \"") + testCase.wait + "\"");
        level.Execute("Script \"sendenemy ant 0 null 6\"");
        EXPECT_EQ(FramesUntilEnemy(0.25f, 40), testCase.framesToLaunch);
    }
    // The nectar wait ends in the first frame with enough nectar; the launch wait by a launch only.
    player->SetNectarCount(50);
    Frame(0.25f);
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptRunning);
    Frame(0.25f);
    EXPECT_EQ(EnemyLaunches().size(), 1u);

    level.Reset();
    level.Execute("Script \"waituntilinteraction\"");
    level.Execute("Script \"sendenemy ant 2 null 6\"");
    for (int frame = 0; frame < 10; frame++)
    {
        Frame(0.25f);
    }
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptLaunchWait);
    level.NotifyInteraction();
    Frame(0.25f);
    EXPECT_EQ(level.GetScriptQueue().size(), 0u);
}

TEST_F(cLevelScriptTest, ANectarWaitWithoutPlayer0NeverEnds)
{
    AddGates(1, 3);
    // The HUD in its battle state, but the world never begun: no Player0.
    Hud()->SetScreen(cGameInterface::kScreenBattle);
    ASSERT_EQ(world->GetPlayer(0), nullptr);
    level.Execute("Script \"waituntilnectar 0\"");
    level.Execute("Script \"sendenemy ant 0 null 6\"");
    EXPECT_EQ(FramesUntilEnemy(0.25f, 20), 0);
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptNectarWait);
}

// A lane below 0 is one draw among three, a fractional lane is truncated, and
// a label makes the bug talk and the camera follow it.
TEST_F(cLevelScriptTest, ScriptedLaunchesTakeTheirLaneAndTheirLabel)
{
    AddGates(1, 3);
    AddGates(0, 3);
    StartBattle();
    WriteTexts({{"LABEL_SCOUT", "A scout!"}});
    for (int round = 0; round < 6; round++)
    {
        uint32_t drawn = NextState(level.GetRandom().state);
        level.Execute("sendenemy beetle -1");
        EXPECT_EQ(EnemyLaunches().back(), (std::pair<std::string, int>{"beetle", int((drawn >> 1) % 3)}));
        EXPECT_EQ(level.GetRandom().state, drawn);
    }
    uint32_t before = level.GetRandom().state;
    level.Execute("sendenemy ant 1.7");
    EXPECT_EQ(EnemyLaunches().back(), (std::pair<std::string, int>{"ant", 1}));
    EXPECT_EQ(level.GetRandom().state, before);
    EXPECT_EQ(world->GetFollowedBug(), nullptr);

    level.Execute("sendplayer wasp 2 LABEL_SCOUT 4");
    ceBug* labelled = Bugs().back();
    EXPECT_EQ(labelled->GetSide(), 0);
    EXPECT_EQ(labelled->GetClassName(), "wasp");
    EXPECT_EQ(labelled->GetTextDuration(), 10.0f);
    EXPECT_EQ(labelled->GetTextTime(), -4.0f);
    EXPECT_EQ(labelled->GetTextPause(), 3.0f);
    EXPECT_EQ(world->GetFollowedBug(), labelled);

    // A gate that does not exist launches nothing and shows no label.
    size_t count = Bugs().size();
    level.Execute("sendenemy ant 7 LABEL_SCOUT 4");
    EXPECT_EQ(Bugs().size(), count);
    EXPECT_EQ(world->GetFollowedBug(), labelled);
}

// A file of thousands of sends hung the game in one frame: past the cap a side's sends launch
// nothing, said once; they launch again once it holds fewer.
TEST_F(cLevelScriptTest, ScriptedSendsStopAtTheCap)
{
    AddGates(1, 1);
    StartBattle();
    std::string sends;
    for (int i = 0; i < cLevel::kScriptedSendCap + 50; i++)
    {
        sends += "sendenemy ant 0\r\n";
    }
    WriteTextFile("Data/Scripts/sends.qsc", sends);
    log.Clear();
    level.Execute("run Scripts/sends");
    level.Execute("run Scripts/sends");
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->GetBugCount(1), cLevel::kScriptedSendCap);
    const std::vector<std::string> texts = log.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "Cannot send bug 'ant'. Side 1 holds 100 bugs, the most a script sends to; no more are sent."),
              1);
    for (ceBug* bug : Bugs())
    {
        if (bug->GetSide() == 1)
        {
            world->RemoveEntity(bug);
            break;
        }
    }
    level.Update(0.01f);
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->GetBugCount(1), cLevel::kScriptedSendCap - 1);
    level.Execute("sendenemy ant 0");
    level.Execute("sendenemy ant 0");
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->GetBugCount(1), cLevel::kScriptedSendCap);
}

TEST_F(cLevelScriptTest, LaunchesWithoutAWorldDoNothing)
{
    delete world;
    world = nullptr;
    uint32_t before = level.GetRandom().state;
    level.Execute("sendenemy ant -1");
    level.Execute("sendplayer ant -1 LABEL 3");
    EXPECT_EQ(level.GetRandom().state, before);
    // Without a world only the light's blend runs.
    level.Execute("Script \"sendenemy ant 0\"");
    level.Update(0.5f);
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptStart);
    EXPECT_EQ(level.GetScriptQueue().size(), 1u);
}

TEST_F(cLevelScriptTest, ASingleHintIsRepickedEverySecondAfterItsHold)
{
    AddGates(1, 1);
    StartBattle();
    WriteTexts({{"HINT_A", "Gather nectar."}, {"HINT_B", "Guard the hive."}});
    level.Execute("addhint HINT_A");
    EXPECT_EQ(level.GetHintTimer(), 0.0f);
    Frame(0.25f);
    EXPECT_EQ(level.GetHintText(), "Gather nectar.");
    EXPECT_EQ(level.GetHintTimer(), 20.0f);
    for (int frame = 0; frame < 80; frame++)
    {
        Frame(0.25f);
    }
    // Found equal: tried again in a second, still shown.
    EXPECT_EQ(level.GetHintText(), "Gather nectar.");
    EXPECT_EQ(level.GetHintTimer(), 1.0f);
    for (int frame = 0; frame < 4; frame++)
    {
        Frame(0.25f);
    }
    EXPECT_EQ(level.GetHintTimer(), 1.0f);

    // A listed id changes nothing, not even the timer.
    level.Execute("addhint HINT_A");
    EXPECT_EQ(level.GetHintTimer(), 1.0f);

    // A new one pulls a timer of 20 down to 5.
    level.Reset();
    level.Execute("addhint HINT_B");
    Frame(0.25f);
    EXPECT_EQ(level.GetHintText(), "Guard the hive.");
    EXPECT_EQ(level.GetHintTimer(), 20.0f);
    level.Execute("addhint HINT_B");
    EXPECT_EQ(level.GetHintTimer(), 20.0f);
    level.Execute("addhint HINT_A");
    EXPECT_EQ(level.GetHintTimer(), 5.0f);
}

// Removing the hint on display (found by its text) re-picks in the next frame;
// removing another one leaves the timer; with none left the text goes.
TEST_F(cLevelScriptTest, RemovingTheShownHintRepicksAndNoHintsShowNothing)
{
    AddGates(1, 1);
    StartBattle();
    WriteTexts({{"HINT_A", "Gather nectar."}, {"HINT_B", "Guard the hive."}});
    level.Execute("addhint HINT_A");
    level.Execute("addhint HINT_B");
    Frame(0.25f);
    std::string shown = level.GetHintText().GetText();
    ASSERT_FALSE(shown.empty());
    const bool showsA = shown == "Gather nectar.";
    level.Execute(showsA ? "removehint HINT_B" : "removehint HINT_A");
    EXPECT_EQ(level.GetHintTimer(), 20.0f);
    level.Execute(showsA ? "removehint HINT_A" : "removehint HINT_B");
    EXPECT_EQ(level.GetHintTimer(), 0.0f);
    EXPECT_EQ(level.GetHintText(), shown.c_str());
    Frame(0.25f);
    EXPECT_EQ(level.GetHintText(), "");
    EXPECT_LE(level.GetHintTimer(), 0.0f);

    // With the two listed again, a removed hint that is not shown can be re-added.
    level.Execute("addhint HINT_A");
    Frame(0.25f);
    EXPECT_EQ(level.GetHintText(), "Gather nectar.");
}

TEST_F(cLevelScriptTest, TheMissionClockWarnsOnceBelow31AndStopsAtZero)
{
    AddGates(1, 1);
    StartBattle();
    level.SetProperty("DefenseTime", 60.0f);
    int warnedAtFrame = 0;
    for (int frame = 1; frame <= 300; frame++)
    {
        Frame(0.25f);
        if (warnedAtFrame == 0 && !sounds.played.empty())
        {
            warnedAtFrame = frame;
        }
    }
    // 60.5 - 0.25 x 118 = 31 exactly: frame 119 passes below 31.
    EXPECT_EQ(warnedAtFrame, 119);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"sfx/timerunsout"}));
    EXPECT_EQ(level.GetMissionTimer(), 0.0f);
    EXPECT_EQ(level.GetProperty("DefenseTime"), 0.0f);
}

// While the camera follows a labelled bug the clock stands, but hints and the
// script go on; outside the battle state nothing of the battle runs.
TEST_F(cLevelScriptTest, TheClockStandsWhileSlidOutAndNothingRunsOutsideTheBattle)
{
    AddGates(1, 2);
    AddGates(0, 1);
    StartBattle();
    WriteTexts({{"HINT_A", "Gather nectar."}, {"LABEL_SCOUT", "A scout!"}});
    level.SetProperty("DefenseTime", 40.0f);
    level.Execute("addhint HINT_A");
    level.Execute("Script \"sendenemy ant 1\"");
    // A labelled bug: the world follows it and slides the HUD out at its next camera step.
    level.Execute("sendplayer ant 0 LABEL_SCOUT 4");
    ASSERT_NE(world->GetFollowedBug(), nullptr);
    Hud()->SetCinematic(true);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(level.GetMissionTimer(), 40.5f);
    EXPECT_EQ(level.GetHintText(), "Gather nectar.");
    EXPECT_EQ(EnemyLaunches().size(), 1u);

    EXPECT_TRUE(Hud()->IsSlidOut());
    world->SetFollowedBug(nullptr);
    Hud()->SetCinematic(false);
    Hud()->SetScreen(cGameInterface::kScreenChoice);
    level.Execute("Script \"sendenemy ant 0\"");
    level.Execute("removehint HINT_A");
    Frame(0.25f);
    EXPECT_EQ(level.GetMissionTimer(), 40.5f);
    EXPECT_EQ(level.GetHintText(), "Gather nectar.");
    EXPECT_EQ(EnemyLaunches().size(), 1u);
    Hud()->SetScreen(cGameInterface::kScreenBattle);
    Frame(0.25f);
    EXPECT_EQ(level.GetMissionTimer(), 40.25f);
    EXPECT_EQ(EnemyLaunches().size(), 2u);
}

TEST_F(cLevelScriptTest, AChallengeClockCountsUpSilently)
{
    AddGates(1, 1);
    StartBattle();
    level.SetStringProperty("Type", "challenge");
    level.SetProperty("DefenseTime", 30.0f);
    for (int frame = 0; frame < 8; frame++)
    {
        Frame(0.25f);
    }
    EXPECT_EQ(level.GetMissionTimer(), 32.5f);
    EXPECT_TRUE(sounds.played.empty());
}

// The credits replace the battle's steps while they run.
TEST_F(cLevelScriptTest, RunningCreditsHoldTheBattleSteps)
{
    AddGates(1, 1);
    StartBattle();
    level.SetProperty("DefenseTime", 40.0f);
    level.Execute("Script \"sendenemy ant 0\"");
    level.StartCredits();
    EXPECT_TRUE(level.IsCreditsRunning());
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(level.GetMissionTimer(), 40.5f);
    EXPECT_TRUE(EnemyLaunches().empty());
    EXPECT_FLOAT_EQ(level.GetCreditsTimer(), 0.51f);
    level.Reset();
    EXPECT_FALSE(level.IsCreditsRunning());
}
}  // namespace

// A field full of the player's gatherers stalls a battle: no fighter can hatch. The level
// lists its hint while that lasts, outside gathering missions, and takes it away after.
TEST_F(cLevelScriptTest, AFieldFullOfGatherersListsItsHintWhileItLasts)
{
    WriteTextFile("Data/Scripts/Bugs/ant.qsc", "sp \"CanGather\" 1\r\nsp \"InitialHealth\" 100\r\n");
    WriteTextFile("Data/Scripts/Bugs/beetle.qsc", "sp \"InitialHealth\" 300\r\n");
    struct cCase
    {
        const char* type;
        int gatherers;
        int fighters;
        int enemies;  // the enemy's bugs count for nothing
        bool listed;
    };
    const cCase cases[] = {
        {"battle", 20, 0, 0, true},  {"defense", 20, 0, 3, true}, {"rescue", 21, 0, 0, true},
        {"battle", 19, 1, 0, false}, {"battle", 19, 0, 5, false}, {"gather", 20, 0, 0, false},
    };
    AddGates(1, 3);
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.gatherers) + "+" + std::to_string(c.fighters));
        RemoveBugs();
        level.Reset();
        level.SetStringProperty("Type", c.type);
        StartBattle();
        for (int i = 0; i < c.gatherers; i++)
        {
            AddBug("ant", 0);
        }
        for (int i = 0; i < c.fighters; i++)
        {
            AddBug("beetle", 0);
        }
        for (int i = 0; i < c.enemies; i++)
        {
            AddBug("beetle", 1);
        }
        Frame(0.25f);
        Frame(0.25f);
        EXPECT_EQ(level.GetHints().Find(cLevel::kFieldFullHint) != nullptr, c.listed);
        if (!c.listed)
        {
            continue;
        }
        // One gatherer fewer: room for a fighter again, and the hint goes.
        world->RemoveEntity(Bugs().front());
        Frame(0.25f);
        Frame(0.25f);
        EXPECT_EQ(level.GetHints().Find(cLevel::kFieldFullHint) != nullptr, c.gatherers > 20);
    }
}
