// Menu sessions of the real application on a scratch Data: the menu, its profiles and the
// application's files as a player meets them, every click through the pointer at the place
// the widget has then and every key as the window delivers it. The hero offer is taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
}  // namespace
