#pragma once
// Writes a bug's geometry and animations in the engine's text forms: the model ".q3dt" (bones
// with their neutral positions relative to their parents, then one skinned mesh, flat shaded,
// textured with the bug's skin, each vertex weighted 1 to its bone) and the animation ".qant"
// ("*LOCALPOS" and "*LOCALROT" lines per bone and key; frames at 15 per second). CR LF lines,
// numbers with at most four decimals, so the same plan gives the same bytes.
#include <string>

#include "tools/modelbake/BugAnimator.h"
#include "tools/modelbake/BugGeometry.h"

class cModelText
{
public:
    static std::string Model(const cBugGeometry& geometry, const std::string& skinTexture);
    static std::string Animation(const cBugGeometry& geometry, const cBugAnimation& animation);
    // The skin's texture coordinate of a face: its colour band and its shade, lit from above
    // and in front (the bugs turn about the up axis only, so the light stays where it was).
    static void FaceUv(const cSkinTriangle& triangle, float& u, float& v);
    // A number as the model texts write it: at most four decimals, no trailing zeros, and
    // "-0" written "0"; and a vector as three such numbers.
    static std::string Number(float value);
    static std::string Row(cVec3 v);
    static constexpr int kSkinWidth = 32;
    static constexpr int kBandHeight = 12;
    static constexpr int kSkinHeight = 64;
};
