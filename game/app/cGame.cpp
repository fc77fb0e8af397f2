#include "game/app/cGame.h"

#include "engine/core/cInterpreter.h"
#include "engine/core/cJob.h"

namespace
{
// Registered in this order after the engine's; ExecuteCommand's switch follows it.
constexpr cInterpreter::cPrototype kGameCommands[] = {
    {cGame::kLoadWorld, "LoadWorld default"},
    {cGame::kLoadWorldSave, "LoadWorldSave default"},
    {cGame::kSaveWorld, "SaveWorld default"},
    {cGame::kLoadLevel, "LoadLevel default"},
    {cGame::kLastProfile, "LastProfile null"},
    {cGame::kHighScore, "HighScore null null 0"},
};
}  // namespace

cGame::cGame()
{
    SetName("Game");
    SetTag("GAME");
    SetApplicationName("Mandibo");
}

cGame::~cGame()
{
    // DoJob will use the game's own members: no job may run past them.
    CancelJobs();
    // Runs our ShutdownApplication while we still are a cGame.
    Shutdown();
}

void cGame::InitApplication()
{
    // The loading screen, the battle world, the main menu, the editor module
    // and the lists of bug types, levels and profiles are made here once they exist.
    cInterpreter* interpreter = GetInterpreter();
    if (interpreter != nullptr)
    {
        interpreter->RunScript(IsEditorRunning() ? kInitEditorScript : kInitScript, nullptr);
    }
}

void cGame::ShutdownApplication()
{
    // Everything InitApplication makes goes here.
}

void cGame::UpdateApplication(float)
{
    // The closing state ends the program at the next tick.
    if (requestedState == kStateQuitting)
    {
        currentState = kStateQuitting;
        SetQuit();
    }
}

void cGame::RequestQuit()
{
    // A second request while closing ends the program at once.
    if (currentState == kStateQuitting || requestedState == kStateQuitting)
    {
        SetQuit();
        return;
    }
    requestedState = kStateQuitting;
}

void cGame::RegisterCommands()
{
    cQorrin::RegisterCommands();
    cInterpreter* interpreter = GetInterpreter();
    if (interpreter == nullptr)
    {
        return;
    }
    interpreter->AddCommands(this, kGameCommands);
}

void cGame::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kLoadWorld:
    case kLoadWorldSave:
    case kSaveWorld:
    case kLoadLevel:
    case kLastProfile:
    case kHighScore:
        // The world, level, saved-game, profile and high-score code comes with
        // the game's own modules; until then the commands are known and do nothing.
        break;
    default:
        cQorrin::ExecuteCommand(command);
        break;
    }
}

void cGame::DoJob(cJob*)
{
    // Job 0 loads a world, job 1 a saved world; both come with the world.
}
