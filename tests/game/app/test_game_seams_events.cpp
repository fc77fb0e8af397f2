// The application's side of the menu's events: the profile list takes new profiles and frees
// removed ones, the volumes wait for a sound manager, and a profile deleted through the real
// menu leaves the disk, the list and the buttons for good.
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
// A profile that reports its own destruction through a flag outside it, so a test can check the
// free without touching freed memory.
class cWatchedProfile : public cProfile
{
public:
    explicit cWatchedProfile(bool& deleted) : deleted(deleted) {}
    ~cWatchedProfile() override { deleted = true; }

private:
    // Held by reference, so the flag has to live at least as long as the profile: the destructor
    // writes to it.
    bool& deleted;
};

// Collects the file names in slot order, so comparing the result checks the order of the buttons
// as well as which profiles they carry.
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
    // The test keeps only a plain pointer and never deletes it: after AddProfile, freeing it is up
    // to the game.
    auto* profile = QNEW cWatchedProfile(deleted);
    profile->SetName("profile4");
    game.AddProfile(profile);
    EXPECT_EQ(Names(game.GetProfiles()), (std::vector<std::string>{"profile4"}));
    // A name that is not in the list must free nothing, so the flag is still false here and turns
    // true only with the matching name.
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
    // Two different values show up a mix-up of the volumes, and both are exact in binary, so
    // comparing for equality is sound.
    EXPECT_EQ(game.effectsVolume, 0.25f);
    EXPECT_EQ(game.musicVolume, 0.5f);
}

TEST_F(cGameTest, AProfileDeletedThroughTheMenuIsGoneFromDiskListAndButtons)
{
    // The folder, both profiles and the configuration are written before Start, because the
    // buttons are expected to show them right after it.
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
    // This click only asks: the profile is still there on the question page, and the Yes button
    // below carries out the deletion.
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
    // Slot 0 carried profile1 before the deletion; profile2 has moved up into it.
    EXPECT_EQ(game.GetProfile(0)->GetFileName(), "profile2");
    EXPECT_FALSE(std::filesystem::exists(deleted));
}
}  // namespace
