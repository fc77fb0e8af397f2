// The configuration file and the high-score tables on a started game: where a
// score ranks, the exact bytes of "config.qsc" and their round trip through a
// fresh game, the volumes with and without a sound device, what each profile
// slot applies, the file's second run in a display reset, and failed rewrites
// that keep the old files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/core/cInterpreter.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cCursor.h"
#include "engine/platform/cDiskFolder.h"
#include "engine/platform/cSafeWriter.h"
#include "engine/platform/cSoundDevice.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/game/app/GameTestSupport.h"

namespace
{
struct cRow
{
    std::string player;
    float score;
    bool operator==(const cRow&) const = default;
};

std::vector<cRow> Rows(const cGame& game, const char* levelName)
{
    std::vector<cRow> rows;
    const auto* table = static_cast<const cGame::cHighScores*>(game.GetHighScores().Find(levelName));
    if (table == nullptr)
    {
        return rows;
    }
    for (int rank = 0; rank < cGame::cHighScores::kRows; ++rank)
    {
        rows.push_back({table->GetPlayer(rank).GetText(), table->GetScore(rank)});
    }
    return rows;
}

void PrintTo(const cRow& row, std::ostream* out)
{
    *out << "(" << row.player << ", " << row.score << ")";
}

// Restores the process-wide system cursor count a test changed.
class cCursorGuard
{
public:
    cCursorGuard() : count(cCursor::GetDisplayCount()) {}
    ~cCursorGuard()
    {
        while (cCursor::GetDisplayCount() < count)
        {
            cCursor::ShowCursor(true);
        }
        while (cCursor::GetDisplayCount() > count)
        {
            cCursor::ShowCursor(false);
        }
    }

private:
    int count;
};

class cConfigTest : public cGameTest
{
protected:
    std::string UserFile(const std::string& name) const
    {
        return ReadTextFile(folder / ("AppData/TovrelGames/Mandibo/" + name));
    }
    std::vector<std::string> UserFiles() const
    {
        std::vector<std::string> names;
        for (const cDiskEntry& entry : cDiskFolder::List((UserFolder() + "/*").c_str()))
        {
            names.push_back(entry.name);
        }
        return names;
    }
};

// Rows are kept best first; an equal score goes below the stored one, 0 is
// never placed, a score below all five is not placed, and a NaN, infinite or
// negative score is refused (its table still made).
TEST_F(cConfigTest, AScoreTakesTheRankBelowEveryScoreAtLeastAsHigh)
{
    cGame game;
    Prepare(game, false);
    game.Start();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        std::vector<float> before;
        float score;
        int rank;
        std::vector<float> after;
    } cases[] = {
        {{9, 7, 7, 5}, 7, 3, {9, 7, 7, 7, 5}},
        {{9, 7, 7, 5, 2}, 7, 3, {9, 7, 7, 7, 5}},
        {{}, 0, 5, {0, 0, 0, 0, 0}},
        {{}, 0.5f, 0, {0.5f, 0, 0, 0, 0}},
        {{9, 8, 7, 6, 5}, 4.5f, 5, {9, 8, 7, 6, 5}},
        {{9, 8, 7, 6, 5}, 5, 5, {9, 8, 7, 6, 5}},
        {{9, 8}, 10, 0, {10, 9, 8, 0, 0}},
        {{3}, nan, 5, {3, 0, 0, 0, 0}},
        {{3}, -1, 5, {3, 0, 0, 0, 0}},
        {{}, infinity, 5, {0, 0, 0, 0, 0}},
        // Kept as the file writes them, to three decimals.
        {{}, 0.0003f, 5, {0, 0, 0, 0, 0}},
        {{}, 2.0004f, 0, {2, 0, 0, 0, 0}},
        {{7}, 7.0002f, 1, {7, 7, 0, 0, 0}},
        {{}, 1.2346f, 0, {1.235f, 0, 0, 0, 0}},
    };
    int number = 0;
    for (const auto& testCase : cases)
    {
        const std::string levelName = "level_" + std::to_string(number++);
        SCOPED_TRACE(levelName);
        for (float score : testCase.before)
        {
            game.AddHighScore(levelName.c_str(), "old", score);
        }
        EXPECT_EQ(game.AddHighScore(levelName.c_str(), "new", testCase.score), testCase.rank);
        std::vector<cRow> rows = Rows(game, levelName.c_str());
        ASSERT_EQ(rows.size(), 5u);
        for (int rank = 0; rank < 5; ++rank)
        {
            EXPECT_EQ(rows[rank].score, testCase.after[rank]) << rank;
            const char* player = rank == testCase.rank ? "new" : (testCase.after[rank] > 0 ? "old" : "-");
            EXPECT_EQ(rows[rank].player, player) << rank;
        }
    }
    EXPECT_TRUE(ConsoleHas(game, "Game[GAME]: Warning: Cannot add high score nan for level 'level_7'. Score not allowed."));
    // Names that would break the file's lines make no table.
    EXPECT_EQ(game.AddHighScore("../x", "p", 5), 5);
    EXPECT_EQ(game.AddHighScore("two words", "p", 5), 5);
    EXPECT_EQ(game.AddHighScore("level_x", "a\"b", 5), 5);
    EXPECT_EQ(game.GetHighScores().GetCount(), 14);
    // The script line with its defaults makes the "null" table and places nothing.
    game.Execute("HighScore");
    EXPECT_EQ(Rows(game, "null"), (std::vector<cRow>(5, cRow{"-", 0})));
}

