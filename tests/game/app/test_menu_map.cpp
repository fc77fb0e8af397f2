// The story map and its questions: page 8's widgets and music by mode, the fade and flight in, the
// zoom, the scroll with the pointer at rest, the blinking markers and the mission marks by the
// player's progress, the close that clears the new unlocks, the hand-over from a finished battle,
// the mission click, and pages 20, 21 and 22.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cTexture.h"
#include "game/world/ciBugButton.h"
#include "tests/game/app/MenuMapSupport.h"

namespace
{
using M = cMenuInterface;

// Adds nothing to the shared fixture; it only gives these tests their own suite name. The cases
// lean on the menu's frames being 1/64 s long, which makes fade and zoom levels exact binary
// fractions that can be compared with EXPECT_EQ.
class cStoryMapTest : public cMenuMapTest
{
};

TEST_F(cStoryMapTest, HalfFadedTheMapFliesInAtThreeTimesItsRestSize)
{
    // The pointer is put at the centre of the 1600 by 1200 screen before the page opens, so the
    // positions below depend on the scale alone.
    MakeMapMenu();
    Mouse(800, 600);
    menu->SetPage(M::kMapPage);
    EXPECT_EQ(menu->GetMapFadeRate(), 1.0f);
    Run(0.5f);
    EXPECT_EQ(menu->GetMapFadeLevel(), 0.5f);
    // Half of 255 is 127.5, cut down to 127, which gives alpha 7F.
    EXPECT_EQ(MapImage()->GetColor(), 0x7FFFFFFFu);
    EXPECT_FALSE(Map()->IsHidden());
    // Scale 3.171875; with the pointer at the centre there is no scroll.
    EXPECT_NEAR(Map()->GetWidth(), 5776.0f, 0.05f);
    // The unscaled map is 1821 by 1024. The scale is 2 above the rest scale of 1.171875, so the
    // height is 1024 * 3.171875 = 3248.
    EXPECT_NEAR(Map()->GetHeight(), 3248.0f, 0.05f);
    // The map grows about its own middle, taken as the whole numbers 910 and 512, which is held at
    // the screen's centre: x is 800 - 2886.40625 = -2086.40625 and y is 600 - 1624 = -1024.
    EXPECT_FLOAT_EQ(Map()->GetX(), 800.0f - 910.0f * 3.171875f);
    EXPECT_FLOAT_EQ(Map()->GetY(), 600.0f - 512.0f * 3.171875f);
    // Faded in, it zooms open; the briefing title is emptied.
    menu->GetText(M::kBriefingTitle)->SetText("Briefing");
    // These 32 frames bring the fade level to 1, but the switch from fading to zooming happens on
    // the frame after it, hence the extra Frame.
    Run(0.5f);
    Frame();
    EXPECT_EQ(menu->GetMapFadeRate(), 0.0f);
    EXPECT_EQ(menu->GetMapZoomRate(), 1.0f);
    EXPECT_EQ(menu->GetText(M::kBriefingTitle)->GetText(), "");
    EXPECT_FLOAT_EQ(Map()->GetWidth(), 1821.0f * 1.171875f);
}

TEST_F(cStoryMapTest, AtRestTheMapScrollsWithThePointerEdgeToEdge)
{
    OpenMap();
    Mouse(0, 600);
    // At rest the map is 1821 * 1.171875 = 2133.98 wide and centred at x = -266.40625. The pointer
    // at either edge shifts it by 266.5, so the left end gives 0.09375 and the right end
    // -532.90625.
    EXPECT_NEAR(Map()->GetX(), 0.09375f, 1e-3f);
    Mouse(1600, 600);
    EXPECT_NEAR(Map()->GetX(), -532.90625f, 1e-3f);
    EXPECT_NEAR(Map()->GetX() + Map()->GetWidth(), 1601.08f, 1e-2f);
    // The rest scale makes the map 1024 * 1.171875 = 1200 high, exactly the screen's height, so
    // its top stays at 0.
    EXPECT_EQ(Map()->GetY(), 0.0f);
}

TEST_F(cStoryMapTest, ANewMissionsMarkerBlinksAtRest)
{
    AddMission("meadow", "gather", "NAME_MEADOW");
    first->UnlockLevel("meadow");
    // 134 frames of 1/64 s.
    OpenMap();
    // The menu clock at 2.30 (as at 1.30, four phases a second): an odd phase, opaque.
    menu->Update(2.30f - 134.0f / 64.0f, 0.0f);
    // The phase is the whole part of four times the clock: 2.30 gives 9.2, so 9, and 3.10 gives
    // 12.4, so 12. The result depends on OpenMap taking exactly 134 frames; a longer or shorter
    // opening needs the time step above adjusted.
    EXPECT_EQ(Mark("meadow")->GetColor(), 0xFFFFCF00u);
    // At 3.10 (as at 1.10) an even phase, alpha C0.
    menu->Update(0.8f, 0.0f);
    EXPECT_EQ(Mark("meadow")->GetColor(), 0xC0FFCF00u);
    // At rest the marker has settled on its button.
    EXPECT_FLOAT_EQ(Mark("meadow")->GetWidth(), 144.0f);
    // The marker is 144 wide and starts 21 left of the button, so it shares its centre with a
    // completed mark, which is 102 wide and starts at the button's own x.
    EXPECT_FLOAT_EQ(Mark("meadow")->GetX(), Mission("meadow")->GetX() - 21.0f);
}

TEST_F(cStoryMapTest, TheButtonsMarksAndBannerFadeInWithTheZoom)
{
    AddMission("meadow", "gather");
    AddMission("pond", "battle");
    // This mission is never unlocked, so it supplies the locked button whose grey is checked
    // below.
    AddMission("hill", "rescue");
    first->UnlockLevel("meadow");
    first->UnlockLevel("pond");
    // No mission or button exists for this name; it only raises the number of unlocked levels to
    // three.
    first->UnlockLevel("x");
    first->CompleteLevel("pond", false);
    MakeMapMenu();
    menu->SetPage(M::kMapPage);
    // 1 s of fade-in, the frame that ends it, then half the zoom.
    Run(65.0f / 64.0f + 0.5f);
    ASSERT_EQ(menu->GetMapZoomLevel(), 0.5f);
    // The zoom level drives the opacity: 0.5 * 255 is cut down to 127. Shifted by 24 bits it is
    // combined below with each widget's own colour.
    const uint32_t alpha = 127u << 24;
    EXPECT_TRUE(Mission("meadow")->IsActive());
    EXPECT_TRUE(Mission("meadow")->IsEnabled());
    EXPECT_EQ(Mission("meadow")->GetImage()->GetColor(), alpha | 0x909090u);
    EXPECT_EQ(Mission("hill")->GetImageColor(), alpha | 0x808080u);
    EXPECT_EQ(menu->GetText(M::kVersusText)->GetTopColor(), alpha | 0xFFFFC0u);
    // The new mission's marker shrinks onto its button, its label fades in.
    ciImagePanel* marker = Mark("meadow");
    EXPECT_EQ(marker->GetColor(), alpha | 0xFFCF00u);
    // A marker starts larger than its rest size and loses the surplus as the zoom rises. At half
    // zoom 500 is left, so the width is 144 + 500, and half of that surplus, 250, moves the corner
    // left and up to keep the marker centred.
    EXPECT_FLOAT_EQ(marker->GetWidth(), 644.0f);
    EXPECT_FLOAT_EQ(marker->GetX(), Mission("meadow")->GetX() - 21.0f - 250.0f);
    EXPECT_FLOAT_EQ(marker->GetY(), Mission("meadow")->GetY() - 22.0f - 250.0f);
    EXPECT_EQ(Label("meadow")->GetBottomColor(), alpha | 0xFFCF00u);
    // The mission just completed has its mark stamped on.
    ciImagePanel* completed = Mark("pond");
    // The completed mark's full alpha is A0, which is 160, so half the zoom gives 80. Its size
    // carries the same surplus of 500 as the marker: 102 + 500 and 103 + 500.
    EXPECT_EQ(completed->GetColor(), (80u << 24) | 0xFFFFFFu);
    EXPECT_FLOAT_EQ(completed->GetWidth(), 602.0f);
    EXPECT_FLOAT_EQ(completed->GetHeight(), 603.0f);
    EXPECT_FLOAT_EQ(completed->GetX(), Mission("pond")->GetX() - 250.0f);
}

TEST_F(cStoryMapTest, AHoveredMissionKeepsItsHoverColour)
{
    AddMission("meadow", "gather");
    first->UnlockLevel("meadow");
    OpenMap();
    // At x 99 the scrolled map puts the button (100 to 164 on the map) under the pointer; the
    // second move finds the map scrolled there.
    Mouse(99, 330);
    Mouse(99, 331);
    ASSERT_TRUE(Mission("meadow")->IsHovered());
    // The hover colour has to survive the map's own colouring of its buttons, which would
    // otherwise put back the 909090 grey on the next frame.
    EXPECT_EQ(Mission("meadow")->GetImage()->GetColor(), 0xFFD0D0D0u);
    // Only y changes, and the map does not scroll vertically at rest, so the button stays where it
    // is and the pointer leaves it.
    Mouse(99, 900);
    Frame();
    EXPECT_EQ(Mission("meadow")->GetImage()->GetColor(), 0xFF909090u);
}

TEST_F(cStoryMapTest, ClosingAtRestClearsTheNewUnlocksThenFadesOutAndSuspends)
{
    AddMission("meadow", "gather");
    first->UnlockLevel("meadow");
    // This makes the mission both newly unlocked and last completed, so both records can be seen
    // to outlive the closing zoom and then go together.
    first->CompleteLevel("meadow", false);
    OpenMap();
    menu->SetPage(M::kReplayQuestionPage);
    EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    // At a rate of -3 each frame takes 3/64 off the zoom. After 21 frames 1/64 is left, so the
    // records must still be there; the 22nd frame reaches 0.
    Run(0.33f);
    EXPECT_EQ(first->GetNewLevels().GetCount(), 1);
    EXPECT_EQ(first->GetLastCompletedLevel(), "meadow");
    // Zoom 0 a third of a second after the close: the new unlocks have been presented.
    Frame();
    EXPECT_EQ(first->GetNewLevels().GetCount(), 0);
    EXPECT_EQ(first->GetLastCompletedLevel(), "");
    EXPECT_EQ(menu->GetMapFadeRate(), -1.0f);
    // The button is switched off as soon as the zoom is closed, while the map itself is still
    // visible and fading.
    EXPECT_FALSE(Mission("meadow")->IsEnabled());
    // A full second brings the fade level to 0, yet the map is still shown. Just as with the
    // fade-in, the frame after it notices the end, hides the map and stops the fade.
    Run(1.0f);
    EXPECT_FALSE(Map()->IsHidden());
    Frame();
    EXPECT_TRUE(Map()->IsHidden());
    EXPECT_EQ(menu->GetMapFadeRate(), 0.0f);
}

TEST_F(cStoryMapTest, APageEnteredDuringTheFadeInLetsTheMapFadeOutUnopened)
{
    AddMission("meadow", "gather");
    first->UnlockLevel("meadow");
    MakeMapMenu();
    menu->SetPage(M::kMapPage);
    Run(0.5f);
    // Leaving the map page does not turn the running fade round. It first climbs the remaining
    // half to 1, and only then is the current page looked at to choose between zooming in and
    // fading out.
    menu->SetPage(M::kReplayQuestionPage);
    Run(0.6f);
    // The fade-in has ended over page 20: no zoom-in, the fade-out instead.
    EXPECT_EQ(menu->GetMapFadeRate(), -1.0f);
    EXPECT_EQ(menu->GetMapZoomLevel(), 0.0f);
    // Long enough for the whole second of fade-out and the frame that hides the map.
    Run(1.2f);
    EXPECT_TRUE(Map()->IsHidden());
    EXPECT_EQ(menu->GetMapZoomLevel(), 0.0f);
    EXPECT_EQ(menu->GetMapZoomRate(), 0.0f);
    // The zoom never started, so the mission's button was never brought in although the level is
    // unlocked.
    EXPECT_FALSE(Mission("meadow")->IsActive());
    EXPECT_FALSE(Mission("meadow")->IsEnabled());
}

TEST_F(cStoryMapTest, AFrameWithoutTimeAfterTheFadeInDoesNotCloseTheMap)
{
    MakeMapMenu();
    menu->SetPage(M::kMapPage);
    Run(65.0f / 64.0f);
    ASSERT_EQ(menu->GetMapZoomRate(), 1.0f);
    // A zoom level of 0 is also where a closing map ends. Only the positive rate tells this
    // opening state from that one, so the level alone must not be taken as the end of a close.
    ASSERT_EQ(menu->GetMapZoomLevel(), 0.0f);
    // A minimised window gives frames of no time.
    menu->Update(0.0f, 0.0f);
    EXPECT_EQ(menu->GetMapZoomRate(), 1.0f);
    EXPECT_EQ(menu->GetMapFadeRate(), 0.0f);
    // The zoom needs 64 frames; the few frames beyond that show that it stops at exactly 1.
    Run(1.1f);
    EXPECT_EQ(menu->GetMapZoomLevel(), 1.0f);
}

// Per case: slot 0's progress, the mode, and what the mission's mark and label show at rest.
// A label under a mission near the map's edge stays whole on the screen, plate and all, wherever
// the pointer scrolls the map; a label with room stays centred under its button.
TEST_F(cStoryMapTest, AMissionLabelStaysWholeOnTheScreenAsTheMapScrolls)
{
    AddMission("edge", "gather", "NAME_MEADOW");
    AddMission("corner", "battle", "NAME_POND");
    AddMission("middle", "battle", "NAME_POND");
    first->UnlockLevel("edge");
    first->UnlockLevel("corner");
    first->UnlockLevel("middle");
    // The plain menu is made here because the test places the buttons itself at chosen spots.
    MakeMenu();
    // At the map's left edge, at its bottom right corner, and in its middle (virtual units).
    const struct
    {
        const char* name;
        float x;
        float y;
    } places[] = {{"edge", 10.0f, 300.0f}, {"corner", 2020.0f, 1100.0f}, {"middle", 1000.0f, 300.0f}};
    for (const auto& place : places)
    {
        // Map buttons are given in the map's own units, 1024 to its height, so the virtual
        // positions are scaled back: y = 300 becomes 256. The type passed here must agree with the
        // one given to AddMission. Comparing with a std::string compares the text and not two
        // pointers.
        menu->AddMapButton(place.name, place.x * 1024.0f / 1200.0f, place.y * 1024.0f / 1200.0f,
                           LevelTypeFromText(place.name == std::string("edge") ? "gather" : "battle"));
    }
    OpenMap();
    // The two ends of the scroll and its middle: a label that fits at one end could still leave
    // the screen at the other.
    for (int pointer : {0, 800, 1600})
    {
        Mouse(pointer, 600);
        Frame();
        for (const auto& place : places)
        {
            SCOPED_TRACE(std::string(place.name) + " with the pointer at " + std::to_string(pointer));
            const cText* label = Label(place.name);
            ASSERT_TRUE(label->IsActive());
            // Without glyphs the bounds below would say nothing about a real label.
            ASSERT_GT(label->GetGlyphCount(), 0);
            const cRectangle* plate = label->GetPlate();
            const cVector corner = plate->GetLocalMatrix().GetTranslation();
            // The label's position is relative to the map and the plate's corner is relative to
            // the label, so all three are added to get screen coordinates.
            const float left = Map()->GetX() + label->GetX() + corner.x;
            const float top = Map()->GetY() + label->GetY() + corner.y;
            EXPECT_GE(left, 0.0f);
            EXPECT_LE(left + plate->GetWidth(), 1600.0f);
            EXPECT_LE(top + plate->GetHeight(), 1200.0f);
            // Guards against a collapsed plate, which would pass the bounds above without covering
            // any text.
            EXPECT_GT(plate->GetWidth(), 100.0f);
        }
    }
    // With room on both sides the label keeps its fixed offset from the button; only labels near
    // an edge are moved away from it.
    EXPECT_EQ(Label("middle")->GetX(), Mission("middle")->GetX() - 77.0f);
    EXPECT_EQ(Label("middle")->GetY(), Mission("middle")->GetY() + 128.0f);
}

TEST_F(cStoryMapTest, TheMarksFollowThePlayersProgress)
{
    // What the mark is expected to show. Blue and yellow share one warning texture and differ only
    // in tint, so the texture alone cannot tell them apart.
    enum eMark
    {
        kNoMark,
        kCompleted,
        kBlue,
        kYellow
    };
    const struct
    {
        const char* name;
        const char* type;
        // Only m has a mission and a button. The names x and y just raise the number of unlocked
        // levels: with two unlocked an open mission reads "Start here", with three it has no
        // label.
        std::vector<const char*> unlocked;
        std::vector<const char*> completed;
        bool keepNew;
        bool twoPlayer;
        eMark mark;
        const char* label;
        bool shown;
    } cases[] = {
        {"completed", "gather", {"m", "x", "y"}, {"m"}, false, false, kCompleted, nullptr, true},
        {"new challenge", "challenge", {"m", "x", "y"}, {}, true, false, kBlue, "New challenge", true},
        {"old challenge", "challenge", {"m", "x", "y"}, {}, false, false, kBlue, nullptr, true},
        {"new mission", "battle", {"m", "x", "y"}, {}, true, false, kYellow, "New mission", true},
        {"first missions", "gather", {"m", "x"}, {}, false, false, kYellow, "Start here", true},
        {"open mission", "defense", {"m", "x", "y"}, {}, false, false, kYellow, nullptr, true},
        {"two-player mission", "multibattle", {"m", "x", "y"}, {}, false, true, kNoMark, nullptr, true},
        {"one-player mission in two-player mode", "rescue", {"m", "x", "y"}, {}, false, true, kNoMark, nullptr, false},
        {"locked", "gather", {"x", "y"}, {}, false, false, kNoMark, nullptr, true},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        NewCase();
        host.twoPlayer = testCase.twoPlayer;
        AddMission("m", testCase.type, "NAME_MEADOW");
        for (const char* level : testCase.unlocked)
        {
            first->UnlockLevel(level);
        }
        for (const char* level : testCase.completed)
        {
            first->CompleteLevel(level, false);
        }
        if (!testCase.keepNew)
        {
            // A level just unlocked counts as new until this call, while it stays unlocked
            // afterwards. The new and old challenge rows differ in nothing else.
            first->ClearNewUnlocks();
        }
        // The last completed level lands with the zoom; at rest it sits on its button.
        for (const char* level : testCase.completed)
        {
            first->CompleteLevel(level, false);
        }
        OpenMap();
        cButton* button = Mission("m");
        ciImagePanel* mark = Mark("m");
        cText* label = Label("m");
        // Whether m is among the unlocked names, compared as text because the table holds plain C
        // strings.
        const bool locked =
            std::find_if(testCase.unlocked.begin(), testCase.unlocked.end(),
                         [](const char* name) { return std::string(name) == "m"; }) == testCase.unlocked.end();
        EXPECT_EQ(button->IsActive(), testCase.shown);
        // Being enabled and having a name in the hint follow from the unlock alone. The one-player
        // mission in two-player mode is therefore inactive, yet still enabled and named.
        EXPECT_EQ(button->IsEnabled(), !locked);
        EXPECT_EQ(button->GetHintText(0), locked ? "Locked" : "The Meadow");
        if (locked)
        {
            EXPECT_EQ(TextureOf(button), "GUI/Map/map_button_empty");
            EXPECT_EQ(button->GetImageColor(), 0xFF808080u);
        }
        else
        {
            EXPECT_EQ(button->GetColourScheme(), 3);
            // An unlocked button carries its colour on the image itself and leaves the button's
            // own image colour at 0; a locked one keeps its grey in the latter.
            EXPECT_EQ(button->GetImageColor(), 0u);
            EXPECT_EQ(button->GetImage()->GetColor(), 0xFF909090u);
        }
        EXPECT_EQ(mark->IsActive(), testCase.mark != kNoMark);
        switch (testCase.mark)
        {
        case kCompleted:
            EXPECT_EQ(TextureOf(mark), "GUI/map/map_completed");
            EXPECT_EQ(mark->GetColor(), 0xA0FFFFFFu);
            EXPECT_FLOAT_EQ(mark->GetX(), button->GetX());
            EXPECT_FLOAT_EQ(mark->GetWidth(), 102.0f);
            EXPECT_FLOAT_EQ(mark->GetHeight(), 103.0f);
            break;
        case kBlue:
        case kYellow:
            EXPECT_EQ(TextureOf(mark), "GUI/gizmos/warning_01");
            // The alpha is masked off because the marker blinks between C0 and FF, and which of
            // them shows depends on the clock.
            EXPECT_EQ(mark->GetColor() & 0xFFFFFFu, testCase.mark == kBlue ? 0x80CFFFu : 0xFFCF00u);
            break;
        case kNoMark:
            break;
        }
        EXPECT_EQ(label->IsActive(), testCase.label != nullptr);
        if (testCase.label != nullptr)
        {
            EXPECT_EQ(label->GetText(), testCase.label);
            EXPECT_EQ(label->GetTopColor(), 0xFFFFFFFFu);
            EXPECT_EQ(label->GetBottomColor(), testCase.mark == kBlue ? 0xFF80CFFFu : 0xFFFFCF00u);
        }
    }
}

TEST_F(cStoryMapTest, TheBannerNamesTheStepOfTheCampaignOrBothPlayers)
{
    const struct
    {
        int unlocked;
        int completed;
        // Both counts matter: with one level completed, four unlocked give "Choose" but three give
        // "Choose a mission". The levels have no missions or buttons, so the step comes from the
        // player's progress and not from what is on the map.
        const char* text;
    } cases[] = {{2, 0, "Begin"}, {4, 1, "Choose"}, {4, 2, "Choose a mission"}, {3, 1, "Choose a mission"}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.text);
        NewCase();
        for (int i = 0; i < testCase.unlocked; i++)
        {
            first->UnlockLevel(("level_" + std::to_string(i)).c_str());
        }
        for (int i = 0; i < testCase.completed; i++)
        {
            // The completed levels are the first of those just unlocked, so they never add to the
            // unlocked count.
            first->CompleteLevel(("level_" + std::to_string(i)).c_str(), false);
        }
        OpenMap();
        cText* versus = menu->GetText(M::kVersusText);
        EXPECT_EQ(versus->GetText(), testCase.text);
        EXPECT_EQ(versus->GetTopColor(), 0xFFFFFFC0u);
    }

