#pragma once
// The pieces a procedural bug is made of, in the exporter's conventions of the engine's model
// text: +z is the bug's front, +y is up, x is across. A skeleton of named bones (each placed in
// model space; its neutral position is taken relative to its parent) and one flat-shaded mesh:
// every triangle has its own three vertices, one face normal and one texture coordinate, so
// each face shows one colour band of the skin at one shade (the low-poly look). Each vertex
// follows exactly one bone.
#include <cmath>
#include <string>
#include <vector>

struct cVec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline cVec3 operator+(cVec3 a, cVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline cVec3 operator-(cVec3 a, cVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline cVec3 operator*(cVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(cVec3 a, cVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline cVec3 Cross(cVec3 a, cVec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(cVec3 a) { return std::sqrt(Dot(a, a)); }
inline cVec3 Normalised(cVec3 a)
{
    const float length = Length(a);
    return length > 1e-6f ? a * (1.0f / length) : cVec3{0.0f, 1.0f, 0.0f};
}

// The colour bands of a bug's skin texture, one row each (see cBugSkin).
enum class eBand
{
    Body,
    Accent,
    Legs,
    Eyes,
    Wings,
    Count,
};

struct cBoneDef
{
    std::string name;
    int parent = -1;  // -1: the model's root ("Scene_Root")
    cVec3 position;   // model space, rest pose
};

struct cSkinTriangle
{
    cVec3 corner[3];  // counter-clockwise seen from outside
    eBand band = eBand::Body;
    int bone = 0;
};

class cBugGeometry
{
public:
    // Appends a bone; its index.
    int AddBone(const std::string& name, int parent, cVec3 position);
    int FindBone(const std::string& name) const;

    // A closed ellipsoid of rings x segments faces; stripes > 0 paints every other ring band
    // in the accent colour (the rings run along z).
    void AddEllipsoid(int bone, cVec3 centre, cVec3 radii, eBand band, int rings = 6, int segments = 8, int stripes = 0);
    // A tapered four-sided limb from a to b, capped at both ends.
    void AddLimb(int bone, cVec3 a, cVec3 b, float radiusA, float radiusB, eBand band);
    // A flat two-sided blade: a fan around the root through the outline points.
    void AddBlade(int bone, cVec3 root, const std::vector<cVec3>& outline, eBand band);
    void AddTriangle(int bone, cVec3 a, cVec3 b, cVec3 c, eBand band);
    // The triangle turned so that its front faces away from a point inside the piece.
    void AddOutward(int bone, cVec3 inside, cVec3 a, cVec3 b, cVec3 c, eBand band);

    const std::vector<cBoneDef>& Bones() const { return bones; }
    const std::vector<cSkinTriangle>& Triangles() const { return triangles; }

private:
    std::vector<cBoneDef> bones;
    std::vector<cSkinTriangle> triangles;
};
