#pragma once
// The engine's application root: the one object from which the game's
// application class derives. It owns every engine service for the whole run
// (job handler, interpreter, file system, console, the display through its
// cDisplay, the sound manager and the editor link), runs the start-up once,
// performs one main-loop tick (Frame) whenever the entry point finds no window
// message waiting, and tears everything down in a fixed order. It is the root
// of the module tree (the module "*" and "root" lead to) and answers the
// engine's script commands ("quit", "screensize", "reset", ...). The game talks
// to it through five virtual operations: InitApplication, ShutdownApplication,
// UpdateApplication, RequestQuit and RegisterCommands; it receives background
// jobs as a cWorker. Everything here runs on the main thread except DoJob and
// SendToEditor, which the job thread may call.
#include <atomic>
#include <cstdint>

#include "engine/core/cModule.h"
#include "engine/core/cWorker.h"
#include "source/base/cRandom.h"
#include "source/base/cString.h"

class cCommandArg;
class cConsole;
class cConsoleView;
class cDisplay;
class cEditorConnection;
class cFileSystem;
class cInterface;
class cInterpreter;
class cJobHandler;
class cMessageSource;
class cRenderer;
class cSingleInstance;
class cSoundDevice;
class cSoundManager;
class cTimeSource;
class cWindowInput;
class cWindowStatus;

class cQorrin : public cModule, public cWorker
{
public:
    // Engine command ids, registered under the application's class tag.
    enum eCommand
    {
        kQuit = 101,
        kScreenSize = 102,
        kFullscreen = 103,
        kReset = 104,
        kHide = 105,
        kShow = 106,
        kSFXVolume = 107,
        kMusicVolume = 108,
        kCustomCursors = 109
    };

    static constexpr const char* kWindowTitle = "Mandibo";
    static constexpr const char* kUserFolder = "TovrelGames/Mandibo";
    static constexpr const char* kConfigScript = "@TovrelGames\\Mandibo\\config";
    static constexpr int kConsoleLines = 1024;
    // The longest side a configured window or screen may have; a longer one is cut to it.
    static constexpr int32_t kLargestScreenSide = 16384;
    // The volumes the engine starts with, and what a volume line that holds no number reads as.
    static constexpr float kDefaultEffectsVolume = 1.0f;
    static constexpr float kDefaultMusicVolume = 0.6f;
    // A volume line's argument within 0..1: no number gives the fallback, the rest is clamped,
    // either said by the teller ("effects" or "music" volume). The configuration's and a
    // profile's volume lines read through it.
    static float VolumeFromArgument(const cCommandArg& argument, float fallback, const char* which,
                                    const cModule& teller);

    // Becomes the process-wide application instance with the default settings;
    // creates nothing.
    cQorrin();
    // Shutdown, when it has not run.
    ~cQorrin() override;

    static cQorrin* Get() { return instance; }

    // Start-up: single-instance check, editor link, console and banner, job
    // handler, interpreter, file system, user folders, language, commands,
    // "config.qsc", display, sound, InitApplication, "start" to the editor.
    void Start();
    // One main-loop tick; returns the quit flag.
    bool Frame();
    // Teardown in the reverse order; nothing unless running.
    void Shutdown();

    void CreateDisplay();
    void DestroyDisplay();

    // One message to the external editor; nothing while no editor is linked.
    virtual void SendToEditor(const cString& messageName, const void* data, int length);
    // The editor link stands ("QorrinEditor - Tovrel Games" exists).
    bool IsEditorRunning() const;

    // The user's application-data folder (XDG data home), UTF-8, no trailing separator.
    static cString GetAppDataPath();
    // A message box captioned "Fatal Error!".
    static void ShowFatalError(const cString& text);

    // The contract with the application class.
    virtual void InitApplication();
    virtual void ShutdownApplication();
    virtual void UpdateApplication(float dt);
    // Sets quit; the game moves into its closing state instead.
    virtual void RequestQuit();
    // The engine commands; an override calls this first.
    virtual void RegisterCommands();
    void ExecuteCommand(const cCommand& command) override;

