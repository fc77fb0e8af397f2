// The main menu's widget tree: the first page by the brand logos that were loaded, the
// partner logo only with both of its textures, the story map by the device's texture size,
// name order as draw order, the mission buttons and their marks, the eight profile slots and
// their rebuild, and what the save before quitting writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/world/ciBugButton.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cMenuFixture.h"

namespace
{
using M = cMenuInterface;

// Lists the names of the module's direct children in index order, which for these modules is also
// draw order, so a test can compare the whole order with one vector. Grandchildren are left out.
// An empty module gives an empty vector.
std::vector<std::string> ChildNames(const cModule* module)
{
    std::vector<std::string> names;
    for (int i = 0; i < module->GetChildCount(); ++i)
    {
        names.push_back(module->GetChild(i)->GetName().GetText());
    }
    return names;
}

// Takes the menu fixture's default device. Tests that depend on the texture size use one of the
// two fixtures below, which pass a size to the base constructor.
class cMenuTreeTest : public cMenuTest
{
};

class cSmallDeviceMenuTest : public cMenuTest
{
protected:
    cSmallDeviceMenuTest() : cMenuTest(1024) {}
};

// Sits exactly on the limit, so the test shows that 2048 itself already counts as large. A
// comparison that asked for more than 2048 would fail here.
class cLargeDeviceMenuTest : public cMenuTest
{
protected:
    cLargeDeviceMenuTest() : cMenuTest(2048) {}
};

TEST_F(cMenuTreeTest, TheFirstPageIsTheFirstSplashPageWhoseBrandLogoWasLoaded)
{
    // Logo n belongs to page 4 - n, and the lowest page with a loaded logo wins. Logos 1 and 2
    // offer pages 3 and 2, so the menu starts on 2. With no logo it starts on 4. The last case
    // loads the third logo alone, so a search that stopped at the first missing logo would fail.
    const struct
    {
        std::vector<std::string> loaded;
        int page;
    } cases[] = {
        {{}, 4},
        {{"brandlogo1"}, 3},
        {{"brandlogo1", "brandlogo2"}, 2},
        {{"brandlogo1", "brandlogo2", "brandlogo3"}, 1},
        {{"brandlogo3"}, 1},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.page);
        for (const std::string& name : testCase.loaded)
        {
            LoadTexture(name);
        }
        // The menu is built after the textures are loaded because its first page is read straight
        // after construction, with no update in between.
        cMenuInterface built(&host, &battle);
        // Construction shows no page yet. The first page waits as the follow-up, to be taken after
        // a delay of 0.1.
        EXPECT_EQ(built.GetPage(), M::kNoPage);
        EXPECT_EQ(built.GetFollowUpPage(), testCase.page);
        EXPECT_FLOAT_EQ(built.GetFollowUpDelay(), 0.1f);
        // Each case has to start without logos. If the three from the fourth case stayed loaded,
        // the last case would still give page 1 but would no longer prove that the third logo is
        // enough by itself.
        for (const std::string& name : testCase.loaded)
        {
            cResourceManager::Get()->DestroyTexture(name.c_str());
        }
    }
}

TEST_F(cMenuTreeTest, ABrandPanelWithItsLogoFillsTheScreenAndOneWithoutIsParkedAtTheMapsLeft)
{
    // Loading just the middle logo lets one menu show both outcomes, a panel with its texture and
    // two without.
    LoadTexture("brandlogo2");
    MakeMenu();
    ciImagePanel* withLogo = menu->GetImagePanel(M::kBrandPanel2);
    EXPECT_EQ(withLogo->GetX(), 0.0f);
    EXPECT_EQ(withLogo->GetY(), 0.0f) << "600 - 1200 / 2";
    EXPECT_EQ(withLogo->GetWidth(), 1601.0f);
    EXPECT_EQ(withLogo->GetHeight(), 1200.0f);
    // At a width of 1600 the parked place works out as 800 - 800 = 0, the same x as a panel that
    // fills the screen. The width is what tells the two apart here: 1601 with a logo, the default
    // without.
    for (M::eWidget without : {M::kBrandPanel1, M::kBrandPanel3})
    {
        EXPECT_EQ(menu->GetImagePanel(without)->GetX(), 0.0f) << "W/2 - 800 at W 1600";
        EXPECT_EQ(menu->GetImagePanel(without)->GetY(), 0.0f);
        EXPECT_EQ(menu->GetImagePanel(without)->GetWidth(), float(kVirtualWidth)) << "no texture: the default size";
    }
}

