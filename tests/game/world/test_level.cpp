// The level module's properties, commands and loading: what a level script
// sets at load, what survives a reset, the enemy hive's counter, and the
// checks on wave numbers read from files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/cLevel.h"
#include "tests/game/world/LevelTestSupport.h"
#include "tests/support/cFakeGameContext.h"

namespace
{
// Drives a level the way its scripts do and reads the results back through getters. A test either
// writes a script with WriteLevel and runs it through Load, or hands single lines to Execute; both
// routes reach the same commands. Setting a property can also commit into live state such as the
// mission timer or the enemy hive's counter, so several checks compare the stored property with
// the live value. The fixture's clock and log are shared inputs: the tick has to be set before a
// load, which seeds the random generator from it.
class cLevelPropertiesTest : public cLevelFixture
{};

// The ids behind the names (commits and reads go by id) and the defaults other
// code relies on.
TEST_F(cLevelPropertiesTest, PropertiesAreRegisteredWithTheirIdsAndDefaults)
{
    cLevel level;
    // The order of the rows is free, since each is looked up by name. Ids 35 to 50 are absent here
    // and come from the loop below, which closes the gap between Save_BugsLost (34) and
    // Save_MedalState (51).
    std::vector<std::pair<std::string, int>> expected = {{"World", 1},
                                                         {"NameText", 2},
                                                         {"Objective", 14},
                                                         {"IsReversed", 3},
                                                         {"MapX", 4},
                                                         {"MapY", 5},
                                                         {"Type", 6},
                                                         {"GoalNectar", 7},
                                                         {"RescueBug", 8},
                                                         {"DefenseTime", 9},
                                                         {"PlayerBaseSize", 10},
                                                         {"EnemyBaseSize", 11},
                                                         {"InitialNectar", 12},
                                                         {"NectarOnPaths", 13},
                                                         {"AirDefenseLevel", 15},
                                                         {"TravelDistance", 16},
                                                         {"ObjectiveHint", 17},
                                                         {"Description", 18},
                                                         {"WinText", 19},
                                                         {"LoseText", 20},
                                                         {"Music", 21},
                                                         {"OriginalName", 22},
                                                         {"Save_CurrentEnemyHP", 23},
                                                         {"Save_PlayerNectar", 24},
                                                         {"Save_PlayerEssence", 25},
                                                         {"Save_PlayerHP", 26},
                                                         {"Save_TotalGatheredNectar", 27},
                                                         {"Save_TotalBattlesWon", 28},
                                                         {"Save_AirBattlesWon", 29},
                                                         {"Save_Bombed", 30},
                                                         {"Save_WinsInRow", 31},
                                                         {"Save_ReachedWithoutBattle", 32},
                                                         {"Save_BugsCreated", 33},
                                                         {"Save_BugsLost", 34},
                                                         {"Save_MedalState", 51}};
    // Each slot has two ids in separate ranges: slot 0 gets 35 and 43, slot 7 gets 42 and 50. The
    // name range must stay eight long or it would run into the time range.
    for (int slot = 0; slot < 8; slot++)
    {
        expected.push_back({"Save_Bug" + std::to_string(slot), 35 + slot});
        expected.push_back({"Save_BugTime" + std::to_string(slot), 43 + slot});
    }
    // Every level property, plus the module's "Name".
    EXPECT_EQ(level.GetProperties().GetCount(), int(expected.size()) + 1);
    // The spaces at both ends matter: names are searched with a space on each side, so that
    // "Objective" is not found merely because "ObjectiveHint" contains it.
    const std::string textNames =
        " World NameText Objective Type RescueBug ObjectiveHint Description WinText LoseText Music OriginalName ";
    for (const auto& [name, id] : expected)
    {
        SCOPED_TRACE(name);
        const cProperty* property = level.FindProperty(name.c_str());
        // An assert, not an expect, because the lines after it dereference the pointer.
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->GetId(), id);
        EXPECT_EQ(property->GetPriority(), 0);
        // The slot names are text but their times are numbers. "Save_Bug" plus one digit is 9
        // characters, which tells Save_Bug3 from Save_BugTime3 and Save_BugsLost, both 13 long.
        bool text = textNames.find(" " + name + " ") != std::string::npos ||
                    (name.rfind("Save_Bug", 0) == 0 && name.size() == 9);
        EXPECT_EQ(property->IsString(), text);
    }
    EXPECT_EQ(level.GetProperty("AirDefenseLevel"), 1.0f);
    EXPECT_EQ(level.GetProperty("TravelDistance"), 15.0f);
    // One id covers an array of ten values here.
    EXPECT_EQ(level.FindProperty("Save_MedalState")->GetCount(), 10);
    EXPECT_EQ(level.FindProperty("Save_Bug7")->GetId(), 42);
    EXPECT_EQ(level.FindProperty("Save_BugTime7")->GetId(), 50);
    // Constructed: no hive damage possible until a script sets one, and no bar.
    EXPECT_EQ(level.GetEnemyBase(), 25.0f);
    EXPECT_EQ(level.GetEnemyBaseRatio(), -1.0f);
    EXPECT_EQ(level.GetHintFrequency(), 20.0f);
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptStart);
}

