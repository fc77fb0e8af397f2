// The results and status pages: the columns' texts, the medals' tiers and reveal, the essence
// count-up and the hero offer, the roster reveal, the battle recorded into the profile once,
// and the pages' buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/gui/cButton.h"
#include "tests/game/app/MenuResultsSupport.h"

namespace
{
using M = cMenuInterface;

// Opens the results and status pages over a made-up battle and made-up profiles, and checks what
// they show and what they store. Pages are often given by number: 9 is the results page, 10 the
// status page, 8 the map and 22 the hero offer. Entering 10 before 9 gives the results page a
// fresh entry. battle.battleSerial tells a new battle from one already recorded, so a test that
// wants a second recording changes it.
class cMenuResultsPageTest : public cMenuResultsTest
{
protected:
    // A click on one of the menu's widgets, as its listener hears it.
    void ClickOn(M::eWidget which)
    {
        // Hands the click straight to the menu with no real pointer position, so it works wherever
        // the widget is sliding, and it says nothing about whether a pointer could reach it. One
        // frame is run before the caller looks at the result.
        menu->OnEvent(menu->GetWidget(which), kWidgetClick, 0, 0.0f, 0.0f, 0);
        Frame();
    }
};

// Builds the padding of the high-score columns. The count must not be negative: the cast to size_t
// would turn it into a huge length.
std::string Blanks(int count)
{
    return std::string(size_t(count), ' ');
}

TEST_F(cMenuResultsPageTest, MedalTiersGiveTheCountTextImageAndColoursOnBothPages)
{
    // Each tier begins at its number itself: 4 is still grey brass with 5 as its goal, 5 is full
    // brass with 10, 10 is silver with 25, and 25 is gold with no further goal. The colours have
    // alpha 0 because nothing has faded in yet.
    const struct
    {
        int count;
        const char* text;
        const char* metal;
        uint32_t image;
        uint32_t top;
        uint32_t bottom;
    } cases[] = {
        {4, "4/5", "brass", 0x00808080, 0x00E0E0E0, 0x00C0C0C0},
        {5, "5/10", "brass", 0x00FFFFFF, 0x00FFB040, 0x00E8A848},
        {10, "10/25", "silver", 0x00FFFFFF, 0x00FFFFFF, 0x00CFCFCF},
        {25, "25", "gold", 0x00FFFFFF, 0x00FFFF80, 0x00FFFF00},
    };
    // Medal i holds the count of case i % 4.
    std::initializer_list<std::string> lines = {"AddMedal 0 4", "AddMedal 1 5", "AddMedal 2 10", "AddMedal 3 25",
                                                "AddMedal 4 4", "AddMedal 5 5", "AddMedal 6 10", "AddMedal 7 25",
                                                "AddMedal 8 4", "AddMedal 9 5"};
    host.slots[0] = Profile(1, "Ann", lines);
    for (int page : {10, 9})
    {
        SCOPED_TRACE(page);
        Enter(page);
        for (int i = 0; i < M::kMedalCount; ++i)
        {
            SCOPED_TRACE(i);
            const auto& expected = cases[i % 4];
            ciImagePanel* image = menu->GetMedalImage(i);
            cText* count = menu->GetMedalCount(i);
            EXPECT_EQ(std::string(count->GetText().GetText()), expected.text);
            // Image numbers start at 1 and have two digits: medal 0 gives 01, medal 9 gives 10.
            const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
            EXPECT_EQ(MedalImage(i), std::string("GUI/main/medal_") + expected.metal + "_" + number);
            EXPECT_EQ(image->GetColor(), expected.image);
            EXPECT_EQ(count->GetTopColor(), expected.top);
            EXPECT_EQ(count->GetBottomColor(), expected.bottom);
            EXPECT_FALSE(image->IsActive());
            EXPECT_FALSE(count->IsActive());
            if (page == 10)
            {
                EXPECT_EQ(image->GetX(), 95.0f * float(i) + 40.0f);
                EXPECT_EQ(image->GetY(), 154.0f);
                EXPECT_EQ(image->GetWidth(), 90.0f);
                EXPECT_EQ(image->GetHeight(), 90.0f);
            }
            else
            {
                // The small medal shares its centre with the full-size one: for medal 0, 55 + 30
                // and 40 + 45 are both 85 across, and 169 + 30 and 154 + 45 are both 199 down. So
                // a medal that grows when revealed stays on its spot.
                EXPECT_EQ(image->GetX(), 95.0f * float(i) + 55.0f);
                EXPECT_EQ(image->GetY(), 169.0f);
                EXPECT_EQ(image->GetWidth(), 60.0f);
                EXPECT_EQ(image->GetHeight(), 60.0f);
            }
        }
    }
}

// A medal won in the battle is counted, grows to full size and changes tier when it reaches one.
TEST_F(cMenuResultsPageTest, ARevealedMedalIsCountedAndGrowsToFullSize)
{
    // Two counts stand one short of a tier: the battle takes medal 2 from 4 to 5 and medal 6 from
    // 9 to 10, while medal 7 goes from 0 to 1 and stays grey.
    host.slots[0] = Profile(1, "Ann", {"AddMedal 2 4", "AddMedal 6 9"});
    battle.won = true;
    battle.medals[2] = true;
    battle.medals[6] = true;
    battle.medals[7] = true;
    Enter(9);
    ASSERT_TRUE(RunUntil([this] { return menu->GetMedalRevealStep() >= 10; }));
    const struct
    {
        int medal;
        int counter;
        const char* text;
        const char* image;
        uint32_t colour;
        uint32_t top;
    } cases[] = {
        {2, 5, "5/10", "GUI/main/medal_brass_03", 0xFFFFFFFF, 0xFFFFB040},
        {6, 10, "10/25", "GUI/main/medal_silver_07", 0xFFFFFFFF, 0xFFFFFFFF},
        {7, 1, "1/5", "GUI/main/medal_brass_08", 0xFF808080, 0xFFE0E0E0},
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE(expected.medal);
        ciImagePanel* image = menu->GetMedalImage(expected.medal);
        EXPECT_EQ(host.slots[0]->GetMedal(expected.medal), expected.counter);
        EXPECT_EQ(std::string(menu->GetMedalCount(expected.medal)->GetText().GetText()), expected.text);
        EXPECT_EQ(MedalImage(expected.medal), expected.image);
        EXPECT_EQ(image->GetColor(), expected.colour);
        EXPECT_FALSE(image->IsFading());
        EXPECT_EQ(menu->GetMedalCount(expected.medal)->GetTopColor(), expected.top);
        EXPECT_EQ(image->GetX(), 95.0f * float(expected.medal) + 40.0f);
        EXPECT_EQ(image->GetY(), 154.0f);
        EXPECT_EQ(image->GetWidth(), 90.0f);
        EXPECT_TRUE(image->IsActive());
    }
    EXPECT_EQ(sounds.Count("sfx/medal_hitonly"), 3);
    // The medals not won come up darker on the results page.
    RunUntil([this] { return !menu->GetMedalImage(9)->IsFading(); });
    // A medal with a count of 0 is grey 0x808080 in the lowest tier. On this page it ends at half
    // that, 0x404040, while its count text is dimmed less.
    EXPECT_TRUE(ColourNear(menu->GetMedalImage(0)->GetColor(), 0xFF404040u));
    EXPECT_TRUE(ColourNear(menu->GetMedalCount(0)->GetTopColor(), 0xFFC0C0C0u));
    EXPECT_TRUE(ColourNear(menu->GetMedalCount(0)->GetBottomColor(), 0xFFB4B4B4u));
}

TEST_F(cMenuResultsPageTest, OnlyTheTenthMedalIsRevealedAndTheOtherNineFadeInTheSameFrame)
{
    host.slots[0] = Profile(1, "Ann", {"AddMedal 4 7"});
    battle.won = true;
    // This is the last index, so the reveal has to pass nine medals not won before it finds one.
    battle.medals[9] = true;
    Enter(9);
    ASSERT_TRUE(RunUntil([this] { return menu->GetMedalRevealStep() >= 10; }));
    EXPECT_EQ(host.slots[0]->GetMedal(9), 1);
    EXPECT_TRUE(menu->GetMedalImage(9)->IsActive());
    // The medal just won is at full size and not fading in the very frame in which the others
    // begin to fade, so the two ways of appearing are told apart here.
    EXPECT_FALSE(menu->GetMedalImage(9)->IsFading());
    EXPECT_EQ(menu->GetMedalImage(9)->GetWidth(), 90.0f);
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(menu->GetMedalImage(i)->IsActive());
        EXPECT_TRUE(menu->GetMedalImage(i)->IsFading());
        EXPECT_TRUE(menu->GetMedalCount(i)->IsActive());
        EXPECT_EQ(menu->GetMedalImage(i)->GetWidth(), 60.0f) << "not revealed: stays small";
    }
    EXPECT_EQ(sounds.Count("sfx/medal_hitonly"), 1);
    RunToEnd();
    EXPECT_EQ(host.slots[0]->GetMedal(9), 1) << "counted once";
    // Not won in this battle, so its count is left at 7 even though it was faded in.
    EXPECT_EQ(host.slots[0]->GetMedal(4), 7);
    // Brass of 5 or more comes up light grey, its count in the tier's colours.
    EXPECT_TRUE(ColourNear(menu->GetMedalImage(4)->GetColor(), 0xFFC0C0C0u));
    EXPECT_TRUE(ColourNear(menu->GetMedalCount(4)->GetTopColor(), 0xFFFFB040u));
}

