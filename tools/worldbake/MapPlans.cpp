#include "tools/worldbake/MapPlans.h"

namespace
{
// Hives behind both lines, a mound at every gate, and the scenery shared by the maps.
void AddBases(cMapPlan& plan)
{
    for (const cMapLane& lane : plan.lanes)
    {
        const cMapPoint own = lane.course.front();
        const cMapPoint enemy = lane.course.back();
        plan.props.push_back({"Props/gate_mound", {own.x, own.y - 8.0f}, 0});
        plan.props.push_back({"Props/gate_mound", {enemy.x, enemy.y + 8.0f}, 2});
    }
    plan.props.push_back({"Props/hive", {0.0f, -178.0f}, 0});
    plan.props.push_back({"Props/hive", {0.0f, 78.0f}, 2});
}

cMapPlan Meadow()
{
    cMapPlan plan;
    plan.name = "meadow_01";
    plan.seed = 101;
    plan.lanes = {
        {0, {{-90.0f, -140.0f}, {-112.0f, -90.0f}, {-100.0f, -20.0f}, {-90.0f, 40.0f}}, {2, 7, -26.0f, false}},
        {1, {{0.0f, -140.0f}, {12.0f, -80.0f}, {-10.0f, -20.0f}, {0.0f, 40.0f}}, {3, 8, 34.0f, true}},
        {2, {{90.0f, -140.0f}, {104.0f, -60.0f}, {80.0f, 0.0f}, {90.0f, 40.0f}}, {}},
    };
    plan.props = {
        {"Props/rock_a", {-52.0f, -60.0f}, 1},   {"Props/rock_a", {58.0f, -100.0f}, 0},
        {"Props/rock_a", {130.0f, 20.0f}, 3},    {"Props/rock_a", {-135.0f, -130.0f}, 2},
        {"Props/grass_tuft", {-40.0f, -120.0f}, 0}, {"Props/grass_tuft", {40.0f, -30.0f}, 1},
        {"Props/grass_tuft", {-60.0f, 10.0f}, 2}, {"Props/grass_tuft", {125.0f, -110.0f}, 3},
        {"Props/grass_tuft", {-128.0f, 30.0f}, 0}, {"Props/grass_tuft", {60.0f, 30.0f}, 1},
        {"Props/flower_deco", {-30.0f, -85.0f}, 0}, {"Props/flower_deco", {45.0f, -65.0f}, 1},
        {"Props/flower_deco", {-70.0f, -40.0f}, 2}, {"Props/flower_deco", {130.0f, -40.0f}, 3},
    };
    plan.flowers = {
        {1, {-60.0f, -115.0f}}, {2, {-135.0f, -70.0f}}, {1, {40.0f, -118.0f}},
        {2, {35.0f, -45.0f}},   {1, {128.0f, -85.0f}},
    };
    AddBases(plan);
    return plan;
}

// Behind the main menu: a close, bright field the menu camera looks over.
cMapPlan Menu()
{
    cMapPlan plan;
    plan.name = "menu_01";
    plan.seed = 7;
    plan.fogColor = 0xFFB4D2E0;
    plan.fogStart = 250.0f;
    plan.fogEnd = 800.0f;
    plan.lanes = {
        {0, {{-40.0f, -120.0f}, {-60.0f, -70.0f}, {-30.0f, -10.0f}, {-20.0f, 40.0f}}, {1, 5, -24.0f, false}},
        {1, {{30.0f, -120.0f}, {40.0f, -60.0f}, {20.0f, -10.0f}, {30.0f, 40.0f}}, {2, 6, 26.0f, true}},
        {2, {{100.0f, -120.0f}, {110.0f, -60.0f}, {90.0f, 0.0f}, {100.0f, 40.0f}}, {}},
    };
    plan.props = {
        {"Props/rock_a", {0.0f, -40.0f}, 1},        {"Props/rock_a", {70.0f, -20.0f}, 2},
        {"Props/grass_tuft", {-10.0f, -80.0f}, 0},  {"Props/grass_tuft", {60.0f, -90.0f}, 1},
        {"Props/grass_tuft", {75.0f, 15.0f}, 3},    {"Props/flower_deco", {5.0f, -15.0f}, 0},
        {"Props/flower_deco", {65.0f, -50.0f}, 2},  {"Props/flower_deco", {-75.0f, -30.0f}, 1},
    };
    AddBases(plan);
    return plan;
}

// Two players: four lanes (the keyboard player's A-D), mirrored so neither side is favoured.
cMapPlan Duel()
{
    cMapPlan plan;
    plan.name = "duel_01";
    plan.seed = 202;
    plan.fogColor = 0xFFA8B8C8;
    plan.lanes = {
        {0, {{-105.0f, -140.0f}, {-120.0f, -50.0f}, {-105.0f, 40.0f}}, {}},
        {1, {{-35.0f, -140.0f}, {-45.0f, -50.0f}, {-35.0f, 40.0f}}, {2, 6, 20.0f, true}},
        {2, {{35.0f, -140.0f}, {45.0f, -50.0f}, {35.0f, 40.0f}}, {2, 6, -20.0f, true}},
        {3, {{105.0f, -140.0f}, {120.0f, -50.0f}, {105.0f, 40.0f}}, {}},
    };
    plan.props = {
        {"Props/rock_a", {-70.0f, -50.0f}, 0},      {"Props/rock_a", {70.0f, -50.0f}, 2},
        {"Props/grass_tuft", {0.0f, -100.0f}, 0},   {"Props/grass_tuft", {0.0f, 0.0f}, 2},
        {"Props/flower_deco", {-135.0f, -100.0f}, 1}, {"Props/flower_deco", {135.0f, 0.0f}, 3},
    };
    AddBases(plan);
    return plan;
}

// The first gathering fields: flowers along the player's half of every lane.
cMapPlan Garden()
{
    cMapPlan plan;
    plan.name = "garden_01";
    plan.seed = 303;
    plan.fogColor = 0xFFB8D8E8;
    plan.groundColours[0] = 0xFF67A43E;
    plan.groundColours[1] = 0xFF558E34;
    plan.lanes = {
        {0, {{-80.0f, -140.0f}, {-100.0f, -80.0f}, {-70.0f, -10.0f}, {-80.0f, 40.0f}}, {2, 6, -22.0f, false}},
        {1, {{10.0f, -140.0f}, {-5.0f, -70.0f}, {20.0f, 0.0f}, {10.0f, 40.0f}}, {3, 7, 28.0f, true}},
        {2, {{95.0f, -140.0f}, {110.0f, -70.0f}, {90.0f, -10.0f}, {95.0f, 40.0f}}, {}},
    };
    plan.props = {
        {"Props/rock_a", {-40.0f, -30.0f}, 1},      {"Props/rock_a", {60.0f, 10.0f}, 3},
        {"Props/grass_tuft", {-45.0f, -110.0f}, 0}, {"Props/grass_tuft", {50.0f, -120.0f}, 2},
        {"Props/grass_tuft", {-130.0f, -20.0f}, 1}, {"Props/grass_tuft", {130.0f, -90.0f}, 3},
        {"Props/flower_deco", {-60.0f, -60.0f}, 0}, {"Props/flower_deco", {55.0f, -45.0f}, 2},
        {"Props/flower_deco", {-125.0f, -90.0f}, 1}, {"Props/flower_deco", {135.0f, 10.0f}, 3},
    };
    plan.flowers = {
        {1, {-112.0f, -110.0f}}, {2, {-62.0f, -95.0f}}, {1, {-30.0f, -60.0f}},
        {2, {28.0f, -100.0f}},   {1, {60.0f, -75.0f}},  {2, {128.0f, -60.0f}},
    };
    AddBases(plan);
    return plan;
}

// A long ridge: two lanes wind around a rocky crest, the third runs straight along its foot.
cMapPlan Ridge()
{
    cMapPlan plan;
    plan.name = "ridge_01";
    plan.seed = 404;
    plan.fogColor = 0xFFA0B4C8;
    plan.groundColours[0] = 0xFF7A9A44;
    plan.groundColours[1] = 0xFF667F3A;
    plan.groundColours[2] = 0xFFA88452;
    plan.lanes = {
        {0, {{-100.0f, -140.0f}, {-125.0f, -60.0f}, {-80.0f, 0.0f}, {-100.0f, 40.0f}}, {1, 5, -20.0f, false}},
        {1, {{0.0f, -140.0f}, {-30.0f, -90.0f}, {30.0f, -30.0f}, {0.0f, 40.0f}}, {4, 9, 26.0f, false}},
        {2, {{100.0f, -140.0f}, {108.0f, -50.0f}, {96.0f, 40.0f}}, {2, 6, 24.0f, true}},
    };
    plan.props = {
        {"Props/rock_a", {-45.0f, -60.0f}, 0},      {"Props/rock_a", {-50.0f, -20.0f}, 1},
        {"Props/rock_a", {50.0f, -80.0f}, 2},       {"Props/rock_a", {55.0f, -10.0f}, 3},
        {"Props/rock_a", {140.0f, -120.0f}, 1},     {"Props/grass_tuft", {-140.0f, -100.0f}, 0},
        {"Props/grass_tuft", {140.0f, 20.0f}, 2},   {"Props/flower_deco", {-20.0f, -120.0f}, 3},
    };
    plan.flowers = {{1, {-60.0f, -110.0f}}, {2, {45.0f, -120.0f}}, {1, {130.0f, -80.0f}}};
    AddBases(plan);
    return plan;
}

// The marsh: water everywhere between the hives, the middle lane half under water.
cMapPlan Marsh()
{
    cMapPlan plan;
    plan.name = "marsh_01";
    plan.seed = 505;
    plan.fogColor = 0xFF9CB8B0;
    plan.fogStart = 250.0f;
    plan.fogEnd = 800.0f;
    plan.groundColours[0] = 0xFF4E8A48;
    plan.groundColours[1] = 0xFF3E7440;
    plan.groundColours[2] = 0xFF8C7850;
    plan.groundColours[3] = 0xFF3A7898;
    plan.lanes = {
        {0, {{-95.0f, -140.0f}, {-80.0f, -70.0f}, {-110.0f, -10.0f}, {-95.0f, 40.0f}}, {2, 7, -24.0f, true}},
        {1, {{0.0f, -140.0f}, {15.0f, -80.0f}, {-15.0f, -20.0f}, {0.0f, 40.0f}}, {2, 9, 30.0f, true}},
        {2, {{95.0f, -140.0f}, {80.0f, -70.0f}, {110.0f, -10.0f}, {95.0f, 40.0f}}, {3, 7, 24.0f, false}},
    };
    plan.props = {
        {"Props/grass_tuft", {-45.0f, -100.0f}, 0}, {"Props/grass_tuft", {-50.0f, -30.0f}, 1},
        {"Props/grass_tuft", {50.0f, -110.0f}, 2},  {"Props/grass_tuft", {45.0f, 0.0f}, 3},
        {"Props/grass_tuft", {-135.0f, -60.0f}, 1}, {"Props/grass_tuft", {135.0f, -40.0f}, 2},
        {"Props/rock_a", {-140.0f, 20.0f}, 0},      {"Props/rock_a", {140.0f, -120.0f}, 2},
    };
    plan.flowers = {{2, {-55.0f, -120.0f}}, {2, {55.0f, -65.0f}}};
    AddBases(plan);
    return plan;
}

// The dunes: dry sand, cacti that bloom twice as often as the meadow's daisies.
cMapPlan Dunes()
{
    cMapPlan plan;
    plan.name = "dunes_01";
    plan.seed = 606;
    plan.fogColor = 0xFFE0D0B0;
    plan.dustColor = 0x80E0C890;
    plan.groundColours[0] = 0xFFC8B070;
    plan.groundColours[1] = 0xFFB89C60;
    plan.groundColours[2] = 0xFF9C7A48;
    plan.groundColours[4] = 0xFFE86060;
    plan.lanes = {
        {0, {{-90.0f, -140.0f}, {-60.0f, -90.0f}, {-100.0f, -30.0f}, {-90.0f, 40.0f}}, {1, 6, -26.0f, false}},
        {1, {{0.0f, -140.0f}, {8.0f, -50.0f}, {-4.0f, 40.0f}}, {3, 8, 26.0f, false}},
        {2, {{90.0f, -140.0f}, {60.0f, -90.0f}, {100.0f, -30.0f}, {90.0f, 40.0f}}, {2, 6, 22.0f, true}},
    };
    plan.props = {
        {"Props/rock_a", {-40.0f, -110.0f}, 0},     {"Props/rock_a", {45.0f, -20.0f}, 1},
        {"Props/rock_a", {-130.0f, -60.0f}, 2},     {"Props/rock_a", {135.0f, -100.0f}, 3},
        {"Props/rock_a", {-45.0f, 10.0f}, 2},       {"Props/grass_tuft", {130.0f, 20.0f}, 1},
    };
    plan.flowers = {
        {3, {-120.0f, -110.0f}}, {3, {-35.0f, -70.0f}}, {3, {35.0f, -110.0f}},
        {3, {125.0f, -55.0f}},   {1, {-30.0f, -125.0f}},
    };
    AddBases(plan);
    return plan;
}

// The last battle: four lanes, the heroes come down the second.
cMapPlan Finale()
{
    cMapPlan plan;
    plan.name = "finale_01";
    plan.seed = 707;
    plan.fogColor = 0xFF8C98B8;
    plan.fogStart = 280.0f;
    plan.groundColours[0] = 0xFF5C8E40;
    plan.groundColours[1] = 0xFF4A7636;
    plan.lanes = {
        {0, {{-110.0f, -140.0f}, {-125.0f, -60.0f}, {-105.0f, 40.0f}}, {1, 5, -20.0f, false}},
        {1, {{-35.0f, -140.0f}, {-20.0f, -80.0f}, {-45.0f, -20.0f}, {-35.0f, 40.0f}}, {3, 8, 22.0f, true}},
        {2, {{35.0f, -140.0f}, {20.0f, -80.0f}, {45.0f, -20.0f}, {35.0f, 40.0f}}, {3, 8, -22.0f, false}},
        {3, {{110.0f, -140.0f}, {125.0f, -60.0f}, {105.0f, 40.0f}}, {}},
    };
    plan.props = {
        {"Props/rock_a", {-72.0f, -50.0f}, 0},      {"Props/rock_a", {72.0f, -50.0f}, 2},
        {"Props/rock_a", {0.0f, -110.0f}, 1},       {"Props/grass_tuft", {0.0f, 0.0f}, 3},
        {"Props/grass_tuft", {-140.0f, 10.0f}, 0},  {"Props/grass_tuft", {140.0f, -120.0f}, 1},
        {"Props/flower_deco", {-70.0f, 10.0f}, 2},  {"Props/flower_deco", {70.0f, -120.0f}, 3},
    };
    plan.flowers = {{1, {-75.0f, -110.0f}}, {2, {75.0f, -20.0f}}, {1, {0.0f, -60.0f}}};
    AddBases(plan);
    return plan;
}
}  // namespace

const std::vector<cMapPlan>& MapPlans()
{
    static const std::vector<cMapPlan> plans = {Menu(), Meadow(), Duel(), Garden(), Ridge(), Marsh(), Dunes(), Finale()};
    return plans;
}
