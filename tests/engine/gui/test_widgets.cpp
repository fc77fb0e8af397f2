// The widget base: the eased move and its delay, hiding after a move, the hit
// test, dragging inside the parent, the values that reach the listener, the
// keyboard focus and the two geometry properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cSprite.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace
{

// A plain child body that records the steps its parent widget hands down.
class cStepRecorder : public cBody
{
public:
    void Update(float step, float frameTime) override
    {
        steps.push_back(step);
        frameTimes.push_back(frameTime);
        cBody::Update(step, frameTime);
    }
    std::vector<float> steps;
    std::vector<float> frameTimes;
};

class cWidgetTest : public cGuiTest
{
};

TEST_F(cWidgetTest, EasedMoveStartsFastAndEndsExactlyOnTheTarget)
{
    // f = 1 - t / duration; x = 100 (1 - f^2).
    struct cCase
    {
        float elapsed;
        float x;
    };
    const cCase cases[] = {{0.25f, 43.75f}, {0.5f, 75.0f}, {0.75f, 93.75f}};
    for (const cCase& test : cases)
    {
        cInterfaceObject widget;
        widget.MoveTo(false, 100.0f, 0.0f, 1.0f, 0.0f);
        widget.Update(test.elapsed, test.elapsed);
        EXPECT_FLOAT_EQ(widget.GetX(), test.x) << "after " << test.elapsed << " s";
        EXPECT_TRUE(widget.IsMoving());
        EXPECT_TRUE(widget.IsDirty());
    }

    cInterfaceObject widget;
    widget.SetIPosition(20.0f, 40.0f);
    widget.MoveTo(false, 100.0f, 0.0f, 1.0f, 0.0f);
    widget.Update(0.5f, 0.5f);
    widget.Update(0.5f, 0.5f);
    widget.Update(0.125f, 0.125f);
    EXPECT_EQ(widget.GetX(), 100.0f);
    EXPECT_EQ(widget.GetY(), 0.0f);
    EXPECT_FALSE(widget.IsMoving());
    // Idle again: further updates leave it there.
    widget.Update(0.5f, 0.5f);
    EXPECT_EQ(widget.GetX(), 100.0f);
}

TEST_F(cWidgetTest, DelayHoldsTheMoveAndHandsItsRestToTheChildren)
{
    cInterfaceObject widget;
    auto* child = QNEW cStepRecorder();
    child->AddToParent(&widget);
    widget.MoveTo(false, 100.0f, 0.0f, 1.0f, 0.25f);

    for (int frame = 0; frame < 3; ++frame)
    {
        widget.Update(0.1f, 0.1f);
        EXPECT_EQ(widget.GetX(), 0.0f) << "frame " << frame + 1;
    }
    widget.Update(0.1f, 0.1f);
    EXPECT_GT(widget.GetX(), 0.0f) << "the move advances in the fourth update";

    ASSERT_EQ(child->steps.size(), 4u);
    EXPECT_FLOAT_EQ(child->steps[0], 0.1f);
    EXPECT_FLOAT_EQ(child->steps[1], 0.1f);
    EXPECT_NEAR(child->steps[2], 0.05f, 1e-6f) << "the third update passes what was left of the delay";
    EXPECT_FLOAT_EQ(child->steps[3], 0.1f);
    EXPECT_FLOAT_EQ(child->frameTimes[2], 0.1f) << "the frame time stays the frame's";
}

TEST_F(cWidgetTest, MoveHidesAtItsEndOrShowsAtOnce)
{
    cInterfaceObject leaving;
    leaving.MoveTo(true, 50.0f, 0.0f, 0.5f, 0.0f);
    leaving.Update(0.25f, 0.25f);
    EXPECT_FALSE(leaving.IsHidden()) << "visible during the move";
    leaving.Update(0.5f, 0.5f);
    EXPECT_TRUE(leaving.IsHidden());

    cInterfaceObject arriving;
    arriving.SetHidden(true);
    arriving.MoveTo(false, 50.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_FALSE(arriving.IsHidden()) << "shown at once, while the delay still runs";

    // A move of no duration never runs: the position stays and the hide is never applied.
    cInterfaceObject still;
    still.SetIPosition(5.0f, 6.0f);
    still.MoveTo(true, 50.0f, 60.0f, 0.0f, 0.0f);
    still.Update(1.0f, 1.0f);
    EXPECT_EQ(still.GetX(), 5.0f);
    EXPECT_FALSE(still.IsHidden());
}

TEST_F(cWidgetTest, PickFindsTheWidgetUnderTheMouse)
{
    Widget("F", 100, 100, 200, 100);
    Widget("B", 600, 200, 100, 100);
    cInterfaceObject* group = Widget("G", 400, 0, 400, 400);
    group->SetMouseTransparent(true);
    Widget("C", 50, 50, 100, 100, group);
    // Children are tried from the last by name: Zed covers Alpha whatever the insertion order.
    Widget("Zed", 250, 50, 100, 100, group);
    Widget("Alpha", 250, 50, 100, 100, group);
    Widget("H", 0, 500, 100, 100)->SetHidden(true);
    Widget("I", 200, 500, 100, 100)->SetActive(false);
    Widget("D", 400, 500, 100, 100)->SetEnabled(false);
    cInterfaceObject* inactiveParent = Widget("P", 600, 500, 200, 200);
    inactiveParent->SetMouseTransparent(true);
    inactiveParent->SetActive(false);
    Widget("Q", 0, 0, 200, 200, inactiveParent);

    struct cCase
    {
        float x, y;
        const char* withDisabled;
        const char* withoutDisabled;
    };
    const cCase cases[] = {
        {100, 100, "F", "F"},          // top-left corner belongs to the widget
        {300, 200, "F", "F"},          // so do the right and bottom edges
        {99.9f, 150, "", ""},
        {300.1f, 150, "", ""},
        {200, 200.5f, "", ""},
        {460, 60, "C", "C"},           // a transparent parent gives its child
        {700, 350, "", ""},            // and nothing of its own
        {650, 250, "B", "B"},          // so the widget below it can be hit
        {700, 100, "Zed", "Zed"},
        {50, 550, "H", "H"},           // hidden is not looked at
        {250, 550, "", ""},            // inactive is
        {650, 550, "", ""},            // an inactive parent takes its children along
        {450, 550, "D", ""},           // disabled only when asked for
    };
    for (const cCase& test : cases)
    {
        root->SetMousePosition(test.x, test.y);
        cInterfaceObject* with = root->Pick(true);
        cInterfaceObject* without = root->Pick(false);
        EXPECT_EQ(with != nullptr ? with->GetName().GetText() : "", std::string(test.withDisabled))
            << "at " << test.x << ", " << test.y;
        EXPECT_EQ(without != nullptr ? without->GetName().GetText() : "", std::string(test.withoutDisabled))
            << "at " << test.x << ", " << test.y;
    }
}

TEST_F(cWidgetTest, FocusedWidgetIsPickedFirstWhereItIs)
{
    cInterfaceObject* page = Widget("Page", 500, 500, 600, 400);
    page->SetMouseTransparent(true);
    cInterfaceObject* field = Widget("Field", 50, 50, 200, 50, page);
    Widget("Other", 60, 60, 100, 100);
    Widget("Cover", 600, 560, 100, 20);  // listed later, over the field
    field->SetFocus(true);

    struct cCase
    {
        float x, y;
        const char* picked;
    };
    const cCase cases[] = {
        {620, 570, "Field"},  // the focused widget comes first, even under another one
        {560, 590, "Field"},
        {100, 80, "Other"},   // its own coordinates on the screen are not where it is
        {800, 700, ""},
    };
    for (const cCase& test : cases)
    {
        root->SetMousePosition(test.x, test.y);
        cInterfaceObject* picked = root->Pick(false);
        EXPECT_EQ(picked != nullptr ? picked->GetName().GetText() : "", std::string(test.picked))
            << "at " << test.x << ", " << test.y;
    }
}

TEST_F(cWidgetTest, DragMovesOnlyDraggableWidgetsInsideTheirBounds)
{
    cInterfaceObject* frame = Widget("Frame", 0, 0, 500, 300);
    cInterfaceObject* knob = Widget("Knob", 50, 50, 100, 60, frame);

    knob->OnDrag(30, 30);
    EXPECT_EQ(knob->GetX(), 50.0f) << "not draggable: no move";
    EXPECT_TRUE(listener.Take().empty()) << "and no event";

    knob->SetDraggable(true);
    struct cCase
    {
        float startX, startY, dx, dy, x, y;
    };
    const cCase cases[] = {
        {50, 50, 30, -20, 80, 30},
        {50, 50, -80, -70, 0, 0},        // stops at the left and top edges
        {350, 200, 100, 100, 400, 240},  // and at the parent's right and bottom
    };
    for (const cCase& test : cases)
    {
        knob->SetIPosition(test.startX, test.startY);
        knob->OnDrag(test.dx, test.dy);
        EXPECT_EQ(knob->GetX(), test.x);
        EXPECT_EQ(knob->GetY(), test.y);
    }
    EXPECT_EQ(listener.Take(),
              (std::vector<std::string>{"Knob drag 30 -20", "Knob drag -80 -70", "Knob drag 100 100"}));

    // A top-level widget is kept inside the virtual screen.
    frame->SetDraggable(true);
    frame->SetIPosition(1000, 800);
    frame->OnDrag(500, 500);
    EXPECT_EQ(frame->GetX(), float(kVirtualWidth) - 500.0f);
    EXPECT_EQ(frame->GetY(), 1200.0f - 300.0f);
}

TEST_F(cWidgetTest, ListenerHearsTheValuesOfEachEvent)
{
    cInterfaceObject* widget = Widget("W", 0, 0, 10, 10);
    widget->SetListenerId(7);
    listener.ignored.clear();
    cInterfaceObject* other = Widget("O", 0, 0, 10, 10);

    widget->OnMouseWheel(65416);
    widget->OnMouseWheel(120);
    widget->OnMouseWheel(-240);
    widget->OnKeyDown(1);
    widget->OnKeyUp(0x9C);
    widget->OnChar(0x263A);
    widget->OnDragOver(other);
    widget->OnDrop(other);
    widget->OnMouseMove(12.5f, -3.0f);
    widget->OnDoubleClick();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"W wheel -120", "W wheel 120", "W wheel -240",
                                                          "W keydown 1", "W keyup 156", "W char 9786",
                                                          "W dragover O", "W drop O", "W move 12.5 -3",
                                                          "W double"}));
    EXPECT_EQ(listener.lastListenerId, 7);

    // Without a listener nothing is sent anywhere.
    widget->SetListener(nullptr);
    widget->OnClick(0);
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(cWidgetTest, OneWidgetHoldsTheFocus)
{
    cInterfaceObject* first = Widget("First", 0, 0, 10, 10);
    cInterfaceObject* second = Widget("Second", 20, 0, 10, 10);

    first->SetFocus(true);
    EXPECT_EQ(root->GetFocusedWidget(), first);
    second->SetFocus(true);
    EXPECT_FALSE(first->IsFocused());
    EXPECT_TRUE(second->IsFocused());
    EXPECT_EQ(root->GetFocusedWidget(), second);

    first->SetFocus(false);
    EXPECT_EQ(root->GetFocusedWidget(), second) << "a widget without the focus gives none away";
    second->SetFocus(false);
    EXPECT_EQ(root->GetFocusedWidget(), nullptr);

    root->SetFocusedWidget(first);
    EXPECT_TRUE(first->IsFocused());
    root->SetFocusedWidget(second);
    EXPECT_FALSE(first->IsFocused());
    EXPECT_TRUE(second->IsFocused());
}