TEST_F(cMenuResultsPageTest, TheStatusPageFadesAllTenMedalsStaggeredAndCountsNothing)
{
    host.slots[0] = Profile(1, "Ann", {"AddMedal 0 3", "AddMedal 1 12"});
    battle.medals[0] = true;  // a battle's flags mean nothing on the status page
    Enter(10);
    ASSERT_TRUE(RunUntil([this] { return menu->GetMedalRevealStep() >= 10; }));
    EXPECT_EQ(menu->GetMedalRevealStep(), 10);
    for (int i = 0; i < M::kMedalCount; ++i)
    {
        EXPECT_TRUE(menu->GetMedalImage(i)->IsFading()) << i;
        EXPECT_TRUE(menu->GetMedalCount(i)->IsActive()) << i;
    }
    // Fade i lasts 1 + 0.2 i seconds: after 1.1 s the first is done, the second is not.
    Run(1.1f);
    EXPECT_FALSE(menu->GetMedalImage(0)->IsFading());
    EXPECT_TRUE(menu->GetMedalImage(1)->IsFading());
    // The last fade takes 1 + 0.2 * 9 = 2.8 s, so once medal 9 is done the earlier ones are too.
    RunUntil([this] { return !menu->GetMedalImage(9)->IsFading(); });
    // Here the tier colours come up undimmed: a count of 3 gives 0x808080 and 12 gives silver's
    // white, where the results page darkens the medals not won.
    EXPECT_TRUE(ColourNear(menu->GetMedalImage(0)->GetColor(), 0xFF808080u));
    EXPECT_TRUE(ColourNear(menu->GetMedalCount(0)->GetTopColor(), 0xFFE0E0E0u));
    EXPECT_TRUE(ColourNear(menu->GetMedalImage(1)->GetColor(), 0xFFFFFFFFu));
    EXPECT_TRUE(ColourNear(menu->GetMedalCount(1)->GetTopColor(), 0xFFFFFFFFu));
    EXPECT_EQ(host.slots[0]->GetMedal(0), 3);
    EXPECT_EQ(host.slots[0]->GetMedal(1), 12);
    EXPECT_EQ(sounds.Count("sfx/medal_hitonly"), 0);
}

