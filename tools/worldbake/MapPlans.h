#pragma once
// The worlds' short descriptions: the battlefield's own settings, its lanes (each a chain of
// waypoints from a side-0 gate to the side-1 gate of the same Index, with an optional branch
// that leaves the lane and rejoins it further on, dry or water), and where the props stand.
// World coordinates: x across the field, y from the player's side (low y) toward the enemy's
// (high y), up is -z; the ground lies at z = 0.
#include <cstdint>
#include <string>
#include <vector>

struct cMapPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// A detour between two of the lane's waypoints (counted from the side-0 gate), bowed out
// sideways by bow; a water branch is marked Water on every waypoint of its own.
struct cMapBranch
{
    int from = -1;  // -1: the lane has no branch
    int to = -1;
    float bow = 0.0f;
    bool water = false;
};

// A crossing path from one of the lane's waypoints to a waypoint further on of another lane
// (lanes counted by their place in the plan), so bugs may change lanes there.
struct cMapCrossing
{
    int from = -1;  // -1: the lane has no crossing
    int toLane = -1;
    int to = -1;
};

struct cMapLane
{
    int index = 0;
    std::vector<cMapPoint> course;  // side-0 gate, turning points, side-1 gate
    cMapBranch branch;
    cMapCrossing crossing;
};

// A pond: sunk ground painted as water, away from the lanes.
struct cMapPond
{
    cMapPoint at;
    float radius = 12.0f;
};

struct cMapProp
{
    std::string model;  // "Props/rock_a"
    cMapPoint at;
    int facing = 0;     // quarter turns from +y
};

// A flower that grows nectar: FlowerType 1 (daisy), 2 (bellflower) or 3 (cactus).
struct cMapFlower
{
    int type = 1;
    cMapPoint at;
};

struct cMapPlan
{
    std::string name;  // "meadow_01": Worlds/<name>.qsc and Props/ground_<name>
    uint32_t seed = 1;
    // The world's own settings, as its properties name them.
    int fogType = 1;
    uint32_t fogColor = 0xFF9FC4D8;
    float fogStart = 300.0f;
    float fogEnd = 900.0f;
    cMapPoint offset{0.0f, -50.0f};
    float width = 280.0f;
    float height = 200.0f;
    float flyHeight = 60.0f;
    float maxCamDistance = 300.0f;
    float minCamDistance = 150.0f;
    float minAngle = 0.897598f;
    float maxYaw = 1.5f;
    std::string windParticle = "0";
    uint32_t dustColor = 0x80C8B080;
    int dustType = 0;
    std::string ambientSfx = "sfx/ambient_field_01";
    // Ground colours: grass, darker grass, path earth, water, blossom.
    uint32_t groundColours[5] = {0xFF5E9A3A, 0xFF4C8431, 0xFFB59058, 0xFF3F7FB8, 0xFFE8C84A};
    float spacing = 16.0f;  // the longest step between two waypoints
    float rolling = 4.0f;   // how high the ground rolls between the lanes
    float banks = 0.35f;    // how steeply the banks rise beyond the field
    std::vector<cMapLane> lanes;
    std::vector<cMapProp> props;
    std::vector<cMapFlower> flowers;
    std::vector<cMapPond> ponds;
};

const std::vector<cMapPlan>& MapPlans();
