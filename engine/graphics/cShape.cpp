#include "engine/graphics/cShape.h"

cShape::cShape()
{
    vertexFormat = kVertexColor;
}

cShape::~cShape()
{
    points.Free();
    earList.Free();
}

void cShape::SetPoint(int index, float x, float y, float z)
{
    if (index < 0 || index >= kMaxPoints)
    {
        return;
    }
    while (points.GetCount() <= index)
    {
        points.Add(cVector{});
    }
    points[index] = cVector{x, y, z};
}

// Leaves the rebuild flag set: a marked shape is triangulated again at every transform update.
void cShape::Rebuild()
{
    indexFormat = kIndex16;  // the indices below are written as 16-bit values
    vertexFormat = kVertexColor;
    EnsureSubsets(1);
    const int n = points.GetCount();
    if (n < 3)
    {
        vertexBytes = 0;
        subsets[0]->indexBytes = 0;
        return;
    }
    ReserveGeometry(n, 0, 3 * (n - 2));
    const int vertexCount = GetVertexCount();
    const int indexCount = GetSubsetIndexCount(0);
    auto* vertices = reinterpret_cast<cColorVertex*>(vertexData);
    for (int j = 0; j < vertexCount; ++j)
    {
        vertices[j] = cColorVertex{points[j].x, points[j].y, 0.0f, fillColor};
    }

    earList.SetCount(0);
    for (int j = 0; j < n; ++j)
    {
        earList.Add(j);
    }
    auto* indices = reinterpret_cast<uint16_t*>(subsets[0]->indexData);
    int written = 0;
    while (earList.GetCount() > 2)
    {
        const int m = earList.GetCount();
        int k = 0;
        int previous = 0;
        int next = 0;
        for (;; ++k)
        {
            next = k + 1 == m ? 0 : k + 1;
            previous = k == 0 ? m - 1 : k - 1;
            const cVector& P = points[earList[previous]];
            const cVector& C = points[earList[k]];
            const cVector& N = points[earList[next]];
            float cross = (N.y - C.y) * (P.x - C.x) - (P.y - C.y) * (N.x - C.x);
            // Convexity alone makes the ear; the last position is taken when none is convex.
            if (cross <= 0.0f || k + 1 == m)
            {
                break;
            }
        }
        const int triangle[3] = {earList[previous], earList[k], earList[next]};
        for (int corner : triangle)
        {
            if (written < indexCount)
            {
                indices[written++] = uint16_t(corner);
            }
        }
        earList.RemoveAt(k);
    }
    earList.Free();
}
