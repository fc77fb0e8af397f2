// Input from the user's side: SDL events go through the platform's real
// message pump and translator, the window procedure's GUI calls hand them to
// the GUI root, and the widget's listener hears the engine's codes (set-1 scan
// codes, buttons 0-2, wheel deltas of 120, characters as UTF-16 units).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/cMessagePump.h"
#include "engine/platform/cWindowMessage.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/cSdlEventQueue.h"

namespace
{

class cSdlInputTest : public cGuiTest
{
protected:
    void SetUp() override { ASSERT_TRUE(events.IsReady()); }

    // What the window procedure does with each message for the GUI root; keys are polled.
    void Pump()
    {
        cWindowMessage message;
        while (pump.Peek(message))
        {
            cWindowInput* input = root;
            switch (message.kind)
            {
            case eWindowMessage::Activate: input->AcquireKeyboard(); break;
            case eWindowMessage::Char: input->OnChar(message.character); break;
            case eWindowMessage::MouseMove: input->SetWindowMouse(message.x, message.y); break;
            case eWindowMessage::ButtonDown: input->OnMouseDown(message.button); break;
            case eWindowMessage::ButtonUp: input->OnMouseUp(message.button); break;
            case eWindowMessage::MouseWheel: input->OnMouseWheel(message.wheel); break;
            case eWindowMessage::MouseLeave: input->OnMouseUp(2); break;
            default: break;
            }
        }
    }

    cSdlEventQueue events;
    cMessagePump pump{keyboard};
};

TEST_F(cSdlInputTest, PushedEventsReachTheWidgetsAsEngineCodes)
{
    Widget("A", 100, 100, 100, 100);

    events.PushMotion(150, 150);
    events.PushButton(cSdlEventQueue::kLeft, true, 150, 150);
    events.PushButton(cSdlEventQueue::kLeft, false, 150, 150);
    Pump();
    Frame(1.0f);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 0", "A up 0", "A click 0"}));

    events.PushButton(cSdlEventQueue::kMiddle, true, 150, 150);
    events.PushButton(cSdlEventQueue::kMiddle, false, 150, 150);
    Pump();
    Frame(1.0f);
    events.PushButton(cSdlEventQueue::kRight, true, 150, 150);
    Pump();
    Frame(1.0f);
    events.PushButton(cSdlEventQueue::kRight, false, 150, 150);
    Pump();
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A down 1", "A up 1", "A click 1", "A down 2", "A up 2",
                                                          "A click 2"}));

    // Keys are polled at the update; characters arrive at once, Escape's made from its key.
    ASSERT_TRUE(events.PushKey("A", true));
    events.PushText("a");
    events.PushKey("Escape", true);
    Pump();
    Frame();
    events.PushKey("Escape", false);
    events.PushKey("A", false);
    events.PushKey("Up", true);
    events.PushText("\xC3\xA9");  // one UTF-16 unit, 0xE9
    Pump();
    Frame();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A char 97", "A char 27", "A keydown 1", "A keydown 30",
                                                          "A char 233", "A keyup 1", "A keyup 30",
                                                          "A keydown 200"}));

    events.PushWheel(-1);
    events.PushWheel(2);
    Pump();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"A wheel -120", "A wheel 240"}));

    // Leaving the window with no button held releases nothing.
    events.PushLeave();
    Pump();
    Frame();
    EXPECT_TRUE(listener.Take().empty());
}
}  // namespace
