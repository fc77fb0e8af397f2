// The GUI root's input: presses and releases delivered in order at the next
// update, drags, double clicks, disabled widgets, the wheel, the window being
// in front, keys (a tap between two polls too) and characters with and without
// a focused widget or the open console, the script commands, and deleted
// widgets that the root forgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cMousePointer.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace
{

class cGuiInputTest : public cGuiTest
{
protected:
    void Press(int x, int y, int button = 0)
    {
        Mouse(x, y);
        root->OnMouseDown(button);
    }
    // Where the mouse is now (no move message arrives for a position that did not change).
    void Release(int button = 0) { root->OnMouseUp(button); }
    void ReleaseAt(int x, int y, int button = 0)
    {
        Mouse(x, y);
        root->OnMouseUp(button);
    }
    void Run(const char* line) { interpreter->Execute(root, line); }
};

TEST_F(cGuiInputTest, PressAndReleaseInOneFrameGiveDownUpClick)
{
    Widget("A", 100, 100, 200, 100);
    Press(150, 150);
    Release();
    EXPECT_TRUE(listener.Take().empty()) << "recorded, not delivered";
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 0", "A up 0", "A click 0"}));
    Frame();
    EXPECT_TRUE(listener.Take().empty()) << "delivered once";

    // Over two frames, the right button.
    Frame(1.0f);
    Press(150, 150, 2);
    Frame();
    Release(2);
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 2", "A up 2", "A click 2"}));
}

TEST_F(cGuiInputTest, DragPastTenUnitsSendsDragDragOverAndDrop)
{
    cInterfaceObject* a = Widget("A", 100, 100, 100, 100);
    Widget("B", 400, 100, 100, 100);
    a->SetDraggable(true);

    Press(150, 150);
    Frame();
    Mouse(150, 161);  // 11 units from the press
    Frame();
    Mouse(450, 150);
    Frame();
    Release();
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 0", "A drag 0 11", "A drag 300 -11",
                                                          "B dragover A", "A up 0", "B drop A"}))
        << "no click: the release was over another widget";
    EXPECT_EQ(a->GetX(), 400.0f) << "the draggable widget followed the mouse";
    EXPECT_EQ(root->GetDropTarget()->GetName().GetText(), std::string("B"));
}

TEST_F(cGuiInputTest, DragStartsBeyondTenUnitsOnly)
{
    cInterfaceObject* a = Widget("A", 0, 0, 400, 400);
    a->SetDraggable(true);
    struct cCase
    {
        float x, y;
        bool drags;
    };
    const cCase cases[] = {{110, 100, false}, {106, 108, false}, {110.01f, 100, true}, {100, 89.9f, true}};
    for (const cCase& test : cases)
    {
        a->SetIPosition(0, 0);
        root->SetMousePosition(100, 100);
        root->OnMouseDown(0);
        Frame();
        root->SetMousePosition(test.x, test.y);
        Frame();
        root->OnMouseUp(0);
        Frame();
        bool dragged = false;
        for (const std::string& line : listener.Take())
        {
            dragged = dragged || line.rfind("A drag ", 0) == 0;
        }
        EXPECT_EQ(dragged, test.drags) << "to " << test.x << ", " << test.y;
        // Far enough apart that the next press is no double click.
        Frame(1.0f);
    }
}

TEST_F(cGuiInputTest, DoubleClickWithinHalfASecond)
{
    Widget("A", 100, 100, 100, 100);
    Click(150, 150);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 0", "A up 0", "A click 0"}));

    Frame(0.38f);  // 0.4 s after the first press
    Press(150, 150);
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 0", "A double"}));
    Release();
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A up 0", "A click 0"}))
        << "the second release still clicks";

    Frame(0.18f);  // a third press 0.2 s later is a plain press
    Click(150, 150);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 0", "A up 0", "A click 0"}));

    Frame(0.6f);  // too late for a double click
    Click(150, 150);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 0", "A up 0", "A click 0"}));
}

TEST_F(cGuiInputTest, AQuickSecondClickInOneFrameStillClicks)
{
    Widget("A", 100, 100, 100, 100);
    Click(150, 150);
    listener.Take();
    Frame(0.1f);
    Click(150, 150);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 0", "A up 0", "A double", "A click 0"}));
}

