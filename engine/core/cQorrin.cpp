#include "engine/core/cQorrin.h"

#include <algorithm>

#include "engine/core/cConsole.h"
#include "engine/core/cDisplay.h"
#include "engine/core/cEditorConnection.h"
#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cJobHandler.h"
#include "engine/core/cSoundManager.h"
#include "engine/core/cTimeSource.h"
#include "engine/platform/cClock.h"
#include "engine/platform/cDiskPath.h"
#include "engine/platform/cEngineWindow.h"
#include "engine/platform/cMessageBox.h"
#include "engine/platform/cSingleInstance.h"
#include "engine/platform/cWindowStatus.h"
#include "source/base/FloatMath.h"

cQorrin* cQorrin::instance = nullptr;

namespace
{
// Registered in this order; ExecuteCommand's switch follows it.
constexpr cInterpreter::cPrototype kCommands[] = {
    {cQorrin::kQuit, "quit"},
    {cQorrin::kScreenSize, "screensize 1024 768"},
    {cQorrin::kFullscreen, "fullscreen 1"},
    {cQorrin::kCustomCursors, "customcursors 1"},
    {cQorrin::kReset, "reset"},
    {cQorrin::kHide, "hide"},
    {cQorrin::kShow, "show"},
    {cQorrin::kSFXVolume, "SFXVolume 1"},
    {cQorrin::kMusicVolume, "MusicVolume 1"},
};

constexpr int kRuleLength = 53;

void LogQorrin(const cString& text)
{
    Log(text, 0, "Qorrin", "");
}

void LogPlain(const cString& text)
{
    Log(text, 0, "", "");
}
}  // namespace

cQorrin::cQorrin() : applicationName("Qorrin")
{
    random.state = 0;
    instance = this;
}

cQorrin::~cQorrin()
{
    Shutdown();
    // A second start never ran, but it may hold its (refused) guard.
    delete singleInstance;
    singleInstance = nullptr;
    if (instance == this)
    {
        instance = nullptr;
    }
}

void cQorrin::Start()
{
    if (running)
    {
        return;
    }
    // A second start asks the first to come to the front and ends at its first tick,
    // having created and written nothing.
    if (!resetPending)
    {
        delete singleInstance;
        singleInstance = new cSingleInstance();
        if (singleInstance->Acquire() == cSingleInstance::eResult::AlreadyRunning)
        {
            quit.store(true);
            return;
        }
    }
    resetPending = false;

    // The editor is linked before the first log line, so it sees every line.
    editor = QNEW cEditorConnection();
    editor->Connect();

    console = QNEW cConsole();
    console->Init();
    cConsole::SetLogTarget(console);
    LogBanner();
    LogQorrin("Initializing...");

    jobHandler = QNEW cJobHandler();
    interpreter = QNEW cInterpreter();
    fileSystem = QNEW cFileSystem();
    fileSystem->Init();

    CreateUserFolders();
    interpreter->LoadLanguage();
    RegisterCommands();
    RunConfiguration();
    CreateDisplay();
    CreateSoundManager();

    LogQorrin("Initialization completed.");
    LogPlain(" ");
    LogQorrin("Initializing application...");
    InitApplication();
    LogQorrin("Application initialized.");
    LogPlain(cString(std::string(kRuleLength, '-').c_str()) + " ");
    LogPlain(" ");

    SendToEditor("start", nullptr, 0);

    running = true;
    cTimeSource& time = timeSource != nullptr ? *timeSource : cTimeSource::System();
    previousCounter = currentCounter = time.GetCounter();
    counterFrequency = time.GetFrequency();
    previousTick = currentTick = time.GetTickCount();

    // The renderer and the GUI root were attached by CreateDisplay.
    fileSystem->AddToParent(this);
    interpreter->AddToParent(this);
}

void cQorrin::LogBanner()
{
    // Fixed when this file is compiled.
    LogPlain("Qorrin Engine [" __DATE__ " / " __TIME__ "]");
    LogPlain("Application: " + applicationName);
    LogPlain(" ");
    LogPlain(" ");
    LogPlain(cString(std::string(kRuleLength, '-').c_str()) + " ");
}