TEST_F(cLevelPropertiesTest, DefenseTimeCommitsHalfASecondMoreAndReadsTheLiveClock)
{
    WriteLevel("timed", {"sp \"DefenseTime\" 120", "sp \"EnemyBaseSize\" 10"});
    cLevel level;
    // The false marks a new game. The half second is added only on this route: a level loaded as a
    // saved game takes the written time as it is, or the clock would gain with each continue.
    level.Load("timed", false);
    EXPECT_EQ(level.GetMissionTimer(), 120.5f);
    EXPECT_EQ(level.GetProperty("DefenseTime"), 120.5f);
    // EnemyBaseSize replaces the constructed 25 in the live counter as well as setting the size,
    // and Save_CurrentEnemyHP reads that same counter.
    EXPECT_EQ(level.GetEnemyBase(), 10.0f);
    EXPECT_EQ(level.GetProperty("Save_CurrentEnemyHP"), 10.0f);
    // A saved counter commits into the live one; a value-less DefenseTime is 0 + 0.5.
    level.Execute("sp \"Save_CurrentEnemyHP\" 4");
    level.Execute("sp \"DefenseTime\"");
    EXPECT_EQ(level.GetEnemyBase(), 4.0f);
    EXPECT_EQ(level.GetProperty("DefenseTime"), 0.5f);
    // The script's own EnemyBaseSize is kept as written.
    EXPECT_EQ(level.GetProperty("EnemyBaseSize"), 10.0f);
}

TEST_F(cLevelPropertiesTest, EnemyBaseTakesDamageOnlyBelowElevenAndStopsAtZero)
{
    // With 3 damage, 10 leaves 7, while 2 would leave -1 and is held at 0. The limit is strict:
    // 10.9 is hurt, exactly 11 is not, and neither is the 25 a new level starts with.
    const struct
    {
        float counter;
        float expected;
    } cases[] = {{10.0f, 7.0f}, {2.0f, 0.0f}, {25.0f, 25.0f}, {10.9f, 7.9f}, {11.0f, 11.0f}};
    cLevel level;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.counter);
        // Setting the property commits into the live counter, so each case starts from its own
        // value whatever the last one left.
        level.SetProperty("Save_CurrentEnemyHP", testCase.counter);
        level.DamageEnemyBase(3.0f);
        EXPECT_FLOAT_EQ(level.GetEnemyBase(), testCase.expected);
    }
    // Size first, then counter: a size also refills the counter, so the other order would compare
    // 10 with 10 instead of 7 with 10.
    level.SetProperty("EnemyBaseSize", 10.0f);
    level.SetProperty("Save_CurrentEnemyHP", 7.0f);
    EXPECT_FLOAT_EQ(level.GetEnemyBaseRatio(), 0.7f);
    // A size of 0 cannot be divided by; the ratio answers -1 instead, which lies outside the
    // normal 0 to 1.
    level.SetProperty("EnemyBaseSize", 0.0f);
    EXPECT_EQ(level.GetEnemyBaseRatio(), -1.0f);
}

