// The player profile on a started game's interpreter and file system: the file
// a new profile writes, what reading a file restores (and what it must not:
// new unlocks, the two-player streak), the medal counters against hostile
// numbers, the unlock pass over the application's levels, and a failed
// rewrite that keeps the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/cDiskFile.h"
#include "engine/platform/cSafeWriter.h"
#include "game/app/cGame.h"
#include "game/app/cProfile.h"
#include "game/world/cLevel.h"
#include "tests/game/app/GameTestSupport.h"
#include "tests/support/cLogCapture.h"

namespace
{
// The eleven property lines of a profile with these values, as the module save writes them.
std::string PropertyLines(const std::string& playerName, const std::string& musicVolume = "0.8000000119")
{
    return "sp \"CurrentWinsMulti\" 0.0000000000\r\n"
           "sp \"CustomCursors\" 1.0000000000\r\n"
           "sp \"MusicVolume\" " +
           musicVolume +
           "\r\n"
           "sp \"PlayTime\" 0.0000000000\r\n"
           "sp \"PlayerName\" \"" +
           playerName +
           "\"\r\n"
           "sp \"SFXVolume\" 1.0000000000\r\n"
           "sp \"TotalEssence\" 0.0000000000\r\n"
           "sp \"TotalLosses\" 0.0000000000\r\n"
           "sp \"TotalLossesMulti\" 0.0000000000\r\n"
           "sp \"TotalWins\" 0.0000000000\r\n"
           "sp \"TotalWinsMulti\" 0.0000000000\r\n";
}

class cProfileTest : public cGameTest
{
protected:
    void StartGame()
    {
        Prepare(game, false);
        game.Start();
    }

    std::string ProfileText(const std::string& name) const
    {
        return ReadTextFile(folder / ("AppData/TovrelGames/Mandibo/" + name + ".qsc"));
    }
    void WriteProfile(const std::string& name, const std::vector<std::string>& lines)
    {
        WriteScript("AppData/TovrelGames/Mandibo/" + name + ".qsc", lines);
    }