// The pointer stays where it pressed while the widgets move: the release clicks the pressed
// widget when it is still shown, wherever it went and whatever slid over the pointer; a
// release after a drag, or on a widget hidden meanwhile, does not.
TEST_F(cGuiInputTest, AReleaseWhereThePressWasMadeClicksThePressedWidgetThatMoved)
{
    struct cCase
    {
        const char* name;
        float releaseX;   // where the pointer is at the release
        bool coverWithB;  // B glides over the pointer between press and release
        bool hideA;       // A is hidden before the release
        std::vector<std::string> expected;
    };
    const cCase cases[] = {
        {"A glides away", 150, false, false, {"A down 0", "A up 0", "A click 0"}},
        {"B glides over", 150, true, false, {"A down 0", "A up 0", "A click 0"}},
        {"within the drag distance", 158, false, false, {"A down 0", "A up 0", "A click 0"}},
        {"dragged away", 175, false, false, {"A down 0", "A up 0"}},
        {"A hidden", 150, false, true, {"A down 0", "A up 0"}},
    };
    for (const cCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        cInterfaceObject* a = Widget("A", 100, 100, 100, 100);
        cInterfaceObject* b = Widget("B", 600, 100, 100, 100);
        Press(150, 150);
        Frame();
        a->MoveTo(false, 100, 400, 0.05f, 0.0f);
        if (test.coverWithB)
        {
            b->MoveTo(false, 100, 100, 0.05f, 0.0f);
        }
        Frame(0.1f);
        Frame();
        ASSERT_EQ(a->GetY(), 400.0f);
        if (test.hideA)
        {
            a->SetHidden(true);
        }
        // A pointer that does not move sends no move message.
        if (test.releaseX == 150)
        {
            Release();
        }
        else
        {
            ReleaseAt(int(test.releaseX), 150);
        }
        Frame();
        EXPECT_EQ(listener.Take(), test.expected);
        EXPECT_EQ(root->GetPressedWidget(), nullptr);
        delete a;
        delete b;
        Frame(1.0f);
        listener.Take();
    }
}

TEST_F(cGuiInputTest, DisabledWidgetOnlyPlaysTheWrongSound)
{
    Widget("Under", 0, 0, 400, 400);  // listed first, so it lies below A
    Widget("A", 100, 100, 100, 100)->SetEnabled(false);
    Press(150, 150);
    Frame();
    Release();
    Frame();
    EXPECT_TRUE(listener.Take().empty()) << "nothing to A nor to the widget below it";
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"sfx/menu_wrong_01 0.6 0 1 0"}));
    EXPECT_EQ(root->GetPressedWidget(), nullptr);
}

TEST_F(cGuiInputTest, WindowNotInFrontChangesNoHoverAndPicksNothing)
{
    listener.ignored.clear();
    Widget("A", 100, 100, 100, 100);
    Mouse(150, 150);
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A enter", "A move 50 50"}));

    window.focus = false;
    Mouse(500, 500);
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A leave"})) << "nothing is under the mouse";
    Mouse(150, 150);
    Frame();
    EXPECT_TRUE(listener.Take().empty()) << "the widget is not hovered again";
    Press(150, 150);
    Release();
    Frame();
    EXPECT_TRUE(listener.Take().empty()) << "no press target, no click";
}

TEST_F(cGuiInputTest, MouseMoveReachesTheHoveredWidgetInItsOwnCoordinates)
{
    listener.ignored.clear();
    cInterfaceObject* frame = Widget("Frame", 100, 100, 400, 400);
    frame->SetMouseTransparent(true);
    cInterfaceObject* middle = Widget("Middle", 50, 50, 300, 300, frame);
    middle->SetMouseTransparent(true);
    Widget("Leaf", 25, 25, 100, 100, middle);
    Mouse(200, 210);
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Leaf enter", "Leaf move 25 35"}));
    Mouse(700, 700);
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Leaf leave"}));
}

