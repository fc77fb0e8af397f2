/*
 * Runs a start gate's two countdowns and the particle effects tied to them. Launch and SetBurning
 * aim an emitter along the first link and fill a timer; Update drains the timers by frame time,
 * derives each emission rate from what is left and applies the emitter. Save writes the timers and
 * hit count as a Save_Gate line, which ExecuteCommand hands back to RestoreTimers. Properties and
 * commands not handled here go on to the waypoint.
 */
#include "game/entities/ceStart.h"

#include "engine/core/cCommand.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/cGameContext.h"
#include "source/base/FloatMath.h"

namespace
{
using cPrototype = cInterpreter::cPrototype;

// The gate's row, then cBody's own two ids, so cBody::ExecuteCommand runs those.
const cPrototype kCommands[] = {
    {ceStart::kSaveGate, "Save_Gate 0 0 0"},
    {0, "ConnectTo entity"},
    {1, "DisconnectFrom entity"},
};

// Multiplied by the seconds left in Update, so the glow fades: 1.5 seconds left gives a rate of
// 75, 0.5 gives 25.
constexpr float kGlowRate = 50.0f;
constexpr float kSmokeRate = 50.0f;
constexpr int kSmokeBurst = 100;
constexpr float kEffectSpread = 10.0f;
}

ceStart::ceStart()
{
    // The tag must be set before RegisterCommands, which looks the command table up by it.
    SetTag("START");
    RegisterCommands();
    RegisterProperty("SideID", kSideID, 0.0f, 0);
    RegisterProperty("Index", kIndex, 0.0f, 0);
}

void ceStart::UpdateProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kSideID:
        property.SetValue(0, float(side));
        return;
    case kIndex:
        property.SetValue(0, float(index));
        return;
    default:
        ceWayPoint::UpdateProperty(property);
    }
}

void ceStart::CommitProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kSideID:
    {
        side = TruncateToInt(property.GetValue(0));
        const cGameContext* context = cGameContext::Get();
        // Without a context or a loaded level module the side stays as read.
        if (context != nullptr && context->GetLevelModule() != nullptr && context->IsLevelReversed() &&
            !context->IsLevelSavedGame())
        {
            side = side == 0 ? 1 : 0;
        }
        return;
    }
    case kIndex:
        index = TruncateToInt(property.GetValue(0));
        return;
    default:
        ceWayPoint::CommitProperty(property);
    }
}

void ceStart::Init()
{
    AddToGroup("Starts");
    ceWayPoint::Init();
}

void ceStart::RegisterCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    // The table is kept per tag, so the first gate adds it and later gates return here.
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
}

void ceStart::ExecuteCommand(const cCommand& command)
{
    if (command.GetId() == kSaveGate)
    {
        RestoreTimers(command.GetArg(0).GetFloat(), command.GetArg(1).GetFloat(),
                      TruncateToInt(command.GetArg(2).GetFloat()));
        return;
    }
    ceWayPoint::ExecuteCommand(command);
}

cString ceStart::Save(const cString& indent, bool recursive)
{
    cString out = ceWayPoint::Save(indent, recursive);
    // Mended: a gate's glow, smoke and count were lost at a continue, so a burning gate took
    // the player's launches again at once.
    if (IsSaveable() && (launchWait != 0.0f || burning != 0.0f || hitCount != 0))
    {
        // The order wait, burn, count must match arguments 0, 1 and 2 in ExecuteCommand.
        out += indent + "Save_Gate " + cString::FromFloat(launchWait, 1, 10) + " " +
               cString::FromFloat(burning, 1, 10) + " " + cString::FromInt(hitCount, 1) + "\r\n";
    }
    return out;
}

