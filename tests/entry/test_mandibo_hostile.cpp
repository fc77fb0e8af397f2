// Hostile content stays contained, through the real program: a work folder holds the shipped
// content (its folders linked in) and, beside it, content written to break the game: a level
// whose world is missing, a world naming a model, a sound and a class that do not exist, a level
// with texts and music that do not exist, bug classes with zero and negative health, speed,
// radius and prices sent into battle by the level and bought by the player, a card whose button
// texture does not exist, a level script that runs a file running itself ten times over and one
// that sends 20,000 bugs at once, a world whose entity names collide or are empty, a world of
// 100,000 entities, a profile that unlocks bugs and levels that do not exist, and a profile and
// configuration holding numbers and names no play makes. Driven over the editor link, the game must say what it
// could not load, load what it can, answer the next line, and end cleanly when told to quit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cGameProcessTest.h"

namespace
{
namespace fs = std::filesystem;

struct cHostileCase
{
    const char* name;
    // The files written beside the shipped content: (path below the work folder, lines).
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    // Lines the editor sends once the game has started.
    std::vector<std::string> lines;
    // Pieces of the logged lines that say what could not be loaded, each in some line.
    std::vector<std::string> logged;
    // A line the game logs once the content is in play ("Battle begins."), or none.
    const char* inPlay = "";
};

void PrintTo(const cHostileCase& hostile, std::ostream* out)
{
    *out << hostile.name;
}

std::vector<std::string> HugeWorld()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 100000; ++i)
    {
        lines.push_back("SpawnEntity \"w" + std::to_string(i) + "\" \"WAYPOINT\"");
    }
    return lines;
}

// The shipped first mission's settings (its property lines), then the given lines: the
// mission's own waves and script are left out, so what the given lines send comes at once.
std::vector<std::string> OnTheFirstMission(const std::vector<std::string>& extra)
{
    std::vector<std::string> lines;
    std::istringstream shipped(ReadTextFile(std::string(QORRIN_SOURCE_DIR) + "/Data/Scripts/Levels/level_01.qsc"));
    for (std::string line; std::getline(shipped, line);)
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        if (line.rfind("sp ", 0) == 0)
        {
            lines.push_back(line);
        }
    }
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

// A shipped world's lines, then the given ones.
std::vector<std::string> ShippedWorldThen(const char* world, const std::vector<std::string>& extra)
{
    std::vector<std::string> lines;
    std::istringstream shipped(ReadTextFile(std::string(QORRIN_SOURCE_DIR) + "/Data/Worlds/" + world + ".qsc"));
    for (std::string line; std::getline(shipped, line);)
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        lines.push_back(line);
    }
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