void cQorrin::CreateUserFolders()
{
    // Linux paths use "/"; the engine's own "@TovrelGames\Mandibo\..." names
    // reach the same folder through the file system. Failures are ignored.
    cString base = GetAppDataPath();
    cDiskPath::CreateFolders((base + "/TovrelGames").GetText());
    cString userPath = base + "/" + kUserFolder;
    cDiskPath::CreateFolders(userPath.GetText());
    Log("User path: " + userPath, 0);
}

void cQorrin::RunConfiguration()
{
    cString scriptName = kConfigScript;
    cFS_File* file = fileSystem->Open(scriptName + ".qsc");
    bool exists = file->Exists();
    // Closed before the run: the script may itself open or rewrite the file.
    fileSystem->Close(file);
    if (exists)
    {
        LogQorrin("Config file found. Loading...");
        // Mended: run with the application as its context, so that its lines
        // find the engine commands whatever module the console last entered.
        interpreter->RunScript(scriptName, this);
    }
    LogQorrin("Config loaded.");
}

void cQorrin::CreateSoundManager()
{
    soundManager = soundDevice != nullptr ? QNEW cSoundManager(*soundDevice) : QNEW cSoundManager();
    soundManager->SetMusicVolume(musicVolume);
    soundManager->SetSoundVolume(effectsVolume);
}

void cQorrin::DeleteSoundManager()
{
    delete soundManager;
    soundManager = nullptr;
}

bool cQorrin::Frame()
{
    cTimeSource& time = timeSource != nullptr ? *timeSource : cTimeSource::System();
    currentCounter = time.GetCounter();
    currentTick = time.GetTickCount();

    float dt = 0.0f;
    if (tickCountMode)
    {
        dt = float(uint32_t(currentTick - previousTick)) / 1000.0f;
    }
    else if (counterFrequency > 0)
    {
        // Two's-complement difference: a wild counter cannot overflow here.
        int64_t elapsed = int64_t(uint64_t(currentCounter) - uint64_t(previousCounter));
        dt = float(elapsed) / float(counterFrequency);
    }
    if (dt < 0.0f)
    {
        dt = 0.0f;
        tickCountMode = true;
    }
    if (!IsInFront())
    {
        dt = 0.0f;
    }

    // Mended: the reset waits for the job queue here, tick by tick, instead of
    // sleeping inside the tick (a load waiting for the main loop would hang
    // both threads). The previous readings stay, so the next step spans it.
    // A line typed at the console while jobs were queued runs once they are done.
    if (running && console != nullptr && IsJobQueueEmpty())
    {
        console->RunHeldLines();
    }
    if (resetPending && running && IsJobQueueEmpty())
    {
        resetPending = false;
        ResetDisplay();
        return false;
    }

    if (running)
    {
        if (HasBackBuffer())
        {
            UpdateApplication(dt);
        }
        if (display != nullptr && displayCreated)
        {
            display->Render(dt);
        }
        else
        {
            // No renderer paces the loop by presenting: yield instead of spinning.
            cClock::Sleep(1);
        }
        if (HasBackBuffer() && jobHandler != nullptr)
        {
            jobHandler->Throttle();
        }
        // Its 32 channels in index order; nothing without a sound device.
        if (soundManager != nullptr)
        {
            soundManager->Update(dt);
        }
    }

    previousTick = currentTick;
    previousCounter = currentCounter;
    return quit.load();
}

void cQorrin::ResetDisplay()
{
    resetting = true;
    ShutdownApplication();
    // The volumes as the manager has them (the options may have set them
    // there). Mended: without a sound device the stored ones are kept, not zeroed.
    if (soundManager != nullptr && !soundManager->HasNoDevice())
    {
        effectsVolume = soundManager->GetSoundVolume();
        musicVolume = soundManager->GetMusicVolume();
    }
    DeleteSoundManager();
    DestroyDisplay();
    if (!windowed)
    {
        // A windowed device made and released once returns the desktop to its
        // own mode before the full-screen device is made again.
        windowed = true;
        CreateDisplay();
        DestroyDisplay();
        windowed = false;
    }
    resetConfigRunning = true;
    RunConfiguration();
    resetConfigRunning = false;
    CreateDisplay();
    CreateSoundManager();
    InitApplication();
    resetting = false;
}

