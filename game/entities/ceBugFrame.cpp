// The bug's frame update: timers, warnings, floating text and effects, then the state step
// (ceBugStates.cpp), then the flight forces, steering and trails. Until the frame rules are
// built the update only shows a loaded bug and steers it.
#include "game/entities/ceBug.h"

void ceBug::Update(float step, float frameTime)
{
    if (!IsReady())
    {
        return;
    }
    if (frameTime != 0.0f && !IsDead())
    {
        SetHidden(false);
    }
    ceActive::Update(step, frameTime);
}

void ceBug::ShowText(const cString& text, float duration, float delay, float pause)
{
    (void)text;
    textDuration = duration;
    textTime = -delay;
    textPause = pause;
}

bool ceBug::UpdateTimedEffects(float dt)
{
    (void)dt;
    return true;
}

void ceBug::UpdateDangerWarning(float dt)
{
    (void)dt;
}

void ceBug::UpdateWarningDisplay(float dt)
{
    (void)dt;
}

void ceBug::CountDownTimers(float dt)
{
    (void)dt;
}

void ceBug::UpdateHealthRing(float dt)
{
    (void)dt;
}

bool ceBug::UpdateFreeze(float dt)
{
    (void)dt;
    return true;
}

void ceBug::UpdatePoison(float dt)
{
    (void)dt;
}

void ceBug::UpdateExplosionGlow(float dt)
{
    (void)dt;
}

void ceBug::UpdateFloatingText(float dt)
{
    (void)dt;
}

void ceBug::UpdateCarriedNectar(float dt)
{
    (void)dt;
}

void ceBug::UpdateHeldSpikes(float dt)
{
    (void)dt;
}

void ceBug::UpdateSpark(float dt)
{
    (void)dt;
}

void ceBug::RunStateStep(float dt)
{
    (void)dt;
}

void ceBug::ApplyFlightForces()
{
}

void ceBug::UpdateSkinInterval()
{
}

void ceBug::UpdatePathHeightAndTrail(float step)
{
    (void)step;
}