TEST_F(cWidgetTest, PositionAndSizeAreProperties)
{
    cInterfaceObject* widget = Widget("W", 12, 34, 56, 78);
    EXPECT_EQ(widget->GetProperty("IPosition", 0), 12.0f);
    EXPECT_EQ(widget->GetProperty("IPosition", 1), 34.0f);
    EXPECT_EQ(widget->GetProperty("Size", 0), 56.0f);
    EXPECT_EQ(widget->GetProperty("Size", 1), 78.0f);

    widget->Layout();
    ASSERT_FALSE(widget->IsDirty());
    widget->SetProperty("Size", 200.0f, 1);
    EXPECT_EQ(widget->GetHeight(), 200.0f);
    EXPECT_EQ(widget->GetWidth(), 56.0f);
    EXPECT_TRUE(widget->IsDirty());
    widget->SetProperty("IPosition", -5.0f, 0);
    EXPECT_EQ(widget->GetX(), -5.0f);

    // The body's and the module's own properties keep working beside them.
    widget->SetStringProperty("Name", "Renamed");
    EXPECT_EQ(std::string(widget->GetName().GetText()), "Renamed");
    widget->SetProperty("Position", 9.0f, 2);
    EXPECT_EQ(widget->GetPosition().z, 9.0f);
}