// Sets no emission rates, because the next Update with a nonzero frame time works them out from
// the restored timers.
void ceStart::RestoreTimers(float wait, float burn, int32_t hits)
{
    launchWait = wait;
    burning = burn;
    hitCount = hits;
    cVector point;
    cVector direction;
    // The effects aim along the first link, which the gate's own lines have made by now.
    if (!GetEffectAim(point, direction))
    {
        return;
    }
    glowEmitter.SetPosition(point, kEffectSpread, cpeSimplePointEmitter::kSpreadSphere);
    glowEmitter.SetVelocity(direction * 30.0f - cVector{0.0f, 0.0f, 8.0f}, 25.0f, cpeSimplePointEmitter::kSpreadSphere);
    smokeEmitter.SetPosition(point, kEffectSpread, cpeSimplePointEmitter::kSpreadSphere);
    smokeEmitter.SetVelocity(direction * 35.0f - cVector{0.0f, 0.0f, 4.0f}, 5.0f, cpeSimplePointEmitter::kSpreadSphere);
}

cBody* ceStart::Spawn(const cString& spawnName)
{
    ceStart* spawned = QNEW ceStart();
    spawned->SetName(spawnName);
    return spawned;
}

// Places the point 30 percent of the way to the link: a gate at x 0 linked to a body at x 100
// gives x 30. On false both outputs are left untouched.
bool ceStart::GetEffectAim(cVector& point, cVector& direction) const
{
    const cBody* link = GetFirstLink();
    if (link == nullptr)
    {
        return false;
    }
    cVector from = GetPosition();
    cVector to = link->GetPosition();
    point = from * 0.7f + to * 0.3f;
    direction = Normalized(to - from);
    return true;
}

void ceStart::Launch()
{
    cVector point;
    cVector direction;
    if (!GetEffectAim(point, direction))
    {
        return;
    }
    glowEmitter.SetRate(kGlowRate);
    glowEmitter.SetPosition(point, kEffectSpread, cpeSimplePointEmitter::kSpreadSphere);
    glowEmitter.SetVelocity(direction * 30.0f - cVector{0.0f, 0.0f, 8.0f}, 25.0f, cpeSimplePointEmitter::kSpreadSphere);
    // Reached only with a link; a further launch during the wait starts the full time again.
    launchWait = kLaunchWait;
}

void ceStart::SetBurning()
{
    cVector point;
    cVector direction;
    if (!GetEffectAim(point, direction))
    {
        return;
    }
    smokeEmitter.SetPosition(point, kEffectSpread, cpeSimplePointEmitter::kSpreadSphere);
    smokeEmitter.SetVelocity(direction * 45.0f - cVector{0.0f, 0.0f, 4.0f}, 20.0f, cpeSimplePointEmitter::kSpreadSphere);
    // The burst must go out before the velocity is set again below, or it would leave with the
    // narrower spread of the steady smoke.
    smokeEmitter.EmitToAll(kSmokeBurst);
    // The steady smoke after the burst.
    smokeEmitter.SetVelocity(direction * 35.0f - cVector{0.0f, 0.0f, 4.0f}, 5.0f, cpeSimplePointEmitter::kSpreadSphere);
    burning = kBurning;
}

void ceStart::Update(float step, float frameTime)
{
    if (frameTime != 0.0f)
    {
        if (launchWait != 0.0f)
        {
            launchWait -= frameTime;
            if (launchWait <= 0.0f)
            {
                // Set to exactly zero because IsWaiting and Update compare with zero; 0.01 less a
                // 0.016 frame would otherwise stay negative and count as waiting.
                launchWait = 0.0f;
                glowEmitter.SetRate(0.0f);
            }
            else
            {
                glowEmitter.SetRate(launchWait * kGlowRate);
            }
            glowEmitter.Apply(frameTime);
        }
        if (burning != 0.0f)
        {
            burning -= frameTime;
            if (burning <= 0.0f)
            {
                burning = 0.0f;
                // Hits add up over one burning spell, which a new SetBurning prolongs, and start
                // afresh once it ends.
                hitCount = 0;
                smokeEmitter.SetRate(0.0f);
            }
            else
            {
                // Full rate until five seconds remain, then a linear fade: 5 gives 50, so there is
                // no jump, and 2 gives 20.
                smokeEmitter.SetRate(burning > 5.0f ? kSmokeRate : burning * 10.0f);
            }
            smokeEmitter.Apply(frameTime);
        }
    }
    ceWayPoint::Update(step, frameTime);
}
