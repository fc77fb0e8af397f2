// The endless skirmish behind the main menu: every 20 seconds each side gets one random bug
// of the types the first player owns, as long as the battlefield is not crowded.
#include "engine/core/cGroup.h"
#include "engine/core/cGroupHandle.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/ContentNames.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBug.h"
#include "game/world/cLevel.h"

namespace
{
constexpr float kMenuSpawnInterval = 20.0f;
// Bugs of both sides beyond which nothing more is sent.
constexpr int kMenuBugCap = 25;
// Flying bugs beyond which a flying pick is skipped.
constexpr int kMenuFlyerCap = 4;
constexpr int kMenuLanes = 3;
// Without a profile, or with a profile that owns no type.
constexpr const char* kFallbackType = ContentNames::kAnt;

constexpr const char* kFlyingTypes[] = {ContentNames::kBee, ContentNames::kWasp, ContentNames::kBomberBee, "hornet",
                                        ContentNames::kWildBee};

bool IsFlyingType(const cString& type)
{
    for (const char* flying : kFlyingTypes)
    {
        if (type.Equals(flying))
        {
            return true;
        }
    }
    return false;
}

int CountFlyers(const cGroup& bugs)
{
    int flyers = 0;
    for (cModule* member : bugs.GetMembers())
    {
        if (const auto* bug = dynamic_cast<const ceBug*>(member); bug != nullptr && IsFlyingType(bug->GetClassName()))
        {
            flyers++;
        }
    }
    return flyers;
}
}  // namespace

void cLevel::StepMenuBattle(float dt)
{
    menuSpawnTimer -= dt;
    if (menuSpawnTimer > 0.0f)
    {
        return;
    }
    static cGroupHandle bugGroup("Bugs");
    cGroup* bugs = bugGroup.Get();
    if (bugs != nullptr && bugs->GetMemberCount() < kMenuBugCap)
    {
        // Both picks see the same count: the first launch is not counted yet.
        const int32_t flyers = CountFlyers(*bugs);
        LaunchMenuBug(1, flyers);
        LaunchMenuBug(0, flyers);
    }
    menuSpawnTimer = kMenuSpawnInterval;
}

void cLevel::LaunchMenuBug(int32_t side, int32_t flyers)
{
    // Without a profile the list is empty, and so is a profile's that owns nothing: both send ants.
    const cGameContext* context = cGameContext::Get();
    cString type = kFallbackType;
    if (context != nullptr)
    {
        const cSearchableList& unlocked = context->GetUnlockedBugs(0);
        if (unlocked.GetCount() > 0)
        {
            type = unlocked.Get(DrawIndex(unlocked.GetCount()))->GetName();
        }
    }
    if (IsFlyingType(type) && flyers > kMenuFlyerCap)
    {
        return;
    }
    Launch(type, side, DrawIndex(kMenuLanes));
}
