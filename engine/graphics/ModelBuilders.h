#pragma once
// Builders that fill any model with a computed shape: a sphere of rings and slices, a flat
// segment (a quad between two points) and a tube between two points. Each replaces the
// model's vertex format, vertices and subset 0's indices (16-bit) and leaves materials,
// matrices and flags alone; nothing is rebuilt later, so a shape is built once per call.
// Parameters that would divide by zero or outgrow 16-bit vertex numbers are refused: the
// model is left empty and the builder returns false.
#include <cstdint>

class cModel;

// Format 4; (rings + 1) x (slices + 1) vertices, ring i at polar angle i x pi / rings (ring 0
// is the pole (0, 0, radius)), slice j at azimuth j x 2pi / slices, normals outwards, texture
// coordinates (j / slices, i / rings); 6 x rings x slices indices.
bool BuildSphere(cModel& model, float radius, int slices, int rings, uint32_t color);

// Format 1; a quad of half-width halfWidth in the plane z = 0 from (x0, y0) to (x1, y1), the
// start corners in startColor and the end corners in endColor; six indices. z0 and z1 are not
// used.
bool BuildSegment(cModel& model, float x0, float y0, float z0, float x1, float y1, float z1, uint32_t startColor,
                  uint32_t endColor, float halfWidth);

// Format 4; a tube of `segments` sides and the radius round the line from start to end:
// 2 x (segments + 1) vertices in start/end pairs, u = j / segments (negated with flipU),
// v 0 at the start and 1 at the end; 6 x segments indices. The ring turns about the line's
// direction in the xy plane; a line along z has none, and its ring lies in the xy plane.
bool BuildTube(cModel& model, int segments, float radius, float x0, float y0, float z0, float x1, float y1, float z1,
               uint32_t color, bool flipU);
