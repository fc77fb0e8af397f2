/*
 * Moves a drop between flower, path and bug, and animates it. The three links are kept consistent
 * by the methods that change hands: each leaves the flower first, so the flower forgets the drop
 * before a new link is used. JumpToPath only fills in the flight; Jump advances it in later
 * updates, and a nonzero duration is what marks a flight as running. Placing the drop through the
 * overridden SetPosition cancels a flight, which is why Jump moves it through the base class.
 */
#include "game/entities/ceNectar.h"

#include <cmath>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cSprite.h"
#include "engine/core/cQorrin.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceFlower.h"
#include "game/entities/ceWayPoint.h"

namespace
{

constexpr float kNearWaypoint = 100.0f;
constexpr int kWalkBudget = 5000;
// Once fewer steps than this remain of the walk, distance no longer counts, so a drop far from the
// waypoints can still find a landing place.
constexpr int kFarBudget = 500;
// Multiplied by t * (1 - t), which is at most 0.25; a quarter of the way along, the arc is 200 *
// 0.25 * 0.75 = 37.5 units off the straight line.
constexpr float kArcDepth = 200.0f;
constexpr float kDropTurnRate = 3.1415927f;
constexpr float kGlowTurnRate = 1.5707963f;

using cPrototype = cInterpreter::cPrototype;

// The drop's row, then cBody's own two ids, so cBody::ExecuteCommand runs those.
const cPrototype kCommands[] = {
    {ceNectar::kSaveJump, "Save_Jump 0 0 0 0 0 0 0 0"},
    {ceNectar::kSaveWaypoint, "Save_Waypoint null"},
    {0, "ConnectTo entity"},
    {1, "DisconnectFrom entity"},
};

bool IsFiniteVector(const cVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

ceNectar::ceNectar()
{
    SetTag("NECTAR");
    SetRadius(1.0f);
    SetMovable(false);
    SetKeepsContacts(true);
    random.state = cQorrin::GetTickCount();
    // Comes after SetTag, because the interpreter is asked by tag whether the commands are already
    // there; later drops then add nothing.
    RegisterCommands();
}

void ceNectar::RegisterCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
}

void ceNectar::ExecuteCommand(const cCommand& command)
{
    if (command.GetId() == kSaveJump)
    {
        auto vector = [&command](int first) {
            return cVector{command.GetArg(first).GetFloat(), command.GetArg(first + 1).GetFloat(),
                           command.GetArg(first + 2).GetFloat()};
        };
        // Arguments 0 to 2 are the start, 3 to 5 the end, 6 the duration and 7 the elapsed time,
        // the order in which Save writes them.
        RestoreJump(vector(0), vector(3), command.GetArg(6).GetFloat(), command.GetArg(7).GetFloat());
        return;
    }
    if (command.GetId() == kSaveWaypoint)
    {
        const cString& name = command.GetArg(0).GetText();
        // The name is looked up among the parent's children, so the waypoint must already be there
        // when this command runs; otherwise the drop keeps its present waypoint and the failure is
        // logged.
        cModule* found = GetParent() != nullptr ? GetParent()->FindChild(name) : nullptr;
        // The tag test is what makes the cast below valid, since a child of that name could be of
        // another type.
        if (found != nullptr && (found->GetTag() == "WAYPOINT" || found->GetTag() == "START"))
        {
            SetWaypoint(static_cast<ceWayPoint*>(found));
        }
        else
        {
            Log("Cannot set waypoint '" + name + "'. Waypoint not found.", 2);
        }
        return;
    }
    cpSphere::ExecuteCommand(command);
}

cString ceNectar::Save(const cString& indent, bool recursive)
{
    cString out = cpSphere::Save(indent, recursive);
    if (!IsSaveable())
    {
        return out;
    }
    // Mended: a drop lying on a path lost it at a continue, so the gatherers' branch scores
    // no longer counted it.
    if (waypoint != nullptr)
    {
        out += indent + "Save_Waypoint " + waypoint->GetName() + "\r\n";
    }
    // Mended: a drop saved in the air hung there for good after a continue.
    if (jumpDuration != 0.0f)
    {
        // Has to follow the position in the base's lines: SetPosition zeroes the flight, so a jump
        // restored before it would be lost.
        out += indent + "Save_Jump";
        for (float value : {jumpStart.x, jumpStart.y, jumpStart.z, jumpEnd.x, jumpEnd.y, jumpEnd.z, jumpDuration,
                            jumpElapsed})
        {
            out += " " + ExactNumber(value);
        }
        out += "\r\n";
    }
    return out;
}

void ceNectar::RestoreJump(const cVector& start, const cVector& end, float duration, float elapsed)
{
    // The comparisons are negated so that a NaN fails them too. With a duration of 2, an elapsed
    // time of 2 passes and 2.5 is refused; an infinite elapsed time fails against the finite
    // duration.
    if (!IsFiniteVector(start) || !IsFiniteVector(end) || !(duration > 0.0f) || !std::isfinite(duration) ||
        !(elapsed >= 0.0f) || !(elapsed <= duration))
    {
        Log("Cannot restore the flight of nectar '" + GetName() + "'. The saved flight is not one.", 2);
        return;
    }
    jumpStart = start;
    jumpEnd = end;
    jumpDuration = duration;
    jumpElapsed = elapsed;
}

cBody* ceNectar::Spawn(const cString& spawnName)
{
    ceNectar* spawned = QNEW ceNectar();
    spawned->SetName(spawnName);
    return spawned;
}

void ceNectar::Init()
{
    dropSprite = QNEW cSprite();
    dropSprite->SetMaterialByName("SYSTEM/xblended");
    dropSprite->SetTextureByName("Particles/nectar_01", 0);
    dropSprite->SetColor(0xFFFFFFFF);
    dropSprite->SetSize(0.0f, 0.0f);
    glowSprite = QNEW cSprite();
    glowSprite->SetMaterialByName("SYSTEM/xblended");
    glowSprite->SetTextureByName("GUI/gizmos/glow_star_01", 0);
    glowSprite->SetColor(0xFFFFFFC0);
    glowSprite->SetSize(0.0f, 0.0f);
    targetSize = kGrownSize;
    SetRadius(kPickUpRadius);
    AddToGroup("Nectars");
    // The filter may already name "Bugs" before Init runs, so the group is added only when it is
    // absent.
    bool filtered = false;
    for (const cGroup* group : GetCollisionFilter())
    {
        filtered = filtered || (group != nullptr && group->GetName() == "Bugs");
    }
    if (!filtered)
    {
        AddCollisionGroup("Bugs");
    }
    flower = nullptr;
    carrier = nullptr;
    AddModel(dropSprite);
    AddModel(glowSprite);
    SetSaveable();
    cpSphere::Init();
}

void ceNectar::SetPosition(const cVector& position)
{
    // Both ends collapse onto the new place and the duration goes to 0, so the next update does
    // not pull the drop back onto an old arc.
    jumpEnd = position;
    jumpStart = position;
    jumpDuration = 0.0f;
    jumpElapsed = 0.0f;
    cpSphere::SetPosition(position);
}

void ceNectar::SetWaypoint(ceWayPoint* at)
{
    waypoint = at;
}

void ceNectar::ForgetEntity(const cBody* gone)
{
    if (flower.Is(gone))
    {
        flower = nullptr;
    }
    if (carrier.Is(gone))
    {
        carrier = nullptr;
    }
    if (waypoint.Is(gone))
    {
        waypoint = nullptr;
    }
    cpSphere::ForgetEntity(gone);
}

void ceNectar::Update(float step, float frameTime)
{
    // A carried drop is not offered to other bugs, so contact with a second gatherer cannot take
    // it from the first.
    if (carrier == nullptr && !IsDead())
    {
        TryPickUp();
    }
    Grow(step);
    Spin(step);
    Jump(step);
    cpSphere::Update(step, frameTime);
}

void ceNectar::TryPickUp()
{
    for (const cContact& contact : GetContacts())
    {
        cPhysicsEntity* other = contact.a == this ? contact.b : contact.a;
        // Besides sorting out the dead, the tag test guards the cast to a bug below.
        if (other == nullptr || other->GetTag() != "BUG" || other->IsDead())
        {
            continue;
        }
        auto* bug = static_cast<ceBug*>(other);
        if (bug->GetCarriedNectar() == nullptr && bug->CanGather() && bug->GetCurrentHealth() > 0.0f)
        {
            GiveToBug(bug);
            // One taker is enough; going on could hand the same drop to a second bug in the same
            // contact list.
            return;
        }
    }
}

void ceNectar::Grow(float dt)
{
    if (size == targetSize)
    {
        return;
    }
    // Closes a share of 2 * dt of the remaining gap, so growth slows towards the end: with dt 0.05
    // and a target of 5, the size goes 0, 0.5, 0.95.
    size += (targetSize - size) * dt * 2.0f;
    if (dropSprite != nullptr)
    {
        dropSprite->SetSize(size, size);
    }
}

void ceNectar::Spin(float dt)
{
    if (dropSprite != nullptr)
    {
        dropSprite->AddRotation(dt * kDropTurnRate);
    }
    if (glowSprite != nullptr)
    {
        glowSprite->AddRotation(-dt * kGlowTurnRate);
        // The rotation angle also drives the pulse, so the glow swings between one and two times
        // the drop's size, 5 to 10 when fully grown.
        const float glowSize = size * (1.5f + 0.5f * std::sin(glowSprite->GetRotation()));
        glowSprite->SetSize(glowSize, glowSize);
    }
}

void ceNectar::Jump(float dt)
{
    if (jumpDuration == 0.0f)
    {
        return;
    }
    jumpElapsed += dt;
    // The end point is the default, so the step that overruns the duration lands exactly there
    // instead of beyond it.
    cVector at = jumpEnd;
    if (jumpElapsed > jumpDuration)
    {
        jumpDuration = 0.0f;
        jumpElapsed = 0.0f;
    }
    else
    {
        const float t = jumpElapsed / jumpDuration;
        at = jumpStart * (1.0f - t) + jumpEnd * t;
        // An arc that peaks 50 units above the straight line half-way.
        at.z -= kArcDepth * t * (1.0f - t);
    }
    cpSphere::SetPosition(at);
}

void ceNectar::StopJump()
{
    jumpDuration = 0.0f;
    jumpElapsed = 0.0f;
}

void ceNectar::LeaveFlower()
{
    if (flower != nullptr)
    {
        // The flower is told while the link still stands; the link is cleared after that, and a
        // drop without a flower skips both.
        flower->LoseNectar(this);
        flower = nullptr;
    }
}

void ceNectar::SetFlower(ceFlower* newFlower)
{
    LeaveFlower();
    carrier = nullptr;
    flower = newFlower;
    waypoint = nullptr;
}

void ceNectar::GiveToBug(ceBug* bug)
{
    LeaveFlower();
    // The carrier is set before the bug is told, so PickUpNectar already finds the drop linked to
    // it. A null bug just takes the drop off its flower, carrier and path.
    carrier = bug;
    waypoint = nullptr;
    if (bug != nullptr)
    {
        bug->PickUpNectar(this);
    }
}

void ceNectar::RideOn(ceBug* bug)
{
    LeaveFlower();
    carrier = bug;
    waypoint = nullptr;
    // A flight left running would have Jump move the drop away from the bug that carries it.
    StopJump();
}

void ceNectar::Release()
{
    LeaveFlower();
    carrier = nullptr;
}

int ceNectar::DrawIndex(int n)
{
    return n >= 2 ? random.Index(n) : 0;
}

ceWayPoint* ceNectar::PickLandingWaypoint()
{
    cInterpreter* interpreter = cInterpreter::Get();
    const cGroup* waypoints = interpreter != nullptr ? interpreter->GetGroup("WayPoints") : nullptr;
    const int count = waypoints != nullptr ? waypoints->GetMemberCount() : 0;
    if (count == 0)
    {
        return nullptr;
    }
    // Counts accepted waypoints, not members, and the walk may go round several times. With 4
    // members, a draw of 2 makes this 3; if only members 1 and 3 qualify, they come up as 1, 3, 1
    // and member 1 is returned.
    int skip = DrawIndex(count) + 1;
    const cVector here = GetPosition();
    // The budget ends the walk when nothing qualifies. The first 4500 steps accept only dry
    // waypoints within 100 units, the last 500 any dry one; members that are no path points use up
    // steps as well.
    for (int budget = kWalkBudget, i = 0; budget > 0; i = (i + 1) % count)
    {
        cModule* member = waypoints->GetMember(i);
        budget--;
        if (!ceWayPoint::IsPathPoint(member))
        {
            continue;
        }
        auto* w = static_cast<ceWayPoint*>(member);
        const bool near = (w->GetPosition() - here).Length() < kNearWaypoint;
        if (!w->IsWater() && (near || budget < kFarBudget) && --skip == 0)
        {
            return w;
        }
    }
    return nullptr;
}

void ceNectar::JumpToPath()
{
    ceWayPoint* w = PickLandingWaypoint();
    // With nowhere to land, the drop stays where it is and keeps its waypoint.
    if (w == nullptr)
    {
        return;
    }
    waypoint = w;
    // An even chance decides whether the links leading out of the waypoint or those leading into
    // it are considered; a side without links means landing on the waypoint itself.
    const bool outgoing = random.Index(100) >= 50;
    const int links = outgoing ? w->GetConnectedToCount() : w->GetConnectedFromCount();
    cBody* neighbour = nullptr;
    if (links > 0)
    {
        const int index = DrawIndex(links);
        neighbour = outgoing ? w->GetConnectedTo(index) : w->GetConnectedFrom(index);
    }
    jumpStart = GetPosition();
    jumpEnd = w->GetPosition();
    const bool pathNeighbour = ceWayPoint::IsPathPoint(neighbour);
    if (pathNeighbour && !static_cast<ceWayPoint*>(neighbour)->IsWater())
    {
        // The share of the way to the neighbour. With the waypoint at x 0, the neighbour at x 100
        // and a draw of 0.7, the drop lands at x 70.
        const float u = random.Float(1.0f);
        jumpEnd = neighbour->GetPosition() * u + w->GetPosition() * (1.0f - u);
        // The drop is registered with the nearer end of the segment, so from half-way on that is
        // the neighbour.
        if (u >= 0.5f)
        {
            waypoint = static_cast<ceWayPoint*>(neighbour);
        }
    }
    jumpEnd.z -= kRestDepth;
    jumpElapsed = 0.0f;
    jumpDuration = kJumpDuration;
}