TEST_F(cMenuResultsPageTest, TheStatusLinesCountLevelsByTypeAndFormatThePlayTime)
{
    // Four types count as missions (gather, battle, defense, rescue), one as a challenge and the
    // two multi types as two-player levels. The menu level is left out of all three counts, and so
    // is "gone", which is unlocked in the profile but is not among the levels added here.
    AddLevel("g1", "gather");
    AddLevel("b1", "battle");
    AddLevel("d1", "defense");
    AddLevel("r1", "rescue");
    AddLevel("c1", "challenge");
    AddLevel("m1", "multibattle");
    AddLevel("m2", "multirandom");
    AddLevel("menu1", "menu");
    // The time is cut to whole minutes: 7320 s is 2 h 2 min and 59 s is 0. Values out of range are
    // held in: 1e30 becomes the largest 32-bit integer, 2147483647 s, which is 596523 h with 847 s
    // over, so 14 min. A negative time and NaN give 0.
    const struct
    {
        const char* playTime;
        const char* shown;
    } cases[] = {
        {"7320", "2 GUI_HOURS 2 GUI_MINUTES"},
        {"59", "0 GUI_HOURS 0 GUI_MINUTES"},
        {"nan", "0 GUI_HOURS 0 GUI_MINUTES"},
        {"1e30", "596523 GUI_HOURS 14 GUI_MINUTES"},
        {"-500", "0 GUI_HOURS 0 GUI_MINUTES"},
    };
    MakeMenu();
    int number = 1;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.playTime);
        cProfile* profile = Profile(number++, "Ann",
                                    {"UnlockLevel \"g1\"", "UnlockLevel \"b1\"", "UnlockLevel \"d1\"",
                                     "UnlockLevel \"r1\"", "UnlockLevel \"c1\"", "UnlockLevel \"m1\"",
                                     "UnlockLevel \"m2\"", "UnlockLevel \"menu1\"", "UnlockLevel \"gone\"",
                                     "CompleteLevel \"g1\"", "CompleteLevel \"b1\"", "UnlockBug \"ant\"",
                                     "UnlockBug \"bee\"", "UnlockBug \"wasp\"", "sp \"TotalWins\" 3",
                                     "sp \"TotalLosses\" 2", "sp \"TotalWinsMulti\" 1", "sp \"TotalLossesMulti\" 4"});
        if (std::string(testCase.playTime) == "nan")
        {
            profile->SetProperty("PlayTime", std::numeric_limits<float>::quiet_NaN());
        }
        else
        {
            profile->SetProperty("PlayTime", std::stof(testCase.playTime));
        }
        host.slots[0] = profile;
        menu->SetPage(M::kMainPage);
        menu->SetPage(M::kStatusPage);
        // Two of the four missions are completed. The number played is not stored but is wins plus
        // losses: 3 + 2 in one-player play and 1 + 4 in two-player play.
        EXPECT_EQ(Left(), "#CcGUI_MISSIONSUNLOCKED: 4/39  #Cg2 GUI_COMPLETEDPERIOD"
                          "\n#CcGUI_CHALLENGESUNLOCKED: 1/5"
                          "\n#CcGUI_2PLUNLOCKED: 2/18"
                          "\n\n#CyGUI_BUGSUNLOCKED: 3/20"
                          "\n\n#CaGUI_TIMEPLAYED: " +
                              std::string(testCase.shown) +
                              "\n\n#CbGUI_MISSIONSPLAYED: 5 (#Cg3 GUI_WINS, #Cr2 GUI_LOSSES#Cb)"
                              "\n#CbGUI_2PLPLAYED: 5 (#Cg1 GUI_WINS, #Cr4 GUI_LOSSES#Cb)");
        EXPECT_EQ(Right(), "");
        EXPECT_EQ(std::string(menu->GetText(M::kStatusTitle)->GetText().GetText()), "GUI_CURRENTSTATUS");
        EXPECT_EQ(std::string(menu->GetButton(M::kStatusOkButton)->GetCaption().GetText()), "GUI_OK");
        EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    }
}