TEST_F(cMenuTreeTest, ThePartnerLogoNeedsBothTexturesAndKeepsThemFromPurges)
{
    // The four cases cover each combination of the two textures, so having one of them must
    // neither create the logo nor mark that texture as kept.
    const struct
    {
        bool hovered;
        bool normal;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.hovered) + std::to_string(testCase.normal));
        if (testCase.hovered)
        {
            LoadTexture("partnerlogo_a", 128, 64);
        }
        if (testCase.normal)
        {
            LoadTexture("partnerlogo_na", 128, 64);
        }
        // Built anew for each case, since the choice between a logo and none is checked right
        // after construction.
        cMenuInterface built(&host, &battle);
        ciImagePanel* logo = built.GetPartnerLogo();
        // An assertion rather than an expectation, because the size and position checks further
        // down use the pointer when both textures are there.
        ASSERT_EQ(logo != nullptr, testCase.hovered && testCase.normal);
        for (const char* name : {"partnerlogo_a", "partnerlogo_na"})
        {
            // In a case that loaded one texture or none, the missing ones are skipped here.
            if (cTexture* texture = cResourceManager::Get()->GetTexture(name, false))
            {
                EXPECT_EQ(texture->IsKept(), logo != nullptr) << name;
                // The mark is taken off and the texture destroyed so that nothing reaches the next
                // case. Otherwise partnerlogo_a from the second case would join partnerlogo_na in
                // the third, and a logo would appear where none is expected.
                texture->SetKept(false);
                cResourceManager::Get()->DestroyTexture(name);
            }
        }
        if (logo == nullptr)
        {
            continue;
        }
        // 128 x 64 screen pixels of 640 x 480 in the 1600 x 1200 virtual screen.
        EXPECT_EQ(logo->GetWidth(), 320.0f);
        // Both axes scale by 2.5, as 1600 / 640 and 1200 / 480 are equal. 128 becomes 320 and 64
        // becomes 160.
        EXPECT_EQ(logo->GetHeight(), 160.0f);
        // Leaves a margin of 32 at the right edge, so x is 1248.
        EXPECT_EQ(logo->GetX(), 1600.0f - 320.0f - 32.0f);
        // The logo starts above the screen. With a height of 160 its lower edge is at -64, so none
        // of it shows until it is moved down.
        EXPECT_EQ(logo->GetY(), -224.0f);
        EXPECT_FALSE(logo->IsMouseTransparent());
        EXPECT_EQ(logo->GetListener(), &built);
    }
}

TEST_F(cSmallDeviceMenuTest, ADeviceBelow2048GetsTheLowResolutionMap)
{
    MakeMenu();
    // The width tells which map was chosen: 1024 for the low resolution one, 1600 for the other.
    EXPECT_EQ(menu->GetWidget(M::kMapBackground)->GetWidth(), 1024.0f);
    EXPECT_EQ(menu->GetWidget(M::kMapBackground)->GetX(), 0.0f);
    EXPECT_TRUE(menu->GetWidget(M::kMapBackground)->IsHidden());
}

TEST_F(cLargeDeviceMenuTest, ADeviceOf2048GetsTheHighResolutionMap)
{
    MakeMenu();
    EXPECT_EQ(menu->GetWidget(M::kMapBackground)->GetWidth(), 1600.0f);
    EXPECT_EQ(menu->GetWidget(M::kMapBackground)->GetHeight(), 1152.0f);
}

