/*
 * Keeps a light record in step with its body and runs timed flashes on it, which Flash starts and
 * Update fades and switches off.
 */
#include "game/entities/ceLight.h"

ceLight::ceLight()
{
    SetTag("LIGHT");
    SetPositionXYZ(0.0f, 0.0f, -1.0f);
    light.SetDirectional(cVector{0.0f, 0.0f, 1.0f}, 0xFFFFFFFF, 1.0f);
}

cBody* ceLight::Spawn(const cString& spawnName)
{
    ceLight* spawned = QNEW ceLight();
    spawned->SetName(spawnName);
    return spawned;
}

void ceLight::Flash(uint32_t color, float intensity, float range, float duration)
{
    flashTimeLeft = duration;
    flashDuration = duration;
    flashColor = color;
    flashIntensity = intensity;
    flashRange = range;
    // Turns the record into a point light at full strength at once. The duration must not be 0, as
    // Update counts down only from a nonzero time.
    light.SetPoint(GetPosition(), intensity, range, color);
}

void ceLight::Update(float step, float frameTime)
{
    (void)step;
    if (frameTime != 0.0f && flashTimeLeft != 0.0f)
    {
        flashTimeLeft -= frameTime;
        if (flashTimeLeft <= 0.0f)
        {
            flashTimeLeft = 0.0f;
            light.type = cLight::kNone;
        }
        else
        {
            // Intensity and range shrink together: 1.5 of 2 seconds left gives 0.75, so a range of
            // 300 becomes 225.
            float fade = flashTimeLeft / flashDuration;
            light.SetPoint(GetPosition(), flashIntensity * fade, flashRange * fade, flashColor);
        }
    }
    if (light.type == cLight::kDirectional)
    {
        // Normalised when it has a length, as the record's setter does.
        light.direction = Normalized(GetLocalMatrix().GetRow(1));
    }
    else if (light.type == cLight::kPoint)
    {
        light.position = GetPosition();
    }
}
