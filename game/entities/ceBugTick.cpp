// ceBug: the tick that rides the heroes (states 12 and 13). It sits on its host's back; when the
// host dies it jumps onto the next hero the enemy sends ("wasphero_tick", then
// "beetlehero_tick", then "toxichero_tick"), and from the last one to the nearest waypoint,
// where the end of the campaign begins: its last words, the camera on it, the credits. It is
// never a target, never hurt and does not collide meanwhile.
#include "game/entities/ceBug.h"

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "engine/gui/cText.h"
#include "game/entities/ContentNames.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceWayPoint.h"

namespace
{
constexpr float kHostJumpTime = 5.0f;
constexpr float kPathJumpTime = 3.5f;
// The arc's height at mid-jump is a quarter of this (100 units; up is -z).
constexpr float kJumpArc = 400.0f;
constexpr float kNearestWaypointLimit = 10000.0f;
constexpr uint32_t kJumpWarningColor = 0x00C0A0B0;
constexpr float kJumpWarningTime = 5.0f;
constexpr int32_t kChainGate = 1;
}  // namespace

cVector ceBug::GetMountPoint() const
{
    const cBone* part = modelParts.Find(model, "Tick");
    return part != nullptr ? part->GetWorldPosition() : GetPosition() - cVector{0.0f, 0.0f, 3.0f};
}

bool ceBug::IsHostDying(const ceBug& host)
{
    // Mended: a host that reaches the enemy hive goes straight to state 9, and one removed is
    // forgotten; both count as dying, so the tick never rides into freed memory.
    return host.bugState == bs_dying || host.bugState == bs_dead || host.IsDead();
}

void ceBug::StepRiding(float dt)
{
    (void)dt;
    if (rideHost == nullptr && lostHostKind == eBugKind::kPlain)
    {
        return;
    }
    SetCollidable(false);
    if (model != nullptr && !(model->GetAnimation() == kSlotSpecialMove && model->GetLoopCount() == 0))
    {
        // A new speed each loop.
        model->PlayAnimation(kSlotSpecialMove, 0.1f);
        model->SetAnimationSpeed(kSlotSpecialMove, random.Range(0.5f, 0.75f));
    }
    eBugKind lost = lostHostKind;
    if (rideHost != nullptr)
    {
        // Steering and physics still run on the frame's other steps; this puts it back.
        SetPosition(rideHost->GetMountPoint());
        SetTargetDirection(rideHost->GetDirection());
        lost = IsHostDying(*rideHost) ? rideHost->kind : eBugKind::kPlain;
    }
    LeaveHost(lost);
}

void ceBug::LeaveHost(eBugKind hostKind)
{
    switch (hostKind)
    {
    case eBugKind::kWaspHeroTick:
        JumpToNextHost(ContentNames::kBeetleHeroTick);
        break;
    case eBugKind::kBeetleHeroTick:
        JumpToNextHost(ContentNames::kToxicHeroTick);
        break;
    case eBugKind::kToxicHeroTick:
        JumpToPath();
        break;
    default:
        // Any other host: the tick keeps riding it.
        break;
    }
}

bool ceBug::JumpToNextHost(const char* nextClass)
{
    ceBug* next = world != nullptr ? world->LaunchBug(nextClass, side, kChainGate, false, false) : nullptr;
    if (next == nullptr)
    {
        // Mended: gate 1 refuses while it burns (10 s after every hit), and taking the last jump
        // then ended the chain two heroes early; the tick waits and tries again each frame. Only
        // a side without such a gate goes to the path.
        if (HasGateOfIndexOne())
        {
            if (rideHost != nullptr)
            {
                lostHostKind = rideHost->kind;
            }
            return false;
        }
        JumpToPath();
        return true;
    }
    rideHost = next;
    lostHostKind = eBugKind::kPlain;
    jumpStart = GetPosition();
    jumpStartKnown = true;
    flyTime = kHostJumpTime;
    ShowText(cInterpreter::GetText("GUI_JUMP"), 6.0f, 0.0f, 0.0f);
    // The warning marker alone flashes.
    warningText->SetText(" ");
    warningTimer = kJumpWarningTime;
    warningColor = kJumpWarningColor;
    nextState = bs_jumping;
    return true;
}