void cQorrin::Shutdown()
{
    if (!running)
    {
        return;
    }
    RemoveChild(fileSystem);
    RemoveChild(interpreter);

    // Sets its stopping flag before it joins the thread.
    delete jobHandler;
    jobHandler = nullptr;

    ShutdownApplication();
    DeleteSoundManager();
    DestroyDisplay();

    delete interpreter;
    interpreter = nullptr;

    console->Resize(0);
    console->Shutdown();  // no longer the log target: later lines are dropped
    delete console;
    console = nullptr;

    fileSystem->Shutdown();
    delete fileSystem;
    fileSystem = nullptr;

    delete editor;
    editor = nullptr;
    delete singleInstance;
    singleInstance = nullptr;

    running = false;
    shutDown = true;
}

void cQorrin::CreateDisplay()
{
    if (displayCreated)
    {
        DestroyDisplay();
    }
    // The display makes the renderer (window, device), the GUI root and the
    // console view and hangs the renderer and the GUI root below us.
    if (display != nullptr)
    {
        display->Create(*this);
    }
    displayCreated = true;
}

void cQorrin::DestroyDisplay()
{
    if (!displayCreated)
    {
        return;
    }
    if (display != nullptr)
    {
        display->Destroy(*this);
    }
    SetDisplayModules(nullptr, nullptr, nullptr, nullptr);
    displayCreated = false;
}

void cQorrin::SetDisplayModules(cRenderer* newRenderer, cInterface* newGuiRoot, cConsoleView* newConsoleView,
                                cWindowInput* newWindowInput)
{
    renderer = newRenderer;
    guiRoot = newGuiRoot;
    consoleView = newConsoleView;
    windowInput = newWindowInput;
}

bool cQorrin::HasBackBuffer() const
{
    // No renderer, no device to lose.
    return display == nullptr || !displayCreated || display->HasBackBuffer();
}

bool cQorrin::IsInFront() const
{
    if (windowStatus != nullptr)
    {
        return windowStatus->HasFocus() && !windowStatus->IsMinimised();
    }
    // Before a window exists nothing can cover it.
    if (cEngineWindow::Get() == nullptr)
    {
        return true;
    }
    return cEngineWindow::HasFocus() && !cEngineWindow::IsMinimised();
}

bool cQorrin::IsJobQueueEmpty() const
{
    return jobHandler == nullptr || jobHandler->GetQueuedJobCount() == 0;
}

void cQorrin::SetTimeSource(cTimeSource* source)
{
    timeSource = source;
}

uint32_t cQorrin::GetTickCount()
{
    cTimeSource* source = instance != nullptr ? instance->timeSource : nullptr;
    return source != nullptr ? source->GetTickCount() : cTimeSource::System().GetTickCount();
}

void cQorrin::SendToEditor(const cString& messageName, const void* data, int length)
{
    if (editor != nullptr)
    {
        editor->Send(messageName.GetText(), data, length);
    }
}

bool cQorrin::IsEditorRunning() const
{
    return editor != nullptr && editor->IsConnected();
}

cMessageSource* cQorrin::GetEditorSource() const
{
    return editor;
}

cMessageSource* cQorrin::GetInstanceSource() const
{
    return singleInstance != nullptr && singleInstance->IsHeld() ? singleInstance : nullptr;
}

cString cQorrin::GetAppDataPath()
{
    // The bytes stay UTF-8 (no narrowing to 8-bit units).
    return cString(cDiskPath::GetAppDataFolder().c_str());
}

void cQorrin::ShowFatalError(const cString& text)
{
    cMessageBox::ShowFatalError(text.GetText());
}

void cQorrin::InitApplication() {}

void cQorrin::ShutdownApplication() {}

void cQorrin::UpdateApplication(float) {}

void cQorrin::RequestQuit()
{
    quit.store(true);
}

