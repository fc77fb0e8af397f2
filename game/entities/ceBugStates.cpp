// The bug's behaviour states, one step each, run once a frame by the state step. Each step
// writes the next state (nextState, which starts as the current one); the frame update stores
// it afterwards. The path steps are in ceBugPath.cpp, the attacks in ceBugCombat.cpp and
// ceBugSpecial.cpp, the captive in ceBugCaptive.cpp and the tick's ride and jump in ceBugTick.cpp.
#include "game/entities/ceBug.h"

#include <algorithm>

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cSprite.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceWayPoint.h"

namespace
{
// Queueing and slowing behind a same-side bug ahead, stepping aside for an oncoming one.
constexpr float kQueueDistance = 20.0f;
constexpr float kSlowDistance = 30.0f;
constexpr float kSlowOffset = 18.0f;
constexpr float kSlowSpan = 12.0f;
constexpr float kSidestepDistance = 40.0f;
constexpr float kSidestepTurn = 0.7f;
// A dying flyer has reached the ground once it is lower than this (up is -z).
constexpr float kGroundHeight = -5.0f;
constexpr float kSinkSpeed = 10.0f;

bool IsRescueLevel()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->GetLevelType() == eLevelType::kRescue;
}

// The other bug lies ahead along the facing.
bool LiesInFront(const ceBug& bug, const ceBug& other)
{
    return Dot(other.GetPosition() - bug.GetPosition(), bug.GetDirection()) > 0.0f;
}

bool BothWater(const ceWayPoint* from, const ceWayPoint* to)
{
    return from != nullptr && to != nullptr && from->IsWater() && to->IsWater();
}
}  // namespace

void ceBug::StepSpawned(float dt)
{
    (void)dt;
    SetActiveMode(kModeSteered);
    if (wait == 0.0f)
    {
        nextState = bs_move;
    }
    // It stands: TargetSpeed stays as it was (0 after spawning).
    SetTargetDirection(GetDirection());
}

void ceBug::StepDecide(float dt)
{
    if (flying)
    {
        StepDecideFlying(dt);
    }
    else
    {
        StepDecideGround(dt);
    }
}

void ceBug::StepDecideFlying(float dt)
{
    (void)dt;
    // It hovers and bobs (the flight forces) without steering.
    SetActiveMode(kModeFree);
    SetTargetSpeed(0.0f);
    SetWalkAnimationSpeed();
    if (wait != 0.0f || world == nullptr)
    {
        return;
    }
    const cVector offset = world->GetOffset();
    const float width = world->GetWidth();
    const float height = world->GetHeight();
    // y is drawn before x.
    const float y = offset.y + random.Range(-0.3f * height, 0.3f * height);
    const float x = offset.x + random.Range(-0.2f * width, 0.15f * width);
    targetPosition = cVector{x, y, -world->GetFlyHeight()};
    nextState = bs_move;
    HeadForNearestFlowerNectar();
}

void ceBug::StepDecideGround(float dt)
{
    (void)dt;
    if (!canFly && model != nullptr)
    {
        if (!(model->GetAnimation() == kSlotIdle && model->GetLoopCount() == 0))
        {
            model->PlayAnimation(kSlotIdle, 0.1f);
            model->SetAnimationSpeed(kSlotIdle, random.Range(0.5f, 0.75f));
        }
    }
    // Enemy guards in a rescue level stay put until something comes near.
    if (!canFly && side == 1 && IsRescueLevel() && alertTimer <= 0.0f && wait < 0.1f)
    {
        wait = FindTarget(meleeDamage, rangedDamage, rangedRange, airDistance) != nullptr ? 0.0f : 0.1f;
    }
    SetActiveMode(kModeSteered);
    SetTargetSpeed(0.0f);
    if (wait != 0.0f)
    {
        return;
    }
    ceBug* target = FindTarget(meleeDamage, rangedDamage, rangedRange, airDistance);
    ceBug* ahead = nullptr;
    ceBug* oncoming = nullptr;
    FindLaneNeighbours(ahead, oncoming);
    nextState = bs_move;
    if (kind == eBugKind::kTick && !returning)
    {
        // A tick turns back; the travel direction follows the flag.
        returning = true;
        nextWaypoint = GetFirstOnwardLink(currentWaypoint);
    }
    if (ahead != nullptr && DistanceTo(*ahead) < kQueueDistance && LiesInFront(*this, *ahead))
    {
        nextState = bs_decide;
    }
    if (target != nullptr)
    {
        const float reach = GetRadius() + target->GetRadius();
        const float distance = DistanceTo(*target);
        if (kind == eBugKind::kSpider && reloadTimer <= 0.0f)
        {
            nextState = bs_ranged;
        }
        else if (reach + meleeDistance >= distance && meleeDamage != 0.0f)
        {
            nextState = target->IsAttackable() ? bs_melee : bs_decide;
        }
        else if (rangedDamage != 0.0f)
        {
            if (ceBug* ranged = FindTarget(meleeDamage, rangedDamage, rangedRange, 0.0f))
            {
                if (ranged->IsAttackable())
                {
                    nextState = bs_ranged;
                }
                else if (DistanceTo(*ranged) < GetRadius() + ranged->GetRadius() + 2.0f)
                {
                    nextState = bs_decide;
                }
            }
        }
    }
    SetWalkAnimationSpeed();
}

