// The level's frame: the light's blend, then the battle's steps.
#include "game/world/cLevel.h"

void cLevel::Update(float dt)
{
    StepLight(dt);
}