TEST_F(cGuiInputTest, WheelGoesToTheHoveredWidgetAsASignedDelta)
{
    Widget("A", 100, 100, 100, 100);
    root->OnMouseWheel(120);
    EXPECT_TRUE(listener.Take().empty()) << "nothing hovered";
    Mouse(150, 150);
    root->OnMouseWheel(65416);
    Run("mousewheel -240");
    Run("mousewheel");
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A wheel -120", "A wheel -240", "A wheel 120"}));
}

TEST_F(cGuiInputTest, MouseMoveCommandIsScaledAtTheNextUpdate)
{
    root->SetMouseMax(1280, 1024);
    Run("mousemove 640 512");
    EXPECT_EQ(root->GetMouseX(), 0.0f) << "takes effect at the next update";
    Frame();
    EXPECT_EQ(root->GetMouseX(), 800.0f);
    EXPECT_EQ(root->GetMouseY(), 600.0f);
    cVector virtualPosition = root->ToVirtual();
    EXPECT_EQ(virtualPosition.x, 800.0f);
    EXPECT_EQ(virtualPosition.y, 600.0f);

    // A maximum of 0 or less would divide by nothing: it is ignored.
    Run("mousemax 0 768");
    Run("mousemax -5 -5");
    Run("mousemove 1280 1024");
    Frame();
    EXPECT_EQ(root->GetMouseX(), 1600.0f);
    EXPECT_EQ(root->GetMouseY(), 1200.0f);
    Run("mousemax 640 480");
    Run("mousemove 320 240");
    Frame();
    EXPECT_EQ(root->GetMouseX(), 800.0f);
}

TEST_F(cGuiInputTest, ScriptButtonsOutsideZeroToTwoAreRefused)
{
    Widget("A", 100, 100, 100, 100);
    Mouse(150, 150);
    for (const char* line : {"mousedown 3", "mousedown -1", "mousedown 1e10", "mouseup 7"})
    {
        Run(line);
        Frame();
    }
    EXPECT_TRUE(listener.Take().empty());
    EXPECT_FALSE(root->IsAnyButtonHeld());
    Run("mousedown 1");
    Run("mouseup 1");
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 1", "A up 1", "A click 1"}));
}

TEST_F(cGuiInputTest, EarlierEventsAreDeliveredBeforeANewPress)
{
    Widget("A", 100, 100, 100, 100);
    Widget("B", 400, 100, 100, 100);
    // Press and release on A, then a press on B, all before the next frame.
    Press(150, 150);
    Release();
    Press(450, 150);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 0", "A up 0", "A click 0"}));
    Release();
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"B down 0", "B up 0", "B click 0"}))
        << "B never gets A's release and click";
}

TEST_F(cGuiInputTest, PendingMoveIsAppliedBeforeAPressPicks)
{
    Widget("A", 100, 100, 100, 100);
    Widget("B", 400, 100, 100, 100);
    Mouse(150, 150);
    Frame();
    // The move to B and the press arrive in the same frame.
    Press(450, 150);
    Release();
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"B down 0", "B up 0", "B click 0"}));
}

TEST_F(cGuiInputTest, EachButtonIsReleasedOnlyWhileHeld)
{
    Widget("A", 100, 100, 100, 100);
    Click(150, 150);
    listener.Take();
    // Leaving the window sends a right release: with nothing held it does nothing, though A
    // is still the widget of the last press (the HUD would drop the chosen bug type).
    root->OnMouseUp(2);
    Frame();
    EXPECT_TRUE(listener.Take().empty());
    Frame(1.0f);

    // A left click during a right drag keeps the right button held.
    root->OnMouseDown(2);
    Frame();
    Frame(1.0f);  // no double click
    root->OnMouseDown(0);
    root->OnMouseUp(0);
    Frame();
    EXPECT_TRUE(root->IsButtonHeld(2));
    EXPECT_NE(root->GetPressedWidget(), nullptr);
    root->OnMouseUp(2);
    Frame();
    EXPECT_FALSE(root->IsAnyButtonHeld());
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 2", "A down 0", "A up 0", "A click 0", "A up 2",
                                                          "A click 2"}));
}