void ceBug::StepMove(float dt)
{
    SetActiveMode(kModeSteered);
    if (kind == eBugKind::kTick && textTime == 0.0f && !returning)
    {
        returning = true;
        nextWaypoint = GetFirstOnwardLink(currentWaypoint);
    }
    if (model != nullptr)
    {
        int current = model->GetAnimation();
        if (current != kSlotWalk && current != kSlotSpecialMove)
        {
            model->PlayAnimation(kSlotWalk, 0.5f);
        }
        if (currentWaypoint != nullptr && nextWaypoint != nullptr)
        {
            // Swimming between two water waypoints, walking elsewhere.
            const int wanted = BothWater(currentWaypoint, nextWaypoint) ? kSlotSpecialMove : kSlotWalk;
            if (model->GetAnimation() != wanted)
            {
                model->PlayAnimation(wanted, wanted == kSlotSpecialMove ? 1.0f : 0.5f);
            }
        }
    }
    if (followPathOn)
    {
        StepMovePath(dt);
    }
    else
    {
        StepMoveFlight(dt);
    }
}

void ceBug::StepMovePath(float dt)
{
    (void)dt;
    // Mended: the frame that chooses the next waypoint walked it at once as well, overwriting
    // the percentage the choice zeroed and arriving early; the choosing frame only chooses.
    if (currentWaypoint != nullptr && nextWaypoint != nullptr)
    {
        WalkSegment();
    }
    else if (!StepPathChoice())
    {
        return;
    }
    ceBug* target = FindTarget(meleeDamage, rangedDamage, rangedRange, airDistance);
    ceBug* ahead = nullptr;
    ceBug* oncoming = nullptr;
    FindLaneNeighbours(ahead, oncoming);
    sidestepping = false;
    if (side == 1 && !canFly && alertTimer <= 0.0f && IsRescueLevel())
    {
        if (target != nullptr)
        {
            alertTimer = 2.0f;
        }
        else
        {
            nextState = bs_decide;
        }
    }
    if (ahead != nullptr && LiesInFront(*this, *ahead))
    {
        const float distance = DistanceTo(*ahead);
        if (distance < kSlowDistance)
        {
            // Slows down behind it (backs off closer than kSlowOffset).
            SetTargetSpeed((distance - kSlowOffset) * speed / kSlowSpan);
        }
        if (distance < kQueueDistance)
        {
            if (canGather && !returning && !ahead->CanGather() && ahead->GetBugState() == bs_decide)
            {
                // A gatherer stuck behind a standing fighter turns home instead.
                returning = true;
                nextWaypoint = GetFirstOnwardLink(currentWaypoint);
                nextState = bs_move;
            }
            else
            {
                nextState = bs_decide;
                wait = random.Range(1.5f, 3.0f);
            }
        }
    }
    if (oncoming != nullptr && returning)
    {
        const float distance = DistanceTo(*oncoming);
        if (distance < kSidestepDistance && distance > 0.0f)
        {
            const cVector d = GetTargetDirection();
            cVector aside{d.x + kSidestepTurn * d.y, d.y - kSidestepTurn * d.x, d.z};
            if (!aside.IsZero())
            {
                SetTargetDirection(Normalized(aside));
            }
            sidestepping = true;
        }
    }
    if (canFly || target == nullptr)
    {
        charging = false;
        SetWalkAnimationSpeed();
        return;
    }
    const float reach = GetRadius() + target->GetRadius() + meleeDistance;
    const float distance = DistanceTo(*target);
    const bool inReach = reach >= distance;
    if (kind == eBugKind::kSpider && reloadTimer <= 0.0f)
    {
        nextState = bs_ranged;
    }
    else if (inReach && meleeDamage != 0.0f)
    {
        nextState = target->IsAttackable() ? bs_melee : bs_decide;
    }
    else if (inReach && kind == eBugKind::kBigBangBug)
    {
        if (!target->IsFlying())
        {
            // It blows itself up: its damage always empties its health.
            TakeDamage(0.0f, 0.0f, 0.0f, nullptr);
            ShowText(cString("\n") + cInterpreter::GetText(GetStringProperty("WinText")), 8.0f, 0.0f, 0.0f);
            nextState = bs_dying;
            return;
        }
    }
    else if (ceBug* ranged = rangedDamage != 0.0f && kind != eBugKind::kSpider
                                 ? FindTarget(meleeDamage, rangedDamage, rangedRange, 0.0f)
                                 : nullptr)
    {
        if (ranged->IsAttackable())
        {
            nextState = bs_ranged;
        }
        else if (DistanceTo(*ranged) < GetRadius() + ranged->GetRadius() + 2.0f)
        {
            nextState = bs_decide;
        }
    }
    else if ((kind == eBugKind::kToxicHero || kind == eBugKind::kToxicHeroTick) && reloadTimer == 0.0f)
    {
        nextState = bs_special;
    }
    else if (target->IsFlying())
    {
        if ((kind == eBugKind::kCaterpillar || kind == eBugKind::kPoisonPillar) && reloadTimer == 0.0f)
        {
            nextState = bs_special;
        }
    }
    else if (kind == eBugKind::kRhinoBeetle)
    {
        if (!charging)
        {
            ShowText(cInterpreter::GetText("GUI_CHARGE"), 4.0f, 0.0f, 0.0f);
        }
        charging = true;
    }
    SetWalkAnimationSpeed();
}