    NewCase();
    host.twoPlayer = true;
    host.slots[1] = MakeProfile(99, "Bo");
    OpenMap();
    EXPECT_EQ(std::string(menu->GetText(M::kVersusText)->GetText().GetText()), "Ann vs Bo");
    // Another second player next time.
    menu->SetPage(M::kReplayQuestionPage);
    // Closing takes about a third of a second of zoom and a second of fade, so 1.5 s leaves the
    // map fully closed. The next opening must then build the banner again instead of keeping the
    // old name.
    Run(1.5f);
    host.slots[1] = MakeProfile(100, "Cy");
    OpenMap();
    EXPECT_EQ(std::string(menu->GetText(M::kVersusText)->GetText().GetText()), "Ann vs Cy");
}

TEST_F(cStoryMapTest, AFinishedBattleGoesToTheResultsOnlyInARunningWorldWithNoLoadOnTheWay)
{
    const struct
    {
        int32_t state;
        bool loadPending;
        int32_t hudState;
        // The first row meets all the conditions; each later row changes exactly one of its
        // values, and that alone must keep the battle page.
        bool handedOver;
    } cases[] = {
        {1, false, 7, true},
        // The next load is on its way: the HUD may be the old one.
        {1, true, 7, false},
        {3, false, 7, false},
        {1, false, 8, false},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.state) + (testCase.loadPending ? " pending " : " ") +
                     std::to_string(testCase.hudState));
        NewCase();
        MakeMapMenu();
        menu->SetPage(M::kBattlePage);
        // Take also empties the record, so the check at the end sees only what the frame itself
        // asked of the battle.
        EXPECT_EQ(battle.Take(), std::vector<std::string>{"SetPaused 0"}) << "the battle page runs the world";
        host.state = testCase.state;
        host.loadPending = testCase.loadPending;
        battle.hudState = testCase.hudState;
        Frame();
        EXPECT_EQ(menu->GetPage(), testCase.handedOver ? M::kResultsPage : M::kBattlePage);
        // The hand-over also sets the HUD's screen to 0, which takes it out of the state that
        // triggered it. When nothing is handed over the HUD must not be touched.
        EXPECT_EQ(battle.Take(),
                  testCase.handedOver ? std::vector<std::string>{"SetScreen 0"} : std::vector<std::string>{});
    }
}

