#include "engine/graphics/cLine.h"

#include <cmath>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFF;

cVector Direction(const cVector& from, const cVector& to)
{
    return Normalized(to - from);
}
}  // namespace

cLine::cLine()
{
    vertexFormat = kVertexColor;
    Rebuild();
}

cLine::~cLine()
{
    rightBands.Free();
    leftBands.Free();
    points.Free();
    pointColors.Free();
}

void cLine::SetPoint(int index, float x, float y, float z)
{
    if (index < 0 || index >= kMaxPoints)
    {
        return;
    }
    while (points.GetCount() <= index)
    {
        points.Add(cVector{});
    }
    while (pointColors.GetCount() <= index)
    {
        pointColors.Add(kWhite);
    }
    points[index] = cVector{x, y, z};
    pointColors[index] = kWhite;
}

void cLine::SetPointColor(int index, uint32_t argb)
{
    if (index < 0 || index >= kMaxPoints)
    {
        return;
    }
    while (pointColors.GetCount() <= index)
    {
        pointColors.Add(kWhite);
    }
    pointColors[index] = argb;
}

void cLine::SetBand(float width, uint32_t argb)
{
    if (rightBands.GetCount() == 0)
    {
        rightBands.Add(cLineBand{width, argb});
    }
    rightBands[0] = cLineBand{width, argb};
}

void cLine::AddRightBand(float width, uint32_t argb)
{
    rightBands.Add(cLineBand{width, argb});
}

void cLine::AddLeftBand(float width, uint32_t argb)
{
    leftBands.Add(cLineBand{width, argb});
}

void cLine::ClearBands()
{
    rightBands.SetCount(0);
    leftBands.SetCount(0);
}

uint32_t cLine::ModulateColor(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        uint32_t channel = ((a >> shift) & 0xFF) * ((b >> shift) & 0xFF) / 256;
        result |= channel << shift;
    }
    return result;
}

uint32_t cLine::ColorOfPoint(int index) const
{
    return index >= 0 && index < pointColors.GetCount() ? pointColors[index] : kWhite;
}

void cLine::GetSide(int index, float& sideX, float& sideY) const
{
    const int n = points.GetCount();
    const cVector& here = points[index];
    const bool first = index == 0;
    const bool last = index == n - 1;
    cVector incoming;
    cVector outgoing;
    if (!first)
    {
        incoming = Direction(points[index - 1], here);
    }
    else if (closed)
    {
        incoming = Direction(points[n - 1], here);
    }
    if (!last)
    {
        outgoing = Direction(here, points[index + 1]);
    }
    else if (closed)
    {
        outgoing = Direction(here, points[0]);
    }

    cVector bisector;
    cVector reference;
    if (!closed && first)
    {
        bisector = outgoing;
        reference = outgoing;
    }
    else if (!closed && last)
    {
        bisector = incoming;
        reference = incoming;
    }
    else
    {
        bisector = incoming + outgoing;
        reference = last ? incoming : outgoing;
    }

    cVector normal{-bisector.y, bisector.x, bisector.z};
    float length = cVector{bisector.x, -bisector.y, bisector.z}.Length();
    if (length != 0.0f)
    {
        normal *= 1.0f / length;
    }
    // Dividing by the normal's share across the segment keeps band widths constant (the mitre).
    float dot = normal.x * -reference.y + normal.y * reference.x + normal.z * reference.z;
    sideX = normal.x;
    sideY = normal.y;
    if (dot != 0.0f)
    {
        sideX /= dot;
        sideY /= dot;
    }
}

