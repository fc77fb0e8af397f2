#pragma once
// The console and the engine's one log call. Every module reports through Log
// (usually through cModule::Log, which passes its own name and tag); the lines
// go to the installed log target, a ring of the newest lines that the console
// view draws, and each is also passed to the external editor as
// "consoleoutput". The program also echoes every line to standard error, so a
// player who starts it from a terminal sees what went wrong; the console stays
// the one log. The console also owns a one-line command editor whose return
// key executes the typed line through the interpreter; while jobs are queued
// the line waits in the console until the main loop finds the queue empty.
// Log is safe on any thread and does nothing while no target is installed. The
// ring is guarded by the console's lock; a reader on another thread than the
// loggers (the console view) holds Lock()/Unlock() around its GetLine calls.
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "engine/core/cConsoleLine.h"
#include "source/base/cArray.h"
#include "source/base/cString.h"
#include "source/base/cTracked.h"

// Levels 0 and 1 plain, 2 and 3 warnings, 4 errors. Debug lines (kLogDebug: every key
// typed, say, which may spell a player's name) are dropped unless debug logging is on.
constexpr int kLogDebug = -1;
void Log(const cString& text, int level, const cString& moduleName, const cString& moduleTag);

class cConsole : public cTracked
{
public:
    static constexpr int kDefaultLineCount = 1024;

    // Becomes the current console.
    cConsole();
    // No longer current nor the log target.
    ~cConsole();
    cConsole(const cConsole&) = delete;
    cConsole& operator=(const cConsole&) = delete;

    // Once: 1024 empty lines, write index 0.
    void Init();
    // No lines left, shut down; no longer the log target.
    void Shutdown();

    // Stores one line (when the ring has any), echoes its display text to the
    // echo stream and forwards it to the editor.
    void Print(int level, const cString& text, const cString& moduleName, const cString& moduleTag);
    // The ring holds exactly lineCount lines afterwards, the newest kept in age order.
    void Resize(int lineCount);
    // Every line empty, write index 0.
    void Clear();
    // 1 is the newest line; null for an empty ring or a slot not reached yet.
    cConsoleLine* GetLine(int n);
    int GetLineCount() const { return lines.GetCount(); }
    int GetWriteIndex() const { return writeIndex; }

    // Line editing; ignored while closed.
    void OnChar(int character);
    bool IsOpen() const { return open; }
    void Open() { open = true; }
    void Close();
    const cString& GetInputLine() const { return inputLine; }
    // Lines entered while jobs were queued, run by RunHeldLines in entry order once the
    // queue is empty (the main loop calls it every tick).
    int GetHeldLineCount() const { return int(heldLines.size()); }
    void RunHeldLines();

    bool IsInitialized() const { return initialized; }
    bool IsShutDown() const { return shutDown; }

    // Held by readers of the ring on another thread than the loggers.
    void Lock() { lock.lock(); }
    void Unlock() { lock.unlock(); }

    // name[tag]: prefix text, the pieces for an empty name or tag left out.
    static cString BuildDisplayText(int level, const cString& text, const cString& moduleName,
                                    const cString& moduleTag);

    static cConsole* GetCurrent() { return current.load(); }
    // Where Log stores its lines; null drops them.
    static void SetLogTarget(cConsole* console) { logTarget.store(console); }
    static cConsole* GetLogTarget() { return logTarget.load(); }
    // Where every console prints each display text as one line (the program
    // passes stderr); null, the default, echoes nothing.
    static void SetEchoStream(std::FILE* stream) { echoStream.store(stream); }
    static std::FILE* GetEchoStream() { return echoStream.load(); }
    // Whether Log keeps kLogDebug lines; off by default.
    static void SetDebugLogging(bool on) { debugLogging.store(on); }
    static bool IsDebugLogging() { return debugLogging.load(); }

private:
    void ExecuteInputLine();
    void RunLine(const cString& line);
    static void ForwardToEditor(const cString& displayText);

    bool initialized = false;
    bool shutDown = false;
    bool open = false;
    int writeIndex = 0;
    cArray<cConsoleLine*> lines;
    cArray<cConsoleLine*> scratch;
    cString inputLine;
    std::deque<cString> heldLines;
    // Recursive: a reader holding the lock may still log on its own thread.
    std::recursive_mutex lock;

    static std::atomic<cConsole*> current;
    static std::atomic<cConsole*> logTarget;
    static std::atomic<std::FILE*> echoStream;
    static std::atomic<bool> debugLogging;
};
