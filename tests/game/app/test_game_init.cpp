// The application's start-up and shutdown on a scratch tree: the objects it
// makes and where it hangs them, the three folder lists (names without the
// extension, in byte order, at most eight profiles), the editor module it is
// handed and the order in which it goes, and display resets that tear
// everything down and build it again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "game/app/cEditorModule.h"
#include "game/app/cGame.h"
#include "game/app/cLoadScreen.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/ceBugInfo.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/game/app/GameTestSupport.h"

namespace
{
// The tests build a scratch tree of scripts, start a game on it and compare the resulting lists,
// parents and console lines with what was written to disk. Names and ProfileButtonFiles turn
// button lists into plain strings for those comparisons. The recording editor and the noting
// entity append to one shared trace, which lets a test assert the order of calls and deletions
// across objects that no longer exist. The trace outlives a single test, so it is cleared before
// each one and again wherever only later events matter.
std::vector<std::string> Names(const cArray<cButton*>& buttons)
{
    std::vector<std::string> names;
    for (cButton* button : buttons)
    {
        names.push_back(button->GetName().GetText());
    }
    return names;
}

// The file names behind the menu's profile buttons, in slot order.
std::vector<std::string> ProfileButtonFiles(const cMenuInterface& menu)
{
    std::vector<std::string> names;
    for (int slot = 0; slot < menu.GetProfileButtonCount(); ++slot)
    {
        names.push_back(menu.GetProfileFileName(slot).GetText());
    }
    return names;
}

// What the application asked of its editor, in order, shared with the test.
std::vector<std::string>& EditorTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

class cRecordingEditor : public cEditorModule
{
public:
    ~cRecordingEditor() override { EditorTrace().push_back("editor deleted"); }
    // The time is written with six decimals, so a caller matches the "Update " prefix and leaves
    // the number alone.
    void Update(float dt) override { EditorTrace().push_back("Update " + std::to_string(dt)); }
    void SetWorld(cGameWorld* newWorld) override
    {
        // The pointer is kept for ClearEditorObjects, which looks at the world's parent to tell
        // whether the world is still attached to the game.
        world = newWorld;
        EditorTrace().push_back(newWorld != nullptr ? "SetWorld " + std::string(newWorld->GetName().GetText())
                                                    : "SetWorld none");
    }
    void RefreshHelpers() override { EditorTrace().push_back("RefreshHelpers"); }
    void ClearEditorObjects() override
    {
        // The markers are still in the world, which must still stand.
        EditorTrace().push_back(world != nullptr && world->GetParent() != nullptr ? "ClearEditorObjects in world"
                                                                                  : "ClearEditorObjects");
    }

    // Matches the plain function pointer that SetEditorFactory takes; a new editor is made on each
    // call, so a reset gets a fresh one.
    static cEditorModule* Make() { return QNEW cRecordingEditor(); }

    cGameWorld* world = nullptr;
};

// An entity of the world that says when it goes.
class cNotingBody : public cBody
{
public:
    ~cNotingBody() override { EditorTrace().push_back("world entity deleted"); }
};

class cGameInitTest : public cGameTest
{
protected:
    cGameInitTest() { EditorTrace().clear(); }