// Leaves the rebuild flag set: a marked line is rebuilt at every transform update.
void cLine::Rebuild()
{
    EnsureSubsets(1);
    const int n = points.GetCount();
    if (n < 2)
    {
        vertexBytes = 0;
        subsets[0]->indexBytes = 0;
        return;
    }
    vertexFormat = kVertexColor;
    const int L = leftBands.GetCount();
    const int R = rightBands.GetCount();
    const int W = L + R + 1;
    const int rowsPerPoint = flatSegments ? 2 : 1;
    const int segments = closed ? n : n - 1;
    // Mended: a ribbon with more vertices than 16-bit indices reach takes 32-bit ones, so its
    // far end no longer wraps round to vertices near the start.
    const int rowVertices = rowsPerPoint * n * W;
    indexFormat = rowVertices > kMaxShortIndexVertices ? kIndex32 : kIndex16;
    ReserveGeometry(rowVertices, 0, 6 * (L + R) * segments);

    // Band colours across a row, left edge to right edge, before the point colour.
    cArray<uint32_t> rowColors;
    float leftSum = 0.0f;
    for (const cLineBand& band : leftBands)
    {
        leftSum += band.width;
    }
    for (int j = 0; j < L; ++j)
    {
        rowColors.Add(leftBands[L - 1 - j].color);
    }
    rowColors.Add(centerColor);
    for (int k = 0; k < R; ++k)
    {
        rowColors.Add(rightBands[k].color);
    }

    const int vertexCount = GetVertexCount();
    auto* vertices = reinterpret_cast<cColorVertex*>(vertexData);
    auto put = [&](int number, float x, float y, uint32_t argb) {
        if (number < vertexCount)
        {
            vertices[number] = cColorVertex{x, y, 0.0f, argb};
        }
    };
    for (int i = 0; i < n; ++i)
    {
        float sideX = 0.0f;
        float sideY = 0.0f;
        GetSide(i, sideX, sideY);
        const cVector& P = points[i];
        // Mended: point 0's first flat row takes the last point's colour, not the last entry of
        // the colour list, which outlives points that were cleared.
        uint32_t firstRowColor = ColorOfPoint(i == 0 ? n - 1 : i - 1);
        uint32_t secondRowColor = ColorOfPoint(i);
        for (int row = 0; row < rowsPerPoint; ++row)
        {
            uint32_t pointColor = flatSegments && row == 0 ? firstRowColor : secondRowColor;
            int base = (i * rowsPerPoint + row) * W;
            float offset = -leftSum;
            for (int j = 0; j < L; ++j)
            {
                put(base + j, P.x - offset * sideX, P.y - offset * sideY, ModulateColor(rowColors[j], pointColor));
                offset += leftBands[L - 1 - j].width;
            }
            put(base + L, P.x, P.y, ModulateColor(centerColor, pointColor));
            for (int k = 0; k < R; ++k)
            {
                offset += rightBands[k].width;
                put(base + L + 1 + k, P.x - offset * sideX, P.y - offset * sideY,
                    ModulateColor(rowColors[L + 1 + k], pointColor));
            }
        }
    }
    rowColors.Free();

    const int indexCount = GetSubsetIndexCount(0);
    uint8_t* indices = subsets[0]->indexData;
    const bool wide = indexFormat == kIndex32;
    int written = 0;
    auto emit = [&](int row, int column) {
        if (written >= indexCount)
        {
            return;
        }
        const uint32_t number = uint32_t(row * W + column);
        if (wide)
        {
            reinterpret_cast<uint32_t*>(indices)[written++] = number;
        }
        else
        {
            reinterpret_cast<uint16_t*>(indices)[written++] = uint16_t(number);
        }
    };
    for (int a = 0; a + 1 < n; ++a)
    {
        int rowA = flatSegments ? 2 * a + 1 : a;
        int rowB = flatSegments ? 2 * (a + 1) : a + 1;
        for (int q = 0; q < L + R; ++q)
        {
            emit(rowB, q), emit(rowA, q), emit(rowA, q + 1);
            emit(rowA, q + 1), emit(rowB, q + 1), emit(rowB, q);
        }
    }
    if (closed)
    {
        int rowLast = flatSegments ? 2 * n - 1 : n - 1;
        for (int q = 0; q < L + R; ++q)
        {
            emit(0, q), emit(rowLast, q), emit(0, q + 1);
            emit(rowLast, q + 1), emit(0, q + 1), emit(rowLast, q);
        }
    }
}

void cLine::ApplyLighting(float tilt, float lightX, float lightY, float lightZ, bool flip)
{
    const cVector light = Normalized(cVector{lightX, lightY, lightZ});
    const int n = points.GetCount();
    for (int i = 0; i < n; ++i)
    {
        // The last point looks back to the first whether or not the line is closed.
        cVector tangent = (i + 1 < n ? points[i + 1] : points[0]) - points[i];
        if (flip)
        {
            tangent = -tangent;
        }
        cVector side{tangent.y, -tangent.x, 0.0f};
        side = Normalized(side);
        cVector normal = Normalized(cVector{side.x, side.y, tilt});
        float level = -Dot(light, normal) * 255.0f;
        uint32_t grey = level > 0.0f ? uint32_t(std::fmin(level, 255.0f)) : 0;
        SetPointColor(i, 0xFF000000 | (grey << 16) | (grey << 8) | grey);
    }
}
