// The levels the game ships, read from the real Data/ through the level's own
// loader and the language table: each loads without a warning, names texts
// the table has, and queues only lines of the level's own commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "game/world/cLevel.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

namespace fs = std::filesystem;

namespace
{
// Found from the source root, because the test itself runs in a scratch folder.
const fs::path kShippedData = fs::path(QORRIN_SOURCE_DIR) / "Data";

// A scratch working folder whose "Data" is the project's real, baked Data/.
class cShippedLevelTest : public cHeapCheckedTest
{
protected:
    // The link comes first, so that the file system and then the language table find Data in the
    // working folder. A constructor cannot use ASSERT, so the outcome is kept in linked for the
    // test to check.
    cShippedLevelTest()
    {
        linked = ::symlink(kShippedData.c_str(), (folder / "Data").c_str()) == 0;
        files.Init();
        interpreter->LoadLanguage();
    }
    ~cShippedLevelTest() override
    {
        files.Shutdown();
        delete interpreter;
    }

    // Declared first and so destroyed last, after the log and the file system.
    cScratchFolder folder{true};
    bool linked = false;
    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem files;
};

TEST_F(cShippedLevelTest, EveryShippedLevelLoadsCleanlyWithItsTexts)
{
    ASSERT_TRUE(linked);
    // Compared with exact case. A shipped level that queues a further command needs it added here.
    const std::set<std::string> commands = {
        "UnlockLevel",          "BugSetup",   "Script",    "SetLanes", "wait",    "waituntilnectar",
        "waituntilinteraction", "sendplayer", "sendenemy", "setflow",  "addhint", "removehint",
        "sethintfreq",          "menumode",   "setlight"};
    int loaded = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kShippedData / "Scripts/Levels"))
    {
        if (entry.path().extension() != ".qsc")
        {
            continue;
        }
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // Cleared for each level, so a logged line is reported under the level that caused it.
        log.Clear();
        cLevel level;
        level.Load(name.c_str(), false);
        loaded++;
        for (const cLoggedLine& line : log.Lines())
        {
            // Warnings start at level 2; lower lines may appear.
            EXPECT_LT(line.level, 2) << line.text;
        }
        const bool menu = level.GetStringProperty("Type") == "menu";
        EXPECT_EQ(level.IsMenuMode(), menu);
        for (const char* property : {"NameText", "Objective", "ObjectiveHint", "Description", "WinText", "LoseText"})
        {
            const cString id = level.GetStringProperty(property);
            // A menu level may leave these texts out.
            if (!menu)
            {
                EXPECT_FALSE(cInterpreter::GetText(id).IsEmpty()) << property << " " << id.GetText();
            }
        }
        for (int i = 0; i < level.GetHints().GetCount(); i++)
        {
            EXPECT_FALSE(cInterpreter::GetText(level.GetHints().Get(i)->GetName()).IsEmpty());
        }
        for (const cString& line : level.GetScriptQueue())
        {
            std::string text = line.GetText();
            // "SetLanes 0 2" gives "SetLanes" here and "0 2" as the rest below. A line without a
            // space gives the whole line for both, since npos + 1 wraps to 0.
            std::string command = text.substr(0, text.find(' '));
            EXPECT_EQ(commands.count(command), 1u) << text;
            // Queued hints and labels name texts too.
            const std::string rest = text.substr(text.find(' ') + 1);
            if (command == "addhint")
            {
                EXPECT_FALSE(cInterpreter::GetText(rest.c_str()).IsEmpty()) << text;
            }
        }
        for (const cWaveSetup& wave : level.GetWaves())
        {
            for (const cWaveEntry& entry : wave.GetEntries())
            {
                // An entry without weight could never be drawn, so a shipped wave must not hold
                // one.
                EXPECT_GT(entry.weight, 0.0f) << entry.type.GetText();
            }
        }
    }
    // Without this, a folder holding no level scripts would pass with nothing checked.
    EXPECT_GE(loaded, 3);
}
}  // namespace
