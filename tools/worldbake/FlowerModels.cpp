#include "tools/worldbake/FlowerModels.h"

#include <algorithm>
#include <cmath>

#include "tools/modelbake/cBandSkin.h"
#include "tools/modelbake/cModelText.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// A petal bone tilts about the axis across its own direction; x and z carry the two halves of
// that turn (the angles stay small enough for the two to add up).
cVec3 Tilt(float angle, float degrees) { return {-std::sin(angle) * degrees, 0.0f, std::cos(angle) * degrees}; }

// A key pose of the bloom: every bone's turn and shift at one time.
void AddPose(cBugAnimation& animation, float time, const std::vector<cBoneKey>& keys)
{
    animation.tracks.resize(keys.size());
    for (size_t b = 0; b < keys.size(); ++b)
    {
        cBoneKey key = keys[b];
        key.time = time;
        animation.tracks[b].push_back(key);
    }
    animation.length = std::max(animation.length, time);
}

// A bloom key's bones at rest, but for the head raised by `rise` and its petals (the bones
// right after it) tilted open by `petals` degrees; the caller turns the stem or the arms.
std::vector<cBoneKey> BloomKeys(const cBugGeometry& g, int head, const std::vector<float>& angles, float petals,
                                float rise)
{
    std::vector<cBoneKey> keys(g.Bones().size(), cBoneKey{0.0f, {}, {}});
    keys[size_t(head)].offset = {0.0f, rise, 0.0f};
    for (size_t i = 0; i < angles.size(); ++i)
    {
        keys[size_t(head) + 1 + i].rotation = Tilt(angles[i], petals);
    }
    return keys;
}

// Petals fanned around the head: one bone and one blade each, lying along its own direction.
void AddPetals(cBugGeometry& g, int head, cVec3 centre, int count, float length, float width, float lift,
               std::vector<float>& angles, eBand band)
{
    for (int i = 0; i < count; ++i)
    {
        const float angle = 2.0f * kPi * float(i) / float(count) + 0.2f;
        angles.push_back(angle);
        const cVec3 along{std::cos(angle), 0.0f, std::sin(angle)};
        const cVec3 across{-along.z, 0.0f, along.x};
        const int bone = g.AddBone("petal_" + std::to_string(i + 1), head, centre);
        const cVec3 tip = centre + along * length + cVec3{0.0f, lift, 0.0f};
        const cVec3 mid = centre + along * (length * 0.55f) + cVec3{0.0f, lift * 0.5f, 0.0f};
        g.AddBlade(bone, centre, {mid + across * width, tip, mid - across * (width)}, band);
        g.AddBlade(bone, centre, {mid + across * (width * 0.6f) + cVec3{0.0f, 0.05f, 0.0f}, tip,
                                  mid - across * (width * 0.6f) + cVec3{0.0f, 0.05f, 0.0f}},
                   i % 2 == 0 ? eBand::Accent : band);
    }
}

void AddLeaves(cBugGeometry& g, int stem, float height)
{
    for (int side = -1; side <= 1; side += 2)
    {
        const float s = float(side);
        const cVec3 root{0.0f, height, 0.0f};
        g.AddBlade(stem, root, {{s * 0.5f, height + 0.5f, 0.35f}, {s * 1.6f, height + 0.9f, 0.1f}, {s * 0.6f, height + 0.2f, -0.3f}},
                   eBand::Body);
    }
}