void ceBug::StepMoveFlight(float dt)
{
    bool chasing = false;
    if (flying)
    {
        ceBug* target = FindTarget(meleeDamage, rangedDamage, rangedRange, airDistance);
        if (target != nullptr && meleeDamage != 0.0f && target->CanFly() != canFly)
        {
            // Mended: a walker found by the air reach was chased into a melee whose own search
            // never finds one of the other kind, so the flyer hung over it and struck nothing.
            target = nullptr;
        }
        if (target != nullptr && meleeDamage != 0.0f)
        {
            targetPosition = target->GetPosition();
            chasing = true;
            if (GetRadius() + target->GetRadius() + 2.5f * meleeDistance >= DistanceTo(*target))
            {
                nextState = target->IsAttackable() ? bs_melee : bs_decide;
            }
        }
        else if (target != nullptr)
        {
            if (kind == eBugKind::kBomberBee && reloadTimer <= 0.0f)
            {
                ceBug* victim = FindStrongestGroundEnemy(airDistance);
                if (victim != nullptr && !victim->CanGather())
                {
                    nextState = bs_special;
                }
                return;
            }
            if ((kind == eBugKind::kWaspHero || kind == eBugKind::kWaspHeroTick) && reloadTimer <= 0.0f)
            {
                if (target->IsAttackable())
                {
                    nextState = bs_special;
                }
                return;
            }
        }
        else if (returning && currentWaypoint != nullptr)
        {
            targetPosition = currentWaypoint->GetPosition();
        }
    }
    const cVector position = GetPosition();
    const float distance = (targetPosition - position).Length();
    if (distance < 2.0f * GetRadius())
    {
        if (flying && returning)
        {
            if (currentWaypoint != nullptr)
            {
                const cVector home = currentWaypoint->GetPosition();
                const cVector gap = targetPosition - home;
                if (Dot(gap, gap) < 25.0f)
                {
                    // Lands on the path.
                    followPathOn = true;
                    flying = false;
                }
                else
                {
                    targetPosition = home;
                }
            }
        }
        else
        {
            nextState = bs_decide;
            wait = random.Range(0.2f, 2.0f);
        }
    }
    if (flying)
    {
        const cVector d = targetPosition - position;
        const cVector level{d.x, d.y, 0.0f};
        if (!level.IsZero())
        {
            SetTargetDirection(Normalized(level));
        }
        // Far from home it keeps its height; otherwise it follows the destination's.
        if (!(returning && d.x * d.x + d.y * d.y >= 900.0f))
        {
            SetPosition(cVector{position.x, position.y, position.z + d.z * 0.8f * dt});
        }
        SetTargetSpeed(chasing ? speed : speed * std::min(1.0f, distance / 50.0f + 0.2f));
    }
    SetWalkAnimationSpeed();
}

