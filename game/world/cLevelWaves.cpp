// The enemy's waves and the air defence that answers the player's flyers.
#include <algorithm>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/ceBug.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr float kMaxAirScore = 50.0f;
constexpr float kAirScoreFactor = 5.0f;
constexpr float kAirLevelCap = 3.0f;

// What one bug adds to the air score; sets playerHasAir for the player's real flyers.
float AirWeight(const ceBug& bug, bool& playerHasAir)
{
    const cString& name = bug.GetClassName();
    if (bug.GetSide() == 1)
    {
        const struct
        {
            const char* name;
            float weight;
        } enemy[] = {
            {"wildbee", -0.2f}, {"wasp", -0.5f}, {"wasphero", -3.0f}, {"caterpillar", -1.0f}, {"poisonpillar", -2.0f}};
        for (const auto& entry : enemy)
        {
            if (name == entry.name)
            {
                return entry.weight;
            }
        }
        return 0.0f;
    }
    if (bug.GetSide() != 0)
    {
        return 0.0f;
    }
    // A side-0 wildbee counts, but alone does not wake the air defence.
    if (name == "wildbee")
    {
        return 0.2f;
    }
    const struct
    {
        const char* name;
        float weight;
    } player[] = {{"wasp", 0.5f}, {"bomberbee", 1.0f}, {"wasphero", 3.0f}};
    for (const auto& entry : player)
    {
        if (name == entry.name)
        {
            playerHasAir = true;
            return entry.weight;
        }
    }
    return 0.0f;
}
}  // namespace

void cLevel::StepWaves(float dt)
{
    cGameWorld* world = FindWorld();
    if (world == nullptr)
    {
        return;
    }
    // Last frame's count for every wave: several waves may pass the cap in one frame.
    const bool hasRoom = world->GetBugCount(1) < kEnemyBugCap;
    for (cWaveSetup& wave : waves)
    {
        if (wave.IsOn() && wave.Step(dt, hasRoom))
        {
            SpawnForWave(wave);
        }
    }
}

void cLevel::SpawnForWave(const cWaveSetup& wave)
{
    const int laneCount = int(wave.GetLanes().size());
    float airScore = 0.0f;
    bool playerHasAir = false;
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter != nullptr)
    {
        for (cModule* member : interpreter->GetGroup("Bugs")->GetMembers())
        {
            // Once per spawn over a few dozen bugs; spawns are rare.
            if (const auto* bug = dynamic_cast<const ceBug*>(member))
            {
                airScore += AirWeight(*bug, playerHasAir);
            }
        }
    }
    if (playerHasAir)
    {
        const float level = GetProperty("AirDefenseLevel");
        const float score = std::min(airScore * kAirScoreFactor * std::min(level, kAirLevelCap), kMaxAirScore);
        if (DrawUnit() * 100.0f < score)
        {
            // The air defence takes this spawn whether or not it launches anything.
            const int lane = DrawIndex(laneCount);
            const char* type = nullptr;
            switch (TruncateToInt(level))
            {
            case 1:
                type = "wildbee";
                break;
            case 2:
                type = DrawPercent() < 50 ? "wasp" : "wildbee";
                break;
            case 3:
                type = DrawPercent() < 25 ? "caterpillar" : "wasp";
                break;
            case 4:
                type = DrawPercent() < 50 ? "caterpillar" : "wasp";
                break;
            case 5:
                type = DrawPercent() < 60 ? "caterpillar" : "wasp";
                break;
            case 6:
                type = DrawPercent() < 40 ? "poisonpillar" : "wasp";
                break;
            case 7:
                type = DrawPercent() < 60 ? "poisonpillar" : "wasp";
                break;
            case 8:
                type = DrawPercent() < 80 ? "poisonpillar" : "wasphero";
                break;
            default:
                // Outside 1-8: the lane was drawn, nothing launches.
                break;
            }
            if (type != nullptr && laneCount > 0)
            {
                Launch(type, 1, wave.GetLanes()[size_t(lane)]);
            }
            return;
        }
    }
    // Of the top 128 states the unit value rounds to 1.0, which no entry takes:
    // that spawn launches nothing.
    const cWaveEntry* chosen = wave.Choose(DrawUnit());
    const int lane = DrawIndex(laneCount);
    if (chosen != nullptr && laneCount > 0)
    {
        Launch(chosen->type, 1, wave.GetLanes()[size_t(lane)]);
    }
}
