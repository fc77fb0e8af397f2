// The HUD's input: the keyboard player's keys in two-player (slots in every state, the pick list
// and Space only during the choice), the two ready toggles, single play ignoring keys, key labels
// and mouse reach per mode, input ignored during a load, and a player deleted while its cards
// fill the slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "tests/game/world/HudTestSupport.h"

namespace
{
const std::string kWrong = "sfx/menu_wrong_01 0.6 0 1 0";

class cHudInputTest : public cHudTest
{
protected:
    // Nine types for each side, so both get the choice; the HUD in the choice state.
    void ToChoice(bool twoPlayer)
    {
        OfferNine();
        MakePlayers(twoPlayer);
        Start();
        RunUntilState(cGameInterface::kScreenChoice, 12.0f);
        ASSERT_EQ(hud->GetScreenState(), cGameInterface::kScreenChoice);
    }
    // The world cleared (its players go), and the offer.
    void DropPlayers()
    {
        world->Clear();
        players[0] = players[1] = nullptr;
        context.bugInfos.DeleteAll();
        context.unlocked[0].DeleteAll();
    }
    void Type(int character) { hud->OnEvent(hud, kWidgetCharacter, 0, float(character), 0.0f, 0); }
    int WrongSounds() const
    {
        int count = 0;
        for (const std::string& sound : PlayedSounds())
        {
            count += sound == kWrong ? 1 : 0;
        }
        return count;
    }
};

// Keys of the keyboard player: which button they press, by state and enabled flag.
TEST_F(cHudInputTest, TheKeyboardPlayersKeysPressItsButtons)
{
    ToChoice(true);
    ciBugButton* fly = hud->GetPickEntry(0, 0);
    ciBugButton* bee = hud->GetPickEntry(0, 1);
    Type('a');
    EXPECT_EQ(fly->GetMode(), kBugButtonPicked);
    EXPECT_EQ(TypeOf(hud->GetSlot(0, 1)), "fly");
    Frame();
    Type('A');
    EXPECT_EQ(WrongSounds(), 1) << "a picked entry is disabled";
    Type('B');
    EXPECT_EQ(bee->GetMode(), kBugButtonPicked);
    for (int ignored : {'9', '0', 'T', 'Z', 't', 'z', '!'})
    {
        Type(ignored);
    }
    EXPECT_EQ(WrongSounds(), 1);
    EXPECT_EQ(SlotTypes(0), (std::vector<std::string>{"ant", "fly", "bee", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(PickTypes(1, 1), std::vector<std::string>{"fly"}) << "the mouse player's choice is its own";
    EXPECT_EQ(hud->GetPickEntry(1, 0)->GetMode(), kBugButtonAvailable);

    Type('2');  // a chosen slot: gives the type back
    EXPECT_EQ(TypeOf(hud->GetSlot(0, 1)), "-");
    EXPECT_EQ(fly->GetMode(), kBugButtonAvailable);
    Frame();
    Type('4');
    EXPECT_EQ(WrongSounds(), 2) << "an empty slot is disabled";
}

// In the battle the digits buy (when the slot is enabled) and letters do nothing.
TEST_F(cHudInputTest, InTheBattleDigitsBuyAndLettersAreIgnored)
{
    Offer({{"ant", 5, 10, 1}, {"bee", 15, 10, 2}});
    MakePlayers(true);
    players[0]->SetNectarCount(10);
    Start();
    RunUntilState(cGameInterface::kScreenBattle, 5.0f);
    Run(0.1f);
    Type('2');
    EXPECT_EQ(WrongSounds(), 1) << "bee costs more than the nectar";
    EXPECT_EQ(players[0]->GetSelectedCard(), nullptr);
    Type('1');
    EXPECT_EQ(players[0]->GetSelectedCard(), players[0]->FindCard("ant"));
    EXPECT_TRUE(hud->GetSlot(0, 0)->IsChecked());
    Type('a');
    Type(' ');
    EXPECT_EQ(WrongSounds(), 1);
    EXPECT_FALSE(hud->GetStartButton(0)->IsChecked());
    EXPECT_EQ(hud->GetPickEntry(0, 0)->GetMode(), kBugButtonBuy) << "untouched entry";
}

// Space sets and unsets the keyboard player's toggle; the battle starts when the second toggle is
// set, whichever comes second, exactly once.
TEST_F(cHudInputTest, BothReadyTogglesStartTheBattleInEitherOrder)
{
    for (bool keyboardFirst : {true, false})
    {
        SCOPED_TRACE(keyboardFirst);
        ToChoice(true);
        cButton* mouseToggle = hud->GetStartButton(1);
        EXPECT_EQ(mouseToggle->GetType(), cButton::kTypeToggle);
        EXPECT_EQ(mouseToggle->GetCaption(), "Ready");
        Type(' ');
        Type(' ');
        EXPECT_FALSE(hud->GetStartButton(0)->IsChecked()) << "Space twice unsets";
        if (keyboardFirst)
        {
            Type(' ');
            EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenChoice);
            mouseToggle->OnClick(0);
        }
        else
        {
            mouseToggle->OnClick(0);
            EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenChoice);
            Type(' ');
        }
        EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
        EXPECT_FALSE(world->IsPaused());
        EXPECT_EQ(hud->GetSlot(1, 0)->GetMode(), kBugButtonBuy);
        Run(5.0f);
        EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
        DropPlayers();
    }
}

// Single play: the keys do nothing in the HUD; the start button alone ends the choice.
TEST_F(cHudInputTest, SinglePlayIgnoresKeys)
{
    ToChoice(false);
    for (int key : {'1', 'a', 'A', ' ', '5'})
    {
        Type(key);
    }
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenChoice);
    EXPECT_EQ(hud->GetPickEntry(0, 0)->GetMode(), kBugButtonAvailable);
    EXPECT_EQ(WrongSounds(), 0);
    EXPECT_FALSE(hud->GetSpaceHint()->IsActive());
    EXPECT_EQ(hud->GetStartButton(0)->GetCaption(), "Start");
    hud->GetStartButton(1)->OnClick(0);
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenChoice) << "only start button 0 counts";
    hud->GetStartButton(0)->OnClick(0);
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
}

