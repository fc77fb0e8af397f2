/*
 * Draws a panel with five models that the constructor makes once and Layout reshapes: a shadow,
 * its soft edge, a rectangle fill, a polygon shape and a border line. SetStyle and SetPoint only
 * store values and set dirty. Layout then picks rectangle or polygon mode from the number of
 * points, gives the border its outline, and leaves the border's lighting and band to LayoutBorder
 * and the shadow pair to LayoutShadow.
 */
#include "engine/gui/cPanel.h"

#include "engine/graphics/cLine.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cShape.h"

#include <cmath>

namespace
{
constexpr float kQuarterPi = 0.785398163f;
constexpr uint32_t kWhite = 0xFFFFFFFF;

template <typename Model>
Model* MakeModel()
{
    auto* model = QNEW Model();
    model->SetMaterialByName("SYSTEM/blendedgui");
    return model;
}

cRectangle* MakeRectangle()
{
    auto* rectangle = MakeModel<cRectangle>();
    rectangle->SetColors(kWhite, kWhite, kWhite, kWhite);
    rectangle->SetSize(0.0f, 0.0f);
    return rectangle;
}
}  // namespace

cPanel::cPanel()
{
    SetTag("PANEL");
    SetName("Panel");
    shadow = MakeRectangle();
    shadowEdge = MakeModel<cLine>();
    fill = MakeRectangle();
    shape = MakeModel<cShape>();
    border = MakeModel<cLine>();
    AddModel(shadow);
    AddModel(shadowEdge);
    AddModel(fill);
    AddModel(shape);
    AddModel(border);
    dirty = true;
}

cPanel::~cPanel()
{
    points.Free();
}

void cPanel::SetStyle(uint32_t fillTop, uint32_t fillBottom, int newBorderStyle, uint32_t borderArgb,
                      float borderLineWidth)
{
    fillTopColor = fillTop;
    fillBottomColor = fillBottom;
    borderStyle = newBorderStyle;
    borderColor = borderArgb;
    borderWidth = borderLineWidth;
    dirty = true;
}

// Setting index 3 on an empty list makes four points, the first three at the origin, which is
// already enough for polygon mode. Set every corner before the next Layout, or the outline runs
// through the origin.
void cPanel::SetPoint(int index, const cVector& point)
{
    if (index < 0 || index >= kMaxPoints)
    {
        return;
    }
    while (points.GetCount() <= index)
    {
        points.Add(cVector{});
    }
    points[index] = point;
    dirty = true;
}

void cPanel::Layout()
{
    shape->ClearPoints();
    border->ClearPoints();
    // One or two points enclose no area, so the panel stays a rectangle until there is a third.
    if (points.GetCount() > 2)
    {
        // A fill of no size leaves the area to the shape, which takes one colour only.
        fill->SetSize(0.0f, 0.0f);
        for (int i = 0; i < points.GetCount(); ++i)
        {
            const cVector& point = points[i];
            shape->SetPoint(i, point.x, point.y, point.z);
            border->SetPoint(i, point.x, point.y, point.z);
        }
        shape->SetFillColor(fillTopColor);
    }
    else
    {
        fill->SetSize(width, height);
        border->SetPoint(0, 0.0f, 0.0f, 0.0f);
        border->SetPoint(1, width, 0.0f, 0.0f);
        border->SetPoint(2, width, height, 0.0f);
        border->SetPoint(3, 0.0f, height, 0.0f);
    }
    // Rebuilt in both modes, so a polygon that became a rectangle leaves no triangles behind.
    shape->MarkForRebuild();
    fill->SetColors(fillTopColor, fillTopColor, fillBottomColor, fillBottomColor);
    fill->MarkForRebuild();
    LayoutBorder();
    LayoutShadow();
    cInterfaceObject::Layout();
}

void cPanel::LayoutBorder()
{
    // Layout runs repeatedly on the same line model, so the bands of the last pass go before the
    // new one is added.
    border->ClearBands();
    if (borderStyle >= kBorderRaised && borderStyle <= kBorderSunkenFlipped)
    {
        border->SetFlatSegments(true);
        bool fromAbove = borderStyle == kBorderRaised || borderStyle == kBorderRaisedFlipped;
        bool flip = borderStyle == kBorderRaisedFlipped || borderStyle == kBorderSunkenFlipped;
        // Raised and sunken differ in the sign of the second and third arguments; style 4, for
        // example, passes -1 and -2 with flip on.
        if (fromAbove)
        {
            border->ApplyLighting(std::sin(kQuarterPi), 1.0f, 2.0f, -2.0f, flip);
        }
        else
        {
            border->ApplyLighting(std::sin(kQuarterPi), -1.0f, -2.0f, -2.0f, flip);
        }
    }
    border->SetCenterColor(borderColor);
    border->SetBand(borderWidth, borderColor);
    border->SetClosed(true);
    border->MarkForRebuild();
}

// The shadow is a rectangle of the panel's size in polygon mode too.
void cPanel::LayoutShadow()
{
    shadow->SetColors(shadowColor, shadowColor, shadowColor, shadowColor);
    // The whole ARGB value is tested, so black with some alpha still casts a shadow and only 0
    // turns it off.
    if (shadowColor != 0)
    {
        shadow->SetSize(width, height);
    }
    else
    {
        shadow->SetSize(0.0f, 0.0f);
    }
    shadow->SetTranslation(shadowOffset.x, shadowOffset.y, shadowOffset.z);
    shadow->MarkForRebuild();

    shadowEdge->ClearPoints();
    shadowEdge->ClearBands();
    if (shadowEdgeWidth != 0.0f && shadowColor != 0)
    {
        // The edge carries the offset in its points, while the rectangle gets it as a translation.
        // With offset (4, 4) on a 100 x 50 panel both span (4, 4) to (104, 54).
        const float left = shadowOffset.x;
        const float top = shadowOffset.y;
        const float z = shadowOffset.z;
        shadowEdge->SetPoint(0, left, top, z);
        shadowEdge->SetPoint(1, left + width, top, z);
        shadowEdge->SetPoint(2, left + width, top + height, z);
        shadowEdge->SetPoint(3, left, top + height, z);
        shadowEdge->SetCenterColor(shadowColor);
        // Fades out over the edge.
        shadowEdge->SetBand(shadowEdgeWidth, shadowColor & 0x00FFFFFF);
    }
    shadowEdge->SetClosed(true);
    // Marked even without points, so an edge that was switched off does not stay on screen.
    shadowEdge->MarkForRebuild();
}
