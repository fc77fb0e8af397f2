#pragma once
// The trail painted on the story map: a smooth curve through the story's missions in the
// order they open, from the map's lower left edge to its top edge. Everything is in
// the map picture's units (1600 x 1200, however large the baked picture). A mission's place is
// its level script's MapX and MapY; the content check holds each story mission to the trail,
// so moving a mission means moving its stop here too.
#include <string>
#include <vector>

#include "tools/contentbake/Shapes.h"

class cMapTrail
{
public:
    // The story's missions along the trail, first to last.
    static const std::vector<std::string>& Missions();
    // A story mission's MapX and MapY; false for a mission not on the trail.
    static bool PlaceOf(const std::string& mission, float& mapX, float& mapY);
    // Where the menu draws a mission's button centre, from its MapX and MapY.
    static Shapes::cPoint FromMapPosition(float mapX, float mapY);
    // The exact distance from (x, y) to the trail's centre line.
    static float Distance(float x, float y);

    // Distances sampled every cell units over the whole picture: painting asks millions of
    // points, and the exact walk over the curve would take seconds of the bake.
    explicit cMapTrail(float cell);
    // The sampled distance, blended between the four nearest samples.
    float Near(float x, float y) const;

private:
    float cell;
    int columns;
    int rows;
    std::vector<float> samples;
};
