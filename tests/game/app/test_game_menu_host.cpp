// The application's side of the menu's events: the profile list takes new profiles and frees
// removed ones, the volumes wait for a sound manager, and a profile deleted through the real
// menu leaves the disk, the list and the buttons for good, taking its saved game with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/gui/cButton.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "tests/game/app/GameTestSupport.h"

namespace
{
class cWatchedProfile : public cProfile
{
public:
    explicit cWatchedProfile(bool& deleted) : deleted(deleted) {}
    ~cWatchedProfile() override { deleted = true; }

private:
    bool& deleted;
};

std::vector<std::string> ButtonFiles(const cMenuInterface& menu)
{
    std::vector<std::string> files;
    for (int slot = 0; slot < menu.GetProfileButtonCount(); ++slot)
    {
        files.push_back(menu.GetProfileFileName(slot).GetText());
    }
    return files;
}

TEST_F(cGameTest, TheProfileListTakesNewProfilesAndFreesTheRemovedOnes)
{
    cGame game;
    bool deleted = false;
    auto* profile = QNEW cWatchedProfile(deleted);
    profile->SetName("profile4");
    game.AddProfile(profile);
    EXPECT_EQ(Names(game.GetProfiles()), (std::vector<std::string>{"profile4"}));
    game.RemoveProfile("profile5");
    EXPECT_FALSE(deleted);
    game.RemoveProfile("profile4");
    EXPECT_TRUE(deleted);
    EXPECT_EQ(game.GetProfiles().GetCount(), 0);
}

TEST_F(cGameTest, VolumesSetWithoutASoundManagerWaitForTheNextOne)
{
    cGame game;
    game.SetSoundVolume(0.25f);
    game.SetMusicVolume(0.5f);
    EXPECT_EQ(game.effectsVolume, 0.25f);
    EXPECT_EQ(game.musicVolume, 0.5f);
}

TEST_F(cGameTest, AProfileDeletedThroughTheMenuIsGoneFromDiskListAndButtons)
{
    MakeUserFolder();
    for (int number : {1, 2})
    {
        WriteScript("AppData/TovrelGames/Mandibo/profile" + std::to_string(number) + ".qsc",
                    {"sp \"PlayerName\" \"P" + std::to_string(number) + "\""});
    }
    WriteConfig({"LastProfile profile2"});
    cGame game;
    Prepare(game);
    game.Start();
    cMenuInterface* menu = game.GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(ButtonFiles(*menu), (std::vector<std::string>{"profile1", "profile2"}));

    menu->SetPage(cMenuInterface::kChoosePlayerPage);
    menu->GetDeleteButton(0)->OnClick(0);
    ASSERT_NE(game.GetProfile(0), nullptr);
    EXPECT_EQ(game.GetProfile(0)->GetFileName(), "profile1");
    ASSERT_EQ(menu->GetPage(), cMenuInterface::kDeleteQuestionPage);
    menu->GetButton(cMenuInterface::kYesButton)->OnClick(0);

    const std::filesystem::path deleted = std::filesystem::path(UserFolder()) / "profile1.qsc";
    EXPECT_FALSE(std::filesystem::exists(deleted));
    EXPECT_EQ(Names(game.GetProfiles()), (std::vector<std::string>{"profile2"}));
    EXPECT_EQ(ButtonFiles(*menu), (std::vector<std::string>{"profile2"}));
    EXPECT_TRUE(menu->HasNewPlayerButton());
    EXPECT_EQ(menu->GetPage(), cMenuInterface::kChoosePlayerPage);

    // Choosing the other player writes the configuration and that profile, not the deleted one.
    menu->GetProfileButton(0)->OnClick(0);
    EXPECT_EQ(game.GetProfile(0)->GetFileName(), "profile2");
    EXPECT_FALSE(std::filesystem::exists(deleted));
}

// Profiles 1 and 2 each have a saved game waiting.
class cProfileSavedGameTest : public cGameTest
{
protected:
    cProfileSavedGameTest()
    {
        MakeUserFolder();
        // The character table the typed name needs.
        MakeFolder(folder / "Data/Scripts");
        WriteScript("Data/Scripts/lang0_chars.qsc", {"char 004E 78", "char 0065 101", "char 006F 111"});
        WriteScript("AppData/TovrelGames/Mandibo/profile0.qsc", {"sp \"PlayerName\" \"P0\""});
        for (const char* number : {"1", "2"})
        {
            const std::string name = std::string("AppData/TovrelGames/Mandibo/profile") + number;
            WriteScript(name + ".qsc", {"MissionInProgress 1", std::string("sp \"PlayerName\" \"P") + number + "\""});
            WriteScript(name + "_level.qsc", {std::string("sp \"Save_PlayerNectar\" ") + number});
            WriteScript(name + "_world.qsc", {std::string("sp \"FlyHeight\" ") + number});
        }
        WriteConfig({"LastProfile profile1"});
    }

