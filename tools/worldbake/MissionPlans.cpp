/*
 * Builds the fixed table of mission rows and hands it out by reference. Two small helpers fill the
 * rows: one for story missions, which leaves the map position at zero, and one for missions that
 * stand at a given position and free nobody. The rows are tied together only by name, through the
 * unlock column, and nothing here checks that such a name exists, so renaming a mission means
 * changing each row that names it. The first links, level_08, multi_01 and multirandom_01, point
 * to missions outside the table.
 */
#include "tools/worldbake/MissionPlans.h"

namespace
{
// The story after the first eight missions, in the order its missions open. Each rescue frees
// a bug type that no starter or hero gives, and the enemy brings a type or two before the
// player can win it; the challenges open along the way, the two-player maps one after another.
cMissionPlan Story(const char* name, const char* type, const char* world, const char* unlock, const char* rescue,
                   const char* enemy, float strength, const char* music, int light)
{
    // The values follow the field order of cMissionPlan, so a field added or moved there must be
    // matched here. The two zeros are mapX and mapY, which a story row leaves unset because its
    // place comes from the trail.
    return {name, type, world, unlock, rescue, enemy, strength, music, light, 0.0f, 0.0f};
}

// Makes a row for a mission off the trail. It takes no rescue argument, since neither the
// challenges nor the two-player missions free a captive, and it asks for the map position instead.
// The neighbouring text arguments share one type, so two of them swapped by mistake would still
// compile.
cMissionPlan Placed(const char* name, const char* type, const char* world, const char* unlock, const char* enemy,
                    float strength, const char* music, int light, float mapX, float mapY)
{
    // The empty string fills the rescue field, which stands between unlock and enemy in
    // cMissionPlan.
    return {name, type, world, unlock, "", enemy, strength, music, light, mapX, mapY};
}
}  // namespace

