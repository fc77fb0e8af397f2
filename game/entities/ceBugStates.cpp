// The bug's behaviour states, one step each, run once a frame by the state step. States 5-7
// and 11-13 stay idle until the combat, special-attack and captive rules come.
#include "game/entities/ceBug.h"

void ceBug::StepSpawned(float dt)
{
    (void)dt;
}

void ceBug::StepDecide(float dt)
{
    (void)dt;
}

void ceBug::StepDecideFlying(float dt)
{
    (void)dt;
}

void ceBug::StepDecideGround(float dt)
{
    (void)dt;
}

void ceBug::StepMove(float dt)
{
    (void)dt;
}

void ceBug::StepMovePath(float dt)
{
    (void)dt;
}

void ceBug::StepMoveFlight(float dt)
{
    (void)dt;
}

void ceBug::StepMelee(float dt)
{
    (void)dt;
}

void ceBug::StepRanged(float dt)
{
    (void)dt;
}

void ceBug::StepSpecial(float dt)
{
    (void)dt;
}

void ceBug::StepDying(float dt)
{
    (void)dt;
}

void ceBug::StepDead(float dt)
{
    (void)dt;
}

void ceBug::StepCaptive(float dt)
{
    (void)dt;
}

void ceBug::StepRiding(float dt)
{
    (void)dt;
}

void ceBug::StepJumping(float dt)
{
    (void)dt;
}

void ceBug::AttackPause()
{
}

void ceBug::SetWalkAnimationSpeed()
{
}
