// SDL events pushed into SDL's queue come out of the real pump as the engine
// window's messages, as Windows would have delivered them.
#include "engine/platform/cEngineWindow.h"
#include "engine/platform/cEventTranslator.h"
#include "engine/platform/cKeyboardState.h"
#include "engine/platform/cMessagePump.h"
#include "engine/platform/cMessageSource.h"
#include "engine/platform/cWindowStatus.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{

// Feeds made-up SDL events through the message pump and compares the window messages that come
// out, mostly as short text lines. The push helpers only queue an event in SDL; translation
// happens when Drain calls Peek until it returns false, so keyboard state and messages are to be
// checked after a Drain. This class stands in for the real window and supplies the window and
// drawable sizes whose ratio scales mouse positions and client sizes. The fixture installs it
// before each test and puts the previous one back afterwards.
class cFixedWindowStatus : public cWindowStatus
{
public:
    bool HasFocus() override { return true; }
    bool IsMinimised() override { return false; }
    void GetSizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight) override
    {
        windowWidth = mWindowWidth;
        windowHeight = mWindowHeight;
        drawableWidth = mDrawableWidth;
        drawableHeight = mDrawableHeight;
    }

    // Equal sizes give a scale of 1, so coordinates pass unchanged until a test enlarges the
    // drawable.
    int mWindowWidth = 800, mWindowHeight = 600, mDrawableWidth = 800, mDrawableHeight = 600;
};

class EventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The engine window is given the address of a fixture member, so TearDown must put the old
        // pointer back before the fixture is destroyed.
        mPreviousStatus = cEngineWindow::SetStatus(&mStatus);
        Drain(); // whatever SDL queued at start-up
    }

    void TearDown() override
    {
        cEngineWindow::SetStatus(mPreviousStatus);
        SDL_Quit();
    }

    std::vector<cWindowMessage> Drain()
    {
        std::vector<cWindowMessage> messages;
        cWindowMessage message;
        while (mPump.Peek(message))
        {
            messages.push_back(message);
        }
        return messages;
    }

    static void Push(SDL_Event event)
    {
        // SDL copies the event into its queue, so a caller may alter its own and push it again.
        // The result is 1 only when the event was queued; a filtered one gives 0 and an error a
        // negative number.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    static void PushKey(SDL_Scancode scancode, bool down, bool repeat = false)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        // Only the scancode is filled in and the key symbol stays zero, so translation has to work
        // from the key's position.
        event.key.keysym.scancode = scancode;
        Push(event);
    }

    static void PushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event has a fixed buffer, and longer text would be cut to fit, so one push suits
        // only short strings.
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        Push(event);
    }

    static void PushWindow(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = id;
        Push(event);
    }

    static void PushQuit()
    {
        SDL_Event event{};
        event.type = SDL_QUIT;
        Push(event);
    }

    static void PushWheel(int y, bool flipped = false)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = y;
        event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        Push(event);
    }

    static void PushButton(uint8_t button, bool down, int x = 10, int y = 20)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }

    static void PushMotion(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        Push(event);
    }

    cFixedWindowStatus mStatus;
    cWindowStatus* mPreviousStatus = nullptr;
    cKeyboardState mKeyboard;
    // Declared after the keyboard because it is built on it. The pump writes key states there, and
    // the tests read them from the same object.
    cMessagePump mPump{mKeyboard};
};

// A compact form of a message for comparing sequences.
std::string Describe(const cWindowMessage& m)
{
    switch (m.kind)
    {
    case eWindowMessage::Activate: return m.active ? "activate" : "deactivate";
    case eWindowMessage::Close: return "close";
    case eWindowMessage::QueryOpen: return "queryopen";
    case eWindowMessage::CopyData: return "copydata " + m.data;
    case eWindowMessage::Char: return "char " + std::to_string(m.character);
    case eWindowMessage::SysCommand: return "syscommand " + std::to_string(int(m.command));
    case eWindowMessage::MouseMove: return "move " + std::to_string(m.x) + "," + std::to_string(m.y);
    // The position is left out of button lines, so a test that cares about it must look at x and y
    // of the message itself.
    case eWindowMessage::ButtonDown: return "down " + std::to_string(m.button);
    case eWindowMessage::ButtonUp: return "up " + std::to_string(m.button);
    case eWindowMessage::MouseWheel: return "wheel " + std::to_string(m.wheel);
    case eWindowMessage::MouseLeave: return "leave";
    case eWindowMessage::KeyDown: return std::string(m.repeat ? "repeat " : "keydown ") + std::to_string(m.scanCode);
    case eWindowMessage::KeyUp: return "keyup " + std::to_string(m.scanCode);
    case eWindowMessage::Size: return "size " + std::to_string(m.x) + "," + std::to_string(m.y);
    }
    // Reached only by a kind that has no case above.
    return "?";
}