// Sizes truncated towards zero. Mended: a size no window can have was stored as read, and the
// configuration wrote "screensize 100000 -5" back as "screensize 100000 0". A pair with a side
// at or below 0 is the "not set" size 0 x 0 (the display's own choice, as it takes any pair
// with such a side), and a side beyond the largest is cut to it, so what is written back reads
// back the same; either is said.
void cQorrin::SetScreenSize(float requestedWidth, float requestedHeight)
{
    const int32_t asked[2] = {TruncateToInt(requestedWidth), TruncateToInt(requestedHeight)};
    int32_t kept[2] = {asked[0], asked[1]};
    if (asked[0] <= 0 || asked[1] <= 0)
    {
        kept[0] = kept[1] = 0;
    }
    for (int32_t& side : kept)
    {
        side = std::min(side, kLargestScreenSide);
    }
    if (kept[0] != asked[0] || kept[1] != asked[1])
    {
        Log(cString::Format("Screen size %d x %d is not one a window can have. It reads as %d x %d.", asked[0],
                            asked[1], kept[0], kept[1]),
            2);
    }
    width = kept[0];
    height = kept[1];
}

// Mended: a volume that is no number ("nan") read as 0, which muted the game and was written
// back so; one beyond 0..1 reached the mixer and was written as "inf", which reads as 0. No
// number gives the engine's own volume, the rest is kept within 0..1; either is said.
float cQorrin::VolumeFromArgument(const cCommandArg& argument, float fallback, const char* which,
                                  const cModule& teller)
{
    if (!argument.HoldsNumber())
    {
        teller.Log(cString("Cannot set the ") + which + " volume to '" + argument.GetText() + "'. It is no number; it reads as " +
                cString::FromFloat(fallback, 1, 2) + ".",
            2);
        return fallback;
    }
    const float volume = argument.GetFloat();
    const float kept = std::clamp(volume, 0.0f, 1.0f);
    if (kept != volume)
    {
        teller.Log(cString("Cannot set the ") + which + " volume to " + cString::FromFloat(volume, 1, 2) +
                ". It is kept within 0 to 1; it reads as " + cString::FromFloat(kept, 1, 2) + ".",
            2);
    }
    return kept;
}

void cQorrin::RegisterCommands()
{
    if (interpreter == nullptr)
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
}

void cQorrin::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kQuit:
        quit.store(true);
        break;
    case kScreenSize:
        SetScreenSize(command.GetArg(0).GetFloat(), command.GetArg(1).GetFloat());
        // Full screen, or with no display (as while a reset runs the
        // configuration), the size waits for the next display creation.
        if (display != nullptr && displayCreated && windowed)
        {
            display->ResizeWindow(width, height);
        }
        break;
    case kFullscreen:
        windowed = command.GetArg(0).GetFloat() == 0.0f;
        break;
    case kCustomCursors:
        customCursors = command.GetArg(0).GetFloat() != 0.0f;
        break;
    case kReset:
        // Mended: never run inside the script that asks for it. The next tick
        // runs it once no job is queued; asked for while a reset runs the
        // configuration, it is already served by the display made next.
        if (!resetConfigRunning)
        {
            resetPending = true;
        }
        break;
    case kHide:
        if (display != nullptr && displayCreated)
        {
            display->ShowWindow(false);
        }
        windowShown = false;
        break;
    case kShow:
        if (display != nullptr && displayCreated)
        {
            display->ShowWindow(true);
        }
        windowShown = true;
        break;
    case kSFXVolume:
        // Before the manager exists (the first run of the configuration) only stored.
        effectsVolume = VolumeFromArgument(command.GetArg(0), kDefaultEffectsVolume, "effects", *this);
        if (soundManager != nullptr)
        {
            soundManager->SetSoundVolume(effectsVolume);
        }
        break;
    case kMusicVolume:
        musicVolume = VolumeFromArgument(command.GetArg(0), kDefaultMusicVolume, "music", *this);
        if (soundManager != nullptr)
        {
            soundManager->SetMusicVolume(musicVolume);
        }
        break;
    default:
        break;
    }
}