TEST_F(cGuiInputTest, PointerFollowsTheMouseAndShowsThePressedCursor)
{
    cMousePointer* pointer = root->GetMousePointer();
    ASSERT_NE(pointer, nullptr);
    Mouse(300, 400);
    Frame();
    EXPECT_EQ(pointer->GetX(), 300.0f);
    EXPECT_EQ(pointer->GetY(), 400.0f);
    EXPECT_EQ(pointer->GetWidth(), 0.0f);
    EXPECT_EQ(root->Pick(true), nullptr) << "the pointer is never picked";

    cTexture* normal = pointer->GetImage()->GetSubsetTexture(0, 0);
    root->OnMouseDown(0);
    cTexture* pressedImage = pointer->GetImage()->GetSubsetTexture(0, 0);
    root->OnMouseUp(0);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(pressedImage, nullptr);
    EXPECT_EQ(std::string(pressedImage->GetName().GetText()), "GUI/gizmos/cursor_v1_b");
    EXPECT_EQ(pointer->GetImage()->GetSubsetTexture(0, 0), normal);
    EXPECT_EQ(std::string(normal->GetName().GetText()), "GUI/gizmos/cursor_v1_a");
}

TEST_F(cGuiInputTest, FocusOnClickTakesTheFocusAndOtherClicksDropIt)
{
    cInterfaceObject* field = Widget("Field", 100, 100, 100, 100);
    field->SetFocusOnClick(true);
    Widget("Plain", 400, 100, 100, 100);
    Click(150, 150);
    EXPECT_EQ(root->GetFocusedWidget(), field);
    EXPECT_TRUE(field->IsFocused());

    Click(450, 150);
    EXPECT_EQ(root->GetFocusedWidget(), nullptr);
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(cGuiInputTest, KeysGoToTheFocusedWidgetOrFromTheTopmostDown)
{
    cInterfaceObject* low = Widget("Low", 0, 0, 10, 10);
    low->SetPriority(-10);
    Widget("Middle", 0, 0, 10, 10)->SetPriority(2000);
    Widget("High", 0, 0, 10, 10)->SetPriority(5000);
    root->SortWidgets();
    // Low now comes first in the list and gets no broadcast.
    keyboard.Press(0x1E);
    Frame();
    keyboard.Release(0x1E);
    Frame();
    root->OnChar('a');
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"High keydown 30", "Middle keydown 30", "High keyup 30",
                                                          "Middle keyup 30", "High char 97", "Middle char 97"}));

    low->SetFocus(true);
    keyboard.Press(0xC8);  // up arrow, an extended key
    Frame();
    root->OnChar('b');
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Low keydown 200", "Low char 98"}));
}

TEST_F(cGuiInputTest, KeysHeldWhileTheWindowIsBehindAreReleased)
{
    Widget("A", 0, 0, 10, 10);
    Widget("B", 0, 0, 10, 10);
    keyboard.Press(0x2A);
    Frame();
    window.focus = false;
    Frame();
    keyboard.Release(0x2A);
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"B keydown 42", "A keydown 42", "B keyup 42",
                                                          "A keyup 42"}));
}

// The window's events all arrive before the frame polls: a tap's release can come first.
TEST_F(cGuiInputTest, AKeyTappedBetweenTwoPollsGoesDownThenUp)
{
    Widget("A", 0, 0, 10, 10);
    keyboard.Press(0x01);
    keyboard.Release(0x01);
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A keydown 1"}));
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A keyup 1"}));
    Frame();
    EXPECT_TRUE(listener.Take().empty()) << "one tap, one key down";

    // Tapped while the window is behind: nothing, then or later.
    window.focus = false;
    keyboard.Press(0x01);
    keyboard.Release(0x01);
    Frame();
    window.focus = true;
    Frame();
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(cGuiInputTest, OpenConsoleTakesKeysAndCharacters)
{
    cConsole console;
    console.Init();
    console.Open();
    Widget("A", 0, 0, 10, 10);
    Widget("B", 0, 0, 10, 10);

    root->OnChar('h');
    root->OnChar('i');
    EXPECT_EQ(std::string(console.GetInputLine().GetText()), "hi");
    keyboard.Press(0x1E);
    Frame();
    EXPECT_TRUE(listener.Take().empty()) << "no key reaches a widget while the console is open";

    keyboard.Press(1);  // Escape empties the input line and closes the console
    Frame();
    EXPECT_FALSE(console.IsOpen());
    EXPECT_TRUE(console.GetInputLine().IsEmpty());
    keyboard.Release(1);
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"B keyup 1", "A keyup 1"}))
        << "the release of Escape reaches the widgets";
}

