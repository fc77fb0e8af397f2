// The real mandibo tried as a new user of the level editor would: the scripted fake editor
// (tools/fake_editor) listens, the game starts on the editor fixture (tests/game/editor: its
// start script loads the hand-written world and turns edit mode on), and the client selects,
// creates through the world, asks for the screen and quits. The dump then holds the start,
// the tree, the properties, the type list and a 128 x 128 image; the game's output holds no
// contact warnings and no warning line twice. Every wait is on a condition (the socket
// file, a message, a process end) with generous bounds; the quit is the editor's "quit".
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "tests/support/cGameProcessTest.h"

namespace
{
constexpr int kProcessWait = 120000;  // ms; only a hang takes this long

class cMandiboEditorTest : public cGameProcessTest
{
protected:
    static std::string Fixture(const std::string& name)
    {
        return ReadTextFile(std::string(QORRIN_SOURCE_DIR) + "/tests/game/editor/" + name);
    }

    // The socket file appears once the client listens (false: it never did).
    bool WaitForSocket()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        struct stat status;
        while (::stat((folder / "editor.sock").c_str(), &status) != 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    struct cDumped
    {
        std::string number;
        std::string name;
        size_t size = 0;
    };

    // index.txt: "NNN NAME BYTES", the name possibly with spaces.
    std::vector<cDumped> ReadIndex()
    {
        std::vector<cDumped> entries;
        std::istringstream input(ReadTextFile(folder / "dump/index.txt"));
        for (std::string line; std::getline(input, line);)
        {
            size_t first = line.find(' ');
            size_t last = line.rfind(' ');
            if (first == std::string::npos || last <= first)
            {
                continue;
            }
            entries.push_back({line.substr(0, first), line.substr(first + 1, last - first - 1),
                               size_t(std::stoul(line.substr(last + 1)))});
        }
        return entries;
    }

    std::string Dumped(const cDumped& entry)
    {
        std::string file = entry.name;
        for (char& c : file)
        {
            c = c == ' ' ? '_' : c;
        }
        return ReadTextFile(folder / ("dump/" + entry.number + "-" + file + ".bin"));
    }
};

TEST_F(cMandiboEditorTest, TheClientSelectsCreatesAsksForTheScreenAndQuitsCleanly)
{
    MakeFolder(folder / "Data/Worlds");
    MakeFolder(folder / "dump");
    WriteTextFile(folder / "Data/scripts/initeditor.qsc", Fixture("initeditor.qsc"));
    WriteTextFile(folder / "Data/Worlds/editorworld.qsc", Fixture("editorworld.qsc"));
    WriteTextFile(folder / "client.txt", "wait start\n"
                                         "wait treedata\n"
                                         "send Editor/FunctionMode fm_create\n"
                                         "wait entitytypelist\n"
                                         "send Editor/SelectEntity Start1\n"
                                         "wait entityproperties\n"
                                         "send GameWorld/SpawnEntity Made1 WAYPOINT\n"
                                         "wait treedata\n"
                                         "send Editor/SelectEntity Made1\n"
                                         "wait entityproperties\n"
                                         "send Editor/GetScreen\n"
                                         "wait \"image 128 128\"\n"
                                         "send quit\n"
                                         "waitclose 120000\n");

    cChildProcess client;
    client.SetWorkingFolder(folder.Path());
    client.SetOutputFiles(folder / "client.out", folder / "client.err");
    ASSERT_TRUE(client.Start(QORRIN_FAKE_EDITOR_BINARY, {"--script", folder / "client.txt", "--dump", folder / "dump",
                                                         folder / "editor.sock"}));
    ASSERT_TRUE(WaitForSocket()) << ReadTextFile(folder / "client.err");

    cChildProcess game;
    Prepare(game, "game", folder / "AppData");
    ASSERT_TRUE(game.Start(MANDIBO_BINARY, {}));
    ASSERT_TRUE(client.Wait(kProcessWait)) << "the client did not end";
    EXPECT_EQ(client.GetExitCode(), 0) << ReadTextFile(folder / "client.err") << ReadTextFile(folder / "game.err");
    ASSERT_TRUE(game.Wait(kProcessWait)) << "the game did not end";
    const std::string errors = ReadTextFile(folder / "game.err");
    EXPECT_TRUE(game.ExitedNormally()) << "signal " << game.GetTermSignal() << "\n" << errors;
    EXPECT_EQ(game.GetExitCode(), 0) << errors;

    // What the client got, in order.
    std::vector<cDumped> index = ReadIndex();
    std::map<std::string, std::vector<std::string>> byName;
    for (const cDumped& entry : index)
    {
        byName[entry.name].push_back(Dumped(entry));
        EXPECT_EQ(byName[entry.name].back().size(), entry.size) << entry.name;
    }
    ASSERT_EQ(byName["start"].size(), 1u);
    ASSERT_FALSE(byName["treedata"].empty());
    // The last tree with markers (leaving the world at the end sends an empty one).
    std::string tree;
    for (const std::string& each : byName["treedata"])
    {
        tree = each.empty() ? tree : each;
    }
    for (const char* line : {"Level\r\n", "Start1\r\n", "Way1\r\n", "Sun\r\n", "Made1\r\n", "MainGrid\r\n"})
    {
        EXPECT_NE(tree.find(line), std::string::npos) << line << " in\n" << tree;
    }
    ASSERT_EQ(byName["entitytypelist"].size(), 1u);
    EXPECT_NE(byName["entitytypelist"][0].find("WAYPOINT\r\n"), std::string::npos);
    EXPECT_EQ(byName["entitytypelist"][0].find("GRID"), std::string::npos);
    ASSERT_GE(byName["entityproperties"].size(), 2u);
    EXPECT_EQ(byName["entityproperties"][0].rfind("Start1\r\nSTART\r\n", 0), 0u) << byName["entityproperties"][0];
    EXPECT_EQ(byName["entityproperties"][1].rfind("Made1\r\nWAYPOINT\r\n", 0), 0u) << byName["entityproperties"][1];
    EXPECT_FALSE(byName["materiallist"].empty());
    ASSERT_EQ(byName["image 128 128"].size(), 1u);
    EXPECT_EQ(byName["image 128 128"][0].size(), 65536u);

    // No flood: the helpers never reach a pair without a contact test, and no warning repeats.
    EXPECT_EQ(errors.find("TestContact not implemented"), std::string::npos);
    std::map<std::string, int> warnings;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("Warning") != std::string::npos)
        {
            EXPECT_EQ(++warnings[line], 1) << "repeated: " << line;
        }
    }
}
} // namespace

