#pragma once
// What the entities ask of the battle world. The world sits above the entities in the library
// layers, so they reach it only through this interface: the battle world implements it and is
// installed while it lives; tests install a fake (tests/support/cBattleFixture.h). The newest
// living host is the one installed; when it goes, the one it replaced comes back. Get() is null
// without one (an entity outside a battle, such as an application card, asks nothing). Main
// thread only: a bug's class load on the job thread reaches the host's class-load inbox through
// the pointer it took on the main thread, never through Get().
//
// Players are addressed by index: 0 is Player0 (side 0, the keyboard player in two-player play),
// 1 the second player (side 1), which exists only in two-player play. A call for a player that
// does not exist does nothing and reads 0.
#include <cstdint>

#include "game/entities/cInstalled.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

class cBody;
class cClassLoadInbox;
class cParticleSystem;
class ceBug;
class ceCamera;
class ceStart;

class cBattleHost : public cInstalled<cBattleHost>
{
public:
    // The HUD's battle screen state (cGameInterface::kScreenBattle, which sits above).
    static constexpr int32_t kHudBattle = 4;

    // A player's battle counters, read and written by index.
    enum class ePlayerCounter : int32_t
    {
        kNectar = 0,            // NectarCount: what the player can spend
        kEssence,               // EssenceCount
        kTotalBattlesWon,       // kills
        kAirBattlesWon,         // kills of flyers by flyers
        kBombed,                // kills of walkers by flyers
        kWinsInRow,             // kills since the side last lost a bug
        kReachedWithoutBattle,  // bugs that reached the enemy hive without a fight
        kBugsCreated,
        kBugsLost,
        kCount
    };

    // --- HUD ---
    // The HUD's screen state, or -1 when the world has no HUD.
    virtual int32_t GetHudState() const = 0;
    // Whether the medal was won in this battle.
    virtual bool IsMedalWon(int32_t medal) const = 0;
    // Sets the medal's won flag without any popup.
    virtual void SetMedalWon(int32_t medal) = 0;
    // The HUD's medal award (0-9): it decides itself whether the medal can still be won.
    virtual void AwardMedal(int32_t medal) = 0;
    // Ends the mission in a victory with that (translated) reason text.
    virtual void ShowVictory(const cString& reason) = 0;
    // The pause menu's save-and-quit button goes: the mission can no longer be saved.
    virtual void HideSaveQuitButton() = 0;

    // --- Entities ---
    // A new child entity of that class tag and name, initialised, or null.
    virtual cBody* SpawnEntity(const cString& name, const cString& classTag) = 0;
    // A bug of that class leaves the side's gate of that index (the world's bug launcher), or null.
    virtual ceBug* LaunchBug(const cString& bugClass, int32_t side, int32_t gateIndex, bool captive,
                             bool immediate) = 0;
    // The world's direct child of exactly that name, or null.
    virtual cBody* FindEntity(const cString& name) const = 0;
    // The bug the camera follows, or null for none.
    virtual void SetFollowedBug(ceBug* bug) = 0;
    // Where deferred bug class loads wait for the main thread, or null when the host has none
    // (a bug then loads its class at once).
    virtual cClassLoadInbox* GetClassLoadInbox() = 0;

    // --- Map and effects ---
    // The height flyers keep above the ground (a positive number; flyers sit at z = -height).
    virtual float GetFlyHeight() const = 0;
    // The battlefield's centre and extent (the world's Offset, Width and Height).
    virtual cVector GetOffset() const = 0;
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    // The dust colour of walkers' trails (ARGB), 0 for no dust.
    virtual uint32_t GetDustColor() const = 0;
    // The particle system held by the particle holder of that name, or null.
    virtual cParticleSystem* FindParticleHolder(const cString& name) const = 0;
    // The world's camera, or null.
    virtual ceCamera* GetCamera() const = 0;
    // The explosion light flashes at the position; nothing without one.
    virtual void FlashLight(const cVector& position, uint32_t color, float intensity, float range,
                            float duration) = 0;

    // --- Players ---
    virtual bool HasPlayer(int32_t player) const = 0;
    virtual int32_t GetPlayerCounter(int32_t player, ePlayerCounter counter) const = 0;
    virtual void SetPlayerCounter(int32_t player, ePlayerCounter counter, int32_t value) = 0;
    // Adds amount and returns the new value (0 without the player).
    virtual int32_t AddPlayerCounter(int32_t player, ePlayerCounter counter, int32_t amount) = 0;
    // The player's collected-nectar total grows (and its nectar medal is tested).
    virtual void AddCollectedNectar(int32_t player, int32_t amount) = 0;
    // The player's hive loses health, never below 0.
    virtual void DamageHive(int32_t player, float amount) = 0;

    // --- Start gates ---
    // An enemy bug reached the gate: it starts burning.
    virtual void BurnGate(ceStart& gate) = 0;
    // One more side-0 bug reached the gate; returns the gate's count of such hits.
    virtual int32_t CountGateHit(ceStart& gate) = 0;
};
