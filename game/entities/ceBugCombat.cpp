// ceBug: targeting, the melee and ranged attacks, damage, death and kill bookkeeping.
#include "game/entities/ceBug.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "engine/graphics/cParticleSystem.h"
#include "game/entities/GameSound.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cBugGrid.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceEssence.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceProjectile.h"
#include "game/entities/ceWayPoint.h"
#include "source/base/FloatMath.h"

namespace
{

// A hostile or saved HiveDamage must not flood the world with orbs.
constexpr int kMaxEssenceOrbs = 50;
// How far apart the orbs of one bug land, and how high they rise.
constexpr float kOrbSpacing = 50.0f;
constexpr float kOrbRise = 100.0f;
constexpr float kBlastFlashRange = 5000.0f;
constexpr uint32_t kExplosionColor = 0xFFFF4000;
constexpr uint32_t kKillFlashColor = 0xFFFFFFFF;
constexpr uint32_t kSprayColor = 0x406F209F;
// A spray poisons for this long.
constexpr float kSprayPoison = 10.0f;
constexpr float kSprayVelocity = 55.0f;
// A bee this weak stings with its special damage.
constexpr float kBeeRage = 5.0f;

// A zero vector comes back unchanged instead of being divided by its zero length. Two bugs on the
// same spot thus give a zero direction, whose dot product with a facing is 0.
cVector NormalizedOrZero(const cVector& v)
{
    return v.IsZero() ? v : Normalized(v);
}

float Squared(float x)
{
    return x * x;
}

bool IsToxicHero(ceBug::eBugKind kind)
{
    return kind == ceBug::eBugKind::kToxicHero || kind == ceBug::eBugKind::kToxicHeroTick;
}

bool IsBlaster(ceBug::eBugKind kind)
{
    return kind == ceBug::eBugKind::kBigBangBug || kind == ceBug::eBugKind::kToxicHeroTick;
}

// TakeDamage wipes the poison timer of these kinds after each hit, so they take the direct damage
// of a spray but not its lasting poison.
bool IsPoisonImmune(ceBug::eBugKind kind)
{
    return kind == ceBug::eBugKind::kToxicHeroTick || kind == ceBug::eBugKind::kToxicHero ||
           kind == ceBug::eBugKind::kToxicBug || kind == ceBug::eBugKind::kStinkBug;
}

// A bug's readiness: a bug whose class has not loaded takes no part.
ceBug* ReadyBug(cModule* bugMember)
{
    ceBug* bug = static_cast<ceBug*>(bugMember);
    return bug->IsReady() ? bug : nullptr;
}

// A bug that is ready and a member of "Bugs".
ceBug* BugOf(cModule* member)
{
    return ceBug::IsBug(member) ? ReadyBug(member) : nullptr;
}

// A burst of count particles from the emitter, placed first.
void Burst(cpeSimplePointEmitter& emitter, const cVector& position, float spread, const cVector& velocity,
           float speedSpread, int32_t velocityMode, float count)
{
    emitter.SetPosition(position, spread, cpeSimplePointEmitter::kSpreadSphere);
    emitter.SetVelocity(velocity, speedSpread, velocityMode);
    // Counts come from content values (damage, radius): never more than the systems hold.
    int capacity = 0;
    // The bound is the capacity of the largest system, since one count goes to all of them. An
    // emitter without systems leaves it at 0 and nothing is emitted.
    for (int i = 0; i < emitter.GetSystemCount(); i++)
    {
        capacity = std::max(capacity, emitter.GetSystem(i)->GetCapacity());
    }
    // The fraction is dropped before clamping: a hit of 2.5 asks for 12.5 sparks and gets 12, or
    // the capacity if that is lower. A negative count becomes 0.
    emitter.EmitToAll(std::clamp(TruncateToInt(count), 0, capacity));
}

}  // namespace

// ---- Targeting ---------------------------------------------------------------------------------

bool ceBug::IsAttackable() const
{
    // Stricter than the readiness test of the searches. The ranged rule, the spray and the web
    // volley ask for it, while the melee rule of SearchTarget does not, so a dying bug within
    // touch can still be returned as a target.
    return IsReady() && !IsDead() && bugState != bs_dying && bugState != bs_dead && bugState != bs_captive &&
           kind != eBugKind::kTick;
}

