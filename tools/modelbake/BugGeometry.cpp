/*
 * Turns simple solids into a model's triangle list, kept beside its bones. Ellipsoids and limbs
 * compute corner points and hand them to AddOutward, which settles the winding; blades skip it
 * because a flat sheet has no inside. Both routes end in AddTriangle, the one place that stores a
 * triangle. Bone indices are stored unchecked.
 */
#include "tools/modelbake/BugGeometry.h"

#include <utility>

namespace
{
constexpr float kPi = 3.14159265f;
}

int cBugGeometry::AddBone(const std::string& name, int parent, cVec3 position)
{
    bones.push_back({name, parent, position});
    return int(bones.size()) - 1;
}

int cBugGeometry::FindBone(const std::string& name) const
{
    // The first match wins on duplicate names. The -1 for no match is also the parent value of a
    // root bone, so check the result before passing it to AddBone.
    for (size_t i = 0; i < bones.size(); ++i)
    {
        if (bones[i].name == name)
        {
            return int(i);
        }
    }
    return -1;
}

void cBugGeometry::AddTriangle(int bone, cVec3 a, cVec3 b, cVec3 c, eBand band)
{
    // Slivers give no face normal and draw nothing.
    if (Length(Cross(b - a, c - a)) < 1e-6f)
    {
        return;
    }
    triangles.push_back({{a, b, c}, band, bone});
}

void cBugGeometry::AddOutward(int bone, cVec3 inside, cVec3 a, cVec3 b, cVec3 c, eBand band)
{
    // Compares the face normal with the direction from inside to the triangle's centroid; swapping
    // two corners reverses the normal. If inside lies in the triangle's plane the product is zero
    // and the given order stays.
    if (Dot(Cross(b - a, c - a), (a + b + c) * (1.0f / 3.0f) - inside) < 0.0f)
    {
        std::swap(b, c);
    }
    AddTriangle(bone, a, b, c, band);
}

void cBugGeometry::AddEllipsoid(int bone, cVec3 centre, cVec3 radii, eBand band, int rings, int segments, int stripes)
{
    // Ring r at polar angle r / rings * pi from the front (+z) to the back (-z).
    auto point = [&](int ring, int segment) {
        const float polar = float(ring) / float(rings) * kPi;
        const float around = float(segment) / float(segments) * 2.0f * kPi;
        const float s = std::sin(polar);
        return cVec3{centre.x + radii.x * s * std::cos(around), centre.y + radii.y * s * std::sin(around),
                     centre.z + radii.z * std::cos(polar)};
    };
    for (int ring = 0; ring < rings; ++ring)
    {
        // With 6 rings and 2 stripes, rings from 2 on qualify and the odd ones, 3 and 5, take the
        // accent.
        const eBand ringBand = stripes > 0 && ring >= rings - 2 * stripes && ring % 2 == 1 ? eBand::Accent : band;
        for (int segment = 0; segment < segments; ++segment)
        {
            // At ring 0, a and b are the same pole point, so the second triangle has no area and
            // AddTriangle drops it.
            const cVec3 a = point(ring, segment);
            const cVec3 b = point(ring, segment + 1);
            const cVec3 c = point(ring + 1, segment);
            const cVec3 d = point(ring + 1, segment + 1);
            // Seen from outside the rings advance backwards and the segments turn from +x to +y.
            AddOutward(bone, centre, a, c, d, ringBand);
            AddOutward(bone, centre, a, d, b, ringBand);
        }
    }
}

void cBugGeometry::AddLimb(int bone, cVec3 a, cVec3 b, float radiusA, float radiusB, eBand band)
{
    const cVec3 axis = Normalised(b - a);
    // The helper must not be parallel to the axis, or the cross product vanishes; a near-vertical
    // limb therefore uses x instead of y.
    const cVec3 helper = std::fabs(axis.y) < 0.9f ? cVec3{0.0f, 1.0f, 0.0f} : cVec3{1.0f, 0.0f, 0.0f};
    const cVec3 side = Normalised(Cross(axis, helper));
    const cVec3 other = Cross(side, axis);
    cVec3 ringA[4];
    cVec3 ringB[4];
    for (int i = 0; i < 4; ++i)
    {
        // Corners sit at 45, 135, 225 and 315 degrees, so the radius reaches the corners, not the
        // flat sides.
        const float angle = float(i) * 0.5f * kPi + 0.25f * kPi;
        const cVec3 offset = side * std::cos(angle) + other * std::sin(angle);
        ringA[i] = a + offset * radiusA;
        ringB[i] = b + offset * radiusB;
    }
    const cVec3 middle = (a + b) * 0.5f;
    for (int i = 0; i < 4; ++i)
    {
        const int j = (i + 1) % 4;
        AddOutward(bone, middle, ringA[i], ringA[j], ringB[j], band);
        AddOutward(bone, middle, ringA[i], ringB[j], ringB[i], band);
    }
    AddOutward(bone, middle, ringA[0], ringA[2], ringA[1], band);
    AddOutward(bone, middle, ringA[0], ringA[3], ringA[2], band);
    AddOutward(bone, middle, ringB[0], ringB[1], ringB[2], band);
    AddOutward(bone, middle, ringB[0], ringB[2], ringB[3], band);
}

void cBugGeometry::AddBlade(int bone, cVec3 root, const std::vector<cVec3>& outline, eBand band)
{
    // Writing i + 1 < size keeps an empty outline from wrapping the unsigned count; 4 points give
    // 3 spans and up to 6 triangles.
    for (size_t i = 0; i + 1 < outline.size(); ++i)
    {
        AddTriangle(bone, root, outline[i], outline[i + 1], band);
        AddTriangle(bone, root, outline[i + 1], outline[i], band);
    }
}
