// ceBug: the captive of a rescue level (state 11). It waits on the enemy's path, showing the
// level's objective as its hint (the frame update keeps that up), until one of the player's bugs
// comes close; then it joins the player's side and heads home, and the mission is won.
#include "game/entities/ceBug.h"

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/gui/cText.h"
#include "game/entities/cBattleHost.h"

namespace
{
constexpr uint32_t kRescuedColor = 0x0000FF00;
constexpr float kRescuedWarning = 10.0f;
// A rescuer is close when nearer than this many times (its radius + the captive's + 5).
constexpr float kRescueReach = 1.5f;
constexpr float kRescueGap = 5.0f;
}  // namespace

void ceBug::StepCaptive(float dt)
{
    (void)dt;
    if (model != nullptr && !(model->GetAnimation() == kSlotIdle && model->GetLoopCount() == 0))
    {
        model->PlayAnimation(kSlotIdle, 0.1f);
        model->SetAnimationSpeed(kSlotIdle, random.Range(0.5f, 0.75f));
    }
    if (bugList != nullptr)
    {
        for (cModule* member : bugList->GetMembers())
        {
            if (member == this || !IsBug(member))
            {
                continue;
            }
            const auto* b = static_cast<const ceBug*>(member);
            // Mended: any side-0 bug freed it, another captive too, so two captives on one lane
            // freed each other at once; rescuers are ready bugs that are not captive.
            if (b->side != 0 || !b->IsReady() || b->bugState == bs_captive)
            {
                continue;
            }
            if (DistanceTo(*b) < kRescueReach * (b->GetRadius() + GetRadius() + kRescueGap))
            {
                // Each further rescuer in reach repeats the rescue (the HUD records one victory).
                BeRescued();
            }
        }
    }
    SetActiveMode(kModeSteered);
    SetTargetSpeed(0.0f);
}

void ceBug::BeRescued()
{
    nextWaypoint = nullptr;
    nextState = bs_move;
    const cString rescued = cInterpreter::GetText("GUI_RESCUED");
    warningTimer = kRescuedWarning;
    warningText->SetText(rescued);
    warningColor = kRescuedColor;
    if (world != nullptr)
    {
        world->ShowVictory(rescued);
    }
    if (canFly)
    {
        // A flyer takes off straight up to the fly height and flies free.
        followPathOn = false;
        returning = false;
        flying = true;
        const cVector position = GetPosition();
        targetPosition = cVector{position.x, position.y, world != nullptr ? -world->GetFlyHeight() : position.z};
        wait = 0.0f;
    }
}
