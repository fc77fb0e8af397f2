/*
 * Builds the ground of a map plan and the named props as lists of flat-shaded triangles, then
 * turns any such mesh into model text and into the small skin that its texture coordinates point
 * at. GroundMesh lays a grid over the field and asks, for each corner and each face, how far the
 * nearest dry path and the nearest water lie; PropMesh assembles its shapes in a cBugGeometry and
 * takes the triangles from it. Both results go through the same cPropMesh, so MeshText and
 * PaintSkin must agree on the layout of the skin: one row per colour band, dark on the left and
 * bright on the right.
 */
#include "tools/worldbake/MapModels.h"

#include <algorithm>
#include <cmath>

#include "tools/modelbake/cModelText.h"
#include "tools/worldbake/cMapBaker.h"

namespace
{
// The five bands take 5 * 12 = 60 of the 64 rows and the last four stay unpainted. MeshText and
// PaintSkin both compute from these sizes, so a taller band must still let five fit in the height.
constexpr int kSkinWidth = 32;
constexpr int kBandHeight = 12;
constexpr int kSkinHeight = 64;
constexpr float kPi = 3.14159265358979f;

std::string Number(float value) { return cModelText::Number(value); }

std::string Row(cVec3 v) { return cModelText::Row(v); }

// The model text ends its lines with CR LF, and every line goes through here so that none differs.
void Line(std::string& out, const std::string& text) { out += text + "\r\n"; }

cVec3 FaceNormal(const cSkinTriangle& t)
{
    return Normalised(Cross(t.corner[1] - t.corner[0], t.corner[2] - t.corner[0]));
}

// The model loader turns the exporter's axes into the world's: model (x, y, z) is world
// (-x, z, -y). So the shapes are built in the exporter's axes (+y up, +z front), and a world
// point (x, y) at height h is the model point (-x, h, y).
cPropMesh FromGeometry(const cBugGeometry& geometry)
{
    // The bone is set to 0 because MeshText writes a single bone, Root, and hangs every vertex on
    // it.
    cPropMesh mesh;
    for (cSkinTriangle triangle : geometry.Triangles())
    {
        triangle.bone = 0;
        mesh.triangles.push_back(triangle);
    }
    return mesh;
}

// Projects the point onto the segment and clamps to its ends, so a point past an end is measured
// to that end. From (0, 0) to (10, 0), the point (13, 4) gives t = 1.3, clamped to 1, and the
// distance is 5. A segment of no length would divide by zero, so t stays 0 and the distance to a
// is returned.
float SegmentDistance(float px, float py, const cMapWaypoint& a, const cMapWaypoint& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float span = dx * dx + dy * dy;
    const float t = span > 0.0f ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / span, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (a.x + dx * t), py - (a.y + dy * t));
}

// A small deterministic hash of a grid cell and the seed, in [0, 1).
float Hash(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic, so the large products wrap around in a defined way and a cell gives the
    // same value on every run.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Only 24 bits are kept because a float holds such a number exactly; a full 32-bit value could
    // round up and yield 1.0.
    return float(h & 0xFFFFFFu) / float(0x1000000);
}

// A kind that the plan lacks keeps the huge start value, so every "nearer than" test on it fails
// without a special case.
struct cLaneDistances
{
    float dry = 1e9f;
    float water = 1e9f;
};

struct cLaneSegment
{
    cMapWaypoint from;
    cMapWaypoint to;
    bool water = false;
};

// The lanes' links as segments, looked up once: the ground asks for thousands of points.
std::vector<cLaneSegment> Segments(const std::vector<cMapWaypoint>& waypoints)
{
    // A link is found by the waypoint's name, and a name that matches no waypoint adds no segment.
    // One wet end is enough to make the whole link water, so the water reaches right up to the dry
    // waypoints where a branch leaves and rejoins.
    std::vector<cLaneSegment> segments;
    for (const cMapWaypoint& from : waypoints)
    {
        for (const std::string& name : from.connectTo)
        {
            for (const cMapWaypoint& to : waypoints)
            {
                if (to.name == name)
                {
                    segments.push_back({from, to, from.water || to.water});
                }
            }
        }
    }
    return segments;
}

// A pond counts as water as far as its rim lies.
cLaneDistances Distances(float x, float y, const std::vector<cLaneSegment>& segments, const std::vector<cMapPond>& ponds)
{
    cLaneDistances d;
    for (const cLaneSegment& segment : segments)
    {
        const float distance = SegmentDistance(x, y, segment.from, segment.to);
        float& slot = segment.water ? d.water : d.dry;
        slot = std::min(slot, distance);
    }
    for (const cMapPond& pond : ponds)
    {
        // Measured to the rim and held at 0 inside it. As GroundMesh floods everything nearer than
        // 8, a pond of radius 10 wets the ground up to 18 from its centre.
        d.water = std::min(d.water, std::max(0.0f, std::hypot(x - pond.at.x, y - pond.at.y) - pond.radius));
    }
    return d;
}
}  // namespace

