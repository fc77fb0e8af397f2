#pragma once
// Fuzz harness of the font metrics reader: the input is
// "Data/FontMetrics/fuzz.qfm" (its atlas is missing, which a font survives).
// The first 256 glyphs take the file's 16-bit widths over 64 as far as the
// file goes, every other glyph (and any number outside the table) is 1.0.
// A second font of the same name shares the atlas, which outlives neither.
#include <string>

#include "engine/graphics/cTexture.h"
#include "engine/gui/cFont.h"
#include "tests/fuzz/cFuzzGraphics.h"

class cFontMetricsFuzz
{
public:
    void Run(const uint8_t* data, size_t size)
    {
        std::string file(reinterpret_cast<const char*>(data), size);
        cFuzzFolder::Write("Data/FontMetrics/fuzz.qfm", file);
        engine.Run([&] {
            {
                cFont font;
                font.Load("fuzz");
                cFont again;
                again.Load("fuzz");
                QORRIN_FUZZ_CHECK(font.GetTexture() != nullptr && again.GetTexture() == font.GetTexture(),
                                  "the atlas is not shared");
                for (int glyph = -2; glyph < cFont::kGlyphCount + 2; ++glyph)
                {
                    float expected = 1.0f;
                    if (glyph >= 0 && glyph < cFont::kMeasuredGlyphs && size_t(2 * glyph + 1) < size)
                    {
                        expected =
                            float(uint8_t(file[size_t(2 * glyph)]) | uint8_t(file[size_t(2 * glyph + 1)]) << 8) / 64.0f;
                    }
                    QORRIN_FUZZ_CHECK(font.GetWidth(glyph) == expected && again.GetWidth(glyph) == expected,
                                      "width of glyph " + std::to_string(glyph));
                }
            }
            engine.Resources().DestroyTexture("Fonts/fuzz");
        });
    }

private:
    cFuzzGraphicsFolder folder;
    cFuzzGraphics engine;
};
