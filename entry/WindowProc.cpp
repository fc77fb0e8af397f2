#include "entry/WindowProc.h"

#include <cstring>

#include "engine/core/cConsole.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cJobHandler.h"
#include "engine/core/cQorrin.h"
#include "engine/core/cWindowInput.h"
#include "engine/platform/cCursor.h"
#include "engine/platform/cEngineWindow.h"

namespace
{
void LogSystem(const char* text)
{
    Log(text, 0, "", "");
}

cWindowInput* GuiInput()
{
    cQorrin* application = cQorrin::Get();
    return application != nullptr ? application->GetWindowInput() : nullptr;
}

bool CustomCursors()
{
    cQorrin* application = cQorrin::Get();
    return application != nullptr && application->customCursors;
}

void ExecuteEditorLine(const std::string& line)
{
    // A momentary count is enough: editor lines must not run while a world loads.
    cJobHandler* jobs = cJobHandler::Get();
    if (jobs != nullptr && jobs->GetQueuedJobCount() > 0)
    {
        return;
    }
    if (cInterpreter* interpreter = cInterpreter::Get())
    {
        // The line ends at its first NUL, as the text of WM_COPYDATA did.
        interpreter->Execute(nullptr, line.c_str(), int(std::strlen(line.c_str())));
    }
}

void OnMouseMove(const cWindowMessage& message)
{
    if (cQorrin::Get() == nullptr)
    {
        return;
    }
    if (cWindowInput* input = GuiInput())
    {
        input->SetWindowMouse(message.x, message.y);
    }
    // SDL always reports the leave that Windows had to be asked for.
    if (!cEngineWindow::IsMouseTracked())
    {
        if (CustomCursors())
        {
            // The engine draws its own pointer over the window.
            while (cCursor::ShowCursor(false) >= 0)
            {
            }
        }
        cEngineWindow::SetMouseTracked(true);
    }
}

void OnMouseLeave()
{
    if (cWindowInput* input = GuiInput())
    {
        input->OnMouseUp(2);
    }
    if (CustomCursors())
    {
        while (cCursor::ShowCursor(true) < 0)
        {
        }
    }
    cEngineWindow::SetMouseTracked(false);
}

eWindowResult OnSysCommand(eSysCommand command)
{
    switch (command)
    {
    case eSysCommand::Maximize:
    case eSysCommand::Restore:
        LogSystem("System: Restore...");
        cEngineWindow::Raise();
        return eWindowResult::Default;
    case eSysCommand::ScreenSave:
    case eSysCommand::MonitorPower:
        // Refused: the game keeps the screen on.
        LogSystem("System: Power...");
        return eWindowResult::Zero;
    default:
        return eWindowResult::Default;
    }
}
}  // namespace

eWindowResult WindowProc(const cWindowMessage& message)
{
    switch (message.kind)
    {
    case eWindowMessage::Activate:
        if (cWindowInput* input = GuiInput())
        {
            input->AcquireKeyboard();
        }
        LogSystem("System: Activate...");
        return eWindowResult::Zero;
    case eWindowMessage::Close:
        // The window stays; the application decides when the loop ends.
        LogSystem("System: Close...");
        if (cQorrin* application = cQorrin::Get())
        {
            application->RequestQuit();
        }
        return eWindowResult::Zero;
    case eWindowMessage::QueryOpen:
        LogSystem("System: Query Open...");
        cEngineWindow::Raise();
        return eWindowResult::Default;
    case eWindowMessage::CopyData:
        ExecuteEditorLine(message.data);
        return eWindowResult::Default;
    case eWindowMessage::Char:
        if (cWindowInput* input = GuiInput())
        {
            input->OnChar(message.character);
        }
        return eWindowResult::Zero;
    case eWindowMessage::SysCommand:
        return OnSysCommand(message.command);
    case eWindowMessage::MouseMove:
        OnMouseMove(message);
        return eWindowResult::Default;
    case eWindowMessage::ButtonDown:
        if (cWindowInput* input = GuiInput())
        {
            input->OnMouseDown(message.button);
        }
        return eWindowResult::Default;
    case eWindowMessage::ButtonUp:
        if (cWindowInput* input = GuiInput())
        {
            input->OnMouseUp(message.button);
        }
        return eWindowResult::Default;
    case eWindowMessage::MouseWheel:
        if (cWindowInput* input = GuiInput())
        {
            input->OnMouseWheel(message.wheel);
        }
        return eWindowResult::Default;
    case eWindowMessage::MouseLeave:
        OnMouseLeave();
        return eWindowResult::Default;
    case eWindowMessage::Size:
        // Mended: the GUI's mouse range followed the back buffer only, so after the window
        // changed size the clicks landed on other widgets.
        if (cWindowInput* input = GuiInput())
        {
            input->SetMouseMax(message.x, message.y);
        }
        return eWindowResult::Default;
    default:
        // Keys are polled from the keyboard state, not taken from messages.
        return eWindowResult::Default;
    }
}

bool IsMouseTracked()
{
    return cEngineWindow::IsMouseTracked();
}

void ResetMouseTracking()
{
    cEngineWindow::SetMouseTracked(false);
}