cVector ceBug::GetHeading() const
{
    // On a path the heading is that of the lane, not of the body, so a bug turned towards an
    // earlier target still judges its cone along the lane. Without both waypoints, or when they
    // coincide, the facing of the body stands in.
    if (currentWaypoint != nullptr && nextWaypoint != nullptr)
    {
        const cVector along = nextWaypoint->GetWorldPosition() - currentWaypoint->GetWorldPosition();
        if (!along.IsZero())
        {
            return Normalized(along);
        }
    }
    return GetDirection();
}

// Returns the nearest enemy that passes the one rule fitting the pair: air reach, melee touch, or
// the ranged cone. Distances are compared squared to save the roots. rangedCosine is the cosine of
// the cone's half angle, so 0.5 admits 60 degrees to either side and a higher value narrows the
// cone. The result is null without a bug group or when no candidate passes.
ceBug* ceBug::SearchTarget(float meleeReach, float rangedReach, float rangedCosine, float airReach)
{
    if (bugList == nullptr)
    {
        return nullptr;
    }
    const bool toxicHero = IsToxicHero(kind);
    const bool waspHero = kind == eBugKind::kWaspHero || kind == eBugKind::kWaspHeroTick;
    const cVector position = GetPosition();
    const float radius = GetRadius();
    float best = 1000000.0f;
    ceBug* result = nullptr;
    // One query has to serve all three rules, so it uses the widest reach. The magnitudes are
    // taken because the later tests square their distances, which drops the sign as well.
    const float reach = std::max({std::fabs(airReach), std::fabs(rangedReach), std::fabs(radius + meleeReach)});
    // The heading is the same for every candidate: worked out once, when the ranged rule first needs it.
    cVector heading{0.0f, 0.0f, 0.0f};
    bool headingKnown = false;
    // The grid's answers hold bugs only: the tag test would read another cache line of each.
    const bool onlyBugs = cBugGrid::InstalledAnswersOnlyBugs(bugList);
    for (cModule* member : NearbyBugs(position, reach))
    {
        ceBug* b = onlyBugs ? ReadyBug(member) : BugOf(member);
        if (b == nullptr || b == this || b->side == side || b->bugState == bs_captive || b->kind == eBugKind::kTick)
        {
            continue;
        }
        const cVector toB = b->GetPosition() - position;
        const float d2 = Dot(toB, toB);
        // The first candidate always passes the distance gate.
        if (result != nullptr && d2 >= best)
        {
            continue;
        }
        // A bug whose flight state does not match its ability, such as a flyer still on the
        // ground, is passed over by all the rules.
        if (b->flying != b->canFly)
        {
            continue;
        }
        // The air rule covers a flyer against a walker and the reverse, and for the wasp heroes
        // any enemy. A toxic hero uses it only against walkers, and only with a positive air
        // reach; otherwise it falls to the rules below, which need both bugs to fly or both to
        // walk.
        const bool airRule = (b->canFly != canFly && !toxicHero) || (toxicHero && !b->canFly && airReach > 0.0f) ||
                             waspHero;
        bool taken = false;
        if (airRule)
        {
            taken = Squared(airReach) > d2;
        }
        else if (b->canFly == canFly)
        {
            // Touch is measured between the edges: radii of 4 and 3 with a melee reach of 2 give
            // 9, so the enemy is taken while d2 is below 81. No direction is asked for here, so an
            // enemy behind counts too.
            taken = Squared(radius + meleeReach + b->GetRadius()) > d2;
            if (!taken && b->IsAttackable() && Squared(rangedReach) > d2)
            {
                if (!headingKnown)
                {
                    heading = GetHeading();
                    headingKnown = true;
                }
                // Being in range is not enough, the enemy must also lie inside the cone around the
                // heading. The comparison is strict, so with a cosine of 0 an enemy exactly
                // abreast is left out.
                taken = Dot(heading, NormalizedOrZero(toB)) > rangedCosine;
            }
        }
        if (taken)
        {
            // Later candidates must now be closer than this one, which makes the result the
            // nearest of those taken and not the first found. On equal distance the earlier one
            // stays.
            result = b;
            best = d2;
        }
    }
    return result;
}

