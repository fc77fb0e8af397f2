/*
 * Turns each map plan into a world script and bakes the models that the worlds stand on. A plan's
 * lanes first become a graph of named waypoints, which is then joined by the light, the ground,
 * the props and the flowers as entities and written out as text. The models go another way: meshes
 * and skins are written as files under a relative Data/ folder and loaded through the engine's own
 * object class, which compiles them. BakeAll runs the models first and writes the world scripts
 * only if they succeeded. Both ways take the ground's name from the same function, so script and
 * model agree.
 */
#include "tools/worldbake/cMapBaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/graphics/cAnimatedObject.h"
#include "tools/contentbake/cCanvas.h"
#include "tools/contentbake/cTextureBaker.h"
#include "tools/fontbake/cDataWriter.h"
#include "tools/worldbake/FlowerModels.h"
#include "tools/worldbake/MapModels.h"
#include "tools/modelbake/cModelText.h"
#include "tools/modelbake/BugGeometry.h"
#include "tools/modelbake/cStagedBake.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
const char* const kLineEnd = "\r\n";

// Numbers as the world's property lines write them.
std::string Number(float value)
{
    // The longest float has 39 digits before the point; with a sign, the point, ten decimals and
    // the closing zero that makes 52 characters, so 64 are enough.
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", double(value));
    return text;
}

