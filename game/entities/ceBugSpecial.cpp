// ceBug: state 7, the special attacks, limited by the reload timer. Caterpillars fire the spikes
// on their backs at moments of their special animation, the wasp heroes shoot their spike, the
// toxic heroes lob their bomb, and the bomber bee drops bombs on the strongest walker below.
// Moments are crossed when previous time < moment <= current time.
#include "game/entities/ceBug.h"

#include "engine/graphics/cAnimatedObject.h"
#include "game/entities/ceProjectile.h"

namespace
{

using eKind = ceBug::eBugKind;
using eAim = ceBug::eSpikeAim;

// Slot i of the bug's held spikes is fired at moments[i], so the order of the moments is the order
// of the slots. Only the first count moments are read: the caterpillar has 4, and its fifth, 0.0,
// is filler. A count above kHeldSpikes would read past the array.
struct cVolley
{
    eKind kind;
    int count;
    float moments[ceBug::kHeldSpikes];
    ceBug::cSpikeShot shot;
};

const cVolley kVolleys[] = {
    {eKind::kCaterpillar,
     4,
     {0.5f, 0.7f, 0.9f, 1.1f, 0.0f},
     {60.0f, ceProjectile::kAirSeeker, 3.0f, 0.5f, {eAim::kFromBug, 50.0f}, 0xFFCF9F6F, true, 1.0f, 0.0f, false,
      0x80000000}},
    {eKind::kPoisonPillar,
     5,
     {2.0f, 2.33f, 2.67f, 3.0f, 3.6f},
     {60.0f, ceProjectile::kAirCloud, 3.0f, 0.5f, {eAim::kFromBug, 50.0f}, 0xFF9F30FF, true, 1.0f, 0.0f, false,
      0x406F209F}},
};

// The wasp hero turns away from a flyer and shoots back over its shoulder (slot 3), or closes
// on a walker at half speed and shoots ahead (slot 2).
constexpr float kWaspAirMoment = 3.0f;
constexpr float kWaspGroundMoment = 4.1f;
constexpr ceBug::cSpikeShot kWaspAirShot{100.0f, ceProjectile::kAirSeeker, 4.0f, 0.0f, {eAim::kFromBug, 4.0f},
                                         0xFFFF2020, false, 2.0f, 0.0f, false, 0x80000000};
constexpr ceBug::cSpikeShot kWaspGroundShot{100.0f, ceProjectile::kGroundSeeker, 3.0f, 0.0f, {eAim::kFromBug, 2.0f},
                                            0xFFFF2020, false, 2.0f, 0.0f, false, 0x80000000};

constexpr float kBombMoment = 1.0f;
constexpr ceBug::cSpikeShot kToxicBomb{100.0f, ceProjectile::kGroundCloud, 5.0f, 0.0f, {eAim::kAhead, 15.0f},
                                       0xFF9F30FF, true, 1.0f, 50.0f, false, 0x406F209F};

constexpr float kBomberSpeed = 40.0f;
constexpr float kBomberLifetime = 60.0f;
constexpr uint32_t kBomberColor = 0xFFFF8000;
constexpr uint32_t kBomberBurst = 0x80CF6000;

// Gives null for a kind without a volley, which the caller must test. The result points into the
// constant table, so it stays valid and nobody frees it.
const cVolley* FindVolley(eKind kind)
{
    for (const cVolley& volley : kVolleys)
    {
        if (volley.kind == kind)
        {
            return &volley;
        }
    }
    return nullptr;
}

cVector NormalizedOrZero(const cVector& v)
{
    // A bug exactly at its target's position gives a zero difference, which has no direction; it
    // is passed through as zero and never reaches Normalized.
    return v.IsZero() ? v : Normalized(v);
}

}  // namespace

// The step length is not used: the attacks are timed by moments of the playing animation. The flag
// and the steered mode are set before the switch, so they apply even to a kind that has no attack
// here.
void ceBug::StepSpecial(float dt)
{
    (void)dt;
    hadConflict = true;
    SetActiveMode(kModeSteered);
    switch (kind)
    {
    case eBugKind::kCaterpillar:
    case eBugKind::kPoisonPillar:
        StepSpikeVolley();
        break;
    case eBugKind::kWaspHero:
    case eBugKind::kWaspHeroTick:
        StepWaspHeroShot();
        break;
    case eBugKind::kToxicHero:
    case eBugKind::kToxicHeroTick:
        StepToxicBomb();
        break;
    case eBugKind::kBomberBee:
        StepBombing();
        break;
    default:
        // Any other class stays until something else changes its state.
        break;
    }
}

void ceBug::StepSpikeVolley()
{
    const cVolley* volley = FindVolley(kind);
    SetTargetSpeed(0.0f);
    if (volley == nullptr || !StartAttackAnimation(kSlotSpecialAttack))
    {
        return;
    }
    // Each slot is tested on its own, so one long step can fire several spikes: a caterpillar step
    // from 0.4 to 0.95 crosses 0.5, 0.7 and 0.9 and fires slots 0, 1 and 2. An empty slot passes
    // its moment without shot, sound or reload.
    for (int slot = 0; slot < volley->count; slot++)
    {
        if (heldSpikes[slot] == nullptr || !CrossedHitFrame(volley->moments[slot]))
        {
            continue;
        }
        FireSpike(slot, volley->shot);
        PlayAttackSound(kAttackBSfx, 0.6f);
        // Set again for every spike, so the reload counts from the last one fired; a volley with
        // all its slots empty leaves the timer as it was.
        reloadTimer = reload;
    }
    // Tested after the shots, so the step in which the animation completes its loop can still fire
    // before the pause.
    if (model->GetLoopCount() != 0)
    {
        AttackPause();
    }
}