// The whole file, byte for byte; run into a fresh game and written again it
// comes out the same.
TEST_F(cConfigTest, TheFileHoldsDisplayScoresVolumesAndProfileAndRoundTrips)
{
    cSoundDevice device;
    device.OpenFake();
    std::string written;
    {
        cGame game;
        Prepare(game, false);
        game.SetSoundDevice(&device);
        game.Start();
        game.Execute("screensize 640 480");
        game.Execute("fullscreen 0");
        game.AddHighScore("level_02", "5 6", 120.25f);
        game.AddHighScore("level_01", "7", 3.5f);
        game.AddHighScore("level_01", "8", 9.0f);
        game.SetProfile(0, "profile1");
        ASSERT_TRUE(game.WriteConfig());
        written = UserFile("config.qsc");
        EXPECT_EQ(written, "screensize 640 480\r\n"
                           "fullscreen 0\r\n"
                           "customcursors 1\r\n"
                           "HighScore level_01 \"8\" 9.000\r\n"
                           "HighScore level_01 \"7\" 3.500\r\n"
                           "HighScore level_01 \"-\" 0.000\r\n"
                           "HighScore level_01 \"-\" 0.000\r\n"
                           "HighScore level_01 \"-\" 0.000\r\n"
                           "HighScore level_02 \"5 6\" 120.250\r\n"
                           "HighScore level_02 \"-\" 0.000\r\n"
                           "HighScore level_02 \"-\" 0.000\r\n"
                           "HighScore level_02 \"-\" 0.000\r\n"
                           "HighScore level_02 \"-\" 0.000\r\n"
                           "SFXVolume 1.00\r\n"
                           "MusicVolume 0.80\r\n"
                           "LastProfile profile1\r\n");
    }
    cGame game;
    Prepare(game, false);
    game.SetSoundDevice(&device);
    game.Start();
    ASSERT_NE(game.GetProfile(0), nullptr);
    EXPECT_EQ(game.GetProfile(0)->GetFileName(), "profile1");
    EXPECT_EQ(UserFile("config.qsc"), written);
    ASSERT_TRUE(game.WriteConfig());
    EXPECT_EQ(UserFile("config.qsc"), written);
    EXPECT_EQ(game.GetHighScores().GetCount(), 2);
}

TEST_F(cConfigTest, AHandWrittenLastProfileAboveTheScoresLoadsOnlyOnceTheWholeFileHasRun)
{
    MakeUserFolder();
    WriteScript("AppData/TovrelGames/Mandibo/profile1.qsc", {});
    WriteConfig({"LastProfile profile1", "HighScore level_01 \"Ann\" 42.000", "HighScore level_02 \"Bo\" 7.500",
                 "screensize 640 480"});
    cGame game;
    Prepare(game, false);
    game.Start();
    ASSERT_NE(game.GetProfile(0), nullptr);
    EXPECT_EQ(game.GetProfile(0)->GetFileName(), "profile1");
    EXPECT_EQ(game.GetHighScores().GetCount(), 2);
    // The rewrite the profile made holds every line the file had, its own last.
    const std::string written = UserFile("config.qsc");
    EXPECT_EQ(written.rfind("screensize 640 480\r\n", 0), 0u) << written;
    EXPECT_NE(written.find("HighScore level_01 \"Ann\" 42.000\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("HighScore level_02 \"Bo\" 7.500\r\n"), std::string::npos) << written;
    EXPECT_TRUE(written.ends_with("\r\nLastProfile profile1\r\n")) << written;
    // Typed later, the line acts at once.
    WriteScript("AppData/TovrelGames/Mandibo/profile2.qsc", {});
    game.Execute("LastProfile profile2");
    ASSERT_NE(game.GetProfile(0), nullptr);
    EXPECT_EQ(game.GetProfile(0)->GetFileName(), "profile2");
}

