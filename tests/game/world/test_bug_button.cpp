// The bug purchase button: whether a buy button is enabled and how it looks for the side's
// bugs, the type's reload and the side's nectar; the reload caption and picture size; the
// click of each mode (buy, pick, give back, hero offer); the reveal fade; no HUD action while
// a load is pending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "source/base/Color.h"
#include "tests/game/world/HudTestSupport.h"

namespace
{
class cBugButtonTest : public cHudTest
{
protected:
    // A shown button of the HUD's, on side 0, with the first offered card.
    ciBugButton* MakeButton(int32_t mode, ceBugInfo* card)
    {
        auto* button = QNEW ciBugButton();
        button->SetHud(hud);
        button->SetMode(mode);
        button->SetBugInfo(card);
        root->AddWidget(button);
        return button;
    }
    ceBugInfo* Card(int side, const char* type) { return players[side]->FindCard(type); }
};

// Buy buttons, by live bugs of the side, reload and nectar (price 15).
TEST_F(cBugButtonTest, ABuyButtonIsEnabledOnlyWhileTheSideCanAffordTheType)
{
    Offer({{"bee", 15, 40, 2}});
    MakePlayers();
    struct cCase
    {
        int bugs;
        bool reloading;
        int nectar;
        bool enabled;
        const char* tooltip;
        uint32_t picture;
        uint32_t priceTop;
        uint32_t nectarIcon;
    };
    const cCase cases[] = {
        {19, false, 15, true, "Bee", 0xC0C0C0C0, 0xFFFFFFC0, 0xFFFFFFFF},
        {20, false, 15, false, "Too many", 0xC0C08080, 0xFFFF8080, 0xFFFF4040},
        {20, true, 10, false, "Too many", 0xC0C08080, 0xFFFF8080, 0xFFFF4040},
        {19, true, 15, false, "Reloading", 0xC08080C0, 0xFF808080, 0xFF808080},
        {19, true, 10, false, "Reloading", 0xC08080C0, 0xFF808080, 0xFF808080},
        {19, false, 10, false, "Need nectar", 0xC0C08080, 0xFFFF8080, 0xFFFF4040},
        {0, false, 14, false, "Need nectar", 0xC0C08080, 0xFFFF8080, 0xFFFF4040},
    };
    ceBugInfo* card = Card(0, "bee");
    ciBugButton* button = MakeButton(kBugButtonBuy, card);
    for (const cCase& c : cases)
    {
        SCOPED_TRACE("bugs " + std::to_string(c.bugs) + " reloading " + std::to_string(c.reloading) + " nectar " +
                     std::to_string(c.nectar));
        SetLiveBugs(0, c.bugs);
        players[0]->SetNectarCount(c.nectar);
        card->SetReloadTimer(c.reloading ? 20.0f : 0.0f);
        Frame();
        EXPECT_EQ(button->IsEnabled(), c.enabled);
        EXPECT_EQ(button->GetHintText(0), c.tooltip);
        EXPECT_EQ(button->GetPicture()->GetColor(), c.picture);
        EXPECT_EQ(button->GetPriceText()->GetTopColor(), c.priceTop);
        EXPECT_EQ(button->GetNectarIcon()->GetColor(), c.nectarIcon);
        EXPECT_EQ(button->GetPriceText()->GetText(), "15");
        EXPECT_TRUE(button->GetBar()->IsActive());
        EXPECT_EQ(button->GetKeyLabel()->IsActive(), c.enabled);
        EXPECT_EQ(button->GetHintTopColor(0), c.enabled ? 0xFFFFFFC0u : 0xFFFFC0C0u);
        // The reason a button is refused is read on the tooltip's dark plate: never see-through.
        EXPECT_EQ(GetColorAlpha(button->GetHintTopColor(0)), 0xFF);
        EXPECT_EQ(GetColorAlpha(button->GetHintBottomColor(0)), 0xFF);
    }
}

// The caption counts the whole seconds still to wait; the picture shrinks to half and grows back.
TEST_F(cBugButtonTest, AReloadingTypeShowsTheTimeLeftAndAShrunkPicture)
{
    Offer({{"bee", 0, 100, 2}});
    MakePlayers();
    ceBugInfo* card = Card(0, "bee");
    ciBugButton* button = MakeButton(kBugButtonBuy, card);
    struct cCase
    {
        float timeLeft;
        const char* caption;
        float pictureScale;
    };
    const cCase cases[] = {{65.3f, "1:06", 0.5f + 0.5f * 0.347f},
                           {0.2f, "0:01", 0.5f + 0.5f * 0.998f},
                           {100.0f, "1:41", 0.5f},
                           {0.0f, "", 1.0f}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.timeLeft);
        card->SetReloadTimer(c.timeLeft);
        Frame();
        EXPECT_EQ(button->GetCaption(), c.caption);
        EXPECT_NEAR(button->GetPicture()->GetWidth(), 120.0f * c.pictureScale, 0.01f);
    }
}

