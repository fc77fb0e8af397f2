#pragma once
// A projectile (class tag "PROJECTILE"): whatever a bug throws, spits or drops. A bug spawns one
// through the battle host, places it, calls Launch with every flight and damage parameter (and
// Release when it was launched held). It then flies by itself, step by step, decides arrival by
// distance only (it keeps its contacts and reads none), deals its damage in Hit and marks itself
// for removal. Kinds: 0 straight, 1 carried, 2 air seeker, 3 air cloud, 4 ground cloud, 5 ground
// seeker, 6 web in flight, 7 web holding, 8 web leaving. It counts with the simulation step, so
// it freezes while paused. The target and owner are not owned: ForgetEntity drops each on its own
// when it goes, and a target or owner no longer alive is dropped at the next step. Never saved.
#include <cstdint>

#include "engine/graphics/cpeSimplePointEmitter.h"
#include "engine/physics/cpSphere.h"
#include "source/base/cRandom.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

class cAnimatedObject;
class cSprite;
class ceBug;

class ceProjectile : public cpSphere
{
public:
    enum eKind : int32_t
    {
        kStraight = 0,
        kCarried = 1,
        kAirSeeker = 2,
        kAirCloud = 3,
        kGroundCloud = 4,
        kGroundSeeker = 5,
        kWebFlying = 6,
        kWebHolding = 7,
        kWebLeaving = 8,
    };
    static constexpr float kRadius = 2.5f;
    static constexpr float kGrownSize = 5.0f;
    static constexpr float kWebHold = 6.0f;
    // Area hits reach 35 units.
    static constexpr float kAreaReachSquared = 1225.0f;

    ceProjectile();
    ~ceProjectile() override;

    // The sprites, the radius, "Projectiles", the "Bugs" filter, the smoke emitters; held.
    void Init() override;
    void Update(float step, float frameTime) override;
    cBody* Spawn(const cString& spawnName) override;
    void ForgetEntity(const cBody* gone) override;
    // Its references are registered, so the space need only drop its contacts.
    bool ForgetsOnlyContacts() const override { return true; }

    // target may be null; owner is the launching bug.
    void Launch(ceBug* target, ceBug* owner, float speed, const cString& hitSound, int32_t kind, float lifetime,
                const cVector& offset, uint32_t color, float damage, bool held, float seekRange);
    // Starts the flight of a held projectile, with a puff.
    void Release();
    // A mesh for spikes and bombs: made on first use as a child body, then loaded (white) at
    // that scale; a second call loads the new model in place of the first.
    void SetModel(const cString& name, float scale);
    cAnimatedObject* GetMesh() const { return mesh; }
    // Arrival: damage, sound, light, smoke, removal; nothing once marked for removal.
    void Hit();
    // x / 1000, negated in a reversed level.
    float GetPan() const;

    void SetTrailColor(uint32_t argb) { trailEmitter.SetParticleBaseColor(argb); }
    void SetBurstColor(uint32_t argb) { burstEmitter.SetParticleBaseColor(argb); }

    int32_t GetKind() const { return kind; }
    ceBug* GetTarget() const { return target; }
    ceBug* GetOwner() const { return owner; }
    float GetSpeed() const { return speed; }
    float GetDamage() const { return damage; }
    float GetHoldTimer() const { return holdTimer; }
    float GetLifetime() const { return lifetime; }
    float GetSeekRange() const { return seekRange; }
    uint32_t GetColor() const { return color; }
    bool IsHeld() const { return held; }
    float GetTargetSize() const { return targetSize; }
    const cVector& GetDestination() const { return destination; }
    const cVector& GetAimOffset() const { return aimOffset; }
    cpeSimplePointEmitter& GetTrailEmitter() { return trailEmitter; }
    cpeSimplePointEmitter& GetBurstEmitter() { return burstEmitter; }
    cSprite* GetBlobSprite() const { return blobSprite; }
    cSprite* GetGlowSprite() const { return glowSprite; }

private:
    void Grow(float dt);
    void Spin(float dt);
    void FlyStraight(float dt, const cVector& u, float length);
    void FlySeeking(float dt);
    void Seek();
    void FlyWeb(float dt, const cVector& u, float length);
    void HitArea();
    void HitSingle();
    void Burst(float speedSpread, int32_t velocityMode, int count);
    void FlashLight(float intensity, float range);
    void PlaySound(const cString& name, float volume, float pitch);
    static bool IsAlive(const ceBug* bug);

    cSprite* blobSprite = nullptr;
    cSprite* glowSprite = nullptr;
    cAnimatedObject* mesh = nullptr;  // a child body, null until SetModel
    cRandom random;
    int32_t kind = kStraight;
    float size = 0.0f;
    float targetSize = 0.0f;
    cVector launchPoint{0.0f, 0.0f, 0.0f};
    cVector destination{0.0f, 0.0f, 0.0f};
    cVector aimOffset{0.0f, 0.0f, 0.0f};
    // Registered with the bugs they name (cBodyRef.h): a bug's death tells its projectiles.
    cBodyRef<ceBug> target{this};
    cBodyRef<ceBug> owner{this};
    float speed = 0.0f;
    float lifetime = 0.0f;
    float damage = 0.0f;
    float elapsed = 0.0f;
    float holdTimer = 0.0f;
    bool held = true;
    float seekRange = 0.0f;
    int32_t ownerSide = 0;
    uint32_t color = 0;
    cString hitSound;
    cpeSimplePointEmitter trailEmitter;
    cpeSimplePointEmitter burstEmitter;
};