cPropMesh GroundMesh(const cMapPlan& plan)
{
    constexpr float kCell = 10.0f;
    constexpr int kColumns = 56;
    constexpr int kRows = 54;
    const float left = -kCell * kColumns / 2.0f;
    const float bottom = -300.0f;
    const std::vector<cLaneSegment> waypoints = Segments(cMapBaker::LayOut(plan));
    // The banks start a margin outside the play field: 30 past its far end, 40 behind its near end
    // and 15 at either side.
    const float fieldTop = plan.offset.y + plan.height / 2.0f + 30.0f;
    const float fieldBottom = plan.offset.y - plan.height / 2.0f - 40.0f;
    const float fieldSide = plan.width / 2.0f + 15.0f;
    // Height above the ground plane (up is -z): level along the lanes, rolling meadow between
    // them, banks rising beyond the field, sunk a little under water.
    auto height = [&](int i, int j) {
        // Model x is the negated world x, while model z is world y as it stands. Lanes and ponds
        // are in world coordinates, so the sign must be turned here and again for the face centres
        // below.
        const float x = -(left + float(i) * kCell);
        const float y = bottom + float(j) * kCell;
        const cLaneDistances d = Distances(x, y, waypoints, plan.ponds);
        // Tested before all else, so water wins where it meets a dry lane, and neither rolling nor
        // banks can lift it.
        if (d.water < 8.0f)
        {
            return -0.8f;
        }
        // Level up to 14 from a path or water, then a ramp that is full at 44. At 29 the ramp is
        // 0.5, so with rolling 4 and a hash of 0.5 the height is 0.5 * (1.5 + 2) = 1.75.
        const float open = std::clamp((std::min(d.dry, d.water) - 14.0f) / 30.0f, 0.0f, 1.0f);
        float h = open * (1.5f + plan.rolling * Hash(i, j, plan.seed));
        // The overshoots add up, so the outer corners of the map rise fastest. With banks at 0.35,
        // a point 20 beyond the field gains 7, and the gain stops at 40.
        const float beyond = std::max(0.0f, std::fabs(x) - fieldSide) + std::max(0.0f, y - fieldTop) +
                             std::max(0.0f, fieldBottom - y);
        h += std::min(40.0f, beyond * plan.banks);
        return h;
    };
    // There is one more corner than cells in each direction. Each height is worked out once, since
    // an inner corner serves four cells and every call walks all segments and ponds.
    std::vector<float> heights(size_t((kColumns + 1) * (kRows + 1)));
    for (int j = 0; j <= kRows; ++j)
    {
        for (int i = 0; i <= kColumns; ++i)
        {
            heights[size_t(j * (kColumns + 1) + i)] = height(i, j);
        }
    }
    auto corner = [&](int i, int j) {
        return cVec3{left + float(i) * kCell, heights[size_t(j * (kColumns + 1) + i)], bottom + float(j) * kCell};
    };
    cPropMesh mesh;
    // The plan lists its colours in band order: grass, darker grass, path earth, water, blossom.
    // The bands chosen below rely on that order.
    std::copy(std::begin(plan.groundColours), std::end(plan.groundColours), mesh.colours);
    for (int j = 0; j < kRows; ++j)
    {
        for (int i = 0; i < kColumns; ++i)
        {
            const cVec3 a = corner(i, j);
            const cVec3 b = corner(i + 1, j);
            const cVec3 c = corner(i + 1, j + 1);
            const cVec3 d = corner(i, j + 1);
            for (int half = 0; half < 2; ++half)
            {
                cSkinTriangle triangle;
                // Wound so that the face's normal points up.
                if (half == 0)
                {
                    triangle.corner[0] = a, triangle.corner[1] = c, triangle.corner[2] = b;
                }
                else
                {
                    triangle.corner[0] = a, triangle.corner[1] = d, triangle.corner[2] = c;
                }
                const cVec3 centre = (triangle.corner[0] + triangle.corner[1] + triangle.corner[2]) * (1.0f / 3.0f);
                const cLaneDistances distance = Distances(-centre.x, centre.z, waypoints, plan.ponds);
                // Each half of a cell gets its own x, and the shifted seed keeps the colours from
                // following the heights, which hash the plain cell and seed.
                const float roll = Hash(i * 2 + half, j, plan.seed + 17u);
                // The order decides: water covers path earth, and earth covers grass. About 3
                // faces in 100 become blossom, but only on low ground; the same roll higher up
                // falls through to Body.
                if (distance.water < 8.0f)
                {
                    triangle.band = eBand::Eyes;
                }
                else if (distance.dry < 5.5f)
                {
                    triangle.band = eBand::Legs;
                }
                else if (roll < 0.03f && centre.y < 3.0f)
                {
                    triangle.band = eBand::Wings;
                }
                else
                {
                    triangle.band = roll < 0.5f ? eBand::Body : eBand::Accent;
                }
                mesh.triangles.push_back(triangle);
            }
        }
    }
    return mesh;
}

