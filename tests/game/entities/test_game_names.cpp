// The one check of names that become file paths, the bug type card's load
// behind it, and the fake game context the entity tests install.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"
#include "game/entities/GameNames.h"
#include "game/entities/ceBugInfo.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

namespace
{
// Checks which names may become file paths, how a refusal is logged, and that loading a bug type
// card obeys the same check. A table runs each name through both modes of the check, and the card
// test then uses real script files in a work folder to show that a refused name runs nothing. The
// last test covers the fake game context: the newest living one answers, and an older one comes
// back only if it still lives.
struct cNameCase
{
    std::string name;
    bool file;     // accepted as one component (profiles, bug types)
    bool folders;  // accepted as a world or level name
};

TEST(GameNamesTest, OnlyPlainComponentsPassAndSlashesOnlyBetweenThemInFolderNames)
{
    // The two modes differ only in slashes: "campaign/level_03" passes as folders but not as a
    // file. A single dot inside a component passes, as in "multi-02.b", while two in a row fail
    // even between letters, as in "a..b".
    const std::vector<cNameCase> cases = {
        {"profile1", true, true},
        {"Level_01", true, true},
        {"multi-02.b", true, true},
        {"campaign/level_03", false, true},
        {"a/b/c", false, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../x", false, false},
        {"a/../b", false, false},
        {"a..b", false, false},
        {"a/./b", false, false},
        {"/etc", false, false},
        {"a/", false, false},
        {"a//b", false, false},
        {"a\\b", false, false},
        {"C:x", false, false},
        {"@TovrelGames", false, false},
        {"#backup", false, false},
        {"two words", false, false},
        {"quote\"d", false, false},
        {"it's", false, false},
        {std::string("tab\there"), false, false},
        {std::string("line\rend"), false, false},
        {std::string("caf\xC3\xA9"), false, false},
        {"semi;colon", false, false},
        {"star*", false, false},
    };
    for (const cNameCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(IsGameNameAllowed(testCase.name.c_str(), eGameName::kFile), testCase.file);
        EXPECT_EQ(IsGameNameAllowed(testCase.name.c_str(), eGameName::kFolders), testCase.folders);
    }
    // A null name is refused, not read.
    EXPECT_FALSE(IsGameNameAllowed(nullptr, eGameName::kFile));
}

TEST(GameNamesTest, ARefusedNameIsLoggedUnderTheAskingModuleWithControlBytesShown)
{
    // Declared first and so destroyed last, after the log and the module have released their
    // memory.
    cHeapLeakCheck leaks;
    cLogCapture log;
    cModule module;
    module.SetName("Game");
    EXPECT_TRUE(CheckGameName("profile2", eGameName::kFile, "profile", &module));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(CheckGameName("../x", eGameName::kFile, "profile", &module));
    // Without a module the line is logged under an empty name. The line break in the name comes
    // out as '?', so the message stays on one line.
    EXPECT_FALSE(CheckGameName("bad\nname", eGameName::kFolders, "world", nullptr));
    std::vector<cLoggedLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Cannot use profile name '../x'. Name not allowed.");
    EXPECT_EQ(lines[0].name, "Game");
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[1].text, "Cannot use world name 'bad?name'. Name not allowed.");
    EXPECT_EQ(lines[1].name, "");
}

class cBugInfoTest : public cWorkFolderTest
{
protected:
    cBugInfoTest()
    {
        interpreter = QNEW cInterpreter();
        fileSystem = QNEW cFileSystem();
        fileSystem->Init();
    }
    // Takes things down in reverse order: the file system is shut down and deleted while the
    // interpreter still exists.
    ~cBugInfoTest() override
    {
        fileSystem->Shutdown();
        delete fileSystem;
        delete interpreter;
    }

    cInterpreter* interpreter = nullptr;
    cFileSystem* fileSystem = nullptr;
};

TEST_F(cBugInfoTest, LoadRunsTheCardFileOnTheCardAndRefusesPathNames)
{
    MakeFolder(folder / "Data/Scripts");
    MakeFolder(folder / "Data/Scripts/BugInfos");
    WriteTextFile(folder / "Data/Scripts/BugInfos/ant.qsc", "echo \"ant card\"\r\n");
    // A decoy placed where "../../x" would lead from Data/Scripts/BugInfos. If the name were
    // followed, "outside" would turn up in the log.
    WriteTextFile(folder / "Data/x.qsc", "echo \"outside\"\r\n");
    cLogCapture log;
    {
        ceBugInfo card;
        EXPECT_EQ(card.GetTag(), "BUGINFO");
        card.Load("ant");
        EXPECT_EQ(card.GetTypeName(), "ant");
    }
    {
        // A fresh card, so the empty type name below cannot be hidden by "ant" from the load
        // before.
        ceBugInfo card;
        card.Load("../../x");
        EXPECT_EQ(card.GetTypeName(), "");
    }
    std::vector<std::string> texts = log.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "ant card"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "outside"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Cannot use bug type name '../../x'. Name not allowed."),
              texts.end());
}

TEST(FakeGameContextTest, IsInstalledWhileItLivesAndAnswersFromItsFields)
{
    cHeapLeakCheck leaks;
    EXPECT_EQ(cGameContext::Get(), nullptr);
    {
        cFakeGameContext context;
        EXPECT_EQ(cGameContext::Get(), &context);
        auto* card = QNEW ceBugInfo();
        card->SetName("bee");
        context.bugInfos.Add(card);
        auto* unlocked = QNEW cSearchable();
        unlocked->SetName("ant");
        // The index is the player: the entry must show up for player 1 while player 0's list stays
        // empty.
        context.unlocked[1].Add(unlocked);
        context.twoPlayer = true;
        const cGameContext& asked = *cGameContext::Get();
        EXPECT_EQ(asked.FindBugInfo("bee"), card);
        // Names match whole; a prefix such as "be" finds nothing.
        EXPECT_EQ(asked.FindBugInfo("be"), nullptr);
        EXPECT_EQ(asked.GetUnlockedBugs(0).GetCount(), 0);
        EXPECT_EQ(asked.GetUnlockedBugs(1).Find("ant"), unlocked);
        EXPECT_TRUE(asked.IsTwoPlayer());
        {
            cFakeGameContext newer;
            EXPECT_EQ(cGameContext::Get(), &newer);
        }
        EXPECT_EQ(cGameContext::Get(), &context);
    }
    EXPECT_EQ(cGameContext::Get(), nullptr);
    // One that goes before a newer one is never handed back.
    auto* older = new cFakeGameContext();
    {
        cFakeGameContext newer;
        // Deleted by hand because nested scopes cannot end the older one first. The newer one must
        // stay installed and, when it goes, leave null instead of the freed pointer.
        delete older;
        EXPECT_EQ(cGameContext::Get(), &newer);
    }
    EXPECT_EQ(cGameContext::Get(), nullptr);
}
}  // namespace
