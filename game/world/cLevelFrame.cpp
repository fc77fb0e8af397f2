// The level's frame: the light's blend, then, while the HUD shows the running
// battle, the mission clock, the hints, the waves and the script machine.
#include "engine/core/cGroup.h"
#include "engine/core/cGroupHandle.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/GameSound.h"
#include "game/entities/ceBug.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

void cLevel::Update(float dt)
{
    sentThisFrame[0] = sentThisFrame[1] = 0;
    if (ambientPending.exchange(false))
    {
        ApplyLight();
    }
    if (!resuming)
    {
        StepLight(dt);
    }
    cGameWorld* world = FindWorld();
    if (world == nullptr || world->GetHUD() == nullptr)
    {
        return;
    }
    if (type == eLevelType::kMenu)
    {
        StepMenuBattle(dt);
    }
    // The credits replace the battle's steps.
    if (creditsTimer != 0.0f)
    {
        StepCredits(dt);
        return;
    }
    cGameInterface* hud = world->GetHUD();
    if (hud->GetScreenState() != cGameInterface::kScreenBattle)
    {
        return;
    }
    // A continued battle begins again when its intro is over.
    if ((!battleStarted || resuming) && type != eLevelType::kMenu)
    {
        // From here on a save keeps the mission; the menu opens its save-and-quit button.
        Log("Battle begins.", 0);
    }
    battleStarted = true;
    if (resuming)
    {
        resuming = false;
        StepLight(dt);
    }
    // The clock stands while the camera follows a labelled bug.
    if (!hud->IsSlidOut())
    {
        StepMissionTimer(dt);
    }
    StepFieldFullHint();
    StepHints(dt);
    StepWaves(dt);
    StepScript(dt);
}

void cLevel::StepMissionTimer(float dt)
{
    // A challenge counts up, silently.
    if (type == eLevelType::kChallenge)
    {
        missionTimer += dt;
        return;
    }
    if (missionTimer <= 0.0f)
    {
        return;
    }
    if (missionTimer >= kWarningTime && missionTimer - dt < kWarningTime)
    {
        GameSound::PlayWorld(kWarningSound, 1.0f, 0.0f, 1.0f);
    }
    missionTimer -= dt;
    if (missionTimer <= 0.0f)
    {
        missionTimer = 0.0f;
    }
}

void cLevel::StepFieldFullHint()
{
    cGameWorld* world = FindWorld();
    // A gathering mission wants a field of gatherers; two players see no level hints.
    if (world == nullptr || type == eLevelType::kGather || type == eLevelType::kMenu || world->GetPlayer(1) != nullptr)
    {
        return;
    }
    bool full = world->GetBugCount(0) >= kEnemyBugCap;
    static cGroupHandle bugGroup("Bugs");
    cGroup* bugs = bugGroup.Get();
    if (full && bugs != nullptr)
    {
        for (cModule* member : bugs->GetMembers())
        {
            auto* bug = dynamic_cast<ceBug*>(member);
            full = full && (bug == nullptr || bug->GetSide() != 0 || bug->CanGather());
        }
    }
    const bool listed = hints.Find(kFieldFullHint) != nullptr;
    if (full && !listed)
    {
        AddHint(kFieldFullHint);
    }
    else if (!full && listed)
    {
        RemoveHint(kFieldFullHint);
    }
}

void cLevel::StepHints(float dt)
{
    hintTimer -= dt;
    if (hintTimer > 0.0f)
    {
        return;
    }
    // Without hints the timer stays spent and the check repeats every frame.
    if (hints.GetCount() == 0)
    {
        hintText = cString();
        return;
    }
    const cSearchable* picked = hints.Get(DrawIndex(hints.GetCount()));
    cString text = cInterpreter::GetText(picked->GetName());
    if (text == hintText)
    {
        hintTimer = kHintRetry;
        return;
    }
    hintText = text;
    hintTimer = hintFrequency;
}

void cLevel::StepScript(float dt)
{
    switch (scriptState)
    {
    case kScriptStart:
        scriptState = kScriptRunning;
        break;
    case kScriptTimedWait:
        // "wait 0" halts the script for good.
        if (waitValue != 0.0f)
        {
            waitValue -= dt;
            if (waitValue <= 0.0f)
            {
                waitValue = 0.0f;
                scriptState = kScriptRunning;
            }
        }
        break;
    case kScriptNectarWait:
    {
        cGameWorld* world = FindWorld();
        cePlayer* player = world != nullptr ? world->GetPlayer(0) : nullptr;
        if (player != nullptr && float(player->GetNectarCount()) >= waitValue)
        {
            scriptState = kScriptRunning;
        }
        break;
    }
    case kScriptLaunchWait:
        break;
    case kScriptRunning:
        if (!scriptQueue.empty())
        {
            // Taken off first: the line may queue more or switch the state.
            cString line = scriptQueue.front();
            scriptQueue.pop_front();
            Execute(line);
        }
        break;
    default:
        break;
    }
}