// Strength is the initial health, so a strong bug keeps its rank when wounded. Flyers and ticks
// are left out, and of two equally strong bugs the one met first is kept.
ceBug* ceBug::FindStrongestGroundEnemy(float range)
{
    if (bugList == nullptr)
    {
        return nullptr;
    }
    float best = 0.0f;
    ceBug* result = nullptr;
    const cVector position = GetPosition();
    const bool onlyBugs = cBugGrid::InstalledAnswersOnlyBugs(bugList);
    for (cModule* member : NearbyBugs(position, range))
    {
        ceBug* b = onlyBugs ? ReadyBug(member) : BugOf(member);
        if (b == nullptr || b == this || b->side == side || b->canFly || b->kind == eBugKind::kTick)
        {
            continue;
        }
        const cVector toB = b->GetPosition() - position;
        // The null test lets a bug with an initial health of 0 be chosen when nothing else is in
        // range. The range test sits in the same condition, so a stronger bug outside the range
        // cannot displace one inside it.
        if ((b->initialHealth > best || result == nullptr) && Squared(range) > Dot(toB, toB))
        {
            result = b;
            best = b->initialHealth;
        }
    }
    return result;
}

// ---- Damage ------------------------------------------------------------------------------------

void ceBug::TakeDamage(float damage, float freeze, float poison, ceBug* poisonedBy)
{
    // A bug whose class has not loaded yet is not on the field.
    if (!IsReady() || bugState == bs_dying || bugState == bs_dead || bugState == bs_captive || kind == eBugKind::kTick)
    {
        // Leaving here lets a bug die only once: a further hit in the same step finds it in
        // bs_dying and changes nothing, neither timers nor health.
        return;
    }
    hadConflict = true;
    // Freezes do not add up, the longer one wins: 3 left and a new 2 stay at 3.
    freezeTimer = std::max(freezeTimer, freeze);
    // A weaker dose changes neither the timer nor the poisoner, so the bug remembered is the one
    // whose poison set the present time. Passing 0 and null, as the plain hits do, therefore
    // leaves a running poison alone.
    if (poison > poisonTimer)
    {
        poisonTimer = poison;
        poisoner = poisonedBy;
    }
    // Has to follow the assignment above, otherwise the dose of this very hit would stay on an
    // immune bug.
    if (IsPoisonImmune(kind))
    {
        poisonTimer = 0.0f;
    }
    // A big bang bug loses all its health to any hit that gets this far, even one with a damage of
    // 0 that only freezes. The others lose just the damage.
    currentHealth -= kind == eBugKind::kBigBangBug ? currentHealth : damage;
    if (currentHealth <= 0.0f)
    {
        // This only marks the bug as dying; the explosion, the essence and the counters belong to
        // Die. Callers can thus go through a list of victims without one death setting off the
        // next inside the loop.
        bugState = bs_dying;
        poisonCloudEmitter.SetRate(0.0f);
        poisonTimer = 0.0f;
        ReleaseHeldSpikes();
    }
    Burst(sparkEmitter, GetWorldPosition(), GetRadius(), -GetDirection() * 20.0f + cVector{0.0f, 0.0f, -5.0f}, 20.0f,
          cpeSimplePointEmitter::kSpreadSphere, damage * 5.0f);
    // Overkill is cut to 0 so that the ring size below does not go negative. The callers' tests
    // for a health of 0 or less still hold.
    currentHealth = std::max(currentHealth, 0.0f);
    // From a health of 5 down the bee's melee damage is replaced by its special damage, which its
    // next sting then deals. Nothing here sets it back.
    if (kind == eBugKind::kBee && currentHealth <= kBeeRage)
    {
        meleeDamage = specialDamage;
    }
    // The ring shrinks with the health: 15.2 when full, 7.7 at half and 0.2 at none, so a sliver
    // remains. An initial health of 0 skips the division and gives 0.2.
    ringTargetSize = (initialHealth != 0.0f ? 15.0f * currentHealth / initialHealth : 0.0f) + 0.2f;
    if (damage != 0.0f)
    {
        // Only real damage brings up the ring. A hit without damage, such as a pure freeze, just
        // sets the shorter alert.
        ringTimer = 5.0f;
        alertTimer = 6.0f;
    }
    else
    {
        alertTimer = 2.0f;
    }
}