    // Accessors.
    cJobHandler* GetJobHandler() const { return jobHandler; }
    cInterpreter* GetInterpreter() const { return interpreter; }
    cFileSystem* GetFileSystem() const { return fileSystem; }
    cConsole* GetConsole() const { return console; }
    cRenderer* GetRenderer() const { return renderer; }
    // The GUI root of the application instance (null without one).
    static cInterface* GetGUIRoot() { return instance != nullptr ? instance->guiRoot : nullptr; }
    cConsoleView* GetConsoleView() const { return consoleView; }
    cSoundManager* GetSoundManager() const { return soundManager; }
    // What the window procedure hands mouse, wheel and characters to; null while no GUI root exists.
    cWindowInput* GetWindowInput() const { return windowInput; }
    cRandom* GetRandom() { return &random; }
    // The tick count of the application's installed time source (the system's without one):
    // every game seed comes from here, so tests with a fake source are deterministic.
    static uint32_t GetTickCount();
    bool IsWindowShown() const { return windowShown; }
    const cString& GetApplicationName() const { return applicationName; }
    bool IsRunning() const { return running; }
    bool IsShutDown() const { return shutDown; }
    bool IsQuitRequested() const { return quit.load(); }
    bool IsDisplayCreated() const { return displayCreated; }
    bool IsResetting() const { return resetting; }
    bool IsTickCountMode() const { return tickCountMode; }

    // Message sources for the entry point's pump: the editor's command lines
    // (as CopyData) and second starts asking to come to the front (QueryOpen).
    // Null before Start and after Shutdown.
    cMessageSource* GetEditorSource() const;
    cMessageSource* GetInstanceSource() const;

    // The display the root creates and destroys (not owned; null: none).
    void SetDisplay(cDisplay* newDisplay) { display = newDisplay; }
    cDisplay* GetDisplay() const { return display; }
    // Called by the display as it makes (and, with nulls, destroys) its modules.
    void SetDisplayModules(cRenderer* newRenderer, cInterface* newGuiRoot, cConsoleView* newConsoleView,
                           cWindowInput* newWindowInput);
    // Replacements for tests (not owned; null restores the system's).
    void SetTimeSource(cTimeSource* source);
    void SetWindowStatus(cWindowStatus* status) { windowStatus = status; }
    // The device every sound manager made from now on plays through, in place
    // of opening the system's (not owned; null: the system's).
    void SetSoundDevice(cSoundDevice* device) { soundDevice = device; }

    // Settings, public: the configuration sets them through the engine
    // commands, the options menu writes windowed, width and height and then
    // sets resetPending.
    bool windowShown = true;
    float effectsVolume = kDefaultEffectsVolume;
    float musicVolume = kDefaultMusicVolume;
    bool windowed = false;
    int32_t width = 0;
    int32_t height = 0;
    bool customCursors = true;
    bool resetPending = false;

protected:
    void SetQuit() { quit.store(true); }
    void SetApplicationName(const cString& name) { applicationName = name; }

private:
    // The "screensize" command's pair, made one a window can have (see the command).
    void SetScreenSize(float requestedWidth, float requestedHeight);
    void LogBanner();
    void CreateUserFolders();
    void RunConfiguration();
    void CreateSoundManager();
    void DeleteSoundManager();
    // The display reset; Frame runs it once no job is queued.
    void ResetDisplay();
    bool HasBackBuffer() const;
    // Neither minimised nor behind another window.
    bool IsInFront() const;
    bool IsJobQueueEmpty() const;

    bool running = false;
    bool shutDown = false;
    // Read by the job thread too (a load waits for the quit).
    std::atomic<bool> quit{false};
    bool displayCreated = false;
    cRenderer* renderer = nullptr;
    cFileSystem* fileSystem = nullptr;
    cConsole* console = nullptr;
    cJobHandler* jobHandler = nullptr;
    cInterface* guiRoot = nullptr;
    cInterpreter* interpreter = nullptr;
    cConsoleView* consoleView = nullptr;
    int64_t previousCounter = 0;
    int64_t currentCounter = 0;
    uint32_t previousTick = 0;
    uint32_t currentTick = 0;
    bool tickCountMode = false;
    int64_t counterFrequency = 0;
    cString applicationName;
    cSoundManager* soundManager = nullptr;
    // Stands for the editor buffer: the link builds each message in its own buffer.
    cEditorConnection* editor = nullptr;
    cRandom random;

    cDisplay* display = nullptr;
    cWindowInput* windowInput = nullptr;
    cSingleInstance* singleInstance = nullptr;
    cTimeSource* timeSource = nullptr;
    cWindowStatus* windowStatus = nullptr;
    cSoundDevice* soundDevice = nullptr;
    // A reset is running / its configuration script is running.
    bool resetting = false;
    bool resetConfigRunning = false;

    static cQorrin* instance;
};