void ceBug::JumpToPath()
{
    jumpStart = GetPosition();
    jumpStartKnown = true;
    rideHost = nullptr;
    lostHostKind = eBugKind::kPlain;
    flyTime = kPathJumpTime;
    // From here on the mission can no longer be saved.
    if (world != nullptr)
    {
        world->HideSaveQuitButton();
    }
    nextState = bs_jumping;
    currentWaypoint = FindNearestWaypoint();
}

void ceBug::StepJumping(float dt)
{
    cVector destination = GetPosition();
    if (rideHost != nullptr)
    {
        destination = rideHost->GetMountPoint();
    }
    else if (currentWaypoint != nullptr)
    {
        destination = currentWaypoint->GetPosition();
    }
    if (flyTime == 0.0f)
    {
        return;
    }
    if (!jumpStartKnown)
    {
        // Mended: the jump start is not saved, so a jump read back from a saved world arced from
        // the origin; it goes on from where the tick is.
        jumpStart = GetPosition();
        jumpStartKnown = true;
    }
    flyCurrentTime += dt;
    if (flyCurrentTime > flyTime)
    {
        LandFromJump(destination);
        return;
    }
    const float t = flyCurrentTime / flyTime;
    cVector at = jumpStart * (1.0f - t) + destination * t;
    at.z -= t * (1.0f - t) * kJumpArc;
    SetPosition(at);
    const cVector heading{destination.x - jumpStart.x, destination.y - jumpStart.y, 0.0f};
    if (!heading.IsZero())
    {
        SetTargetDirection(Normalized(heading));
    }
}

void ceBug::LandFromJump(const cVector& destination)
{
    flyTime = 0.0f;
    flyCurrentTime = 0.0f;
    SetPosition(destination);
    // The host it jumped to may have gone meanwhile: riding acts on that loss.
    if (rideHost != nullptr || lostHostKind != eBugKind::kPlain)
    {
        nextState = bs_riding;
        return;
    }
    // The last jump: it walks home, where it is removed, while the credits run.
    nextState = bs_move;
    ShowText(cInterpreter::GetText("GUI_ENDMONO"), 25.0f, 2.0f, 0.0f);
    returning = true;
    if (world != nullptr)
    {
        world->SetFollowedBug(this);
    }
    if (cGameContext* context = cGameContext::Get())
    {
        context->StartCredits();
    }
}

bool ceBug::HasGateOfIndexOne() const
{
    cInterpreter* interpreter = cInterpreter::Get();
    cGroup* starts = interpreter != nullptr ? interpreter->GetGroup("Starts") : nullptr;
    if (starts == nullptr)
    {
        return false;
    }
    for (cModule* member : starts->GetMembers())
    {
        if (member != nullptr && member->GetTag().Equals("START"))
        {
            const auto* gate = static_cast<const ceStart*>(member);
            if (gate->GetSideID() == side && gate->GetIndex() == kChainGate)
            {
                return true;
            }
        }
    }
    return false;
}

ceWayPoint* ceBug::FindNearestWaypoint() const
{
    cInterpreter* interpreter = cInterpreter::Get();
    cGroup* waypoints = interpreter != nullptr ? interpreter->GetGroup("WayPoints") : nullptr;
    if (waypoints == nullptr)
    {
        return nullptr;
    }
    float best = kNearestWaypointLimit;
    ceWayPoint* nearest = nullptr;
    for (cModule* member : waypoints->GetMembers())
    {
        if (member == nullptr || !(member->GetTag().Equals("WAYPOINT") || member->GetTag().Equals("START")))
        {
            continue;
        }
        auto* waypoint = static_cast<ceWayPoint*>(member);
        const float distance = (waypoint->GetPosition() - GetPosition()).Length();
        if (distance < best)
        {
            best = distance;
            nearest = waypoint;
        }
    }
    return nearest;
}