TEST_F(cStoryMapTest, TheHandOverWaitsWhileTheMapFades)
{
    MakeMapMenu();
    menu->SetPage(M::kMapPage);
    Run(0.5f);
    menu->SetPage(M::kBattlePage);
    host.state = cGameContext::kStateWorldRunning;
    battle.hudState = cGameInterface::kScreenResultDone;
    Frame();
    EXPECT_EQ(menu->GetPage(), M::kBattlePage);
    // The fade-in has half a second to go and the fade-out takes another second, so 2 s covers
    // both. The HUD's finished state is not lost while it waits.
    Run(2.0f);
    EXPECT_EQ(menu->GetPage(), M::kResultsPage);
}

TEST_F(cStoryMapTest, AMissionClickStartsItOrAsksFirstWhenItIsCompleted)
{
    AddMission("meadow", "gather");
    AddMission("pond", "battle");
    first->UnlockLevel("meadow");
    first->UnlockLevel("pond");
    first->CompleteLevel("pond", false);
    MakeMapMenu();
    // A button with no level behind it and no unlock for the player.
    menu->AddMapButton("ghost", 10.0f, 10.0f, eLevelType::kGather);
    OpenMap();
    host.Take();

    // A widget that is not a mission's button is ignored. The ghost is remembered as the chosen
    // mission, but it neither changes the page nor loads anything.
    menu->OnMapClick(menu->GetWidget(M::kStoryButton));
    menu->OnMapClick(Mission("ghost"));
    EXPECT_EQ(menu->GetPage(), M::kMapPage);
    EXPECT_EQ(menu->GetChosenMissionName(), "ghost");
    EXPECT_TRUE(host.Take().empty());

    menu->OnMapClick(Mission("pond"));
    EXPECT_EQ(menu->GetPage(), M::kReplayQuestionPage);
    EXPECT_TRUE(host.Take().empty());

    menu->SetPage(M::kMapPage);
    // Drops whatever the return to the map page asked of the host, so that only the click's own
    // load is compared.
    host.Take();
    menu->OnMapClick(Mission("meadow"));
    EXPECT_EQ(menu->GetPage(), M::kBattlePage);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"LoadLevel meadow"});
}