TEST_F(cConfigTest, WithoutAProfileInSlotZeroNoLastProfileLineAndNoProfileFile)
{
    cGame game;
    Prepare(game, false);
    game.Start();
    ASSERT_TRUE(game.WriteConfig());
    EXPECT_EQ(UserFile("config.qsc"), "screensize 0 0\r\nfullscreen 1\r\ncustomcursors 1\r\n"
                                      "SFXVolume 1.00\r\nMusicVolume 0.60\r\n");
    EXPECT_EQ(UserFiles(), (std::vector<std::string>{"config.qsc"}));
}

// A configured size no window can have was written back otherwise than it was read
// ("screensize 100000 -5" as "screensize 100000 0"): the size read is the size written, and
// the written file, run again, writes itself.
TEST_F(cConfigTest, AScreenSizeIsWrittenBackAsItWasReadAndThatReadsBackTheSame)
{
    const struct
    {
        const char* line;
        const char* written;
    } cases[] = {
        {"screensize 100000 -5", "screensize 0 0\r\n"},
        {"screensize 100000 600", "screensize 16384 600\r\n"},
        {"screensize 1e30 1e30", "screensize 16384 16384\r\n"},
        {"screensize 800.9 600.9", "screensize 800 600\r\n"},
    };
    MakeUserFolder();
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.line);
        WriteConfig({testCase.line});
        std::string written;
        for (int run = 0; run < 2; ++run)
        {
            cGame game;
            Prepare(game, false);
            game.Start();
            ASSERT_TRUE(game.WriteConfig());
            const std::string config = UserFile("config.qsc");
            EXPECT_EQ(config.rfind(testCase.written, 0), 0u) << config;
            EXPECT_EQ(cString(testCase.written), "screensize " + cString::FromInt(game.width) + " " +
                                                     cString::FromInt(game.height) + "\r\n");
            if (run == 1)
            {
                EXPECT_EQ(config, written);
            }
            written = config;
        }
    }
}

// A configuration's volume that is no number ("nan") was read as 0 and written back as 0.00,
// muting the game for good: it reads as the engine's own volume, and the file is written so.
TEST_F(cConfigTest, AVolumeThatIsNoNumberIsWrittenBackAsTheEnginesOwn)
{
    cSoundDevice device;
    device.OpenFake();
    MakeUserFolder();
    WriteConfig({"SFXVolume nan", "MusicVolume nan"});
    cGame game;
    Prepare(game, false);
    game.SetSoundDevice(&device);
    game.Start();
    EXPECT_FLOAT_EQ(game.GetSoundManager()->GetSoundVolume(), cQorrin::kDefaultEffectsVolume);
    EXPECT_FLOAT_EQ(game.GetSoundManager()->GetMusicVolume(), cQorrin::kDefaultMusicVolume);
    ASSERT_TRUE(game.WriteConfig());
    const std::string config = UserFile("config.qsc");
    EXPECT_NE(config.find("\r\nSFXVolume 1.00\r\nMusicVolume 0.60\r\n"), std::string::npos) << config;
}

// Without a sound device the manager still reads back what was set last: the
// file and the profile keep the player's volumes instead of 0.
TEST_F(cConfigTest, WithoutASoundDeviceTheLastSetVolumesAreWritten)
{
    cSoundDevice silent;  // never opened: no output
    cGame game;
    Prepare(game, false);
    game.SetSoundDevice(&silent);
    game.Start();
    ASSERT_TRUE(game.GetSoundManager()->HasNoDevice());
    game.SetProfile(0, "profile1");
    game.Execute("SFXVolume 0.3");
    game.Execute("MusicVolume 0.6");
    ASSERT_TRUE(game.WriteConfig());
    std::string config = UserFile("config.qsc");
    EXPECT_NE(config.find("\r\nSFXVolume 0.30\r\nMusicVolume 0.60\r\n"), std::string::npos) << config;
    std::string profile = UserFile("profile1.qsc");
    EXPECT_NE(profile.find("sp \"SFXVolume\" 0.3000000119\r\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("sp \"MusicVolume\" 0.6000000238\r\n"), std::string::npos) << profile;
}

