#pragma once
// Paints a model's skin: one horizontal band per colour, in eBand's order, each shaded from a
// dark underside on the left to a highlight on the right edge (cModelText::FaceUv picks the
// shade by how a face is lit). Bugs and flowers differ only in the shading's numbers.
#include <cstdint>

#include "tools/contentbake/cCanvas.h"
#include "tools/modelbake/BugGeometry.h"

struct cBandShade
{
    float floor = 0.0f;          // the band's share of its colour at the darkest edge
    float rise = 1.0f;           // how much of the colour the lit side adds on top of the floor
    float steepness = 1.0f;      // how fast the shade reaches full colour across the band
    float highlightFrom = 1.0f;  // where, from 0 to 1 across the band, the highlight starts
    uint32_t highlight = 0;      // the highlight's colour (ARGB)
};

class cBandSkin
{
public:
    static cCanvas Paint(const uint32_t (&colours)[int(eBand::Count)], const cBandShade& shade);
};