// The daisy: a slim stem, two leaves, a golden heart and eight white petals.
cFlowerModel FlowerA(bool swap)
{
    cFlowerModel m;
    m.name = swap ? "Props/flower_a_swap" : "Props/flower_a";
    m.animated = !swap;
    const uint32_t colours[5] = {0xFF4E9A36, 0xFFF0D8F0, 0xFF3C7A2A, 0xFFF0B428, 0xFFFAF6F0};
    std::copy(std::begin(colours), std::end(colours), m.colours);
    cBugGeometry& g = m.geometry;
    const int stem = g.AddBone("stem", -1, {0.0f, 0.0f, 0.0f});
    const int head = g.AddBone("head", stem, {0.0f, 5.0f, 0.0f});
    g.AddLimb(stem, {0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, 0.18f, 0.12f, eBand::Legs);
    AddLeaves(g, stem, 1.4f);
    g.AddEllipsoid(head, {0.0f, 5.1f, 0.0f}, {0.55f, 0.3f, 0.55f}, eBand::Eyes, 4, 8);
    std::vector<float> angles;
    if (swap)
    {
        // A closed bud on the same stem.
        g.AddEllipsoid(head, {0.0f, 5.5f, 0.0f}, {0.5f, 0.8f, 0.5f}, eBand::Wings, 5, 6, 1);
    }
    else
    {
        AddPetals(g, head, {0.0f, 5.1f, 0.0f}, 8, 1.6f, 0.35f, 0.25f, angles, eBand::Wings);
    }
    g.AddBone("nektar", head, {0.0f, 5.6f, 0.0f});
    if (!swap)
    {
        // Closed, resting (1 s), wide open as the nectar comes (3.3 s), resting again.
        auto pose = [&](float petals, float sway, float rise) {
            std::vector<cBoneKey> keys = BloomKeys(g, head, angles, petals, rise);
            keys[size_t(stem)].rotation = {sway, 0.0f, sway * 0.5f};
            return keys;
        };
        cBugAnimation& a = m.bloom;
        a.slotName = "bloom";
        AddPose(a, 0.0f, pose(-55.0f, 0.0f, -0.3f));
        AddPose(a, 1.0f, pose(-20.0f, 3.0f, 0.0f));
        AddPose(a, 2.2f, pose(5.0f, -4.0f, 0.2f));
        AddPose(a, 3.3f, pose(15.0f, 2.0f, 0.35f));
        AddPose(a, 4.0f, pose(0.0f, -2.0f, 0.15f));
        AddPose(a, 4.6f, pose(-20.0f, 3.0f, 0.0f));
    }
    return m;
}

// The bellflower: a taller, curved stem and a violet cup of five petals.
cFlowerModel FlowerB()
{
    cFlowerModel m;
    m.name = "Props/flower_b";
    m.animated = true;
    const uint32_t colours[5] = {0xFF5AA03C, 0xFFC8A0F0, 0xFF447E2E, 0xFFF8E060, 0xFF8A58D0};
    std::copy(std::begin(colours), std::end(colours), m.colours);
    cBugGeometry& g = m.geometry;
    const int stem = g.AddBone("stem", -1, {0.0f, 0.0f, 0.0f});
    const int head = g.AddBone("head", stem, {0.3f, 6.0f, 0.0f});
    g.AddLimb(stem, {0.0f, 0.0f, 0.0f}, {0.15f, 3.0f, 0.0f}, 0.2f, 0.15f, eBand::Legs);
    g.AddLimb(stem, {0.15f, 3.0f, 0.0f}, {0.3f, 6.0f, 0.0f}, 0.15f, 0.1f, eBand::Legs);
    AddLeaves(g, stem, 1.0f);
    AddLeaves(g, stem, 2.6f);
    g.AddEllipsoid(head, {0.3f, 6.05f, 0.0f}, {0.35f, 0.25f, 0.35f}, eBand::Eyes, 4, 6);
    std::vector<float> angles;
    AddPetals(g, head, {0.3f, 6.0f, 0.0f}, 5, 1.3f, 0.5f, 0.9f, angles, eBand::Wings);
    g.AddBone("nektar", head, {0.3f, 6.5f, 0.0f});
    auto pose = [&](float petals, float nod, float rise) {
        std::vector<cBoneKey> keys = BloomKeys(g, head, angles, petals, rise);
        keys[size_t(stem)].rotation = {0.0f, 0.0f, nod};
        return keys;
    };
    cBugAnimation& a = m.bloom;
    a.slotName = "bloom";
    AddPose(a, 0.0f, pose(-35.0f, 6.0f, -0.2f));
    AddPose(a, 1.0f, pose(-15.0f, 3.0f, 0.0f));
    AddPose(a, 2.4f, pose(10.0f, -3.0f, 0.25f));
    AddPose(a, 3.4f, pose(20.0f, -1.0f, 0.3f));
    AddPose(a, 4.1f, pose(5.0f, 2.0f, 0.1f));
    AddPose(a, 4.7f, pose(-15.0f, 3.0f, 0.0f));
    return m;
}

// The cactus: a ribbed column with two arms; in bloom a red blossom opens on its crown.
cFlowerModel CactusA(bool swap)
{
    cFlowerModel m;
    m.name = swap ? "Props/cactus_a_swap" : "Props/cactus_a";
    m.animated = !swap;
    const uint32_t colours[5] = {0xFF3E8A4A, 0xFFF8D070, 0xFF2E6A3A, 0xFFF8E8B0, 0xFFE04848};
    std::copy(std::begin(colours), std::end(colours), m.colours);
    cBugGeometry& g = m.geometry;
    const int body = g.AddBone("body", -1, {0.0f, 0.0f, 0.0f});
    g.AddEllipsoid(body, {0.0f, 5.5f, 0.0f}, {2.0f, 5.5f, 2.0f}, eBand::Body, 8, 8, 1);
    const int left = g.AddBone("arm_l", body, {1.8f, 5.0f, 0.0f});
    const int right = g.AddBone("arm_r", body, {-1.8f, 6.5f, 0.0f});
    g.AddLimb(left, {1.8f, 5.0f, 0.0f}, {3.6f, 5.6f, 0.0f}, 0.8f, 0.75f, eBand::Legs);
    g.AddLimb(left, {3.6f, 5.6f, 0.0f}, {3.8f, 8.2f, 0.0f}, 0.75f, 0.6f, eBand::Legs);
    g.AddLimb(right, {-1.8f, 6.5f, 0.0f}, {-3.3f, 7.0f, 0.0f}, 0.7f, 0.65f, eBand::Legs);
    g.AddLimb(right, {-3.3f, 7.0f, 0.0f}, {-3.5f, 9.0f, 0.0f}, 0.65f, 0.5f, eBand::Legs);
    const int crown = g.AddBone("crown", body, {0.0f, 11.0f, 0.0f});
    std::vector<float> angles;
    if (!swap)
    {
        g.AddEllipsoid(crown, {0.0f, 11.0f, 0.0f}, {0.5f, 0.3f, 0.5f}, eBand::Eyes, 4, 6);
        AddPetals(g, crown, {0.0f, 11.0f, 0.0f}, 6, 1.4f, 0.45f, 0.5f, angles, eBand::Wings);
    }
    g.AddBone("nektar", crown, {0.0f, 11.6f, 0.0f});
    if (!swap)
    {
        auto pose = [&](float petals, float arms, float rise) {
            std::vector<cBoneKey> keys = BloomKeys(g, crown, angles, petals, rise);
            keys[size_t(left)].rotation = {0.0f, 0.0f, arms};
            keys[size_t(right)].rotation = {0.0f, 0.0f, -arms};
            return keys;
        };
        cBugAnimation& a = m.bloom;
        a.slotName = "bloom";
        AddPose(a, 0.0f, pose(-60.0f, 0.0f, -0.4f));
        AddPose(a, 1.0f, pose(-30.0f, 2.0f, 0.0f));
        AddPose(a, 2.0f, pose(0.0f, 6.0f, 0.2f));
        AddPose(a, 2.8f, pose(15.0f, 8.0f, 0.3f));
        AddPose(a, 3.5f, pose(0.0f, 4.0f, 0.15f));
        AddPose(a, 4.2f, pose(-30.0f, 2.0f, 0.0f));
    }
    return m;
}
}  // namespace

std::vector<cFlowerModel> FlowerModels()
{
    return {FlowerA(false), FlowerA(true), FlowerB(), CactusA(false), CactusA(true)};
}

float FlowerNectarMoment(const std::string& name)
{
    if (name == "Props/flower_a")
    {
        return 3.3f;
    }
    if (name == "Props/flower_b")
    {
        return 3.4f;
    }
    return name == "Props/cactus_a" ? 2.8f : -1.0f;
}

// From the underside (left) to a sunlit edge (right).
cCanvas PaintFlowerSkin(const cFlowerModel& model)
{
    return cBandSkin::Paint(model.colours, {0.4f, 0.6f, 1.3f, 0.85f, 0xFFFFFFF0});
}