// What a second load keeps of the first, and what it starts afresh.
TEST_F(cLevelPropertiesTest, AReloadKeepsPropertiesLightAndBaseButNotTheScriptState)
{
    // Sets something of each kind, so that the second script, which touches only MapX, shows what
    // a load clears by itself. The first setlight replaces the current light, the second leaves a
    // four-second blend pending.
    WriteLevel("first",
               {"sp \"Type\" \"defense\"", "sp \"EnemyBaseSize\" 10", "sp \"DefenseTime\" 60", "BugSetup 0 ant 1",
                "Script \"wait 3\"", "addhint \"HINT_A\"", "sethintfreq 7", "menumode 1",
                "setlight 0 ff102030 40404040 ff808080 2 10 20 30 50",
                "setlight 4 ff000000 80808080 ffffffff 1 60 0 30 0", "waituntilinteraction", "UnlockLevel \"zero\""});
    WriteLevel("second", {"sp \"MapX\" 5"});
    cLevel level;
    level.Load("first", false);
    // The launch wait holds although "wait 3" was written earlier: Script lines are queued, while
    // waituntilinteraction acts during the load.
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptLaunchWait);
    EXPECT_EQ(level.GetHintFrequency(), 7.0f);
    EXPECT_TRUE(level.IsMenuMode());
    // Takes the counter from 10 to 9, so that it differs from EnemyBaseSize. The 9 found after the
    // second load shows that a load does not refill the hive from the kept size; only setting the
    // size does.
    level.DamageEnemyBase(1.0f);

    level.Load("second", false);
    EXPECT_EQ(level.GetStringProperty("Type"), "defense");
    EXPECT_EQ(level.GetProperty("EnemyBaseSize"), 10.0f);
    EXPECT_EQ(level.GetEnemyBase(), 9.0f);
    EXPECT_EQ(level.GetCurrentLight().fogColor, 0xFF102030u);
    // The target light outlives the load, but its blend does not: the duration checked next is
    // back to 0, so nothing moves toward it.
    EXPECT_EQ(level.GetTargetLight().lightColor, 0xFFFFFFFFu);
    EXPECT_EQ(level.GetTransitionDuration(), 0.0f);
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptStart);
    // DefenseTime is the exception among the kept properties: its value lives in the mission
    // clock, which a load sets to zero, so the 60.5 seconds are gone.
    EXPECT_EQ(level.GetMissionTimer(), 0.0f);
    EXPECT_EQ(level.GetHintFrequency(), 20.0f);
    EXPECT_FALSE(level.IsMenuMode());
    EXPECT_TRUE(level.GetWaves().empty());
    EXPECT_TRUE(level.GetScriptQueue().empty());
    EXPECT_EQ(level.GetHints().GetCount(), 0);
    EXPECT_TRUE(level.GetPrerequisites().empty());

    // A missing script: reset, the properties as they were.
    level.Load("missing", false);
    EXPECT_EQ(level.GetProperty("MapX"), 5.0f);
    EXPECT_TRUE(Logged("File 'Scripts/Levels/missing.qsc' not found.", 2));
}

TEST_F(cLevelPropertiesTest, TwoPlayerLoadsDrawTheSidesWhateverTheScriptSays)
{
    cFakeGameContext context;
    context.twoPlayer = true;
    // The script asks for a reversed level, so an unreversed result can only come from the draw.
    WriteLevel("duel", {"sp \"IsReversed\" 1"});
    cLevel level;
    // The draw after each load's reseed: (x >> 1) mod 100 below 50 reverses.
    for (uint32_t tick : {100000u, 100001u, 100002u, 100003u, 100004u, 100005u})
    {
        SCOPED_TRACE(tick);
        time.tick = tick;
        level.Load("duel", false);
        // The lowest bit is dropped before the remainder is taken. A state of 201 gives 100,
        // remainder 0, reversed; a state of 300 gives 150, remainder 50, not reversed.
        bool reversed = ((NextState(tick) >> 1) % 100) < 50;
        EXPECT_EQ(level.IsReversed(), reversed);
        // Exactly one step from the seed: a further draw during the load would shift every later
        // random choice and fail here.
        EXPECT_EQ(level.GetRandom().state, NextState(tick));
    }
    // One player: the script's value stands and nothing is drawn.
    context.twoPlayer = false;
    level.Load("duel", false);
    EXPECT_TRUE(level.IsReversed());
    // The tick is still that of the last pass, and the state equals the seed itself, so not even a
    // discarded draw was made.
    EXPECT_EQ(level.GetRandom().state, time.tick);
}