    cGame game;
};

TEST_F(cProfileTest, AMissingFileGivesTheStarterUnlocksAndIsWrittenAtOnce)
{
    StartGame();
    cProfile profile;
    profile.Load("profile1");
    EXPECT_EQ(profile.GetFileName(), "profile1");
    EXPECT_EQ(profile.GetName(), "profile1");
    EXPECT_EQ(ProfileText("profile1"), "MissionInProgress 0\r\n"
                                       "UnlockLevel \"level_01\"\r\n"
                                       "UnlockLevel \"multi_01\"\r\n"
                                       "UnlockBug \"ant\"\r\n"
                                       "UnlockBug \"bee\"\r\n"
                                       "UnlockBug \"littlebeetle\"\r\n" +
                                           PropertyLines("") + "\r\n");
    EXPECT_EQ(Names(profile.GetNewLevels()), (std::vector<std::string>{"level_01", "multi_01"}));
    EXPECT_EQ(Names(profile.GetUnlockedBugs()), (std::vector<std::string>{"ant", "bee", "littlebeetle"}));
    EXPECT_TRUE(ConsoleHas(game, "profile1[PROFILE]: Profile 'profile1' = '' saved."));
}

// Reading back what was written restores everything and writes the same bytes;
// what the file unlocked is not new, and the two-player streak starts at 0.
TEST_F(cProfileTest, AnExistingFileRestoresTheProfileAndSavesTheSameBytes)
{
    StartGame();
    WriteProfile("profile2", {"MissionInProgress 0.5", "CompleteLevel \"level_01\"", "UnlockLevel \"level_01\"",
                              "UnlockLevel \"level_02\"", "UnlockBug \"ant\"", "UnlockBug \"wasp\"", "AddMedal 3 2",
                              "AddMedal 3 2", "AddMedal 9 1", "sp \"PlayerName\" \"12 7 3\"",
                              "sp \"CurrentWinsMulti\" 6", "sp \"TotalWins\" 4", "sp \"MusicVolume\" 0.3"});
    cProfile profile;
    profile.Load("profile2");
    EXPECT_TRUE(profile.IsMissionInProgress());
    EXPECT_TRUE(profile.GetNewLevels().GetCount() == 0);
    EXPECT_TRUE(profile.GetLastCompletedLevel().IsEmpty());
    EXPECT_EQ(profile.GetProperty("CurrentWinsMulti"), 0.0f);
    EXPECT_EQ(profile.GetProperty("TotalWins"), 4.0f);
    EXPECT_EQ(profile.GetStringProperty("PlayerName"), "12 7 3");
    EXPECT_EQ(profile.GetMedal(3), 4);
    EXPECT_EQ(Names(profile.GetCompletedLevels()), (std::vector<std::string>{"level_01"}));
    EXPECT_EQ(Names(profile.GetUnlockedLevels()), (std::vector<std::string>{"level_01", "level_02"}));
    EXPECT_EQ(Names(profile.GetUnlockedBugs()), (std::vector<std::string>{"ant", "wasp"}));

    ASSERT_TRUE(profile.SaveFile(true));
    std::string written = ProfileText("profile2");
    std::string properties = PropertyLines("12 7 3", "0.3000000119");
    properties.replace(properties.find("TotalWins\" 0"), 12, "TotalWins\" 4");
    EXPECT_EQ(written, "MissionInProgress 1\r\n"
                       "CompleteLevel \"level_01\"\r\n"
                       "UnlockLevel \"level_01\"\r\n"
                       "UnlockLevel \"level_02\"\r\n"
                       "UnlockBug \"ant\"\r\n"
                       "UnlockBug \"wasp\"\r\n"
                       "AddMedal 3 4\r\n"
                       "AddMedal 9 1\r\n" +
                           properties + "\r\n");
    // Loading the written file again and saving it changes nothing.
    cProfile again;
    again.Load("profile2");
    ASSERT_TRUE(again.SaveFile(again.IsMissionInProgress()));
    EXPECT_EQ(ProfileText("profile2"), written);
}

// Hostile numbers and names from a file: saturated, ignored or refused, never
// undefined behaviour or a line that reads back differently.
TEST_F(cProfileTest, HostileLinesAreSaturatedIgnoredOrRefused)
{
    StartGame();
    WriteProfile("profile3", {"AddMedal 3 1e20", "AddMedal 3 5", "AddMedal 12 1", "AddMedal -1 1",
                              "AddMedal 1e20 1", "AddMedal nan 2", "AddMedal 4 -1e20", "AddMedal 4 -1e20",
                              "UnlockBug", "UnlockLevel \"\"", "CompleteLevel", "sp \"Name\" \"../evil\""});
    cProfile profile;
    profile.Load("profile3");
    EXPECT_EQ(profile.GetMedal(3), INT32_MAX);
    // NaN truncates to 0: index 0 counts.
    EXPECT_EQ(profile.GetMedal(0), 2);
    // -1e20 twice saturates below 0, which no play makes: it reads as 0.
    EXPECT_EQ(profile.GetMedal(4), 0);
    for (int index : {1, 2, 5, 6, 7, 8, 9})
    {
        EXPECT_EQ(profile.GetMedal(index), 0) << index;
    }
    // The prototype's "null" is a name; the empty one is not.
    EXPECT_EQ(Names(profile.GetUnlockedBugs()), (std::vector<std::string>{"null"}));
    EXPECT_EQ(Names(profile.GetUnlockedLevels()), std::vector<std::string>{});
    EXPECT_EQ(Names(profile.GetCompletedLevels()), (std::vector<std::string>{"null"}));
    // "Name" does not rename the profile: its file stays its own.
    EXPECT_EQ(profile.GetName(), "profile3");

    for (const char* name : {"../profile0", "a/b", ""})
    {
        SCOPED_TRACE(name);
        cProfile refused;
        refused.Load(name);
        EXPECT_TRUE(refused.GetFileName().IsEmpty());
        EXPECT_EQ(refused.GetUnlockedBugs().GetCount(), 0);
    }
    EXPECT_FALSE(cDiskFile::Exists((folder / "AppData/TovrelGames/profile0.qsc").c_str()));
}

// Found by the profile fuzzer: CompleteLevel 'level_01" kept the name level_01" and wrote it back
// between quotes, so the rewritten file read back as level_01. Names no level or bug type can have
// are refused and logged; the file's other lines still count.
TEST_F(cProfileTest, NamesNoLevelOrBugTypeCanHaveAreRefused)
{
    StartGame();
    WriteProfile("profile4", {"CompleteLevel 'level_01\"", "UnlockLevel \"../evil\"", "UnlockBug \"a b\"",
                              "UnlockBug \"a/b\"", "UnlockLevel \"campaign/level_02\"", "UnlockBug \"tick\""});
    cLogCapture log;
    cProfile profile;
    profile.Load("profile4");
    EXPECT_EQ(Names(profile.GetCompletedLevels()), std::vector<std::string>{});
    EXPECT_EQ(Names(profile.GetUnlockedLevels()), (std::vector<std::string>{"campaign/level_02"}));
    EXPECT_EQ(Names(profile.GetUnlockedBugs()), (std::vector<std::string>{"tick"}));
    const std::vector<std::string> texts = log.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Cannot use level name 'level_01\"'. Name not allowed."), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Cannot use bug type name 'a/b'. Name not allowed."), texts.end());
}