// A card without a reload time, or a restored time beyond it, keeps a picture of a real size.
TEST_F(cBugButtonTest, ReloadProgressOutsideItsRangeIsHeldToHalfOrFullSize)
{
    Offer({{"bee", 0, 0, 2}, {"wasp", 0, 10, 3}});
    MakePlayers();
    ciBugButton* noReload = MakeButton(kBugButtonBuy, Card(0, "bee"));
    ciBugButton* overlong = MakeButton(kBugButtonBuy, Card(0, "wasp"));
    Card(0, "bee")->SetReloadTimer(3.0f);
    Card(0, "wasp")->SetReloadTimer(1e30f);
    Frame();
    EXPECT_FALSE(noReload->IsEnabled());
    EXPECT_EQ(noReload->GetPicture()->GetWidth(), 120.0f);
    EXPECT_EQ(noReload->GetCaption(), "");
    EXPECT_EQ(overlong->GetPicture()->GetWidth(), 60.0f);
    EXPECT_EQ(overlong->GetCaption(), "35791394:07") << "the huge time is saturated, not undefined";
}

// Empty and mode-7 buttons show nothing and take no click; mode 7 makes the circle vanish.
TEST_F(cBugButtonTest, ButtonsWithoutACardOrInModeSevenAreBlankAndDisabled)
{
    Offer({{"bee", 0, 10, 2}});
    MakePlayers();
    ciBugButton* blank = MakeButton(kBugButtonAvailable, nullptr);
    ciBugButton* empty = MakeButton(kBugButtonEmpty, Card(0, "bee"));
    Frame();
    for (ciBugButton* button : {blank, empty})
    {
        EXPECT_FALSE(button->IsEnabled());
        EXPECT_FALSE(button->GetBar()->IsActive());
        EXPECT_FALSE(button->GetKeyLabel()->IsActive());
        EXPECT_EQ(button->GetPicture()->GetWidth(), 0.0f);
        EXPECT_EQ(button->GetHintText(0), "");
    }
    EXPECT_EQ(blank->GetImageColor(), 0u);
    EXPECT_EQ(empty->GetImageColor(), 0x00010101u);
}

// Enabled looks by mode: tooltip details, bar, caption and button type.
TEST_F(cBugButtonTest, EnabledModesShowTheirDetailsBarAndType)
{
    Offer({{"ant", 5, 10, 1}});
    MakePlayers();
    struct cCase
    {
        int32_t mode;
        const char* details;
        bool bar;
        const char* caption;
        int type;
    };
    const cCase cases[] = {
        {kBugButtonAvailable, "Ant stats", true, "", cButton::kTypeRadio},
        {kBugButtonChosen, "Ant stats", true, "", cButton::kTypeRadio},
        {kBugButtonHidden, "Ant stats", false, "?", cButton::kTypePlain},
        {kBugButtonNew, "Ant story\n\n#CaAnt stats", false, "", cButton::kTypePlain},
        {kBugButtonHeroOffer, "Ant story\n\n#CaAnt stats", false, "", cButton::kTypePlain},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ciBugButton* button = MakeButton(c.mode, Card(0, "ant"));
        Frame();
        EXPECT_TRUE(button->IsEnabled());
        EXPECT_EQ(button->GetHintText(0), "Ant");
        EXPECT_EQ(button->GetHintText(1), c.details);
        EXPECT_EQ(button->GetBar()->IsActive(), c.bar);
        EXPECT_EQ(button->GetCaption(), c.caption);
        EXPECT_EQ(button->GetType(), c.type);
        EXPECT_EQ(button->GetPicture()->GetWidth(), 120.0f);
    }
}

// Modes 3 and 5 fade in over exactly one second after a restart.
TEST_F(cBugButtonTest, TheRevealFadesInOverOneSecond)
{
    Offer({{"ant", 5, 10, 1}});
    MakePlayers();
    ciBugButton* button = MakeButton(kBugButtonReveal, Card(0, "ant"));
    Run(1.5f);
    EXPECT_EQ(button->GetRevealProgress(), 1.0f);
    button->RestartReveal();
    Run(0.5f);
    EXPECT_EQ(button->GetRevealProgress(), 0.5f);
    Frame();  // the layout of this frame saw the progress of the last update
    EXPECT_EQ(button->GetPicture()->GetColor() >> 24, uint32_t(255.0f * (0.5f + kFrame)));
    EXPECT_EQ(button->GetImageColor(), SetColorAlpha(int(192.0f * (0.5f + kFrame)), 0x404040));
    Run(0.5f - kFrame);
    EXPECT_EQ(button->GetRevealProgress(), 1.0f);
    button->SetMode(kBugButtonNew);
    button->RestartReveal();
    EXPECT_EQ(button->GetRevealProgress(), 1.0f) << "mode 4 does not restart";
}

