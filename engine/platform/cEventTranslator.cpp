/*
 * Translate sorts each SDL event by type and appends zero or more messages to the caller's vector,
 * handing window and key events to two helpers. Two flags carry over between events: lastWasClose
 * drops a quit that directly follows a window close, and minimised decides whether a restore also
 * asks QueryOpen. Positions and sizes pass through ToBackBuffer, which reads the current window
 * size at each call. Events must therefore be fed in the order they arrived, through the same
 * translator.
 */
#include "engine/platform/cEventTranslator.h"

#include "engine/platform/cEngineWindow.h"
#include "engine/platform/cKeyboardState.h"
#include "engine/platform/cScanCodes.h"

#include <SDL.h>
#include <cstring>

namespace
{

constexpr int kWheelNotch = 120;

cWindowMessage Make(eWindowMessage kind)
{
    cWindowMessage message;
    message.kind = kind;
    return message;
}

cWindowMessage MakeChar(uint16_t character)
{
    cWindowMessage message = Make(eWindowMessage::Char);
    message.character = character;
    return message;
}

cWindowMessage MakeSysCommand(eSysCommand command)
{
    cWindowMessage message = Make(eWindowMessage::SysCommand);
    message.command = command;
    return message;
}

// The keys whose characters Windows makes from the key press itself.
int ControlCharacter(SDL_Scancode scancode)
{
    // Zero means the key makes no character here; TranslateKey then appends no Char message.
    switch (scancode)
    {
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 13;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

int ButtonIndex(uint8_t sdlButton)
{
    // Buttons beyond these three give -1, on which Translate drops the event.
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_MIDDLE:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    default:
        return -1;
    }
}

// Decodes one UTF-8 sequence at text; returns its length (0 at the end) and
// sets codePoint, or -1 when the sequence is malformed (skip one byte).
int DecodeUtf8(const unsigned char* text, uint32_t& codePoint)
{
    unsigned char lead = text[0];
    if (lead == 0)
    {
        return 0;
    }
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    int length;
    // The smallest code point that really needs this many bytes. It exposes overlong forms: C0 80
    // decodes to 0, which is below 0x80, and is rejected.
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    }
    else
    {
        return -1;
    }
    for (int i = 1; i < length; ++i)
    {
        // The terminating zero is no continuation byte either, so a sequence cut off by the end of
        // the text stops here and nothing past the terminator is read.
        if ((text[i] & 0xC0) != 0x80)
        {
            return -1;
        }
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    // Besides overlong forms this refuses values beyond Unicode's last code point and lone
    // surrogates, which would otherwise slip into the UTF-16 output as half a pair.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    {
        return -1;
    }
    return length;
}

}  // namespace

cEventTranslator::cEventTranslator(cKeyboardState& keyboard) : keyboard(keyboard) {}

void cEventTranslator::AppendUtf16(const char* text, std::vector<uint16_t>& units)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (;;)
    {
        uint32_t codePoint = 0;
        int length = DecodeUtf8(p, codePoint);
        if (length == 0)
        {
            return;
        }
        if (length < 0)
        {
            // Only the lead byte is given up, so decoding picks up again at the next one: in E2 41
            // the E2 is dropped and the 41 still comes out as 'A'.
            ++p;
            continue;
        }
        p += length;
        if (codePoint < 0x10000)
        {
            units.push_back(uint16_t(codePoint));
        }
        else
        {
            // Code points above 0xFFFF become a surrogate pair. U+1F600 leaves 0xF600 after the
            // subtraction; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give
            // DE00.
            codePoint -= 0x10000;
            units.push_back(uint16_t(0xD800 + (codePoint >> 10)));
            units.push_back(uint16_t(0xDC00 + (codePoint & 0x3FF)));
        }
    }
}

void cEventTranslator::ToBackBuffer(int& x, int& y) const
{
    // Each axis is scaled by itself, and only when both of its sizes are known and differ. With a
    // window 800 wide and a drawable 1600 wide, x = 400 becomes 800. The product is taken in 64
    // bits so that it cannot overflow before the division.
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    cEngineWindow::GetSizes(windowWidth, windowHeight, drawableWidth, drawableHeight);
    if (windowWidth > 0 && drawableWidth > 0 && windowWidth != drawableWidth)
    {
        x = int(int64_t(x) * drawableWidth / windowWidth);
    }
    if (windowHeight > 0 && drawableHeight > 0 && windowHeight != drawableHeight)
    {
        y = int(int64_t(y) * drawableHeight / windowHeight);
    }
}