void ceBug::StepDying(float dt)
{
    (void)dt;
    if (flying)
    {
        // It falls under gravity and the flight forces' extra pull.
        SetActiveMode(kModeFree);
    }
    else
    {
        SetActiveMode(kModeSteered);
        SetTargetSpeed(0.0f);
    }
    // The health ring stays up while it dies.
    ringTimer = 5.0f;
    if (model != nullptr && model->GetAnimation() != kSlotHurt)
    {
        model->PlayAnimation(kSlotHurt, 0.5f);
        model->SetAnimationSpeed(kSlotHurt, kind == eBugKind::kBigBangBug ? 1.75f : 1.5f);
    }
    const float radius = GetRadius();
    if (currentHealth <= 0.0f)
    {
        holeSmokeEmitter.SetPosition(GetWorldPosition(), radius, cpeSimplePointEmitter::kSpreadSphere);
        holeSmokeEmitter.SetVelocity(holeSmokeEmitter.GetEmitVelocity(), 15.0f, cpeSimplePointEmitter::kSpreadSphere);
        holeSmokeEmitter.SetRate(radius * (flying ? 10.0f : 3.0f));
    }
    // A flyer dies when it reaches the ground, a walker when its death animation ran once.
    const bool over = flying ? GetPosition().z > kGroundHeight : (model == nullptr || model->GetLoopCount() != 0);
    if (!over)
    {
        return;
    }
    if (currentHealth > 0.0f)
    {
        AttackPause();
        return;
    }
    Die(false);
    nextState = bs_dead;
}

void ceBug::StepDead(float dt)
{
    SetActiveMode(kModeSteered);
    SetTargetSpeed(0.0f);
    if (wait != 0.0f)
    {
        // It sinks (up is -z) while the flash glow stays where it was.
        const cVector position = GetPosition();
        SetPosition(cVector{position.x, position.y, position.z + kSinkSpeed * dt});
        cMatrix& glow = flashGlowSprite->GetLocalMatrix();
        glow.At(3, 2) -= kSinkSpeed * dt;
        return;
    }
    // The world removes and deletes it at the start of its next frame.
    Kill();
}

ceWayPoint* ceBug::GetFirstOnwardLink(const ceWayPoint* waypoint) const
{
    if (waypoint == nullptr)
    {
        return nullptr;
    }
    // Evaluated now, so a Returning flag just set turns the bug at once.
    cBody* link = UseIncomingLinks() ? waypoint->GetConnectedFrom(0) : waypoint->GetConnectedTo(0);
    if (ceWayPoint::IsPathPoint(link))
    {
        return static_cast<ceWayPoint*>(link);
    }
    return nullptr;
}

void ceBug::AttackPause()
{
    nextState = bs_decide;
    wait = random.Range(attackWaitMin, attackWaitMax) + 0.1f;
}

void ceBug::SetWalkAnimationSpeed()
{
    if (model == nullptr)
    {
        return;
    }
    float ratio = animRatio;
    if (kind == eBugKind::kGiantWaterBeetle && model->GetAnimation() == kSlotSpecialMove)
    {
        // It swims at 1.5 x Speed.
        ratio *= 1.5f;
    }
    model->SetAnimationSpeed(kSlotWalk, GetVelocity().Length() * ratio + animBaseSpeed);
}