TEST_F(cGuiInputTest, KeyLeftOfOneTogglesTheConsoleAndTypesNothing)
{
    cConsole console;
    console.Init();
    Widget("A", 0, 0, 10, 10);
    Widget("B", 0, 0, 10, 10);

    // The character comes before the poll that sees the key go down.
    keyboard.Press(0x29);
    root->OnChar('`');
    EXPECT_FALSE(console.IsOpen());
    Frame();
    EXPECT_TRUE(console.IsOpen());
    EXPECT_TRUE(console.GetInputLine().IsEmpty());
    root->OnChar('`');
    EXPECT_TRUE(console.GetInputLine().IsEmpty()) << "no character while the key is held, console open or not";
    EXPECT_TRUE(listener.Take().empty()) << "the key down and its character reach no widget";

    keyboard.Release(0x29);
    Frame();
    root->OnChar('x');
    EXPECT_EQ(std::string(console.GetInputLine().GetText()), "x") << "other characters are typed again";

    keyboard.Press(0x29);
    root->OnChar('`');
    Frame();
    EXPECT_FALSE(console.IsOpen());
    EXPECT_TRUE(console.GetInputLine().IsEmpty());
    keyboard.Release(0x29);
    Frame();
    root->OnChar('y');
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"B keyup 41", "A keyup 41", "B char 121", "A char 121"}))
        << "closed again, the widgets hear the release and later characters";

    // A tap within one frame: down, its character and up all come before the poll.
    keyboard.Press(0x29);
    keyboard.Release(0x29);
    root->OnChar('`');
    Frame();
    EXPECT_TRUE(console.IsOpen());
    EXPECT_TRUE(console.GetInputLine().IsEmpty());
    EXPECT_TRUE(listener.Take().empty()) << "a short tap's character reaches no widget either";
    Frame();
    root->OnChar('z');
    EXPECT_EQ(std::string(console.GetInputLine().GetText()), "z");
}

TEST_F(cGuiInputTest, DeletedWidgetsAreForgotten)
{
    cInterfaceObject* panel = Widget("Panel", 100, 100, 300, 300);
    panel->SetMouseTransparent(true);
    cInterfaceObject* child = Widget("Child", 50, 50, 100, 100, panel);
    child->SetFocusOnClick(true);
    Widget("Other", 600, 100, 100, 100);

    // The child is hovered, pressed, drop target and focused when its parent goes.
    Click(200, 200);
    Press(200, 200);
    ASSERT_EQ(root->GetFocusedWidget(), child);
    ASSERT_EQ(root->GetHoveredWidget(), child);
    delete panel;
    EXPECT_EQ(root->GetHoveredWidget(), nullptr);
    EXPECT_EQ(root->GetPressedWidget(), nullptr);
    EXPECT_EQ(root->GetDropTarget(), nullptr);
    EXPECT_EQ(root->GetFocusedWidget(), nullptr);
    listener.Take();

    // Frames, keys and presses afterwards touch nothing of it.
    ReleaseAt(650, 150);
    Frame();
    keyboard.Press(0x10);
    Frame();
    Click(650, 150);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Other keydown 16", "Other down 0", "Other up 0",
                                                          "Other click 0"}));
}

TEST_F(cGuiInputTest, ClearMouseTargetsBeforeAPageIsDeleted)
{
    cInterfaceObject* page = Widget("Page", 0, 0, 800, 800);
    page->SetMouseTransparent(true);
    cInterfaceObject* item = Widget("Item", 100, 100, 100, 100, page);
    Press(150, 150);
    Frame();
    root->ClearMouseTargets();
    EXPECT_EQ(root->GetPressedWidget(), nullptr);
    EXPECT_EQ(root->GetHoveredWidget(), nullptr);
    // As the menu does: out of its parent's child list, then deleted.
    page->RemoveChild(item);
    delete item;
    Release();
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Item down 0"}));
}
}  // namespace