// Two sounds exist, and any id other than kAttackBSfx selects the main one. A missing property or
// an empty name means the bug attacks silently. The pitch is drawn anew for each call, between the
// set value and 1.4 times it, so that repeated hits do not sound alike.
void ceBug::PlayAttackSound(eProperty sound, float volume)
{
    const cProperty* property = sound == kAttackBSfx ? attackBSfxProperty : attackSfxProperty;
    if (property == nullptr || property->GetText().IsEmpty())
    {
        return;
    }
    cGameSoundHandle& handle = sound == kAttackBSfx ? attackBSound : attackSound;
    handle.SetName(property->GetText());
    const float pitch = attackPitchProperty != nullptr ? attackPitchProperty->GetValue(0) : 0.0f;
    GameSound::PlayWorld(handle, volume, GetSoundPan(), random.Range(pitch, 1.4f * pitch));
}

// Returns true only when the slot was already playing at the call. The step that starts the
// animation gets false and its callers leave, so hit frames and loop counts are not read before
// the attack animation runs. True also means that model is not null, which the callers rely on.
bool ceBug::StartAttackAnimation(int slot)
{
    if (model == nullptr)
    {
        return false;
    }
    if (model->GetAnimation() != slot)
    {
        model->PlayAnimation(slot, 0.5f);
        model->SetAnimationSpeed(slot, attackSpeed);
        return false;
    }
    return true;
}

// True for the one step in which the animation passes the frame: with 9 before and 12 now, frame
// 10 counts, and on the next step 12 lies beyond it. Comparing for equality would miss frames that
// a long step jumps over. It depends on previousAnimationTime holding the time of the step before.
bool ceBug::CrossedHitFrame(float frame) const
{
    return model != nullptr && frame > previousAnimationTime && model->GetAnimationTime() >= frame;
}

// ---- Melee and ranged states ------------------------------------------------------------------

void ceBug::StepMelee(float dt)
{
    (void)dt;
    hadConflict = true;
    SetActiveMode(kModeSteered);
    ringTimer = 5.0f;
    // A charging bug has to keep its speed, since the damage of its impact comes from its
    // velocity, and a flyer does not stop in the air.
    if (!charging && !flying)
    {
        SetTargetSpeed(0.0f);
    }
    ceBug* t = FindTarget(meleeDamage, 0.0f, 0.0f, 0.0f);
    if (t == nullptr)
    {
        if (!flying)
        {
            AttackPause();
        }
    }
    else if (charging)
    {
        const cVector velocity = GetVelocity();
        // The impact grows with the actual velocity. At the bug's normal speed it deals a quarter
        // of the special damage: 40 with speed and velocity both 20 gives 10. A speed of 0 gives
        // no damage instead of a division by zero.
        const float push = speed != 0.0f ? specialDamage * velocity.Length() / (4.0f * speed) : 0.0f;
        t->TakeDamage(push, 0.0f, 0.0f, nullptr);
        // The charge is spent on the first target. The victim is shoved along the charger's
        // velocity, and the charger goes back to moving.
        charging = false;
        t->AddAcceleration(velocity);
        nextState = bs_move;
        PlayAttackSound(kAttackSfx, 0.8f);
    }
    else
    {
        const cVector toT = t->GetPosition() - GetPosition();
        // The bug keeps facing a target that it touches or that can no longer be attacked, which
        // lets the running animation finish on a dying victim. When a living target has slipped
        // out of touch, a walker pauses while a flyer carries on.
        if (GetRadius() + t->GetRadius() + meleeDistance >= toT.Length() || !t->IsAttackable())
        {
            SetTargetDirection(NormalizedOrZero(toT));
        }
        else if (!flying)
        {
            AttackPause();
        }
    }
    if (!StartAttackAnimation(kSlotNormalAttack))
    {
        return;
    }
    for (float h : attackHitFrame)
    {
        // The health is tested again at each hit frame. If one long step crosses two frames and
        // the first blow kills, the second is skipped and OnKill runs once for that victim.
        if (!CrossedHitFrame(h) || t == nullptr || !(t->GetHealthRatio() > 0.0f))
        {
            continue;
        }
        PlayAttackSound(kAttackSfx, 0.6f);
        t->TakeDamage(meleeDamage, 0.0f, 0.0f, nullptr);
        if (t->GetHealthRatio() <= 0.0f)
        {
            OnKill(t);
        }
        if (kind == eBugKind::kBee)
        {
            // The sting is its last: the state step stores its own next state, so set it too.
            TakeDamage(currentHealth, 0.0f, 0.0f, nullptr);
            nextState = bs_dying;
            // Leaving at once keeps the dying state just stored and spares a second blow, since
            // the loop may still have another hit frame.
            return;
        }
    }
    // One full run of the animation is one attack; the pause follows it.
    if (model->GetLoopCount() != 0)
    {
        AttackPause();
    }
}

