// The level's saved-game text in a battle: the light part-way through a blend,
// the pending waits, the mission timer, the HUD's empty slots and medals, the
// player's account and statistics, and each of these read back by a fresh
// level as a saved game.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/entities/cePlayer.h"
#include "game/world/cLevel.h"
#include "game/world/cLightSetting.h"
#include "tests/game/world/LevelWorldTestSupport.h"

namespace
{
class cLevelSaveTest : public cLevelWorldTest
{
protected:
    cLevelSaveTest()
    {
        AddGates(1, 1);
        StartBattle();
        MakeFolder("AppData/TovrelGames");
        MakeFolder("AppData/TovrelGames/Mandibo");
    }

    // The saved text's lines without their CR LF (each must have one).
    static std::vector<std::string> Lines(const cString& text)
    {
        std::vector<std::string> lines;
        std::string all = text.GetText();
        size_t start = 0;
        while (start < all.size())
        {
            size_t end = all.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "a line without CR LF";
            if (end == std::string::npos)
            {
                break;
            }
            lines.push_back(all.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The text saved as "save_level" in the user folder, loaded by a fresh level as a saved game.
    void Reload(cLevel& fresh, const cString& text)
    {
        WriteTextFile("AppData/TovrelGames/Mandibo/save_level.qsc", text.GetText());
        fresh.Load("save_level", true);
    }

    // Frames of the fresh level alone (the script machine runs one queued line a frame).
    static void Run(cLevel& fresh, int frames, float dt)
    {
        for (int i = 0; i < frames; ++i)
        {
            fresh.Update(dt);
        }
    }
};

TEST_F(cLevelSaveTest, ALightBlendSavedPartWayRestartsFromTheShownLightWithTheTimeLeft)
{
    const cLightSetting start = level.GetCurrentLight();
    level.Execute("setlight 10 ff102030 ff404040 ffc0a080 2 10 20 30 5");
    for (int i = 0; i < 8; ++i)
    {
        Frame(0.5f);
    }
    ASSERT_FLOAT_EQ(level.GetTransitionElapsed(), 4.0f);
    const cLightSetting shown = cLightSetting::Blend(start, level.GetTargetLight(), 0.4f);
    std::vector<std::string> lines = Lines(level.Save("", false));
    ASSERT_GE(lines.size(), 2u);
    char expected[256];
    std::snprintf(expected, sizeof expected, "setlight 0.00 %x %x %x %.2f %.2f %.2f %.2f %.2f", shown.fogColor,
                  shown.ambientColor, shown.lightColor, double(shown.intensity), double(shown.angleX),
                  double(shown.angleY), double(shown.angleZ), double(shown.fogStart));
    EXPECT_EQ(lines[0], expected);
    EXPECT_EQ(lines[1], "setlight 6.00 ff102030 ff404040 ffc0a080 2.00 10.00 20.00 30.00 5.00");

    // Blending again at the load itself, not a script step later.
    cLevel fresh;
    Reload(fresh, level.Save("", false));
    EXPECT_EQ(fresh.GetCurrentLight().fogColor, shown.fogColor);
    EXPECT_EQ(fresh.GetCurrentLight().lightColor, shown.lightColor);
    EXPECT_FLOAT_EQ(fresh.GetTransitionDuration(), 6.0f);
    EXPECT_FLOAT_EQ(fresh.GetTransitionElapsed(), 0.0f);
    EXPECT_EQ(fresh.GetTargetLight().fogColor, 0xff102030u);
    EXPECT_FLOAT_EQ(fresh.GetTargetLight().angleZ, 30.0f);
}

TEST_F(cLevelSaveTest, PendingWaitsAreSavedAndResumedAndATinyWaitStillEnds)
{
    struct cCase
    {
        const char* command;
        const char* line;  // the saved line
        int32_t state;     // the reloaded level's state once its queue ran
        float wait;
    } cases[] = {
        {"waituntilnectar 50", "waituntilnectar 50.00", cLevel::kScriptNectarWait, 50.0f},
        {"wait 12.5", "wait 12.50", cLevel::kScriptTimedWait, 12.5f},
        {"wait 0.004", "wait 0.01", cLevel::kScriptTimedWait, 0.01f},
        {"waituntilinteraction", "waituntilinteraction", cLevel::kScriptLaunchWait, 0.0f},
    };
    for (const cCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.command);
        level.Execute(testCase.command);
        cString text = level.Save("", false);
        EXPECT_TRUE(Has(Lines(text), testCase.line));
        // Waiting again at the load itself: a step of the saved battle is a step of this one.
        cLevel fresh;
        Reload(fresh, text);
        EXPECT_EQ(fresh.GetScriptState(), testCase.state);
        EXPECT_FLOAT_EQ(fresh.GetWaitValue(), testCase.wait);
    }
    // Mended: the smallest saved wait runs out (a "wait 0.00" would halt the script for good).
    level.Execute("wait 0.004");
    cLevel fresh;
    Reload(fresh, level.Save("", false));
    Run(fresh, 3, 0.01f);
    EXPECT_NE(fresh.GetScriptState(), cLevel::kScriptTimedWait);
}

// Mended: a saved clock read back half a second longer at every continue.
TEST_F(cLevelSaveTest, TheMissionTimerReadsBackAsItRanAndTheHudValuesAreFilledIn)
{
    level.Execute("sp \"DefenseTime\" 41.75");
    ASSERT_FLOAT_EQ(level.GetMissionTimer(), 42.25f);
    Hud()->SetMedalWon(2);
    std::vector<std::string> lines = Lines(level.Save("", false));
    EXPECT_TRUE(Has(lines, "sp \"Save_Bug3\" \"null\""));
    EXPECT_TRUE(Has(lines, "sp \"Save_BugTime3\" 0.0000000000"));

    cLevel fresh;
    Reload(fresh, level.Save("", false));
    EXPECT_FLOAT_EQ(fresh.GetMissionTimer(), 42.25f);
    EXPECT_TRUE(fresh.IsSavedGame());
    for (int medal = 0; medal < cGameInterface::kMedalCount; ++medal)
    {
        EXPECT_EQ(fresh.GetProperty("Save_MedalState", medal), medal == 2 ? 1.0f : 0.0f) << medal;
    }
}

TEST_F(cLevelSaveTest, ThePlayersAccountAndStatisticsAreSavedAndReadBack)
{
    cePlayer* player = world->GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetNectarCount(37);
    player->AddEssence(12);
    player->SetHiveHealth(7.5f);
    player->collectedNectar = 90;
    player->battlesWon = 3;
    player->airBattlesWon = 2;
    player->bombed = 4;
    player->winsInRow = 1;
    player->reachedWithoutBattle = 5;
    player->bugsCreated = 21;
    player->bugsLost = 8;
    const cString text = level.Save("", false);

    cLevel fresh;
    Reload(fresh, text);
    const std::pair<const char*, float> expected[] = {
        {"Save_PlayerNectar", 37.0f},       {"Save_PlayerEssence", 12.0f},    {"Save_PlayerHP", 7.5f},
        {"Save_TotalGatheredNectar", 90.0f}, {"Save_TotalBattlesWon", 3.0f},  {"Save_AirBattlesWon", 2.0f},
        {"Save_Bombed", 4.0f},              {"Save_WinsInRow", 1.0f},          {"Save_ReachedWithoutBattle", 5.0f},
        {"Save_BugsCreated", 21.0f},        {"Save_BugsLost", 8.0f}};
    for (const auto& [name, value] : expected)
    {
        EXPECT_FLOAT_EQ(fresh.GetProperty(name), value) << name;
    }
}

TEST_F(cLevelSaveTest, WavesHintsAndPrerequisitesAreRebuiltInOrder)
{
    level.Execute("BugSetup 0 ant 2.5");
    level.Execute("BugSetup 1 beetle 1");
    level.Execute("SetLanes 0 2");
    level.Execute("SetLanes 1 0");
    level.Execute("setflow 0 3 20 10");
    level.Execute("UnlockLevel \"meadow_01\"");
    level.Execute("addhint HINT_ONE");
    level.Execute("sethintfreq 12.5");
    std::vector<std::string> lines = Lines(level.Save("", false));
    std::vector<std::string> part;
    for (const std::string& line : lines)
    {
        if (line.rfind("sp ", 0) != 0 && line.rfind("setlight", 0) != 0 && line.rfind("Save_", 0) != 0)
        {
            part.push_back(line);
        }
    }
    EXPECT_EQ(part, (std::vector<std::string>{"UnlockLevel \"meadow_01\"", "addhint \"HINT_ONE\"", "sethintfreq 12.50",
                                              "BugSetup 0 ant 2.50", "BugSetup 1 beetle 1.00", "SetLanes 0 2",
                                              "SetLanes 1 0", "setflow 0 3.00 20.00 10.00", "setflow 1 0.00 0.00 0.00"}));
    cLevel fresh;
    Reload(fresh, level.Save("", false));
    ASSERT_EQ(fresh.GetWaves().size(), 2u);
    EXPECT_EQ(fresh.GetWaves()[0].GetEntries().size(), 1u);
    EXPECT_EQ(fresh.GetWaves()[0].GetLanes(), (std::vector<int32_t>{2}));
    EXPECT_FLOAT_EQ(fresh.GetWaves()[0].GetActiveTime(), 20.0f);
    EXPECT_EQ(fresh.GetPrerequisites().size(), 1u);
    EXPECT_FLOAT_EQ(fresh.GetHintFrequency(), 12.5f);
}

// Mended: a continued wave restarted and spawned at once, the hint came anew and the level drew
// other numbers; each goes on as it stood.
TEST_F(cLevelSaveTest, WaveTimersTheShownHintAndTheRandomStateGoOnAsTheyStood)
{
    level.Execute("BugSetup 0 ant 1");
    level.Execute("SetLanes 0 0");
    level.Execute("setflow 0 3 20 10");
    level.Execute("addhint HINT_ONE");
    level.Execute("sethintfreq 12.5");
    for (int i = 0; i < 137; ++i)
    {
        Frame(0.01f);
    }
    const cWaveSetup& wave = level.GetWaves()[0];
    ASSERT_GT(wave.GetPhaseTimer(), 0.0f);
    ASSERT_GT(level.GetHintTimer(), 0.0f);

    cLevel fresh;
    Reload(fresh, level.Save("", false));
    ASSERT_EQ(fresh.GetWaves().size(), 1u);
    EXPECT_EQ(fresh.GetWaves()[0].GetSpawnTimer(), wave.GetSpawnTimer());
    EXPECT_EQ(fresh.GetWaves()[0].GetPhaseTimer(), wave.GetPhaseTimer());
    EXPECT_EQ(fresh.GetWaves()[0].IsResting(), wave.IsResting());
    EXPECT_EQ(fresh.GetHintTimer(), level.GetHintTimer());
    EXPECT_EQ(fresh.GetHintText(), level.GetHintText());
    EXPECT_EQ(fresh.GetRandom().state, level.GetRandom().state);
}

// A save written before the level wrote its running state as commands still loads: its queued
// lines restore the wait and the blend as they always did, its waves restart.
TEST_F(cLevelSaveTest, AnOlderSaveWithQueuedLinesStillLoads)
{
    const cString old = "setlight 0.00 ff000000 80808080 ffffffff 1.00 60.00 0.00 30.00 0.00\r\n"
                        "Script \"setlight 6.00 ff102030 ff404040 ffc0a080 2.00 10.00 20.00 30.00 5.00\"\r\n"
                        "Script \"wait 12.50\"\r\n"
                        "BugSetup 0 ant 1.00\r\n"
                        "SetLanes 0 0\r\n"
                        "setflow 0 3.00 20.00 10.00\r\n"
                        "sp \"DefenseTime\" 41.7500000000\r\n";
    cLevel fresh;
    Reload(fresh, old);
    EXPECT_TRUE(fresh.IsSavedGame());
    EXPECT_FLOAT_EQ(fresh.GetMissionTimer(), 41.75f);
    ASSERT_EQ(fresh.GetWaves().size(), 1u);
    EXPECT_EQ(fresh.GetWaves()[0].GetSpawnTimer(), 0.0f);
    Run(fresh, 2, 0.0f);
    EXPECT_FLOAT_EQ(fresh.GetTransitionDuration(), 6.0f);
    EXPECT_EQ(fresh.GetScriptState(), cLevel::kScriptTimedWait);
    EXPECT_FLOAT_EQ(fresh.GetWaitValue(), 12.5f);
}
}  // namespace
