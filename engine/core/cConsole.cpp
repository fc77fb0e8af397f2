#include "engine/core/cConsole.h"

#include <string>

#include "engine/core/cInterpreter.h"
#include "engine/core/cJobHandler.h"
#include "engine/core/cQorrin.h"

std::atomic<cConsole*> cConsole::current{nullptr};
std::atomic<cConsole*> cConsole::logTarget{nullptr};
std::atomic<std::FILE*> cConsole::echoStream{nullptr};
std::atomic<bool> cConsole::debugLogging{false};

namespace
{
// One write per line, so lines of two threads never interleave within a line.
void Echo(const cString& displayText)
{
    std::FILE* stream = cConsole::GetEchoStream();
    if (stream == nullptr)
    {
        return;
    }
    std::string line(displayText.GetText());
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

// Set while a line goes to the editor: a line the link itself logs is stored but not sent again.
thread_local bool forwarding = false;

// Lines run only while no job runs scripts. No wait when no thread would ever
// empty the queue, when the program quits, or on the job thread.
bool MustHoldLine()
{
    cJobHandler* handler = cJobHandler::Get();
    return handler != nullptr && handler->GetQueuedJobCount() > 0 && handler->HasThread() &&
           !handler->IsStopping() && !handler->IsJobThread();
}
}  // namespace

void Log(const cString& text, int level, const cString& moduleName, const cString& moduleTag)
{
    cConsole* target = cConsole::GetLogTarget();
    if (level == kLogDebug && !cConsole::IsDebugLogging())
    {
        return;
    }
    if (target != nullptr)
    {
        target->Print(level, text, moduleName, moduleTag);
    }
}

cConsole::cConsole()
{
    current.store(this);
}

cConsole::~cConsole()
{
    // Mended: the process-wide pointers never outlive the console they name.
    cConsole* self = this;
    current.compare_exchange_strong(self, nullptr);
    self = this;
    logTarget.compare_exchange_strong(self, nullptr);
    for (cConsoleLine* line : lines)
    {
        delete line;
    }
    lines.Free();
    scratch.Free();
}

void cConsole::Init()
{
    if (initialized)
    {
        return;
    }
    Resize(kDefaultLineCount);
    Clear();
    initialized = true;
}

void cConsole::Shutdown()
{
    cConsole* self = this;
    logTarget.compare_exchange_strong(self, nullptr);
    Resize(0);
    initialized = false;
    shutDown = true;
}

void cConsole::Print(int level, const cString& text, const cString& moduleName, const cString& moduleTag)
{
    cString displayText;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        int count = lines.GetCount();
        if (count > 0)
        {
            lines[writeIndex]->Set(text, moduleName, moduleTag, level);
            writeIndex = (writeIndex + 1) % count;
        }
        displayText = BuildDisplayText(level, text, moduleName, moduleTag);
        // Under the lock: the echo keeps the ring's order.
        Echo(displayText);
    }
    ForwardToEditor(displayText);
}

cString cConsole::BuildDisplayText(int level, const cString& text, const cString& moduleName,
                                   const cString& moduleTag)
{
    cString display;
    if (!moduleName.IsEmpty())
    {
        display += moduleName;
    }
    if (!moduleTag.IsEmpty())
    {
        display += "[";
        display += moduleTag;
        display += "]";
    }
    if (!moduleName.IsEmpty() || !moduleTag.IsEmpty())
    {
        display += ": ";
    }
    if (level == 2 || level == 3)
    {
        display += "Warning: ";
    }
    else if (level == 4)
    {
        display += "Error: ";
    }
    display += text;
    return display;
}

void cConsole::Resize(int lineCount)
{
    if (lineCount < 0)
    {
        lineCount = 0;
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    int oldCount = lines.GetCount();
    // Age 1 is the newest line (just before the write index). Mended: ages beyond
    // the old ring get new empty lines instead of wrapping onto newer ones again.
    scratch.SetCount(lineCount);
    for (int i = lineCount - 1; i >= 0; --i)
    {
        int age = lineCount - i;
        if (age <= oldCount)
        {
            int index = writeIndex - age;
            if (index < 0)
            {
                index += oldCount;
            }
            scratch[i] = lines[index];
        }
        else
        {
            scratch[i] = QNEW cConsoleLine;
        }
    }
    for (int age = lineCount + 1; age <= oldCount; ++age)
    {
        int index = writeIndex - age;
        if (index < 0)
        {
            index += oldCount;
        }
        delete lines[index];
    }
    lines.SetCount(lineCount);
    for (int i = 0; i < lineCount; ++i)
    {
        lines[i] = scratch[i];
    }
    scratch.SetCount(0);
    writeIndex = 0;
}

void cConsole::Clear()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (cConsoleLine* line : lines)
    {
        line->Clear();
    }
    writeIndex = 0;
}

cConsoleLine* cConsole::GetLine(int n)
{
    int count = lines.GetCount();
    if (count == 0)
    {
        return nullptr;
    }
    int index = writeIndex - n;
    if (index < 0)
    {
        index += count;
    }
    // Mended: n of 0 or below (or beyond twice the size) no longer reads outside the ring.
    if (index < 0 || index >= count)
    {
        return nullptr;
    }
    return lines[index];
}

void cConsole::Close()
{
    inputLine = "";
    open = false;
}

void cConsole::OnChar(int character)
{
    if (!open)
    {
        return;
    }
    switch (character)
    {
    case 8:
        if (!inputLine.IsEmpty())
        {
            inputLine = inputLine.Left(inputLine.GetLength() - 1);
        }
        break;
    case 27:
        inputLine = "";
        break;
    case 13:
        ExecuteInputLine();
        break;
    case 0:
        break;  // would end the text early
    default:
        inputLine += char(character);
        break;
    }
}

void cConsole::ExecuteInputLine()
{
    cString line = inputLine;
    inputLine = "";
    // Mended: the return key slept here until the job queue was empty, and a load whose job
    // waits for the main loop's loading screen waited for ever. The line waits in the console
    // instead, behind any line already waiting, and the main loop runs it (RunHeldLines).
    if (!heldLines.empty() || MustHoldLine())
    {
        heldLines.push_back(line);
        return;
    }
    RunLine(line);
}

void cConsole::RunHeldLines()
{
    // A held line may post a job of its own: the rest then wait for it.
    while (!heldLines.empty() && !MustHoldLine())
    {
        cString line = heldLines.front();
        heldLines.pop_front();
        RunLine(line);
    }
}

void cConsole::RunLine(const cString& line)
{
    cInterpreter* interpreter = cInterpreter::Get();
    cString moduleName = interpreter != nullptr ? interpreter->GetCurrentModuleName() : cString();
    ::Log("*" + moduleName + ">" + line, 0, "", "");
    if (interpreter != nullptr)
    {
        interpreter->Execute(nullptr, line);
    }
    ::Log(" ", 0, "", "");
}

void cConsole::ForwardToEditor(const cString& displayText)
{
    cQorrin* application = cQorrin::Get();
    if (application == nullptr || forwarding)
    {
        return;
    }
    forwarding = true;
    // The text without a terminating NUL.
    application->SendToEditor("consoleoutput", displayText.GetText(), displayText.GetStoredLength());
    forwarding = false;
}