TEST_F(cStoryMapTest, ThePageShowsItsButtonsByModeAndPlaysTheTitleMusic)
{
    for (const bool twoPlayer : {false, true})
    {
        SCOPED_TRACE(twoPlayer);
        NewCase();
        host.twoPlayer = twoPlayer;
        MakeMapMenu();
        M* map = menu;
        // The test sets this state itself, and entering the page must leave it as it was.
        map->GetButton(M::kSaveQuitButton)->SetEnabled(!twoPlayer);
        map->SetPage(M::kMapPage);
        EXPECT_EQ(map->GetButton(M::kSaveQuitButton)->IsEnabled(), !twoPlayer);
        EXPECT_EQ(host.Take(), std::vector<std::string>{"music music/title 1 2 2 0"});
        cInterfaceObject* status = map->GetWidget(M::kMapStatusButton);
        cInterfaceObject* inGameMenu = map->GetWidget(M::kInGameMenuButton);
        // Gives the widgets time to slide to their places before positions are compared.
        Run(1.1f);
        EXPECT_FLOAT_EQ(map->GetWidget(M::kMapMenuButton)->GetX(), 1600.0f - 283.0f);
        EXPECT_FLOAT_EQ(map->GetWidget(M::kMapMenuButton)->GetY(), 16.0f);
        EXPECT_FALSE(map->GetWidget(M::kMapMenuButton)->IsHidden());
        // Two players have no status of their own: the button stays off the screen.
        EXPECT_FLOAT_EQ(status->GetX(), twoPlayer ? 1600.0f + 32.0f : 1600.0f - 283.0f);
        EXPECT_FLOAT_EQ(status->GetY(), 88.0f);
        EXPECT_FLOAT_EQ(inGameMenu->GetX(), twoPlayer ? 800.0f - 127.0f : 1600.0f - 283.0f);
        // Both places lie outside the screen's height of 1200, one below it and one above, and the
        // button is hidden as well.
        EXPECT_FLOAT_EQ(inGameMenu->GetY(), twoPlayer ? 1300.0f : -128.0f);
        EXPECT_TRUE(inGameMenu->IsHidden());
        EXPECT_TRUE(map->GetWidget(M::kPopupPanel)->IsHidden());
    }

    NewCase();
    // Without sound the page must not even ask for the music.
    host.noSound = true;
    MakeMapMenu();
    menu->SetPage(M::kMapPage);
    EXPECT_TRUE(host.Take().empty());
}

