#pragma once
// The lanes map the battle benchmarks build in a headless world: the gates of side 0 at
// y = -600 and of side 1 at y = 600, one lane every 150 units (one lane for every 25 bugs of
// the crowd), each gate joined to the other side's gate of its lane through three waypoints.
// Gate i of a side is lane i, so a launch at a lane's index starts there.
#include <algorithm>

#include "game/world/cGameWorld.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

// Bugs per lane: 4 lanes at 100 bugs, 80 at 2,000.
constexpr int kBugsPerLane = 25;
constexpr float kLaneSpacing = 150.0f;
constexpr float kLaneLength = 1200.0f;
// How far either side of its lane's line a bug may be placed.
constexpr float kLaneHalfWidth = 60.0f;

inline int LaneCount(int count)
{
    return std::max(1, count / kBugsPerLane);
}

inline float LaneX(int lane, int lanes)
{
    return kLaneSpacing * (float(lane) - float(lanes - 1) / 2.0f);
}

inline void BuildMap(cGameWorld& world, int lanes)
{
    for (int lane = 0; lane < lanes; lane++)
    {
        const float x = LaneX(lane, lanes);
        cBody* previous = nullptr;
        for (int point = 0; point < 5; point++)
        {
            const bool gate = point == 0 || point == 4;
            const cString name = cString::Format("lane%d_%d", lane, point);
            cBody* body = world.SpawnEntity(name, gate ? "START" : "WAYPOINT");
            if (gate)
            {
                body->SetProperty("SideID", point == 0 ? 0.0f : 1.0f);
                body->SetProperty("Index", float(lane));
            }
            body->SetPosition(cVector{x, -kLaneLength / 2.0f + kLaneLength / 4.0f * float(point), 0.0f});
            if (previous != nullptr)
            {
                previous->Connect(body, true);
            }
            previous = body;
        }
    }
}