TEST_F(cMenuResultsPageTest, AOnePlayerBattleShowsItsOutcomeAndStatistics)
{
    host.slots[0] = Profile(1, "Ann");
    // The nectar spent is worked out from three values: 100 at the start + 250 gathered - 40 left
    // = 310.
    battle.levelNumbers["InitialNectar"] = 100.0f;
    battle.players[0].collected = 250;
    battle.nectar[0] = 40;
    battle.players[0].created = 12;
    battle.players[0].lost = 5;
    battle.players[0].defeated = 7;
    const std::string statistics = "\n#CcGUI_NECTARGATHERED: 250\n#CcGUI_NECTARSPENT: 310\n#CyGUI_BUGSCREATED: 12"
                                   "\n#CrGUI_BUGSLOST: 5\n#CgGUI_BUGSDEFEATED: 7";
    for (bool won : {true, false})
    {
        SCOPED_TRACE(won);
        battle.won = won;
        // The results page writes its columns on entry; going by way of the status page makes the
        // second round write them again.
        Enter(10);
        Enter(9);
        // The statistics begin with a line break of their own, so together with the one here a
        // blank line follows the outcome.
        EXPECT_EQ(Left(), std::string(won ? "WIN_01" : "LOSE_01") + "\n" + statistics);
        EXPECT_EQ(Right(), "");
        EXPECT_EQ(Score(), "");
        EXPECT_EQ(menu->GetText(M::kLeftColumn)->GetTopColor(), won ? 0xCF00FF00u : 0xCFFF0000u);
        EXPECT_EQ(menu->GetText(M::kLeftColumn)->GetBottomColor(), 0xCFFFC080u);
        // Try again only after a loss; OK always leads "to the map".
        cButton* tryAgain = menu->GetButton(M::kTryAgainButton);
        EXPECT_EQ(tryAgain->IsHidden(), won);
        EXPECT_EQ(tryAgain->IsEnabled(), !won);
        EXPECT_EQ(std::string(menu->GetButton(M::kStatusOkButton)->GetCaption().GetText()), "GUI_GOTOMAP");
        EXPECT_EQ(std::string(menu->GetText(M::kStatusTitle)->GetText().GetText()), "GUI_MISSIONRESULTS");
    }
    // Two rounds, two requests: the title music is asked for whether the battle was won or lost.
    EXPECT_EQ(HostCount("music music/title 1 2 2"), 2);
    // Without a level or without a world the columns stay empty.
    battle.worldExists = false;
    Enter(10);
    Enter(9);
    EXPECT_EQ(Left(), "");
    battle.worldExists = true;
    battle.levelLoaded = false;
    Enter(10);
    Enter(9);
    EXPECT_EQ(Left(), "");
}

TEST_F(cMenuResultsPageTest, AChallengeShowsTheTimeSurvivedAndTheHighScores)
{
    host.slots[0] = Profile(1, "Ann");
    battle.levelStrings["Type"] = "challenge";
    // 83.456 s is shown as 1:23.45: the hundredths are cut, not rounded up to 46.
    battle.levelNumbers["DefenseTime"] = 83.456f;
    host.highScoreRows["level_01"] = {{"Bo", 120.5f}, {"Ann", 83.456f}, {"Cy", 61.0f}, {"-", 0.0f}, {"-", 0.0f}};
    // The place counts from 0, so 1 is the second row and the second place. 5 lies beyond the five
    // rows: no place text, no row marked and nothing written to the configuration.
    const struct
    {
        int place;
        const char* placeText;
        int marked;
    } cases[] = {{1, " GUI_2NDPLACE", 1}, {5, "", -1}};
    int serial = 1;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.place);
        host.highScorePlace = testCase.place;
        // With an unchanged serial the second round would pass for a battle already recorded, and
        // its high score would not be entered.
        battle.battleSerial = serial++;
        host.lines.clear();
        Enter(10);
        Enter(9);
        EXPECT_EQ(HostCount("AddHighScoreForProfile"), 1);
        EXPECT_EQ(HostCount("WriteConfig"), testCase.place < 5 ? 1 : 0);
        const char* times[] = {"2:00.50", "1:23.45", "1:01.00", "0:00.00", "0:00.00"};
        const char* names[] = {"Bo", "Ann", "Cy", "-", "-"};
        std::string left = "GUI_SURVIVEDFOR 1:23.45" + std::string(testCase.placeText) + "\n\n#ca#Cy" + Blanks(39) +
                           "GUI_HIGHSCORES:";
        // Its first three lines carry no text, to match the time survived, the empty line and the
        // heading on the left. Each time then stands beside its name.
        std::string right = " \n\n";
        for (int row = 0; row < 5; ++row)
        {
            const std::string colour = row == testCase.marked ? "#Cg" : "#Ca";
            left += "\n#ca" + colour + Blanks(25) + names[row];
            right += "\n#ca" + colour + Blanks(10) + times[row];
        }
        EXPECT_EQ(Left(), left);
        EXPECT_EQ(Right(), right);
        EXPECT_EQ(menu->GetText(M::kLeftColumn)->GetTopColor(), 0xCF4040FFu);
        EXPECT_EQ(menu->GetText(M::kRightColumn)->GetBottomColor(), 0xCFFFFF80u);
    }
}

