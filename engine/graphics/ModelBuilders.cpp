#include "engine/graphics/ModelBuilders.h"

#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cModel.h"
#include "source/base/FloatMath.h"
#include "source/base/cMatrix.h"
#include "source/base/cVector.h"

namespace
{
constexpr int64_t kMaxVertices = 65536;  // what 16-bit indices can number

// The model in the format with no geometry; false, for the builder to return.
bool Refuse(cModel& model, int format)
{
    model.SetVertexFormat(format);
    model.SetIndexFormat(kIndex16);
    model.EnsureSubsets(1);
    model.SetVertexCount(0, false);
    model.SetSubsetIndexCount(0, 0, false);
    return false;
}

// Storage for exactly the counts (vertices at most kMaxVertices) in the format, or an empty
// model and false.
bool Reserve(cModel& model, int format, int vertices, int64_t indices)
{
    model.SetVertexFormat(format);
    model.SetIndexFormat(kIndex16);
    model.EnsureSubsets(1);
    model.SetVertexCount(vertices, true);
    model.SetSubsetIndexCount(0, int(indices), true);
    if (model.GetVertexCount() != vertices || model.GetSubsetIndexCount(0) != indices ||
        model.GetVertexData() == nullptr || (indices > 0 && model.GetSubsetIndexData(0) == nullptr))
    {
        return Refuse(model, format);
    }
    return true;
}
}  // namespace

bool BuildSphere(cModel& model, float radius, int slices, int rings, uint32_t color)
{
    // Counted in 64 bits: the largest slice and ring counts overflowed an int here.
    if (slices < 1 || rings < 1 || (int64_t(rings) + 1) * (int64_t(slices) + 1) > kMaxVertices)
    {
        return Refuse(model, kVertexNormalColorUv);
    }
    const int perRing = slices + 1;
    if (!Reserve(model, kVertexNormalColorUv, (rings + 1) * perRing, int64_t(6) * rings * slices))
    {
        return false;
    }
    auto* vertices = reinterpret_cast<cNormalColorUvVertex*>(model.GetVertexData());
    const cVector pole{0.0f, 0.0f, radius};
    for (int i = 0; i <= rings; ++i)
    {
        for (int j = 0; j <= slices; ++j)
        {
            cMatrix turn;
            turn.RotateX(float(i) * kPi / float(rings));
            turn.Roll(float(j) * 2.0f * kPi / float(slices));  // turn = Rx x Rz
            const cVector position = TransformPoint(pole, turn);
            const cVector normal = Normalized(position);
            vertices[i * perRing + j] = {position.x, position.y, position.z, normal.x, normal.y, normal.z, color,
                                         float(j) / float(slices), float(i) / float(rings)};
        }
    }
    auto* indices = reinterpret_cast<uint16_t*>(model.GetSubsetIndexData(0));
    for (int i = 0; i < rings; ++i)
    {
        for (int j = 0; j < slices; ++j)
        {
            const int a = i * perRing + j;
            const int b = a + perRing;
            const uint16_t quad[6] = {uint16_t(a), uint16_t(b), uint16_t(a + 1),
                                      uint16_t(b + 1), uint16_t(a + 1), uint16_t(b)};
            for (uint16_t index : quad)
            {
                *indices++ = index;
            }
        }
    }
    return true;
}

bool BuildSegment(cModel& model, float x0, float y0, float /*z0*/, float x1, float y1, float /*z1*/,
                  uint32_t startColor, uint32_t endColor, float halfWidth)
{
    if (!Reserve(model, kVertexColorUv, 4, 6))
    {
        return false;
    }
    const cVector side = Normalized(cVector{-(y1 - y0), x1 - x0, 0.0f}) * halfWidth;
    auto* vertices = reinterpret_cast<cColorUvVertex*>(model.GetVertexData());
    vertices[0] = {x0 + side.x, y0 + side.y, 0.0f, startColor, 0.0f, 0.0f};
    vertices[1] = {x1 + side.x, y1 + side.y, 0.0f, endColor, 0.0f, 0.0f};
    vertices[2] = {x0 - side.x, y0 - side.y, 0.0f, startColor, 0.0f, 0.0f};
    vertices[3] = {x1 - side.x, y1 - side.y, 0.0f, endColor, 0.0f, 0.0f};
    const uint16_t order[6] = {0, 1, 2, 3, 2, 1};
    auto* indices = reinterpret_cast<uint16_t*>(model.GetSubsetIndexData(0));
    for (int i = 0; i < 6; ++i)
    {
        indices[i] = order[i];
    }
    return true;
}

bool BuildTube(cModel& model, int segments, float radius, float x0, float y0, float z0, float x1, float y1, float z1,
               uint32_t color, bool flipU)
{
    if (segments < 1 || 2 * (int64_t(segments) + 1) > kMaxVertices)
    {
        return Refuse(model, kVertexNormalColorUv);
    }
    if (!Reserve(model, kVertexNormalColorUv, 2 * (segments + 1), int64_t(6) * segments))
    {
        return false;
    }
    cVector axis = Normalized(cVector{x0 - x1, y0 - y1, 0.0f});
    cVector spoke{0.0f, 0.0f, radius};
    // Mended: a line along z has no direction in the xy plane, and turning about a zero axis
    // left every offset at the same point; its ring turns about z from the x axis instead.
    if (axis.IsZero())
    {
        axis = cVector{0.0f, 0.0f, 1.0f};
        spoke = cVector{radius, 0.0f, 0.0f};
    }
    const cVector start{x0, y0, z0};
    const cVector end{x1, y1, z1};
    auto* vertices = reinterpret_cast<cNormalColorUvVertex*>(model.GetVertexData());
    for (int j = 0; j <= segments; ++j)
    {
        const float half = (2.0f * kPi / float(segments) * float(j)) / 2.0f;
        const float quaternion[4] = {Cos(half), axis.x * Sin(half), axis.y * Sin(half), axis.z * Sin(half)};
        float rotation[9];
        QuaternionToMatrix(quaternion, rotation);
        const cVector offset{spoke.x * rotation[0] + spoke.y * rotation[3] + spoke.z * rotation[6],
                             spoke.x * rotation[1] + spoke.y * rotation[4] + spoke.z * rotation[7],
                             spoke.x * rotation[2] + spoke.y * rotation[5] + spoke.z * rotation[8]};
        const cVector normal = Normalized(offset);
        const float u = flipU ? -float(j) / float(segments) : float(j) / float(segments);
        const cVector a = start + offset;
        const cVector b = end + offset;
        vertices[2 * j] = {a.x, a.y, a.z, normal.x, normal.y, normal.z, color, u, 0.0f};
        vertices[2 * j + 1] = {b.x, b.y, b.z, normal.x, normal.y, normal.z, color, u, 1.0f};
    }
    auto* indices = reinterpret_cast<uint16_t*>(model.GetSubsetIndexData(0));
    for (int j = 0; j < segments; ++j)
    {
        const int k = 2 * j;
        const uint16_t pair[6] = {uint16_t(k), uint16_t(k + 1), uint16_t(k + 2),
                                  uint16_t(k + 1), uint16_t(k + 3), uint16_t(k + 2)};
        for (uint16_t index : pair)
        {
            *indices++ = index;
        }
    }
    return true;
}
