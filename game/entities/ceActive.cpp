#include "game/entities/ceActive.h"

#include <cmath>

#include "engine/core/cInterpreter.h"
#include "engine/core/cProperty.h"
#include "source/base/FloatMath.h"

namespace
{
using cPrototype = cInterpreter::cPrototype;

// cBody's own ids, so cBody::ExecuteCommand runs them.
const cPrototype kCommands[] = {
    {0, "ConnectTo entity"},
    {1, "DisconnectFrom entity"},
};

// (x, y, limit) made unit length: a facing that climbs or dives no steeper than the limit.
cVector Capped(const cVector& d, float limit)
{
    cVector capped{d.x, d.y, limit};
    return capped * (1.0f / capped.Length());
}

// A target this close to straight behind the facing (the cosine of their level parts below
// minus this: within about 2.5 degrees) is nudged to its side by this fraction of its level
// length (about 3 degrees).
constexpr float kOppositeCosine = 0.999f;
constexpr float kOppositeNudge = 0.05f;

// The direction the facing blends toward. Mended: a target straight behind the facing blends
// into a shorter facing that never turns (and one a hair off it turns only after many steps),
// so a target nearly straight behind is nudged to its own side (the facing's left when it has
// none); the blend then turns as it does for any other target. A blend that already swings
// past the quarter turn (a long target vector) flips on its own and keeps its target.
cVector TurnTarget(const cVector& facing, const cVector& target, const cVector& blended)
{
    const float facingLevel = std::sqrt(facing.x * facing.x + facing.y * facing.y);
    const float targetLevel = std::sqrt(target.x * target.x + target.y * target.y);
    if (!(facingLevel > 0.0f) || !(targetLevel > 0.0f))
    {
        return target;
    }
    const float cosine = (facing.x * target.x + facing.y * target.y) / (facingLevel * targetLevel);
    const bool stalls = blended.x * target.x + blended.y * target.y <= 0.0f;
    if (!(cosine < -kOppositeCosine) || !stalls)
    {
        return target;
    }
    float nudge = kOppositeNudge * targetLevel / facingLevel;
    if (facing.x * target.y - facing.y * target.x < 0.0f)
    {
        nudge = -nudge;
    }
    return cVector{target.x - facing.y * nudge, target.y + facing.x * nudge, target.z};
}
}  // namespace

ceActive::ceActive()
{
    SetTag("ACTIVE");
    RegisterProperty("Acceleration", kAcceleration, 500.0f, 0);
    RegisterProperty("DirectionFactor", kDirectionFactor, 20.0f, 0);
    RegisterProperty("ActiveMode", kActiveMode, 0.0f, 0);
    RegisterProperty("TargetDirection", kTargetDirection, 0.0f, 0);
    RegisterProperty("TargetSpeed", kTargetSpeed, 0.0f, 0);
    // A virtual call from here never reaches a subclass: this is ceActive's own table.
    ceActive::RegisterCommands();
}

void ceActive::RegisterCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
}

void ceActive::ExecuteCommand(const cCommand& command)
{
    cBody::ExecuteCommand(command);
}

void ceActive::UpdateProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kAcceleration:
        property.SetValue(0, acceleration);
        return;
    case kDirectionFactor:
        property.SetValue(0, directionFactor);
        return;
    case kActiveMode:
        property.SetValue(0, float(activeMode));
        return;
    case kTargetSpeed:
        property.SetValue(0, targetSpeed);
        return;
    case kTargetDirection:
        property.SetVector(targetDirection);
        return;
    default:
        cpSphere::UpdateProperty(property);
    }
}

void ceActive::CommitProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kAcceleration:
        acceleration = property.GetValue(0);
        return;
    case kDirectionFactor:
        directionFactor = property.GetValue(0);
        return;
    case kActiveMode:
        activeMode = TruncateToInt(property.GetValue(0));
        return;
    case kTargetSpeed:
        targetSpeed = property.GetValue(0);
        return;
    case kTargetDirection:
        targetDirection = property.GetVector();
        return;
    default:
        cpSphere::CommitProperty(property);
    }
}

void ceActive::Update(float step, float frameTime)
{
    if (activeMode == kModeSteered && step != 0.0f)
    {
        Steer(step);
    }
    if (step != 0.0f)
    {
        // The rigid-body step moves the position with the velocity it starts with.
        movingVelocity = velocity;
    }
    cpSphere::Update(step, frameTime);
}

void ceActive::Steer(float step)
{
    float blend = directionFactor * step;
    if (blend > 1.0f)
    {
        blend = 1.0f;
    }
    SetAngularVelocity(cVector{});
    cVector facing = GetDirection();
    const cVector plain = facing * (1.0f - blend) + targetDirection * blend;
    cVector d = facing * (1.0f - blend) + TurnTarget(facing, targetDirection, plain) * blend;
    // The cap comes before SetDirection normalises, so a steep target settles above the cap.
    if (d.z > kClimbLimit)
    {
        d = Capped(d, kClimbLimit);
    }
    else if (d.z < -kClimbLimit)
    {
        d = Capped(d, -kClimbLimit);
    }
    SetDirection(d);
    AddForce(GetDirection() * (acceleration * mass));
    LimitSpeed();
    linearDamping = 1.0f;
}

void ceActive::LimitSpeed()
{
    float speed = velocity.Length();
    // Mended: only a finite, non-zero velocity is rescaled. At rest a negative target speed
    // divided 0 by 0 and carried NaN into the position and the hash.
    if (!(speed > targetSpeed) || !(speed > 0.0f) || !std::isfinite(speed))
    {
        return;
    }
    float factor = targetSpeed / speed;
    velocity = velocity * factor;
    linearMomentum = velocity * mass;
}