// The black fader sorts first, so splash and title show on black under every other widget;
// the rest keep the order they were made in.
TEST_F(cMenuTreeTest, NameOrderPutsTheFaderUnderEverythingAndKeepsConstructionOrder)
{
    MakeMenu();
    // Guards the fixed indices below. With more than three children, 0, 1, 2 and the last are four
    // different widgets.
    ASSERT_GT(menu->GetChildCount(), 3);
    EXPECT_EQ(menu->GetChild(0), menu->GetFader());
    EXPECT_EQ(menu->GetChild(1), menu->GetWidget(M::kLegalText));
    EXPECT_EQ(menu->GetChild(2), menu->GetWidget(M::kCompanyLogo));
    EXPECT_EQ(menu->GetChild(menu->GetChildCount() - 1), menu->GetWidget(M::kBriefingPanel));
    EXPECT_EQ(menu->GetFader()->GetColor(), 0xFF000000u) << "no white page between the dark ones";
    // The fader begins at full level and at rest, so the screen is black from the first frame and
    // stays so until something sets a speed.
    EXPECT_EQ(menu->GetFader()->GetLevel(), 1.0f);
    EXPECT_EQ(menu->GetFader()->GetSpeed(), 0.0f);
    EXPECT_TRUE(menu->GetFader()->HasGraphics());

    // The essence widgets come after the briefing panel, the hero buttons last of all.
    cModule* status = menu->GetWidget(M::kStatusPanel);
    cModule* popup = menu->GetWidget(M::kPopupPanel);
    EXPECT_EQ(popup->GetChild(popup->GetChildCount() - 1), menu->GetHeroButton(2));
    // Both indices start at -1, which no child has, and the loop replaces them when it meets the
    // widget.
    int essenceGlow = -1;
    int lastMedalCount = -1;
    for (int i = 0; i < status->GetChildCount(); ++i)
    {
        essenceGlow = status->GetChild(i) == menu->GetWidget(M::kEssenceGlow) ? i : essenceGlow;
        lastMedalCount = status->GetChild(i) == menu->GetMedalCount(9) ? i : lastMedalCount;
    }
    // Exactly the medals follow the glow. With 30 children and ten medals, for example, the glow
    // would be at 30 - 1 - 10 = 19 and the medals at 20 to 29. The medals' count texts sort before
    // the glow.
    EXPECT_EQ(essenceGlow, status->GetChildCount() - 1 - M::kMedalCount) << "the medals sort after: \"medal\"";
    EXPECT_LT(lastMedalCount, essenceGlow);
}

