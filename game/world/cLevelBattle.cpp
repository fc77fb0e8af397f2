// The level's reach into the battle world: launches and labels.
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

cGameWorld* cLevel::FindWorld()
{
    // The battle world's launches come with its own code.
    return nullptr;
}

void cLevel::Send(const cCommand& command, int32_t side)
{
    if (FindWorld() == nullptr)
    {
        return;
    }
    const float lane = command.GetArg(1).GetFloat();
    Launch(command.GetArg(0).GetText(), side, lane < 0.0f ? random.Index(3) : TruncateToInt(lane));
}

cBody* cLevel::Launch(const cString&, int32_t, int32_t)
{
    return nullptr;
}
