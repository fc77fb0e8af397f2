#pragma once
// worldbake's missions: the level scripts of the rows in MissionPlans.cpp, written into the
// project's Data/Scripts/Levels as a level script is written by hand (CR LF lines): the
// properties, the mission that opens it, the enemy's waves and timed lines, the hints and the
// light. Each kind gets what it needs:
//   battle     the enemy's waves grow after four minutes and again after six, so that a battle
//              that stands still is decided (the level says so in a hint as they grow)
//   gather     a nectar goal, and a few thieves down the outer lanes
//   defense    a clock, steady waves and a late hint
//   rescue     the captive and its guards placed on one lane, the enemy's own kind on the others
//   challenge  waves that quicken every minute and a half, without end
//   two-player a clock and no waves
// The texts are the language table's: <NAME>_NAME and <NAME>_DESC per mission, the rest shared
// by the missions of a kind. The same rows give the same bytes.
#include <string>

#include "tools/worldbake/MissionPlans.h"

class cMissionBaker
{
public:
    static std::string LevelText(const cMissionPlan& plan);
    // The mission's MapX and MapY: a story mission's stop on the trail, else its own.
    static void Place(const cMissionPlan& plan, float& mapX, float& mapY);
    // False with a reason; count is the number of level scripts written.
    static bool BakeAll(const std::string& projectFolder, int& count, std::string& error);
};