TEST_F(cWidgetTest, TransformPlacesTheWidgetAndLayoutSizesItsModels)
{
    cInterfaceObject* frame = Widget("Frame", 100, 50, 300, 200);
    cInterfaceObject* inner = Widget("Inner", 10, 20, 30, 40, frame);
    auto* rectangle = QNEW cRectangle();
    auto* sprite = QNEW cSprite();
    inner->AddModel(rectangle);
    inner->AddModel(sprite);
    inner->SetModelsFollowSize(true);

    frame->UpdateTransform(cMatrix(), true);
    EXPECT_EQ(inner->GetWorldPosition().x, 110.0f);
    EXPECT_EQ(inner->GetWorldPosition().y, 70.0f);
    EXPECT_EQ(rectangle->GetWidth(), 30.0f);
    EXPECT_EQ(rectangle->GetHeight(), 40.0f);
    EXPECT_EQ(sprite->GetWidth(), 30.0f);
    EXPECT_FALSE(inner->IsDirty());

    // A widget in the 3D world keeps its body's own translation.
    inner->SetFollowsPosition(false);
    inner->SetPositionXYZ(1, 2, 3);
    frame->UpdateTransform(cMatrix(), true);
    EXPECT_EQ(inner->GetPosition().z, 3.0f);
    EXPECT_EQ(inner->GetPosition().x, 1.0f);
}

TEST_F(cWidgetTest, ConstructionDefaults)
{
    cInterfaceObject widget;
    EXPECT_EQ(std::string(widget.GetTag().GetText()), "INTERFACEOBJECT");
    EXPECT_EQ(std::string(widget.GetName().GetText()), "InterfaceObject0000");
    EXPECT_EQ(widget.GetPriority(), 1000);
    EXPECT_EQ(widget.GetWidth(), float(kVirtualWidth));
    EXPECT_EQ(widget.GetHeight(), 1200.0f);
    EXPECT_TRUE(widget.IsMouseTransparent());
    EXPECT_TRUE(widget.IsAlwaysSolid());
    EXPECT_TRUE(widget.IsActive());
    EXPECT_TRUE(widget.IsEnabled());
    EXPECT_EQ(widget.GetListenerId(), -1);
    EXPECT_EQ(std::string(widget.GetKind().GetText()), "None");
    EXPECT_EQ(widget.GetHintTopColor(1), 0xFFFFFFFFu);
}
}  // namespace
