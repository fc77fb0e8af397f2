#include "game/world/cGameWorld.h"

#include "engine/core/cQorrin.h"
#include "game/entities/cePlayer.h"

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

cePlayer* cGameWorld::GetPlayer(int side) const
{
    if (side != 0 && side != 1)
    {
        return nullptr;
    }
    cModule* child = FindChild(side == 0 ? "Player0" : "Player1");
    return child != nullptr && child->GetTag().Equals("PLAYER") ? static_cast<cePlayer*>(child) : nullptr;
}