TEST_F(cMenuTreeTest, WidgetsArePlacedByTheVirtualWidthAndTheirTables)
{
    MakeMenu();
    // These are the places before any page is set. Several lie outside the 1600 x 1200 virtual
    // screen: x 1632 is past the right edge, y 1300 below the bottom, y -600 and -128 above the
    // top.
    const struct
    {
        M::eWidget widget;
        float x;
        float y;
    } placed[] = {
        {M::kCompanyLogo, 544.0f, 344.0f},      {M::kMapMenuButton, 1632.0f, 16.0f},
        {M::kVersusText, 400.0f, 0.0f},         {M::kDecorationStatus, 800.0f, 1200.0f},
        {M::kQuitButton, 1200.0f, 1300.0f},     {M::kNameWarning, 1004.0f, 700.0f},
        {M::kPausePanel, 552.0f, -600.0f},      {M::kPopupPanel, 485.0f, 1300.0f},
        {M::kInGameMenuButton, 1317.0f, -128.0f}, {M::kBriefingPanel, 544.0f, 1300.0f},
        {M::kOptionsOkButton, 132.0f, 464.0f},  {M::kHighResolutionBox, 60.0f, 348.0f},
        {M::kHighResolutionLabel, 141.0f, 346.0f},
    };
    for (const auto& expected : placed)
    {
        SCOPED_TRACE(int(expected.widget));
        EXPECT_EQ(menu->GetWidget(expected.widget)->GetX(), expected.x);
        EXPECT_EQ(menu->GetWidget(expected.widget)->GetY(), expected.y);
    }
    // Sliders: index 1 of the pause panel a row of 96 lower, of the options panel 80.
    EXPECT_EQ(menu->GetSliderPart(false, 1, M::kSliderBar)->GetY(), 240.0f);
    // The first argument picks the panel, false for pause and true for options. Taking one row off
    // gives slider 0: the pause bar at 240 - 96 = 144 and the options fill at 224 - 80 = 144.
    EXPECT_EQ(menu->GetSliderPart(true, 1, M::kSliderFill)->GetY(), 224.0f);
    EXPECT_EQ(menu->GetSliderPart(true, 1, M::kSliderLabel)->GetY(), 200.0f);
    EXPECT_EQ(menu->GetSliderPart(false, 0, M::kSliderBar)->GetWidth(), 238.0f) << "the pointer's range";
    EXPECT_EQ(menu->GetSliderPart(false, 0, M::kSliderBar)->GetListener(), menu);
    // The fill has to take the mouse as well as the bar, or a press on the filled stretch would
    // pass through it.
    EXPECT_FALSE(menu->GetSliderPart(false, 0, M::kSliderFill)->IsMouseTransparent());
    EXPECT_EQ(menu->GetSliderPart(true, 1, M::kSliderLabel)->GetParent(), menu->GetWidget(M::kOptionsPanel));
    // Roster and medals on the status panel.
    EXPECT_EQ(menu->GetRosterButton(13)->GetX(), 40.0f + 95.0f * 3.0f);
    // The x above is column 3, counted from 0 in steps of 95 from 40, which gives 325.
    EXPECT_EQ(menu->GetRosterButton(13)->GetY(), 755.0f);
    EXPECT_EQ(menu->GetRosterButton(13)->GetMode(), kBugButtonAvailable);
    EXPECT_EQ(menu->GetHeroButton(1)->GetX(), 270.0f);
    EXPECT_EQ(menu->GetHeroButton(1)->GetMode(), kBugButtonHeroOffer);
    // A hero button has its mode from the start but stays inactive, so the mode alone does not
    // mean that a hero is on offer.
    EXPECT_FALSE(menu->GetHeroButton(1)->IsActive());
    EXPECT_EQ(menu->GetMedalImage(9)->GetX(), 895.0f);
    EXPECT_EQ(menu->GetMedalImage(0)->GetHintText(0), "Swift medal");
    EXPECT_EQ(menu->GetMedalImage(9)->GetHintText(1), "The tenth");
    EXPECT_EQ(menu->GetMedalCount(4)->GetText(), "0/5");
    EXPECT_EQ(menu->GetText(M::kEssenceText)->GetText(), "0");
}

// Panels and the map are suspended (hidden) until a page shows them; the name warning is not
// visible at all; everything else is shown where it is parked.
TEST_F(cMenuTreeTest, PanelsStartSuspendedAndTheNameWarningInactive)
{
    MakeMenu();
    for (M::eWidget panel : {M::kProfilePanel, M::kCreatePanel, M::kPausePanel, M::kOptionsPanel, M::kPopupPanel,
                             M::kHelpPanel, M::kStatusPanel, M::kMapBackground})
    {
        EXPECT_TRUE(menu->GetWidget(panel)->IsHidden()) << int(panel);
    }
    // The briefing panel is the exception among the panels. It is not suspended, and is out of
    // sight because it is parked at y 1300, below the screen's 1200.
    EXPECT_FALSE(menu->GetWidget(M::kBriefingPanel)->IsHidden());
    // Inactive is a different state from hidden, so the warning is checked with IsActive where the
    // panels use IsHidden.
    EXPECT_FALSE(menu->GetWidget(M::kNameWarning)->IsActive());
    EXPECT_TRUE(menu->GetWidget(M::kStoryButton)->IsVisible());
    EXPECT_EQ(menu->GetButton(M::kStoryButton)->GetColourScheme(), 1);
    EXPECT_EQ(menu->GetButton(M::kChangePlayerButton)->GetColourScheme(), 0);
    EXPECT_EQ(menu->GetButton(M::kYesButton)->GetListener(), menu);
    EXPECT_EQ(menu->GetButton(M::kFullScreenBox)->GetType(), cButton::kTypeToggle);
}

