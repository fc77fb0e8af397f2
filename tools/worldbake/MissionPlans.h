#pragma once
// The missions made at build time, one row each: what kind of mission it is, where it is
// fought, what opens it, whom the player frees and whom the enemy brings. The level scripts
// written from the rows (cMissionBaker) hold everything else the kind needs; the story's
// places on the map come from its trail (tools/contentbake/cMapTrail), the others' from here.
#include <string>
#include <vector>

struct cMissionPlan
{
    std::string name;     // "level_09": Scripts/Levels/<name>.qsc and the text ids <NAME>_NAME, <NAME>_DESC
    std::string type;     // "battle", "gather", "defense", "rescue", "challenge", "multibattle", "multirandom"
    std::string world;    // a world the world baker makes
    std::string unlock;   // the mission whose win opens this one
    std::string rescue;   // the captive's bug type, in a rescue
    std::string enemy;    // the bug type the enemy brings besides its ants; empty for none
    float strength = 0.0f;  // 0 at the campaign's start, 1 at its end: how hard the enemy presses
    std::string music;
    int light = 0;        // one of the baker's light moods
    float mapX = 0.0f;    // the place of a mission off the trail
    float mapY = 0.0f;
};

const std::vector<cMissionPlan>& MissionPlans();
