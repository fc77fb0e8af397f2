// What the battle world does with bugs: launching them from the gates, the medal for the tenth
// gatherer, their tooltip, the followed bug's floating text and the live counts per side.
#include "engine/core/cGroup.h"
#include "engine/core/cGroupHandle.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/ContentNames.h"
#include "game/entities/GameSound.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"

namespace
{
constexpr int32_t kGatherMedal = 1;
constexpr int32_t kGatherersForMedal = 10;
constexpr uint32_t kEnemyBottom = 0x40FF0000;
constexpr float kRingShown = 0.1f;
constexpr float kTextEndingSeconds = 3.0f;

bool IsGathererClass(const cString& bugClass)
{
    return bugClass == ContentNames::kAnt || bugClass == ContentNames::kMilitant || bugClass == ContentNames::kBee ||
           bugClass == ContentNames::kWildBee;
}
}  // namespace

ceBug* cGameWorld::LaunchBug(const cString& bugClass, int32_t side, int32_t gateIndex, bool captive, bool immediate)
{
    ceStart* gate = FindStart(side, gateIndex);
    if (gate == nullptr || gate->IsBurning())
    {
        return nullptr;
    }
    cBody* spawned = SpawnEntity(bugClass, "BUG");
    if (spawned == nullptr || spawned->GetTag() != "BUG")
    {
        return nullptr;
    }
    auto* bug = static_cast<ceBug*>(spawned);
    bug->LeaveGate(*gate, side, captive);
    if (!immediate)
    {
        // Panned by the side asked for, as the gates stand: left for side 0, right for any other.
        GameSound::PlayWorld("sfx/bugstart_01", 0.5f, side == 0 ? -0.5f : 0.5f, 1.0f);
    }
    AwardLaunchMedal(bugClass);
    if (cePlayer* player = players[side == 0 ? 0 : 1])
    {
        player->bugsCreated++;
    }
    bug->SetBugClass(bugClass, !immediate);
    return bug;
}

void cGameWorld::AwardLaunchMedal(const cString& bugClass)
{
    if (!IsGathererClass(bugClass) || hud == nullptr || hud->IsMedalWon(kGatherMedal))
    {
        return;
    }
    const cGameContext* context = cGameContext::Get();
    cModule* level = context != nullptr ? context->GetLevelModule() : nullptr;
    if (context == nullptr || context->IsTwoPlayer() || hud->GetScreenState() != cGameInterface::kScreenBattle ||
        level == nullptr || context->GetLevelType() == eLevelType::kMenu)
    {
        return;
    }
    // The new bug counts before its class has loaded.
    int32_t gatherers = 1;
    if (cInterpreter* interpreter = cInterpreter::Get())
    {
        cGroup* bugs = interpreter->GetGroup("Bugs");
        // Counting stops at the medal's number: the rest of a large crowd cannot change the award.
        for (int i = 0; i < bugs->GetMemberCount() && gatherers < kGatherersForMedal; i++)
        {
            cModule* member = bugs->GetMember(i);
            if (member->GetTag() != "BUG")
            {
                continue;
            }
            auto* bug = static_cast<ceBug*>(member);
            if (bug->CanGather() && bug->GetSide() == 0)
            {
                gatherers++;
            }
        }
    }
    if (gatherers >= kGatherersForMedal)
    {
        hud->AwardMedal(kGatherMedal);
    }
}

void cGameWorld::ShowBugTooltip(ceBug* bug)
{
    if (bug->GetRingTimer() < kRingShown)
    {
        bug->SetRingTimer(kRingShown);
    }
    if (bug->GetSide() != 0)
    {
        hud->SetHintColors(0, hud->GetHintTopColor(0), kEnemyBottom);
    }
    if (!tooltipHasCard || bug->GetClassName() != tooltipClass)
    {
        const cGameContext* context = cGameContext::Get();
        ceBugInfo* card = context != nullptr ? context->FindBugInfo(bug->GetClassName()) : nullptr;
        tooltipClass = bug->GetClassName();
        tooltipHasCard = card != nullptr;
        tooltipName.SetId(card != nullptr ? card->GetNameTextId() : cString());
    }
    if (!tooltipHasCard)
    {
        return;
    }
    cString title = cInterpreter::Get() != nullptr ? tooltipName.Get() : tooltipName.GetId();
    // The float ratio widened before the scaling: 29 of 100 shows 28, as it always has.
    const int percent = int(double(bug->GetHealthRatio()) * 100.0);
    title += "\n";
    title += cString::FromInt(percent);
    title += "%";
    hud->SetHintText(0, title);
}

bool cGameWorld::IsFollowedTextEnding() const
{
    return followedBug->GetTextTime() > followedBug->GetTextDuration() - kTextEndingSeconds;
}

void cGameWorld::CountBugs()
{
    liveBugs[0] = 0;
    liveBugs[1] = 0;
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr)
    {
        return;
    }
    static cGroupHandle bugGroup("Bugs");
    cGroup* bugs = bugGroup.Get();
    for (int i = 0; i < bugs->GetMemberCount(); i++)
    {
        cModule* member = bugs->GetMember(i);
        // Every member, every frame: the tag compares as a word, without a miss on its text.
        if (!ceBug::IsBug(member) || member->GetParent() != this)
        {
            continue;
        }
        const int32_t side = static_cast<ceBug*>(member)->GetSide();
        if (side == 0 || side == 1)
        {
            liveBugs[side]++;
        }
    }
}
