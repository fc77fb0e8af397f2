// The enemy's waves and the air defence that answers the player's flyers.
#include <algorithm>
#include <iterator>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/ContentNames.h"
#include "game/entities/ceBug.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr float kMaxAirScore = 50.0f;
constexpr float kAirScoreFactor = 5.0f;
constexpr float kAirLevelCap = 3.0f;

// What a bug of the class adds to the air score on each side, and whether a
// player's one wakes the air defence (a player's wildbee alone does not).
struct cAirWeight
{
    const char* className;
    float enemy;
    float player;
    bool playerFlyer;
};
constexpr cAirWeight kAirWeights[] = {
    {ContentNames::kWildBee, -0.2f, 0.2f, false},
    {ContentNames::kWasp, -0.5f, 0.5f, true},
    {ContentNames::kWaspHero, -3.0f, 3.0f, true},
    {ContentNames::kBomberBee, 0.0f, 1.0f, true},
    {ContentNames::kCaterpillar, -1.0f, 0.0f, false},
    {ContentNames::kPoisonPillar, -2.0f, 0.0f, false},
};

// The air defence's bug by AirDefenseLevel 1-8: below the roll threshold the first
// type, else the second; level 1 rolls nothing.
struct cAirDefenceRow
{
    int threshold;
    const char* below;
    const char* atOrAbove;
};
constexpr cAirDefenceRow kAirDefence[] = {
    {0, ContentNames::kWildBee, ContentNames::kWildBee},
    {50, ContentNames::kWasp, ContentNames::kWildBee},
    {25, ContentNames::kCaterpillar, ContentNames::kWasp},
    {50, ContentNames::kCaterpillar, ContentNames::kWasp},
    {60, ContentNames::kCaterpillar, ContentNames::kWasp},
    {40, ContentNames::kPoisonPillar, ContentNames::kWasp},
    {60, ContentNames::kPoisonPillar, ContentNames::kWasp},
    {80, ContentNames::kPoisonPillar, ContentNames::kWaspHero},
};

float AirWeight(const ceBug& bug, bool& playerHasAir)
{
    for (const cAirWeight& entry : kAirWeights)
    {
        if (!bug.GetClassName().Equals(entry.className))
        {
            continue;
        }
        if (bug.GetSide() == 0)
        {
            playerHasAir = playerHasAir || entry.playerFlyer;
            return entry.player;
        }
        return bug.GetSide() == 1 ? entry.enemy : 0.0f;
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
            const int32_t row = TruncateToInt(level) - 1;
            // Outside 1-8 the lane was drawn and nothing launches.
            const char* type = nullptr;
            if (row >= 0 && row < int32_t(std::size(kAirDefence)))
            {
                const cAirDefenceRow& choice = kAirDefence[row];
                type = choice.threshold == 0 || DrawPercent() < choice.threshold ? choice.below : choice.atOrAbove;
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