void ceBug::StepRanged(float dt)
{
    hadConflict = true;
    SetActiveMode(kModeSteered);
    SetTargetSpeed(0.0f);
    ceBug* t = FindTarget(meleeDamage, rangedDamage, rangedRange, airDistance);
    if (t == nullptr)
    {
        AttackPause();
        // The cloud keeps the rate it was last given, so without this a sprayer that loses its
        // target would go on emitting.
        poisonCloudEmitter.SetRate(0.0f);
        return;
    }
    SetTargetDirection(NormalizedOrZero(t->GetPosition() - GetPosition()));
    // The attack takes one of three forms: a spider throws a volley of webs at one frame, the
    // toxic kinds spray a cone between two frames, and the rest fire one shot at each hit frame.
    const bool toxic = kind == eBugKind::kToxicBug || IsToxicHero(kind);
    if (kind == eBugKind::kSpider)
    {
        if (!StartAttackAnimation(kSlotSpecialAttack))
        {
            return;
        }
        if (CrossedHitFrame(kWebVolleyFrame) && t->IsAttackable())
        {
            LaunchWebVolley(*t);
        }
    }
    else if (toxic)
    {
        if (!StartAttackAnimation(kSlotNormalAttack))
        {
            return;
        }
        Spray(dt);
    }
    else
    {
        if (!StartAttackAnimation(kSlotNormalAttack))
        {
            return;
        }
        for (float h : attackHitFrame)
        {
            if (CrossedHitFrame(h))
            {
                LaunchShot(*t);
                PlayAttackSound(kAttackSfx, 0.6f);
            }
        }
    }
    // The rate is also cleared here, since the animation may wrap before Spray has seen a time
    // past its second frame.
    if (model->GetLoopCount() != 0)
    {
        AttackPause();
        poisonCloudEmitter.SetRate(0.0f);
    }
}

// Without a model or a bone of that name, the point 3 above the bug's position is used; negative z
// is up.
cVector ceBug::GetPartPosition(const char* part) const
{
    const cBone* bone = modelParts.Find(model, part);
    return bone != nullptr ? bone->GetWorldPosition() : GetPosition() - cVector{0.0f, 0.0f, 3.0f};
}

// Works as a jet that is open between the two hit frames, not as single hits. During that time
// each enemy within rangedDistance and inside the cone around the body's facing is hurt on every
// step, however many there are.
void ceBug::Spray(float dt)
{
    poisonCloudEmitter.SetParticleBaseColor(kSprayColor);
    const float first = attackHitFrame[0];
    const float second = attackHitFrame[1];
    if (CrossedHitFrame(first))
    {
        PlayAttackSound(kAttackSfx, 0.6f);
    }
    const float time = model->GetAnimationTime();
    // Both ends are excluded: with hit frames 10 and 20, a time of 15 sprays while 10 and 20 do
    // not. Outside the window the cloud is shut off and nobody is hurt.
    if (!(time > first && time < second))
    {
        poisonCloudEmitter.SetRate(0.0f);
        return;
    }
    poisonCloudEmitter.SetRate(150.0f);
    poisonCloudEmitter.SetPosition(GetPartPosition(kind == eBugKind::kToxicBug ? "blow" : "blow_1"), 0.0f,
                                   cpeSimplePointEmitter::kSpreadSphere);
    const cVector facing = GetDirection();
    poisonCloudEmitter.SetVelocity(facing * kSprayVelocity, 25.0f, cpeSimplePointEmitter::kSpreadSphere);
    if (bugList == nullptr)
    {
        return;
    }
    // A victim's death cannot change the group during the pass: removal waits for the next frame.
    // The candidates are copied: a victim's damage may ask the grid again.
    const cVector position = GetPosition();
    const std::span<cModule* const> near = NearbyBugs(position, rangedDistance);
    const std::vector<cModule*> candidates(near.begin(), near.end());
    for (cModule* member : candidates)
    {
        ceBug* b = BugOf(member);
        if (b == nullptr || b == this || b->side == side || !b->IsAttackable())
        {
            continue;
        }
        const cVector toB = b->GetPosition() - position;
        // Here rangedRange is a cosine, not a length: 0.5 covers 60 degrees to either side of the
        // facing. The length of the jet is rangedDistance.
        if (!(Squared(rangedDistance) > Dot(toB, toB)) || !(Dot(facing, NormalizedOrZero(toB)) > rangedRange))
        {
            continue;
        }
        // The damage is a rate per second: 30 over a step of 0.02 takes 0.6, so the total does not
        // depend on the step length. The poison is topped up to its full time rather than added,
        // with this bug as the poisoner.
        b->TakeDamage(rangedDamage * dt, 0.0f, kSprayPoison, this);
        if (b->currentHealth <= 0.0f)
        {
            // Runs once for each victim, because a dead one fails IsAttackable on the next step.
            OnKill(b);
        }
    }
}

