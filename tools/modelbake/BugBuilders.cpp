#include "tools/modelbake/BugPlans.h"

#include <algorithm>
#include <cmath>

// The six body plans, built from a plan's numbers: bones placed in model space, then the
// pieces of the skin each bone carries.
namespace
{
struct cBuild
{
    explicit cBuild(cBugPlan& plan) : plan(plan), s(plan.size) {}

    cBugPlan& plan;
    cBugGeometry geometry;
    float s;
    float height = 0.0f;  // of the body's centre above the ground
    int root = 0;
    int thorax = 0;
    int head = 0;
    int abdomen = 0;
    cVec3 headCentre;
    cVec3 abdomenCentre;
    cVec3 abdomenRadii;
};

void AddEyes(cBuild& b, cVec3 centre, cVec3 radii)
{
    for (float side : {1.0f, -1.0f})
    {
        const cVec3 eye{centre.x + side * radii.x * 0.72f, centre.y + radii.y * 0.3f, centre.z + radii.z * 0.55f};
        b.geometry.AddEllipsoid(b.head, eye, cVec3{0.32f, 0.32f, 0.32f} * b.s, eBand::Eyes, 3, 6);
    }
}

void AddAntennae(cBuild& b, float length)
{
    for (float side : {1.0f, -1.0f})
    {
        const cVec3 base = b.headCentre + cVec3{side * 0.35f, 0.7f, 0.6f} * b.s;
        const int bone = b.geometry.AddBone(side > 0 ? "AntennaL" : "AntennaR", b.head, base);
        const cVec3 elbow = base + cVec3{side * 0.5f, 1.0f, 0.6f} * (b.s * length);
        const cVec3 tip = elbow + cVec3{side * 0.3f, 0.2f, 1.2f} * (b.s * length);
        b.geometry.AddLimb(bone, base, elbow, 0.1f * b.s, 0.08f * b.s, eBand::Legs);
        b.geometry.AddLimb(bone, elbow, tip, 0.08f * b.s, 0.14f * b.s, eBand::Legs);
    }
}

void AddMandibles(cBuild& b, cVec3 radii)
{
    if (b.plan.mandibles <= 0.0f)
    {
        return;
    }
    const float length = b.plan.mandibles * b.s;
    for (float side : {1.0f, -1.0f})
    {
        const cVec3 base = b.headCentre + cVec3{side * radii.x * 0.45f, -radii.y * 0.35f, radii.z * 0.8f};
        const int bone = b.geometry.AddBone(side > 0 ? "MandibleL" : "MandibleR", b.head, base);
        const cVec3 middle = base + cVec3{side * 0.35f * length, 0.0f, 0.6f * length};
        const cVec3 tip = middle + cVec3{-side * 0.35f * length, 0.0f, 0.4f * length};
        b.geometry.AddLimb(bone, base, middle, 0.22f * b.s, 0.16f * b.s, eBand::Accent);
        b.geometry.AddLimb(bone, middle, tip, 0.16f * b.s, 0.04f * b.s, eBand::Accent);
    }
}

// One pair of legs from hips on the thorax: up and out to the knee, down to the foot (on the
// ground, or dangling for flyers). Bones "LegL<n>" at the hip and "LegL<n>Knee" at the knee.
void AddLegPair(cBuild& b, int bone, int number, cVec3 hip, cVec3 knee, float footDrop, float footOut, float thickness)
{
    for (float side : {1.0f, -1.0f})
    {
        const std::string name = std::string(side > 0 ? "LegL" : "LegR") + std::to_string(number);
        const cVec3 hipAt{side * hip.x, hip.y, hip.z};
        const cVec3 kneeAt{side * knee.x, knee.y, knee.z};
        const cVec3 footAt{side * (knee.x + footOut), knee.y - footDrop, knee.z + (knee.z - hip.z) * 0.4f};
        const int upper = b.geometry.AddBone(name, bone, hipAt);
        const int lower = b.geometry.AddBone(name + "Knee", upper, kneeAt);
        b.geometry.AddLimb(upper, hipAt, kneeAt, thickness, thickness * 0.8f, eBand::Legs);
        b.geometry.AddLimb(lower, kneeAt, footAt, thickness * 0.8f, thickness * 0.35f, eBand::Legs);
        b.plan.stride = std::fmax(b.plan.stride, 4.0f * std::fabs(footAt.x - hipAt.x) *
                                                     std::sin(kHipSwingDegrees * 3.14159265f / 180.0f));
    }
}

// Ground legs whose feet reach y = 0.
void AddWalkingLegs(cBuild& b, int bone, int pairs, float firstZ, float lastZ, float hipX, float reach, float thickness)
{
    for (int i = 0; i < pairs; ++i)
    {
        const float t = pairs > 1 ? float(i) / float(pairs - 1) : 0.0f;
        const float z = firstZ + (lastZ - firstZ) * t;
        const float splay = (t - 0.5f) * 1.2f * b.s;  // front legs reach forward, back legs back
        const cVec3 hip{hipX, b.height - 0.2f * b.s, z};
        const cVec3 knee{hipX + reach * 0.55f, b.height + 0.5f * reach * 0.55f, z - splay * 0.6f};
        AddLegPair(b, bone, i + 1, hip, knee, knee.y, reach * 0.45f, thickness);
    }
}

void AddNamedPart(cBuild& b, const std::string& name, int parent, cVec3 at) { b.geometry.AddBone(name, parent, at); }

void AddCommonParts(cBuild& b, cVec3 headRadii)
{
    AddNamedPart(b, "blow", b.head, b.headCentre + cVec3{0.0f, -0.2f * headRadii.y, headRadii.z * 1.1f});
    if (b.plan.tickSeat)
    {
        AddNamedPart(b, "Tick", b.thorax, cVec3{0.0f, b.height + 1.4f * b.s, -0.4f * b.s});
    }
    if (b.plan.sprayNozzles)
    {
        AddNamedPart(b, "blow_1", b.head, b.headCentre + cVec3{0.0f, 0.0f, headRadii.z * 1.15f});
        AddNamedPart(b, "blow_2", b.abdomen,
                     b.abdomenCentre + cVec3{0.0f, b.abdomenRadii.y * 0.9f, -b.abdomenRadii.z * 0.3f});
    }
    if (b.plan.bombDrop)
    {
        AddNamedPart(b, "BombDrop", b.abdomen, b.abdomenCentre - cVec3{0.0f, b.abdomenRadii.y * 1.1f, 0.0f});
    }
    if (b.plan.spark)
    {
        const cVec3 base = b.abdomenCentre + cVec3{0.0f, b.abdomenRadii.y * 0.9f, -b.abdomenRadii.z * 0.5f};
        const cVec3 tip = base + cVec3{0.0f, 0.9f, -0.5f} * b.s;
        b.geometry.AddLimb(b.abdomen, base, tip, 0.14f * b.s, 0.1f * b.s, eBand::Legs);
        AddNamedPart(b, "spark", b.abdomen, tip);
    }
}

void BuildAnt(cBuild& b)
{
    const float s = b.s;
    b.height = 2.3f * s * b.plan.legs;
    b.root = b.geometry.AddBone("Root", -1, cVec3{0.0f, b.height, 0.0f});
    b.thorax = b.geometry.AddBone("Thorax", b.root, cVec3{0.0f, b.height, 0.4f * s});
    const cVec3 thoraxRadii = cVec3{0.75f, 0.7f, 1.5f} * s;
    b.geometry.AddEllipsoid(b.thorax, cVec3{0.0f, b.height + 0.1f * s, 0.4f * s}, thoraxRadii, eBand::Body);
    const cVec3 headRadii = cVec3{1.05f, 0.95f, 1.0f} * (s * b.plan.head);
    b.headCentre = cVec3{0.0f, b.height + 0.5f * s, 2.2f * s + headRadii.z * 0.6f};
    b.head = b.geometry.AddBone("Head", b.thorax, b.headCentre - cVec3{0.0f, 0.0f, headRadii.z * 0.7f});
    b.geometry.AddEllipsoid(b.head, b.headCentre, headRadii, eBand::Body);
    AddEyes(b, b.headCentre, headRadii);
    AddAntennae(b, 1.0f);
    AddMandibles(b, headRadii);
    b.abdomenRadii = cVec3{1.5f, 1.3f, 2.0f} * (s * b.plan.abdomen);
    b.abdomenCentre = cVec3{0.0f, b.height + 0.5f * s, -1.6f * s - b.abdomenRadii.z};
    b.abdomen = b.geometry.AddBone("Abdomen", b.thorax, cVec3{0.0f, b.height, -1.2f * s});
    b.geometry.AddEllipsoid(b.abdomen, cVec3{0.0f, b.height, -1.35f * s}, cVec3{0.35f, 0.4f, 0.35f} * s, eBand::Accent, 3, 6);
    b.geometry.AddEllipsoid(b.abdomen, b.abdomenCentre, b.abdomenRadii, eBand::Body, 6, 8, b.plan.stripes);
    AddWalkingLegs(b, b.thorax, 3, 1.2f * s, -0.4f * s, 0.5f * s, 3.4f * s * b.plan.legs, 0.2f * s);
    AddCommonParts(b, headRadii);
}

void BuildBeetle(cBuild& b)
{
    const float s = b.s;
    b.height = 1.7f * s * b.plan.legs;
    b.root = b.geometry.AddBone("Root", -1, cVec3{0.0f, b.height, 0.0f});
    b.thorax = b.geometry.AddBone("Thorax", b.root, cVec3{0.0f, b.height, 0.8f * s});
    const cVec3 thoraxRadii = cVec3{1.5f, 0.85f, 1.0f} * s;
    b.geometry.AddEllipsoid(b.thorax, cVec3{0.0f, b.height + 0.2f * s, 1.0f * s}, thoraxRadii, eBand::Accent, 4, 8);
    const cVec3 headRadii = cVec3{0.9f, 0.7f, 0.8f} * (s * b.plan.head);
    b.headCentre = cVec3{0.0f, b.height + 0.1f * s, 1.8f * s + headRadii.z * 0.9f};
    b.head = b.geometry.AddBone("Head", b.thorax, b.headCentre - cVec3{0.0f, 0.0f, headRadii.z * 0.6f});
    b.geometry.AddEllipsoid(b.head, b.headCentre, headRadii, eBand::Body, 4, 8);
    AddEyes(b, b.headCentre, headRadii);
    AddAntennae(b, 0.6f);
    AddMandibles(b, headRadii);
    if (b.plan.horn > 0.0f)
    {
        const int horn = b.geometry.AddBone("Horn", b.head, b.headCentre + cVec3{0.0f, headRadii.y * 0.5f, headRadii.z * 0.5f});
        const cVec3 base = b.headCentre + cVec3{0.0f, headRadii.y * 0.5f, headRadii.z * 0.5f};
        const cVec3 bend = base + cVec3{0.0f, 0.5f, 0.9f} * (b.plan.horn * s * 0.6f);
        const cVec3 tip = bend + cVec3{0.0f, 1.0f, 0.3f} * (b.plan.horn * s * 0.5f);
        b.geometry.AddLimb(horn, base, bend, 0.45f * s, 0.3f * s, eBand::Accent);
        b.geometry.AddLimb(horn, bend, tip, 0.3f * s, 0.05f * s, eBand::Accent);
    }
    b.abdomenRadii = cVec3{1.9f, 1.35f, 2.5f} * (s * b.plan.abdomen);
    b.abdomenCentre = cVec3{0.0f, b.height + 0.35f * s, 0.2f * s - b.abdomenRadii.z};
    b.abdomen = b.geometry.AddBone("Abdomen", b.thorax, cVec3{0.0f, b.height, 0.1f * s});
    b.geometry.AddEllipsoid(b.abdomen, b.abdomenCentre, b.abdomenRadii, eBand::Body, 6, 10, b.plan.stripes);
    // The seam between the wing cases.
    const cVec3 seamFront = b.abdomenCentre + cVec3{0.0f, b.abdomenRadii.y * 0.97f, b.abdomenRadii.z * 0.8f};
    const cVec3 seamTop = b.abdomenCentre + cVec3{0.0f, b.abdomenRadii.y * 1.02f, 0.0f};
    const cVec3 seamBack = b.abdomenCentre + cVec3{0.0f, b.abdomenRadii.y * 0.6f, -b.abdomenRadii.z * 0.85f};
    b.geometry.AddLimb(b.abdomen, seamFront, seamTop, 0.09f * s, 0.09f * s, eBand::Accent);
    b.geometry.AddLimb(b.abdomen, seamTop, seamBack, 0.09f * s, 0.09f * s, eBand::Accent);
    AddWalkingLegs(b, b.thorax, 3, 1.0f * s, -1.4f * s, 0.9f * s, 2.3f * s * b.plan.legs, 0.28f * s);
    AddCommonParts(b, headRadii);
}

void AddWing(cBuild& b, const std::string& name, cVec3 root, float length, float width, float sweep)
{
    for (float side : {1.0f, -1.0f})
    {
        const cVec3 at{side * root.x, root.y, root.z};
        const int bone = b.geometry.AddBone(std::string(side > 0 ? "WingL" : "WingR") + name, b.thorax, at);
        std::vector<cVec3> outline;
        for (int i = 0; i <= 6; ++i)
        {
            const float a = float(i) / 6.0f * 3.14159265f;
            // A leaf swept backwards: out along x, its width along z.
            const float along = length * (0.5f - 0.5f * std::cos(a));
            const float across = width * std::sin(a) * (i < 3 ? 1.0f : 0.8f);
            outline.push_back(at + cVec3{side * along, 0.3f * along, -sweep * along + (i < 3 ? across : -across) * 0.5f});
        }
        b.geometry.AddBlade(bone, at, outline, eBand::Wings);
    }
}

void BuildFlyer(cBuild& b)
{
    const float s = b.s;
    b.height = 3.0f * s;
    b.root = b.geometry.AddBone("Root", -1, cVec3{0.0f, b.height, 0.0f});
    b.thorax = b.geometry.AddBone("Thorax", b.root, cVec3{0.0f, b.height, 0.0f});
    b.geometry.AddEllipsoid(b.thorax, cVec3{0.0f, b.height, 0.0f}, cVec3{1.0f, 1.0f, 1.2f} * s, eBand::Accent, 5, 8);
    const cVec3 headRadii = cVec3{0.95f, 0.9f, 0.75f} * (s * b.plan.head);
    b.headCentre = cVec3{0.0f, b.height + 0.1f * s, 1.2f * s + headRadii.z * 0.9f};
    b.head = b.geometry.AddBone("Head", b.thorax, b.headCentre - cVec3{0.0f, 0.0f, headRadii.z * 0.7f});
    b.geometry.AddEllipsoid(b.head, b.headCentre, headRadii, eBand::Body, 4, 8);
    AddEyes(b, b.headCentre, headRadii * 1.1f);
    AddAntennae(b, 0.7f);
    AddMandibles(b, headRadii);
    b.abdomenRadii = cVec3{1.1f, 1.05f, 2.0f} * (s * b.plan.abdomen);
    b.abdomenCentre = cVec3{0.0f, b.height - 0.3f * s, -0.9f * s - b.abdomenRadii.z};
    b.abdomen = b.geometry.AddBone("Abdomen", b.thorax, cVec3{0.0f, b.height, -1.0f * s});
    b.geometry.AddEllipsoid(b.abdomen, b.abdomenCentre, b.abdomenRadii, eBand::Body, 7, 8, b.plan.stripes);
    const cVec3 tail = b.abdomenCentre - cVec3{0.0f, 0.1f * s, b.abdomenRadii.z * 0.95f};
    const int stinger = b.geometry.AddBone("Stinger", b.abdomen, tail);
    b.geometry.AddLimb(stinger, tail, tail - cVec3{0.0f, 0.2f * s, 0.9f * s}, 0.18f * s, 0.02f * s, eBand::Legs);
    AddWing(b, "1", cVec3{0.4f * s, b.height + 0.9f * s, 0.4f * s}, 4.2f * s, 1.8f * s, 0.45f);
    AddWing(b, "2", cVec3{0.4f * s, b.height + 0.8f * s, -0.3f * s}, 3.0f * s, 1.2f * s, 0.6f);
    for (int i = 0; i < 3; ++i)
    {
        const float z = (0.6f - 0.6f * float(i)) * s;
        AddLegPair(b, b.thorax, i + 1, cVec3{0.6f * s, b.height - 0.6f * s, z},
                   cVec3{1.3f * s, b.height - 1.1f * s, z - 0.3f * s}, 1.3f * s, 0.2f * s, 0.14f * s);
    }
    b.plan.stride = 8.0f * s;
    AddCommonParts(b, headRadii);
}

void BuildEightLegs(cBuild& b, bool tick)
{
    const float s = b.s;
    b.height = (tick ? 1.2f : 2.4f) * s * b.plan.legs;
    b.root = b.geometry.AddBone("Root", -1, cVec3{0.0f, b.height, 0.0f});
    b.thorax = b.geometry.AddBone("Thorax", b.root, cVec3{0.0f, b.height, 0.6f * s});
    const cVec3 thoraxRadii = (tick ? cVec3{0.8f, 0.5f, 0.7f} : cVec3{1.3f, 0.9f, 1.5f}) * s;
    const cVec3 thoraxCentre{0.0f, b.height, (tick ? 1.6f : 0.8f) * s};
    b.geometry.AddEllipsoid(b.thorax, thoraxCentre, thoraxRadii, tick ? eBand::Accent : eBand::Body, 5, 8);
    const cVec3 headRadii = cVec3{0.6f, 0.5f, 0.5f} * s;
    b.headCentre = thoraxCentre + cVec3{0.0f, 0.0f, thoraxRadii.z * 0.95f};
    b.head = b.geometry.AddBone("Head", b.thorax, b.headCentre);
    AddEyes(b, b.headCentre, headRadii);
    AddMandibles(b, headRadii);
    b.abdomenRadii = (tick ? cVec3{1.9f, 1.1f, 2.1f} : cVec3{1.9f, 1.6f, 2.3f}) * (s * b.plan.abdomen);
    b.abdomenCentre = cVec3{0.0f, b.height + (tick ? 0.2f : 0.8f) * s, (tick ? 0.6f : -0.4f) * s - b.abdomenRadii.z};
    b.abdomen = b.geometry.AddBone("Abdomen", b.thorax, cVec3{0.0f, b.height, -0.4f * s});
    b.geometry.AddEllipsoid(b.abdomen, b.abdomenCentre, b.abdomenRadii, eBand::Body, 6, 10, tick ? 0 : 1);
    AddWalkingLegs(b, b.thorax, 4, 1.6f * s, -0.1f * s, 0.7f * s, (tick ? 2.4f : 4.6f) * s * b.plan.legs,
                   (tick ? 0.16f : 0.2f) * s);
    AddCommonParts(b, headRadii);
}

void BuildCaterpillar(cBuild& b)
{
    const float s = b.s;
    constexpr int kSegments = 7;
    b.height = 1.1f * s;
    b.root = b.geometry.AddBone("Root", -1, cVec3{0.0f, b.height, 0.0f});
    const float spacing = 1.45f * s;
    const float front = spacing * float(kSegments - 1) * 0.5f;
    int previous = b.root;
    for (int i = 0; i < kSegments; ++i)
    {
        const cVec3 centre{0.0f, b.height, front - spacing * float(i)};
        const int segment = b.geometry.AddBone("Seg" + std::to_string(i + 1), b.root, centre);
        const float taper = i == kSegments - 1 ? 0.8f : 1.0f;
        b.geometry.AddEllipsoid(segment, centre, cVec3{1.15f, 1.05f, 0.95f} * (s * taper), i % 2 == 0 ? eBand::Body : eBand::Accent, 5, 8);
        for (float side : {1.0f, -1.0f})
        {
            const cVec3 hip = centre + cVec3{side * 0.6f, -0.6f, 0.0f} * s;
            b.geometry.AddLimb(segment, hip, hip + cVec3{side * 0.3f, -0.55f, 0.0f} * s, 0.22f * s, 0.14f * s, eBand::Legs);
        }
        previous = segment;
    }
    (void)previous;
    b.thorax = b.geometry.FindBone("Seg1");
    const cVec3 headRadii = cVec3{1.1f, 1.0f, 0.9f} * s;
    b.headCentre = cVec3{0.0f, b.height + 0.3f * s, front + spacing * 0.95f};
    b.head = b.geometry.AddBone("Head", b.thorax, b.headCentre);
    b.geometry.AddEllipsoid(b.head, b.headCentre, headRadii, eBand::Legs, 5, 8);
    AddEyes(b, b.headCentre, headRadii);
    AddAntennae(b, 0.35f);
    b.abdomen = b.geometry.FindBone("Seg" + std::to_string(kSegments));
    b.abdomenCentre = cVec3{0.0f, b.height, front - spacing * float(kSegments - 1)};
    b.abdomenRadii = cVec3{1.0f, 1.0f, 0.8f} * s;
    // The held spikes stand on the back; the spikes themselves are projectiles the game places.
    for (int i = 0; i < b.plan.spikes; ++i)
    {
        const int segment = b.geometry.FindBone("Seg" + std::to_string(i + 2));
        const cVec3 at = b.geometry.Bones()[size_t(segment)].position + cVec3{0.0f, 1.2f * s, 0.0f};
        b.geometry.AddLimb(segment, at - cVec3{0.0f, 0.3f * s, 0.0f}, at, 0.3f * s, 0.12f * s, eBand::Accent);
        AddNamedPart(b, b.plan.spikePrefix + std::to_string(i + 1), segment, at);
    }
    b.plan.stride = 3.0f * s;
    AddCommonParts(b, headRadii);
}
}

