#pragma once
// One enemy wave of a level: a weighted list of bug types, the lanes (start
// gate Index values of side 1) it launches on, and its flow: a spawn every
// interval during an active phase, then a rest. A new wave is off (interval
// 0) until SetFlow gives it an interval. The level owns its waves by wave
// number and does the launching; this class keeps the timers and makes the
// weighted choice.
#include <cstdint>
#include <vector>

#include "game/world/cWaveEntry.h"

class cWaveSetup
{
public:
    // Switches the wave on (or off with interval 0) and restarts it: the next
    // active frame spawns, then the wave rests for the pause time.
    void SetFlow(float newInterval, float newActiveTime, float newPauseTime);
    // A saved game's wave goes on where it stood (after its SetFlow).
    void RestoreTimers(float spawn, float phase, bool rest)
    {
        spawnTimer = spawn;
        phaseTimer = phase;
        resting = rest;
    }
    // Entries, lanes, timers and flags back to a new wave's.
    void Clear();

    void AddEntry(const cString& type, float weight);
    void AddLane(int32_t lane) { lanes.push_back(lane); }

    bool IsOn() const { return interval != 0.0f; }
    // One frame of the flow; true when a bug is due now (the spawn timer then
    // starts again). hasRoom false holds a due spawn until a frame with room.
    // The frame that ends a rest never spawns.
    bool Step(float dt, bool hasRoom);
    // The entry whose running weight sum first exceeds u x the sum, or null
    // (no entries, all weights 0, or u of 1 and more).
    const cWaveEntry* Choose(float u) const;

    const std::vector<cWaveEntry>& GetEntries() const { return entries; }
    const std::vector<int32_t>& GetLanes() const { return lanes; }
    float GetInterval() const { return interval; }
    float GetActiveTime() const { return activeTime; }
    float GetPauseTime() const { return pauseTime; }
    float GetSpawnTimer() const { return spawnTimer; }
    float GetPhaseTimer() const { return phaseTimer; }
    bool IsResting() const { return resting; }

private:
    float interval = 0.0f;
    float activeTime = 0.0f;
    float pauseTime = 0.0f;
    float spawnTimer = 0.0f;
    float phaseTimer = 0.0f;
    bool resting = false;
    std::vector<cWaveEntry> entries;
    std::vector<int32_t> lanes;
};
