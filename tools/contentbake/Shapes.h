#pragma once
// Signed distances of the shapes the art is built from, in pixels (negative
// inside). Combine with std::min (union), std::max (intersection) and
// std::max(a, -b) (a without b).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Shapes
{
struct cPoint
{
    float x;
    float y;
};

inline float Circle(float x, float y, float cx, float cy, float radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

// A box of half sizes (hx, hy) around (cx, cy) with corners rounded by radius.
inline float RoundBox(float x, float y, float cx, float cy, float hx, float hy, float radius)
{
    const float qx = std::fabs(x - cx) - hx + radius;
    const float qy = std::fabs(y - cy) - hy + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

inline float Ellipse(float x, float y, float cx, float cy, float rx, float ry)
{
    // Scaled circle: exact on the axes, close enough elsewhere for art.
    const float dx = (x - cx) / rx;
    const float dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

inline float Segment(float x, float y, cPoint a, cPoint b, float halfWidth)
{
    const float px = x - a.x;
    const float py = y - a.y;
    const float bx = b.x - a.x;
    const float by = b.y - a.y;
    const float length2 = bx * bx + by * by;
    const float t = length2 > 0.0f ? std::clamp((px * bx + py * by) / length2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - bx * t, py - by * t) - halfWidth;
}

inline float Polygon(float x, float y, const std::vector<cPoint>& points)
{
    float best = 1e30f;
    bool inside = false;
    const size_t count = points.size();
    for (size_t i = 0, j = count - 1; i < count; j = i++)
    {
        const cPoint& a = points[i];
        const cPoint& b = points[j];
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float wx = x - a.x;
        const float wy = y - a.y;
        const float length2 = ex * ex + ey * ey;
        const float t = length2 > 0.0f ? std::clamp((wx * ex + wy * ey) / length2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
        {
            inside = !inside;
        }
    }
    return inside ? -best : best;
}

// A star of the given number of points, the first pointing up.
inline std::vector<cPoint> StarPoints(float cx, float cy, float outer, float inner, int points, float turn = 0.0f)
{
    std::vector<cPoint> corners;
    for (int i = 0; i < points * 2; ++i)
    {
        const float angle = turn - 1.5707963f + float(i) * 3.14159265f / float(points);
        const float radius = (i & 1) ? inner : outer;
        corners.push_back({cx + std::cos(angle) * radius, cy + std::sin(angle) * radius});
    }
    return corners;
}

// The outline (a ring of the given half width) of any shape.
inline float Outline(float distance, float halfWidth)
{
    return std::fabs(distance) - halfWidth;
}

inline float SmoothStep(float edge0, float edge1, float value)
{
    const float t = std::clamp((value - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
}
