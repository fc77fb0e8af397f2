#pragma once
// Fuzz harness of the editor link's lines against a live world in edit mode:
// one started game for the harness's life (a headless display, a clock moved
// by hand, the real editor from the application's factory, the real job
// thread), the editor's test world loaded and edit mode on. The input is up
// to kMaxLines lines, each run as the link runs a line from the editor (one
// interpreter line with the application as its context, dropped while a load
// is queued), then two frames. After the input the world is built again from
// its file and edit mode is on again, as the next editor session finds it
// (the input's saves gone and the world's file as it was first written),
// and the console forgets the input's lines; every input, the first too, starts
// from that world, with no frame run since it was built (the input's two are the
// first).
//
// Lines that end the program, reset its display or load another world or
// level are not the link's to fuzz here (a load waits for the loading screen
// for seconds of the clock): an input holding one is skipped, as is one that
// starts more than one script. No crash, no leak, no frame over a second, no
// file written outside the user folders and the editor's own Data/Worlds
// (its saves of the edited world).
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/cCommand.h"
#include "engine/core/cDisplay.h"
#include "engine/core/cTimeSource.h"
#include "engine/graphics/cRenderer.h"
#include "engine/platform/cHeadlessDevice.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/editor/cEditor.h"
#include "game/world/cGameWorld.h"
#include "tests/fuzz/cFuzzBattle.h"
#include "tests/support/cHeadlessGameDisplay.h"

// A clock the harness moves on by hand, frame by frame.
class cFuzzFrameClock : public cTimeSource
{
public:
    int64_t GetCounter() override { return counter.load(); }
    int64_t GetFrequency() override { return 1000000; }
    uint32_t GetTickCount() override { return uint32_t(counter.load() / 1000); }
    void Advance(int milliseconds) { counter += int64_t(milliseconds) * 1000; }

private:
    std::atomic<int64_t> counter{100000000};
};

class cEditorLinesFuzz
{
public:
    static constexpr size_t kMaxLines = 48;
    static constexpr int kFrameMs = 10;
    static constexpr const char* kWorld = "editorworld";

    cEditorLinesFuzz()
    {
        // The one-instance lock and an editor socket nobody listens at, in the user folders.
        ::mkdir("User/run", 0700);
        ::setenv("XDG_RUNTIME_DIR", (folder.Path() + "/User/run").c_str(), 1);
        ::setenv("QORRIN_EDITOR_SOCKET", (folder.Path() + "/User/editor.sock").c_str(), 1);
        ::mkdir("Data/Worlds", 0700);
        QORRIN_FUZZ_CHECK(cFuzzFolder::Read(QORRIN_SOURCE_DIR "/tests/game/editor/editorworld.qsc", worldText),
                          "the editor's test world");
        cFuzzFolder::Write(WorldFile(), worldText);
        game.width = 320;
        game.height = 200;
        game.SetDisplay(&display);
        game.SetTimeSource(&clock);
        game.SetWindowStatus(&window);
        game.SetSleepFunction(&NoSleep);
        game.SetEditorFactory(&cEditor::Create);
        game.Start();
        // Nothing here reads a pixel of the frames: the device checks and records their clears
        // and copies but leaves its images alone.
        QORRIN_FUZZ_CHECK(cRenderer::GetDevice() != nullptr, "the game started without a device");
        static_cast<cHeadlessDevice*>(cRenderer::GetDevice())->SetImagesWritten(false);
        game.GetMenu()->SetPage(cMenuInterface::kHiddenPage);
        game.Execute((std::string("LoadWorld \"") + kWorld + "\"").c_str());
        for (int frame = 0; frame < 100000 && !(Running() && game.GetWorld()->IsBegun()); ++frame)
        {
            Frame();
        }
        QORRIN_FUZZ_CHECK(Running(), "the editor's world did not load");
        StartEditing();
        Frame();
        Frame();
        Restore();
    }
    cEditorLinesFuzz(const cEditorLinesFuzz&) = delete;
    cEditorLinesFuzz& operator=(const cEditorLinesFuzz&) = delete;

    void Run(const uint8_t* data, size_t size)
    {
        Run(data, size, [] {});
    }