std::vector<std::string> Describe(const std::vector<cWindowMessage>& messages)
{
    std::vector<std::string> lines;
    for (const cWindowMessage& message : messages)
    {
        lines.push_back(Describe(message));
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST_F(EventTest, TextArrivesAsUtf16Units)
{
    PushText("\xC3\xA9");             // é
    PushText("a\xE2\x82\xAC");        // a €
    PushText("\xF0\x9F\x98\x80");     // an emoji: a surrogate pair
    // Three events give five messages, one for each UTF-16 unit. The emoji is U+1F600: less
    // 0x10000 that is 0xF600, whose upper ten bits give 0xD800 + 0x3D = 55357 and lower ten 0xDC00
    // + 0x200 = 56832.
    EXPECT_EQ(Describe(Drain()), (Lines{"char 233", "char 97", "char 8364", "char 55357", "char 56832"}));
}

TEST(Utf16Test, MalformedSequencesAreSkipped)
{
    struct Case
    {
        const char* text;
        std::vector<uint16_t> units;
    };
    // A bad lead byte is dropped, but the byte that broke the sequence is read afresh, so the x
    // survives. A well-formed but forbidden sequence goes as a whole. The last text is split in
    // two because the a would otherwise count as another digit of the hex escape.
    const Case cases[] = {
        {"ok", {'o', 'k'}},
        {"\xC3", {}},                   // cut short
        {"\xC3x", {'x'}},               // bad continuation
        {"\xC0\xAF", {}},               // overlong '/'
        {"\xED\xA0\x80z", {'z'}},       // a surrogate coded in UTF-8
        {"\xF4\x90\x80\x80", {}},       // beyond U+10FFFF
        {"\xFF" "a", {'a'}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint16_t> units;
        cEventTranslator::AppendUtf16(c.text, units);
        EXPECT_EQ(units, c.units) << c.text;
    }
}

TEST_F(EventTest, ControlCharactersComeFromKeyPresses)
{
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_BACKSPACE, true, true);
    PushKey(SDL_SCANCODE_BACKSPACE, false);
    PushKey(SDL_SCANCODE_TAB, true);
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_KP_ENTER, true);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    PushKey(SDL_SCANCODE_A, true); // its character comes as text, not from the key
    // Each press or repeat of these keys gives a key message and then its character, while a
    // release gives no character. The keypad's Enter has its own code, 28 + 128 = 156, but the
    // same character 13. The A key gives no character here.
    EXPECT_EQ(Describe(Drain()), (Lines{"keydown 14", "char 8", "repeat 14", "char 8", "keyup 14", "keydown 15",
                                        "char 9", "keydown 28", "char 13", "keydown 156", "char 13", "keydown 1",
                                        "char 27", "keydown 30"}));
}

TEST_F(EventTest, WheelCarriesWindowsUnsignedDelta)
{
    PushWheel(1);
    PushWheel(-1);
    PushWheel(2);
    PushWheel(-3);
    PushWheel(1, true); // "natural" scrolling reports the other sign
    PushWheel(0);       // a sideways-only turn
    // A notch is 120, and negative turns are wrapped to 16 bits: -1 gives 65536 - 120 = 65416 and
    // -3 gives 65536 - 360 = 65176. The flipped turn changes sign first. Six events give five
    // messages, as a turn of zero is dropped.
    EXPECT_EQ(Describe(Drain()), (Lines{"wheel 120", "wheel 65416", "wheel 240", "wheel 65176", "wheel 65416"}));
}

TEST_F(EventTest, CloseIsDeliveredOncePerRequest)
{
    PushWindow(SDL_WINDOWEVENT_CLOSE);
    PushQuit(); // SDL's echo of the last window's close
    EXPECT_EQ(Describe(Drain()), (Lines{"close"}));

    // The close above has already used up its echo, so this quit must not be swallowed as well.
    PushQuit(); // a quit on its own (a signal) is a close request too
    EXPECT_EQ(Describe(Drain()), (Lines{"close"}));

    // The game may ignore the first request; a second click is a second close.
    PushWindow(SDL_WINDOWEVENT_CLOSE);
    PushQuit();
    PushMotion(1, 1);
    PushWindow(SDL_WINDOWEVENT_CLOSE);
    PushQuit();
    // Each close absorbs just the quit that follows it, and the motion keeps its place between the
    // two requests.
    EXPECT_EQ(Describe(Drain()), (Lines{"close", "move 1,1", "close"}));
}

TEST_F(EventTest, MouseButtonsMoveAndLeave)
{
    PushButton(SDL_BUTTON_LEFT, true);
    PushButton(SDL_BUTTON_LEFT, false);
    PushButton(SDL_BUTTON_MIDDLE, true);
    PushButton(SDL_BUTTON_RIGHT, true);
    PushButton(SDL_BUTTON_X1, true); // no Windows message of ours
    PushButton(SDL_BUTTON_RIGHT, false);
    PushMotion(320, 240);
    PushWindow(SDL_WINDOWEVENT_LEAVE);
    // The buttons are numbered 0, 1 and 2 for left, middle and right, where SDL counts them from
    // 1. The X1 press leaves no trace.
    EXPECT_EQ(Describe(Drain()),
              (Lines{"down 0", "up 0", "down 1", "down 2", "up 2", "move 320,240", "leave"}));
}

TEST_F(EventTest, MousePositionsAreInBackBufferPixels)
{
    // The drawable is twice the window each way, so positions double: 100,50 becomes 200,100. The
    // last window pixel, 799,599, becomes 1598,1198 and stays inside the drawable.
    mStatus.mDrawableWidth = 1600;
    mStatus.mDrawableHeight = 1200;
    PushMotion(100, 50);
    PushButton(SDL_BUTTON_LEFT, true, 799, 599);
    std::vector<cWindowMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(Describe(messages[0]), "move 200,100");
    EXPECT_EQ(messages[1].x, 1598);
    EXPECT_EQ(messages[1].y, 1198);
}

// A window that changed size tells its new client size in the pixels the mouse positions use;
// SDL's second report of an outside resize is not told again.
TEST_F(EventTest, ANewWindowSizeIsToldInBackBufferPixels)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = 1024;
    event.window.data2 = 300;
    Push(event);
    event.window.event = SDL_WINDOWEVENT_RESIZED;
    Push(event);
    // The status still says 800 by 600 here, so the size is taken from the event, and the status
    // gives only the scale.
    EXPECT_EQ(Describe(Drain()), (Lines{"size 1024,300"}));
    // A drawable of twice the window's pixels.
    mStatus.mWindowWidth = 800;
    mStatus.mWindowHeight = 600;
    mStatus.mDrawableWidth = 1600;
    mStatus.mDrawableHeight = 1200;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = 400;
    event.window.data2 = 600;
    Push(event);
    // 400 * 1600 / 800 = 800 and 600 * 1200 / 600 = 1200.
    EXPECT_EQ(Describe(Drain()), (Lines{"size 800,1200"}));
}