    // Writes profile1 up to the given count and removes nothing, so files from an earlier call
    // stay. A test that calls it repeatedly must use rising counts.
    void WriteProfiles(int count)
    {
        MakeUserFolder();
        for (int number = 1; number <= count; ++number)
        {
            WriteScript("AppData/TovrelGames/Mandibo/profile" + std::to_string(number) + ".qsc", {});
        }
    }
};

TEST_F(cGameInitTest, StartUpMakesTheModulesHangsThemAndOpensFromBlack)
{
    cGame game;
    Prepare(game);
    game.Start();
    cInterface* gui = cInterface::GetCurrent();
    ASSERT_NE(gui, nullptr);

    ASSERT_NE(game.GetWorld(), nullptr);
    EXPECT_EQ(game.GetWorld()->GetParent(), &game);
    EXPECT_EQ(game.GetWorld()->GetTag(), "GAMEWORLD");
    ASSERT_NE(game.GetMenu(), nullptr);
    EXPECT_EQ(game.GetMenu()->GetParent(), gui);
    EXPECT_TRUE(game.GetMenu()->IsActive());
    EXPECT_EQ(game.GetMenu()->GetPage(), cMenuInterface::kNoPage);
    ASSERT_NE(game.GetEditor(), nullptr);
    EXPECT_EQ(game.GetEditor()->GetParent(), &game);
    EXPECT_EQ(game.GetEditor()->GetName(), "Editor");
    EXPECT_EQ(game.GetEditor()->GetTag(), "EDITOR");
    ASSERT_NE(game.GetLoadScreen(), nullptr);
    EXPECT_FALSE(game.GetLoadScreen()->IsShown());
    EXPECT_EQ(game.GetLevel(), nullptr);
    // Exactly one sleep is expected during start-up; a second one, or another length, fails the
    // comparison.
    EXPECT_EQ(RecordedSleeps(), (std::vector<uint32_t>{cGame::kStartPauseMs}));

    // From black over 2 s.
    EXPECT_EQ(Top()->GetColor(), cGame::kBlack);
    EXPECT_EQ(Top()->GetLevel(), 1.0f);
    EXPECT_EQ(Top()->GetState(), cFader::kFadingOut);
    // Speed is in levels per second: 1 / 0.5 gives the 2 s fade, so one second leaves 1 - 0.5 =
    // 0.5 and the next reaches clear.
    EXPECT_FLOAT_EQ(Top()->GetSpeed(), 0.5f);
    Tick(game, 1000);
    EXPECT_NEAR(Top()->GetLevel(), 0.5f, 1e-4f);
    Tick(game, 1000);
    EXPECT_EQ(Top()->GetState(), cFader::kClear);
}

TEST_F(cGameInitTest, CardsAndLevelsAreListedByFileNameInByteOrderAndRunTheirScripts)
{
    MakeFolder(folder / "Data/Scripts");
    MakeFolder(folder / "Data/Scripts/BugInfos");
    // A folder whose name ends like a script must not turn up as a card.
    MakeFolder(folder / "Data/Scripts/BugInfos/sub.qsc");
    MakeFolder(folder / "Data/Scripts/Levels");
    // The upper-case extension is still accepted and cut off, while the case of the name itself is
    // kept.
    WriteScript("Data/Scripts/BugInfos/Ant.QSC", {"echo \"card Ant ran\""});
    WriteScript("Data/Scripts/BugInfos/bee.qsc", {"echo \"card bee ran\""});
    WriteScript("Data/Scripts/BugInfos/Zebra.qsc", {});
    WriteScript("Data/Scripts/BugInfos/notes.txt", {"echo wrong"});
    WriteScript("Data/Scripts/BugInfos/two words.qsc", {"echo wrong"});
    WriteScript("Data/Scripts/Levels/level_02.qsc", {"sp \"MapX\" 120", "sp \"Type\" \"battle\""});
    WriteScript("Data/Scripts/Levels/Level_01.qsc", {"sp \"MapY\" 40"});
    cGame game;
    Prepare(game);
    game.Start();

    // Byte order puts capitals before small letters, so Zebra comes before bee. The folder, the
    // text file and the name with a space are all absent.
    EXPECT_EQ(Names(game.GetBugInfos()), (std::vector<std::string>{"Ant", "Zebra", "bee"}));
    EXPECT_TRUE(ConsoleHas(game, "card Ant ran"));
    EXPECT_TRUE(ConsoleHas(game, "card bee ran"));
    EXPECT_FALSE(ConsoleHas(game, "wrong"));
    EXPECT_TRUE(ConsoleHas(game, "Game[GAME]: Warning: Cannot use bug type name 'two words'. Name not allowed."));
    ASSERT_NE(game.FindBugInfo("Ant"), nullptr);
    EXPECT_EQ(game.FindBugInfo("Ant")->GetTypeName(), "Ant");
    // Lookup is exact: a different case or a mere prefix finds nothing.
    EXPECT_EQ(game.FindBugInfo("ant"), nullptr);
    EXPECT_EQ(game.FindBugInfo("An"), nullptr);

    EXPECT_EQ(Names(game.GetLevels()), (std::vector<std::string>{"Level_01", "level_02"}));
    // The list hands out its entries as buttons; the cast is valid because the entries of this
    // list are cLevel objects.
    auto* second = static_cast<cLevel*>(game.GetLevels().Find("level_02"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetProperty("MapX"), 120.0f);
    EXPECT_EQ(second->GetStringProperty("Type"), "battle");
    // The script never sets this property, so it has to come from the file name.
    EXPECT_EQ(second->GetStringProperty("OriginalName"), "level_02");
    // The story map has a button per level, in the list's order.
    EXPECT_EQ(Names(game.GetMenu()->GetMapButtons()), (std::vector<std::string>{"Level_01", "level_02"}));
}

TEST_F(cGameInitTest, AtMostEightProfilesGetButtonsAndTheNewPlayerButtonOnlyBelowEight)
{
    // The cases share one folder and the files pile up, so the counts must not fall from one row
    // to the next. With nine files, eight get buttons, the new player button is gone and the ninth
    // is refused with a warning.
    const struct
    {
        int files;
        int buttons;
        bool newPlayer;
        bool refusedNinth;
    } cases[] = {
        {0, 0, true, false},
        {7, 7, true, false},
        {8, 8, false, false},
        {9, 8, false, true},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.files);
        WriteProfiles(testCase.files);
        cGame game;
        Prepare(game, false);
        game.Start();
        EXPECT_EQ(game.GetProfiles().GetCount(), testCase.buttons);
        std::vector<std::string> buttons = ProfileButtonFiles(*game.GetMenu());
        ASSERT_EQ(int(buttons.size()), testCase.buttons);
        // Name order: the first eight, "profile9" left out.
        for (int index = 0; index < testCase.buttons; ++index)
        {
            // Byte order agrees with number order here because the numbers have one digit;
            // "profile10" would sort before "profile2".
            EXPECT_EQ(buttons[size_t(index)], "profile" + std::to_string(index + 1));
        }
        EXPECT_EQ(Names(game.GetProfiles()), buttons);
        EXPECT_EQ(game.GetMenu()->HasNewPlayerButton(), testCase.newPlayer);
        // Comparing against the flag also proves that the warning is absent in the cases with
        // eight files or fewer.
        EXPECT_EQ(ConsoleHas(game, "Game[GAME]: Warning: Cannot load profile 'profile9'. No more than 8 profiles."),
                  testCase.refusedNinth);
    }
}

TEST_F(cGameInitTest, TheHandedEditorGetsTheWorldAndGoesBeforeItWithItsMarkersCleared)
{
    cGame game;
    Prepare(game);
    // Must come before Start, which makes the editor and at once gives it the world.
    game.SetEditorFactory(&cRecordingEditor::Make);
    game.Start();
    EXPECT_EQ(EditorTrace(), (std::vector<std::string>{"SetWorld GameWorld", "RefreshHelpers"}));
    EXPECT_EQ(game.GetEditor()->GetParent(), &game);
    auto* entity = QNEW cNotingBody();
    // The entity now hangs in the world, so its deletion shows in the trace when the world is torn
    // down.
    entity->AddToParent(game.GetWorld());
    EditorTrace().clear();

    game.Shutdown();
    // The markers are cleared while the world is still attached, then the editor lets go of the
    // world, and only then is it deleted. Any other order could leave the editor using a world
    // that is gone.
    EXPECT_EQ(EditorTrace(), (std::vector<std::string>{"ClearEditorObjects in world", "SetWorld none",
                                                       "editor deleted", "world entity deleted"}));
    EXPECT_EQ(game.GetEditor(), nullptr);
    EXPECT_EQ(game.GetWorld(), nullptr);
    EXPECT_EQ(game.GetMenu(), nullptr);
    EXPECT_EQ(game.GetLoadScreen(), nullptr);
}

// A reset runs the shutdown and the start-up of the application again; three in
// a row leave nothing behind (the fixture checks the tracked heap), every list is
// rebuilt, and the state and the slot profile of the configuration come back.
TEST_F(cGameInitTest, DisplayResetsRebuildEverythingAndKeepTheState)
{
    MakeFolder(folder / "Data/Scripts");
    MakeFolder(folder / "Data/Scripts/BugInfos");
    WriteScript("Data/Scripts/BugInfos/ant.qsc", {});
    WriteProfiles(2);
    // Naming profile2 rather than the first in the list shows that slot 0 is filled from the
    // configuration, not by list order.
    WriteConfig({"fullscreen 0", "LastProfile profile2"});
    cGame game;
    Prepare(game);
    game.SetEditorFactory(&cRecordingEditor::Make);
    game.Start();
    game.SetState(cGame::kStateWorldRunning);
    // The requested state is checked only after two frames, so that the resets below begin from a
    // running world and not from a pending request.
    Tick(game, 10);
    Tick(game, 10);
    ASSERT_EQ(game.GetState(), cGame::kStateWorldRunning);

    for (int reset = 1; reset <= 3; ++reset)
    {
        SCOPED_TRACE(reset);
        // Dropping the previous round's entries makes index 0 the first event of this reset.
        EditorTrace().clear();
        game.Execute("reset");
        Tick(game, 10);
        // Start already created one display, so after the first reset two have been created and
        // one destroyed; exactly one stays alive in each round.
        EXPECT_EQ(display.created, reset + 1);
        EXPECT_EQ(display.destroyed, reset);
        // The old editor went before the old world; the new one has the new world.
        ASSERT_GE(EditorTrace().size(), 4u);
        EXPECT_EQ(EditorTrace()[0], "ClearEditorObjects in world");
        EXPECT_EQ(EditorTrace()[2], "editor deleted");
        // Entry 3 belongs to the new editor. The first three are the old one's clearing, release
        // of the world and deletion, as in a plain shutdown.
        EXPECT_EQ(EditorTrace()[3], "SetWorld GameWorld");

        ASSERT_NE(game.GetWorld(), nullptr);
        EXPECT_EQ(game.GetWorld()->GetParent(), &game);
        // Searching by name would expose an old world or editor still hanging on the game in front
        // of the new one.
        EXPECT_EQ(game.FindChild("GameWorld"), game.GetWorld());
        EXPECT_EQ(game.FindChild("Editor"), game.GetEditor());
        ASSERT_NE(game.GetMenu(), nullptr);
        EXPECT_EQ(game.GetMenu()->GetParent(), cInterface::GetCurrent());
        EXPECT_EQ(Names(game.GetBugInfos()), (std::vector<std::string>{"ant"}));
        EXPECT_EQ(Names(game.GetProfiles()), (std::vector<std::string>{"profile1", "profile2"}));
        EXPECT_EQ(ProfileButtonFiles(*game.GetMenu()), (std::vector<std::string>{"profile1", "profile2"}));
        ASSERT_NE(game.GetProfile(0), nullptr);
        EXPECT_EQ(game.GetProfile(0)->GetFileName(), "profile2");
        EXPECT_EQ(game.GetState(), cGame::kStateWorldRunning);
        EXPECT_EQ(game.GetRequestedState(), cGame::kStateWorldRunning);
        // The new modules take their frames.
        Tick(game, 10);
        // The rfind from position 0 is a prefix test. Start-up ends the trace with RefreshHelpers,
        // so an Update in last place shows that the frame reached the rebuilt editor.
        EXPECT_EQ(EditorTrace().back().rfind("Update ", 0), 0u);
    }
}
}  // namespace
