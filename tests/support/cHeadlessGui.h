#pragma once
// What the headless GUI fixtures (the HUD's and the menu's tests, the campaign check, the
// soak) make and undo alike, around what each writes and makes between: the GUI root on the
// fake window and keyboard, the engine's parts undone in their one order, and a game context
// that answers for a real current level as the application does.
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cInterfaceObject.h"
#include "engine/platform/cKeyboardState.h"
#include "engine/platform/cWindowStatus.h"
#include "game/world/cLevel.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cHeadlessDisplay.h"

// The root as the game's frame makes it: the window and keyboard it reads, initialised, the
// mouse within the virtual screen.
inline cInterface* MakeGuiRoot(cWindowStatus& window, cKeyboardState& keyboard)
{
    cInterface* root = QNEW cInterface();
    root->SetWindowStatus(&window);
    root->SetKeyboard(&keyboard);
    root->Init();
    root->SetMouseMax(cInterfaceObject::GetVirtualWidth(), 1200);
    return root;
}

// After the root and what the fixture made went: the renderer's device and the renderer, the
// GUI's sound function, then the file system and the interpreter.
inline void StopHeadlessGui(cHeadlessDisplay& display, cFileSystem* files, cInterpreter* interpreter)
{
    display.Renderer().ReleaseDevice();
    display.Renderer().Shutdown();
    cInterface::SetSoundFunction(nullptr);
    files->Shutdown();
    delete files;
    delete interpreter;
}

// Answers as the application does for its current level (context.level, a cLevel).
class cCurrentLevelContext : public cFakeGameContext
{
public:
    eLevelType GetLevelType() const override { return Level()->GetType(); }
    cString GetLevelObjectiveHint() const override { return Level()->GetStringProperty("ObjectiveHint"); }
    bool IsCreditsRunning() const override { return Level()->IsCreditsRunning(); }
    void DamageEnemyBase(float amount) override { Level()->DamageEnemyBase(amount); }
    bool IsLevelReversed() const override { return Level()->IsReversed(); }

private:
    cLevel* Level() const { return static_cast<cLevel*>(level); }
};
