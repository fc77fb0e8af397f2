/*
 * Turns a list of rings into a coloured triangle mesh. The setters record ring steps, colours and
 * point offsets; Rebuild adds the steps up from the centre outwards, writes one row of vertices
 * per ring and joins neighbouring rows with two triangles per point. The first SetPointOffset
 * replaces the even spacing with offsets. A new point count clears them, so set the count first.
 */
#include "engine/gui/cRadialPoly.h"

#include "source/base/cMatrix.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;
}

cRadialPoly::cRadialPoly()
{
    vertexFormat = kVertexColorUv;
    Rebuild();
}

cRadialPoly::~cRadialPoly()
{
    rings.Free();
    offsets.Free();
}

void cRadialPoly::SetPointsPerRing(int count)
{
    pointsPerRing = count;
    if (useOffsets)
    {
        ResetPointOffsets();
    }
}

void cRadialPoly::SetRing(int index, float radiusStep, float angleStep, uint32_t argb)
{
    if (index < 0 || index >= kMaxRings)
    {
        return;
    }
    while (rings.GetCount() <= index)
    {
        // Rings skipped over have zero steps and colour 0, so they lie on the ring inside them,
        // fully transparent.
        rings.Add(cRadialRing{0.0f, 0.0f, 0});
    }
    rings[index] = cRadialRing{radiusStep, angleStep, argb};
}

void cRadialPoly::ResetPointOffsets()
{
    offsets.SetCount(0);
    // A count that Rebuild would refuse gets no offsets, so no list of that size is allocated.
    int count = pointsPerRing > 0 && pointsPerRing <= kMaxVertices ? pointsPerRing : 0;
    for (int i = 0; i < count; ++i)
    {
        offsets.Add(cVector{});
    }
}

// Points not given an offset stay at (0, 0, 0) and fall on the centre whatever the radius.
void cRadialPoly::SetPointOffset(int index, const cVector& offset)
{
    if (!useOffsets)
    {
        useOffsets = true;
        ResetPointOffsets();
    }
    if (index >= 0 && index < offsets.GetCount())
    {
        offsets[index] = offset;
    }
}

void cRadialPoly::Rebuild()
{
    vertexFormat = kVertexColorUv;
    indexFormat = kIndex16;  // the indices below are written as 16-bit values
    const int points = pointsPerRing;
    const int ringCount = rings.GetCount();
    // A ring of no points, or more vertices than 16-bit indices reach, builds nothing.
    if (points < 1 || int64_t(ringCount + 1) * points > kMaxVertices)
    {
        ReserveGeometry(0, 0, 0);
        rebuild = false;
        return;
    }
    ReserveGeometry((ringCount + 1) * points, 0, ringCount * points * 6);
    auto* vertices = reinterpret_cast<cColorUvVertex*>(vertexData);
    auto* indices = reinterpret_cast<uint16_t*>(GetSubsetIndexData(0));
    if (vertices == nullptr || (ringCount > 0 && indices == nullptr))
    {
        // The flag is cleared on failure too, so the build is not tried again until the model is
        // marked.
        rebuild = false;
        return;
    }
    // The centre is stored once per point, so row 0 is laid out like the other rows and one index
    // formula serves every band.
    for (int j = 0; j < points; ++j)
    {
        vertices[j] = cColorUvVertex{0.0f, 0.0f, 0.0f, centerColor, 0.0f, 0.0f};
    }
    // Half a turn takes (0, radius) to (0, -radius), the top when y runs down. With yDown off the
    // sign is flipped below, so the first point is at the top there too.
    float angle = kPi;
    float radius = 0.0f;
    for (int k = 0; k < ringCount; ++k)
    {
        angle += rings[k].angleStep;
        radius += rings[k].radiusStep;
        for (int j = 0; j < points; ++j)
        {
            cVector point;
            float turn = angle;
            if (useOffsets)
            {
                cVector offset = j < offsets.GetCount() ? offsets[j] : cVector{};
                point = offset * radius;
            }
            else
            {
                point = cVector{0.0f, radius, 0.0f};
                turn += 2.0f * kPi * float(j) / float(points);
            }
            cMatrix rotation;
            rotation.RotateZ(turn);
            cVector turned = TransformVector(point, rotation);
            vertices[(k + 1) * points + j] =
                cColorUvVertex{turned.x, yDown ? turned.y : -turned.y, turned.z, rings[k].color, 0.0f, 0.0f};

            // With 4 points, k = 0 and j = 3, outer is 4, inner is 0 and next wraps to 0: the
            // triangles are 7, 4, 3 and 4, 0, 3, written from index 18.
            const int outer = (k + 1) * points;
            const int inner = k * points;
            const int next = (j + 1) % points;
            uint16_t* quad = indices + 6 * (k * points + j);
            quad[0] = uint16_t(outer + j);
            quad[1] = uint16_t(outer + next);
            quad[2] = uint16_t(inner + j);
            quad[3] = uint16_t(outer + next);
            quad[4] = uint16_t(inner + next);
            quad[5] = uint16_t(inner + j);
        }
    }
    rebuild = false;
}
