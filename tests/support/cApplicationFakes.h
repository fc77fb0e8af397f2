#pragma once
// Stand-ins around the application root for tests: a clock stepped by hand, a
// window that is in front or not, a display that only records what it is asked
// to do, a GUI input that records the calls of the window procedure, and a
// fixture that gives the root a scratch working folder, a user folder, its own
// runtime folder (single-instance lock) and an editor socket nobody listens at.
//
//   class cMyTest : public cApplicationTest {};
//   TEST_F(cMyTest, ...) { cQorrin application; application.SetDisplay(&display); application.Start(); ... }
#include <atomic>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/core/cDisplay.h"
#include "engine/core/cQorrin.h"
#include "engine/core/cTimeSource.h"
#include "engine/core/cWindowInput.h"
#include "tests/support/cFakeWindowStatus.h"
#include "tests/support/cWorkFolderTest.h"

class cFakeTimeSource : public cTimeSource
{
public:
    int64_t GetCounter() override { return counter; }
    int64_t GetFrequency() override { return frequency; }
    uint32_t GetTickCount() override { return tick; }

    // Moves both readings on by the same time.
    void Advance(int milliseconds)
    {
        counter += frequency * milliseconds / 1000;
        tick += uint32_t(milliseconds);
    }

    int64_t counter = 5000000;
    int64_t frequency = 1000000;
    // Read by a world load's pause on the job thread.
    std::atomic<uint32_t> tick{100000};
};

// Writes "display create 800x600 windowed" and the like into a shared trace,
// with " +sound" while a sound manager exists (it never should: the display
// is made before the sound manager and destroyed after it).
class cFakeDisplay : public cDisplay
{
public:
    explicit cFakeDisplay(std::vector<std::string>& traceTarget) : trace(traceTarget) {}

    static std::string Sound(const cQorrin& application)
    {
        return application.GetSoundManager() != nullptr ? " +sound" : "";
    }

    void Create(cQorrin& application) override
    {
        trace.push_back("display create " + std::to_string(application.width) + "x" +
                        std::to_string(application.height) + (application.windowed ? " windowed" : " fullscreen") +
                        Sound(application));
        if (input != nullptr)
        {
            application.SetDisplayModules(nullptr, nullptr, nullptr, input);
        }
        created++;
    }
    void Destroy(cQorrin& application) override
    {
        trace.push_back("display destroy" + Sound(application));
        application.SetDisplayModules(nullptr, nullptr, nullptr, nullptr);
        destroyed++;
    }
    bool HasBackBuffer() override { return backBuffer; }
    void Render(float dt) override { rendered.push_back(dt); }
    void ResizeWindow(int width, int height) override
    {
        trace.push_back("display resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void ShowWindow(bool shown) override { trace.push_back(shown ? "display show" : "display hide"); }

    std::vector<std::string>& trace;
    std::vector<float> rendered;
    cWindowInput* input = nullptr;  // registered as the GUI root's input at Create
    bool backBuffer = true;
    int created = 0;
    int destroyed = 0;
};

class cRecordingWindowInput : public cWindowInput
{
public:
    void AcquireKeyboard() override { calls.push_back("AcquireKeyboard"); }
    void OnChar(int character) override { calls.push_back("OnChar " + std::to_string(character)); }
    void SetWindowMouse(int x, int y) override
    {
        calls.push_back("SetWindowMouse " + std::to_string(x) + " " + std::to_string(y));
    }
    void OnMouseDown(int button) override { calls.push_back("OnMouseDown " + std::to_string(button)); }
    void OnMouseUp(int button) override { calls.push_back("OnMouseUp " + std::to_string(button)); }
    void OnMouseWheel(uint16_t delta) override { calls.push_back("OnMouseWheel " + std::to_string(delta)); }
    void SetMouseMax(int x, int y) override
    {
        calls.push_back("SetMouseMax " + std::to_string(x) + " " + std::to_string(y));
    }

    std::vector<std::string> calls;
};

// The lines a console holds, oldest first, as the console shows them
// (name[tag]: prefix text). Enough for the few hundred lines a test logs.
inline std::vector<std::string> ShownLines(cConsole* console)
{
    std::vector<std::string> shown;
    if (console == nullptr)
    {
        return shown;
    }
    console->Lock();
    for (int age = console->GetWriteIndex(); age >= 1; --age)
    {
        const cConsoleLine* line = console->GetLine(age);
        shown.push_back(
            cConsole::BuildDisplayText(line->level, line->text, line->moduleName, line->moduleTag).GetText());
    }
    console->Unlock();
    return shown;
}

class cApplicationTest : public cWorkFolderTest
{
protected:
    cApplicationTest()
    {
        ::mkdir((folder / "run").c_str(), 0700);
        environment.Set("XDG_RUNTIME_DIR", folder / "run");
        environment.Set("QORRIN_EDITOR_SOCKET", folder / "editor.sock");
    }

    std::string UserFolder() const { return folder / "AppData/TovrelGames/Mandibo"; }
    // A script with CR LF line ends, from lines.
    void WriteScript(const std::string& path, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        WriteTextFile(folder / path, text);
    }
    void WriteConfig(const std::vector<std::string>& lines)
    {
        WriteScript("AppData/TovrelGames/Mandibo/config.qsc", lines);
    }
    void MakeUserFolder()
    {
        MakeFolder(folder / "AppData/TovrelGames");
        MakeFolder(UserFolder());
    }
};
