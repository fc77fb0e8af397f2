// The level's reach into the battle world: scripted launches with their labels.
#include "engine/core/cInterpreter.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/ceBug.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr int kScriptLanes = 3;
constexpr float kLabelDuration = 10.0f;
constexpr float kLabelPause = 3.0f;
}  // namespace

cGameWorld* cLevel::FindWorld()
{
    // The battle world is the installed battle host while it lives.
    return dynamic_cast<cGameWorld*>(cBattleHost::Get());
}

void cLevel::Send(const cCommand& command, int32_t side)
{
    // At start-up, before any world, the level objects launch nothing.
    cGameWorld* world = FindWorld();
    if (world == nullptr)
    {
        return;
    }
    // Mended: a script's sends had no bound, and a file of thousands of them hung the game.
    const int32_t sideIndex = side == 0 ? 0 : 1;
    if (world->GetBugCount(side) + sentThisFrame[sideIndex] >= kScriptedSendCap)
    {
        if (!sendCapLogged)
        {
            Log("Cannot send bug '" + command.GetArg(0).GetText() + "'. Side " + cString::FromInt(side, 1) + " holds " +
                    cString::FromInt(kScriptedSendCap, 1) + " bugs, the most a script sends to; no more are sent.",
                2);
            sendCapLogged = true;
        }
        return;
    }
    // Decimal lane (the argument's integer is hexadecimal); below 0 a random one of three.
    const float laneValue = command.GetArg(1).GetFloat();
    const int32_t lane = laneValue < 0.0f ? DrawIndex(kScriptLanes) : TruncateToInt(laneValue);
    const cString label = command.GetArg(2).GetText();
    const float delay = command.GetArg(3).GetFloat();
    ceBug* bug = Launch(command.GetArg(0).GetText(), side, lane);
    sentThisFrame[sideIndex] += bug != nullptr ? 1 : 0;
    if (bug == nullptr || label == "null")
    {
        return;
    }
    bug->ShowText(cInterpreter::GetText(label), kLabelDuration, delay, kLabelPause);
    world->SetFollowedBug(bug);
}

ceBug* cLevel::Launch(const cString& type, int32_t side, int32_t lane)
{
    cGameWorld* world = FindWorld();
    if (world == nullptr)
    {
        return nullptr;
    }
    return dynamic_cast<ceBug*>(world->LaunchBug(type, side, lane, false, false));
}