cBugGeometry BuildBug(cBugPlan& plan)
{
    cBuild build(plan);
    plan.stride = 0.0f;
    switch (plan.body)
    {
    case eBodyPlan::Ant:
        BuildAnt(build);
        break;
    case eBodyPlan::Beetle:
        BuildBeetle(build);
        break;
    case eBodyPlan::Flyer:
        BuildFlyer(build);
        break;
    case eBodyPlan::Spider:
        BuildEightLegs(build, false);
        break;
    case eBodyPlan::Tick:
        BuildEightLegs(build, true);
        break;
    case eBodyPlan::Caterpillar:
        BuildCaterpillar(build);
        break;
    }
    return build.geometry;
}

cBugGeometry BuildSpike(const cSpikePlan& plan)
{
    cBugGeometry geometry;
    const int root = geometry.AddBone("Root", -1, cVec3{});
    const cVec3 back{0.0f, 0.0f, -plan.length * 0.4f};
    const cVec3 tip{0.0f, 0.0f, plan.length * 0.6f};
    geometry.AddEllipsoid(root, back, cVec3{plan.radius, plan.radius, plan.radius * 1.3f}, eBand::Body, 4, 6);
    geometry.AddLimb(root, back, tip, plan.radius, 0.02f, eBand::Accent);
    for (int i = 0; i < plan.barbs; ++i)
    {
        const float along = -0.1f + 0.5f * float(i) / float(std::max(1, plan.barbs));
        const cVec3 base{0.0f, 0.0f, plan.length * along};
        for (int side = 0; side < 4; ++side)
        {
            const float angle = float(side) * 1.5707964f;
            const cVec3 out{std::cos(angle) * plan.radius * 1.6f, std::sin(angle) * plan.radius * 1.6f, -plan.length * 0.12f};
            geometry.AddLimb(root, base, base + out, plan.radius * 0.3f, 0.02f, eBand::Legs);
        }
    }
    return geometry;
}