std::vector<cHostileCase> HostileCases()
{
    return {
        {"LevelWithoutItsWorld",
         {{"Data/Scripts/Levels/hostile.qsc", {"sp \"World\" \"no_such_world\"", "sp \"Type\" \"battle\""}}},
         {"LoadLevel hostile"},
         {"no_such_world"}},
        {"WorldWithMissingModelSoundAndClass",
         {{"Data/Worlds/hostile.qsc",
           {"sp \"AmbientSfx\" \"sfx/no_such_sound\"", "SpawnEntity \"thing\" \"STATIC\"",
            "SpawnEntity \"ghost\" \"NO_SUCH_CLASS\"", "> \"thing\"", "\tsp \"Model\" \"Props/no_such_model\"", "\t<"}}},
         {"LoadWorld hostile"},
         {"no_such_model", "no_such_sound", "NO_SUCH_CLASS"}},
        {"LevelWithMissingTextsMusicAndBugClass",
         {{"Data/Scripts/Levels/hostile.qsc",
           OnTheFirstMission({"sp \"NameText\" \"NO_SUCH_TEXT\"", "sp \"Music\" \"no_such_music\"",
                              "addhint \"NO_SUCH_HINT\"", "BugSetup 0 no_such_bug 3", "SetLanes 0 0",
                              "setflow 0 100 100 100", "Script \"sendenemy no_such_bug 1\""})}},
         {"LoadLevel hostile"},
         {"no_such_bug", "NO_SUCH_TEXT"},
         "Battle begins."},
        {"BugClassWithNonsenseValues",
         {{"Data/Scripts/Bugs/badbug.qsc",
           {"sp \"InitialHealth\" 0", "sp \"Speed\" -25", "sp \"Radius\" -4", "sp \"Mass\" 0",
            "sp \"MeleeDamage\" -10", "sp \"MeleeDistance\" -2", "sp \"Acceleration\" 0"}},
          {"Data/Scripts/BugInfos/badbug.qsc", {"sp \"Price\" -50", "sp \"ReloadTime\" -3"}},
          {"Data/Scripts/Levels/hostile.qsc",
           OnTheFirstMission({"BugSetup 0 badbug 3", "SetLanes 0 0", "SetLanes 0 1", "setflow 0 100 100 100",
                              "Script \"sendenemy badbug 0\"", "Script \"sendenemy badbug 1\""})}},
         {"LoadLevel hostile"},
         {"Cannot set speed of bug 'badbug", "has no health above 0", "Cannot set radius of bug 'badbug"},
         "Battle begins."},
        {"BugClassWithZeroValuesBoughtByThePlayer",
         {{"Data/Scripts/Bugs/zerobug.qsc",
           {"sp \"InitialHealth\" -20", "sp \"Speed\" 0", "sp \"Radius\" 0", "sp \"Mass\" -1"}},
          {"Data/Scripts/BugInfos/zerobug.qsc", {"sp \"Price\" 0", "sp \"ReloadTime\" 0"}},
          {"Data/Scripts/BugInfos/badbug.qsc", {"sp \"Price\" -50", "sp \"ReloadTime\" -3"}},
          {"Data/Scripts/Bugs/badbug.qsc", {"sp \"Speed\" -25", "sp \"Radius\" -4"}},
          {"Data/Scripts/Levels/hostile.qsc",
           OnTheFirstMission({"BugSetup 0 zerobug 3", "SetLanes 0 0", "setflow 0 100 100 100",
                              "Script \"sendenemy zerobug 0\"", "Script \"sendplayer zerobug 0\"",
                              "Script \"sendplayer badbug 0\""})},
          {"AppData/TovrelGames/Mandibo/profile0.qsc",
           {"UnlockBug \"ant\"", "UnlockBug \"zerobug\"", "UnlockBug \"badbug\"", "sp \"PlayerName\" \"Mira\""}},
          {"AppData/TovrelGames/Mandibo/config.qsc", {"LastProfile profile0"}}},
         {"LoadLevel hostile"},
         {"Bug 'zerobug' has no health above 0", "Bug 'zerobug' has speed 0",
          "Bug type 'badbug' has a price below 0", "Cannot set speed of bug 'badbug"},
         "Battle begins."},
        {"CardWithAMissingButtonTexture",
         {{"Data/Scripts/BugInfos/texbug.qsc", {"sp \"Price\" 10", "sp \"ButtonImage\" \"GUI/no_such_texture\""}},
          {"Data/Scripts/Bugs/texbug.qsc", {"sp \"Speed\" 20"}},
          {"AppData/TovrelGames/Mandibo/profile0.qsc",
           {"UnlockBug \"ant\"", "UnlockBug \"texbug\"", "sp \"PlayerName\" \"Mira\""}},
          {"AppData/TovrelGames/Mandibo/config.qsc", {"LastProfile profile0"}}},
         {"LoadLevel level_01"},
         {"no_such_texture"},
         "Battle begins."},
        {"LevelScriptThatRunsItselfForEver",
         {{"Data/Scripts/fan.qsc", std::vector<std::string>(10, "run Scripts/fan")},
          {"Data/Scripts/Levels/hostile.qsc", OnTheFirstMission({"Script \"run Scripts/fan\""})}},
         {"LoadLevel hostile"},
         {"Maximum file depth exceeded"},
         "Battle begins."},
        // The world makes a taken name unique; an empty name is kept. A second gate of a side's
        // lane stands at the world's middle, where the level sends bugs from.
        {"WorldWhoseNamesCollideOrAreEmpty",
         {{"Data/Worlds/hostile.qsc",
           ShippedWorldThen("meadow_01",
                            {"SpawnEntity \"flower_01\" \"FLOWER\"", "SpawnEntity \"gate_0_0\" \"STATIC\"",
                             "SpawnEntity \"gate_1_0\" \"START\"", "SpawnEntity \"\" \"FLOWER\"",
                             "SpawnEntity \"\" \"START\"", "> \"\"", "\tsp \"SideID\" 0", "\tsp \"Index\" 0",
                             "\t<", "SpawnEntity \"Light\" \"LIGHT\"", "SpawnEntity \"\" \"WAYPOINT\"",
                             "SpawnEntity \"\" \"WAYPOINT\""})},
          {"Data/Scripts/Levels/hostile.qsc",
           OnTheFirstMission({"sp \"World\" \"hostile\"", "BugSetup 0 ant 3", "SetLanes 0 0", "SetLanes 0 1",
                              "setflow 0 100 100 100", "Script \"sendenemy ant 0\"", "Script \"sendplayer ant 0\"",
                              "Script \"sendenemy ant 1\"", "Script \"sendplayer ant 1\""})}},
         {"LoadLevel hostile"},
         {},
         "Battle begins."},
        {"LevelScriptSendingTwentyThousandBugs",
         {{"Data/Scripts/many.qsc", std::vector<std::string>(20000, "sendenemy ant 0")},
          {"Data/Scripts/Levels/hostile.qsc", OnTheFirstMission({"Script \"run Scripts/many\""})}},
         {"LoadLevel hostile"},
         {"the most a script sends to"},
         "Battle begins."},
        {"WorldOfAHundredThousandEntities",
         {{"Data/Worlds/hostile.qsc", HugeWorld()}},
         {"LoadWorld hostile"},
         {"the most it takes"}},
        {"ProfileThatUnlocksUnknownNames",
         {{"AppData/TovrelGames/Mandibo/profile0.qsc",
           {"UnlockBug \"no_such_bug\"", "UnlockLevel \"no_such_level\"", "CompleteLevel \"no_such_level\"",
            "UnlockBug \"ant\"", "sp \"PlayerName\" \"Mira\""}},
          {"AppData/TovrelGames/Mandibo/config.qsc", {"LastProfile profile0"}}},
         {"LoadLevel level_01"},
         {"no_such_bug", "no_such_level"},
         "Battle begins."},
        // Volumes that are no numbers read as the engine's own, not as 0 (a muted game).
        {"ProfileWhoseVolumesAreNoNumbers",
         {{"AppData/TovrelGames/Mandibo/profile0.qsc",
           {"UnlockBug \"ant\"", "sp \"PlayerName\" \"Mira\"", "sp \"SFXVolume\" nan", "sp \"MusicVolume\" loud"}},
          {"AppData/TovrelGames/Mandibo/config.qsc", {"LastProfile profile0"}}},
         {"LoadLevel level_01"},
         {"Cannot set the effects volume to 'nan'. It is no number; it reads as 1.00.",
          "Cannot set the music volume to 'loud'. It is no number; it reads as 0.60."},
         "Battle begins."},
        // Numbers no play makes, a name of 30,000 letters, bytes that are not UTF-8, keys given
        // twice, and a configuration of the same kind: read, kept within bounds, and played on.
        {"ProfileAndConfigurationWithNumbersAndNamesNoPlayMakes",
         {{"AppData/TovrelGames/Mandibo/profile0.qsc",
           {"MissionInProgress 1e30", "UnlockBug \"ant\"", "UnlockBug \"ant\"", "UnlockLevel \"level_01\"",
            "AddMedal 3 -5", "AddMedal 2 1e30", "AddMedal 99 4", "AddMedal -1 2",
            "sp \"PlayerName\" \"" + std::string(30000, 'N') + "\"", "sp \"PlayerName\" \"A\xff\xfe\xc3(\x1b[31m\"",
            "sp \"TotalEssence\" 1e39", "sp \"TotalWins\" -7", "sp \"PlayTime\" -1e39", "sp \"SFXVolume\" 1e39",
            "sp \"MusicVolume\" -1e39", "sp \"CurrentWinsMulti\" 5e9"}},
          {"AppData/TovrelGames/Mandibo/config.qsc",
           {"screensize 100000 -5", "fullscreen 1e39", "HighScore level_01 \"" + std::string(30000, 'x') + "\" 1e39",
            "HighScore level_01 \"y\xff\" -4", "SFXVolume 1e39", "MusicVolume -1e39", "MusicVolume nan",
            "LastProfile profile0",
            "LastProfile profile0"}}},
         {"LoadLevel level_01"},
         {"holds quotes or control bytes", "Cannot add high score inf", "Cannot add high score -4.000",
          "holds TotalWins -7.00, which no play makes", "holds PlayTime -inf", "holds medal 3 won -5 times",
          "Screen size 100000 x -5 is not one a window can have. It reads as 0 x 0.",
          "Cannot set the effects volume to inf.", "Cannot set the music volume to -inf.",
          "Cannot set the music volume to 'nan'. It is no number; it reads as 0.60."},
         "Battle begins."},
    };
}