// Key labels and mouse reach: the keyboard player's buttons are keys, everyone else's the mouse's.
TEST_F(cHudInputTest, KeyLabelsAndMouseReachFollowTheKeyboardPlayer)
{
    for (bool twoPlayer : {true, false})
    {
        SCOPED_TRACE(twoPlayer);
        ToChoice(twoPlayer);
        Frame();
        EXPECT_EQ(hud->GetSlot(0, 2)->GetKeyLabel()->GetText(), twoPlayer ? "3" : "");
        EXPECT_EQ(hud->GetPickEntry(0, 18)->GetKeyLabel()->GetText(), twoPlayer ? "S" : "");
        EXPECT_EQ(hud->GetPickEntry(0, 23)->GetKeyLabel()->GetText(), twoPlayer ? "X" : "");
        EXPECT_EQ(hud->GetSlot(0, 2)->IsMouseTransparent(), twoPlayer);
        EXPECT_EQ(hud->GetPickEntry(0, 0)->IsMouseTransparent(), twoPlayer);
        EXPECT_EQ(hud->GetStartButton(0)->IsMouseTransparent(), twoPlayer);
        EXPECT_EQ(hud->GetSpaceHint()->IsActive(), twoPlayer);
        if (twoPlayer)
        {
            EXPECT_EQ(hud->GetSlot(1, 2)->GetKeyLabel()->GetText(), "");
            EXPECT_FALSE(hud->GetSlot(1, 2)->IsMouseTransparent());
            EXPECT_FALSE(hud->GetStartButton(1)->IsMouseTransparent());
            EXPECT_EQ(hud->GetBriefingTitle(0)->GetText(), "Keyboard, ");
        }
        DropPlayers();
    }
}

// The profile names label the players; an empty profile slot gives an empty name.
TEST_F(cHudInputTest, TwoPlayerLabelsCarryTheProfileNames)
{
    context.playerNames[0] = "Ada";
    ToChoice(true);
    EXPECT_EQ(hud->GetBriefingTitle(0)->GetText(), "Keyboard, Ada");
    EXPECT_EQ(hud->GetBriefingTitle(1)->GetText(), "Mouse, ");
    Type(' ');
    hud->GetStartButton(1)->OnClick(0);
    EXPECT_EQ(hud->GetPlayerLabel(0)->GetText(), "Keyboard, Ada");
    EXPECT_TRUE(hud->GetPlayerLabel(1)->IsActive());
}

// While a load is pending (or outside a running world) keys and start buttons do nothing.
TEST_F(cHudInputTest, InputDuringALoadIsIgnored)
{
    ToChoice(true);
    context.loadPending = true;
    Type('a');
    Type(' ');
    hud->GetStartButton(1)->OnClick(0);
    Type(' ');
    EXPECT_EQ(hud->GetPickEntry(0, 0)->GetMode(), kBugButtonAvailable);
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenChoice);
    context.loadPending = false;
    context.state = cGameContext::kStateLoading;
    Type('a');
    EXPECT_EQ(hud->GetPickEntry(0, 0)->GetMode(), kBugButtonAvailable);
}

// The world's forget pass before it deletes a player: no button keeps one of its cards (the
// frames after would read freed cards; the sanitizer build catches that).
TEST_F(cHudInputTest, APlayerDeletedWithFilledSlotsLeavesNoButtonOnItsCards)
{
    ToChoice(true);
    hud->ForgetEntity(players[1]);
    for (int j = 0; j < cGameInterface::kSlotCount; ++j)
    {
        EXPECT_EQ(hud->GetSlot(1, j)->GetBugInfo(), nullptr);
    }
    EXPECT_EQ(PickTypes(1, 2), (std::vector<std::string>{"-", "-"}));
    EXPECT_EQ(SlotTypes(0)[0], "ant") << "the other side keeps its cards";
    // The world's own removal of its players passes the HUD too.
    world->Clear();
    players[0] = players[1] = nullptr;
    Run(0.5f);
    Type(' ');
}
}  // namespace