void ceBug::StepWaspHeroShot()
{
    ceBug* t = FindTarget(0.0f, 0.0f, 0.0f, airDistance);
    // This only picks the animation to start. Once either slot is playing, that slot decides the
    // movement and the shot, even if the target found in a later step is of the other sort. With
    // no target the air attack is started.
    const int wanted = t == nullptr || t->CanFly() ? kSlotSpecialAttack : kSlotNormalAttack;
    if (model == nullptr)
    {
        return;
    }
    const int playing = model->GetAnimation();
    if (playing != kSlotNormalAttack && playing != kSlotSpecialAttack)
    {
        model->PlayAnimation(wanted, 0.5f);
        model->SetAnimationSpeed(wanted, attackSpeed);
        // The shot moments are first tested in the next step, when one of the two attack slots is
        // already playing.
        return;
    }
    if (t != nullptr)
    {
        const cVector toT = t->GetPosition() - GetPosition();
        if (playing == kSlotSpecialAttack)
        {
            SetTargetDirection(NormalizedOrZero(-toT));
            SetTargetSpeed(speed);
        }
        else
        {
            // The height difference is dropped so that the approach to a walker stays level, while
            // the retreat from a flyer above uses the full direction, height included.
            SetTargetDirection(NormalizedOrZero(cVector{toT.x, toT.y, 0.0f}));
            SetTargetSpeed(speed * 0.5f);
        }
    }
    // Each moment counts only in its own slot, so at most one of the two is true: passing 3.0 in
    // the ground animation fires nothing, and its shot waits for 4.1.
    const bool air = playing == kSlotSpecialAttack && CrossedHitFrame(kWaspAirMoment);
    const bool ground = playing == kSlotNormalAttack && CrossedHitFrame(kWaspGroundMoment);
    if (air || ground)
    {
        if (heldSpikes[0] != nullptr)
        {
            FireSpike(0, air ? kWaspAirShot : kWaspGroundShot);
            PlayAttackSound(kAttackBSfx, 0.6f);
        }
        // The reload restarts even when the slot was empty.
        reloadTimer = reload;
    }
    if (model->GetLoopCount() != 0)
    {
        AttackPause();
    }
}

void ceBug::StepToxicBomb()
{
    SetTargetSpeed(0.0f);
    if (!StartAttackAnimation(kSlotSpecialAttack))
    {
        return;
    }
    if (CrossedHitFrame(kBombMoment))
    {
        if (heldSpikes[0] != nullptr)
        {
            FireSpike(0, kToxicBomb);
            PlayAttackSound(kAttackBSfx, 0.6f);
        }
        // As with the wasp hero, the timer restarts at the moment itself, whether or not slot 0
        // held a bomb.
        reloadTimer = reload;
    }
    if (model->GetLoopCount() != 0)
    {
        AttackPause();
    }
}

void ceBug::StepBombing()
{
    SetTargetSpeed(speed * 0.5f);
    ceBug* s = FindStrongestGroundEnemy(airDistance);
    if (s != nullptr && s->CanGather())
    {
        // Gatherers are not worth a bomb.
        s = nullptr;
    }
    if (s == nullptr)
    {
        // The rest of the step still runs without a target: the animation is started or carried
        // on, and the null test in the loop below keeps a bomb from being dropped.
        nextState = bs_move;
    }
    else
    {
        // The target's own height, not the difference.
        const cVector position = GetPosition();
        const cVector victim = s->GetPosition();
        SetTargetDirection(NormalizedOrZero(cVector{victim.x - position.x, victim.y - position.y, victim.z}));
    }
    if (!StartAttackAnimation(kSlotSpecialAttack))
    {
        return;
    }
    // Every hit moment crossed in this step drops its own bomb, so one pass of the animation can
    // release several. The target is looked up anew each step and must still be attackable at the
    // moment of the drop.
    for (float h : attackHitFrame)
    {
        if (CrossedHitFrame(h) && s != nullptr && s->IsAttackable())
        {
            DropBomb(*s);
        }
    }
    if (model->GetLoopCount() != 0)
    {
        nextState = bs_move;
    }
}

void ceBug::DropBomb(ceBug& target)
{
    ceProjectile* bomb = SpawnProjectileAt(GetPartPosition("BombDrop"));
    if (bomb == nullptr)
    {
        // Leaving here keeps the reload timer and the sound untouched, so only a bomb that was
        // really spawned costs a reload.
        return;
    }
    bomb->Launch(&target, this, kBomberSpeed, GetProjectileSound(), ceProjectile::kStraight,
                 kBomberLifetime, cVector{0.0f, 0.0f, -3.0f}, kBomberColor, specialDamage, false, 0.0f);
    bomb->Release();
    bomb->SetBurstColor(kBomberBurst);
    reloadTimer = reload;
    PlayAttackSound(kAttackSfx, 0.6f);
}