    // observe() is called after the input's frames, before the world is built again (a test
    // reads the input's result there).
    template <class Observe>
    void Run(const uint8_t* data, size_t size, Observe&& observe)
    {
        std::vector<std::string> lines = SplitFuzzInput(data, size, "\n", kMaxLines);
        int scripts = 0;
        for (const std::string& line : lines)
        {
            const std::string name = CommandName(line);
            if (IsRefused(name))
            {
                return;
            }
            scripts += name == "run" || name == "runifexists" ? 1 : 0;
        }
        if (scripts > 1)
        {
            return;
        }
        const auto dataBefore = writes.DataBefore({});
        RunKeepingTheHeapLevel([&] {
            for (const std::string& line : lines)
            {
                if (!game.IsLoadPending())
                {
                    game.Execute(line.substr(0, line.find('\0')).c_str());
                }
            }
            Frame();
            Frame();
            observe();
            Restore();
        });
        writes.Check(dataBefore, "Data/Worlds");
    }

    cGame& Game() { return game; }

private:
    static void NoSleep(uint32_t) {}

    bool Running() { return game.GetState() == cGame::kStateWorldRunning && !game.IsLoadPending(); }

    void Frame()
    {
        const auto start = std::chrono::steady_clock::now();
        clock.Advance(kFrameMs);
        game.Frame();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        QORRIN_FUZZ_CHECK(took.count() < cFuzzBattle::frameLimit, "a frame took " + std::to_string(took.count()) + " s");
    }

    void StartEditing() { game.Execute("Editor/EditMode 1"); }

    // The world built again from its file, as a load builds it, with the editor's helpers and
    // edit mode on. No frame follows: the two that did were half of every input, and the next
    // input's lines find the world as the first input's did all the same.
    void Restore()
    {
        ForgetTheSaves();
        cGameWorld* world = game.GetWorld();
        cEditorModule* editor = game.GetEditor();
        editor->ClearEditorObjects();
        world->Setup();
        world->Clear();
        world->ResetFog();
        world->CreateParticleSystems();
        cInterpreter* interpreter = cInterpreter::Get();
        cModule* previous = interpreter->GetCurrentModule();
        interpreter->RunScript(cString("Worlds/") + kWorld, world);
        interpreter->SetCurrentModule(previous);
        world->SetWorldName(kWorld);
        world->Begin();
        editor->RefreshHelpers();
        StartEditing();
        cFuzzBattle::SettleTheLineParser(*interpreter);
        // The console keeps what was logged in a ring that fills up: its lines go with the input.
        game.GetConsole()->Clear();
        // The headless device records every call it is given, for tests that read them back;
        // here nothing does, and over a whole run the record would only grow.
        static_cast<cHeadlessDevice*>(cRenderer::GetDevice())->ClearCalls();
    }

    static std::string WorldFile() { return std::string("Data/Worlds/") + kWorld + ".qsc"; }

    // The editor's saves go (the world's own file as it was written first): the next input
    // builds the world it was promised, and the write check's listing of Data stays the size
    // it was, where each kept save was a new entry that libFuzzer took for a leak and looked
    // for through the whole heap.
    void ForgetTheSaves()
    {
        const std::string world = std::string(kWorld) + ".qsc";
        for (const std::string& name : cFuzzWriteWatch::ListNames("Data/Worlds"))
        {
            if (name != world)
            {
                cFuzzFolder::Remove("Data/Worlds/" + name);
            }
        }
        std::string text;
        if (!cFuzzFolder::Read(WorldFile(), text) || text != worldText)
        {
            cFuzzFolder::Write(WorldFile(), worldText);
        }
    }

    // The command's name, after any module path ("Editor/EditMode 1" is "EditMode").
    static std::string CommandName(std::string line)
    {
        line = line.substr(0, line.find('\0'));
        size_t position = line.find_first_not_of(" \t");
        if (position == std::string::npos)
        {
            return "";
        }
        size_t wordEnd = line.find_first_of(" \t", position);
        size_t slash = line.find_last_of("/\\", wordEnd == std::string::npos ? std::string::npos : wordEnd - 1);
        size_t commandStart = slash != std::string::npos && slash >= position ? slash + 1 : 0;
        cCommand command;
        command.Parse(line.data() + commandStart, int(line.size() - commandStart), "", 0, false);
        return command.GetName().GetText();
    }

    static bool IsRefused(const std::string& name)
    {
        static const char* const kRefused[] = {"quit",   "reset",    "terminate",     "screensize", "fullscreen",
                                               "hide",   "show",     "LoadWorld",     "LoadWorldSave",
                                               "LoadLevel", "LastProfile"};
        for (const char* refused : kRefused)
        {
            if (name == refused)
            {
                return true;
            }
        }
        return false;
    }

    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzWriteWatch writes;
    cFuzzFrameClock clock;
    cFakeWindowStatus window;  // in front: every frame and reset runs
    cHeadlessGameDisplay display;
    cGame game;
    std::string worldText;
};
