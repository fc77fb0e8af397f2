#include "game/world/cWaveSetup.h"

void cWaveSetup::SetFlow(float newInterval, float newActiveTime, float newPauseTime)
{
    interval = newInterval;
    activeTime = newActiveTime;
    pauseTime = newPauseTime;
    // Both timers at 0: the next active frame spawns and ends the phase. The
    // resting flag stays as it was.
    spawnTimer = 0.0f;
    phaseTimer = 0.0f;
}

void cWaveSetup::Clear()
{
    *this = cWaveSetup();
}

void cWaveSetup::AddEntry(const cString& type, float weight)
{
    entries.push_back(cWaveEntry{type, weight});
}

bool cWaveSetup::Step(float dt, bool hasRoom)
{
    if (resting)
    {
        spawnTimer = 0.0f;
        phaseTimer -= dt;
        if (phaseTimer <= 0.0f)
        {
            resting = false;
            phaseTimer = activeTime;
        }
        return false;
    }
    spawnTimer -= dt;
    phaseTimer -= dt;
    bool due = false;
    // Without room the timer stays at or below 0, so the first frame with room spawns.
    if (spawnTimer <= 0.0f && hasRoom)
    {
        spawnTimer = interval;
        due = true;
    }
    if (phaseTimer <= 0.0f)
    {
        resting = true;
        phaseTimer = pauseTime;
    }
    return due;
}

const cWaveEntry* cWaveSetup::Choose(float u) const
{
    float sum = 0.0f;
    for (const cWaveEntry& entry : entries)
    {
        sum += entry.weight;
    }
    const float pick = u * sum;
    float running = 0.0f;
    for (const cWaveEntry& entry : entries)
    {
        running += entry.weight;
        if (running > pick)
        {
            return &entry;
        }
    }
    return nullptr;
}
