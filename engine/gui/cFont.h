#pragma once
// A font as texts draw it: the glyph atlas "Fonts/" + name (16 x 16 cells,
// glyph g in column g mod 16, row g div 16), kept by the resource manager for
// the whole display, and the width of each glyph as a fraction of its cell
// from "FontMetrics/" + name + ".qfm" (256 little-endian 16-bit values, 64 =
// a full cell). The GUI root's font table owns the records.
#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cTexture;

class cFont : public cTracked
{
public:
    static constexpr int kGlyphCount = 1024;
    static constexpr int kMeasuredGlyphs = 256;  // the metrics file covers these

    cFont();

    // Never fails: a missing atlas still gives a registered texture without image, a
    // missing or short metrics file leaves the widths it does not cover at 1.0.
    bool Load(const cString& fontName);

    const cString& GetName() const { return name; }
    cTexture* GetTexture() const { return texture; }
    // 1.0 outside 0..1023.
    float GetWidth(int glyph) const;

private:
    cString name;
    cTexture* texture = nullptr;
    float widths[kGlyphCount];
};
