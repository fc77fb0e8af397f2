// Menu sessions of the real application on a scratch Data: the menu, its profiles and the
// application's files as a player meets them, every click through the pointer at the place
// the widget has then and every key as the window delivers it. The hero offer is taken; a
// deleted player stays gone, and a player asked about but kept leaves the active one active.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/world/ciBugButton.h"
#include "tests/game/app/GameTestSupport.h"

namespace
{
using M = cMenuInterface;

constexpr int kTickMs = 20;
// Only catches a hang: the menu's glides take a second or two of the fake clock.
constexpr auto kPatience = std::chrono::seconds(120);

class cGameMenuSessionTest : public cGameTest
{
protected:
    cGameMenuSessionTest()
    {
        MakeUserFolder();
        // The shipped textures: a widget takes its image's size, and a click finds it by that.
        std::filesystem::create_directory_symlink(std::filesystem::path(QORRIN_SOURCE_DIR) / "Data/Textures",
                                                  folder / "Data/Textures");
        MakeFolder(folder / "Data/Scripts");
        MakeFolder(folder / "Data/Scripts/BugInfos");
        for (const char* hero : {"beetlehero", "toxichero", "wasphero"})
        {
            WriteScript(std::string("Data/Scripts/BugInfos/") + hero + ".qsc", {"sp \"Price\" 100"});
        }
    }

    void WriteProfile(int number, const std::string& playerName, std::vector<std::string> lines = {})
    {
        lines.insert(lines.begin(), "sp \"PlayerName\" \"" + playerName + "\"");
        WriteScript("AppData/TovrelGames/Mandibo/profile" + std::to_string(number) + ".qsc", lines);
    }

    std::string ProfileOnDisk(int number) const
    {
        return ReadTextFile(std::filesystem::path(UserFolder()) / ("profile" + std::to_string(number) + ".qsc"));
    }

    void StartGame(cGame& game)
    {
        game.width = 320;
        game.height = 240;
        Prepare(game);
        game.Start();
        ASSERT_NE(game.GetMenu(), nullptr);
    }

    template <typename Condition>
    bool TickUntil(cGame& game, Condition condition)
    {
        return TickUntilHolds(game, kTickMs, kPatience, condition);
    }

    // Clicks the widget, wherever its glide has it, until the menu shows the page.
    ::testing::AssertionResult ClickUntilPage(cGame& game, M::eWidget which, int page)
    {
        return ClickUntilPage(game, game.GetMenu()->GetWidget(which), page);
    }
    ::testing::AssertionResult ClickUntilPage(cGame& game, const cInterfaceObject* widget, int page)
    {
        cMenuInterface* menu = game.GetMenu();
        if (TickUntil(game, [&] { return menu->GetPage() == page || (ClickOn(game, widget, kTickMs), false); }))
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "page " << page << " never came; the menu shows " << menu->GetPage();
    }

    // How often the menu has said it shows the page.
    static int TimesShown(cGame& game, int page)
    {
        const std::vector<std::string> lines = ShownLines(game.GetConsole());
        const std::string said = "MenuInterface[MENUINTERFACE]: Page " + std::to_string(page) + ".";
        return int(std::count(lines.begin(), lines.end(), said));
    }

    bool ProfileFileExists(int number) const
    {
        return std::filesystem::exists(std::filesystem::path(UserFolder()) /
                                       ("profile" + std::to_string(number) + ".qsc"));
    }

