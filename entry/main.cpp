// Entry point of Mandibo: checks for its data folder and a display, makes the
// one application object, installs the display, starts the engine, interleaves
// window messages with main-loop ticks and shuts the engine down.
#include <SDL.h>

#include "engine/core/cConsole.h"
#include "engine/core/cQorrin.h"
#include "engine/platform/cFramePacer.h"
#include "engine/platform/cMessagePump.h"
#include "entry/WindowProc.h"
#include "entry/cEngineDisplay.h"
#include "entry/cStartCheck.h"
#include "game/app/cGame.h"
#include "game/editor/cEditor.h"

int main(int, char**)
{
    // Events only: the screen brings up video when it makes the window. SDL
    // turns SIGINT and SIGTERM into a close request, so they end the run cleanly.
    bool events = SDL_Init(SDL_INIT_EVENTS) == 0;
    // Without its data or a display the game would show a black screen or run unseen.
    if (!cStartCheck::Passes())
    {
        if (events)
        {
            SDL_Quit();
        }
        return cStartCheck::kExitCode;
    }
    // A player who starts the game from a terminal sees its log there too.
    cConsole::SetEchoStream(stderr);

    // Outlives the game: the game's shutdown destroys the display through it.
    cEngineDisplay display;
    cGame* game = QNEW cGame();
    game->SetDisplay(&display);
    game->SetEditorFactory(&cEditor::Create);
    game->Start();

    cMessagePump pump;
    pump.AddSource(game->GetInstanceSource());
    pump.AddSource(game->GetEditorSource());

    // Never waits for messages: between them it ticks once a frame, paced by the display's
    // vertical sync, or where the driver offers none by the pacer (the intro and the menu
    // otherwise drew as fast as they could, on every core).
    cFramePacer pacer;
    cWindowMessage message;
    for (;;)
    {
        if (pump.Peek(message))
        {
            WindowProc(message);
            continue;
        }
        if (game->Frame())
        {
            break;
        }
        pacer.EndFrame(cFramePacer::IsNeeded(SDL_GetCurrentVideoDriver(), SDL_GL_GetSwapInterval()));
    }

    pump.RemoveSource(game->GetEditorSource());
    pump.RemoveSource(game->GetInstanceSource());
    game->Shutdown();
    delete game;
    if (events)
    {
        SDL_Quit();
    }
    // No WM_QUIT carries an exit code here.
    return 0;
}