    bool Exists(const std::string& name) const
    {
        return std::filesystem::exists(std::filesystem::path(UserFolder()) / name);
    }
    std::string Text(const std::string& name) const { return ReadTextFile(std::filesystem::path(UserFolder()) / name); }

    // Deletes the profile of that button through the question page.
    static void DeleteThroughTheMenu(cMenuInterface& menu, int button)
    {
        menu.SetPage(cMenuInterface::kChoosePlayerPage);
        menu.GetDeleteButton(button)->OnClick(0);
        ASSERT_EQ(menu.GetPage(), cMenuInterface::kDeleteQuestionPage);
        menu.GetButton(cMenuInterface::kYesButton)->OnClick(0);
    }
};

// Mended: the saved game goes with its profile. Before, the new player numbered 1 found
// profile1's old level and world still on disk under its own name.
TEST_F(cProfileSavedGameTest, ADeletedProfileTakesItsSavedGameAndTheNextPlayerInItsNumberIsNotOfferedIt)
{
    cGame game;
    Prepare(game);
    game.Start();
    cMenuInterface* menu = game.GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(ButtonFiles(*menu), (std::vector<std::string>{"profile0", "profile1", "profile2"}));
    const std::string otherLevel = Text("profile2_level.qsc");
    const std::string otherWorld = Text("profile2_world.qsc");

    DeleteThroughTheMenu(*menu, 1);
    for (const char* gone : {"profile1.qsc", "profile1_level.qsc", "profile1_world.qsc"})
    {
        EXPECT_FALSE(Exists(gone)) << gone;
    }
    EXPECT_TRUE(Exists("profile0.qsc"));
    EXPECT_TRUE(Exists("profile2.qsc"));
    EXPECT_EQ(Text("profile2_level.qsc"), otherLevel);
    EXPECT_EQ(Text("profile2_world.qsc"), otherWorld);

    // A new player takes the free number 1.
    menu->GetProfileButton(menu->GetProfileButtonCount())->OnClick(0);
    ASSERT_EQ(menu->GetPage(), cMenuInterface::kCreatePlayerPage);
    for (char character : std::string("Neo"))
    {
        cInterface::GetCurrent()->OnChar(character);
    }
    menu->GetButton(cMenuInterface::kCreateOkButton)->OnClick(0);
    ASSERT_EQ(menu->GetPage(), cMenuInterface::kMainPage);
    ASSERT_NE(game.GetProfile(0), nullptr);
    EXPECT_EQ(game.GetProfile(0)->GetFileName(), "profile1");
    EXPECT_FALSE(game.GetProfile(0)->IsMissionInProgress());
    EXPECT_FALSE(Exists("profile1_level.qsc"));
    EXPECT_FALSE(Exists("profile1_world.qsc"));

    // Story: the map, not the question about the old player's mission.
    menu->GetMainButton(0)->OnClick(0);
    EXPECT_EQ(menu->GetPage(), cMenuInterface::kMapPage);
}

// A name taken by a folder cannot be deleted: told, and the other file still goes.
TEST_F(cProfileSavedGameTest, ASavedGameFileThatStaysIsLogged)
{
    std::filesystem::remove(std::filesystem::path(UserFolder()) / "profile1_world.qsc");
    MakeFolder(std::filesystem::path(UserFolder()) / "profile1_world.qsc");
    WriteTextFile(std::filesystem::path(UserFolder()) / "profile1_world.qsc" / "inside.txt", "x");
    cGame game;
    Prepare(game);
    game.Start();
    cMenuInterface* menu = game.GetMenu();
    ASSERT_NE(menu, nullptr);
    DeleteThroughTheMenu(*menu, 1);
    EXPECT_FALSE(Exists("profile1.qsc"));
    EXPECT_FALSE(Exists("profile1_level.qsc"));
    EXPECT_TRUE(Exists("profile1_world.qsc/inside.txt"));
    EXPECT_TRUE(ConsoleHas(game, "MenuInterface[MENUINTERFACE]: Warning: Cannot delete saved game 'profile1_world'. "
                                 "The file was not deleted."));
    EXPECT_EQ(Names(game.GetProfiles()), (std::vector<std::string>{"profile0", "profile2"}));
}
}  // namespace
