#pragma once
// What the entities and the battle world may ask of the application. They sit
// below the application in the library layers, so they reach it only through
// this interface: the application object implements it as a second base and
// is installed from its construction; tests install a fake
// (tests/support/cFakeGameContext.h). The newest living context is the one
// installed; when it goes, the one it replaced comes back. Get() is null
// without one. Main thread, except that a
// world load on the job thread may read the level and the flags.
#include <cstdint>

#include "game/entities/LevelType.h"
#include "game/entities/cInstalled.h"

#include "source/base/cSearchableList.h"
#include "source/base/cString.h"

class cModule;
class ceBugInfo;

class cGameContext : public cInstalled<cGameContext>
{
public:
    // The top-level states (2 is never used). Every library compares GetState() with these.
    enum eGameState : int32_t
    {
        kStateStart = 0,
        kStateWorldRunning = 1,
        kStateLoading = 3,
        kStateQuitting = 4
    };
    // The menu page ShowMenuPage is asked for: the results, after a hero is chosen. The menu's
    // own page table (cMenuInterface.h) checks that it agrees.
    static constexpr int kMenuResultsPage = 9;

    // Two players on one machine.
    virtual bool IsTwoPlayer() const = 0;
    // The names of the bug types the profile in slot 0 or 1 has unlocked; an empty
    // list when that slot holds no profile.
    virtual const cSearchableList& GetUnlockedBugs(int slot) const = 0;
    // The current level as a module (its "Type", "IsReversed" and the other level
    // properties), or null before the first level.
    virtual cModule* GetLevelModule() const = 0;
    // The current level swaps the two sides (false without a level).
    virtual bool IsLevelReversed() const = 0;
    // The current level was read back from a saved game (false without a level).
    virtual bool IsLevelSavedGame() const = 0;
    // The top-level state (eGameState).
    virtual int32_t GetState() const = 0;
    // A load is requested, queued or running: results and saves wait for its end.
    virtual bool IsLoadPending() const = 0;
    // The current level is the main menu's background battle (keep it quiet).
    virtual bool IsMenuLevel() const = 0;
    // The current level runs in menu mode (its "menumode" command); false without a level.
    virtual bool IsLevelMenuMode() const = 0;
    // The application's card of that exact type name, or null.
    virtual ceBugInfo* FindBugInfo(const cString& name) const = 0;
    // The application's half of the medal rule: single play in a running world
    // outside a menu level (the HUD adds its own screen state).
    virtual bool CanAwardMedal() const = 0;

    // The current level's values and calls the battle rules use; without a level
    // the texts are empty, the flags false and the calls do nothing.
    // Its "Type" as the level read it (kNone without a level).
    virtual eLevelType GetLevelType() const = 0;
    // Its "ObjectiveHint" text id.
    virtual cString GetLevelObjectiveHint() const = 0;
    // The credits sequence runs.
    virtual bool IsCreditsRunning() const = 0;
    // The level's enemy-base counter drops by amount (a bug reached the enemy hive
    // in a battle without a second player).
    virtual void DamageEnemyBase(float amount) = 0;
    // The HUD's reach into the profiles and the menu.
    // The "PlayerName" of the profile in slot 0 or 1; empty when the slot holds none.
    virtual cString GetPlayerName(int slot) const = 0;
    // The profile in slot 0 unlocks the bug type; nothing when the slot holds none.
    virtual void UnlockBugInFirstProfile(const cString& name) = 0;
    // The main menu switches to that page.
    virtual void ShowMenuPage(int page) = 0;

    // For the ticks.
    // The current level's credits sequence begins (its credits timer starts); nothing without
    // a level.
    virtual void StartCredits() = 0;
};