TEST_F(EventTest, KeysFeedTheStateArrayAndFocusLossClearsIt)
{
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_LEFT, true);
    PushKey(SDL_SCANCODE_RSHIFT, true);
    PushKey(SDL_SCANCODE_RSHIFT, false);
    PushKey(SDL_SCANCODE_F24, true); // no set-1 code: ignored
    // The messages are not needed, but the key states change only while the pump takes the events.
    Drain();
    uint8_t states[256];
    mKeyboard.Read(states);
    for (int code = 0; code < 256; ++code)
    {
        // 0x1E is A and 0xCB is the left arrow, 0x4B + 0x80; both are still held. The right shift
        // was released again and must read 0.
        EXPECT_EQ(states[code], (code == 0x1E || code == 0xCB) ? 0x80 : 0) << code;
    }

    // A and the left arrow are still down. Losing the focus clears them without key-up messages,
    // so only the deactivation is seen.
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(Describe(Drain()), (Lines{"deactivate"}));
    mKeyboard.Read(states);
    for (int code = 0; code < 256; ++code)
    {
        EXPECT_EQ(states[code], 0) << code;
    }

    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(Describe(Drain()), (Lines{"activate"}));
}

TEST_F(EventTest, MinimiseAndRestore)
{
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    PushWindow(SDL_WINDOWEVENT_MAXIMIZED);
    PushWindow(SDL_WINDOWEVENT_RESTORED); // from maximised: no query-open
    const std::string minimize = "syscommand " + std::to_string(int(eSysCommand::Minimize));
    const std::string restore = "syscommand " + std::to_string(int(eSysCommand::Restore));
    const std::string maximize = "syscommand " + std::to_string(int(eSysCommand::Maximize));
    // SDL reports both restores alike, so the pump has to remember the minimising before the first
    // one; only that one adds a query-open, after its command.
    EXPECT_EQ(Describe(Drain()), (Lines{minimize, restore, "queryopen", maximize, restore}));
}

class cListSource : public cMessageSource
{
public:
    void CollectMessages(std::vector<cWindowMessage>& messages) override
    {
        messages.insert(messages.end(), pending.begin(), pending.end());
        // Without this the same messages would be handed over at every call, and Drain would never
        // come to an end.
        pending.clear();
    }

    std::vector<cWindowMessage> pending;
};

TEST_F(EventTest, PumpKeepsOrderAndNeverWaits)
{
    cListSource source;
    cWindowMessage raise;
    raise.kind = eWindowMessage::QueryOpen;
    source.pending.push_back(raise);
    mPump.AddSource(&source);

    PushMotion(1, 2);
    PushText("x");
    cWindowMessage line;
    line.kind = eWindowMessage::CopyData;
    line.data = "LoadLevel level01";
    // Although it is posted after the two SDL events were pushed, it overtakes them.
    mPump.Post(line);
    // Posted first, it comes first; SDL events and sources follow when the queue is empty.
    EXPECT_EQ(Describe(Drain()), (Lines{"copydata LoadLevel level01", "move 1,2", "char 120", "queryopen"}));

    cWindowMessage message;
    EXPECT_FALSE(mPump.Peek(message));
    // The source is a local and dies before the fixture's pump, so it must be taken off the pump's
    // list here.
    mPump.RemoveSource(&source);
}

} // namespace