class cHostileContentTest : public cGameProcessTest, public ::testing::WithParamInterface<cHostileCase>
{
protected:
    void SetUp() override
    {
        cGameProcessTest::SetUp();
        // The shipped content, its folders linked in; the scripts' folder is the work folder's own.
        const fs::path shipped = fs::path(QORRIN_SOURCE_DIR) / "Data";
        const fs::path data = fs::path(folder.Path()) / "Data";
        fs::remove(data / "scripts");
        for (const char* part : {"Models", "Textures", "Materials", "FontMetrics", "Audio"})
        {
            fs::create_directory_symlink(shipped / part, data / part);
        }
        fs::create_directories(data / "Scripts/Levels");
        fs::create_directories(data / "Scripts/Bugs");
        fs::create_directories(data / "Worlds");
        fs::create_directories(fs::path(folder.Path()) / "AppData/TovrelGames/Mandibo");
        fs::create_directories(data / "Scripts/BugInfos");
        for (const char* file : {"lang0.qln", "lang0_chars.qsc"})
        {
            fs::create_symlink(shipped / "Scripts" / file, data / "Scripts" / file);
        }
        // Folders a case writes into hold links to the shipped files, never a link to the folder.
        LinkFiles(shipped / "Scripts/Bugs", data / "Scripts/Bugs");
        LinkFiles(shipped / "Scripts/BugInfos", data / "Scripts/BugInfos");
        LinkFiles(shipped / "Scripts/Levels", data / "Scripts/Levels");
        LinkFiles(shipped / "Worlds", data / "Worlds");
        WriteScript("Data/Scripts/initeditor.qsc", {"echo ready"});
    }

