#pragma once
// A filled rectangle or polygon with a vertical colour gradient, a border line
// that can be shaded like a raised or sunken bevel, and an optional soft drop
// shadow. Buttons draw two of them; the menus and the HUD use them as frames
// and bars. With more than two points set it is a polygon in the fill top
// colour, else a rectangle of the panel's size.
#include "engine/gui/cInterfaceObject.h"
#include "source/base/cArray.h"
#include "source/base/cVector.h"

#include <cstdint>

class cLine;
class cRectangle;
class cShape;

class cPanel : public cInterfaceObject
{
public:
    // Border styles 1 to 4 are shaded: 1 and 2 lit from one side, 3 and 4 from the other
    // (buttons draw 1 idle and 3 pressed); 2 and 4 turn the normals round.
    enum : int32_t { kBorderPlain = 0, kBorderRaised = 1, kBorderRaisedFlipped = 2, kBorderSunken = 3,
                     kBorderSunkenFlipped = 4 };
    // Points are kept only up to this many (a shape's 16-bit indices reach no further).
    static constexpr int kMaxPoints = 65536;

    // Tag "PANEL", name "Panel"; shadow, shadow edge, fill, shape and border in drawing order.
    cPanel();
    ~cPanel() override;

    void Layout() override;

    void SetStyle(uint32_t fillTop, uint32_t fillBottom, int borderStyle, uint32_t borderArgb, float borderLineWidth);
    // Grows the point list (new points at the origin) and sets one point; negative indices
    // and those past kMaxPoints are ignored.
    void SetPoint(int index, const cVector& point);
    int GetPointCount() const { return points.GetCount(); }

    // Set directly by the owner, then MarkDirty.
    uint32_t shadowColor = 0;
    float shadowEdgeWidth = 5.0f;
    cVector shadowOffset;

    uint32_t GetFillTopColor() const { return fillTopColor; }
    uint32_t GetFillBottomColor() const { return fillBottomColor; }
    int GetBorderStyle() const { return borderStyle; }
    uint32_t GetBorderColor() const { return borderColor; }
    float GetBorderWidth() const { return borderWidth; }
    cShape* GetShape() const { return shape; }
    cRectangle* GetFill() const { return fill; }
    cLine* GetBorder() const { return border; }
    cRectangle* GetShadow() const { return shadow; }
    cLine* GetShadowEdge() const { return shadowEdge; }

private:
    void LayoutBorder();
    void LayoutShadow();

    uint32_t fillTopColor = 0xFFFFFFFF;
    uint32_t fillBottomColor = 0xFFFFFFFF;
    int32_t borderStyle = kBorderPlain;
    uint32_t borderColor = 0xFF000000;
    float borderWidth = 2.0f;
    cShape* shape = nullptr;
    cRectangle* fill = nullptr;
    cLine* border = nullptr;
    cRectangle* shadow = nullptr;
    cLine* shadowEdge = nullptr;
    cArray<cVector> points;
};