void cEventTranslator::Translate(const SDL_Event& event, std::vector<cWindowMessage>& messages)
{
    // A quit right behind a window close is the same request said twice.
    bool closeJustSent = lastWasClose;
    // Cleared before the switch, so the close counts only for the very next event; with anything
    // in between, a quit sends a Close of its own.
    lastWasClose = false;

    switch (event.type)
    {
    case SDL_QUIT:
        if (!closeJustSent)
        {
            messages.push_back(Make(eWindowMessage::Close));
        }
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event, messages);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event, messages);
        break;
    case SDL_TEXTINPUT:
    {
        // One byte longer than SDL's array, so the text is terminated for AppendUtf16 even if the
        // array is full.
        char text[sizeof event.text.text + 1];
        std::memcpy(text, event.text.text, sizeof event.text.text);
        text[sizeof event.text.text] = 0;
        std::vector<uint16_t> units;
        AppendUtf16(text, units);
        for (uint16_t unit : units)
        {
            messages.push_back(MakeChar(unit));
        }
        break;
    }
    case SDL_MOUSEMOTION:
    {
        cWindowMessage message = Make(eWindowMessage::MouseMove);
        message.x = event.motion.x;
        message.y = event.motion.y;
        ToBackBuffer(message.x, message.y);
        messages.push_back(message);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        int button = ButtonIndex(event.button.button);
        if (button < 0)
        {
            break;
        }
        cWindowMessage message =
            Make(event.type == SDL_MOUSEBUTTONDOWN ? eWindowMessage::ButtonDown : eWindowMessage::ButtonUp);
        message.button = button;
        message.x = event.button.x;
        message.y = event.button.y;
        ToBackBuffer(message.x, message.y);
        messages.push_back(message);
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        {
            notches = -notches;
        }
        // A purely horizontal scroll has y = 0 and sends nothing.
        if (notches == 0)
        {
            break;
        }
        // Windows carries the delta in a 16-bit word: keep it inside.
        if (notches > 273)
        {
            // 273 notches make 32760, the last multiple of 120 that fits a signed 16-bit word; 274
            // would make 32880 and read back as negative.
            notches = 273;
        }
        if (notches < -273)
        {
            notches = -273;
        }
        cWindowMessage message = Make(eWindowMessage::MouseWheel);
        // A negative delta wraps into the unsigned word: one notch down is -120, stored as 65416.
        message.wheel = uint16_t(notches * kWheelNotch);
        messages.push_back(message);
        break;
    }
    default:
        break;
    }
}

void cEventTranslator::TranslateWindowEvent(const SDL_Event& event, std::vector<cWindowMessage>& messages)
{
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        messages.push_back(Make(eWindowMessage::Close));
        lastWasClose = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
    {
        bool gained = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // Releases that happen in another window never reach us.
        if (!gained)
        {
            // Otherwise a key held during the switch would stay pressed in the state. No KeyUp
            // messages are appended for the keys cleared here.
            keyboard.Clear();
        }
        cWindowMessage message = Make(eWindowMessage::Activate);
        message.active = gained;
        messages.push_back(message);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised = true;
        messages.push_back(MakeSysCommand(eSysCommand::Minimize));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Going straight from minimised to maximised ends the minimised state too, so a later
        // restore does not add a QueryOpen.
        minimised = false;
        messages.push_back(MakeSysCommand(eSysCommand::Maximize));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        messages.push_back(MakeSysCommand(eSysCommand::Restore));
        if (minimised)
        {
            messages.push_back(Make(eWindowMessage::QueryOpen));
        }
        minimised = false;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        messages.push_back(Make(eWindowMessage::MouseLeave));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
        // The mouse positions are scaled as this size is.
        cWindowMessage message = Make(eWindowMessage::Size);
        message.x = event.window.data1;
        message.y = event.window.data2;
        ToBackBuffer(message.x, message.y);
        messages.push_back(message);
        break;
    }
    default:
        break;
    }
}

void cEventTranslator::TranslateKey(const SDL_Event& event, std::vector<cWindowMessage>& messages)
{
    SDL_Scancode scancode = event.key.keysym.scancode;
    int code = cScanCodes::FromSdl(scancode);
    bool down = event.type == SDL_KEYDOWN;
    // A key without a scan code sends no key message and leaves the keyboard state alone, but may
    // still send its control character below.
    if (code != 0)
    {
        if (down)
        {
            keyboard.Press(code);
        }
        else
        {
            keyboard.Release(code);
        }
        cWindowMessage message = Make(down ? eWindowMessage::KeyDown : eWindowMessage::KeyUp);
        message.scanCode = uint8_t(code);
        message.repeat = down && event.key.repeat != 0;
        messages.push_back(message);
    }
    if (down)
    {
        // Runs after the KeyDown is appended, so the character follows its key. Repeated presses
        // come through here as well and repeat the character.
        if (int character = ControlCharacter(scancode))
        {
            messages.push_back(MakeChar(uint16_t(character)));
        }
    }
}
