#pragma once
// A fixture for end-to-end runs of the real program: a scratch working folder
// with "Data/scripts", the user-data folder "AppData" and a private runtime
// folder, a fake editor on the folder's "editor.sock", and the steps the runs
// share: writing scripts, starting the program as the runs start it, reading
// its console lines as the editor gets them, and expecting a clean exit.
// Waits are generous (kWait). The games are the tests' own cChildProcess
// objects, made after the editor, so one still running is killed before the
// editor goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cChildProcess.h"
#include "tests/support/cFakeEditor.h"

class cGameProcessTest : public ::testing::Test
{
protected:
    static constexpr int kWait = 30000;  // ms

    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        MakeFolder(folder / "Data");
        MakeFolder(folder / "Data/scripts");
        MakeFolder(folder / "AppData");
        ::mkdir((folder / "run").c_str(), 0700);
    }

    // A script with CR LF line ends, from lines, at path below the working folder.
    void WriteScript(const std::string& path, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        WriteTextFile(folder / path, text);
    }

    // The program as the runs start it, on the given video driver; its output goes to
    // name.out and name.err.
    void Prepare(cChildProcess& game, const std::string& name, const std::string& dataHome,
                 const std::string& videoDriver = "offscreen")
    {
        game.SetWorkingFolder(folder.Path());
        game.SetVariable("XDG_RUNTIME_DIR", folder / "run");
        game.SetVariable("XDG_DATA_HOME", dataHome);
        game.SetVariable("QORRIN_EDITOR_SOCKET", folder / "editor.sock");
        game.SetVariable("SDL_VIDEODRIVER", videoDriver);
        game.SetVariable("SDL_AUDIODRIVER", "dummy");
        game.SetVariable("LP_NUM_THREADS", "1");
        game.SetOutputFiles(folder / (name + ".out"), folder / (name + ".err"));
    }

    // The data of the "consoleoutput" messages before the first message named
    // stop (or up to the first line equal to stop, when stopAtLine). A failure
    // shows what game.err holds.
    std::vector<std::string> LinesUntil(const std::string& stop, bool stopAtLine = false)
    {
        std::vector<std::string> lines;
        cFakeEditor::cMessage message;
        while (editor.WaitForMessage(message, kWait))
        {
            if (!stopAtLine && message.name == stop)
            {
                return lines;
            }
            if (message.name == "consoleoutput")
            {
                lines.push_back(message.data);
                if (stopAtLine && message.data == stop)
                {
                    return lines;
                }
            }
        }
        ADD_FAILURE() << "no '" << stop << "' from the game\n" << ReadTextFile(folder / "game.err");
        return lines;
    }

    // Waits for the end and expects a clean one.
    void ExpectCleanExit(cChildProcess& game, const std::string& name = "game")
    {
        ASSERT_TRUE(game.Wait(kWait)) << "the game did not end";
        std::string errors = ReadTextFile(folder / (name + ".err"));
        EXPECT_TRUE(game.ExitedNormally()) << "signal " << game.GetTermSignal() << "\n" << errors;
        EXPECT_EQ(game.GetExitCode(), 0) << errors;
    }

    static bool Contains(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    static std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    }

    static std::ptrdiff_t Count(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::count(lines.begin(), lines.end(), line);
    }

    cScratchFolder folder;
    cFakeEditor editor{folder / "editor.sock"};
};