// Found by the profile fuzzer: a medal count read as a float kept 24 bits, so a rewritten file
// said 18446744 where the first said 18446745. Whole counts read back exactly.
TEST_F(cProfileTest, MedalCountsReadBackAsWritten)
{
    StartGame();
    WriteProfile("profile5", {"AddMedal 0 18446745", "AddMedal 1 16777217", "AddMedal 2 99999999999", "AddMedal 3 -7",
                              "AddMedal 5 2.9"});
    cProfile profile;
    profile.Load("profile5");
    EXPECT_EQ(profile.GetMedal(0), 18446745);
    EXPECT_EQ(profile.GetMedal(1), 16777217);
    EXPECT_EQ(profile.GetMedal(2), INT32_MAX);
    EXPECT_EQ(profile.GetMedal(3), 0);  // below 0: damaged
    EXPECT_EQ(profile.GetMedal(5), 2);
}

// A damaged file's totals and medal counts that no play makes (below 0, infinite) were kept and
// written back; they read as 0 and each is said. The file's lines are summed first, so a count
// is judged as the file leaves it, and the rewritten file reads back without a word.
TEST_F(cProfileTest, CountsNoPlayMakesReadAsZeroAndAreSaid)
{
    StartGame();
    WriteProfile("profile6", {"sp \"TotalEssence\" 1e39", "sp \"TotalWins\" -7", "sp \"TotalLosses\" 3",
                              "sp \"TotalWinsMulti\" -0.5", "sp \"TotalLossesMulti\" -1e39", "sp \"PlayTime\" 12.5",
                              "sp \"CurrentWinsMulti\" -4", "AddMedal 1 -5", "AddMedal 2 4", "AddMedal 2 -1",
                              "AddMedal 6 2", "AddMedal 6 -3", "AddMedal 7 -2147483648", "AddMedal 8 -1e20"});
    cLogCapture log;
    cProfile profile;
    profile.Load("profile6");
    const struct
    {
        const char* total;
        float kept;
        const char* said;  // the logged piece, or null
    } totals[] = {
        {"TotalEssence", 0.0f, "holds TotalEssence inf, which no play makes. It reads as 0."},
        {"TotalWins", 0.0f, "holds TotalWins -7.00, which no play makes"},
        {"TotalLosses", 3.0f, nullptr},
        {"TotalWinsMulti", 0.0f, "holds TotalWinsMulti -0.50"},
        {"TotalLossesMulti", 0.0f, "holds TotalLossesMulti -inf"},
        {"PlayTime", 12.5f, nullptr},
        {"CurrentWinsMulti", 0.0f, nullptr},  // every load sets it to 0
    };
    const std::vector<std::string> texts = log.Texts();
    auto said = [&](const std::string& piece) {
        return std::count_if(texts.begin(), texts.end(),
                             [&](const std::string& text) { return text.find(piece) != std::string::npos; });
    };
    for (const auto& total : totals)
    {
        SCOPED_TRACE(total.total);
        EXPECT_EQ(profile.GetProperty(total.total), total.kept);
        EXPECT_EQ(said(std::string("holds ") + total.total + " "), total.said != nullptr ? 1 : 0);
        if (total.said != nullptr)
        {
            EXPECT_EQ(said(std::string("Profile 'profile6' ") + total.said), 1) << testing::PrintToString(texts);
        }
    }
    const struct
    {
        int medal;
        int32_t kept;
        const char* said;
    } medals[] = {
        {1, 0, "Profile 'profile6' holds medal 1 won -5 times, which no play makes. It reads as 0."},
        {2, 3, nullptr},
        {6, 0, "holds medal 6 won -1 times"},
        {7, 0, "holds medal 7 won -2147483648 times"},
        {8, 0, "holds medal 8 won -2147483648 times"},
    };
    for (const auto& medal : medals)
    {
        SCOPED_TRACE(medal.medal);
        EXPECT_EQ(profile.GetMedal(medal.medal), medal.kept);
        EXPECT_EQ(said("holds medal " + std::to_string(medal.medal) + " "), medal.said != nullptr ? 1 : 0);
        if (medal.said != nullptr)
        {
            EXPECT_EQ(said(medal.said), 1) << testing::PrintToString(texts);
        }
    }

    ASSERT_TRUE(profile.SaveFile(false));
    const std::string written = ProfileText("profile6");
    EXPECT_NE(written.find("\r\nAddMedal 2 3\r\n"), std::string::npos) << written;
    for (const char* gone : {"AddMedal 1 ", "AddMedal 6 ", "AddMedal 7 ", "AddMedal 8 ", "-", "1e39"})
    {
        EXPECT_EQ(written.find(gone), std::string::npos) << gone << " in\n" << written;
    }
    log.Clear();
    cProfile again;
    again.Load("profile6");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    ASSERT_TRUE(again.SaveFile(false));
    EXPECT_EQ(ProfileText("profile6"), written);
}

