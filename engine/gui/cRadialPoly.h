#pragma once
// A model of concentric rings of points around a centre: ring 0 is the centre
// itself, each further ring lies at a growing radius and turning angle with a
// colour of its own, and the band between two rings is filled with triangles,
// so colours blend from ring to ring. Evenly spaced points draw discs, stars
// and soft glows; per-point offset vectors draw any outline (an arrowhead),
// scaled by the ring radius. The mouse pointer and the editor's markers use it.
// None of the setters marks the model for rebuilding; the owner does.
#include "engine/graphics/cModel.h"
#include "source/base/cArray.h"
#include "source/base/cVector.h"

#include <cstdint>
#include <type_traits>

struct cRadialRing
{
    float radiusStep;  // added to the radius of the ring inside
    float angleStep;   // radians, added to the turn of the ring inside
    uint32_t color;    // ARGB
};
static_assert(std::is_trivially_copyable_v<cRadialRing>);

class cRadialPoly : public cModel
{
public:
    // Rings and points beyond these would pass 16-bit indices or exhaust memory.
    static constexpr int kMaxRings = 4096;
    static constexpr int kMaxVertices = 65536;

    // Three points per ring, no rings, centre 0x80000000; rebuilt at once.
    cRadialPoly();
    ~cRadialPoly() override;

    // (rings + 1) x points vertices, rings x points x 6 indices; the rebuild flag is cleared.
    void Rebuild() override;

    // With offsets in use, they are reset to the new count.
    void SetPointsPerRing(int count);
    int GetPointsPerRing() const { return pointsPerRing; }
    // Grows the ring list with zeroed rings up to index; negative indices are ignored.
    void SetRing(int index, float radiusStep, float angleStep, uint32_t argb);
    // Exactly one (0, 0, 0) offset per point.
    void ResetPointOffsets();
    // Turns offsets on (reset the first time); index below the point count.
    void SetPointOffset(int index, const cVector& offset);
    bool UsesOffsets() const { return useOffsets; }
    void SetCenterColor(uint32_t argb) { centerColor = argb; }
    uint32_t GetCenterColor() const { return centerColor; }
    cArray<cRadialRing>& GetRings() { return rings; }
    const cArray<cVector>& GetOffsets() const { return offsets; }

private:
    int32_t pointsPerRing = 3;
    bool useOffsets = false;
    uint32_t centerColor = 0x80000000;
    // Discs, glows and arrows use two or three rings: they stay in the shape itself.
    cInlineArray<cRadialRing, 3> rings;
    cArray<cVector> offsets;
};