    static void LinkFiles(const fs::path& from, const fs::path& to)
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
        {
            fs::create_symlink(entry.path(), to / entry.path().filename());
        }
    }

    // The console lines until one holds the text (all of them when it never comes).
    std::vector<std::string> LinesUntilOneHolds(const std::string& text, int waitMs = kWait)
    {
        std::vector<std::string> lines;
        cFakeEditor::cMessage message;
        while (editor.WaitForMessage(message, waitMs))
        {
            if (message.name != "consoleoutput")
            {
                continue;
            }
            lines.push_back(message.data);
            if (message.data.find(text) != std::string::npos)
            {
                break;
            }
        }
        return lines;
    }

    // The lines logged until the game answers again: the link drops lines while a load is
    // queued, so the question is asked again every second until an answer comes.
    std::vector<std::string> LinesUntilItAnswers()
    {
        std::vector<std::string> lines;
        for (int asked = 0; asked < kWait / 1000; ++asked)
        {
            const std::string ping = "answer-" + std::to_string(asked);
            if (!editor.SendLine("echo " + ping))
            {
                break;
            }
            std::vector<std::string> more = LinesUntilOneHolds(ping, 1000);
            lines.insert(lines.end(), more.begin(), more.end());
            if (!more.empty() && more.back() == ping)
            {
                return lines;
            }
        }
        ADD_FAILURE() << "the game no longer answers\n" << ReadTextFile(folder / "game.err");
        return lines;
    }
};

// The lines after the start, one a line, for a failure's message.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
    {
        joined += line + "\n";
    }
    return joined;
}

TEST_P(cHostileContentTest, TheGameSaysWhatItCouldNotLoadAndGoesOn)
{
    const cHostileCase& hostile = GetParam();
    for (const auto& [path, lines] : hostile.files)
    {
        fs::remove(fs::path(folder.Path()) / path);  // a shipped file of that name is linked in
        WriteScript(path, lines);
    }
    ASSERT_TRUE(editor.Start());
    cChildProcess game;
    Prepare(game, "game", folder / "AppData");
    ASSERT_TRUE(game.Start(MANDIBO_BINARY, {}));
    // What the start-up logged counts too: the profiles are read before the start script runs.
    std::vector<std::string> logged = LinesUntilOneHolds("ready");
    for (const std::string& line : hostile.lines)
    {
        ASSERT_TRUE(editor.SendLine(line));
    }
    std::vector<std::string> answered = LinesUntilItAnswers();
    logged.insert(logged.end(), answered.begin(), answered.end());
    if (hostile.inPlay[0] != '\0')
    {
        std::vector<std::string> more = LinesUntilOneHolds(hostile.inPlay);
        ASSERT_FALSE(more.empty() || more.back().find(hostile.inPlay) == std::string::npos)
            << "never '" << hostile.inPlay << "':\n" << Joined(logged) << Joined(more);
        logged.insert(logged.end(), more.begin(), more.end());
    }
    // A few seconds of frames on, it still answers.
    ::usleep(2000000);
    std::vector<std::string> later = LinesUntilItAnswers();
    logged.insert(logged.end(), later.begin(), later.end());
    for (const std::string& piece : hostile.logged)
    {
        auto holds = [&](const std::string& line) { return line.find(piece) != std::string::npos; };
        if (!std::any_of(logged.begin(), logged.end(), holds))
        {
            // Not yet, perhaps: a sound is tried when a channel is free, a class when it is read.
            std::vector<std::string> more = LinesUntilOneHolds(piece);
            logged.insert(logged.end(), more.begin(), more.end());
        }
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), holds))
            << "nothing logged about '" << piece << "' in:\n" << Joined(logged);

    }
    ASSERT_TRUE(editor.SendLine("quit"));
    ExpectCleanExit(game);
}

INSTANTIATE_TEST_SUITE_P(Content, cHostileContentTest, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<cHostileCase>& info) { return std::string(info.param.name); });
}  // namespace