TEST_F(cMenuResultsPageTest, TwoPlayerResultsShowBothPlayersAndRecordTheMultiCounters)
{
    host.twoPlayer = true;
    battle.players[1].exists = true;
    // The hives decide, not battle.won: with both above 0 nobody has won although won is true, so
    // the win and loss counts stay as they were. With hive1 at 0, Ann goes from 1 win to 2 and
    // from 2 to 3 in the session, and Bob from 4 losses to 5.
    const struct
    {
        const char* name;
        float hive0;
        float hive1;
        bool won;
        const char* left;
        const char* right;
        uint32_t leftTop;
        uint32_t rightTop;
        float wins0, losses0, current0, wins1, losses1, current1;
    } cases[] = {
        {"both standing", 5.0f, 3.0f, true, "Ann", "Bob", 0xCFFF8000, 0xCFFF8000, 1, 2, 2, 3, 4, 1},
        {"first won", 5.0f, 0.0f, true, "Ann GUI_WON", "Bob GUI_LOST", 0xCF00FF00, 0xCFFF0000, 2, 2, 3, 3, 5, 1},
        {"second won", 0.0f, 3.0f, false, "Ann GUI_LOST", "Bob GUI_WON", 0xCFFF0000, 0xCF00FF00, 1, 3, 2, 4, 4, 2},
    };
    int number = 1;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        host.slots[0] = Profile(number++, "Ann",
                                {"sp \"TotalWinsMulti\" 1", "sp \"TotalLossesMulti\" 2", "sp \"PlayTime\" 10",
                                 "sp \"TotalEssence\" 40"});
        host.slots[1] = Profile(number++, "Bob",
                                {"sp \"TotalWinsMulti\" 3", "sp \"TotalLossesMulti\" 4", "sp \"PlayTime\" 20"});
        // The session's score starts at 0 with every load.
        host.slots[0]->SetProperty("CurrentWinsMulti", 2.0f);
        host.slots[1]->SetProperty("CurrentWinsMulti", 1.0f);
        battle.players[0].hive = testCase.hive0;
        battle.players[1].hive = testCase.hive1;
        battle.won = testCase.won;
        // The number has already moved on by two in this round, so the serials are 3, 5 and 7 and
        // each battle counts as a new one.
        battle.battleSerial = number;
        battle.runningTime = 30.0f;
        battle.essence[0] = 99;
        Enter(10);
        Enter(9);
        // The battle is counted as the page opens: the score shows it at once.
        const std::string score = "#Cb" + std::to_string(int(testCase.current0)) + "#Ca : #Cr" +
                                  std::to_string(int(testCase.current1));
        EXPECT_EQ(Score(), score);
        EXPECT_EQ(Left().substr(0, Left().find('\n')), testCase.left);
        // rfind with position 0 can match only at the beginning, so this checks how the column
        // starts and leaves the rest of the statistics open.
        EXPECT_EQ(Right().rfind(std::string(testCase.right) + "\n\n#CcGUI_NECTARGATHERED: 0", 0), 0u) << Right();
        EXPECT_EQ(menu->GetText(M::kLeftColumn)->GetTopColor(), testCase.leftTop);
        EXPECT_EQ(menu->GetText(M::kRightColumn)->GetTopColor(), testCase.rightTop);
        // Offered whoever won, unlike on the one-player page, which hides it after a win.
        EXPECT_FALSE(menu->GetButton(M::kTryAgainButton)->IsHidden());
        EXPECT_EQ(std::string(menu->GetButton(M::kTryAgainButton)->GetCaption().GetText()), "GUI_PLAYAGAIN");
        RunToEnd();
        cProfile* first = host.slots[0];
        cProfile* second = host.slots[1];
        EXPECT_EQ(Number(first, "PlayTime"), 40.0f);
        // Play time grows by the 30 s for both players in all three cases, even when there is no
        // winner.
        EXPECT_EQ(Number(second, "PlayTime"), 50.0f);
        EXPECT_EQ(Number(first, "TotalWinsMulti"), testCase.wins0);
        EXPECT_EQ(Number(first, "TotalLossesMulti"), testCase.losses0);
        EXPECT_EQ(Number(first, "CurrentWinsMulti"), testCase.current0);
        EXPECT_EQ(Number(second, "TotalWinsMulti"), testCase.wins1);
        EXPECT_EQ(Number(second, "TotalLossesMulti"), testCase.losses1);
        EXPECT_EQ(Number(second, "CurrentWinsMulti"), testCase.current1);
        EXPECT_EQ(Number(first, "TotalEssence"), 40.0f) << "no essence in two-player play";
        // The same text as when the page opened: running the page on has not counted the battle a
        // second time.
        EXPECT_EQ(Score(), score);
        EXPECT_FALSE(menu->GetWidget(M::kEssenceText)->IsActive());
        EXPECT_EQ(menu->GetEssenceShown(), 40) << "no count-up";
        // The counts fade out instead of the medals coming up.
        EXPECT_TRUE(menu->GetMedalCount(0)->IsHidden() || menu->GetMedalCount(0)->IsFading());
    }
}

TEST_F(cMenuResultsPageTest, TheEssenceCountsUpToTheTotalWithOneSoundATick)
{
    host.slots[0] = Profile(1, "Ann");
    battle.essence[0] = 25;
    Enter(9);
    EXPECT_EQ(menu->GetEssenceShown(), 0);
    std::vector<int> shown;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Records a value only when it differs from the last one recorded, or from 0 while the
            // list is empty, so frames between two ticks add nothing.
            if (shown.empty() ? menu->GetEssenceShown() != 0 : menu->GetEssenceShown() != shown.back())
            {
                shown.push_back(menu->GetEssenceShown());
            }
            return menu->GetEssenceShown() == 25 && Number(host.slots[0], "TotalEssence") == 25.0f;
        }));
    // More time is run after the total is reached, so that a tick too many would show in the sound
    // count.
    Run(1.0f);
    // The step depends on what is left: 11 at once with 25 to go, then 1 at a time for the
    // remaining 14. That makes 15 values and 15 sounds.
    std::vector<int> expected = {11};
    for (int value = 12; value <= 25; ++value)
    {
        expected.push_back(value);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(sounds.Count("sfx/essencecount_01"), 15);
    ASSERT_NE(sounds.Last("sfx/essencecount_01"), nullptr);
    EXPECT_EQ(sounds.Last("sfx/essencecount_01")->volume, 0.7f);
    EXPECT_EQ(std::string(menu->GetText(M::kEssenceText)->GetText().GetText()),
              "25/1000      GUI_YOUNEED 975 GUI_MOREESSENCE1");
    EXPECT_TRUE(menu->GetWidget(M::kEssenceGlow)->IsActive());
}