TEST_F(cStoryMapTest, TheReplayQuestionNamesAKnownMissionAndClosesTheMap)
{
    AddMission("meadow", "gather", "NAME_MEADOW");
    first->UnlockLevel("meadow");
    first->CompleteLevel("meadow", false);
    OpenMap();
    menu->OnMapClick(Mission("meadow"));
    ASSERT_EQ(menu->GetPage(), M::kReplayQuestionPage);
    EXPECT_EQ(menu->GetText(M::kPopupTitle)->GetText(), "The Meadow");
    EXPECT_EQ(menu->GetText(M::kPopupMessage)->GetText(), "Sure?");
    EXPECT_TRUE(menu->GetWidget(M::kYesButton)->IsActive());
    EXPECT_TRUE(menu->GetWidget(M::kNoButton)->IsActive());
    EXPECT_FALSE(menu->GetHeroButton(0)->IsActive());
    EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    Run(1.1f);
    EXPECT_FLOAT_EQ(menu->GetWidget(M::kPopupPanel)->GetX(), 800.0f - 315.0f);
    EXPECT_FLOAT_EQ(menu->GetWidget(M::kPopupPanel)->GetY(), 256.0f);
    EXPECT_TRUE(menu->GetWidget(M::kMapMenuButton)->IsHidden());

    // A name no level has keeps the general title.
    menu->SetPage(M::kMapPage);
    menu->AddMapButton("ghost", 10.0f, 10.0f, eLevelType::kGather);
    // This click only records the name, since the ghost is not unlocked, so the question page is
    // entered by hand. The title must then lose "The Meadow" from the first question.
    menu->OnMapClick(Mission("ghost"));
    menu->SetPage(M::kReplayQuestionPage);
    EXPECT_EQ(menu->GetText(M::kPopupTitle)->GetText(), "Start mission");
}

