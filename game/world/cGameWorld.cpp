#include "game/world/cGameWorld.h"

#include "engine/core/cQorrin.h"

cGameWorld::cGameWorld()
{
    SetName("GameWorld");
    SetTag("GAMEWORLD");
    random.state = cQorrin::GetTickCount();
}

cGameWorld::~cGameWorld()
{
    Teardown();
}

void cGameWorld::Teardown()
{
    DeleteChildren();
}
