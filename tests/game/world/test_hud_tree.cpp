// The HUD's widget tree: placement by the virtual width, construction order as drawing and
// picking order, which widgets take the mouse, side 1's bug choice inside the briefing
// container.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "tests/game/world/HudTestSupport.h"

namespace
{
class cWideHudTest : public cHudTest
{
protected:
    cWideHudTest() : cHudTest(1280, 720) {}
};

// Every widget below the HUD that takes the mouse and is neither a button nor inside one.
void CollectOpaque(cModule* module, std::vector<cInterfaceObject*>& opaque)
{
    for (int i = 0; i < module->GetChildCount(); ++i)
    {
        auto* widget = dynamic_cast<cInterfaceObject*>(module->GetChild(i));
        if (widget == nullptr || dynamic_cast<cButton*>(widget) != nullptr)
        {
            continue;
        }
        if (!widget->IsMouseTransparent())
        {
            opaque.push_back(widget);
        }
        CollectOpaque(widget, opaque);
    }
}

void ExpectPlacedFor(cGameInterface* hud, int virtualWidth)
{
    ASSERT_EQ(cInterfaceObject::GetVirtualWidth(), virtualWidth);
    EXPECT_EQ(hud->GetCounterBar(1)->GetX(), float(virtualWidth - 512));
    EXPECT_EQ(hud->GetEnemyHivePanel()->GetX(), float(virtualWidth - 348));
    EXPECT_EQ(hud->GetEnemyHivePanel()->GetY(), 1386.0f);
    EXPECT_EQ(hud->GetBriefingPanel(0)->GetX(), float(virtualWidth / 2 - 248));
    EXPECT_EQ(hud->GetPickEntry(1, 23)->GetX(), float(virtualWidth / 2 - 60));
    EXPECT_EQ(hud->GetSlot(1, 7)->GetX(), float(virtualWidth + 72));
    EXPECT_EQ(hud->GetSlot(1, 7)->GetY(), 96.0f + 120.0f * 7.0f);
    EXPECT_EQ(hud->GetLetterbox(1)->GetWidth(), float(virtualWidth));
    EXPECT_EQ(hud->GetLetterbox(1)->GetHeight(), 136.0f);
    EXPECT_EQ(hud->GetHintTextWidget()->GetX(), 0.125f * float(virtualWidth));
    EXPECT_EQ(hud->GetMedalImage()->GetX(), 0.5f * float(virtualWidth) - 128.0f);
}

TEST_F(cHudTest, OnAFourByThreeScreenTheRightSideStartsFromSixteenHundred)
{
    ExpectPlacedFor(hud, 1600);
    EXPECT_EQ(hud->GetCounterBar(1)->GetX(), 1088.0f);
    EXPECT_EQ(hud->GetEnemyHivePanel()->GetX(), 1252.0f);
}

TEST_F(cWideHudTest, OnASixteenByNineScreenTheRightSideStartsFromTwentyOneThirtyThree)
{
    ExpectPlacedFor(hud, 2133);
    EXPECT_EQ(hud->GetCounterBar(1)->GetX(), 1621.0f);
    EXPECT_EQ(hud->GetEnemyHivePanel()->GetX(), 1785.0f);
    EXPECT_EQ(hud->GetBriefingPanel(0)->GetX(), 818.0f) << "W/2 is the integer half";
}

// Panels take their texture's size unless the table gives one.
TEST_F(cHudTest, PanelsAreSizedFromTheirTexturesOrTheirGivenSize)
{
    EXPECT_EQ(hud->GetCounterBar(0)->GetWidth(), 512.0f);
    EXPECT_EQ(hud->GetCounterBar(0)->GetHeight(), 80.0f);
    EXPECT_EQ(hud->GetHivePanel()->GetWidth(), 348.0f);
    EXPECT_EQ(hud->GetBriefingPanel(1)->GetHeight(), 736.0f);
    EXPECT_EQ(hud->GetStar(0, 0)->GetWidth(), 72.0f);
    EXPECT_EQ(hud->GetBugIcon(1)->GetHeight(), 48.0f);
    EXPECT_EQ(hud->GetMedalImage()->GetWidth(), 256.0f);
    EXPECT_EQ(hud->GetStartButton(0)->GetWidth(), 120.0f);
    EXPECT_EQ(hud->GetSlot(0, 0)->GetWidth(), 120.0f);
}

// Only the tooltip carriers take the mouse besides the buttons, and each carries both lines.
TEST_F(cHudTest, OnlyTheStarsBugIconsAndHivePanelsTakeTheMouse)
{
    std::vector<cInterfaceObject*> opaque;
    CollectOpaque(hud, opaque);
    const std::vector<cInterfaceObject*> expected = {hud->GetStar(0, 0),  hud->GetStar(0, 1),      hud->GetBugIcon(0),
                                                     hud->GetStar(1, 0),  hud->GetStar(1, 1),      hud->GetBugIcon(1),
                                                     hud->GetHivePanel(), hud->GetEnemyHivePanel()};
    EXPECT_EQ(opaque, expected);
    EXPECT_FALSE(hud->IsMouseTransparent());
    EXPECT_TRUE(hud->GetBriefingContainer()->IsMouseTransparent());
    EXPECT_EQ(hud->GetStar(0, 0)->GetHintText(0), "Nectar");
    EXPECT_EQ(hud->GetHivePanel()->GetHintText(0), "Hive");
    EXPECT_EQ(hud->GetHivePanel()->GetHintTopColor(1), 0xFFFFFFC0u);
}

// Children keep their default names: the child list's name order is construction order, the
// tooltip last (drawn over everything, picked first).
TEST_F(cHudTest, ChildOrderIsConstructionOrder)
{
    EXPECT_EQ(hud->GetChild(0), hud->GetLetterbox(0));
    EXPECT_EQ(hud->GetChild(1), hud->GetLetterbox(1));
    EXPECT_EQ(hud->GetChild(2), hud->GetCounterBar(0));
    std::vector<cModule*> order = {static_cast<cModule*>(hud->GetBriefingContainer()),
                                   hud->GetSlot(0, 0),
                                   hud->GetSlot(0, 7),
                                   hud->GetPickEntry(0, 0),
                                   hud->GetPickEntry(0, 23),
                                   hud->GetStartButton(0),
                                   hud->GetObjectiveText(),
                                   hud->GetResultText(),
                                   hud->GetTitleText(),
                                   hud->GetMedalImage()};
    int last = -1;
    for (cModule* child : order)
    {
        int index = -1;
        for (int i = 0; i < hud->GetChildCount(); ++i)
        {
            index = hud->GetChild(i) == child ? i : index;
        }
        EXPECT_GT(index, last);
        last = index;
    }
}

// The empty screen is the HUD's own (its events go to the world); a pick-list entry parked where
// the start button is lies under it (the button is built later), so the button is picked.
TEST_F(cHudTest, TheHudTakesEmptyScreenAndTheStartButtonCoversParkedEntries)
{
    Frame();
    root->SetWindowMouse(800, 600);
    Frame();
    EXPECT_EQ(root->Pick(true), hud);
    // Their parking place is below the screen: the same overlap brought into it.
    hud->GetPickEntry(0, 23)->SetIPosition(740.0f, 600.0f);
    hud->GetStartButton(0)->SetIPosition(740.0f, 600.0f);
    EXPECT_EQ(hud->HitTest(750.0f, 610.0f), hud->GetStartButton(0));
    EXPECT_EQ(hud->HitTest(750.0f, 690.0f), hud->GetPickEntry(0, 23)) << "below the button's 64 units";
    EXPECT_EQ(hud->HitTest(700.0f, 610.0f), hud) << "left of both, nothing but the HUD";
}

// Side 1's choice lives in the briefing container and goes with it; side 0's never does.
TEST_F(cHudTest, SideOnesBugChoiceGoesWithTheBriefingContainer)
{
    cInterfaceObject* container = hud->GetBriefingContainer();
    std::vector<cModule*> sideOne = {static_cast<cModule*>(hud->GetSlot(1, 0)),
                                     hud->GetSlot(1, 7),
                                     hud->GetPickEntry(1, 0),
                                     hud->GetPickEntry(1, 23),
                                     hud->GetStartButton(1),
                                     hud->GetBriefingPanel(1)};
    for (cModule* widget : sideOne)
    {
        EXPECT_EQ(widget->GetParent(), container);
    }
    std::vector<cModule*> sideZero = {static_cast<cModule*>(hud->GetSlot(0, 0)), hud->GetPickEntry(0, 23),
                                      hud->GetStartButton(0), hud->GetBriefingPanel(0)};
    for (cModule* widget : sideZero)
    {
        EXPECT_EQ(widget->GetParent(), hud);
    }
    EXPECT_EQ(hud->GetSpaceHint()->GetParent(), hud->GetStartButton(0));
    EXPECT_EQ(hud->GetSlot(1, 3)->GetSide(), 1);
    EXPECT_EQ(hud->GetPickEntry(0, 3)->GetSide(), 0);
    EXPECT_FALSE(hud->GetMedalImage()->IsActive()) << "medal widgets wait for a popup";
}
}  // namespace