// All shapes hang on one root bone, and each kind brings five colours in band order. An unknown
// kind adds no shape and leaves the colours zero.
cPropMesh PropMesh(const std::string& kind)
{
    cBugGeometry g;
    const int root = g.AddBone("Root", -1, cVec3{});
    uint32_t colours[5] = {};
    if (kind == "rock_a")
    {
        g.AddEllipsoid(root, {0.0f, 2.0f, 0.0f}, {7.0f, 4.5f, 6.0f}, eBand::Body, 4, 7);
        g.AddEllipsoid(root, {5.5f, 1.0f, 3.5f}, {3.0f, 2.2f, 2.8f}, eBand::Accent, 3, 6);
        const uint32_t rock[5] = {0xFF8A8578, 0xFF6F6A60, 0xFF5A5A50, 0xFF7E8A6A, 0xFFA09A8C};
        std::copy(std::begin(rock), std::end(rock), colours);
    }
    else if (kind == "grass_tuft")
    {
        for (int blade = 0; blade < 9; ++blade)
        {
            // Nine blades stand 40 degrees apart, and the two remainders vary lean and height
            // without any random draw. Blade 5 leans 3.5, is 6 high and takes the Accent band.
            const float angle = float(blade) * 2.0f * kPi / 9.0f;
            const float lean = 1.5f + float(blade % 3);
            const cVec3 base{std::cos(angle) * 1.2f, 0.0f, std::sin(angle) * 1.2f};
            const cVec3 tip{std::cos(angle) * (1.2f + lean), 5.0f + float(blade % 4), std::sin(angle) * (1.2f + lean)};
            const cVec3 side{-std::sin(angle) * 0.7f, 0.0f, std::cos(angle) * 0.7f};
            g.AddBlade(root, base, {base - side, tip, base + side}, blade % 2 == 0 ? eBand::Body : eBand::Accent);
        }
        const uint32_t grass[5] = {0xFF6FB044, 0xFF4E8E34, 0xFF3D6E28, 0xFF9CC860, 0xFFC8D870};
        std::copy(std::begin(grass), std::end(grass), colours);
    }
    else if (kind == "flower_deco")
    {
        const cVec3 head{0.0f, 9.0f, 0.0f};
        g.AddLimb(root, {0.0f, 0.0f, 0.0f}, head, 0.45f, 0.3f, eBand::Legs);
        for (int petal = 0; petal < 6; ++petal)
        {
            const float angle = float(petal) * kPi / 3.0f;
            const cVec3 out{std::cos(angle) * 3.4f, 0.8f, std::sin(angle) * 3.4f};
            const cVec3 side{-std::sin(angle) * 1.3f, 0.0f, std::cos(angle) * 1.3f};
            // A petal is widest at 0.4 of its length, where the two side points lie, and ends in a
            // point at its full reach.
            g.AddBlade(root, head, {head + out * 0.4f - side, head + out, head + out * 0.4f + side}, eBand::Accent);
        }
        g.AddEllipsoid(root, head + cVec3{0.0f, 0.3f, 0.0f}, {1.2f, 0.7f, 1.2f}, eBand::Eyes, 3, 6);
        g.AddBlade(root, {0.0f, 2.5f, 0.0f}, {{0.3f, 2.5f, 0.0f}, {3.0f, 4.5f, 0.5f}, {0.3f, 3.5f, 0.0f}}, eBand::Body);
        const uint32_t flower[5] = {0xFF4E9A36, 0xFFE070A8, 0xFF3E7A2A, 0xFFF4D040, 0xFFFFFFFF};
        std::copy(std::begin(flower), std::end(flower), colours);
    }
    else if (kind == "hive")
    {
        g.AddEllipsoid(root, {0.0f, 15.0f, 0.0f}, {14.0f, 16.0f, 14.0f}, eBand::Body, 8, 12, 2);
        g.AddEllipsoid(root, {0.0f, 7.0f, 12.0f}, {4.0f, 3.0f, 2.0f}, eBand::Eyes, 3, 8);
        const uint32_t hive[5] = {0xFFD8A040, 0xFFB07828, 0xFF80582A, 0xFF3A2410, 0xFFF0C860};
        std::copy(std::begin(hive), std::end(hive), colours);
    }
    else if (kind == "gate_mound")
    {
        g.AddEllipsoid(root, {0.0f, 0.5f, 0.0f}, {10.0f, 2.5f, 5.0f}, eBand::Body, 3, 8);
        g.AddLimb(root, {-7.0f, 0.0f, 0.0f}, {-6.0f, 9.0f, 0.0f}, 0.9f, 0.7f, eBand::Legs);
        g.AddLimb(root, {7.0f, 0.0f, 0.0f}, {6.0f, 9.0f, 0.0f}, 0.9f, 0.7f, eBand::Legs);
        g.AddLimb(root, {-6.5f, 9.0f, 0.0f}, {6.5f, 9.0f, 0.0f}, 0.8f, 0.8f, eBand::Accent);
        const uint32_t mound[5] = {0xFF9A7448, 0xFF7A5030, 0xFF5E4026, 0xFF2A2A20, 0xFFC8A070};
        std::copy(std::begin(mound), std::end(mound), colours);
    }
    cPropMesh mesh = FromGeometry(g);
    std::copy(std::begin(colours), std::end(colours), mesh.colours);
    return mesh;
}

