/*
 * Turns geometry and key poses into text, line by line, for the engine's loader. Model writes the
 * bones and then one mesh whose vertex, normal, texture coordinate and weight sections walk the
 * triangles in the same order, so their n-th rows belong together by position alone. Animation
 * writes each bone's keys on top of the same rest position that Model gave the bone.
 */
#include "tools/modelbake/cModelText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
void Line(std::string& out, const std::string& text) { out += text + "\r\n"; }

std::string ParentName(const cBugGeometry& geometry, int parent)
{
    return parent < 0 ? "Scene_Root" : geometry.Bones()[size_t(parent)].name;
}

// The geometry holds bone positions in model space, so the parent's is taken off: a bone at height
// 5.1 under a parent at 5 gives 0.1. A root bone (parent below 0) keeps its position.
cVec3 LocalPosition(const cBugGeometry& geometry, const cBoneDef& bone)
{
    return bone.parent < 0 ? bone.position : bone.position - geometry.Bones()[size_t(bone.parent)].position;
}
}

std::string cModelText::Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", double(value));
    // Trailing zeros go; "-0" is written "0".
    size_t length = std::strlen(text);
    // The four decimals make the loop stop at the point, so zeros of the whole part survive:
    // "100.0000" becomes "100." and then "100". A tiny negative such as -0.00001 starts as
    // "-0.0000" and ends as "-0", hence the last check.
    while (length > 0 && text[length - 1] == '0')
    {
        --length;
    }
    if (length > 0 && text[length - 1] == '.')
    {
        --length;
    }
    std::string result(text, length);
    return result == "-0" ? "0" : result;
}

std::string cModelText::Row(cVec3 v) { return Number(v.x) + " " + Number(v.y) + " " + Number(v.z); }

void cModelText::FaceUv(const cSkinTriangle& triangle, float& u, float& v)
{
    const cVec3 normal = Normalised(Cross(triangle.corner[1] - triangle.corner[0], triangle.corner[2] - triangle.corner[0]));
    const cVec3 light = Normalised(cVec3{0.35f, 1.0f, 0.55f});
    // Maps the dot product from -1..1 to 0..1: 1 faces the light, 0.5 is side-on, 0 faces away.
    // The clamp catches rounding past the ends.
    const float shade = std::clamp(0.5f + 0.5f * Dot(normal, light), 0.0f, 1.0f);
    // Aims at texel centres, from 0.5/32 at shade 0 to 31.5/32 at shade 1, so the ends stay inside
    // the texture. v is the middle of the band, away from its neighbours: 6/64 for band 0, 18/64
    // for band 1.
    u = (0.5f + shade * float(kSkinWidth - 1)) / float(kSkinWidth);
    v = (float(int(triangle.band) * kBandHeight) + 0.5f * float(kBandHeight)) / float(kSkinHeight);
}

std::string cModelText::Model(const cBugGeometry& geometry, const std::string& skinTexture)
{
    std::string out;
    for (const cBoneDef& bone : geometry.Bones())
    {
        Line(out, "*BONE " + bone.name);
        Line(out, "*PARENT " + ParentName(geometry, bone.parent));
        Line(out, "*NEUTRALPOS " + Row(LocalPosition(geometry, bone)));
        Line(out, "*NEUTRALROT 0 0 0");
    }
    const auto& triangles = geometry.Triangles();
    Line(out, "*MESH Skin");
    Line(out, "*PARENT Scene_Root");
    // Faces share no vertices, because flat shading gives each its own normal and texture
    // coordinate. N triangles make 3N vertices, and the indices below simply count up.
    Line(out, "*VERTICES " + std::to_string(triangles.size() * 3));
    for (const cSkinTriangle& triangle : triangles)
    {
        for (const cVec3& corner : triangle.corner)
        {
            Line(out, Row(corner));
        }
    }
    Line(out, "*NORMALS");
    for (const cSkinTriangle& triangle : triangles)
    {
        const cVec3 normal =
            Normalised(Cross(triangle.corner[1] - triangle.corner[0], triangle.corner[2] - triangle.corner[0]));
        for (int corner = 0; corner < 3; ++corner)
        {
            Line(out, Row(normal));
        }
    }
    Line(out, "*UVS");
    for (const cSkinTriangle& triangle : triangles)
    {
        float u = 0.0f;
        float v = 0.0f;
        FaceUv(triangle, u, v);
        for (int corner = 0; corner < 3; ++corner)
        {
            // The loader turns v into 1 - v.
            Line(out, Number(u) + " " + Number(1.0f - v));
        }
    }
    Line(out, "*INDICES " + std::to_string(triangles.size()));
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        const size_t first = i * 3;
        Line(out, std::to_string(first) + " " + std::to_string(first + 1) + " " + std::to_string(first + 2));
    }
    Line(out, "*TEXTURE Textures/" + skinTexture + ".qtx");
    // Only bones that carry faces deform the skin.
    std::vector<int> deformers;
    for (size_t b = 0; b < geometry.Bones().size(); ++b)
    {
        if (std::any_of(triangles.begin(), triangles.end(), [&](const cSkinTriangle& t) { return t.bone == int(b); }))
        {
            deformers.push_back(int(b));
        }
    }
    Line(out, "*DEFORMERS");
    for (int bone : deformers)
    {
        Line(out, geometry.Bones()[size_t(bone)].name);
    }
    Line(out, "*WEIGHTS");
    for (const cSkinTriangle& triangle : triangles)
    {
        std::string row;
        for (size_t d = 0; d < deformers.size(); ++d)
        {
            // One column per deformer, in the order listed above: with deformers 0, 2 and 5, a
            // face on bone 2 gets "0 1 0" for each corner.
            row += (d > 0 ? " " : "") + std::string(deformers[d] == triangle.bone ? "1" : "0");
        }
        for (int corner = 0; corner < 3; ++corner)
        {
            Line(out, row);
        }
    }
    return out;
}

std::string cModelText::Animation(const cBugGeometry& geometry, const cBugAnimation& animation)
{
    std::string out;
    for (size_t b = 0; b < geometry.Bones().size(); ++b)
    {
        const cBoneDef& bone = geometry.Bones()[b];
        Line(out, "*BONE " + bone.name);
        const cVec3 rest = LocalPosition(geometry, bone);
        // Tracks are matched to bones by index, so the animation needs a track for every bone of
        // this geometry.
        for (const cBoneKey& key : animation.tracks[b])
        {
            // Key times are in seconds: 2 s is frame 30, and 0.1 s gives the fractional frame 1.5.
            const std::string frame = Number(key.time * 15.0f);
            Line(out, "*LOCALPOS " + frame + " " + Row(rest + key.offset));
            Line(out, "*LOCALROT " + frame + " " + Row(key.rotation));
        }
    }
    return out;
}
