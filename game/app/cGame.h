#pragma once
// The game's application object: the one cQorrin of the program, a module
// named "Game" with class tag "GAME", under which the engine's and the game's
// script commands are registered. The entry point makes it before the engine
// starts and deletes it after the shutdown; everything else reaches it through
// cQorrin::Get(). This is its first form: it registers the game's commands,
// asks to quit in two steps and runs the start script; the world, the menu,
// the loading screen, the editor module, the levels, profiles and high scores
// come later and hang from the same operations.
#include <cstdint>

#include "engine/core/cQorrin.h"

class cGame : public cQorrin
{
public:
    // Game command ids, beside the engine's 101 to 109.
    enum eGameCommand
    {
        kLoadWorld = 0,
        kLoadWorldSave = 1,
        kSaveWorld = 2,
        kLoadLevel = 3,
        kLastProfile = 4,
        kHighScore = 5
    };

    // Top-level states.
    enum eGameState
    {
        kStateStart = 0,
        kStateWorldRunning = 1,
        kStateLoading = 3,
        kStateQuitting = 4
    };

    static constexpr const char* kInitScript = "scripts/init";
    static constexpr const char* kInitEditorScript = "scripts/initeditor";

    cGame();
    ~cGame() override;

    void InitApplication() override;
    void ShutdownApplication() override;
    void UpdateApplication(float dt) override;
    void RequestQuit() override;
    void RegisterCommands() override;
    void ExecuteCommand(const cCommand& command) override;
    void DoJob(cJob* job) override;

    int32_t GetState() const { return currentState; }

private:
    int32_t currentState = kStateStart;
    int32_t requestedState = kStateStart;
};