// A damaged file's volume that is no number ("nan", "inf", a word) read as 0 and muted the game.
// The profile's volume lines read as the configuration's do: no number gives the engine's own
// volume, one beyond 0..1 is kept within, each said once; the rewritten file reads back silently.
TEST_F(cProfileTest, VolumesThatAreNoNumbersOrOutOfRangeReadAsTheConfigurationsDo)
{
    StartGame();
    const struct
    {
        const char* value;
        float effects;
        float music;
        const char* effectsSaid;  // the logged line, or null
        const char* musicSaid;
    } cases[] = {
        {"nan", 1.0f, 0.6f, "Cannot set the effects volume to 'nan'. It is no number; it reads as 1.00.",
         "Cannot set the music volume to 'nan'. It is no number; it reads as 0.60."},
        {"inf", 1.0f, 0.6f, "Cannot set the effects volume to 'inf'. It is no number; it reads as 1.00.",
         "Cannot set the music volume to 'inf'. It is no number; it reads as 0.60."},
        {"-1", 0.0f, 0.0f, "Cannot set the effects volume to -1.00. It is kept within 0 to 1; it reads as 0.00.",
         "Cannot set the music volume to -1.00. It is kept within 0 to 1; it reads as 0.00."},
        {"2", 1.0f, 1.0f, "Cannot set the effects volume to 2.00. It is kept within 0 to 1; it reads as 1.00.",
         "Cannot set the music volume to 2.00. It is kept within 0 to 1; it reads as 1.00."},
        {"loud", 1.0f, 0.6f, "Cannot set the effects volume to 'loud'. It is no number; it reads as 1.00.",
         "Cannot set the music volume to 'loud'. It is no number; it reads as 0.60."},
        {"0.25", 0.25f, 0.25f, nullptr, nullptr},
    };
    for (const auto& volume : cases)
    {
        SCOPED_TRACE(volume.value);
        WriteProfile("profile7", {std::string("sp \"SFXVolume\" ") + volume.value,
                                  std::string("sp \"MusicVolume\" ") + volume.value, "sp \"TotalWins\" 2"});
        cLogCapture log;
        cProfile profile;
        profile.Load("profile7");
        EXPECT_EQ(profile.GetProperty("SFXVolume"), volume.effects);
        EXPECT_EQ(profile.GetProperty("MusicVolume"), volume.music);
        EXPECT_EQ(profile.GetProperty("TotalWins"), 2.0f);  // other lines read as ever
        std::vector<std::string> expected;
        for (const char* said : {volume.effectsSaid, volume.musicSaid})
        {
            if (said != nullptr)
            {
                expected.push_back(said);
            }
        }
        EXPECT_EQ(log.Texts(), expected);

        ASSERT_TRUE(profile.SaveFile(false));
        log.Clear();
        cProfile again;
        again.Load("profile7");
        EXPECT_EQ(again.GetProperty("SFXVolume"), volume.effects);
        EXPECT_EQ(again.GetProperty("MusicVolume"), volume.music);
        EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    }
}