// Either slot rewrites the configuration with slot 0's profile and saves slot 0;
// only slot 0's volumes and cursor setting take effect.
TEST_F(cConfigTest, OnlySlotZeroAppliesItsSettingsAndEitherSlotRewritesTheFile)
{
    cCursorGuard cursor;
    cSoundDevice device;
    device.OpenFake();
    MakeUserFolder();
    WriteScript("AppData/TovrelGames/Mandibo/profile2.qsc",
                {"sp \"SFXVolume\" 0.1", "sp \"MusicVolume\" 0.2", "sp \"CustomCursors\" 0"});
    cGame game;
    Prepare(game, false);
    game.SetSoundDevice(&device);
    game.Start();
    cSoundManager* sound = game.GetSoundManager();
    game.SetProfile(0, "profile1");
    sound->SetSoundVolume(0.5f);
    ::unlink((UserFolder() + "/profile1.qsc").c_str());

    game.SetProfile(1, "profile2");
    ASSERT_NE(game.GetProfile(1), nullptr);
    EXPECT_EQ(game.GetProfile(1)->GetFileName(), "profile2");
    EXPECT_FLOAT_EQ(sound->GetSoundVolume(), 0.5f);
    EXPECT_TRUE(game.customCursors);
    EXPECT_TRUE(UserFile("config.qsc").ends_with("\r\nLastProfile profile1\r\n"));
    EXPECT_NE(UserFile("profile1.qsc").find("sp \"SFXVolume\" 0.5000000000\r\n"), std::string::npos);

    const int hiddenCount = -1;
    while (cCursor::GetDisplayCount() > hiddenCount)
    {
        cCursor::ShowCursor(false);
    }
    game.SetProfile(0, "profile2");
    EXPECT_FLOAT_EQ(sound->GetSoundVolume(), 0.1f);
    EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 0.2f);
    EXPECT_FALSE(game.customCursors);
    EXPECT_EQ(cCursor::GetDisplayCount(), 0);
    std::string config = UserFile("config.qsc");
    EXPECT_NE(config.find("customcursors 0\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("SFXVolume 0.10\r\nMusicVolume 0.20\r\nLastProfile profile2\r\n"), std::string::npos)
        << config;

    // Back to a profile with custom cursors: the system pointer is hidden again.
    game.SetProfile(0, "profile1");
    EXPECT_TRUE(game.customCursors);
    EXPECT_EQ(cCursor::GetDisplayCount(), -1);
}

// A damaged profile's volumes never reach the mixer as they are.
TEST_F(cConfigTest, AProfilesVolumesAreKeptWithinZeroToOne)
{
    cSoundDevice device;
    device.OpenFake();
    MakeUserFolder();
    const struct
    {
        const char* effects;
        const char* music;
        float appliedEffects;
        float appliedMusic;
    } cases[] = {
        {"5", "-2", 1.0f, 0.0f},
        {"-0.5", "0.5", 0.0f, 0.5f},
        {"0.25", "1e30", 0.25f, 1.0f},
    };
    cGame game;
    Prepare(game, false);
    game.SetSoundDevice(&device);
    game.Start();
    int number = 0;
    for (const auto& testCase : cases)
    {
        const std::string name = "profile" + std::to_string(++number);
        SCOPED_TRACE(name);
        WriteScript("AppData/TovrelGames/Mandibo/" + name + ".qsc",
                    {std::string("sp \"SFXVolume\" ") + testCase.effects,
                     std::string("sp \"MusicVolume\" ") + testCase.music});
        game.SetProfile(0, name.c_str());
        EXPECT_FLOAT_EQ(game.GetSoundManager()->GetSoundVolume(), testCase.appliedEffects);
        EXPECT_FLOAT_EQ(game.GetSoundManager()->GetMusicVolume(), testCase.appliedMusic);
    }
}

TEST_F(cConfigTest, AScoreForTheProfileTakesTheCurrentLevelAndThePlayerName)
{
    cGame game;
    Prepare(game, false);
    game.Start();
    EXPECT_EQ(game.AddHighScoreForProfile(5.0f), 5);
    game.SetProfile(0, "profile1");
    game.GetProfile(0)->SetStringProperty("PlayerName", "3 4");
    MakeFolder(folder / "Data/Scripts");
    MakeFolder(folder / "Data/Scripts/Levels");
    WriteScript("Data/Scripts/Levels/challenge_02.qsc", {"sp \"Type\" \"challenge\""});
    auto* current = QNEW cLevel();
    current->Load("challenge_02", false);
    game.AdoptLevel(current);
    EXPECT_EQ(game.AddHighScoreForProfile(5.0f), 0);
    EXPECT_EQ(Rows(game, "challenge_02")[0], (cRow{"3 4", 5.0f}));
}

// The file runs again in every display reset, after the tables and slots were
// deleted, whatever module the console was left in: the same tables without
// duplicate rows, slot 0 loaded again, the same file written.
TEST_F(cConfigTest, ADisplayResetRebuildsTheSameTablesAndSlot)
{
    cGame game;
    Prepare(game);
    game.Start();
    // Windowed: each reset makes one display.
    game.Execute("fullscreen 0");
    game.AddHighScore("level_01", "1", 30.0f);
    game.AddHighScore("level_01", "2", 20.0f);
    game.AddHighScore("level_02", "3", 10.0f);
    game.SetProfile(0, "profile1");
    const std::string written = UserFile("config.qsc");
    const std::vector<cRow> first = Rows(game, "level_01");
    game.GetInterpreter()->SetCurrentModule(game.GetWorld());
    for (int reset = 1; reset <= 2; ++reset)
    {
        SCOPED_TRACE(reset);
        game.resetPending = true;
        Tick(game, 10);
        ASSERT_EQ(display.created, reset + 1);
        EXPECT_EQ(game.GetHighScores().GetCount(), 2);
        EXPECT_EQ(Rows(game, "level_01"), first);
        EXPECT_EQ(Rows(game, "level_02")[0], (cRow{"3", 10.0f}));
        EXPECT_EQ(Rows(game, "level_02")[1], (cRow{"-", 0.0f}));
        ASSERT_NE(game.GetProfile(0), nullptr);
        EXPECT_EQ(game.GetProfile(0)->GetFileName(), "profile1");
        EXPECT_EQ(UserFile("config.qsc"), written);
    }
}

// A full disk at the write or at the rename: both files stay as they were,
// false comes back, nothing claims to be saved.
TEST_F(cConfigTest, AFailedRewriteKeepsBothFilesAndReturnsFalse)
{
    cGame game;
    Prepare(game, false);
    game.Start();
    game.SetProfile(0, "profile1");
    const std::string config = UserFile("config.qsc");
    const std::string profile = UserFile("profile1.qsc");
    game.AddHighScore("level_01", "1", 30.0f);
    game.Execute("fullscreen 0");
    for (cSafeWriter::eStage failing : {cSafeWriter::eStage::Write, cSafeWriter::eStage::Rename})
    {
        const size_t linesBefore = ShownLines(game.GetConsole()).size();
        cSafeWriter::SetFaultHook([failing](cSafeWriter::eStage stage, const std::string&) { return stage == failing; });
        EXPECT_FALSE(game.WriteConfig());
        cSafeWriter::SetFaultHook(nullptr);
        EXPECT_EQ(UserFile("config.qsc"), config);
        EXPECT_EQ(UserFile("profile1.qsc"), profile);
        std::vector<std::string> shown = ShownLines(game.GetConsole());
        std::vector<std::string> added(shown.begin() + long(linesBefore), shown.end());
        EXPECT_NE(std::find(added.begin(), added.end(),
                            "Game[GAME]: Warning: Cannot save configuration 'config.qsc'. The file was not written."),
                  added.end());
        for (const std::string& line : added)
        {
            EXPECT_FALSE(line.ends_with("saved.")) << line;
        }
    }
    EXPECT_FALSE(Boxes().empty());
    EXPECT_TRUE(game.WriteConfig());
    EXPECT_NE(UserFile("config.qsc"), config);
}
}  // namespace