// ---- Death and kills ---------------------------------------------------------------------------

void ceBug::Die(bool atBase)
{
    wait = flying ? 0.1f : 2.0f;
    poisonCloudEmitter.SetRate(0.0f);
    if (side == 0 && world != nullptr)
    {
        // Losing a bug, at a base or in battle, ends the player's winning streak, which OnKill
        // counts up.
        world->SetPlayerCounter(0, cBattleHost::ePlayerCounter::kWinsInRow, 0);
    }
    ReleaseHeldSpikes();
    currentHealth = 0.0f;
    bugState = bs_dead;
    const float radius = GetRadius();
    const cVector point = GetWorldPosition();
    const cVector back = -GetDirection() * 20.0f;
    const bool blaster = IsBlaster(kind);
    if (atBase)
    {
        Burst(sparkEmitter, point, 0.0f, back, 20.0f, cpeSimplePointEmitter::kSpreadSphere, radius * 20.0f);
        // The counter stands last in the condition because asking it also raises it: only a
        // player's bug that neither fought nor was hit adds to it. From the third on, the medal is
        // given.
        if (side == 0 && !hadConflict && world != nullptr &&
            world->AddPlayerCounter(0, cBattleHost::ePlayerCounter::kReachedWithoutBattle, 1) >= 3)
        {
            world->AwardMedal(8);
        }
        const float pan = GetSoundPan();
        if (blaster)
        {
            GameSound::PlayWorld("sfx/explosion_06", 1.0f, pan, 0.8f);
        }
        else
        {
            GameSound::PlayWorld("sfx/explosion_01", 0.8f, pan, ExplosionPitch());
        }
        GameSound::PlayWorld("sfx/explosion_03", 0.6f, pan, 0.7f);
        if (world != nullptr)
        {
            world->FlashLight(GetPosition(), kExplosionColor, 10.0f, blaster ? kBlastFlashRange : 10.0f * radius,
                              blaster ? 1.5f : 0.5f);
        }
    }
    else
    {
        // The blast, the camera shake, the essence and the count of lost bugs belong to a death in
        // the field. A bug that ends at a base causes none of them.
        DieKilled();
    }
    // The glow lasts as long as the light flash of the same death, 1.5 for a blaster and 0.5
    // otherwise.
    explosionGlowTimer = blaster ? 1.5f : 0.5f;
    if (ceNectar* drop = carriedNectar)
    {
        // Off the carrier first, so that the drop's jump starts from a free nectar.
        ReleaseNectar();
        drop->JumpToPath();
    }
}

float ceBug::ExplosionPitch() const
{
    // Small bugs sound higher; a radius of 0 from content leaves the sound channel to clamp.
    const float radius = GetRadius();
    // A radius of 3 plays at the normal pitch, 6 at half and 1.5 at double.
    return radius > 0.0f ? 3.0f / radius : 3.0f;
}