// Wave numbers and lanes are decimal (the hexadecimal integer would read "10" as 16).
TEST_F(cLevelPropertiesTest, WaveCommandsGrowTheListAndRefuseNumbersOutsideIt)
{
    cLevel level;
    // Naming wave 2 on an empty list creates waves 0 and 1 as well, empty and switched off.
    level.Execute("BugSetup 2 ant 1.5");
    ASSERT_EQ(level.GetWaves().size(), 3u);
    EXPECT_TRUE(level.GetWaves()[0].GetEntries().empty());
    EXPECT_FALSE(level.GetWaves()[1].IsOn());
    EXPECT_EQ(level.GetWaves()[2].GetEntries()[0].type, "ant");
    EXPECT_EQ(level.GetWaves()[2].GetEntries()[0].weight, 1.5f);
    // Each SetLanes appends a lane to the wave instead of replacing the list, and fractions are
    // cut off, so 1.7 becomes lane 1.
    level.Execute("SetLanes 0 10");
    level.Execute("SetLanes 0 1.7");
    EXPECT_EQ(level.GetWaves()[0].GetLanes(), (std::vector<int32_t>{10, 1}));
    // SetLanes grows the list too. 4.9 is cut to wave 4, giving five waves; rounding would give
    // six.
    level.Execute("SetLanes 4.9 2");
    EXPECT_EQ(level.GetWaves().size(), 5u);

    log.Clear();
    // A negative number, a huge one and the first one past the limit, spread over the three
    // commands, each of which has its own message. The messages quote the argument as written,
    // hence '1e9'.
    const char* refused[] = {"BugSetup -1 ant 1", "BugSetup 1e9 ant 1", "BugSetup 256 ant 1", "SetLanes -3 0",
                             "setflow 300 1 1 1"};
    for (const char* line : refused)
    {
        level.Execute(line);
    }
    // The number is checked before the list grows; otherwise "1e9" would ask for a billion waves.
    EXPECT_EQ(level.GetWaves().size(), 5u);
    EXPECT_TRUE(Logged("Cannot set up wave '-1'. Wave number must be 0 to 255.", 2));
    EXPECT_TRUE(Logged("Cannot set up wave '1e9'. Wave number must be 0 to 255.", 2));
    EXPECT_TRUE(Logged("Cannot set lanes of wave '-3'. Wave number must be 0 to 255.", 2));
    EXPECT_TRUE(Logged("Cannot set the flow of wave '300'. Wave number must be 0 to 255.", 2));
    // The highest allowed number is a wave.
    level.Execute("BugSetup 255 ant 1");
    EXPECT_EQ(level.GetWaves().size(), 256u);
}

TEST_F(cLevelPropertiesTest, SetflowActsOnlyOnWavesThatExistAndReadsMissingArgumentsAsZero)
{
    cLevel level;
    // Nothing to act on: an empty list, then a wave past its end.
    level.Execute("setflow -0.5 2 10 5");
    // Unlike BugSetup and SetLanes, setflow creates no waves. The -0.5 is cut to 0, so it names
    // wave 0 and is not refused as negative.
    EXPECT_TRUE(level.GetWaves().empty());
    level.Execute("BugSetup 2 ant 1");
    // Wave 3 is within 0 to 255 but one past the three that exist, so the line has no effect on
    // any of them.
    level.Execute("setflow 3 2 10 5");
    for (const cWaveSetup& wave : level.GetWaves())
    {
        EXPECT_FALSE(wave.IsOn());
    }
    // The same line as at the start now finds wave 0. Its values are the interval, the active time
    // and the pause, in that order.
    level.Execute("setflow -0.5 2 10 5");
    EXPECT_EQ(level.GetWaves()[0].GetInterval(), 2.0f);
    EXPECT_EQ(level.GetWaves()[0].GetActiveTime(), 10.0f);
    EXPECT_EQ(level.GetWaves()[0].GetPauseTime(), 5.0f);
    level.Execute("setflow 1 3");
    EXPECT_EQ(level.GetWaves()[1].GetInterval(), 3.0f);
    EXPECT_EQ(level.GetWaves()[1].GetActiveTime(), 0.0f);
    EXPECT_EQ(level.GetWaves()[1].GetPauseTime(), 0.0f);
    level.Execute("setflow 0 0 0 0");
    EXPECT_FALSE(level.GetWaves()[0].IsOn());
    // By the same rule the missing wave number reads as 0 too, so a bare setflow addresses wave 0,
    // which the line before already switched off.
    level.Execute("setflow");
    EXPECT_FALSE(level.GetWaves()[0].IsOn());
}