// Found by the profile fuzzer: a player name with a double quote in it was written back between
// quotes as it was, and read back as another name. Such bytes are left out of the name.
TEST_F(cProfileTest, APlayerNameKeepsOnlyWhatTheFileCanHold)
{
    StartGame();
    WriteProfile("profile6", {"sp \"PlayerName\" 'Mi\"ra'"});
    cProfile profile;
    profile.Load("profile6");
    EXPECT_EQ(profile.GetStringProperty("PlayerName"), "Mira");
    ASSERT_TRUE(profile.SaveFile(false));
    cProfile again;
    again.Load("profile6");
    EXPECT_EQ(again.GetStringProperty("PlayerName"), "Mira");
}

TEST_F(cProfileTest, ACompleteLevelLineUnlocksNothingAndWritesNothing)
{
    MakeFolder(folder / "Data/Scripts");
    MakeFolder(folder / "Data/Scripts/Levels");
    WriteScript("Data/Scripts/Levels/level_02.qsc", {"UnlockLevel \"level_01\""});
    StartGame();
    const std::string text = "CompleteLevel \"level_01\"\r\n";
    WriteTextFile(folder / "AppData/TovrelGames/Mandibo/profile4.qsc", text);
    cProfile profile;
    profile.Load("profile4");
    EXPECT_EQ(Names(profile.GetCompletedLevels()), (std::vector<std::string>{"level_01"}));
    EXPECT_EQ(profile.GetUnlockedLevels().GetCount(), 0);
    EXPECT_EQ(ProfileText("profile4"), text);
}

