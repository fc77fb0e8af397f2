#include "tools/contentbake/cMapTrail.h"

#include <algorithm>
#include <cmath>

using Shapes::cPoint;

namespace
{
constexpr float kPictureWidth = 1600.0f;
constexpr float kPictureHeight = 1200.0f;
// The menu places a button at MapX, MapY scaled as the map is at rest (1821 x 1024 shown
// 1200 high); the button is 128 wide.
constexpr float kRestScale = 1200.0f / 1024.0f;
constexpr float kShownWidth = 1821.0f * kRestScale;
constexpr float kHalfButton = 64.0f;
constexpr int kSamplesPerStop = 32;

struct cStop
{
    const char* mission;
    float mapX;
    float mapY;
};
// The level scripts' MapX and MapY, in story order.
constexpr cStop kStops[] = {
    {"level_01", 310, 820}, {"level_02", 470, 700}, {"level_03", 640, 760},
    {"level_04", 780, 620}, {"level_05", 900, 480}, {"level_06", 1060, 560},
    {"level_07", 1150, 380}, {"level_08", 980, 240}, {"finale_01", 1160, 150},
};

cPoint CatmullRom(cPoint a, cPoint b, cPoint c, cPoint d, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    auto blend = [&](float p0, float p1, float p2, float p3) {
        return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
    };
    return {blend(a.x, b.x, c.x, d.x), blend(a.y, b.y, c.y, d.y)};
}

// The trail as a fine polyline: in from beyond the lower left edge, through every stop, out
// beyond the upper right edge.
const std::vector<cPoint>& Polyline()
{
    static const std::vector<cPoint> line = [] {
        std::vector<cPoint> knots = {{-120.0f, 1090.0f}};
        for (const cStop& stop : kStops)
        {
            knots.push_back(cMapTrail::FromMapPosition(stop.mapX, stop.mapY));
        }
        knots.push_back({1720.0f, 150.0f});
        std::vector<cPoint> points;
        for (size_t i = 0; i + 1 < knots.size(); ++i)
        {
            const cPoint before = knots[i == 0 ? 0 : i - 1];
            const cPoint after = knots[std::min(i + 2, knots.size() - 1)];
            for (int s = 0; s < kSamplesPerStop; ++s)
            {
                points.push_back(CatmullRom(before, knots[i], knots[i + 1], after, float(s) / kSamplesPerStop));
            }
        }
        points.push_back(knots.back());
        return points;
    }();
    return line;
}
}  // namespace

const std::vector<std::string>& cMapTrail::Missions()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const cStop& stop : kStops)
        {
            list.push_back(stop.mission);
        }
        return list;
    }();
    return names;
}

cPoint cMapTrail::FromMapPosition(float mapX, float mapY)
{
    const float shownX = mapX * kRestScale + kHalfButton;
    const float shownY = mapY * kRestScale + kHalfButton;
    return {shownX * kPictureWidth / kShownWidth, shownY * kPictureHeight / 1200.0f};
}

float cMapTrail::Distance(float x, float y)
{
    const std::vector<cPoint>& line = Polyline();
    float nearest = 1e9f;
    for (size_t i = 0; i + 1 < line.size(); ++i)
    {
        nearest = std::min(nearest, Shapes::Segment(x, y, line[i], line[i + 1], 0.0f));
    }
    return nearest;
}

cMapTrail::cMapTrail(float cell)
    : cell(cell), columns(int(kPictureWidth / cell) + 2), rows(int(kPictureHeight / cell) + 2)
{
    samples.resize(size_t(columns) * size_t(rows));
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            samples[size_t(row) * size_t(columns) + size_t(column)] = Distance(float(column) * cell, float(row) * cell);
        }
    }
}

float cMapTrail::Near(float x, float y) const
{
    const float fx = std::clamp(x / cell, 0.0f, float(columns - 1) - 0.001f);
    const float fy = std::clamp(y / cell, 0.0f, float(rows - 1) - 0.001f);
    const int column = int(fx);
    const int row = int(fy);
    const float tx = fx - float(column);
    const float ty = fy - float(row);
    const float* top = &samples[size_t(row) * size_t(columns) + size_t(column)];
    const float* bottom = top + columns;
    const float upper = top[0] + (top[1] - top[0]) * tx;
    const float lower = bottom[0] + (bottom[1] - bottom[0]) * tx;
    return upper + (lower - upper) * ty;
}