    // From the main menu to the choice of players, through the change-player button.
    ::testing::AssertionResult ChoosePlayers(cGame& game)
    {
        game.GetMenu()->SetPage(M::kMainPage);
        return ClickUntilPage(game, M::kChangePlayerButton, M::kChoosePlayerPage);
    }
};

// Mended: the menu's hero buttons have no HUD and acted only with one, so a click took no hero,
// and the offer page has no other way out. The player whose essence reached the first threshold
// takes the beetle hero and is back on the results, which do not offer again, and OK keeps it.
TEST_F(cGameMenuSessionTest, TheHeroOfferIsTakenAndTheResultsFollow)
{
    WriteProfile(1, "Ann", {"sp \"TotalEssence\" 1000"});
    WriteConfig({"LastProfile profile1"});
    cGame game;
    StartGame(game);
    cMenuInterface* menu = game.GetMenu();
    ASSERT_NE(game.GetProfile(0), nullptr);
    menu->SetPage(M::kResultsPage);
    ASSERT_TRUE(TickUntil(game, [&] { return menu->GetPage() == M::kHeroPage; }));
    ciBugButton* beetle = menu->GetHeroButton(0);
    ASSERT_EQ(beetle->GetMode(), kBugButtonHeroOffer);

    ASSERT_TRUE(ClickUntilPage(game, beetle, M::kResultsPage));
    EXPECT_NE(game.GetProfile(0)->GetUnlockedBugs().Find("beetlehero"), nullptr);
    EXPECT_EQ(game.GetProfile(0)->GetUnlockedBugs().Find("toxichero"), nullptr);
    for (int tick = 0; tick < 100; ++tick)
    {
        Tick(game, kTickMs);
    }
    EXPECT_EQ(menu->GetPage(), M::kResultsPage) << "one hero for the first thousand";
    ASSERT_TRUE(ClickUntilPage(game, M::kStatusOkButton, M::kMapPage));
    EXPECT_NE(ProfileOnDisk(1).find("UnlockBug \"beetlehero\""), std::string::npos) << ProfileOnDisk(1);
}

// Mended: the deleted profile stayed in slot 0, so New player, Back, Back reached the main menu,
// which played on with it, and quitting wrote its file again. The slot stays empty until a
// profile is chosen or made: the choice comes back instead of the main menu.
TEST_F(cGameMenuSessionTest, ADeletedActivePlayerIsGoneUntilAnotherIsChosen)
{
    WriteProfile(1, "Ann");
    WriteProfile(2, "Bea");
    WriteConfig({"LastProfile profile1"});
    cGame game;
    StartGame(game);
    cMenuInterface* menu = game.GetMenu();
    ASSERT_TRUE(ChoosePlayers(game));
    ASSERT_EQ(menu->GetProfileFileName(0), "profile1");
    ASSERT_TRUE(ClickUntilPage(game, menu->GetDeleteButton(0), M::kDeleteQuestionPage));
    ASSERT_TRUE(ClickUntilPage(game, M::kYesButton, M::kChoosePlayerPage));
    EXPECT_FALSE(ProfileFileExists(1));
    EXPECT_EQ(game.GetProfile(0), nullptr);

    ASSERT_TRUE(ClickUntilPage(game, menu->GetProfileButton(menu->GetProfileButtonCount()), M::kCreatePlayerPage));
    ASSERT_TRUE(ClickUntilPage(game, M::kCreateBackButton, M::kChoosePlayerPage));
    // Back once more: the choice is shown again, not the main menu.
    const int shown = TimesShown(game, M::kChoosePlayerPage);
    ASSERT_TRUE(TickUntil(game, [&] {
        if (menu->GetPage() != M::kChoosePlayerPage || TimesShown(game, M::kChoosePlayerPage) > shown)
        {
            return true;
        }
        ClickOn(game, menu->GetWidget(M::kProfileBackButton), kTickMs);
        return false;
    }));
    EXPECT_EQ(menu->GetPage(), M::kChoosePlayerPage);
    EXPECT_EQ(game.GetProfile(0), nullptr);
    game.RequestQuit();
    EXPECT_FALSE(ProfileFileExists(1)) << "quitting wrote the deleted profile again";
}

// Mended: the delete button loaded the profile asked about into slot 0 and No left it there,
// while the main menu still greeted the player before; that player comes back with No.
TEST_F(cGameMenuSessionTest, NoToTheDeleteQuestionKeepsThePlayerWhoWasActive)
{
    WriteProfile(1, "Ann");
    WriteProfile(2, "Bea");
    WriteConfig({"LastProfile profile1"});
    cGame game;
    StartGame(game);
    cMenuInterface* menu = game.GetMenu();
    ASSERT_TRUE(ChoosePlayers(game));
    ASSERT_EQ(menu->GetProfileFileName(1), "profile2");
    ASSERT_TRUE(ClickUntilPage(game, menu->GetDeleteButton(1), M::kDeleteQuestionPage));
    ASSERT_TRUE(ClickUntilPage(game, M::kNoButton, M::kChoosePlayerPage));
    ASSERT_TRUE(ClickUntilPage(game, M::kProfileBackButton, M::kMainPage));
    ASSERT_NE(game.GetProfile(0), nullptr);
    EXPECT_EQ(std::string(game.GetProfile(0)->GetFileName().GetText()), "profile1");
    EXPECT_EQ(std::string(menu->GetText(M::kWelcomeText)->GetText().GetText()), " #o4#O4Ann#o0#O0!") << "no language table: the greeting is its name";
    EXPECT_TRUE(ProfileFileExists(2));
    const std::string config = ReadTextFile(std::filesystem::path(UserFolder()) / "config.qsc");
    EXPECT_NE(config.find("LastProfile profile1"), std::string::npos) << config;
}
}  // namespace