// Commands that take effect at load: waits switch the state at once, hints
// are listed once, setlight with time 0 replaces the current light.
TEST_F(cLevelPropertiesTest, ScriptCommandsTakeEffectAtLoad)
{
    // Of the four addhint lines two leave a hint: the repeated HINT_A and "null" add nothing, and
    // removing the unknown HINT_C is harmless. The closing wait acts at once, ahead of the queued
    // "wait 2".
    WriteLevel("scripted", {"Script \"sendenemy ant 1 null 6\"", "Script \"wait 2\"", "addhint \"HINT_A\"",
                            "addhint \"HINT_A\" \"ignored\"", "addhint \"null\"", "addhint \"HINT_B\"",
                            "removehint \"HINT_C\"", "waituntilnectar 50"});
    cLevel level;
    level.Load("scripted", false);
    ASSERT_EQ(level.GetScriptQueue().size(), 2u);
    EXPECT_EQ(level.GetScriptQueue()[0], "sendenemy ant 1 null 6");
    EXPECT_EQ(level.GetScriptQueue()[1], "wait 2");
    ASSERT_EQ(level.GetHints().GetCount(), 2);
    EXPECT_EQ(level.GetHints().Get(0)->GetName(), "HINT_A");
    EXPECT_EQ(level.GetHints().Get(1)->GetName(), "HINT_B");
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptNectarWait);
    EXPECT_EQ(level.GetWaitValue(), 50.0f);
    level.Execute("removehint \"HINT_A\"");
    EXPECT_EQ(level.GetHints().GetCount(), 1);
    // A new wait replaces the pending one together with its value, so the 50 nectar are no longer
    // waited for.
    level.Execute("wait 0");
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptTimedWait);
    EXPECT_EQ(level.GetWaitValue(), 0.0f);
    // A launch ends only a launch wait.
    level.NotifyInteraction();
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptTimedWait);
    level.Execute("waituntilinteraction");
    level.NotifyInteraction();
    EXPECT_EQ(level.GetScriptState(), cLevel::kScriptRunning);

    // After the time come fog, ambient and light colour in hexadecimal, then intensity, three
    // angles and the fog's start in decimal.
    level.Execute("setlight 0 ff5090a0 20202020 ff00ff00 2 10 20 30 40");
    const cLightSetting& light = level.GetCurrentLight();
    EXPECT_EQ(light.fogColor, 0xFF5090A0u);
    EXPECT_EQ(light.ambientColor, 0x20202020u);
    EXPECT_EQ(light.lightColor, 0xFF00FF00u);
    EXPECT_EQ(light.intensity, 2.0f);
    EXPECT_EQ(light.angleX, 10.0f);
    EXPECT_EQ(light.angleY, 20.0f);
    EXPECT_EQ(light.angleZ, 30.0f);
    EXPECT_EQ(light.fogStart, 40.0f);
    // A timed one only sets the target.
    level.Execute("setlight 5 ff000000 80808080 ffffffff 1 60 0 30 0");
    EXPECT_EQ(level.GetCurrentLight().fogColor, 0xFF5090A0u);
    EXPECT_EQ(level.GetTargetLight().fogColor, 0xFF000000u);
    // The current light stays put because blending happens in the level's update, and no frame is
    // run here.
    EXPECT_EQ(level.GetTransitionDuration(), 5.0f);
}
}  // namespace