namespace
{
// The client alone, with no engine ever linking: each failing script line ends it with exit
// code 1 and an empty index; nothing here waits longer than the script's own 100 ms.
TEST_F(cMandiboEditorTest, TheClientFailsOnAMissedWaitAWrongCountOrAnUnknownLine)
{
    const char* scripts[] = {"wait start 100\n", "expect start 1\n", "jump start\n", "wait\n"};
    int run = 0;
    for (const char* script : scripts)
    {
        SCOPED_TRACE(script);
        const std::string dump = "dump" + std::to_string(run++);
        MakeFolder(folder / dump);
        WriteTextFile(folder / "alone.txt", script);
        cChildProcess client;
        client.SetOutputFiles(folder / "alone.out", folder / "alone.err");
        ASSERT_TRUE(client.Start(QORRIN_FAKE_EDITOR_BINARY, {"--script", folder / "alone.txt", "--dump", folder / dump,
                                                             folder / "alone.sock"}));
        ASSERT_TRUE(client.Wait(kProcessWait));
        EXPECT_TRUE(client.ExitedNormally());
        EXPECT_EQ(client.GetExitCode(), 1) << ReadTextFile(folder / "alone.err");
        EXPECT_EQ(ReadTextFile(folder / (dump + "/index.txt")), "");
    }
}
} // namespace