TEST_F(cMenuResultsPageTest, TheEssenceTextNamesTheNextThreshold)
{
    // The next goal comes from the total: 1000, 2000, then 3000. A total of exactly 3000 has no
    // goal left, and a negative one keeps its sign, so -20 lacks 1020 for the first.
    const struct
    {
        float total;
        const char* text;
    } cases[] = {
        {1500.0f, "1500/2000      GUI_YOUNEED 500 GUI_MOREESSENCE2"},
        {2999.0f, "2999/3000      GUI_YOUNEED 1 GUI_MOREESSENCE3"},
        {3000.0f, "3000 GUI_ESSENCE"},
        {-20.0f, "-20/1000      GUI_YOUNEED 1020 GUI_MOREESSENCE1"},
    };
    AddCards();
    MakeMenu();
    int number = 1;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.total);
        host.slots[0] = Profile(number++, "Ann", {"UnlockBug \"beetlehero\"", "UnlockBug \"toxichero\"",
                                                  "UnlockBug \"wasphero\""});
        host.slots[0]->SetProperty("TotalEssence", testCase.total);
        menu->SetPage(M::kMainPage);
        menu->SetPage(M::kStatusPage);
        Frame();
        EXPECT_EQ(std::string(menu->GetText(M::kEssenceText)->GetText().GetText()), testCase.text);
    }
}

TEST_F(cMenuResultsPageTest, TheHeroOfferOpensAtTheThresholdOfTheHeroesOwnedAndStopsThePageWork)
{
    AddCards();
    // The threshold goes by the number of heroes owned: 1000 with none, 2000 with one. In the
    // second case the count is on its way from 950 to 2150 and has to pass 1000 without an offer.
    const struct
    {
        const char* name;
        std::vector<const char*> heroes;
        float start;
        int32_t essence;
        int threshold;
    } cases[] = {
        {"none owned", {}, 900.0f, 200, 1000},
        {"one owned", {"toxichero"}, 950.0f, 1200, 2000},
    };
    int number = 1;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        host.slots[0] = Profile(number++, "Ann");
        for (const char* hero : testCase.heroes)
        {
            host.slots[0]->UnlockBug(hero);
        }
        host.slots[0]->SetProperty("TotalEssence", testCase.start);
        battle.essence[0] = testCase.essence;
        battle.battleSerial = number;
        Enter(10);
        Enter(9);
        std::string textBefore;
        ASSERT_TRUE(RunUntil([&] {
            if (menu->GetPage() == 9)
            {
                EXPECT_LT(menu->GetEssenceShown(), testCase.threshold);
                // Overwritten on each check made while the results page is up, so it ends as the
                // text of the last frame before the offer.
                textBefore = menu->GetText(M::kEssenceText)->GetText().GetText();
            }
            return menu->GetPage() != 9;
        }));
        EXPECT_EQ(menu->GetPage(), M::kHeroPage);
        EXPECT_GE(menu->GetEssenceShown(), testCase.threshold);
        // The count moves by at most 11 a tick, so it ends no more than 10 above the threshold it
        // has just crossed.
        EXPECT_LT(menu->GetEssenceShown(), testCase.threshold + 11);
        // The frame that opened the offer did no more page work: the text shows the count before.
        EXPECT_EQ(std::string(menu->GetText(M::kEssenceText)->GetText().GetText()), textBefore);
    }
}

TEST_F(cMenuResultsPageTest, AHeroWithoutACardCountsAsOwned)
{
    // The names passed are the cards left out. Without a card a hero's button has no bug info, so
    // nothing is offered although 3500 is past all three thresholds.
    AddCards({"beetlehero", "toxichero", "wasphero"});
    host.slots[0] = Profile(1, "Ann");
    host.slots[0]->SetProperty("TotalEssence", 3500.0f);
    Enter(9);
    Run(3.0f);
    EXPECT_EQ(menu->GetPage(), M::kResultsPage);
    for (int i = 0; i < M::kHeroCount; ++i)
    {
        EXPECT_EQ(menu->GetHeroButton(i)->GetBugInfo(), nullptr);
    }
}

TEST_F(cMenuResultsPageTest, TheRosterUncoversFromTheMiddleOutwards)
{
    // The spider, roster place 9, gets no card, and its button bears the name lockedbug instead.
    AddCards({"spider"});
    host.slots[0] = Profile(1, "Ann", {"UnlockBug \"ant\"", "UnlockBug \"wasp\"", "UnlockBug \"beetlehero\""});
    host.slots[0]->SetProperty("TotalEssence", 3000.0f);
    Enter(10);
    for (int i = 0; i < M::kRosterCount; ++i)
    {
        ciBugButton* button = menu->GetRosterButton(i);
        EXPECT_EQ(button->GetMode(), kBugButtonEmpty) << i;
        EXPECT_EQ(std::string(button->GetName().GetText()), i == 9 ? "lockedbug" : kRosterTypes[i]) << i;
    }
    std::vector<int> order;
    // Notes each button the first time it is no longer empty. Two uncovered in one frame would be
    // noted by rising index, so finding 10 before 8 also proves that those two come in separate
    // frames.
    ASSERT_TRUE(RunUntil([&] {
        for (int i = 0; i < M::kRosterCount; ++i)
        {
            if (menu->GetRosterButton(i)->GetMode() != kBugButtonEmpty &&
                std::find(order.begin(), order.end(), i) == order.end())
            {
                order.push_back(i);
            }
        }
        return menu->GetMedalRevealTick() >= 20;
    }));
    // Starts at 9 and takes the right neighbour first: +1, -1, +2, -2 and so on. With twenty
    // places the right side is one longer, so 19 comes last.
    const std::vector<int> expected = {9, 10, 8, 11, 7, 12, 6, 13, 5, 14, 4, 15, 3, 16, 2, 17, 1, 18, 0, 19};
    EXPECT_EQ(order, expected);
    for (int i = 0; i < M::kRosterCount; ++i)
    {
        // These are the bugs unlocked above: ant at 0, wasp at 13 and beetlehero at 17. The other
        // places are uncovered too, but as hidden.
        const bool owned = i == 0 || i == 13 || i == 17;
        EXPECT_EQ(menu->GetRosterButton(i)->GetMode(), owned ? kBugButtonReveal : kBugButtonHidden) << i;
    }
}

