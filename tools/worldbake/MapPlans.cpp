/*
 * Holds the plans of all the worlds: some written out by hand, the rest grown from recipes of a
 * few numbers and a seed. A generated plan takes its colours from a palette, then gets its lanes,
 * branches and crossings, then the ponds, flowers and props that are placed clear of those paths,
 * and last the hives and gate mounds. One cRecipeRandom per recipe runs through all these steps,
 * so their order is part of the result: an added, removed or moved draw changes everything after
 * it in that world. MapPlans builds the list on first use and hands out the same one from then on.
 */
#include "tools/worldbake/MapPlans.h"

#include <algorithm>
#include <cmath>

#include "tools/worldbake/cMapBaker.h"

namespace
{
// Hives behind both lines, a mound at every gate, and the scenery shared by the maps.
void AddBases(cMapPlan& plan)
{
    // Each lane needs at least one course point, as its first and last are read here. The mounds
    // stand 8 behind the ends, so a lane from y -140 to 40 gets them at -148 and 48. These and the
    // hives mirror each other about y -50.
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
    // Each lane is its index, its course from the player's end to the enemy's, its branch and its
    // crossing. A branch holds where it leaves, where it rejoins, how far it swings sideways (the
    // sign picks the side) and whether it runs through water. Empty braces leave the defaults.
    plan.lanes = {
        {0, {{-90.0f, -140.0f}, {-112.0f, -90.0f}, {-100.0f, -20.0f}, {-90.0f, 40.0f}}, {2, 7, -26.0f, false}, {}},
        {1, {{0.0f, -140.0f}, {12.0f, -80.0f}, {-10.0f, -20.0f}, {0.0f, 40.0f}}, {3, 8, 34.0f, true}, {}},
        {2, {{90.0f, -140.0f}, {104.0f, -60.0f}, {80.0f, 0.0f}, {90.0f, 40.0f}}, {}, {}},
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
    // Comes last in each plan: it reads the lanes' ends, and it appends to the props, which the
    // list assignment above would otherwise replace.
    AddBases(plan);
    return plan;
}

// Behind the main menu: a close, bright field the menu camera looks over.
cMapPlan Menu()
{
    cMapPlan plan;
    plan.name = "menu_01";
    plan.seed = 7;
    // Fog and colours that a plan does not set keep the values cMapPlan starts with.
    plan.fogColor = 0xFFB4D2E0;
    plan.fogStart = 250.0f;
    plan.fogEnd = 800.0f;
    plan.lanes = {
        {0, {{-40.0f, -120.0f}, {-60.0f, -70.0f}, {-30.0f, -10.0f}, {-20.0f, 40.0f}}, {1, 5, -24.0f, false}, {}},
        {1, {{30.0f, -120.0f}, {40.0f, -60.0f}, {20.0f, -10.0f}, {30.0f, 40.0f}}, {2, 6, 26.0f, true}, {}},
        {2, {{100.0f, -120.0f}, {110.0f, -60.0f}, {90.0f, 0.0f}, {100.0f, 40.0f}}, {}, {}},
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
        {0, {{-105.0f, -140.0f}, {-120.0f, -50.0f}, {-105.0f, 40.0f}}, {}, {}},
        {1, {{-35.0f, -140.0f}, {-45.0f, -50.0f}, {-35.0f, 40.0f}}, {2, 6, 20.0f, true}, {}},
        {2, {{35.0f, -140.0f}, {45.0f, -50.0f}, {35.0f, 40.0f}}, {2, 6, -20.0f, true}, {}},
        {3, {{105.0f, -140.0f}, {120.0f, -50.0f}, {105.0f, 40.0f}}, {}, {}},
    };
    // The props come in pairs reflected through the field's middle, (0, -50), with the facing
    // changed by 2: the tuft at (0, -100) facing 0 matches the one at (0, 0) facing 2. Whoever
    // moves one must move its partner.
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
    // Only the two grass shades change here; path earth, water and blossom keep their defaults.
    plan.groundColours[0] = 0xFF67A43E;
    plan.groundColours[1] = 0xFF558E34;
    plan.lanes = {
        {0, {{-80.0f, -140.0f}, {-100.0f, -80.0f}, {-70.0f, -10.0f}, {-80.0f, 40.0f}}, {2, 6, -22.0f, false}, {}},
        {1, {{10.0f, -140.0f}, {-5.0f, -70.0f}, {20.0f, 0.0f}, {10.0f, 40.0f}}, {3, 7, 28.0f, true}, {}},
        {2, {{95.0f, -140.0f}, {110.0f, -70.0f}, {90.0f, -10.0f}, {95.0f, 40.0f}}, {}, {}},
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
        {0, {{-100.0f, -140.0f}, {-125.0f, -60.0f}, {-80.0f, 0.0f}, {-100.0f, 40.0f}}, {1, 5, -20.0f, false}, {}},
        {1, {{0.0f, -140.0f}, {-30.0f, -90.0f}, {30.0f, -30.0f}, {0.0f, 40.0f}}, {4, 9, 26.0f, false}, {}},
        {2, {{100.0f, -140.0f}, {108.0f, -50.0f}, {96.0f, 40.0f}}, {2, 6, 24.0f, true}, {}},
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
        {0, {{-95.0f, -140.0f}, {-80.0f, -70.0f}, {-110.0f, -10.0f}, {-95.0f, 40.0f}}, {2, 7, -24.0f, true}, {}},
        {1, {{0.0f, -140.0f}, {15.0f, -80.0f}, {-15.0f, -20.0f}, {0.0f, 40.0f}}, {2, 9, 30.0f, true}, {}},
        {2, {{95.0f, -140.0f}, {80.0f, -70.0f}, {110.0f, -10.0f}, {95.0f, 40.0f}}, {3, 7, 24.0f, false}, {}},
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
    // Index 4 is the blossom colour, which GroundMesh scatters over the low ground. Index 3, the
    // water, is left at its default.
    plan.groundColours[4] = 0xFFE86060;
    plan.lanes = {
        {0, {{-90.0f, -140.0f}, {-60.0f, -90.0f}, {-100.0f, -30.0f}, {-90.0f, 40.0f}}, {1, 6, -26.0f, false}, {}},
        {1, {{0.0f, -140.0f}, {8.0f, -50.0f}, {-4.0f, 40.0f}}, {3, 8, 26.0f, false}, {}},
        {2, {{90.0f, -140.0f}, {60.0f, -90.0f}, {100.0f, -30.0f}, {90.0f, 40.0f}}, {2, 6, 22.0f, true}, {}},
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
        {0, {{-110.0f, -140.0f}, {-125.0f, -60.0f}, {-105.0f, 40.0f}}, {1, 5, -20.0f, false}, {}},
        {1, {{-35.0f, -140.0f}, {-20.0f, -80.0f}, {-45.0f, -20.0f}, {-35.0f, 40.0f}}, {3, 8, 22.0f, true}, {}},
        {2, {{35.0f, -140.0f}, {20.0f, -80.0f}, {45.0f, -20.0f}, {35.0f, 40.0f}}, {3, 8, -22.0f, false}, {}},
        {3, {{110.0f, -140.0f}, {125.0f, -60.0f}, {105.0f, 40.0f}}, {}, {}},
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

// The worlds made from a few numbers each: a palette, how many lanes and how they bend, which
// branch off, cross or run through water, how many flowers, ponds and props, how the ground
// rolls. Every placement comes from the recipe's seed, so the same recipe gives the same world.
struct cPalette
{
    uint32_t fog;
    uint32_t dust;
    uint32_t ground[5];  // grass, darker grass, path earth, water, blossom
    float fogStart;
    float fogEnd;
};

// The values index kPalettes directly, so a new palette goes at the same position in both lists.
enum ePalette
{
    kSpring, kSummer, kAutumn, kFen, kSand, kDusk, kClay, kMoss, kHeath, kFrost
};

const cPalette kPalettes[] = {
    {0xFFB8D8E8, 0x80C8B080, {0xFF6AAA40, 0xFF58923A, 0xFFB89460, 0xFF4088C0, 0xFFF0D050}, 300.0f, 900.0f},
    {0xFFA8C8E0, 0x80D0B878, {0xFF78A438, 0xFF64902E, 0xFFC09858, 0xFF3C7CB4, 0xFFF8E060}, 320.0f, 950.0f},
    {0xFFD0B898, 0x80D8A060, {0xFFA08838, 0xFF8C6C2C, 0xFF9C6C40, 0xFF4878A0, 0xFFE87830}, 280.0f, 850.0f},
    {0xFF94B0A8, 0x80A0A880, {0xFF46804A, 0xFF38683E, 0xFF7C6C4C, 0xFF367090, 0xFFD8D8F0}, 240.0f, 780.0f},
    {0xFFE4D4B4, 0x80E8D098, {0xFFD0B878, 0xFFBCA064, 0xFFA07C4C, 0xFF4C90B0, 0xFFF06868}, 320.0f, 950.0f},
    {0xFF8890B0, 0x808888A0, {0xFF4E7846, 0xFF3E643C, 0xFF8C7458, 0xFF3C6494, 0xFFC890E0}, 260.0f, 820.0f},
    {0xFFD8B8A8, 0x80D09070, {0xFF8C9A48, 0xFF76843C, 0xFFB0664A, 0xFF4C7CA8, 0xFFF0A040}, 300.0f, 900.0f},
    {0xFFA0B8A0, 0x8090A070, {0xFF3E7A3A, 0xFF306630, 0xFF6E5C40, 0xFF38708C, 0xFFE8F080}, 250.0f, 800.0f},
    {0xFFB8A8C0, 0x80B09890, {0xFF7C7A48, 0xFF6A6840, 0xFF947858, 0xFF44709C, 0xFFB860B0}, 280.0f, 860.0f},
    {0xFFD0DCE8, 0x80D8E0E8, {0xFF8EAE88, 0xFF7C9A78, 0xFFA89C88, 0xFF5C94C4, 0xFFFFFFFF}, 300.0f, 900.0f},
};

// The tables below fill this by position, so a field added in the middle shifts every row.
struct cWorldRecipe
{
    const char* name;
    uint32_t seed;
    ePalette palette;
    float bend;        // how far a lane's turning points stray sideways
    int waterBranches; // how many lanes branch through water (at least one)
    int dryBranches;
    bool crossing;     // the first lane crosses into the middle one
    int flowers;
    int flowerKind;    // 0 a mix of daisies and bellflowers, 3 cacti with a few daisies
    int ponds;
    int props;
    float rolling;
    float banks;
};

// The seed alone separates worlds that share a palette and similar numbers, and it is also the
// seed that GroundMesh hashes. Changing it moves the lanes and scenery and reshapes the ground as
// well.
const cWorldRecipe kRecipes[] = {
    {"meadow_02", 1102, kSpring, 14.0f, 1, 1, false, 5, 0, 0, 16, 4.0f, 0.35f},
    {"meadow_03", 1103, kSummer, 18.0f, 1, 2, true, 6, 0, 1, 18, 5.0f, 0.40f},
    {"garden_02", 1104, kSpring, 10.0f, 1, 1, false, 7, 0, 1, 14, 3.0f, 0.30f},
    {"clover_01", 1105, kSummer, 16.0f, 2, 0, true, 6, 0, 0, 20, 4.5f, 0.35f},
    {"orchard_01", 1106, kAutumn, 12.0f, 1, 1, false, 5, 0, 2, 22, 3.5f, 0.45f},
    {"autumn_01", 1107, kAutumn, 20.0f, 1, 2, true, 4, 0, 0, 24, 6.0f, 0.50f},
    {"fen_01", 1108, kFen, 14.0f, 2, 1, false, 3, 0, 3, 14, 2.5f, 0.30f},
    {"fen_02", 1109, kFen, 18.0f, 3, 0, true, 3, 0, 2, 12, 2.0f, 0.25f},
    {"dunes_02", 1110, kSand, 16.0f, 1, 2, false, 5, 3, 0, 14, 7.0f, 0.45f},
    {"dunes_03", 1111, kSand, 22.0f, 1, 1, true, 6, 3, 1, 12, 8.0f, 0.50f},
    {"dusk_01", 1112, kDusk, 14.0f, 1, 2, true, 4, 0, 1, 18, 4.0f, 0.40f},
    {"dusk_02", 1113, kDusk, 20.0f, 2, 1, false, 3, 0, 2, 16, 5.0f, 0.45f},
    {"clay_01", 1114, kClay, 12.0f, 1, 2, true, 4, 0, 0, 22, 6.0f, 0.55f},
    {"clay_02", 1115, kClay, 18.0f, 1, 1, false, 5, 3, 1, 20, 5.5f, 0.50f},
    {"moss_01", 1116, kMoss, 16.0f, 2, 1, true, 4, 0, 2, 24, 3.0f, 0.35f},
    {"moss_02", 1117, kMoss, 10.0f, 1, 2, false, 5, 0, 1, 26, 3.5f, 0.40f},
    {"heath_01", 1118, kHeath, 18.0f, 1, 1, true, 5, 0, 1, 18, 4.5f, 0.45f},
    {"heath_02", 1119, kHeath, 14.0f, 2, 1, false, 4, 0, 2, 16, 4.0f, 0.40f},
    {"frost_01", 1120, kFrost, 16.0f, 1, 2, true, 3, 0, 2, 14, 5.0f, 0.50f},
    {"frost_02", 1121, kFrost, 20.0f, 2, 0, false, 4, 0, 3, 12, 4.0f, 0.45f},
    {"lakeside_01", 1122, kFen, 12.0f, 2, 1, true, 5, 0, 3, 16, 2.5f, 0.30f},
    {"canyon_01", 1123, kClay, 8.0f, 1, 2, false, 3, 3, 0, 20, 9.0f, 0.70f},
};

// The two-player fields: four lanes mirrored end to end, so neither hive is favoured.
const cWorldRecipe kDuelRecipes[] = {
    {"duel_02", 2202, kSummer, 14.0f, 2, 2, false, 2, 0, 0, 8, 4.0f, 0.35f},
    {"duel_03", 2203, kAutumn, 18.0f, 2, 0, false, 2, 0, 2, 10, 5.0f, 0.45f},
    {"duel_04", 2204, kSand, 12.0f, 2, 2, false, 2, 3, 0, 8, 7.0f, 0.45f},
    {"duel_05", 2205, kFen, 16.0f, 4, 0, false, 2, 0, 2, 8, 2.5f, 0.30f},
    {"duel_06", 2206, kDusk, 20.0f, 2, 2, false, 2, 0, 0, 10, 4.5f, 0.40f},
};

// A linear congruential generator whose 32-bit state wraps around. It is written out here because
// the standard library's distributions may give different numbers on different implementations,
// and the same recipe must give the same world.
class cRecipeRandom
{
public:
    explicit cRecipeRandom(uint32_t seed) : state(seed) {}
    float Unit()
    {
        state = state * 1664525u + 1013904223u;
        // Uses the upper 24 bits, as the low bits of such a generator repeat after short cycles.
        // Twenty-four bits fit a float exactly, so the result stays below 1 and int(Unit() * 4)
        // never reaches 4.
        return float(state >> 8) / float(1u << 24);
    }
    float Range(float low, float high) { return low + (high - low) * Unit(); }

private:
    uint32_t state;
};

// The nearest point on the segment, held between its ends; a segment of no length counts as the
// point a.
float SegmentDistance(cMapPoint p, cMapPoint a, cMapPoint b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float span = dx * dx + dy * dy;
    const float t = span > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / span, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t));
}

// How far a point lies from every path of the plan as laid out, branches and crossings too.
float PathDistance(const std::vector<cMapWaypoint>& waypoints, cMapPoint p)
{
    // Links are followed by name, as the laid-out waypoints store them. A plan without links
    // returns the huge start value, so every spot would count as clear of paths.
    float nearest = 1e9f;
    for (const cMapWaypoint& from : waypoints)
    {
        for (const std::string& name : from.connectTo)
        {
            for (const cMapWaypoint& to : waypoints)
            {
                if (to.name == name)
                {
                    nearest = std::min(nearest, SegmentDistance(p, {from.x, from.y}, {to.x, to.y}));
                }
            }
        }
    }
    return nearest;
}

// Places things where the field is free: clear of the paths, the hives and what stands there
// already; gives up on a thing after a number of tries rather than crowd it in.
class cFieldPlacer
{
public:
    // The paths are laid out once, here. Lanes, branches and crossings must therefore be complete
    // before a placer is made, as later changes to the plan go unnoticed. The random source is
    // held by reference and must outlive the placer.
    cFieldPlacer(const cMapPlan& plan, cRecipeRandom& random) : waypoints(cMapBaker::LayOut(plan)), random(random) {}

    // Returns false after 60 failed tries and leaves "at" as it was, so callers must use it only
    // on true. Every try costs two draws, so how crowded the field is also affects all later
    // draws.
    bool Place(float clearance, float yLow, float yHigh, cMapPoint& at)
    {
        for (int attempt = 0; attempt < 60; ++attempt)
        {
            // Inside braces the draws run left to right, so x always comes before y.
            const cMapPoint p{random.Range(-145.0f, 145.0f), random.Range(yLow, yHigh)};
            // Six more than the clearance is kept to the middle of a path, so a flower with
            // clearance 10 stands more than 16 away. The two fixed points are the hives that
            // AddBases sets down later; they are not yet among the props.
            bool free = PathDistance(waypoints, p) > clearance + 6.0f && std::hypot(p.x, p.y + 178.0f) > 40.0f &&
                        std::hypot(p.x, p.y - 78.0f) > 40.0f;
            for (const cTaken& other : taken)
            {
                // Both clearances count: a prop with 6 stays more than 16 from a flower that was
                // placed with 10.
                free = free && std::hypot(p.x - other.at.x, p.y - other.at.y) > clearance + other.radius;
            }
            if (free)
            {
                taken.push_back({p, clearance});
                at = p;
                return true;
            }
        }
        return false;
    }

private:
    struct cTaken
    {
        cMapPoint at;
        float radius;
    };
    std::vector<cMapWaypoint> waypoints;
    std::vector<cTaken> taken;
    cRecipeRandom& random;
};

// Copies the seed too, so the ground's hashing differs from world to world even where the palette
// is shared.
void Dress(const cWorldRecipe& recipe, const cPalette& palette, cMapPlan& plan)
{
    plan.name = recipe.name;
    plan.seed = recipe.seed;
    plan.fogColor = palette.fog;
    plan.dustColor = palette.dust;
    plan.fogStart = palette.fogStart;
    plan.fogEnd = palette.fogEnd;
    std::copy(std::begin(palette.ground), std::end(palette.ground), plan.groundColours);
    plan.rolling = recipe.rolling;
    plan.banks = recipe.banks;
}

// Ponds, flowers and props where the field is free; the flowers mostly on the player's half.
void Furnish(const cWorldRecipe& recipe, cRecipeRandom& random, cMapPlan& plan, bool mirrored)
{
    // Everything below shares this placer, so ponds, flowers and props also keep clear of each
    // other. The ponds go first, while there is still room for their wide clearance.
    cFieldPlacer placer(plan, random);
    // A mirrored field is filled only up to its middle, y -50; the other half is copied at the
    // end.
    const float yHigh = mirrored ? -50.0f : 55.0f;
    for (int i = 0; i < recipe.ponds; ++i)
    {
        cMapPoint at;
        const float radius = random.Range(9.0f, 15.0f);
        // The extra 8 is the width by which GroundMesh floods the ground around a rim. With the
        // placer's own 6, a pond of radius 10 lies more than 24 from a path, its water ends at 18,
        // and the path's 5.5 of earth stays dry.
        if (placer.Place(radius + 8.0f, -165.0f, yHigh, at))
        {
            plan.ponds.push_back({at, radius});
        }
    }
    for (int i = 0; i < recipe.flowers; ++i)
    {
        cMapPoint at;
        if (placer.Place(10.0f, -160.0f, mirrored ? -60.0f : -20.0f, at))
        {
            // Kind 3 makes every fourth flower type 1 and the others type 3, so six flowers run 3,
            // 3, 3, 1, 3, 3. Any other kind alternates 1 and 2. The pattern follows i, so a flower
            // that found no place still uses up its turn.
            const int type = recipe.flowerKind == 3 ? (i % 4 == 3 ? 1 : 3) : 1 + (i % 2);
            plan.flowers.push_back({type, at});
        }
    }
    static const char* const kProps[] = {"Props/rock_a", "Props/grass_tuft", "Props/grass_tuft", "Props/flower_deco"};
    for (int i = 0; i < recipe.props; ++i)
    {
        cMapPoint at;
        if (placer.Place(6.0f, -170.0f, yHigh, at))
        {
            // The seed picks where the cycle of four starts: with 1102 it begins at index 2, a
            // tuft, followed by a flower and a rock. Half of the turns are tufts because they are
            // listed twice. The facing is 0 to 3 and is drawn only when a place was found.
            plan.props.push_back({kProps[(i + int(recipe.seed)) % 4], at, int(random.Unit() * 4.0f)});
        }
    }
    if (!mirrored)
    {
        return;
    }
    // The other half is the first seen from the other end.
    const size_t flowers = plan.flowers.size();
    for (size_t i = 0; i < flowers; ++i)
    {
        // Reflects through (0, -50): a flower at (30, -120) gets a twin at (-30, 20). A mirrored
        // recipe that asks for 2 flowers thus yields up to 4, and the same holds for its ponds and
        // props.
        plan.flowers.push_back({plan.flowers[i].type, {-plan.flowers[i].at.x, -100.0f - plan.flowers[i].at.y}});
    }
    const size_t ponds = plan.ponds.size();
    for (size_t i = 0; i < ponds; ++i)
    {
        plan.ponds.push_back({{-plan.ponds[i].at.x, -100.0f - plan.ponds[i].at.y}, plan.ponds[i].radius});
    }
    const size_t props = plan.props.size();
    for (size_t i = 0; i < props; ++i)
    {
        // The new prop is built completely before push_back can move the array, so reading through
        // this reference is fine up to that point. After the call it may dangle and must not be
        // used.
        const cMapProp& prop = plan.props[i];
        // Adding 2 turns the copy to face the other way; the sum is not wrapped, so a facing of 3
        // becomes 5.
        plan.props.push_back({prop.model, {-prop.at.x, -100.0f - prop.at.y}, prop.facing + 2});
    }
}

// Which lanes branch, and how: the water branches first, on lanes picked from the seed.
void Branch(const cWorldRecipe& recipe, cRecipeRandom& random, cMapPlan& plan, bool mirrored)
{
    const int lanes = int(plan.lanes.size());
    const int first = int(random.Unit() * float(lanes));
    // Starts at a random lane and walks on with wrap-around. The count is capped at the number of
    // lanes, so no lane is picked twice and has its first branch overwritten.
    for (int n = 0; n < std::min(lanes, recipe.waterBranches + recipe.dryBranches); ++n)
    {
        cMapLane& lane = plan.lanes[size_t((first + n) % lanes)];
        // With 1 water and 2 dry branches on three lanes, the first lane picked is wet and the
        // other two are dry. The max keeps the first branch wet even for a recipe that asks for 0
        // water.
        const bool water = n < std::max(1, recipe.waterBranches);
        const float side = random.Unit() < 0.5f ? -1.0f : 1.0f;
        // Unmirrored, a branch leaves at 1 to 3 and rejoins 4 to 6 later, so leaving at 2 means
        // rejoining at 6, 7 or 8. On mirrored fields both ends are fixed and these two draws do
        // not happen.
        const int from = mirrored ? 2 : 1 + int(random.Unit() * 3.0f);
        const int to = mirrored ? 10 : from + 4 + int(random.Unit() * 3.0f);
        lane.branch = {from, to, side * random.Range(20.0f, 32.0f), water};
    }
}

cMapPlan Generated(const cWorldRecipe& recipe)
{
    cMapPlan plan;
    Dress(recipe, kPalettes[recipe.palette], plan);
    cRecipeRandom random(recipe.seed);
    // Three lanes, each with two turning points strayed sideways (bent a little at least, so
    // that no lane runs dead straight).
    const float spread = random.Range(82.0f, 98.0f);
    for (int index = 0; index < 3; ++index)
    {
        const float x = float(index - 1) * spread;
        const float first = (random.Unit() < 0.5f ? -1.0f : 1.0f) * random.Range(4.0f, recipe.bend);
        // The second turn goes against the first, at half to 1.2 times its size, which gives the
        // lane an S shape. A first turn of 10 to the right is followed by one of 5 to 12 to the
        // left.
        const float second = -first * random.Range(0.5f, 1.2f);
        // The draws inside the braces run in the order written, course point by course point, so
        // reordering them changes the world.
        plan.lanes.push_back({index,
                              {{x, -140.0f},
                               {x + first, random.Range(-100.0f, -75.0f)},
                               {x + second, random.Range(-30.0f, -5.0f)},
                               {x + random.Range(-6.0f, 6.0f), 40.0f}},
                              {},
                              {}});
    }
    // Must follow the lanes, whose number and entries it uses, and come before Furnish, whose
    // placer lays out the branches to keep clear of them.
    Branch(recipe, random, plan, false);
    if (recipe.crossing)
    {
        // The first lane crosses into the middle one; a lane that branches keeps its branch.
        plan.lanes[0].crossing = {4, 1, 7};
    }
    Furnish(recipe, random, plan, false);
    // After Furnish, because the placer tests the hives by their fixed positions and the mounds
    // need only the lanes' ends.
    AddBases(plan);
    return plan;
}

cMapPlan GeneratedDuel(const cWorldRecipe& recipe)
{
    cMapPlan plan;
    Dress(recipe, kPalettes[recipe.palette], plan);
    cRecipeRandom random(recipe.seed);
    // Each lane bends the same way on both halves, mirrored about the field's middle (y -50).
    const float xs[] = {-105.0f, -35.0f, 35.0f, 105.0f};
    for (int index = 0; index < 4; ++index)
    {
        const float x = xs[index];
        // The sign alternates, so neighbouring lanes bow in opposite directions. The same bow is
        // used at y -95 and -5, which lie equally far from the middle, while the middle point
        // strays by at most 6 on its own.
        const float bow = (index % 2 == 0 ? -1.0f : 1.0f) * random.Range(4.0f, recipe.bend);
        const float inward = random.Range(-6.0f, 6.0f);
        plan.lanes.push_back({index,
                              {{x, -140.0f}, {x + bow, -95.0f}, {x + inward, -50.0f}, {x + bow, -5.0f}, {x, 40.0f}},
                              {},
                              {}});
    }
    Branch(recipe, random, plan, true);
    Furnish(recipe, random, plan, true);
    // Must come after Furnish here: its mirroring copies every prop in the plan, so hives and
    // mounds added earlier would be doubled.
    AddBases(plan);
    return plan;
}
}  // namespace

const std::vector<cMapPlan>& MapPlans()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each recipe starts a generator of its own, so adding or removing one leaves the other
    // worlds as they were.
    static const std::vector<cMapPlan> plans = [] {
        std::vector<cMapPlan> list = {Menu(), Meadow(), Duel(), Garden(), Ridge(), Marsh(), Dunes(), Finale()};
        for (const cWorldRecipe& recipe : kRecipes)
        {
            list.push_back(Generated(recipe));
        }
        for (const cWorldRecipe& recipe : kDuelRecipes)
        {
            list.push_back(GeneratedDuel(recipe));
        }
        return list;
    }();
    return plans;
}
