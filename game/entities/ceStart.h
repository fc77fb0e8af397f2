#pragma once
// A start gate (class tag "START"): a waypoint that belongs to a side and has a lane number.
// Bugs are launched from it; it glows for two seconds after each launch (and refuses the
// player's launches meanwhile) and smokes for ten seconds after enemy bugs reach it or its
// side's hive falls. The effects aim along the gate's first link; a gate without one shows
// none and never waits or burns. Both timers count with the frame's real time. The world's
// begin hands the two emitters their particle systems; before that they emit into nothing.
#include <cstdint>

#include "engine/graphics/cpeSimplePointEmitter.h"
#include "game/entities/ceWayPoint.h"

class ceStart : public ceWayPoint
{
public:
    static constexpr int kSideID = 24;
    static constexpr int kIndex = 25;
    static constexpr float kLaunchWait = 2.0f;
    static constexpr float kBurning = 10.0f;
    // "Save_Gate", a saved game's running timers; the body's two commands keep ids 0 and 1.
    static constexpr int kSaveGate = 2;

    // Tag "START", side 0, lane 0, free.
    ceStart();

    void UpdateProperty(cProperty& property) override;
    // SideID is swapped in a reversed level unless the level is a saved game (saved after the
    // swap); a side outside 0 and 1 is kept for the world to refuse.
    void CommitProperty(cProperty& property) override;
    // Joins "Starts", then the waypoint's groups.
    void Init() override;
    void Update(float step, float frameTime) override;
    cBody* Spawn(const cString& spawnName) override;
    void ExecuteCommand(const cCommand& command) override;
    // The waypoint's lines, then "Save_Gate" while a timer runs (so an edited world, whose gates
    // stand, is written as before).
    cString Save(const cString& indent, bool recursive) override;

    // A bug leaves the gate: glow, and wait two seconds.
    void Launch();
    // Enemy bugs reached the gate or the hive fell: a smoke burst, then ten seconds of smoke.
    void SetBurning();
    bool IsWaiting() const { return launchWait != 0.0f; }
    bool IsBurning() const { return burning != 0.0f; }

    int32_t GetSideID() const { return side; }
    int32_t GetIndex() const { return index; }
    cpeSimplePointEmitter& GetGlowEmitter() { return glowEmitter; }
    cpeSimplePointEmitter& GetSmokeEmitter() { return smokeEmitter; }
    float GetLaunchWait() const { return launchWait; }
    float GetBurningTime() const { return burning; }
    // Side-0 bugs that reached the gate since it last stopped burning (raised by the bugs).
    int32_t GetHitCount() const { return hitCount; }
    void AddHit() { hitCount++; }

private:
    void RegisterCommands();
    // A saved game's gate goes on glowing, smoking and counting as it stood.
    void RestoreTimers(float wait, float burn, int32_t hits);
    // The effect point and the unit direction towards the first link; false without a link.
    bool GetEffectAim(cVector& point, cVector& direction) const;

    int32_t side = 0;
    int32_t index = 0;
    cpeSimplePointEmitter glowEmitter;
    cpeSimplePointEmitter smokeEmitter;
    float launchWait = 0.0f;
    float burning = 0.0f;
    int32_t hitCount = 0;
};