void ceBug::DieKilled()
{
    const float radius = GetRadius();
    const cVector point = GetWorldPosition();
    const cVector back = -GetDirection() * 20.0f;
    if (world != nullptr)
    {
        world->AddPlayerCounter(side == 0 ? 0 : 1, cBattleHost::ePlayerCounter::kBugsLost, 1);
    }
    if (IsBlaster(kind))
    {
        GameSound::PlayWorld("sfx/explosion_06", 1.0f, GetSoundPan(), 0.8f);
        // The victims are only marked as dying, so another blaster caught in this blast goes off
        // in its own Die and not nested inside this call.
        Blast();
        if (world != nullptr && world->GetCamera() != nullptr)
        {
            world->GetCamera()->Shake(2.0f, 0.5f);
        }
        Burst(holeSmokeEmitter, point, airDistance / 6.0f, cVector{0.0f, 0.0f, -3.0f}, 50.0f,
              cpeSimplePointEmitter::kSpreadCircle, radius * 40.0f);
        Burst(sparkEmitter, point, 0.0f, back, 50.0f, cpeSimplePointEmitter::kSpreadSphere, radius * 20.0f);
        if (world != nullptr)
        {
            world->FlashLight(GetPosition(), kKillFlashColor, 10.0f, kBlastFlashRange, 1.5f);
        }
    }
    else
    {
        GameSound::PlayWorld("sfx/explosion_01", 0.8f, GetSoundPan(), ExplosionPitch());
        if (world != nullptr)
        {
            world->FlashLight(GetPosition(), kKillFlashColor, 10.0f, 10.0f * radius, 0.5f);
        }
        Burst(holeSmokeEmitter, point, 2.0f * radius, cVector{0.0f, 0.0f, -3.0f}, 25.0f,
              cpeSimplePointEmitter::kSpreadCircle, radius * 30.0f);
        Burst(sparkEmitter, point, 0.0f, back, 50.0f, cpeSimplePointEmitter::kSpreadSphere, radius * 20.0f);
    }
    LeaveEssence();
}

void ceBug::Blast()
{
    if (bugList == nullptr)
    {
        return;
    }
    // Victims only change state here; the group keeps its members until the next frame.
    const bool killAll = kind == eBugKind::kToxicHeroTick;
    const cVector position = GetPosition();
    // Everyone, or those the blast reaches; copied, as a victim's damage may ask the grid again.
    const std::span<cModule* const> near =
        killAll ? std::span<cModule* const>(bugList->GetMembers().begin(), bugList->GetMembers().end())
                : NearbyBugs(position, airDistance);
    const std::vector<cModule*> candidates(near.begin(), near.end());
    for (cModule* member : candidates)
    {
        ceBug* b = BugOf(member);
        if (b == nullptr || b == this)
        {
            continue;
        }
        // The toxic hero's tick spares neither side, flyers included, and range does not matter.
        // Taking exactly the current health brings each victim to 0, while TakeDamage still turns
        // away captives, ticks and those already dying.
        if (killAll)
        {
            b->TakeDamage(b->currentHealth, 0.0f, 0.0f, nullptr);
            continue;
        }
        const cVector toB = b->GetPosition() - position;
        // An ordinary blast hurts only enemies on foot. The distance is measured between centres,
        // without the radii.
        if (b->side != side && !b->canFly && Squared(airDistance) > Dot(toB, toB))
        {
            b->TakeDamage(specialDamage, 0.0f, 0.0f, nullptr);
        }
    }
}

void ceBug::LeaveEssence()
{
    const cGameContext* context = cGameContext::Get();
    // Essence comes only from side 1, in a one-player game outside the menu. The negated
    // comparison also stops a hiveDamage that is not a number before it reaches the rounding.
    if (world == nullptr || side != 1 || !(hiveDamage > 0.0f) ||
        (context != nullptr && (context->IsTwoPlayer() || context->GetLevelType() == eLevelType::kMenu)))
    {
        return;
    }
    // Part of a point still leaves a whole orb: 2.3 gives 3.
    int count = std::max(0, TruncateToInt(std::ceil(hiveDamage)));
    if (count > kMaxEssenceOrbs)
    {
        Log(cString("HiveDamage ") + cString::FromFloat(hiveDamage) + " leaves too many essence orbs: " +
                cString::FromInt(kMaxEssenceOrbs) + " are left.",
            2);
        count = kMaxEssenceOrbs;
    }
    const cVector position = GetPosition();
    const cVector facing = GetDirection();
    for (int k = 0; k < count; k++)
    {
        // k = 0 straight above, then alternately behind and ahead, 50 apart.
        const int m = (k + 1) / 2;
        // The orbs spread evenly along the facing: k = 1 lands at +50, 2 at -50, 3 at +100 and 4
        // at -100. Integer division gives each pair the same m.
        const float along = kOrbSpacing * static_cast<float>(k % 2 == 0 ? -m : m);
        cVector destination = position + facing * along;
        destination.z -= kOrbRise;
        if (auto* orb = dynamic_cast<ceEssence*>(world->SpawnEntity("Essence", "ESSENCE")))
        {
            orb->SetPosition(position);
            orb->SendTo(destination);
        }
        // The essence is counted once for each pass of the loop, whether or not the spawn gave an
        // orb.
        world->AddPlayerCounter(0, cBattleHost::ePlayerCounter::kEssence, 1);
    }
}

