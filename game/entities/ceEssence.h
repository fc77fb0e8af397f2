#pragma once
// An essence orb (class tag "ESSENCE"): the glowing orb a fallen enemy bug leaves for the
// player. Purely visual: the essence point is credited by the dying bug when it spawns the orb,
// and nothing catches it. A movable sphere of radius 7 in group "Essences" without mass (so the
// physics step skips its contacts and it pushes nothing), never saved. It grows in, spins and pulses; sent, it glides straight to its destination in 3
// seconds while fading out and is removed on arrival. It counts with the simulation step only,
// so it stands still while the game is paused.
#include <cstdint>

#include "engine/physics/cpSphere.h"
#include "source/base/cRandom.h"
#include "source/base/cVector.h"

class cSprite;

class ceEssence : public cpSphere
{
public:
    static constexpr float kRadius = 7.0f;
    static constexpr float kGrownSize = 10.0f;
    static constexpr float kFlightDuration = 3.0f;
    static constexpr uint32_t kCoreColor = 0x00FFFFFF;
    static constexpr uint32_t kGlowColor = 0x00C0C0FF;

    ceEssence();

    // The sprites, the radius and the group "Essences".
    void Init() override;
    void Update(float step, float frameTime) override;
    cBody* Spawn(const cString& spawnName) override;

    // A straight flight of 3 seconds from where the orb is now.
    void SendTo(const cVector& destination);

    bool IsFlying() const { return flightDuration != 0.0f; }
    float GetSize() const { return size; }
    const cVector& GetDestination() const { return destination; }
    cSprite* GetCoreSprite() const { return coreSprite; }
    cSprite* GetGlowSprite() const { return glowSprite; }

private:
    void Grow(float dt);
    void Spin(float dt);
    void Fly(float dt);

    cSprite* coreSprite = nullptr;
    cSprite* glowSprite = nullptr;
    float size = 0.0f;
    float targetSize = 0.0f;
    cVector start{0.0f, 0.0f, 0.0f};
    cVector destination{0.0f, 0.0f, 0.0f};
    float flightDuration = 0.0f;
    float flightTime = 0.0f;
    cRandom random;
};
