/*
 * Carries a shot from launch to impact. Init builds the sprites and emitters that Launch then
 * colours, so it has to run first; a held shot waits until Release lets it go. Update hands a
 * moving shot to one of three flight methods by its kind, and each calls Hit on arrival, as Update
 * does when the lifetime runs out. Hit deals its damage to an area or to the single target, then
 * kills the projectile. Owner and target may vanish in mid-flight, so both are tested before use.
 */
#include "game/entities/ceProjectile.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cSprite.h"
#include "game/entities/GameSound.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cBugGrid.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceLight.h"
#include "source/base/FloatMath.h"

namespace
{

constexpr float kTurnRate = 3.1415927f;
constexpr float kStraightArrival = 3.0f;
constexpr float kWebArrival = 1.0f;
constexpr float kWebFreeze = 6.0f;
constexpr float kSeekerArrival = 8.0f;
constexpr float kAirSeekerArrival = 16.0f;
constexpr float kAirCloudArrival = 20.0f;
constexpr float kAreaPoison = 10.0f;
// How fast a seeker without a target lets its point sink.
constexpr float kSinkRate = 40.0f;
constexpr uint32_t kWebHoldSmoke = 0x4000C000;

// Replaces the top byte and keeps the colour: 0xFFFF80FF with alpha 0x40 becomes 0x40FF80FF. The
// alpha must lie between 0 and 255.
uint32_t WithAlpha(uint32_t argb, uint32_t alpha)
{
    return (argb & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace

ceProjectile::ceProjectile()
{
    SetTag("PROJECTILE");
    SetRadius(1.0f);
    random.state = cQorrin::GetTickCount();
}

ceProjectile::~ceProjectile()
{
    trailEmitter.ClearSystems();
    burstEmitter.ClearSystems();
}

cBody* ceProjectile::Spawn(const cString& spawnName)
{
    ceProjectile* spawned = QNEW ceProjectile();
    spawned->SetName(spawnName);
    return spawned;
}

void ceProjectile::Init()
{
    blobSprite = QNEW cSprite();
    blobSprite->SetColor(0xFFFF80FF);
    blobSprite->SetMaterialByName("SYSTEM/xblended");
    blobSprite->SetTextureByName("particles/blob_01", 0);
    blobSprite->SetSize(0.0f, 0.0f);
    glowSprite = QNEW cSprite();
    glowSprite->SetColor(0xFFFFFFFF);
    glowSprite->SetMaterialByName("SYSTEM/xblended");
    glowSprite->SetTextureByName("GUI/gizmos/glow_star_01", 0);
    glowSprite->SetSize(0.0f, 0.0f);
    targetSize = kGrownSize;
    SetRadius(kRadius);
    AddToGroup("Projectiles");
    bool filtered = false;
    // The group is added only if the filter does not name it yet.
    for (const cGroup* group : GetCollisionFilter())
    {
        filtered = filtered || (group != nullptr && group->GetName() == "Bugs");
    }
    if (!filtered)
    {
        AddCollisionGroup("Bugs");
    }
    SetKeepsContacts(true);
    // Keeps Update from moving or ageing the projectile until Launch or Release says otherwise.
    held = true;
    // Without a battle host or the smoke system the emitters stay empty, and the shot works
    // without smoke.
    if (cBattleHost* world = cBattleHost::Get())
    {
        if (cParticleSystem* smoke = world->FindParticleHolder("ps_projectilesmoke"))
        {
            trailEmitter.AddSystem(smoke);
            burstEmitter.AddSystem(smoke);
        }
    }
    // No trail while the shot waits; the flight methods set the rate once it moves.
    trailEmitter.SetRate(0.0f);
    trailEmitter.SetPosition(GetPosition(), 0.0f, cpeSimplePointEmitter::kSpreadSphere);
    trailEmitter.SetVelocity(cVector{0.0f, 0.0f, 0.0f}, 5.0f, cpeSimplePointEmitter::kSpreadSphere);
    AddModel(blobSprite);
    AddModel(glowSprite);
    cpSphere::Init();
    // A passing effect: never written to world files or saved games.
    SetNotSaveable();
}

void ceProjectile::ForgetEntity(const cBody* gone)
{
    // Each on its own: the owner may be the target of nothing, the target may outlive the owner.
    if (target.Is(gone))
    {
        target = nullptr;
    }
    if (owner.Is(gone))
    {
        owner = nullptr;
    }
    cpSphere::ForgetEntity(gone);
}

void ceProjectile::Launch(ceBug* newTarget, ceBug* newOwner, float newSpeed, const cString& newHitSound,
                          int32_t newKind, float newLifetime, const cVector& offset, uint32_t newColor,
                          float newDamage, bool newHeld, float newSeekRange)
{
    speed = newSpeed;
    kind = newKind;
    lifetime = newLifetime;
    target = newTarget;
    owner = newOwner;
    damage = newDamage;
    held = newHeld;
    seekRange = newSeekRange;
    color = newColor;
    hitSound = newHitSound;
    // Copied, because the owner may die before the shot lands and the side is still needed to
    // spare its own bugs. Without an owner it is 0.
    ownerSide = owner != nullptr ? owner->GetSide() : 0;
    elapsed = 0.0f;
    blobSprite->SetColor(color);
    trailEmitter.SetParticleBaseColor(WithAlpha(color, 0x80));
    burstEmitter.SetParticleBaseColor(WithAlpha(color, 0x40));
    launchPoint = GetPosition();
    // The offset is relative to a target but a world point without one: a target at (100, 50, 0)
    // and an offset of (0, 0, -3) give (100, 50, -3).
    destination = target != nullptr ? target->GetPosition() + offset : offset;
    aimOffset = offset;
    if (kind == kWebFlying)
    {
        // Seeding from the offset makes a web's looks repeatable: the same x gives the same size,
        // frame and direction. The conversion goes through a signed integer so that a negative
        // offset also gives a valid seed.
        random.state = static_cast<uint32_t>(TruncateToInt(offset.x * 1000.0f));
        // Between 5 and 20. This is the first draw after seeding, and the ones below depend on
        // that order.
        targetSize = 5.0f + 15.0f * random.Float(1.0f);
        blobSprite->SetTextureByName("Particles/pe_spiderweb", 0);
        blobSprite->SetColumns(2);
        // Picks one of four frames, leaving out the lowest bit of the draw.
        blobSprite->SetFrame(static_cast<int>((random.Next() >> 1) & 3u));
        // Drawn in this order into locals: C++ leaves argument order open.
        const float x = random.Float(1.0f) * 100.0f - 50.0f;
        const float y = random.Float(1.0f) * 100.0f - 50.0f;
        const float z = random.Float(1.0f) * 30.0f - 30.0f;
        SetDirection(cVector{x, y, z});
        glowSprite->SetColor(0x02FFFFFF);
    }
}

void ceProjectile::Release()
{
    // A held shot may have been moved since Launch, so the launch point is taken again where it is
    // let go.
    launchPoint = GetPosition();
    held = false;
    burstEmitter.SetPosition(GetPosition(), 3.0f, cpeSimplePointEmitter::kSpreadSphere);
    burstEmitter.SetVelocity(cVector{0.0f, 0.0f, -2.0f}, 20.0f, cpeSimplePointEmitter::kSpreadSphere);
    burstEmitter.EmitToAll(20);
}

void ceProjectile::SetModel(const cString& name, float scale)
{
    // The mesh is made on the first call and reused by later ones, so changing the model does not
    // add a second child.
    if (mesh == nullptr)
    {
        mesh = QNEW cAnimatedObject();
        mesh->SetNotSaveable();
        mesh->SetName("Mesh");
        mesh->AddToParent(this);
    }
    // Loading adds to what the object holds.
    mesh->Clear();
    mesh->LoadModel(scale, 0xFFFFFFFF, name);
}

bool ceProjectile::IsAlive(const ceBug* bug)
{
    return bug != nullptr && bug->GetHealthRatio() > 0.0f;
}

float ceProjectile::GetPan() const
{
    return GameSound::PanFromX(GetPosition().x);
}

void ceProjectile::Update(float step, float frameTime)
{
    Grow(step);
    Spin(step);
    // ForgetEntity covers bugs that are removed; this covers those that are dead but still
    // present. A shot that loses its target this way keeps its destination and flies on.
    if (!IsAlive(owner))
    {
        owner = nullptr;
    }
    if (!IsAlive(target))
    {
        target = nullptr;
    }
    const cVector d = destination - GetPosition();
    const float length = d.Length();
    // A zero distance leaves the zero vector, which avoids a division by zero and makes the shot
    // stand still for the step.
    const cVector u = d.IsZero() || length == 0.0f ? d : d * (1.0f / length);
    if (speed != 0.0f && !held && !IsDead())
    {
        // Time counts only in flight, so waiting while held does not use up the lifetime.
        elapsed += step;
        trailEmitter.SetPosition(GetPosition(), 0.0f, cpeSimplePointEmitter::kSpreadSphere);
        trailEmitter.Apply(step);
        if (elapsed > lifetime)
        {
            // Cleared before Hit, so a single-target shot that runs out of time counts as a miss
            // and harms nobody.
            target = nullptr;
            // This range test, like the ones below, relies on the numeric order of the kinds;
            // renumbering them would change which flight method is used.
            if (kind >= kAirSeeker && kind <= kGroundSeeker)
            {
                burstEmitter.SetParticleBaseColor(WithAlpha(color, 0x20));
            }
            Hit();
        }
        if (kind == kStraight)
        {
            FlyStraight(step, u, length);
        }
        else if (kind >= kAirSeeker && kind <= kGroundSeeker)
        {
            FlySeeking(step);
        }
        else if (kind >= kWebFlying && kind <= kWebLeaving)
        {
            FlyWeb(step, u, length);
        }
    }
    // Held or flying, it faces the way it headed before this step's move: a held spike turns
    // to its aim point, and a shot that passes its point does not flip round.
    if ((kind == kStraight || (kind >= kAirSeeker && kind <= kGroundSeeker)) && !u.IsZero())
    {
        SetDirection(u);
    }
    cpSphere::Update(step, frameTime);
}

void ceProjectile::Grow(float dt)
{
    if (size != targetSize)
    {
        // The same easing serves for shrinking: with a target of 0, a size of 10 and dt 0.05 the
        // next size is 9.
        size += (targetSize - size) * dt * 2.0f;
        if (blobSprite != nullptr)
        {
            blobSprite->SetSize(size, size);
        }
    }
}

void ceProjectile::Spin(float dt)
{
    if (blobSprite != nullptr)
    {
        blobSprite->AddRotation(kTurnRate * dt);
    }
    if (glowSprite != nullptr)
    {
        glowSprite->AddRotation(-kTurnRate * 0.5f * dt);
        // The glow turns the other way at half the rate, and its angle makes it pulse between one
        // and two times the blob's size.
        const float glowSize = size * (1.5f + 0.5f * std::sin(glowSprite->GetRotation()));
        glowSprite->SetSize(glowSize, glowSize);
    }
}

void ceProjectile::FlyStraight(float dt, const cVector& u, float length)
{
    // Tied to the speed, so a faster shot does not leave a thinner trail: speed 80 gives a rate of
    // 100.
    trailEmitter.SetRate(1.25f * speed);
    if (target != nullptr)
    {
        // Takes effect in the next step, since the direction used below was worked out by Update
        // from the earlier destination.
        destination = target->GetPosition() + aimOffset;
    }
    SetPosition(GetPosition() + u * speed * dt);
    // L is the distance before the move.
    if (length < kStraightArrival)
    {
        Hit();
    }
}

void ceProjectile::Seek()
{
    cInterpreter* interpreter = cInterpreter::Get();
    cGroup* bugs = interpreter != nullptr ? interpreter->GetGroup("Bugs") : nullptr;
    if (bugs == nullptr)
    {
        return;
    }
    // The two air kinds go after flying bugs; the others that come here go after bugs on the
    // ground.
    const bool wantsFlyers = kind == kAirSeeker || kind == kAirCloud;
    // Also a ceiling on the range: squared distances of 1000000 or more, 1000 units, are not
    // accepted however large the seek range is.
    float best = 1000000.0f;
    for (cModule* member : cBugGrid::NearOrAll(bugs, GetPosition(), seekRange))
    {
        if (!ceBug::IsBug(member))
        {
            continue;
        }
        ceBug* bug = static_cast<ceBug*>(member);
        if (!bug->IsAttackable() || bug->IsFlying() != wantsFlyers || bug->GetSide() == ownerSide)
        {
            continue;
        }
        const cVector to = bug->GetPosition() - GetPosition();
        const float s = Dot(to, to);
        // The grid's list is only a first sieve; the range is decided here on squares, so a seek
        // range of 50 admits values below 2500. When nothing qualifies, the present target is
        // kept.
        if (s < best && s < seekRange * seekRange)
        {
            target = bug;
            // Replaces the offset given at launch, which belonged to the first target.
            aimOffset = cVector{0.0f, 0.0f, -3.0f};
            best = s;
        }
    }
}

void ceProjectile::FlySeeking(float dt)
{
    // Asked anew in each step, so the shot changes over to a nearer bug on the way.
    Seek();
    trailEmitter.SetRate(1.25f * speed);
    if (target != nullptr)
    {
        // Mended: the body's velocity led a standing target by its next step's thrust.
        const cVector aim = target->GetPosition() + aimOffset + target->GetMovingVelocity() * 0.3f;
        // The destination trails after the aim instead of jumping to it, which bends the path: at
        // speed 50 and dt 0.05 it closes 50 * 0.05 * 0.04, a tenth of the gap. The aim leads a
        // moving target by 0.3 of its velocity.
        destination = destination + (aim - destination) * (dt * speed * 0.04f);
    }
    else
    {
        // The point keeps moving along z, so a shot without a target is drawn after it and does
        // not hover.
        destination.z += kSinkRate * dt;
    }
    const cVector d = destination - GetPosition();
    const float length = d.Length();
    const cVector u = d.IsZero() ? d : Normalized(d);
    // The step is capped at the remaining distance, so the shot cannot pass its own destination.
    SetPosition(GetPosition() + u * std::min(length, speed * dt));
    // D is the distance after the move.
    const float arrival = target != nullptr ? (target->GetPosition() + aimOffset - GetPosition()).Length() : length;
    // The radii widen by kind: 8 for ground kinds, 16 for the air seeker, 20 for the air cloud. At
    // a distance of 18 only the air cloud goes off.
    if (arrival < kSeekerArrival || ((kind == kAirSeeker || kind == kAirCloud) && arrival < kAirSeekerArrival) ||
        (kind == kAirCloud && arrival < kAirCloudArrival))
    {
        Hit();
    }
}

void ceProjectile::FlyWeb(float dt, const cVector& u, float length)
{
    if (kind == kWebFlying)
    {
        trailEmitter.SetRate(speed);
        if (target != nullptr)
        {
            destination = target->GetPosition() + aimOffset;
        }
        SetPosition(GetPosition() + u * speed * dt);
        // The length was measured before this step's move. Reaching the point does not end the
        // web; it changes to the holding kind and stays in place.
        if (length < kWebArrival)
        {
            kind = kWebHolding;
            if (target != nullptr)
            {
                // The web's damage is dealt here, at the start of the hold, together with the
                // freeze of 6.
                target->TakeDamage(damage, kWebFreeze, 0.0f, nullptr);
                holdTimer = kWebHold;
            }
        }
        return;
    }
    if (kind == kWebHolding)
    {
        trailEmitter.SetRate(5.0f);
        trailEmitter.SetVelocity(cVector{0.0f, 0.0f, -5.0f}, 10.0f, cpeSimplePointEmitter::kSpreadSphere);
        trailEmitter.SetParticleBaseColor(kWebHoldSmoke);
        holdTimer -= dt;
        if (holdTimer <= 0.0f)
        {
            kind = kWebLeaving;
            if (target != nullptr)
            {
                const cVector at = target->GetPosition();
                // Pushes the destination out to three times its distance from the target, in the
                // same direction: an offset of (0, 0, -3) becomes (0, 0, -9), and the web drifts
                // off that way.
                destination = at + (destination - at) * 3.0f;
            }
        }
        return;
    }
    trailEmitter.SetRate(5.0f);
    SetPosition(GetPosition() + u * speed * dt);
    // Grow then shrinks the web while it drifts away.
    targetSize = 0.0f;
    if (length < kStraightArrival)
    {
        // Without this, the final Hit would damage the target a second time.
        target = nullptr;
        Hit();
    }
}

void ceProjectile::Hit()
{
    // Hit can be called twice in one update, by the expired lifetime and then by the arrival test
    // of the flight method; the second call ends here, so damage is dealt once.
    if (IsDead())
    {
        return;
    }
    if (kind == kAirCloud || kind == kGroundCloud)
    {
        HitArea();
    }
    else
    {
        HitSingle();
    }
    Kill();
}

void ceProjectile::HitArea()
{
    PlaySound(hitSound, 1.0f, random.Range(0.8f, 1.3f));
    FlashLight(4.0f, 80.0f);
    cInterpreter* interpreter = cInterpreter::Get();
    cGroup* bugs = interpreter != nullptr ? interpreter->GetGroup("Bugs") : nullptr;
    if (bugs != nullptr)
    {
        // Goes by whether a bug can fly, while Seek asks whether it is flying, so an air cloud
        // also catches flyers that are on the ground.
        const bool flyers = kind == kAirCloud;
        // Copied: a victim's damage may ask the grid again.
        const std::span<cModule* const> near =
            cBugGrid::NearOrAll(bugs, GetPosition(), std::sqrt(kAreaReachSquared));
        const std::vector<cModule*> candidates(near.begin(), near.end());
        for (cModule* member : candidates)
        {
            if (!ceBug::IsBug(member))
            {
                continue;
            }
            ceBug* bug = static_cast<ceBug*>(member);
            const cVector to = bug->GetPosition() - GetPosition();
            // The reach test is negated so that a distance that is not a number is skipped as
            // well. Bugs already dead are left out, which the kill test below relies on.
            if (bug->GetSide() == ownerSide || bug->CanFly() != flyers || !(Dot(to, to) < kAreaReachSquared) ||
                !IsAlive(bug))
            {
                continue;
            }
            bug->TakeDamage(damage, 0.0f, kAreaPoison, owner);
            // The bug was alive before the damage, so being dead now means this hit killed it, and
            // the owner is credited once for each victim.
            if (owner != nullptr && !IsAlive(bug))
            {
                owner->OnKill(bug);
            }
        }
    }
    Burst(30.0f, cpeSimplePointEmitter::kSpreadSphere, 30);
    Burst(30.0f, cpeSimplePointEmitter::kSpreadCircle, 50);
    target = nullptr;
}

void ceProjectile::HitSingle()
{
    if (target == nullptr)
    {
        // A miss is heard only from shots with the anti-air hit sound and from ground seekers;
        // others end without a sound.
        if (hitSound == "sfx/attack_antiairhit" || kind == kGroundSeeker)
        {
            PlaySound("sfx/attack_antiairmiss", 0.6f, 1.0f);
        }
    }
    else
    {
        if (IsAlive(target))
        {
            target->TakeDamage(damage, 0.0f, 0.0f, nullptr);
        }
        if (!IsAlive(target) && owner != nullptr)
        {
            // The target is still needed here, so its link is cleared only after the owner has
            // been told.
            owner->OnKill(target);
        }
        target = nullptr;
        PlaySound(hitSound, 1.0f, random.Range(0.8f, 1.3f));
        FlashLight(3.0f, 50.0f);
    }
    // A web that has drifted off fades out without a burst.
    if (kind != kWebLeaving)
    {
        Burst(30.0f, cpeSimplePointEmitter::kSpreadSphere, 40);
    }
}

void ceProjectile::Burst(float speedSpread, int32_t velocityMode, int count)
{
    burstEmitter.SetPosition(GetPosition(), 3.0f, cpeSimplePointEmitter::kSpreadSphere);
    burstEmitter.SetVelocity(cVector{0.0f, 0.0f, -2.0f}, speedSpread, velocityMode);
    burstEmitter.EmitToAll(count);
}

void ceProjectile::FlashLight(float intensity, float range)
{
    cBattleHost* world = cBattleHost::Get();
    // One light, found by name, serves all projectiles: a later hit moves it away from an earlier
    // one. If it is absent or has another tag, the hit simply has no flash.
    cBody* found = world != nullptr ? world->FindEntity("ProjectileLight") : nullptr;
    if (found != nullptr && found->GetTag().Equals("LIGHT"))
    {
        auto* light = static_cast<ceLight*>(found);
        light->SetPosition(GetPosition());
        light->Flash(color, intensity, range, 0.3f);
    }
}

void ceProjectile::PlaySound(const cString& name, float volume, float pitch)
{
    // An empty name means a silent shot, so nothing is asked of the sound system.
    if (!name.IsEmpty())
    {
        GameSound::PlayWorld(name, volume, GetPan(), pitch);
    }
}
