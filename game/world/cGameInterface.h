#pragma once
// The in-battle HUD (class tag "GAMEINTERFACE"): one full-screen widget that the battle world
// makes in its constructor, makes itself the listener of (id 0), keeps suspended until a battle
// shows and deletes at its teardown. Everything else reaches it through the world. This is its
// first form, with only what the world calls: the screen state and its switch, the reset between
// worlds, the medal flags, the cinematic slide, the mission's end, the event operation the world
// passes unhandled events to and the forgetting of a removed entity. The world writes the hover
// tooltip into the widget's own hint line 0. The widgets, the screen machine, the mission rules
// and the display come with the HUD's own code.
#include <cstdint>

#include "engine/gui/cEventHandler.h"
#include "engine/gui/cInterfaceObject.h"
#include "source/base/cString.h"

class ceBugInfo;

class cGameInterface : public cInterfaceObject, public cEventHandler
{
public:
    static constexpr int kMedalCount = 10;

    // Screen states.
    enum eScreen : int32_t
    {
        kScreenIdle = 0,
        kScreenIntro = 1,
        kScreenLevelTitle = 2,
        kScreenObjective = 3,
        kScreenBattle = 4,
        kScreenChoiceArriving = 5,
        kScreenChoice = 6,
        kScreenResultDone = 7,
        kScreenResultShown = 8
    };

    // Tag "GAMEINTERFACE", name and kind "GameInterface", priority 10, takes the mouse.
    cGameInterface();
    // Reset first.
    ~cGameInterface() override;

    // Events the world did not handle itself (listener id 0).
    void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c) override;

    // State 0, medal flags cleared (between worlds and at the end).
    void Reset();
    void SetScreen(int32_t state);
    int32_t GetScreenState() const { return screenState; }

    // Medals of this battle.
    bool IsMedalWon(int32_t medal) const;
    // The won flag alone, no popup.
    void SetMedalWon(int32_t medal);
    // Won, with its popup once the HUD shows popups.
    void AwardMedal(int32_t medal);

    // The letterbox slide while the camera follows a bug.
    void SetCinematic(bool on) { slidOut = on; }
    bool IsSlidOut() const { return slidOut; }

    // The mission ends with that reason text (a text id).
    void ShowVictory(const cString& reason);
    void ShowDefeat(const cString& reason);
    bool IsWon() const { return won; }

    // --- For saved games (stand-ins until the HUD's slots and medal popups land) ---
    static constexpr int kSlotCount = 8;
    // The bug type card in slot i, null for an empty slot.
    ceBugInfo* GetSlotCard(int) const { return nullptr; }
    // What a saved game writes for medal i: 2 shown, 1 won in this battle, else 0.
    int32_t GetMedalSaveState(int32_t medal) const { return IsMedalWon(medal) ? 1 : 0; }
    // --- end of saved games ---

private:
    static bool IsMedal(int32_t medal) { return medal >= 0 && medal < kMedalCount; }

    int32_t screenState = kScreenIdle;
    bool medalWon[kMedalCount] = {};
    bool slidOut = false;
    bool won = false;
};