TEST_F(cMenuTreeTest, TheWelcomeGreetsSlotZerosPlayerByName)
{
    MakeMenu();
    EXPECT_EQ(menu->GetText(M::kWelcomeText)->GetText(), "Welcome");
    // Slot 0 is filled after the first menu was built, so the greeting is read from a second one
    // whose constructor sees the profile. The codes around the name are part of the text that
    // GetText returns.
    host.slots[0] = MakeProfile(1, "Bob");
    cMenuInterface greeting(&host, &battle);
    EXPECT_EQ(greeting.GetText(M::kWelcomeText)->GetText(), "Welcome back #o4#O4Bob#o0#O0!");
}

// The texts drawn straight over the 3D world or the story map stand on the dark plate; the
// texts on panels have none.
TEST_F(cMenuTreeTest, TextsOverTheWorldAndTheMapStandOnTheirPlates)
{
    MakeMenu();
    for (M::eWidget text : {M::kWelcomeText, M::kVersusText})
    {
        EXPECT_EQ(menu->GetText(text)->GetPlateColor(), cText::kReadingPlate) << int(text);
    }
    // A plate colour of 0 means that the text has no plate.
    for (M::eWidget text : {M::kBriefingText, M::kHelpPageText, M::kPopupMessage})
    {
        EXPECT_EQ(menu->GetText(text)->GetPlateColor(), 0u) << int(text);
    }
    // A mission's label does not exist until its button is added, and is then found by the level's
    // name behind the prefix ztext_.
    menu->AddMapButton("x", 512.0f, 256.0f, eLevelType::kBattle);
    auto* label = static_cast<cText*>(menu->GetWidget(M::kMapBackground)->FindChild("ztext_x"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetPlateColor(), cText::kReadingPlate);
}

// Every main button's caption sits midway on its plate, as Play Story's does (two of them sat on
// their plates' top edges).
TEST_F(cMenuTreeTest, MainButtonCaptionsSitMidwayOnTheirPlates)
{
    MakeMenu();
    // Gives the distance from the plate's middle to the caption's middle, with 0 for centred and
    // positive values for too low. A caption of size 20 at y 30 on a plate 80 high gives 30 + 10 -
    // 40 = 0.
    auto middleOffset = [&](M::eWidget field)
    {
        cButton* button = menu->GetButton(field);
        // The layout runs first so that the caption's position is read after it has been placed.
        button->Layout();
        const cText* caption = button->GetCaptionText();
        return caption->GetY() + button->GetCaptionSize() / 2.0f - button->GetHeight() / 2.0f;
    };
    const float story = middleOffset(M::kStoryButton);
    EXPECT_NEAR(story, 0.0f, 4.0f);
    for (M::eWidget field : {M::kTwoPlayerButton, M::kOptionsButton, M::kStatusButton, M::kQuitButton})
    {
        // The other buttons are held to Play Story's offset within 2, which is tighter than the 4
        // allowed around the true middle, so the captions also agree with each other.
        EXPECT_NEAR(middleOffset(field), story, 2.0f) << int(field);
    }
}

TEST_F(cMenuTreeTest, MissionButtonsSitOnTheMapScaledFrom1024WithTheirMarkAndLabel)
{
    MakeMenu();
    cInterfaceObject* map = menu->GetWidget(M::kMapBackground);
    menu->AddMapButton("mainmenu_01", 10.0f, 10.0f, eLevelType::kMenu);
    EXPECT_EQ(map->GetChildCount(), 0) << "the menu-background level is no mission";

    menu->AddMapButton("x", 512.0f, 256.0f, eLevelType::kBattle);
    menu->AddMapButton("g", 0.0f, 0.0f, eLevelType::kGather);
    // A type text that names no known type still yields a button, as the count of 3 below
    // confirms. It just gets no image.
    menu->AddMapButton("odd", 0.0f, 0.0f, LevelTypeFromText("picnic"));
    ASSERT_EQ(menu->GetMapButtons().GetCount(), 3);
    // GetMapButtons keeps the order of adding, so x is at 0 and odd at 2, while the map's own
    // children are sorted by name.
    cButton* button = menu->GetMapButtons()[0];
    EXPECT_EQ(button->GetName(), "x");
    EXPECT_EQ(button->GetParent(), map);
    // The level's coordinates are on a grid of 1024 and are scaled by 1200 / 1024 on both axes:
    // 512 becomes 600 and 256 becomes 300.
    EXPECT_EQ(button->GetX(), 600.0f);
    EXPECT_EQ(button->GetY(), 300.0f);
    EXPECT_EQ(button->GetWidth(), 64.0f) << "the battle image";
    // Adding a button does not open its mission. It stays inactive and disabled, and its label is
    // inactive too.
    EXPECT_FALSE(button->IsActive());
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(button->GetListener(), menu);
    EXPECT_EQ(menu->GetMapButtons()[2]->GetWidth(), float(kVirtualWidth)) << "an unknown type: no image, no size";

    // The prefixes make the draw order. A bare level name such as x sorts before xcomp_x, and
    // ztext_x comes after both, so buttons are drawn first, then marks, then labels. Changing a
    // prefix changes what covers what.
    auto* label = static_cast<cText*>(map->FindChild("ztext_x"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetX(), 523.0f);
    EXPECT_EQ(label->GetY(), 428.0f);
    EXPECT_FALSE(label->IsActive());
    cModule* mark = map->FindChild("xcomp_x");
    ASSERT_NE(mark, nullptr);
    // The mark starts left of the map's edge, out of the way of the mission it belongs to.
    EXPECT_EQ(static_cast<ciImagePanel*>(mark)->GetX(), -256.0f);
    // Marks and labels draw over every mission button.
    EXPECT_EQ(ChildNames(map), (std::vector<std::string>{"g", "odd", "x", "xcomp_g", "xcomp_odd", "xcomp_x",
                                                          "ztext_g", "ztext_odd", "ztext_x"}));
}

TEST_F(cMenuTreeTest, EightProfileSlotsTakeTheNewPlayerButtonAfterTheLastAndRefuseANinth)
{
    // The counts sit around the limit of eight: none, one slot left, exactly full, and one too
    // many.
    const int counts[] = {0, 7, 8, 9};
    for (int count : counts)
    {
        SCOPED_TRACE(count);
        // Without this, a refusal logged for an earlier count would still be found and the checks
        // at the end could not tell the cases apart.
        log.Clear();
        cMenuInterface built(&host, &battle);
        for (int i = 0; i < count; ++i)
        {
            built.AddProfileButton(MakeProfile(i + 1, "P" + std::to_string(i + 1)));
        }
        // A null profile asks for the new-player button, which takes the next slot after the
        // profiles. With 7 profiles it gets slot 7, and with 8 or 9 it is refused and logged.
        built.AddProfileButton(nullptr);
        const int buttons = std::min(count, 8);
        EXPECT_EQ(built.GetProfileButtonCount(), buttons);
        EXPECT_EQ(built.HasNewPlayerButton(), count < 8);
        for (int slot = 0; slot < buttons; ++slot)
        {
            // Slots count from 0 and file names from 1, so slot 0 holds profile1.
            EXPECT_EQ(built.GetProfileFileName(slot), ("profile" + std::to_string(slot + 1)).c_str());
            EXPECT_EQ(built.GetProfileButton(slot)->GetY(), 120.0f + 72.0f * float(slot));
            // The delete button is a child of its profile's button, so it moves and goes away with
            // it.
            EXPECT_EQ(built.GetDeleteButton(slot)->GetParent(), built.GetProfileButton(slot));
        }
        if (count == 7)
        {
            EXPECT_EQ(built.GetProfileButton(7)->GetY(), 120.0f + 72.0f * 7.0f);
            // The new-player button fills a slot but has nothing to delete, so its delete button
            // is null.
            EXPECT_EQ(built.GetDeleteButton(7), nullptr);
        }
        EXPECT_EQ(Logged("Cannot add a button for profile 'profile9'. No more than 8 profiles."), count == 9);
        EXPECT_EQ(Logged("Cannot add the new-player button. No more than 8 profiles."), count >= 8);
    }
}

TEST_F(cMenuTreeTest, RemovingTheProfileButtonsDeletesExactlyThemAndForgetsTheHoveredOne)
{
    MakeMenu();
    cInterfaceObject* panel = menu->GetWidget(M::kProfilePanel);
    // The children that the panel has of its own. Removing the profile buttons must bring the
    // count back to exactly this.
    const int own = panel->GetChildCount();
    std::vector<cProfile*> profiles;
    for (int i = 0; i < 8; ++i)
    {
        // The profiles are made before the leak check begins, so that their memory does not count
        // as something the buttons left behind.
        profiles.push_back(MakeProfile(i + 1, "P"));
    }
    // The pointer rests where the fourth slot's button is.
    menu->GetWidget(M::kProfilePanel)->SetHidden(false);
    // With the panel at the origin, its children's places equal screen places. Slot 3 begins at
    // 120 + 72 * 3 = 336, so the pointer at y 346 is 10 inside it.
    menu->GetWidget(M::kProfilePanel)->SetIPosition(0.0f, 0.0f);
    // A first round loads the buttons' textures and fonts and lays the menu out; those stay.
    for (cProfile* profile : profiles)
    {
        menu->AddProfileButton(profile);
    }
    Mouse(60, 120 + 72 * 3 + 10);
    menu->RemoveProfileButtons();
    // The pointer moves one pixel aside, so going back to 60 further down is a real move.
    Mouse(61, 120 + 72 * 3 + 10);
    {
        // What is allocated within this scope has to be freed by its end, which is why the buttons
        // are both added and removed inside it.
        cHeapLeakCheck leaks;
        for (int i = 0; i < 3; ++i)
        {
            menu->AddProfileButton(profiles[size_t(i)]);
        }
        menu->AddProfileButton(nullptr);
        // Three profile buttons and the new-player button make four. The delete buttons do not
        // count, as they hang below the profile buttons and not directly on the panel.
        EXPECT_EQ(panel->GetChildCount(), own + 4);
        // The pointer rests on the new-player button.
        Mouse(60, 120 + 72 * 3 + 10);
        EXPECT_EQ(root->GetHoveredWidget(), menu->GetProfileButton(3));

        menu->RemoveProfileButtons();
        // Checked before the mouse moves again. The root has to forget the hovered button during
        // the removal, or it would keep a pointer to a deleted widget.
        EXPECT_EQ(root->GetHoveredWidget(), nullptr);
        EXPECT_EQ(panel->GetChildCount(), own);
        EXPECT_EQ(menu->GetProfileButtonCount(), 0);
        EXPECT_FALSE(menu->HasNewPlayerButton());
        // Asking for a slot without a button gives null rather than reading past the list.
        EXPECT_EQ(menu->GetProfileButton(0), nullptr);
        EXPECT_EQ(menu->GetDeleteButton(0), nullptr);
    }
    for (int i = 0; i < 8; ++i)
    {
        // A last round with the list full, in which slot 7 holds a profile and no new-player
        // button was added.
        menu->AddProfileButton(profiles[size_t(i)]);
    }
    menu->RemoveProfileButtons();
    EXPECT_EQ(panel->GetChildCount(), own);
}

TEST_F(cMenuTreeTest, HidingTheSaveAndQuitButtonDisablesItAndLeavesItShown)
{
    MakeMenu();
    cButton* button = menu->GetButton(M::kSaveQuitButton);
    ASSERT_TRUE(button->IsEnabled());
    // Despite the method's name the button remains visible and is merely disabled. The save before
    // quitting depends on this state, as the next test shows.
    menu->HideSaveQuitButton();
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_TRUE(button->IsVisible());
    // A second call must change nothing, so callers need not track whether it was made before.
    menu->HideSaveQuitButton();
    EXPECT_FALSE(button->IsEnabled());
}

// What quitting writes: nothing on the profile pages or without a profile; both profiles in
// two-player; the running mission on the battle, pause and help pages while it may be saved
// (after the settings on the pause and help pages, whose volumes may be new); else slot 0's
// profile, which keeps the saved game waiting in it.
TEST_F(cMenuTreeTest, SavingBeforeQuitTakesThePageTheModeAndTheMissionIntoAccount)
{
    const struct
    {
        // Pages 15 and 16 are the profile pages, 4 is the main menu, 17 the battle, and 18 and 24
        // the pause and help pages.
        int page;
        bool twoPlayer;
        bool profile;
        // False means that the running mission may not be saved. Page 17 then writes slot 0's
        // profile instead of asking the host for SaveMission.
        bool buttonEnabled;
        bool missionWaiting;
        // The calls that the host must receive, in order and joined by commas. Where SaveMission
        // is expected the files stay absent, because the menu leaves that save to the host and
        // writes no profile itself.
        const char* host;
        const char* first;   // slot 0's file afterwards: "-" none, else its mission line
        const char* second;  // slot 1's
    } cases[] = {
        {16, false, true, true, false, "", "-", "-"},
        {15, true, true, true, false, "", "-", "-"},
        {4, false, false, true, false, "", "-", "-"},
        {4, true, true, true, true, "", "MissionInProgress 1", "MissionInProgress 0"},
        {17, true, true, true, false, "", "MissionInProgress 0", "MissionInProgress 0"},
        {17, false, true, true, false, "SaveMission", "-", "-"},
        {17, false, true, false, false, "", "MissionInProgress 0", "-"},
        // Mended: closed on the pause or help page, the running mission was lost.
        {18, false, true, true, false, "WriteConfig, SaveMission", "-", "-"},
        {24, false, true, true, false, "WriteConfig, SaveMission", "-", "-"},
        {18, false, true, false, false, "", "MissionInProgress 0", "-"},
        {18, true, true, true, false, "", "MissionInProgress 0", "MissionInProgress 0"},
        {4, false, true, true, false, "", "MissionInProgress 0", "-"},
        // Mended: the main menu's quit used to drop the saved game waiting in the profile.
        {4, false, true, true, true, "", "MissionInProgress 1", "-"},
    };
    int number = 0;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(number);
        // Each case takes two fresh file numbers, starting with profile1 and profile2. After both
        // steps number belongs to the second profile and number - 1 to the first.
        cProfile* first = MakeProfile(++number, "A");
        cProfile* second = MakeProfile(++number, "B");
        if (testCase.missionWaiting)
        {
            // Sets the waiting mission in the profile itself. The file that this writes is removed
            // just below, so a later MissionInProgress 1 must come from the save before quitting.
            first->SaveFile(true);
        }
        std::filesystem::remove(folder / ("AppData/TovrelGames/Mandibo/profile" + std::to_string(number - 1) + ".qsc"));
        std::filesystem::remove(folder / ("AppData/TovrelGames/Mandibo/profile" + std::to_string(number) + ".qsc"));
        // A case without a profile leaves slot 0 null, and the save then has to write nothing and
        // not read through the pointer.
        host.slots[0] = testCase.profile ? first : nullptr;
        host.slots[1] = testCase.twoPlayer ? second : nullptr;
        host.twoPlayer = testCase.twoPlayer;
        cMenuInterface built(&host, &battle);
        built.SetPage(testCase.page);
        if (!testCase.buttonEnabled)
        {
            built.HideSaveQuitButton();
        }
        // Only what the save asks for (the title page loads the menu level).
        host.Take();
        built.SaveBeforeQuit();

        std::string calls;
        for (const std::string& call : host.Take())
        {
            calls += (calls.empty() ? "" : ", ") + call;
        }
        EXPECT_EQ(calls, testCase.host);
        const std::string firstText = ProfileText(number - 1);
        const std::string secondText = ProfileText(number);
        // The first 19 characters are exactly MissionInProgress, a space and one digit, so the
        // comparison covers the mission flag and ignores the rest of the file. An empty text
        // stands for no file and becomes a dash.
        EXPECT_EQ(firstText.empty() ? "-" : firstText.substr(0, 19), std::string(testCase.first));
        EXPECT_EQ(secondText.empty() ? "-" : secondText.substr(0, 19), std::string(testCase.second));
    }
}
}  // namespace
