#pragma once
// worldbake: the worlds the levels name, from the descriptions in MapPlans.cpp. For each map it
// writes into the project's Data/:
//   Worlds/<map>.qsc                 the world as "SaveWorld" writes it: the world's property
//                                    lines, one SpawnEntity line per entity in name order, then
//                                    each entity's block with every property it saves
//   Models/Props/ground_<map>.q3d    the map's ground: grass, earthen lanes, water at the water
//                                    branches, hills beyond the field
// Besides the lanes, the ground and the props, each world holds the level's sun, the LIGHT
// "Light" that the level's light settings turn and colour;
// and once, for every map to share, the props (Models/Props/<prop>.q3d: rock_a, grass_tuft,
// flower_deco, hive, gate_mound) with their skins (Textures/Props/<model>_skin.qtx).
// The engine compiles the models from their text forms, so a model it cannot read fails the bake.
// The same plans give the same bytes.
#include <string>
#include <vector>

#include "tools/worldbake/MapPlans.h"

// One waypoint or gate of a laid-out map.
struct cMapWaypoint
{
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    bool gate = false;
    int side = 0;
    int index = 0;
    bool water = false;
    std::vector<std::string> connectTo;  // outgoing links, toward side 1
};

class cMapBaker
{
public:
    // The waypoints and gates of a map: every lane from "gate_0_<lane>" through "way_<lane>_<k>"
    // (and a branch's "way_<lane>_b<k>") to "gate_1_<lane>"; links run from side 0 to side 1.
    static std::vector<cMapWaypoint> LayOut(const cMapPlan& plan);
    // The world file's text, CR LF lines.
    static std::string WorldText(const cMapPlan& plan);
    static std::string GroundModelName(const cMapPlan& plan) { return "Props/ground_" + plan.name; }
    static const std::vector<std::string>& PropModelNames();

    // False with a reason; count is the number of worlds written.
    static bool BakeAll(const std::string& projectFolder, int& count, std::string& error);
};
