/*
 * Paints one full-width row per colour band, stacked in eBand order, so height selects the colour
 * and the position across selects its shade.
 */
#include "tools/modelbake/cBandSkin.h"

#include <algorithm>

#include "tools/modelbake/cModelText.h"

cCanvas cBandSkin::Paint(const uint32_t (&colours)[int(eBand::Count)], const cBandShade& shade)
{
    cCanvas skin(cModelText::kSkinWidth, cModelText::kSkinHeight);
    for (int band = 0; band < int(eBand::Count); ++band)
    {
        const cColorF base = ColorOf(colours[band]);
        const float top = float(band * cModelText::kBandHeight);
        skin.PaintBox(0.0f, top, float(cModelText::kSkinWidth), top + float(cModelText::kBandHeight),
                      [&](float x, float, float) {
                          const float across = x / float(cModelText::kSkinWidth);
                          // The ramp stops rising once across times steepness reaches 1: a
                          // steepness of 2 gives the full floor + rise from half the width on.
                          cColorF colour = Mix(ColorOf(0xFF000000), base,
                                               shade.floor + shade.rise * std::min(1.0f, across * shade.steepness));
                          if (across > shade.highlightFrom)
                          {
                              // The weight starts at zero, so no seam shows; from 0.8 it reaches
                              // 0.3 at the right edge.
                              colour = Mix(colour, ColorOf(shade.highlight), (across - shade.highlightFrom) * 1.5f);
                          }
                          return colour;
                      });
    }
    return skin;
}
