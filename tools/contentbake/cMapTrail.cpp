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
// The level scripts' MapX and MapY, in story order: five rows across the map, each run the
// other way from the one below, on columns 139 apart and rows about 170 apart, so that no two
// buttons touch; the row ends left free hold the challenges.
constexpr cStop kStops[] = {
    {"level_01", 310, 820}, {"level_02", 449, 820}, {"level_03", 588, 820}, {"level_04", 727, 820},
    {"level_05", 866, 820}, {"level_06", 1005, 820}, {"level_07", 1144, 820}, {"level_08", 1283, 820},
    {"level_09", 1422, 820}, {"level_10", 1283, 650}, {"level_11", 1144, 650}, {"level_12", 1005, 650},
    {"level_13", 866, 650}, {"level_14", 727, 650}, {"level_15", 588, 650}, {"level_16", 449, 650},
    {"level_17", 310, 650}, {"level_18", 449, 480}, {"level_19", 588, 480}, {"level_20", 727, 480},
    {"level_21", 866, 480}, {"level_22", 1005, 480}, {"level_23", 1144, 480}, {"level_24", 1283, 480},
    {"level_25", 1422, 480}, {"level_26", 1283, 310}, {"level_27", 1144, 310}, {"level_28", 1005, 310},
    {"level_29", 866, 310}, {"level_30", 727, 310}, {"level_31", 588, 310}, {"level_32", 449, 310},
    {"level_33", 310, 310}, {"level_34", 449, 150}, {"level_35", 588, 150}, {"level_36", 727, 150},
    {"level_37", 866, 150}, {"level_38", 1005, 150}, {"finale_01", 1144, 150},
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
// beyond the top edge.
const std::vector<cPoint>& Polyline()
{
    static const std::vector<cPoint> line = [] {
        std::vector<cPoint> knots = {{-120.0f, 1090.0f}};
        for (const cStop& stop : kStops)
        {
            knots.push_back(cMapTrail::FromMapPosition(stop.mapX, stop.mapY));
        }
        // Out over the top edge, clear of the challenge at the top row's end.
        knots.push_back({1180.0f, -120.0f});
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

bool cMapTrail::PlaceOf(const std::string& mission, float& mapX, float& mapY)
{
    for (const cStop& stop : kStops)
    {
        if (mission == stop.mission)
        {
            mapX = stop.mapX;
            mapY = stop.mapY;
            return true;
        }
    }
    return false;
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