TEST_F(cStoryMapTest, TheContinueQuestionAfterAHeroChoiceShowsYesAndNo)
{
    MakeMapMenu();
    menu->SetPage(M::kHeroPage);
    // Drops the hero page's own requests; the music expected at the end is then the one asked for
    // by the question page.
    host.Take();
    menu->SetPage(M::kContinueQuestionPage);
    EXPECT_EQ(menu->GetText(M::kPopupTitle)->GetText(), "Story");
    EXPECT_EQ(menu->GetText(M::kPopupMessage)->GetText(), "Continue?");
    EXPECT_TRUE(menu->GetWidget(M::kYesButton)->IsActive());
    for (int i = 0; i < M::kHeroCount; i++)
    {
        EXPECT_FALSE(menu->GetHeroButton(i)->IsActive());
    }
    EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"music music/title 1 2 2 0"});
}

TEST_F(cStoryMapTest, TheHeroOfferShowsTheHeroesNotOwnedAndCountsOneWithoutACardAsOwned)
{
    const struct
    {
        const char* name;
        std::vector<const char*> owned;
        std::vector<const char*> cards;
        // By button index: beetlehero, toxichero, wasphero. The title follows the number of heroes
        // left to offer, so one owned hero plus one missing card leaves a single offer and reads
        // "The last hero".
        std::vector<bool> offered;
        const char* title;
    } cases[] = {
        {"none owned", {}, {"beetlehero", "toxichero", "wasphero"}, {true, true, true}, "Choose a hero"},
        {"one owned", {"toxichero"}, {"beetlehero", "toxichero", "wasphero"}, {true, false, true}, "Choose a hero"},
        {"two owned",
         {"beetlehero", "wasphero"},
         {"beetlehero", "toxichero", "wasphero"},
         {false, true, false},
         "The last hero"},
        {"a card missing", {}, {"beetlehero", "wasphero"}, {true, false, true}, "Choose a hero"},
        {"one owned and a card missing", {"beetlehero"}, {"toxichero"}, {false, true, false}, "The last hero"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        NewCase();
        for (const char* card : testCase.cards)
        {
            AddCard(card);
        }
        for (const char* hero : testCase.owned)
        {
            first->UnlockBug(hero);
        }
        MakeMapMenu();
        // Leftover text from an earlier popup, which the hero page has to clear.
        menu->GetText(M::kPopupMessage)->SetText("Old");
        menu->SetPage(M::kHeroPage);
        for (int i = 0; i < M::kHeroCount; i++)
        {
            SCOPED_TRACE(i);
            ciBugButton* hero = menu->GetHeroButton(i);
            EXPECT_TRUE(hero->IsActive());
            // A hero that is not offered keeps its button active but without bug info. The cast
            // turns the vector's bit proxy into a plain bool for the comparison.
            EXPECT_EQ(hero->GetBugInfo() != nullptr, bool(testCase.offered[i]));
            if (testCase.offered[i])
            {
                EXPECT_EQ(hero->GetMode(), kBugButtonHeroOffer);
                EXPECT_TRUE(hero->IsEnabled());
            }
        }
        EXPECT_EQ(menu->GetText(M::kPopupTitle)->GetText(), testCase.title);
        EXPECT_EQ(menu->GetText(M::kPopupMessage)->GetText(), "");
        EXPECT_FALSE(menu->GetWidget(M::kYesButton)->IsActive());
        EXPECT_FALSE(menu->GetWidget(M::kNoButton)->IsActive());
        EXPECT_FALSE(menu->GetButton(M::kStatusOkButton)->IsEnabled());
        EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    }
}

TEST_F(cStoryMapTest, WithoutAFirstPlayerTheHeroOfferChangesNoButton)
{
    // The card exists, so with a player who does not own this hero the first button would be
    // filled. Only the empty slot keeps it bare, and the title stays the general one.
    AddCard("beetlehero");
    host.slots[0] = nullptr;
    MakeMapMenu();
    menu->SetPage(M::kHeroPage);
    EXPECT_EQ(menu->GetHeroButton(0)->GetBugInfo(), nullptr);
    EXPECT_EQ(menu->GetText(M::kPopupTitle)->GetText(), "Choose a hero");
}
}  // namespace
