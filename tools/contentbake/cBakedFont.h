#pragma once
// One of the fonts fontbake wrote, read back for drawing text into pictures:
// "Textures/Fonts/<name>.qtx" (16 x 16 cells, white with coverage in alpha)
// and "FontMetrics/<name>.qfm" (each cell's advance in 64ths of a cell).
// Text is given as Windows-1252 bytes, the cells' code page; a glyph's
// advance is centred in its cell, as the game's text layout does.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/contentbake/cCanvas.h"

class cBakedFont
{
public:
    bool Load(const std::string& dataFolder, const std::string& name, std::string& error);

    // Width in pixels of text drawn with cells of the given height.
    float Measure(const std::string& text, float cellHeight, float widthScale = 1.0f) const;
    // Draws text with its cell's top-left at (x, y); returns the pen's end.
    float Draw(cCanvas& canvas, const std::string& text, float x, float y, float cellHeight, const cColorF& top,
               const cColorF& bottom, float widthScale = 1.0f) const;
    // Centred on cx, with a soft dark shadow under it for legibility.
    void DrawCentred(cCanvas& canvas, const std::string& text, float cx, float y, float cellHeight,
                     const cColorF& top, const cColorF& bottom, float shadowAlpha = 0.6f) const;

private:
    float Coverage(int cell, float u, float v) const;

    int cellSize = 0;
    int atlasSize = 0;
    std::vector<uint8_t> coverage;
    std::array<uint16_t, 256> widths{};
};