std::string Hex(uint32_t value)
{
    // Lower case, without a prefix or leading zeros: 0xFF9FC4D8 becomes ff9fc4d8, and 0x00FF0000
    // would become ff0000.
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Nothing is escaped, so the text must not hold a quotation mark itself.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string TextLine(const std::string& name, const std::string& text) { return "sp " + Quoted(name) + " " + Quoted(text); }

std::string NumberLine(const std::string& name, std::initializer_list<float> values)
{
    std::string line = "sp " + Quoted(name);
    for (float value : values)
    {
        line += " " + Number(value);
    }
    return line;
}

// Pads to at least two digits: 7 gives 07, but 100 stays 100. Names are later sorted as text, so
// numbers keep their order only up to 99.
std::string TwoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

cMapPoint Along(cMapPoint a, cMapPoint b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The lane's course cut into steps no longer than the spacing, gate to gate.
std::vector<cMapPoint> Subdivide(const std::vector<cMapPoint>& course, float spacing)
{
    // The course needs at least one point, and the spacing must be above zero because it divides
    // the length below.
    std::vector<cMapPoint> points{course.front()};
    for (size_t i = 1; i < course.size(); ++i)
    {
        const float length = std::hypot(course[i].x - course[i - 1].x, course[i].y - course[i - 1].y);
        // A leg of 40 with a spacing of 16 gives 2.5, rounded up to 3 steps of about 13.3. The
        // minimum of 1 keeps the end point of a leg of no length.
        const int steps = std::max(1, int(std::ceil(length / spacing)));
        // Starts at 1 because the leg's first point is already in the list as the end of the leg
        // before.
        for (int s = 1; s <= steps; ++s)
        {
            points.push_back(Along(course[i - 1], course[i], float(s) / float(steps)));
        }
    }
    return points;
}
}  // namespace

namespace
{
// Gives the first waypoint of that name, or null. The pointer goes into the vector, so it must not
// be kept across a push_back, which may move the elements.
cMapWaypoint* Find(std::vector<cMapWaypoint>& waypoints, const std::string& name)
{
    for (cMapWaypoint& waypoint : waypoints)
    {
        if (waypoint.name == name)
        {
            return &waypoint;
        }
    }
    return nullptr;
}

// A crossing runs straight from a waypoint of one lane to a later waypoint of another, cut
// into steps no longer than the spacing; it never starts or ends at a gate.
void LayCrossings(const cMapPlan& plan, const std::vector<std::vector<std::string>>& laneNames,
                  std::vector<cMapWaypoint>& waypoints)
{
    for (size_t l = 0; l < plan.lanes.size(); ++l)
    {
        const cMapCrossing& crossing = plan.lanes[l].crossing;
        // The range checks on toLane come before it is used as an index. Adding 1 to from and to
        // rules out the last waypoint, a gate: a lane of 7 waypoints allows 1 to 5. Both count the
        // lane's own waypoints after subdivision, not those of its detour, so a changed spacing
        // shifts what they mean.
        if (crossing.from <= 0 || crossing.toLane < 0 || size_t(crossing.toLane) >= laneNames.size() ||
            size_t(crossing.toLane) == l || size_t(crossing.from) + 1 >= laneNames[l].size() || crossing.to <= 0 ||
            size_t(crossing.to) + 1 >= laneNames[size_t(crossing.toLane)].size())
        {
            continue;
        }
        // Copies, not references, since the loop below adds to the same vector. Find cannot return
        // null here, because LayOut put a waypoint in the vector for each name in laneNames.
        const cMapWaypoint from = *Find(waypoints, laneNames[l][size_t(crossing.from)]);
        const cMapWaypoint to = *Find(waypoints, laneNames[size_t(crossing.toLane)][size_t(crossing.to)]);
        const float length = std::hypot(to.x - from.x, to.y - from.y);
        // At least two steps, so that even a short crossing gets a waypoint of its own: a length
        // of 10 with a spacing of 16 is cut once, at its middle.
        const int steps = std::max(2, int(std::ceil(length / plan.spacing)));
        std::string previous = from.name;
        for (int s = 1; s < steps; ++s)
        {
            cMapWaypoint step;
            step.name = "way_" + std::to_string(plan.lanes[l].index) + "_x" + TwoDigits(s);
            const cMapPoint at = Along({from.x, from.y}, {to.x, to.y}, float(s) / float(steps));
            step.x = at.x;
            step.y = at.y;
            // The link is made before the new waypoint is added, so the pointer from Find is used
            // while it still holds. Links run one way, from the crossing's start to its end.
            Find(waypoints, previous)->connectTo.push_back(step.name);
            previous = step.name;
            waypoints.push_back(step);
        }
        Find(waypoints, previous)->connectTo.push_back(to.name);
    }
}
}  // namespace

// Works lane by lane: the lane's own waypoints go in as one block, gate to gate, are chained
// forward, and are followed by its detour. Names are built from the lane's index, so two lanes of
// a plan must not share one. With index 2 and 7 points they run gate_0_2, way_2_01 to way_2_05,
// gate_1_2.
std::vector<cMapWaypoint> cMapBaker::LayOut(const cMapPlan& plan)
{
    std::vector<cMapWaypoint> waypoints;
    // Each lane's own waypoints by name, for the crossings laid after every lane.
    std::vector<std::vector<std::string>> laneNames;
    for (const cMapLane& lane : plan.lanes)
    {
        const std::vector<cMapPoint> points = Subdivide(lane.course, plan.spacing);
        const std::string laneName = std::to_string(lane.index);
        laneNames.emplace_back();
        std::vector<std::string>& names = laneNames.back();
        for (size_t k = 0; k < points.size(); ++k)
        {
            cMapWaypoint waypoint;
            waypoint.x = points[k].x;
            waypoint.y = points[k].y;
            if (k == 0 || k + 1 == points.size())
            {
                waypoint.gate = true;
                waypoint.side = k == 0 ? 0 : 1;
                waypoint.index = lane.index;
                waypoint.name = "gate_" + std::to_string(waypoint.side) + "_" + laneName;
            }
            else
            {
                waypoint.name = "way_" + laneName + "_" + TwoDigits(int(k));
            }
            names.push_back(waypoint.name);
            waypoints.push_back(waypoint);
        }
        // The lane's block was added last, so it starts this far into the vector. This holds only
        // until the detour's waypoints are added.
        const size_t first = waypoints.size() - points.size();
        for (size_t k = 0; k + 1 < points.size(); ++k)
        {
            waypoints[first + k].connectTo.push_back(names[k + 1]);
        }
        const cMapBranch& branch = lane.branch;
        // At least one waypoint must lie between from and to, so the loop below runs at least
        // once. Unlike a crossing, a branch may start or end at a gate.
        if (branch.from < 0 || branch.to <= branch.from + 1 || branch.to >= int(points.size()))
        {
            continue;
        }
        // The detour bows out across the lane's general direction and rejoins it.
        const cMapPoint a = points[size_t(branch.from)];
        const cMapPoint b = points[size_t(branch.to)];
        // The lower limit avoids a division by zero when both ends lie on the same spot.
        const float length = std::max(1e-3f, std::hypot(b.x - a.x, b.y - a.y));
        // A unit vector at right angles to the line from a to b. For a lane running toward +y it
        // is (1, 0), so a positive bow leans toward higher x and a negative one toward lower x.
        const cMapPoint across{(b.y - a.y) / length, -(b.x - a.x) / length};
        std::string previous = names[size_t(branch.from)];
        for (int k = branch.from + 1; k < branch.to; ++k)
        {
            const float t = float(k - branch.from) / float(branch.to - branch.from);
            // The sine is zero at both ends and full in the middle. With from 2, to 6 and a bow of
            // 20, waypoints 3, 4 and 5 move by about 14.1, 20 and 14.1. The shift is added to the
            // lane's own points, so the detour follows its bends.
            const float bow = branch.bow * std::sin(kPi * t);
            cMapWaypoint detour;
            detour.name = "way_" + laneName + "_b" + TwoDigits(k);
            detour.x = points[size_t(k)].x + across.x * bow;
            detour.y = points[size_t(k)].y + across.y * bow;
            detour.water = branch.water;
            for (cMapWaypoint& waypoint : waypoints)
            {
                if (waypoint.name == previous)
                {
                    waypoint.connectTo.push_back(detour.name);
                }
            }
            previous = detour.name;
            waypoints.push_back(detour);
        }
        // The last waypoint in the vector is the detour's last one, which now leads back into the
        // lane.
        waypoints.back().connectTo.push_back(names[size_t(branch.to)]);
    }
    // Has to wait for all lanes, because a crossing may lead to a lane that comes later in the
    // plan.
    LayCrossings(plan, laneNames, waypoints);
    return waypoints;
}

namespace
{
struct cEntity
{
    std::string name;
    std::string tag;
    std::vector<std::string> lines;  // ConnectTo lines first, then the properties in name order
};

// The same line that DirectionLine gives for zero turns.
const std::string kFacingUp = "sp \"Direction\" " + Number(0.0f) + " " + Number(1.0f) + " " + Number(0.0f);

// The direction a quarter-turned body reads back: its second axis.
std::string DirectionLine(int quarterTurns)
{
    static const float kAxes[4][2] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    // The remainder of a negative number is negative in C++, so 4 is added before the second one:
    // -1 becomes 3 and 5 becomes 1.
    const float* axis = kAxes[((quarterTurns % 4) + 4) % 4];
    return NumberLine("Direction", {axis[0], axis[1], 0.0f});
}

std::vector<cEntity> Entities(const cMapPlan& plan)
{
    std::vector<cEntity> entities;
    for (const cMapWaypoint& waypoint : cMapBaker::LayOut(plan))
    {
        cEntity entity{waypoint.name, waypoint.gate ? "START" : "WAYPOINT", {}};
        for (const std::string& target : waypoint.connectTo)
        {
            entity.lines.push_back("ConnectTo " + Quoted(target));
        }
        // Side-1 gates face the player's side, so the bugs they launch set off that way.
        entity.lines.push_back(DirectionLine(waypoint.gate && waypoint.side == 1 ? 2 : 0));
        // Index and SideID are added in two separate steps, on either side of Position, to keep
        // the properties in name order.
        if (waypoint.gate)
        {
            entity.lines.push_back(NumberLine("Index", {float(waypoint.index)}));
        }
        entity.lines.push_back(NumberLine("Position", {waypoint.x, waypoint.y, 0.0f}));
        if (waypoint.gate)
        {
            entity.lines.push_back(NumberLine("SideID", {float(waypoint.side)}));
        }
        entity.lines.push_back(NumberLine("Water", {waypoint.water ? 1.0f : 0.0f}));
        entities.push_back(entity);
    }
    // The level's sun: the level's light settings turn and colour the light of this name.
    entities.push_back({"Light", "LIGHT", {kFacingUp, NumberLine("Position", {plan.offset.x, plan.offset.y, -200.0f})}});
    entities.push_back({"ground", "STATIC",
                        {kFacingUp, TextLine("Model", cMapBaker::GroundModelName(plan)), NumberLine("Position", {0.0f, 0.0f, 0.0f})}});
    // Counts the props of each kind, starting from zero, so the second Props/rock_a is named
    // prop_rock_a_02. A model name without a slash would be used whole.
    std::map<std::string, int> used;
    for (const cMapProp& prop : plan.props)
    {
        const std::string kind = prop.model.substr(prop.model.find('/') + 1);
        const int number = ++used[kind];
        entities.push_back({"prop_" + kind + "_" + TwoDigits(number), "STATIC",
                            {DirectionLine(prop.facing), TextLine("Model", prop.model),
                             NumberLine("Position", {prop.at.x, prop.at.y, 0.0f})}});
    }
    for (size_t i = 0; i < plan.flowers.size(); ++i)
    {
        const cMapFlower& flower = plan.flowers[i];
        // Flowers have no facing in the plan; their place in the list turns them, a quarter
        // further each time and back to the start after four.
        entities.push_back({"flower_" + TwoDigits(int(i) + 1), "FLOWER",
                            {DirectionLine(int(i)), NumberLine("FlowerType", {float(flower.type)}),
                             NumberLine("Position", {flower.at.x, flower.at.y, 0.0f})}});
    }
    // A plain byte comparison, which puts the capital of Light before all the lower-case names.
    // The order of the plan's lists therefore shows only in the numbers within the names.
    std::sort(entities.begin(), entities.end(), [](const cEntity& a, const cEntity& b) { return a.name < b.name; });
    return entities;
}
}  // namespace

std::string cMapBaker::WorldText(const cMapPlan& plan)
{
    // The world's own lines, in the name order its property list keeps.
    const std::vector<std::string> worldLines = {
        TextLine("AmbientSfx", plan.ambientSfx),
        TextLine("DustParticle", Hex(plan.dustColor)),
        NumberLine("DustType", {float(plan.dustType)}),
        NumberLine("FlyHeight", {plan.flyHeight}),
        TextLine("FogColor", Hex(plan.fogColor)),
        NumberLine("FogEnd", {plan.fogEnd}),
        NumberLine("FogStart", {plan.fogStart}),
        NumberLine("FogType", {float(plan.fogType)}),
        NumberLine("Height", {plan.height}),
        NumberLine("MaxCamDistance", {plan.maxCamDistance}),
        NumberLine("MaxYaw", {plan.maxYaw}),
        NumberLine("MinAngle", {plan.minAngle}),
        NumberLine("MinCamDistance", {plan.minCamDistance}),
        NumberLine("Offset", {plan.offset.x, plan.offset.y, 0.0f}),
        NumberLine("Width", {plan.width}),
        TextLine("WindParticle", plan.windParticle),
    };
    std::string out;
    for (const std::string& line : worldLines)
    {
        out += line + kLineEnd;
    }
    out += kLineEnd;
    const std::vector<cEntity> entities = Entities(plan);
    // All spawn lines come before the first property block, so a ConnectTo line can name an entity
    // whose own block stands further down.
    for (const cEntity& entity : entities)
    {
        out += "SpawnEntity " + Quoted(entity.name) + " " + Quoted(entity.tag) + kLineEnd;
    }
    for (const cEntity& entity : entities)
    {
        out += "> " + Quoted(entity.name) + kLineEnd;
        for (const std::string& line : entity.lines)
        {
            out += "\t" + line + kLineEnd;
        }
        // The std::string is needed because two plain character pointers cannot be added.
        out += std::string("\t<") + kLineEnd + kLineEnd;
    }
    return out;
}

namespace
{
// Writes the skin and the model's text into the staging Data/, then lets the engine compile
// the text: the compiled file must be there and the text gone, else the engine refused it.
bool BakeModel(const std::string& name, const cPropMesh& mesh, std::string& error)
{
    const std::string skin = name + "_skin";
    const std::vector<uint8_t> skinBytes = cTextureBaker::TextureBytes(PaintSkin(mesh));
    const std::string text = MeshText(mesh, skin);
    if (!cDataWriter::WriteFile("Data/Textures/" + skin + ".qtx", skinBytes.data(), skinBytes.size(), error) ||
        !cDataWriter::WriteFile("Data/Models/" + name + ".q3dt", text.data(), text.size(), error))
    {
        return false;
    }
    cAnimatedObject object;
    // Loading the model is what makes the engine compile the text just written, so both files must
    // be in place before this call.
    object.LoadModel(1.0f, 0xFFFFFFFF, name.c_str());
    if (object.GetPartCount() == 0 || !std::filesystem::exists("Data/Models/" + name + ".q3d") ||
        std::filesystem::exists("Data/Models/" + name + ".q3dt"))
    {
        error = "The engine did not compile the model '" + name + "'.";
        return false;
    }
    return true;
}

// A flower: its skin, its model and (when it blooms) its animation of the same name, each
// compiled by the engine.
bool BakeFlower(const cFlowerModel& flower, std::string& error)
{
    const std::string skin = flower.name + "_skin";
    const std::vector<uint8_t> skinBytes = cTextureBaker::TextureBytes(PaintFlowerSkin(flower));
    const std::string model = cModelText::Model(flower.geometry, skin);
    if (!cDataWriter::WriteFile("Data/Textures/" + skin + ".qtx", skinBytes.data(), skinBytes.size(), error) ||
        !cDataWriter::WriteFile("Data/Models/" + flower.name + ".q3dt", model.data(), model.size(), error))
    {
        return false;
    }
    if (flower.animated)
    {
        const std::string bloom = cModelText::Animation(flower.geometry, flower.bloom);
        if (!cDataWriter::WriteFile("Data/Models/" + flower.name + ".qant", bloom.data(), bloom.size(), error))
        {
            return false;
        }
    }
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, flower.name.c_str());
    // A flower must also have a part named nektar, otherwise the bake fails even if the model was
    // compiled.
    if (object.GetPartCount() == 0 || object.FindPart("nektar") == nullptr ||
        !std::filesystem::exists("Data/Models/" + flower.name + ".q3d"))
    {
        error = "The engine did not compile the flower '" + flower.name + "'.";
        return false;
    }
    if (flower.animated)
    {
        // The bloom is loaded into the object that already holds the model, and its files are
        // checked only afterwards, since this call triggers the compiling.
        object.LoadAnimation(0, false, 1.0f, flower.name.c_str());
        if (!std::filesystem::exists("Data/Models/" + flower.name + ".qan") ||
            std::filesystem::exists("Data/Models/" + flower.name + ".qant"))
        {
            error = "The engine did not compile the bloom of '" + flower.name + "'.";
            return false;
        }
    }
    return true;
}

// Passed to cStagedBake::Run as the work to do. It stops at the first model that fails and leaves
// the reason in error.
bool BakeModels(std::string& error)
{
    for (const cFlowerModel& flower : FlowerModels())
    {
        if (!BakeFlower(flower, error))
        {
            return false;
        }
    }
    for (const std::string& name : cMapBaker::PropModelNames())
    {
        // PropMesh gets the name without its folder, while the files keep it: rock_a for the
        // shape, Props/rock_a for the model.
        if (!BakeModel(name, PropMesh(name.substr(name.find('/') + 1)), error))
        {
            return false;
        }
    }
    for (const cMapPlan& plan : MapPlans())
    {
        if (!BakeModel(cMapBaker::GroundModelName(plan), GroundMesh(plan), error))
        {
            return false;
        }
    }
    return true;
}
}  // namespace

// Only the props listed here are baked; naming a new model in a plan does not add it.
const std::vector<std::string>& cMapBaker::PropModelNames()
{
    static const std::vector<std::string> names = {"Props/rock_a", "Props/grass_tuft", "Props/flower_deco",
                                                   "Props/hive", "Props/gate_mound"};
    return names;
}

bool cMapBaker::BakeAll(const std::string& projectFolder, int& count, std::string& error)
{
    // The models are compiled by the engine in a staging folder; the world files need no
    // compiling and are written straight into the project's Data/.
    const std::filesystem::path project = std::filesystem::absolute(projectFolder);
    // The project path was made absolute beforehand, so it does not depend on the current folder.
    bool done = cStagedBake::Run("worldbake", project, BakeModels, error);
    count = 0;
    for (const cMapPlan& plan : MapPlans())
    {
        if (!done)
        {
            break;
        }
        const std::string text = WorldText(plan);
        done = cDataWriter::WriteFile((project / "Data" / "Worlds" / (plan.name + ".qsc")).string(), text.data(),
                                      text.size(), error);
        // Counts only the world files written. If the models fail it stays 0; if the third world
        // fails it is 2, and the first two files remain in the project.
        count += done ? 1 : 0;
    }
    return done;
}
