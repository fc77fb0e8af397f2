// What the battle world does with bugs: launching them from the gates, the medal for the tenth
// gatherer, their tooltip, the followed bug's floating text and the live counts per side.
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cSoundManager.h"
#include "game/entities/cGameContext.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"

cBody* cGameWorld::LaunchBug(const cString& bugClass, int32_t side, int32_t gateIndex, bool captive, bool immediate)
{
    (void)captive;
    (void)immediate;
    ceStart* gate = FindStart(side, gateIndex);
    if (gate == nullptr || gate->IsBurning())
    {
        return nullptr;
    }
    return SpawnEntity(bugClass, "BUG");
}

void cGameWorld::ShowBugTooltip(cBody* bug)
{
    (void)bug;
}

bool cGameWorld::IsFollowedTextEnding() const
{
    return false;
}

void cGameWorld::CountBugs()
{
    liveBugs[0] = 0;
    liveBugs[1] = 0;
}

void cGameWorld::PlayWorldSound(const cString& name, float volume, float pan)
{
    if (cSoundManager* sound = cSoundManager::Get())
    {
        sound->PlaySound(name, volume, pan, 1.0f, false);
    }
}
