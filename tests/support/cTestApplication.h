#pragma once
// An application class for tests of the application root: it writes what the
// root calls on it into a trace ("InitApplication", "ShutdownApplication",
// each with " without sound" when no sound manager exists, as it always should),
// keeps the time steps UpdateApplication was given, registers one command of
// its own, "note text" (the trace gets "note text"), and runs an optional hook
// inside InitApplication. Class tag "TESTAPP".
#include <functional>
#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"

class cTestApplication : public cQorrin
{
public:
    static constexpr int kNote = 1;

    explicit cTestApplication(std::vector<std::string>& traceTarget) : trace(traceTarget)
    {
        SetName("TestApp");
        SetTag("TESTAPP");
    }
    ~cTestApplication() override
    {
        CancelJobs();
        Shutdown();
    }

    void InitApplication() override
    {
        trace.push_back("InitApplication" + NoSound());
        if (onInit)
        {
            onInit();
        }
    }
    void ShutdownApplication() override
    {
        trace.push_back("ShutdownApplication" + NoSound());
        if (onShutdown)
        {
            onShutdown();
        }
    }
    void UpdateApplication(float dt) override { updates.push_back(dt); }
    void RequestQuit() override
    {
        quitRequests++;
        cQorrin::RequestQuit();
    }
    void RegisterCommands() override
    {
        cQorrin::RegisterCommands();
        registrations++;
        GetInterpreter()->AddCommand(this, kNote, "note null");
    }
    void ExecuteCommand(const cCommand& command) override
    {
        if (command.GetId() == kNote)
        {
            trace.push_back(std::string("note ") + command.GetArg(0).GetText().GetText());
            return;
        }
        cQorrin::ExecuteCommand(command);
    }

    std::string NoSound() const { return GetSoundManager() == nullptr ? " without sound" : ""; }

    std::vector<std::string>& trace;
    std::vector<float> updates;
    std::function<void()> onInit;
    std::function<void()> onShutdown;
    int quitRequests = 0;
    int registrations = 0;
};