// Mode 0 chooses the type for launching; a side without a player chooses nothing.
TEST_F(cBugButtonTest, ABuyClickSelectsTheTypeOfItsSidesPlayer)
{
    Offer({{"ant", 0, 10, 1}});
    MakePlayers();
    ciBugButton* own = MakeButton(kBugButtonBuy, Card(0, "ant"));
    ciBugButton* other = MakeButton(kBugButtonBuy, Card(0, "ant"));
    other->SetSide(1);
    log.Clear();
    other->OnClick(0);
    EXPECT_EQ(players[0]->GetSelectedCard(), nullptr);
    EXPECT_TRUE(log.Texts().empty()) << "nothing chosen, nothing said";
    own->OnClick(0);
    EXPECT_EQ(players[0]->GetSelectedCard(), Card(0, "ant"));
    // The log says what the click took, for whoever drives the game.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Side 0 chooses 'ant'."});
}

// A buy click is taken only while the side can still afford the type when it lands: a launch
// later in the frame whose layout enabled the button starts the reload, spends the nectar or
// fills the field, and a click then must not choose the type again.
TEST_F(cBugButtonTest, ABuyClickAfterTheFramesLayoutChoosesOnlyWhatTheSideCanStillAfford)
{
    Offer({{"bee", 15, 40, 2}});
    MakePlayers();
    struct cCase
    {
        int bugs;
        bool reloading;
        int nectar;
        bool chosen;
    };
    const cCase cases[] = {
        {19, false, 15, true},
        {19, true, 15, false},
        {19, false, 14, false},
        {20, false, 15, false},
    };
    ceBugInfo* card = Card(0, "bee");
    ciBugButton* button = MakeButton(kBugButtonBuy, card);
    for (const cCase& c : cases)
    {
        SCOPED_TRACE("bugs " + std::to_string(c.bugs) + " reloading " + std::to_string(c.reloading) + " nectar " +
                     std::to_string(c.nectar));
        SetLiveBugs(0, 0);
        players[0]->SetNectarCount(100);
        card->SetReloadTimer(0.0f);
        Frame();
        ASSERT_TRUE(button->IsEnabled());
        players[0]->SetSelectedCard(nullptr);
        SetLiveBugs(0, c.bugs);
        players[0]->SetNectarCount(c.nectar);
        card->SetReloadTimer(c.reloading ? 20.0f : 0.0f);
        button->OnClick(0);
        EXPECT_EQ(players[0]->GetSelectedCard(), c.chosen ? card : nullptr);
    }
}

// Picking fills the first empty slot and marks the entry picked; giving back reverses it, but
// never for an ant; with every slot full a pick changes nothing.
TEST_F(cBugButtonTest, PickAndGiveBackTradeTheTypeBetweenPickListAndSlots)
{
    Offer({{"ant", 0, 10, 1}, {"bee", 0, 10, 2}, {"wasp", 0, 10, 3}});
    MakePlayers();
    ciBugButton* antSlot = hud->GetSlot(0, 1);
    antSlot->SetBugInfo(Card(0, "ant"));
    antSlot->SetMode(kBugButtonChosen);
    ciBugButton* beeEntry = hud->AddToPickList(Card(0, "bee"), 0);
    ciBugButton* waspEntry = hud->AddToPickList(Card(0, "wasp"), 0);

    beeEntry->OnClick(0);
    EXPECT_EQ(TypeOf(hud->GetSlot(0, 0)), "bee") << "the first empty slot";
    EXPECT_EQ(hud->GetSlot(0, 0)->GetMode(), kBugButtonChosen);
    EXPECT_EQ(beeEntry->GetMode(), kBugButtonPicked);

    hud->GetSlot(0, 0)->OnClick(0);
    EXPECT_EQ(TypeOf(hud->GetSlot(0, 0)), "-");
    EXPECT_EQ(beeEntry->GetMode(), kBugButtonAvailable);
    antSlot->OnClick(0);
    EXPECT_EQ(TypeOf(antSlot), "ant") << "ant slots cannot be emptied";

    for (int j = 0; j < cGameInterface::kSlotCount; ++j)
    {
        hud->GetSlot(0, j)->SetBugInfo(Card(0, "ant"));
    }
    waspEntry->OnClick(0);
    EXPECT_EQ(waspEntry->GetMode(), kBugButtonAvailable);
    EXPECT_EQ(SlotTypes(0), std::vector<std::string>(8, "ant"));
}

