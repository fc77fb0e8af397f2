#pragma once
// A flat ribbon along a polyline: each point gets a row of vertices across the path, so that
// coloured bands of given widths run along one or both sides, with mitred corners. A band's
// colour blends from its inner edge to its outer edge and is multiplied by a per-point colour,
// which ApplyLighting can compute from a light direction for a bevelled look. Open or closed;
// colours flow from point to point or change per segment. Panels draw their borders with it.
// None of the setters marks the model; a marked line is rebuilt at every transform update.
#include "engine/graphics/cModel.h"
#include "source/base/cArray.h"
#include "source/base/cVector.h"

#include <type_traits>

struct cLineBand
{
    float width;     // model units
    uint32_t color;  // ARGB at the band's outer edge
};
static_assert(std::is_trivially_copyable_v<cLineBand>);

class cLine : public cModel
{
public:
    // Runs Rebuild once (nothing to build yet).
    cLine();
    ~cLine() override;

    void Rebuild() override;

    // Indices past it are ignored.
    static constexpr int kMaxPoints = 65536;
    // Up to this many vertices subset 0 has 16-bit indices; a longer ribbon gets 32-bit ones.
    static constexpr int kMaxShortIndexVertices = 65536;

    // Grows the points (at the origin) and point colours (white) up to index; the point's
    // colour becomes white.
    void SetPoint(int index, float x, float y, float z);
    void SetPointColor(int index, uint32_t argb);
    // The first right band, made when there is none.
    void SetBand(float width, uint32_t argb);
    void AddRightBand(float width, uint32_t argb);
    void AddLeftBand(float width, uint32_t argb);
    void SetCenterColor(uint32_t argb) { centerColor = argb; }
    void SetClosed(bool on) { closed = on; }
    void SetFlatSegments(bool on) { flatSegments = on; }
    // The points go; their colours stay.
    void ClearPoints() { points.SetCount(0); }
    void ClearBands();
    // Point colours become grey levels from the light direction on each segment's side
    // normal, tilted by tilt out of the plane; flip turns the normals round.
    void ApplyLighting(float tilt, float lightX, float lightY, float lightZ, bool flip);
    // Per channel a x b / 256, the remainder dropped.
    static uint32_t ModulateColor(uint32_t a, uint32_t b);

    int GetPointCount() const { return points.GetCount(); }
    const cVector& GetPoint(int index) const { return points[index]; }
    uint32_t GetPointColor(int index) const { return pointColors[index]; }
    int GetPointColorCount() const { return pointColors.GetCount(); }
    uint32_t GetCenterColor() const { return centerColor; }
    bool IsClosed() const { return closed; }
    bool HasFlatSegments() const { return flatSegments; }

protected:
    // Vector across the path at point i whose length keeps band widths constant across each
    // segment (mitred corners).
    void GetSide(int index, float& sideX, float& sideY) const;
    uint32_t ColorOfPoint(int index) const;

    uint32_t centerColor = 0x80000000;
    cArray<cLineBand> rightBands;
    cArray<cLineBand> leftBands;
    cArray<cVector> points;
    cArray<uint32_t> pointColors;
    bool closed = false;
    bool flatSegments = false;
};