// The unlock pass over the application's levels: every prerequisite (duplicates
// counted, exact case) must be completed; a level without any is never unlocked.
TEST_F(cProfileTest, TheUnlockPassOpensLevelsWhosePrerequisitesAreAllCompleted)
{
    MakeFolder(folder / "Data/Scripts");
    MakeFolder(folder / "Data/Scripts/Levels");
    WriteScript("Data/Scripts/Levels/a.qsc", {});
    WriteScript("Data/Scripts/Levels/b.qsc", {});
    WriteScript("Data/Scripts/Levels/both.qsc", {"UnlockLevel \"a\"", "UnlockLevel \"b\""});
    WriteScript("Data/Scripts/Levels/twice.qsc", {"UnlockLevel \"a\"", "UnlockLevel \"a\""});
    WriteScript("Data/Scripts/Levels/upper.qsc", {"UnlockLevel \"A\""});
    StartGame();
    cProfile profile;
    profile.Load("profile5");
    profile.ClearNewUnlocks();

    profile.CompleteLevel("a", true);
    EXPECT_EQ(profile.GetLastCompletedLevel(), "a");
    EXPECT_EQ(Names(profile.GetNewLevels()), (std::vector<std::string>{"twice"}));
    EXPECT_EQ(Names(profile.GetUnlockedLevels()), (std::vector<std::string>{"level_01", "multi_01", "twice"}));

    profile.CompleteLevel("b", true);
    EXPECT_EQ(profile.GetLastCompletedLevel(), "b");
    EXPECT_EQ(Names(profile.GetNewLevels()), (std::vector<std::string>{"both", "twice"}));
    EXPECT_NE(ProfileText("profile5").find("UnlockLevel \"both\"\r\n"), std::string::npos);

    // Completing again: the pass runs and saves, the last completed level stays.
    profile.ClearNewUnlocks();
    profile.CompleteLevel("b", false);
    profile.CompleteLevel("a", false);
    EXPECT_TRUE(profile.GetLastCompletedLevel().IsEmpty());
    profile.CompleteLevel("x", false);
    EXPECT_EQ(profile.GetLastCompletedLevel(), "x");
    WriteTextFile(folder / "AppData/TovrelGames/Mandibo/profile5.qsc", "stale");
    profile.CompleteLevel("a", true);
    EXPECT_EQ(profile.GetLastCompletedLevel(), "x");
    EXPECT_EQ(profile.GetNewLevels().GetCount(), 0);
    EXPECT_NE(ProfileText("profile5").find("CompleteLevel \"x\"\r\n"), std::string::npos);
    EXPECT_EQ(profile.GetUnlockedLevels().Find("upper"), nullptr);
}

// The rescue unlock reads the application's current level, not the name passed.
TEST_F(cProfileTest, ARescueLevelUnlocksItsBugWithThePass)
{
    StartGame();
    const struct
    {
        const char* type;
        const char* rescueBug;
        std::vector<std::string> bugs;
    } cases[] = {
        {"rescue", "wasp", {"ant", "bee", "littlebeetle", "wasp"}},
        {"battle", "wasp", {"ant", "bee", "littlebeetle"}},
        {"rescue", "", {"ant", "bee", "littlebeetle"}},
    };
    int number = 0;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::string(testCase.type) + "/" + testCase.rescueBug);
        const std::string name = "rescue" + std::to_string(number++);
        auto* current = QNEW cLevel();
        current->SetStringProperty("Type", testCase.type);
        current->SetStringProperty("RescueBug", testCase.rescueBug);
        game.AdoptLevel(current);
        cProfile profile;
        profile.Load(name.c_str());
        profile.CompleteLevel("somewhere_else", false);
        EXPECT_EQ(Names(profile.GetUnlockedBugs()).size(), 3u);
        profile.CompleteLevel("somewhere_else", true);
        EXPECT_EQ(Names(profile.GetUnlockedBugs()), testCase.bugs);
        EXPECT_EQ(ProfileText(name).find("UnlockBug \"\""), std::string::npos);
    }
    game.AdoptLevel(nullptr);
    // The level's properties are read from its store, without complaint.
    for (const std::string& line : ShownLines(game.GetConsole()))
    {
        EXPECT_NE(line.rfind("Level[LEVEL]: Warning", 0), 0u) << line;
    }
}