// The hero offer unlocks the hero in profile slot 0 when there is one, shows page 9 and
// becomes empty either way; the menu's offers have no HUD (mended: they acted only with one).
TEST_F(cBugButtonTest, AHeroOfferUnlocksShowsTheHeroPageAndEmpties)
{
    Offer({{"ant", 0, 10, 1}});
    MakePlayers();
    for (bool withHud : {true, false})
    {
        for (bool profile : {true, false})
        {
            SCOPED_TRACE(std::string(withHud ? "a HUD's" : "the menu's") + (profile ? ", a profile" : ", none"));
            context.hasFirstProfile = profile;
            context.unlockedInFirstProfile.clear();
            context.menuPages.clear();
            ciBugButton* offer = MakeButton(kBugButtonHeroOffer, Card(0, "ant"));
            if (!withHud)
            {
                offer->SetHud(nullptr);
            }
            offer->OnClick(0);
            EXPECT_EQ(context.menuPages, std::vector<int>{9});
            EXPECT_EQ(context.unlockedInFirstProfile.size(), profile ? 1u : 0u);
            EXPECT_EQ(offer->GetMode(), kBugButtonEmpty);
        }
    }
}

// Suspended buttons are still under the mouse: while a load is pending, or outside a running
// world, the HUD's modes do nothing.
TEST_F(cBugButtonTest, HudClicksWaitForARunningWorldWithoutAPendingLoad)
{
    Offer({{"ant", 0, 10, 1}, {"bee", 0, 10, 2}});
    MakePlayers();
    ciBugButton* buy = MakeButton(kBugButtonBuy, Card(0, "ant"));
    ciBugButton* entry = hud->AddToPickList(Card(0, "bee"), 0);
    for (int pass = 0; pass < 2; ++pass)
    {
        context.loadPending = pass == 0;
        context.state = pass == 0 ? 1 : 3;
        buy->OnClick(0);
        entry->OnClick(0);
        EXPECT_EQ(players[0]->GetSelectedCard(), nullptr);
        EXPECT_EQ(entry->GetMode(), kBugButtonAvailable);
        EXPECT_EQ(SlotTypes(0), std::vector<std::string>(8, "-"));
    }
}

// An emptied button lets go of its card's picture, so once the battle is left nothing holds the
// portrait and the purge of unused resources takes it.
TEST_F(cBugButtonTest, AnEmptiedButtonLetsGoOfItsPicture)
{
    Offer({{"bee", 15, 40, 2}});
    MakePlayers();
    players[0]->SetNectarCount(100);
    ciBugButton* button = MakeButton(kBugButtonBuy, Card(0, "bee"));
    Frame();
    cTexture* portrait = button->GetPicture()->GetSubsetTexture(0, 0);
    ASSERT_NE(portrait, nullptr);
    EXPECT_TRUE(portrait->IsHeld());
    button->SetBugInfo(nullptr);
    Frame();
    EXPECT_EQ(button->GetPicture()->GetSubsetTexture(0, 0), nullptr);
    EXPECT_FALSE(portrait->IsHeld());
}
}  // namespace

namespace
{
// The button keeps its texts and picture from frame to frame; a new language, a card that names
// other texts and a card with another picture each show at the next frame.
TEST_F(cBugButtonTest, TheButtonFollowsANewLanguageAndTheCardsNewTextsAndPicture)
{
    Offer({{"bee", 15, 40, 2}, {"wasp", 15, 40, 1}});
    MakePlayers();
    ceBugInfo* card = Card(0, "bee");
    ciBugButton* button = MakeButton(kBugButtonBuy, card);
    players[0]->SetNectarCount(100);
    card->SetReloadTimer(0.0f);
    Frame();
    ASSERT_TRUE(button->IsEnabled());
    EXPECT_EQ(button->GetHintText(0), "Bee");
    EXPECT_EQ(button->GetHintText(1), "Bee stats");
    cTexture* beePicture = button->GetPicture()->GetSubsetTexture(0, 0);
    ASSERT_NE(beePicture, nullptr);
    EXPECT_EQ(beePicture->GetName(), "GUI/bugs/bee");

    const std::string german("NAME_bee\0Biene\0STAT_bee\0Flink\0NAME_wasp\0Wespe\0", 46);
    WriteBytes("Data/Scripts/lang0.qln", std::vector<uint8_t>(german.begin(), german.end()));
    interpreter->LoadLanguage();
    Frame();
    EXPECT_EQ(button->GetHintText(0), "Biene");
    EXPECT_EQ(button->GetHintText(1), "Flink");

    card->SetStringProperty("NameText", "NAME_wasp");
    card->SetStringProperty("ButtonImage", "GUI/bugs/wasp");
    Frame();
    EXPECT_EQ(button->GetHintText(0), "Wespe");
    cTexture* waspPicture = button->GetPicture()->GetSubsetTexture(0, 0);
    ASSERT_NE(waspPicture, nullptr);
    EXPECT_EQ(waspPicture->GetName(), "GUI/bugs/wasp");
}
}  // namespace
