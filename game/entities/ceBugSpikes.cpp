// ceBug: the spikes some classes carry on their backs. They are real projectiles, spawned once
// the reload is over and kept held (no flight, no ageing) at the spike parts of the model, each
// re-launched in place every frame so that it faces its aim point; the special attack fires
// them, and a dying carrier scatters the ones it still holds. What each class holds and how
// they leave is the table below: data, not branches.
#include "game/entities/ceBug.h"

#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "game/entities/ContentNames.h"
#include "game/entities/ceProjectile.h"

namespace
{

using eKind = ceBug::eBugKind;
using eAim = ceBug::eSpikeAim;

struct cSpikeClass
{
    eKind kinds[2];
    int slots;
    const char* parts[ceBug::kHeldSpikes];
    // Null: the spike has no mesh (the toxic heroes' bomb).
    const char* model;
    // The held position is the part's world position less (0, 0, lift).
    float lift;
    ceBug::cSpikeAim heldAim[ceBug::kHeldSpikes];
    // Held spikes only face their aim: held, they neither move nor age.
    ceBug::cSpikeShot held;
    // How a dying carrier scatters them.
    ceBug::cSpikeShot release;
};

constexpr ceBug::cSpikeAim kAbove{eAim::kAbove, 1.0f};
constexpr ceBug::cSpikeAim kFar{eAim::kFromBug, 50.0f};
constexpr float kSpikeScale = 1.5f;
// Without a part the spike sits 3 above the bug's centre (up is -z).
constexpr float kPartFallback = 3.0f;

const cSpikeClass kSpikeClasses[] = {
    {{eKind::kCaterpillar, eKind::kCaterpillar},
     4,
     {"Spike1", "Spike2", "Spike3", "Spike4", nullptr},
     ContentNames::kCaterpillarSpike,
     0.0f,
     {kAbove, kAbove, kAbove, kFar, kAbove},
     {65.0f, ceProjectile::kStraight, 3.0f, 0.0f, kAbove, 0xFFCF9F6F, true, 0.0f, 0.0f, false, 0x80000000},
     {65.0f, ceProjectile::kAirSeeker, 3.5f, 0.5f, kFar, 0xFFCF9F6F, true, 1.0f, 0.0f, false, 0x80000000}},
    {{eKind::kPoisonPillar, eKind::kPoisonPillar},
     5,
     {"spike_1", "spike_2", "spike_3", "spike_4", "spike_5"},
     ContentNames::kPoisonPillarSpike,
     1.0f,
     {kAbove, kAbove, kAbove, kAbove, kAbove},
     {65.0f, ceProjectile::kStraight, 3.0f, 0.0f, kAbove, 0xFF9F30FF, true, 0.0f, 0.0f, false, 0x80000000},
     {60.0f, ceProjectile::kAirCloud, 2.5f, 0.5f, kFar, 0xFF9F30FF, true, 1.0f, 0.0f, false, 0x406F209F}},
    {{eKind::kWaspHero, eKind::kWaspHeroTick},
     1,
     {"blow", nullptr, nullptr, nullptr, nullptr},
     ContentNames::kWaspHeroSpike,
     0.0f,
     {kFar, kFar, kFar, kFar, kFar},
     {100.0f, ceProjectile::kStraight, 5.0f, 0.0f, kFar, 0xFFFF2020, true, 0.0f, 0.0f, false, 0x80000000},
     {100.0f, ceProjectile::kAirSeeker, 4.0f, 0.0f, {eAim::kFromBug, 4.0f}, 0xFFFF2020, true, 2.0f, 0.0f, false,
      0x80000000}},
    {{eKind::kToxicHero, eKind::kToxicHeroTick},
     1,
     {"blow_2", nullptr, nullptr, nullptr, nullptr},
     nullptr,
     0.0f,
     {kAbove, kAbove, kAbove, kAbove, kAbove},
     // The held bomb keeps the burst colour its launch gave it.
     {100.0f, ceProjectile::kStraight, 5.0f, 0.0f, kAbove, 0xFF9F30FF, true, 0.0f, 0.0f, true, 0},
     {100.0f, ceProjectile::kGroundCloud, 5.0f, 0.0f, {eAim::kAhead, 15.0f}, 0xFF9F30FF, true, 1.0f, 50.0f, false,
      0x406F209F}},
};

const cSpikeClass* FindSpikeClass(eKind kind)
{
    for (const cSpikeClass& spikes : kSpikeClasses)
    {
        if (spikes.kinds[0] == kind || spikes.kinds[1] == kind)
        {
            return &spikes;
        }
    }
    return nullptr;
}

}  // namespace

