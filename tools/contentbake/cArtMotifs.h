#pragma once
// Motifs more than one picture shows: the ant head of the game's hero, the
// nectar drop, the essence crystal and the glowing emblem badge.
#include <cstdint>

#include "tools/contentbake/cCanvas.h"

class cArtMotifs
{
public:
    // An ant's head facing the viewer, size = its height in pixels.
    static void AntHead(cCanvas& canvas, float cx, float cy, float size, uint32_t shellTop, uint32_t shellBottom);
    static void NectarDrop(cCanvas& canvas, float cx, float cy, float size);
    static void EssenceCrystal(cCanvas& canvas, float cx, float cy, float size);
    // A round bevelled badge with a rim of rimColor, for map buttons and medals.
    static void Badge(cCanvas& canvas, float cx, float cy, float radius, uint32_t faceTop, uint32_t faceBottom,
                      uint32_t rimColor);
    static void Leaf(cCanvas& canvas, float cx, float cy, float length, float angle, uint32_t top, uint32_t bottom);
    static void Wing(cCanvas& canvas, float cx, float cy, float length, float angle);
};
