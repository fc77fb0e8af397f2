// What the game's HUD, battle world and editor do with the widgets, played by
// doubles: the HUD is a hidden full-screen widget and listener that the world
// listens to and deletes without clearing the GUI root's references; the HUD
// shows the hints of the widget under the mouse; the editor listens to moves,
// buttons, the wheel and keys, and draws its markers with radial polygons that
// stay solid in the wireframe view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/gui/cRadialPoly.h"
#include "engine/platform/DeviceCall.h"
#include "engine/platform/DeviceTypes.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace
{

// The battle world: acts on the HUD's button down, button up, wheel and character.
class cWorldDouble : public cRecordingListener
{
public:
    void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c) override
    {
        if (event == kWidgetMouseDown || event == kWidgetMouseUp || event == kWidgetWheel ||
            event == kWidgetCharacter)
        {
            cRecordingListener::OnEvent(sender, event, listenerId, a, b, c);
        }
    }
};

// The HUD: a widget that is its children's listener, passes their events on to its own
// listener, and shows the first hint line of the widget under the mouse.
class cHudDouble : public cInterfaceObject, public cEventHandler
{
public:
    void OnEvent(cInterfaceObject* sender, int event, int, float a, float b, intptr_t c) override
    {
        (void)sender;
        if (listener != nullptr)
        {
            listener->OnEvent(this, event, listenerId, a, b, c);
        }
    }
    void Update(float step, float frameTime) override
    {
        cInterface* root = cInterface::GetCurrent();
        cInterfaceObject* under = root != nullptr ? root->Pick(true) : nullptr;
        if (under != nullptr && under->GetHintText(0).Differs(shownHint))
        {
            shownHint = under->GetHintText(0);
            shownTop = under->GetHintTopColor(0);
        }
        cInterfaceObject::Update(step, frameTime);
    }
    cString shownHint;
    uint32_t shownTop = 0;
};

class cGameServicesTest : public cGuiTest
{
protected:
    // As the battle world's constructor makes it: hidden, added, the world its listener, id 0.
    cHudDouble* MakeHud()
    {
        auto* hud = QNEW cHudDouble();
        hud->SetName("Hud");
        hud->SetHidden(true);
        hud->SetMouseTransparent(false);
        hud->SetListener(&world);
        hud->SetListenerId(0);
        root->AddWidget(hud);
        return hud;
    }

    cWorldDouble world;
};

TEST_F(cGameServicesTest, WorldHearsTheHudAndDeletesItWithoutClearingTheRoot)
{
    cHudDouble* hud = MakeHud();
    cInterfaceObject* button = Widget("BugButton", 100, 100, 80, 80, hud);
    button->SetListener(hud);
    button->SetFocusOnClick(true);
    hud->SetHidden(false);

    Click(500, 500);  // the HUD itself, the full-screen widget under the mouse
    Frame(1.0f);
    Click(140, 140);  // a button of the HUD: its events reach the world through the HUD
    root->OnMouseWheel(65416);
    root->OnChar('x');
    EXPECT_EQ(world.Take(), (std::vector<std::string>{"Hud down 0", "Hud up 0", "Hud down 0", "Hud up 0",
                                                       "Hud wheel -120", "Hud char 120"}));
    EXPECT_EQ(world.lastListenerId, 0);
    ASSERT_EQ(root->GetFocusedWidget(), button);

    // The world's shutdown: the HUD goes while its button is hovered, pressed and focused.
    root->OnMouseDown(0);
    delete hud;
    EXPECT_EQ(root->GetHoveredWidget(), nullptr);
    EXPECT_EQ(root->GetFocusedWidget(), nullptr);
    EXPECT_EQ(root->GetPressedWidget(), nullptr);
    root->OnMouseUp(0);
    keyboard.Press(0x02);
    Frame();
    root->OnChar('y');
    Click(140, 140);
    EXPECT_TRUE(world.Take().empty());
    EXPECT_EQ(root->GetBodyCount(), 4) << "the faders and the pointer are left";
}

TEST_F(cGameServicesTest, HudShowsTheHintOfTheWidgetUnderTheMouse)
{
    cHudDouble* hud = MakeHud();
    hud->SetHidden(false);
    cInterfaceObject* first = Widget("First", 100, 100, 80, 80, hud);
    first->SetHintText(0, "GUI_ANT");
    first->SetHintColors(0, 0xFFFF0000, 0xFF800000);
    cInterfaceObject* second = Widget("Second", 300, 100, 80, 80, hud);
    second->SetHintText(0, "GUI_BEE");
    second->SetEnabled(false);  // disabled widgets still show their hints

    Mouse(140, 140);
    Frame();
    EXPECT_EQ(std::string(hud->shownHint.GetText()), "GUI_ANT");
    EXPECT_EQ(hud->shownTop, 0xFFFF0000u);
    Mouse(340, 140);
    Frame();
    EXPECT_EQ(std::string(hud->shownHint.GetText()), "GUI_BEE");
}

