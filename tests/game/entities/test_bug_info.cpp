// Bug type cards: the seven properties from the card file, ReloadTime halved in two-player
// play, and the reload timer that counts with the simulation step (standing still while
// paused), including the cards whose reload time or saved timer makes no sense.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/entities/ceBugInfo.h"
#include "tests/game/entities/EntityTestSupport.h"
#include "tests/support/cFixedStepDriver.h"
#include "tests/support/cLogCapture.h"

namespace
{
class cCardTest : public cEntityTest
{
};

TEST_F(cCardTest, ACardFileSetsTheSevenPropertiesAndTheDefaultsHoldOtherwise)
{
    WriteData("Scripts/BugInfos/bee.qsc",
              {"sp \"NameText\" \"BEE_NAME\"", "sp \"ButtonImage\" \"GUI/main/bee_button\"", "sp \"Price\" 12",
               "sp \"ReloadTime\" 6", "sp \"Priority\" 3", "sp \"StatText\" \"BEE_STAT\"",
               "sp \"DescText\" \"BEE_DESC\""});
    ceBugInfo card;
    EXPECT_EQ(card.GetStringProperty("ButtonImage"), "GUI/main/maingui_circle");
    EXPECT_EQ(card.GetProperty("ReloadTime"), 10.0f);
    EXPECT_EQ(card.GetStringProperty("NameText"), "");
    card.Load("bee");
    EXPECT_EQ(card.GetTypeName(), "bee");
    EXPECT_EQ(card.GetStringProperty("NameText"), "BEE_NAME");
    EXPECT_EQ(card.GetStringProperty("ButtonImage"), "GUI/main/bee_button");
    EXPECT_EQ(card.GetStringProperty("StatText"), "BEE_STAT");
    EXPECT_EQ(card.GetStringProperty("DescText"), "BEE_DESC");
    EXPECT_EQ(card.GetProperty("Price"), 12.0f);
    EXPECT_EQ(card.GetProperty("ReloadTime"), 6.0f);
    EXPECT_EQ(card.GetProperty("Priority"), 3.0f);
    // The ids the HUD and the saves rely on.
    EXPECT_EQ(card.FindProperty("NameText")->GetId(), 23);
    EXPECT_EQ(card.FindProperty("ButtonImage")->GetId(), 24);
    EXPECT_EQ(card.FindProperty("Price")->GetId(), 25);
    EXPECT_EQ(card.FindProperty("ReloadTime")->GetId(), 26);
    EXPECT_EQ(card.FindProperty("Priority")->GetId(), 28);
    EXPECT_EQ(card.FindProperty("StatText")->GetId(), 29);
    EXPECT_EQ(card.FindProperty("DescText")->GetId(), 30);
}

TEST_F(cCardTest, ACardWhoseFileSetsNothingKeepsItsTypeName)
{
    WriteData("Scripts/BugInfos/wasp.qsc", {""});
    ceBugInfo card;
    card.Load("wasp");
    EXPECT_EQ(card.GetTypeName(), "wasp");
    EXPECT_EQ(card.GetProperty("ReloadTime"), 10.0f);
}

TEST_F(cCardTest, TwoPlayerPlayHalvesEveryReloadTimeWritten)
{
    context.twoPlayer = true;
    WriteData("Scripts/BugInfos/ant.qsc", {"sp \"ReloadTime\" 10", "sp \"Price\" 8"});
    ceBugInfo card;
    card.Load("ant");
    EXPECT_EQ(card.GetProperty("ReloadTime"), 5.0f);
    // Only the reload time.
    EXPECT_EQ(card.GetProperty("Price"), 8.0f);
    // A second write halves the new value again.
    card.SetProperty("ReloadTime", 5.0f);
    EXPECT_EQ(card.GetProperty("ReloadTime"), 2.5f);

    context.twoPlayer = false;
    card.SetProperty("ReloadTime", 5.0f);
    EXPECT_EQ(card.GetProperty("ReloadTime"), 5.0f);
}

TEST_F(cCardTest, TheReloadRunsWithTheStepAndStandsStillWhilePaused)
{
    ceBugInfo card;
    card.SetProperty("ReloadTime", 8.0f);
    cFixedStepDriver driver;
    EXPECT_TRUE(card.IsReady());
    EXPECT_EQ(card.GetReloadProgress(), 1.0f);
    card.StartReload();
    EXPECT_FALSE(card.IsReady());
    EXPECT_EQ(card.GetReloadTimer(), 8.0f);
    EXPECT_EQ(card.GetReloadProgress(), 0.0f);

    driver.Run(card, 6.0f);
    EXPECT_NEAR(card.GetReloadProgress(), 0.75f, 1e-3f);
    // Paused frames hand out no step.
    driver.Run(card, 5.0f, 0.01f, true);
    EXPECT_NEAR(card.GetReloadProgress(), 0.75f, 1e-3f);
    // Nor does a frame that is too long.
    driver.Frame(card, 1.0f);
    EXPECT_NEAR(card.GetReloadProgress(), 0.75f, 1e-3f);

    driver.Run(card, 2.1f);
    EXPECT_TRUE(card.IsReady());
    EXPECT_EQ(card.GetReloadTimer(), 0.0f);
    EXPECT_EQ(card.GetReloadProgress(), 1.0f);
}

struct cOddReloadCase
{
    const char* what;
    float reloadTime;
    float timer;  // set through SetReloadTimer, as a restored save does
};

TEST_F(cCardTest, ACardWithoutAReloadTimeOrWithANegativeTimerIsReady)
{
    const cOddReloadCase cases[] = {
        {"reload time 0", 0.0f, 0.0f},
        {"negative reload time", -4.0f, 0.0f},
        {"negative saved timer", 8.0f, -3.0f},
        {"negative saved timer, reload time 0", 0.0f, -1.0f},
    };
    for (const cOddReloadCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        ceBugInfo card;
        card.SetProperty("ReloadTime", testCase.reloadTime);
        card.StartReload();
        card.SetReloadTimer(testCase.timer);
        card.Update(0.01f, 0.01f);
        EXPECT_TRUE(card.IsReady());
        EXPECT_EQ(card.GetReloadTimer(), 0.0f);
        EXPECT_EQ(card.GetReloadProgress(), 1.0f);
    }
}

// Mended: a card file's negative reload time had its card ready before it was bought from; it
// takes 0 and says so. A negative price is kept (such a card pays the player) but said too.
TEST_F(cCardTest, ANegativeReloadTimeTakesZeroAndANegativePriceIsLogged)
{
    WriteData("Scripts/BugInfos/badbug.qsc", {"sp \"Price\" -50", "sp \"ReloadTime\" -3"});
    cLogCapture log;
    ceBugInfo card;
    card.Load("badbug");
    EXPECT_EQ(card.GetProperty("Price"), -50.0f);
    EXPECT_EQ(card.GetProperty("ReloadTime"), 0.0f);
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"Bug type 'badbug' has a price below 0: buying one pays the player.",
                                        "Cannot set ReloadTime of bug type 'badbug'. It must be 0 or more; 0 is taken."}));
}

TEST_F(cCardTest, AnInitialisedCardJoinsBugInfosAndSpawnsNamedCards)
{
    ceBugInfo card;
    EXPECT_FALSE(InGroup(card, "BugInfos"));
    card.Init();
    EXPECT_TRUE(InGroup(card, "BugInfos"));
    cBody* spawned = card.Spawn("BugInfo2");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetTag(), "BUGINFO");
    EXPECT_EQ(spawned->GetName(), "BugInfo2");
    EXPECT_FALSE(InGroup(*spawned, "BugInfos"));
    delete spawned;
}
}  // namespace