TEST_F(cMenuResultsPageTest, TwoPlayerRosterAddsTheSecondPlayersTypesAndTheTwoExtras)
{
    AddCards();
    host.twoPlayer = true;
    battle.players[1].exists = true;
    host.slots[0] = Profile(1, "Ann", {"UnlockBug \"ant\""});
    host.slots[1] = Profile(2, "Bob", {"UnlockBug \"bee\""});
    Enter(10);
    RunToEnd();
    for (int i = 0; i < M::kRosterCount; ++i)
    {
        const std::string type = kRosterTypes[i];
        // The ant comes from Ann and the bee from Bob. The other two are unlocked in neither
        // profile and are added by the two-player mode.
        const bool owned = type == "ant" || type == "bee" || type == "stinkbug" || type == "rhinobeetle";
        EXPECT_EQ(menu->GetRosterButton(i)->GetMode(), owned ? kBugButtonReveal : kBugButtonHidden) << type;
    }
}

TEST_F(cMenuResultsPageTest, AWonRescueMarksItsBugAsNew)
{
    AddCards();
    host.slots[0] = Profile(1, "Ann", {"UnlockBug \"ant\""});
    battle.won = true;
    battle.levelStrings["Type"] = "rescue";
    battle.levelStrings["RescueBug"] = "wasp";
    Enter(9);
    // Serial 1 is this battle's own, so the wait ends when the page has recorded the battle; the
    // rescued bug is marked by then, before its place in the reveal is over.
    ASSERT_TRUE(RunUntil([this] { return menu->GetRecordedBattleSerial() == 1; }));
    EXPECT_EQ(menu->GetRosterButton(13)->GetMode(), kBugButtonNew);
    EXPECT_LT(menu->GetRosterButton(13)->GetRevealProgress(), 0.1f) << "fading in from nothing";
    RunToEnd();
    EXPECT_EQ(menu->GetRosterButton(13)->GetMode(), kBugButtonNew) << "the reveal leaves it new";
    EXPECT_EQ(menu->GetRosterButton(0)->GetMode(), kBugButtonReveal);
    EXPECT_NE(host.slots[0]->GetCompletedLevels().Find("level_01"), nullptr);
}

TEST_F(cMenuResultsPageTest, ABattleIsRecordedIntoTheProfileOnce)
{
    AddCards();
    // 990 + 30 essence is 1020, just past the first threshold, so the offer interrupts the page in
    // the middle of its work.
    host.slots[0] = Profile(1, "Ann", {"sp \"TotalEssence\" 990", "sp \"TotalWins\" 2", "sp \"TotalLosses\" 1",
                                       "sp \"PlayTime\" 100"});
    battle.won = true;
    battle.medals[3] = true;
    battle.essence[0] = 30;
    battle.runningTime = 45.5f;
    Enter(9);
    // The count passes 1000 with no hero owned: the hero offer.
    ASSERT_TRUE(RunUntil([this] { return menu->GetPage() == 22; }));
    cProfile* profile = host.slots[0];
    auto check = [&] {
        EXPECT_EQ(Number(profile, "TotalEssence"), 1020.0f);
        EXPECT_EQ(Number(profile, "TotalWins"), 3.0f);
        EXPECT_EQ(Number(profile, "TotalLosses"), 1.0f);
        EXPECT_EQ(Number(profile, "PlayTime"), 145.5f);
    };
    check();
    // The offer came before the medal's reveal, which shows a medal already counted.
    EXPECT_EQ(profile->GetMedal(3), 1);
    // With one hero owned the next threshold is 2000, so 1020 opens no second offer on the way
    // back.
    profile->UnlockBug("beetlehero");
    menu->SetPage(M::kResultsPage);
    RunToEnd();
    check();
    EXPECT_EQ(profile->GetMedal(3), 1);
    // And once more (another hero, say): the medal is shown, not counted again.
    menu->SetPage(M::kHeroPage);
    menu->SetPage(M::kResultsPage);
    RunToEnd();
    check();
    EXPECT_EQ(profile->GetMedal(3), 1);
    EXPECT_TRUE(menu->GetMedalImage(3)->IsActive());
    EXPECT_EQ(std::string(menu->GetMedalCount(3)->GetText().GetText()), "1/5");
    EXPECT_EQ(menu->GetMedalImage(3)->GetWidth(), 90.0f);
    // A later battle records normally.
    battle.battleSerial = 2;
    // The new serial makes this a new battle, while its essence and medal flag are unchanged. Even
    // though it is lost, it adds 30 to the 1020 and raises medal 3 to 2.
    battle.won = false;
    menu->SetPage(M::kStatusPage);
    menu->SetPage(M::kResultsPage);
    RunToEnd();
    EXPECT_EQ(Number(profile, "TotalEssence"), 1050.0f);
    EXPECT_EQ(Number(profile, "TotalLosses"), 2.0f);
    EXPECT_EQ(profile->GetMedal(3), 2);
}