// Reset clears progress and totals but keeps the player's own settings.
TEST_F(cProfileTest, ResetKeepsTheNameVolumesCursorAndLastCompletedLevel)
{
    StartGame();
    cProfile profile;
    profile.Load("profile7");
    profile.SetStringProperty("PlayerName", "5 6");
    profile.SetProperty("SFXVolume", 0.25f);
    profile.SetProperty("MusicVolume", 0.5f);
    profile.SetProperty("CustomCursors", 0.0f);
    profile.SetProperty("TotalEssence", 300.0f);
    profile.SetProperty("PlayTime", 99.0f);
    profile.AddMedal(2, 3);
    profile.CompleteLevel("level_01", false);
    profile.SaveFile(true);
    profile.Reset();
    EXPECT_FALSE(profile.IsMissionInProgress());
    EXPECT_EQ(profile.GetStringProperty("PlayerName"), "5 6");
    EXPECT_EQ(profile.GetProperty("SFXVolume"), 0.25f);
    EXPECT_EQ(profile.GetProperty("MusicVolume"), 0.5f);
    EXPECT_EQ(profile.GetProperty("CustomCursors"), 0.0f);
    EXPECT_EQ(profile.GetLastCompletedLevel(), "level_01");
    EXPECT_EQ(profile.GetProperty("TotalEssence"), 0.0f);
    EXPECT_EQ(profile.GetProperty("PlayTime"), 0.0f);
    EXPECT_EQ(profile.GetMedal(2), 0);
    EXPECT_EQ(profile.GetCompletedLevels().GetCount() + profile.GetUnlockedLevels().GetCount() +
                  profile.GetUnlockedBugs().GetCount() + profile.GetNewLevels().GetCount(),
              0);
}

// A new profile, without a Reset of its own, is what a Reset leaves: no progress, totals or
// medals, and the registered defaults for the rest.
TEST_F(cProfileTest, ANewProfileIsAsAResetOne)
{
    StartGame();
    cProfile profile;
    EXPECT_FALSE(profile.IsMissionInProgress());
    for (const char* total : {"TotalEssence", "TotalWins", "TotalLosses", "TotalWinsMulti", "TotalLossesMulti",
                              "CurrentWinsMulti", "PlayTime"})
    {
        EXPECT_EQ(profile.GetProperty(total), 0.0f) << total;
    }
    EXPECT_EQ(profile.GetProperty("SFXVolume"), 1.0f);
    EXPECT_EQ(profile.GetProperty("CustomCursors"), 1.0f);
    for (int index = 0; index < cProfile::kMedalCount; ++index)
    {
        EXPECT_EQ(profile.GetMedal(index), 0) << index;
    }
    EXPECT_EQ(profile.GetCompletedLevels().GetCount() + profile.GetUnlockedLevels().GetCount() +
                  profile.GetUnlockedBugs().GetCount() + profile.GetNewLevels().GetCount(),
              0);
}

// A rewrite that fails at any stage keeps the old file, returns false and
// never claims to have saved.
TEST_F(cProfileTest, AFailedRewriteKeepsTheOldFileAndSaysSo)
{
    StartGame();
    cProfile profile;
    profile.Load("profile8");
    const std::string before = ProfileText("profile8");
    for (cSafeWriter::eStage failing : {cSafeWriter::eStage::Write, cSafeWriter::eStage::Rename})
    {
        cSafeWriter::SetFaultHook([failing](cSafeWriter::eStage stage, const std::string&) { return stage == failing; });
        profile.AddMedal(1, 1);
        EXPECT_FALSE(profile.SaveFile(true));
        cSafeWriter::SetFaultHook(nullptr);
        EXPECT_EQ(ProfileText("profile8"), before);
    }
    EXPECT_TRUE(ConsoleHas(game, "profile8[PROFILE]: Warning: Cannot save profile 'profile8'. The file was not written."));
    std::vector<std::string> shown = ShownLines(game.GetConsole());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "profile8[PROFILE]: Profile 'profile8' = '' saved."), 1);
    // The file system tells the user too.
    EXPECT_FALSE(Boxes().empty());
}
}  // namespace