bool ceBug::HoldsSpikes() const
{
    return FindSpikeClass(kind) != nullptr;
}

void ceBug::UpdateHeldSpikes(float dt)
{
    (void)dt;
    if (currentHealth > 0.0f)
    {
        KeepHeldSpikes();
    }
}

void ceBug::KeepHeldSpikes()
{
    const cSpikeClass* spikes = FindSpikeClass(kind);
    if (spikes == nullptr)
    {
        return;
    }
    const cString& sound = GetProjectileSound();
    for (int slot = 0; slot < spikes->slots; slot++)
    {
        if (heldSpikes[slot] == nullptr && reloadTimer <= 0.0f)
        {
            heldSpikes[slot] = SpawnProjectileAt(GetPosition());
            if (heldSpikes[slot] != nullptr && spikes->model != nullptr)
            {
                heldSpikes[slot]->SetModel(spikes->model, kSpikeScale);
            }
        }
        ceProjectile* spike = heldSpikes[slot];
        if (spike == nullptr)
        {
            continue;  // still reloading
        }
        const cBone* part = modelParts.Find(model, spikes->parts[slot]);
        cVector at = part != nullptr ? part->GetWorldPosition() : GetPosition() - cVector{0.0f, 0.0f, kPartFallback};
        at.z -= spikes->lift;
        spike->SetPosition(at);
        const cSpikeShot& held = spikes->held;
        // No target: the aim is an absolute point, which only turns the spike.
        spike->Launch(nullptr, this, held.speed, sound, held.kind, held.lifetime, SpikeAimPoint(spikes->heldAim[slot], at),
                      held.color, specialDamage, true, 0.0f);
        if (!held.keepsBurst)
        {
            spike->SetBurstColor(held.burst);
        }
    }
}

cVector ceBug::SpikeAimPoint(const cSpikeAim& aim, const cVector& spikePosition) const
{
    switch (aim.rule)
    {
    case eSpikeAim::kAbove:
        return spikePosition - cVector{1.0f, 0.0f, 100.0f};
    case eSpikeAim::kFromBug:
        return (spikePosition - GetPosition()) * aim.scale;
    case eSpikeAim::kAhead:
        return ((spikePosition - GetPosition()) + GetDirection() * 20.0f) * aim.scale;
    }
    return spikePosition;
}

void ceBug::FireSpike(int slot, const cSpikeShot& shot)
{
    ceProjectile* spike = heldSpikes[slot];
    if (spike == nullptr)
    {
        return;
    }
    // From here on it belongs to the world like any projectile.
    heldSpikes[slot] = nullptr;
    spike->Launch(nullptr, this, shot.speed, GetProjectileSound(), shot.kind,
                  shot.lifetime + float(slot) * shot.lifetimePerSlot, SpikeAimPoint(shot.aim, spike->GetPosition()),
                  shot.color, specialDamage, shot.held, airDistance * shot.seekScale + shot.seekAdd);
    spike->Release();
    if (!shot.keepsBurst)
    {
        spike->SetBurstColor(shot.burst);
    }
}

void ceBug::ReleaseHeldSpikes()
{
    const cSpikeClass* spikes = FindSpikeClass(kind);
    for (int slot = 0; slot < kHeldSpikes; slot++)
    {
        if (heldSpikes[slot] == nullptr)
        {
            continue;
        }
        if (spikes != nullptr)
        {
            // A dying carrier scatters what it holds; they still seek and hurt.
            FireSpike(slot, spikes->release);
        }
        else
        {
            // A class changed under its spikes: nothing to launch them with.
            heldSpikes[slot]->Kill();
            heldSpikes[slot] = nullptr;
        }
    }
}

void ceBug::KillHeldSpikes()
{
    // Mended: a carrier removed without dying (the credits, a tick's host gone home, the editor)
    // left its spikes held in the air for ever.
    for (cBodyRef<ceProjectile>& spike : heldSpikes)
    {
        if (spike != nullptr)
        {
            spike->Kill();
            spike = nullptr;
        }
    }
}
