// The first forms of the level and the battle world: the level runs its script
// (from the levels folder, or a saved game's from the user folder) with itself
// as the context, refuses names that would leave the folder, and both seed
// their random state from the application's tick count; the level keeps its
// "UnlockLevel" prerequisites and its properties in the store without complaint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cLogCapture.h"

namespace
{
class cLevelTest : public cApplicationTest
{
protected:
    cLevelTest()
    {
        application.SetTimeSource(&time);
        interpreter = QNEW cInterpreter();
        fileSystem = QNEW cFileSystem();
        fileSystem->Init();
        MakeFolder(folder / "Data/Scripts");
        MakeFolder(folder / "Data/Scripts/Levels");
        MakeFolder(folder / "Data/Scripts/Levels/campaign");
    }
    ~cLevelTest() override
    {
        fileSystem->Shutdown();
        delete fileSystem;
        delete interpreter;
    }

    bool Logged(const std::string& text)
    {
        std::vector<std::string> texts = log.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    cLogCapture log;
    cFakeTimeSource time;
    cQorrin application;  // only for its time source
    cInterpreter* interpreter = nullptr;
    cFileSystem* fileSystem = nullptr;
};

TEST_F(cLevelTest, ANewLevelRunsItsScriptOnItselfAndRemembersItsName)
{
    WriteScript("Data/Scripts/Levels/campaign/level_03.qsc",
                {"sp \"Type\" \"defense\"", "sp \"MapX\" 310", "sp \"World\" \"meadow\""});
    cLevel level;
    EXPECT_EQ(level.GetTag(), "LEVEL");
    level.Load("campaign/level_03", false);
    EXPECT_EQ(level.GetStringProperty("Type"), "defense");
    EXPECT_EQ(level.GetProperty("MapX"), 310.0f);
    EXPECT_EQ(level.GetStringProperty("World"), "meadow");
    EXPECT_EQ(level.GetStringProperty("OriginalName"), "campaign/level_03");
    EXPECT_EQ(level.GetLevelName(), "campaign/level_03");
    EXPECT_FALSE(level.IsSavedGame());
}

// The prerequisites in script order, duplicates kept, emptied by the next load;
// reading and writing the level's properties logs nothing.
TEST_F(cLevelTest, UnlockLevelLinesAreThePrerequisitesOfTheLastLoad)
{
    WriteScript("Data/Scripts/Levels/level_04.qsc", {"UnlockLevel \"level_02\"", "UnlockLevel \"Level_01\"",
                                                     "UnlockLevel \"level_02\"", "sp \"RescueBug\" \"wasp\"",
                                                     "sp \"Type\" \"rescue\""});
    WriteScript("Data/Scripts/Levels/level_05.qsc", {"UnlockLevel"});
    cLevel level;
    level.Load("level_04", false);
    EXPECT_EQ(level.GetPrerequisites(), (std::vector<cString>{"level_02", "Level_01", "level_02"}));
    EXPECT_EQ(level.GetStringProperty("RescueBug"), "wasp");
    EXPECT_EQ(level.GetStringProperty("Type"), "rescue");
    level.Load("level_05", false);
    EXPECT_EQ(level.GetPrerequisites(), (std::vector<cString>{"null"}));
    level.Load("missing", false);
    EXPECT_TRUE(level.GetPrerequisites().empty());
    for (const cLoggedLine& line : log.Lines())
    {
        EXPECT_NE(line.tag, "LEVEL") << line.text;
    }
}

TEST_F(cLevelTest, ASavedGameRunsTheUserFolderScriptAndTakesItsNameFromIt)
{
    MakeUserFolder();
    WriteScript("AppData/TovrelGames/Mandibo/profile1_level.qsc",
                {"sp \"OriginalName\" \"level_05\"", "sp \"Type\" \"gather\""});
    cLevel level;
    level.Load("profile1_level", true);
    EXPECT_TRUE(level.IsSavedGame());
    EXPECT_EQ(level.GetLevelName(), "level_05");
    EXPECT_EQ(level.GetStringProperty("Type"), "gather");
}

TEST_F(cLevelTest, NamesThatLeaveTheFolderRunNothing)
{
    WriteScript("Data/outside.qsc", {"sp \"Type\" \"menu\""});
    const struct
    {
        const char* name;
        bool savedGame;
    } cases[] = {{"../../outside", false}, {"/outside", false}, {"campaign/../../../outside", false},
                 {"a/b", true},            {"..", true}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        log.Clear();
        cLevel level;
        level.Load(testCase.name, testCase.savedGame);
        EXPECT_EQ(level.GetStringProperty("Type"), "");
        EXPECT_EQ(level.GetLevelName(), "");
        EXPECT_TRUE(Logged(std::string("Cannot use level name '") + testCase.name + "'. Name not allowed."));
    }
}

TEST_F(cLevelTest, LevelAndWorldSeedFromTheTickCount)
{
    time.tick = 4242u;
    cLevel level;
    cGameWorld world;
    EXPECT_EQ(level.GetRandom().state, 4242u);
    EXPECT_EQ(world.GetRandom().state, 4242u);
    // Every load reseeds the level.
    time.Advance(8);
    WriteScript("Data/Scripts/Levels/a.qsc", {});
    level.Load("a", false);
    EXPECT_EQ(level.GetRandom().state, 4250u);
    EXPECT_EQ(world.GetName(), "GameWorld");
    EXPECT_EQ(world.GetTag(), "GAMEWORLD");
}
// A world set up (a load, a reload) reads its bug classes, models and animations afresh: the
// file system's shared images of the data go.
TEST_F(cLevelTest, AWorldSetUpReadsTheDataAfresh)
{
    MakeFolder(folder / "Data/Scripts/Bugs");
    WriteScript("Data/Scripts/Bugs/ant.qsc", {"sp Speed 12"});
    const int firstSize = fileSystem->ReadShared("Scripts/Bugs/ant.qsc")->GetSize();
    WriteScript("Data/Scripts/Bugs/ant.qsc", {"sp Speed 120"});
    EXPECT_EQ(fileSystem->ReadShared("Scripts/Bugs/ant.qsc")->GetSize(), firstSize);
    cGameWorld world;
    world.Setup();
    EXPECT_EQ(fileSystem->GetSharedImageCount(), 0);
    EXPECT_EQ(fileSystem->ReadShared("Scripts/Bugs/ant.qsc")->GetSize(), firstSize + 1);
    world.Teardown();
}
}  // namespace
