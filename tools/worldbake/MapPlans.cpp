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
}  // namespace

const std::vector<cMapPlan>& MapPlans()
{
    static const std::vector<cMapPlan> plans = {Menu(), Meadow(), Duel()};
    return plans;
}