TEST_F(cMenuResultsPageTest, AChallengeShownAgainKeepsItsPlaceAndAddsNoSecondRow)
{
    host.slots[0] = Profile(1, "Ann");
    battle.levelStrings["Type"] = "challenge";
    battle.levelNumbers["DefenseTime"] = 61.0f;
    battle.won = true;
    // Place 0 is the first place. It has to be remembered for the second visit, when the page
    // shows it without entering the score again.
    host.highScorePlace = 0;
    Enter(9);
    RunToEnd();
    menu->SetPage(M::kHeroPage);
    menu->SetPage(M::kResultsPage);
    // Counted over both visits with the same serial: the score is entered and the configuration
    // written just once.
    EXPECT_EQ(HostCount("AddHighScoreForProfile"), 1);
    EXPECT_EQ(HostCount("WriteConfig"), 1);
    EXPECT_EQ(Left().rfind("GUI_SURVIVEDFOR 1:01.00 GUI_1STPLACE\n", 0), 0u) << Left();
    EXPECT_EQ(Number(host.slots[0], "TotalWins"), 0.0f) << "a challenge is no win";
}

TEST_F(cMenuResultsPageTest, WithoutAPlayerThePagesShowNothingAndRecordNothing)
{
    // Host slot 0 stays empty in this test, so the won battle and its 50 essence have no profile
    // to go to, and the recorded serial stays at 0.
    battle.won = true;
    battle.essence[0] = 50;
    for (int page : {9, 10})
    {
        SCOPED_TRACE(page);
        Enter(page);
        Run(4.0f);
        EXPECT_EQ(Left(), "");
        EXPECT_EQ(Right(), "");
        EXPECT_EQ(menu->GetRecordedBattleSerial(), 0);
        EXPECT_EQ(sounds.Count("sfx/essencecount_01"), 0);
        // OK still leaves.
        ClickOn(M::kStatusOkButton);
        EXPECT_EQ(menu->GetPage(), M::kMapPage);
    }
}

TEST_F(cMenuResultsPageTest, TheButtonsSaveAndLeaveOrTryAgain)
{
    host.slots[0] = Profile(1, "Ann");
    Enter(9);
    Run(2.0f);
    ClickOn(M::kScoreText);
    EXPECT_EQ(menu->GetPage(), M::kResultsPage) << "the score text is no button";
    // Changed after the page was opened and looked for in the saved text below, so it shows that
    // OK saves the profile as it stands at the click.
    host.slots[0]->SetProperty("TotalWins", 7.0f);
    ClickOn(M::kStatusOkButton);
    EXPECT_EQ(menu->GetPage(), M::kMapPage);
    EXPECT_NE(ProfileText(1).find("sp \"TotalWins\" 7"), std::string::npos) << ProfileText(1);
    // The map places the Menu button at the top right, then parks it above the screen.
    Run(2.0f);
    EXPECT_EQ(menu->GetWidget(M::kInGameMenuButton)->GetX(), float(kVirtualWidth - 283));
    EXPECT_EQ(menu->GetWidget(M::kInGameMenuButton)->GetY(), -128.0f);
    ClickOn(M::kStatusOkButton);
    EXPECT_EQ(menu->GetPage(), M::kMapPage) << "not on the map";
    // Try again loads the level once more and goes into the battle.
    menu->SetPage(M::kResultsPage);
    host.lines.clear();
    ClickOn(M::kTryAgainButton);
    EXPECT_EQ(HostCount("LoadLevel level_01"), 1);
    EXPECT_EQ(menu->GetPage(), M::kBattlePage);
}
// Mended: the battle went into the profile at the second half-second tick and each medal as the
// reveal reached it, while OK takes a click from about 0.56 s: an early OK lost the battle or
// its later medals. The pointer clicks OK wherever the sliding panel has it, from a moment on.
TEST_F(cMenuResultsPageTest, ALeftResultsPageHasTheWholeBattleOnDisk)
{
    const struct
    {
        const char* name;
        float firstClick;  // seconds after the page opened
    } cases[] = {
        {"as soon as OK takes a click", 0.0f},
        {"between the two medals' reveals", 2.2f},
    };
    int number = 1;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Profile and battle share the number, so the second case has a profile of its own and a
        // battle not yet recorded.
        host.slots[0] = Profile(number, "Ann", {"sp \"TotalEssence\" 10", "sp \"PlayTime\" 100"});
        battle.won = true;
        battle.medals[3] = true;
        battle.medals[7] = true;
        battle.essence[0] = 30;
        battle.runningTime = 45.5f;
        battle.battleSerial = number;
        Enter(10);
        Enter(9);
        // After 2.2 s the first medal has been revealed and the second has not, yet both must be
        // in the saved profile.
        Run(testCase.firstClick);
        cInterfaceObject* panel = menu->GetWidget(M::kStatusPanel);
        cInterfaceObject* ok = menu->GetWidget(M::kStatusOkButton);
        ASSERT_TRUE(RunUntil([&] {
            // Worked out afresh for each click, because the button's position is relative to the
            // panel and the panel is still sliding. A click that comes too early changes nothing,
            // and the next round of the loop tries again.
            Click(int(panel->GetX() + ok->GetX() + ok->GetWidth() / 2.0f),
                  int(panel->GetY() + ok->GetY() + ok->GetHeight() / 2.0f));
            return menu->GetPage() == 8;
        }));
        const std::string saved = ProfileText(number);
        // The sums to find in the file are 10 + 30 essence, one win and 100 + 45.5 s of play time.
        EXPECT_NE(saved.find("sp \"TotalEssence\" 40"), std::string::npos) << saved;
        EXPECT_NE(saved.find("sp \"TotalWins\" 1"), std::string::npos) << saved;
        EXPECT_NE(saved.find("sp \"PlayTime\" 145.5"), std::string::npos) << saved;
        EXPECT_NE(saved.find("CompleteLevel \"level_01\""), std::string::npos) << saved;
        EXPECT_NE(saved.find("AddMedal 3 1"), std::string::npos) << saved;
        EXPECT_NE(saved.find("AddMedal 7 1"), std::string::npos) << saved;
        number++;
    }
}
}  // namespace