// The names in the rows must stay unique because unlock refers to them, while a world may serve
// several rows: clover_01 is the field of both level_10 and level_27. In the story rows each
// mission is opened by the one before it, and strength climbs with every row from 0.2 to 1.0, so a
// mission put in between needs a strength between its neighbours' and the next row's unlock
// changed to its name.
const std::vector<cMissionPlan>& MissionPlans()
{
    // Built once, on the first call, and kept until the program ends. The two-player rows form two
    // separate chains that alternate in the list: multi_03 waits for multi_02, while
    // multirandom_03 waits for multirandom_02, so winning in one chain opens nothing in the other.
    // Their strength stays 0 and their enemy empty.
    static const std::vector<cMissionPlan> plans = {
        Story("level_09", "rescue", "meadow_02", "level_08", "militant", "", 0.2f, "meadow_01", 0),
        Story("level_10", "battle", "clover_01", "level_09", "", "militant", 0.22f, "battle_01", 1),
        Story("level_11", "gather", "garden_02", "level_10", "", "", 0.25f, "garden_01", 1),
        Story("level_12", "rescue", "orchard_01", "level_11", "wildbee", "militant", 0.28f, "garden_01", 4),
        Story("level_13", "defense", "autumn_01", "level_12", "", "wildbee", 0.3f, "battle_01", 2),
        Story("level_14", "battle", "fen_01", "level_13", "", "waterbeetle", 0.33f, "marsh_01", 3),
        Story("level_15", "rescue", "lakeside_01", "level_14", "waterbeetle", "waterbeetle", 0.36f, "marsh_01", 3),
        Story("level_16", "gather", "meadow_03", "level_15", "", "", 0.38f, "garden_01", 0),
        Story("level_17", "defense", "dusk_01", "level_16", "", "spider", 0.4f, "battle_01", 5),
        Story("level_18", "rescue", "canyon_01", "level_17", "rhinobeetle", "militant", 0.43f, "meadow_01", 4),
        Story("level_19", "battle", "heath_01", "level_18", "", "wasp", 0.46f, "battle_01", 2),
        Story("level_20", "rescue", "moss_01", "level_19", "stinkbug", "spider", 0.5f, "marsh_01", 3),
        Story("level_21", "gather", "dunes_02", "level_20", "", "", 0.52f, "garden_01", 4),
        Story("level_22", "defense", "clay_01", "level_21", "", "stinkbug", 0.55f, "battle_01", 2),
        Story("level_23", "rescue", "heath_02", "level_22", "stagbeetle", "wildbee", 0.58f, "meadow_01", 1),
        Story("level_24", "battle", "frost_01", "level_23", "", "rhinobeetle", 0.6f, "battle_01", 0),
        Story("level_25", "rescue", "moss_02", "level_24", "toxicbug", "stinkbug", 0.63f, "marsh_01", 3),
        Story("level_26", "defense", "dusk_02", "level_25", "", "toxicbug", 0.66f, "battle_01", 5),
        Story("level_27", "gather", "clover_01", "level_26", "", "", 0.68f, "garden_01", 1),
        Story("level_28", "rescue", "orchard_01", "level_27", "caterpillar", "wasp", 0.7f, "garden_01", 4),
        Story("level_29", "battle", "clay_02", "level_28", "", "stagbeetle", 0.73f, "battle_01", 2),
        Story("level_30", "rescue", "dunes_03", "level_29", "bomberbee", "caterpillar", 0.76f, "meadow_01", 4),
        Story("level_31", "defense", "fen_02", "level_30", "", "giantwaterbeetle", 0.8f, "marsh_01", 3),
        Story("level_32", "rescue", "fen_01", "level_31", "giantwaterbeetle", "waterbeetle", 0.83f, "marsh_01", 3),
        Story("level_33", "battle", "frost_02", "level_32", "", "caterpillar", 0.86f, "battle_01", 0),
        Story("level_34", "gather", "garden_02", "level_33", "", "", 0.88f, "garden_01", 1),
        Story("level_35", "rescue", "autumn_01", "level_34", "poisonpillar", "toxicbug", 0.9f, "meadow_01", 2),
        Story("level_36", "defense", "canyon_01", "level_35", "", "bomberbee", 0.93f, "battle_01", 4),
        Story("level_37", "rescue", "clay_01", "level_36", "bigbangbug", "poisonpillar", 0.96f, "meadow_01", 0),
        Story("level_38", "battle", "lakeside_01", "level_37", "", "bigbangbug", 1.0f, "battle_01", 5),
        // The challenges sit at the rows' free ends; each opens with a step of the story.
        Placed("challenge_02", "challenge", "dusk_01", "level_12", "spider", 0.3f, "battle_01", 5, 310, 480),
        Placed("challenge_03", "challenge", "heath_01", "level_20", "wasp", 0.5f, "battle_01", 2, 1422, 310),
        Placed("challenge_04", "challenge", "moss_01", "level_28", "rhinobeetle", 0.7f, "battle_01", 3, 310, 150),
        Placed("challenge_05", "challenge", "frost_01", "level_36", "stagbeetle", 0.9f, "battle_01", 0, 1422, 150),
        // The two-player maps: three rows on the map's two-player view, each opening the next.
        Placed("multi_02", "multibattle", "duel_02", "multi_01", "", 0.0f, "meadow_01", 1, 800, 300),
        Placed("multirandom_02", "multirandom", "duel_02", "multirandom_01", "", 0.0f, "garden_01", 1, 1000, 300),
        Placed("multi_03", "multibattle", "duel_03", "multi_02", "", 0.0f, "battle_01", 2, 1200, 300),
        Placed("multirandom_03", "multirandom", "duel_03", "multirandom_02", "", 0.0f, "meadow_01", 2, 1400, 300),
        Placed("multi_04", "multibattle", "duel_04", "multi_03", "", 0.0f, "garden_01", 4, 400, 500),
        Placed("multirandom_04", "multirandom", "duel_04", "multirandom_03", "", 0.0f, "battle_01", 4, 600, 500),
        Placed("multi_05", "multibattle", "duel_05", "multi_04", "", 0.0f, "marsh_01", 3, 800, 500),
        Placed("multirandom_05", "multirandom", "duel_05", "multirandom_04", "", 0.0f, "marsh_01", 3, 1000, 500),
        Placed("multi_06", "multibattle", "duel_06", "multi_05", "", 0.0f, "battle_01", 5, 1200, 500),
        Placed("multirandom_06", "multirandom", "duel_06", "multirandom_05", "", 0.0f, "meadow_01", 5, 1400, 500),
        Placed("multi_07", "multibattle", "duel_01", "multi_06", "", 0.0f, "meadow_01", 0, 400, 700),
        Placed("multirandom_07", "multirandom", "duel_02", "multirandom_06", "", 0.0f, "garden_01", 1, 600, 700),
        Placed("multi_08", "multibattle", "duel_03", "multi_07", "", 0.0f, "battle_01", 2, 800, 700),
        Placed("multirandom_08", "multirandom", "duel_04", "multirandom_07", "", 0.0f, "meadow_01", 4, 1000, 700),
        Placed("multi_09", "multibattle", "duel_05", "multi_08", "", 0.0f, "marsh_01", 3, 1200, 700),
        Placed("multirandom_09", "multirandom", "duel_06", "multirandom_08", "", 0.0f, "battle_01", 5, 1400, 700),
    };
    // The table is const and never grows, so references to its rows stay valid between calls.
    return plans;
}
