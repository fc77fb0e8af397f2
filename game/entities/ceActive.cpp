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
    if (activeMode == 0 && step != 0.0f)
    {
        Steer(step);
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
    cVector d = facing * (1.0f - blend) + targetDirection * blend;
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