// Writes three vertices per triangle and shares none, so each face keeps its own normal and a
// single colour. Positions, normals, texture coordinates and weights must all follow the same
// triangle order, because the indices simply count upward.
std::string MeshText(const cPropMesh& mesh, const std::string& skinTexture)
{
    std::string out;
    Line(out, "*BONE Root");
    Line(out, "*PARENT Scene_Root");
    Line(out, "*NEUTRALPOS 0 0 0");
    Line(out, "*NEUTRALROT 0 0 0");
    Line(out, "*MESH Skin");
    Line(out, "*PARENT Scene_Root");
    Line(out, "*VERTICES " + std::to_string(mesh.triangles.size() * 3));
    for (const cSkinTriangle& triangle : mesh.triangles)
    {
        for (const cVec3& corner : triangle.corner)
        {
            Line(out, Row(corner));
        }
    }
    Line(out, "*NORMALS");
    for (const cSkinTriangle& triangle : mesh.triangles)
    {
        for (int corner = 0; corner < 3; ++corner)
        {
            Line(out, Row(FaceNormal(triangle)));
        }
    }
    Line(out, "*UVS");
    // Lit from above and a little from the player's left, so slopes read.
    const cVec3 light = Normalised(cVec3{-0.35f, 1.0f, -0.45f});
    for (const cSkinTriangle& triangle : mesh.triangles)
    {
        // Maps the cosine between face and light from -1..1 to 0..1. Level ground gives about
        // 0.93, which lands in the part of the row where PaintSkin has reached the full colour.
        const float shade = std::clamp(0.5f + 0.5f * Dot(FaceNormal(triangle), light), 0.0f, 1.0f);
        // Aims at texel centres: shade 0 gives 0.5 / 32 and shade 1 gives 31.5 / 32. v likewise
        // takes the middle of the band's row, so band 2 gives 30 / 64, and neighbouring bands do
        // not bleed in.
        const float u = (0.5f + shade * float(kSkinWidth - 1)) / float(kSkinWidth);
        const float v = (float(int(triangle.band) * kBandHeight) + 0.5f * float(kBandHeight)) / float(kSkinHeight);
        for (int corner = 0; corner < 3; ++corner)
        {
            // The loader turns v into 1 - v.
            Line(out, Number(u) + " " + Number(1.0f - v));
        }
    }
    Line(out, "*INDICES " + std::to_string(mesh.triangles.size()));
    for (size_t i = 0; i < mesh.triangles.size(); ++i)
    {
        const size_t first = i * 3;
        Line(out, std::to_string(first) + " " + std::to_string(first + 1) + " " + std::to_string(first + 2));
    }
    Line(out, "*TEXTURE Textures/" + skinTexture + ".qtx");
    Line(out, "*DEFORMERS");
    Line(out, "Root");
    Line(out, "*WEIGHTS");
    for (size_t i = 0; i < mesh.triangles.size() * 3; ++i)
    {
        // One weight for each vertex, all of it on Root, the only deformer.
        Line(out, "1");
    }
    return out;
}

cCanvas PaintSkin(const cPropMesh& mesh)
{
    cCanvas skin(kSkinWidth, kSkinHeight);
    for (int band = 0; band < 5; ++band)
    {
        const cColorF base = ColorOf(mesh.colours[band]);
        const float top = float(band * kBandHeight);
        skin.PaintBox(0.0f, top, float(kSkinWidth), top + float(kBandHeight), [&](float x, float, float) {
            // From the shadowed side (left) to the sunlit one (right).
            const float shade = x / float(kSkinWidth);
            // The darkest shade keeps 0.45 of the colour rather than going black. The factor 1.3
            // reaches the full colour at about three quarters of the width, so faces turned well
            // to the light look alike.
            return Mix(ColorOf(0xFF000000), base, 0.45f + 0.55f * std::min(1.0f, shade * 1.3f));
        });
    }
    // Power of two, one row of shades per band, as the bugs' skins.
    return skin;
}