namespace
{
// What the HUD asks of the profile slots and the menu through the game context: the player
// names (empty for a slot without a profile), the hero unlocked in slot 0's profile, a page.
TEST_F(cConfigTest, TheGameContextNamesProfilesUnlocksInTheFirstAndShowsMenuPages)
{
    MakeUserFolder();
    WriteScript("AppData/TovrelGames/Mandibo/profile1.qsc", {"sp \"PlayerName\" \"Ada\""});
    cGame game;
    Prepare(game, false);
    game.Start();
    cGameContext& context = game;
    EXPECT_EQ(context.GetPlayerName(0), "");
    context.UnlockBugInFirstProfile("mantis");  // no profile: nothing to unlock in
    game.SetProfile(0, "profile1");
    ASSERT_NE(game.GetProfile(0), nullptr);
    EXPECT_EQ(context.GetPlayerName(0), "Ada");
    EXPECT_EQ(context.GetPlayerName(1), "");
    EXPECT_EQ(context.GetPlayerName(7), "");
    context.UnlockBugInFirstProfile("mantis");
    EXPECT_NE(game.GetProfile(0)->GetUnlockedBugs().Find("mantis"), nullptr);
    context.ShowMenuPage(cGameContext::kMenuResultsPage);
    EXPECT_EQ(game.GetMenu()->GetPage(), cMenuInterface::kResultsPage);
}
}  // namespace
