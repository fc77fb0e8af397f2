#pragma once
// A flat, single-coloured polygon in the plane z = 0: the corner points are set in order and
// the outline is triangulated by ear clipping when the shape is rebuilt. The ear test is
// convexity alone, exact for convex outlines; any outline of n points yields n - 2 triangles.
// Panels fill their backgrounds with shapes. Settings take effect once the model is marked;
// a marked shape is triangulated again at every transform update.
#include "engine/graphics/cModel.h"
#include "source/base/cArray.h"
#include "source/base/cVector.h"

class cShape : public cModel
{
public:
    cShape();
    ~cShape() override;

    void Rebuild() override;

    // 16-bit indices reach no further; indices past it are ignored.
    static constexpr int kMaxPoints = 65536;

    // Grows the outline with points at the origin up to index; not marked.
    void SetPoint(int index, float x, float y, float z);
    void ClearPoints() { points.SetCount(0); }
    int GetPointCount() const { return points.GetCount(); }
    const cVector& GetPoint(int index) const { return points[index]; }
    void SetFillColor(uint32_t argb) { fillColor = argb; }
    uint32_t GetFillColor() const { return fillColor; }

protected:
    uint32_t fillColor = 0xFFFFFFFF;
    cArray<cVector> points;
    cArray<int32_t> earList;  // empty between rebuilds
};