// The editor: mouse move, button down and up, wheel, key down and key up.
class cEditorDouble : public cRecordingListener
{
public:
    void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c) override
    {
        static const int kActs[] = {kWidgetMouseMove, kWidgetMouseDown, kWidgetMouseUp, kWidgetWheel,
                                    kWidgetKeyDown, kWidgetKeyUp};
        for (int act : kActs)
        {
            if (event == act)
            {
                cRecordingListener::OnEvent(sender, event, listenerId, a, b, c);
            }
        }
    }
};

TEST_F(cGameServicesTest, EditorHearsMovesButtonsWheelAndKeys)
{
    cEditorDouble editor;
    cInterfaceObject* view = Widget("View", 0, 0, float(kVirtualWidth), 1200);
    view->SetListener(&editor);
    Widget("Last", 0, 0, 1, 1);  // the broadcast starts at the last entry

    Mouse(400, 300);
    Frame();
    root->OnMouseDown(2);
    Frame();
    Mouse(410, 305);
    Frame();
    root->OnMouseUp(2);
    root->OnMouseWheel(120);
    keyboard.Press(0x1D);  // left Ctrl
    Frame();
    keyboard.Release(0x1D);
    Frame();
    EXPECT_EQ(editor.Take(), (std::vector<std::string>{"View move 400 300", "View down 2", "View move 410 305",
                                                        "View wheel 120", "View keydown 29", "View up 2",
                                                        "View keyup 29"}))
        << "the keyboard is polled before the button events are delivered";
}

TEST_F(cGameServicesTest, EditorMarkersOfRadialPolygonsStaySolidInWireframe)
{
    cRenderer& renderer = display.Renderer();
    cLayer editorLayer;
    editorLayer.SetPriority(192);
    editorLayer.EnableBodyUpdates();
    renderer.AddLayer(&editorLayer);

    // A marker: an outline ring and a disc, on an always-solid body.
    auto* marker = QNEW cBody();
    auto* outline = QNEW cRadialPoly();
    outline->SetPointsPerRing(16);
    outline->SetRing(0, 10, 0, 0xFFFFFF00);
    outline->SetRing(1, 2, 0, 0x00FFFF00);
    outline->MarkForRebuild();
    auto* disc = QNEW cRadialPoly();
    disc->SetPointsPerRing(8);
    disc->SetRing(0, 5, 0, 0xFF00FF00);
    disc->MarkForRebuild();
    for (cRadialPoly* poly : {outline, disc})
    {
        poly->SetMaterialByName("SYSTEM/default");
        marker->AddModel(poly);
    }
    marker->SetAlwaysSolid(true);
    editorLayer.AddBody(marker);

    renderer.SetWireframe(true);
    display.Device()->ClearCalls();
    renderer.Frame(0.02f);

    // Each polygon is drawn whole (two triangles a point per ring), with solid fill.
    std::vector<uint32_t> triangles;
    uint32_t fill = kFillWireframe;
    std::vector<uint32_t> fills;
    for (const DeviceCall& call : display.Device()->GetCalls())
    {
        if (call.kind == DeviceCallKind::SetRenderState && call.state == uint32_t(RenderState::FillMode))
        {
            fill = call.value;
        }
        if (call.kind == DeviceCallKind::DrawIndexedPrimitive || call.kind == DeviceCallKind::DrawIndexedPrimitiveUP)
        {
            triangles.push_back(call.kind == DeviceCallKind::DrawIndexedPrimitive ? call.args[4] : call.args[2]);
            fills.push_back(fill);
        }
    }
    EXPECT_NE(std::find(triangles.begin(), triangles.end(), 64u), triangles.end()) << "outline: 2 rings x 16 x 2";
    EXPECT_NE(std::find(triangles.begin(), triangles.end(), 16u), triangles.end()) << "disc: 8 x 2";
    for (uint32_t drawnFill : fills)
    {
        EXPECT_EQ(drawnFill, uint32_t(kFillSolid));
    }

    renderer.GetLayers().RemoveValue(&editorLayer);
    delete marker;
}
}  // namespace