// Credits this bug and its player with a win. The victim may be null; the win then counts, but
// neither as an air battle nor as a bombing. The other side only has its total raised and gets no
// medals.
void ceBug::OnKill(ceBug* victim)
{
    ShowText(cString("\n") + cInterpreter::GetText(GetStringProperty("WinText")), 5.0f, 0.0f, 0.0f);
    kills++;
    if (world == nullptr)
    {
        return;
    }
    using eCounter = cBattleHost::ePlayerCounter;
    if (side != 0)
    {
        world->AddPlayerCounter(1, eCounter::kTotalBattlesWon, 1);
        return;
    }
    if (!world->HasPlayer(0))
    {
        return;
    }
    // The tests use "at least", so a medal is asked for again on each win past its mark, and
    // AwardMedal has to cope with repeats.
    if (world->AddPlayerCounter(0, eCounter::kTotalBattlesWon, 1) >= 25)
    {
        world->AwardMedal(3);
    }
    if (world->AddPlayerCounter(0, eCounter::kWinsInRow, 1) >= 5)
    {
        world->AwardMedal(6);
    }
    // A flyer's win over another flyer is an air battle, and over a walker a bombing. A walker's
    // win is neither.
    if (canFly && victim != nullptr && victim->canFly)
    {
        if (world->AddPlayerCounter(0, eCounter::kAirBattlesWon, 1) >= 3)
        {
            world->AwardMedal(4);
        }
    }
    else if (canFly && victim != nullptr)
    {
        if (world->AddPlayerCounter(0, eCounter::kBombed, 1) >= 5)
        {
            world->AwardMedal(5);
        }
    }
    // This tally belongs to the single bug, unlike the counters above, which add up the wins of
    // all the player's bugs.
    if (kills >= 5)
    {
        world->AwardMedal(7);
    }
}

// ---- Projectiles -------------------------------------------------------------------------------

ceProjectile* ceBug::SpawnProjectile()
{
    return SpawnProjectileAt(GetPartPosition("blow"));
}

// Gives null without a world or when the spawned entity is not a projectile, so callers must test
// the result before launching.
ceProjectile* ceBug::SpawnProjectileAt(const cVector& position)
{
    auto* projectile = world != nullptr ? dynamic_cast<ceProjectile*>(world->SpawnEntity("Projectile", "PROJECTILE"))
                                        : nullptr;
    if (projectile != nullptr)
    {
        projectile->SetPosition(position);
    }
    return projectile;
}

void ceBug::LaunchShot(ceBug& target)
{
    // Plain shots leave without a puff: launched free, never released.
    if (ceProjectile* shot = SpawnProjectile())
    {
        shot->Launch(&target, this, kShotSpeed, GetProjectileSound(), ceProjectile::kStraight,
                     kProjectileLifetime, cVector{0.0f, 0.0f, -5.0f}, 0xFF9F30FF, rangedDamage, false, 0.0f);
    }
}

void ceBug::LaunchWebVolley(ceBug& target)
{
    // The webs are scattered in proportion to the target's size. With a radius of 10, x and y fall
    // within 7 of its centre and z between 10.5 above and level with it.
    const float r = target.GetRadius();
    const cString& sound = GetProjectileSound();
    for (int i = 0; i < kWebsPerVolley; i++)
    {
        ceProjectile* web = SpawnProjectile();
        if (web == nullptr)
        {
            break;
        }
        // Drawn in this order into locals: C++ leaves argument order open.
        const float webSpeed = random.Range(40.0f, 70.0f);
        const float x = random.Range(-r, r) * 0.7f;
        const float y = random.Range(-r, r) * 0.7f;
        const float z = random.Range(-1.5f * r, 0.0f) * 0.7f;
        // The special damage is divided among the webs, so only a volley that hits in full deals
        // all of it.
        web->Launch(&target, this, webSpeed, sound, ceProjectile::kWebFlying, kProjectileLifetime, cVector{x, y, z},
                    0xCFFFFFFF, specialDamage / static_cast<float>(kWebsPerVolley), false, 0.0f);
        web->SetTrailColor(0x04FFFFFF);
        web->SetBurstColor(0x60008000);
    }
    PlayAttackSound(kAttackBSfx, 0.6f);
    // The reload starts after the volley even if a failed spawn cut it short.
    reloadTimer = reload;
}
