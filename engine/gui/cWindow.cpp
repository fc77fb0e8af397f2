/*
 * Arranges a title bar, a title text and a content panel over a frame, and folds the window down
 * to its title bar on a double click. The setters only store a value and set the dirty flag; the
 * children receive it when Layout runs. Layout derives the shades, lets one of two style-specific
 * methods place and colour the children, then lays each child out. While folded, those methods
 * also overwrite the window's height, so the full height survives in unfoldedHeight.
 */
#include "engine/gui/cWindow.h"

#include "engine/gui/cPanel.h"
#include "engine/gui/cText.h"
#include "source/base/Color.h"
#include "source/base/cVector.h"

namespace
{
constexpr uint32_t kFrameFill = 0x80000000;
constexpr float kBorderWidth = 3.0f;
// The gap between the title bar and the content, and the rectangular frame's inset.
constexpr float kTitleGap = 6.0f;
constexpr float kInset = 3.0f;
constexpr float kOctagonalCharacterWidth = 16.0f;

cPanel* MakePanel(const char* name, cInterfaceObject* parent)
{
    cPanel* panel = QNEW cPanel();
    panel->SetName(name);
    panel->AddToParent(parent);
    return panel;
}

// Clears first, so that no corner of an earlier layout stays behind.
void SetPoints(cPanel* panel, const cVector* points, int count)
{
    panel->ClearPoints();
    for (int i = 0; i < count; ++i)
    {
        panel->SetPoint(i, points[i]);
    }
}
}  // namespace

cWindow::cWindow()
{
    SetTag("WINDOW");
    SetName("Window");
    mouseTransparent = false;

    frame = MakePanel("Frame", this);
    content = MakePanel("Content", this);
    titleBar = MakePanel("TitleBar", this);
    titleText = QNEW cText();
    titleText->SetName("Title");
    titleText->AddToParent(this);
    dirty = true;
}

void cWindow::SetStyle(int newStyle)
{
    style = newStyle;
    dirty = true;
}

void cWindow::SetTitle(const cString& text)
{
    title = text;
    dirty = true;
}

void cWindow::SetFont(const cString& fontName)
{
    font = fontName;
    dirty = true;
}

void cWindow::SetColors(uint32_t newFrameColor, uint32_t newTitleColor)
{
    frameColor = newFrameColor;
    titleColor = newTitleColor;
    dirty = true;
}

void cWindow::SetTitleHeight(float newTitleHeight)
{
    titleHeight = newTitleHeight;
    dirty = true;
}

// Folding saves the height before the closing Layout shrinks it. A height set while folded is
// lost, because unfolding returns to the saved one.
void cWindow::OnDoubleClick()
{
    if (!folded)
    {
        unfoldedHeight = height;
        content->SetActive(false);
        folded = true;
    }
    else
    {
        content->SetActive(true);
        // Restored before the zero drag, so that the bounds apply to the full height.
        height = unfoldedHeight;
        // A draggable window unfolded near the bottom is pushed back inside its bounds.
        OnDrag(0.0f, 0.0f);
        folded = false;
    }
    Layout();
}

cWindow::cShades cWindow::MakeShades() const
{
    return {ScaleColorAlpha(frameColor, 0.75f), ScaleColorAlpha(frameColor, 0.5f), ScaleColorAlpha(titleColor, 0.75f)};
}

// Each corner is cut by c, half the title height. With a title height of 32 and a width of 200 the
// top edge runs from x = 16 to 184 and the slopes meet the sides at y = 16; the title bar's
// hexagon shares these points, so both outlines coincide along the top.
void cWindow::LayoutOctagonal(const cShades& shades)
{
    const float t = titleHeight;
    const float w = width;
    if (folded)
    {
        height = t;
    }
    const float h = height;
    const float c = t / 2.0f;

    frame->SetRect(0.0f, 0.0f, w, h);
    frame->SetStyle(kFrameFill, kFrameFill, cPanel::kBorderRaised, shades.frame, kBorderWidth);
    const cVector octagon[8] = {{0.0f, c, 0.0f}, {c, 0.0f, 0.0f},     {w - c, 0.0f, 0.0f}, {w, c, 0.0f},
                                {w, h - c, 0.0f}, {w - c, h, 0.0f},   {c, h, 0.0f},        {0.0f, h - c, 0.0f}};
    SetPoints(frame, octagon, 8);

    titleBar->SetRect(0.0f, 0.0f, w, t);
    titleBar->SetStyle(shades.bar, shades.bar, cPanel::kBorderRaised, shades.bar, kBorderWidth);
    const cVector hexagon[6] = {{0.0f, c, 0.0f}, {c, 0.0f, 0.0f}, {w - c, 0.0f, 0.0f},
                                {w, c, 0.0f},    {w - c, t, 0.0f}, {c, t, 0.0f}};
    SetPoints(titleBar, hexagon, 6);

    content->SetRect(0.0f, t + kTitleGap, w, h - t - kTitleGap);
    content->SetStyle(0, 0, cPanel::kBorderPlain, shades.bar, 0.0f);

    titleText->SetRect(0.0f, 0.0f, w, t);
    titleText->SetStyle(cText::kAlignCentre, kOctagonalCharacterWidth, t, 0.0f, shades.title, shades.title, 0.0f);
}

void cWindow::LayoutRectangular(const cShades& shades)
{
    const float t = titleHeight;
    const float w = width;
    if (folded)
    {
        height = t + kTitleGap;
    }
    const float h = height;

    frame->SetRect(0.0f, 0.0f, w, h);
    frame->SetStyle(kFrameFill, kFrameFill, cPanel::kBorderRaised, shades.frame, kBorderWidth);
    frame->ClearPoints();

    // With a title height of 32, a 200 x 150 window gets a 194 x 109 content panel at (3, 38),
    // ending 3 above the bottom edge.
    content->SetRect(kInset, t + kTitleGap, w - 2.0f * kInset, h - t - kTitleGap - kInset);
    content->SetStyle(0, 0, cPanel::kBorderPlain, shades.bar, 0.0f);

    titleBar->SetRect(0.0f, 0.0f, w, t + kTitleGap);
    titleBar->SetStyle(shades.bar, shades.bar, cPanel::kBorderRaised, shades.bar, kBorderWidth);
    titleBar->ClearPoints();

    titleText->SetRect(kInset, kInset, w - 2.0f * kInset, t);
    titleText->SetStyle(cText::kAlignLeft, t, t, 0.0f, shades.title, shades.title, 0.0f);
}

void cWindow::Layout()
{
    const cShades shades = MakeShades();
    if (style == kStyleOctagonal)
    {
        LayoutOctagonal(shades);
    }
    else
    {
        LayoutRectangular(shades);
    }
    titleText->SetFont(font);
    titleText->SetText(title);
    titleText->SetProportional(true);

    // The children's rectangles, outlines and text must be settled by now. Without its own call
    // here the title would wait for its next update.
    frame->Layout();
    titleBar->Layout();
    titleText->Layout();
    content->Layout();
    cInterfaceObject::Layout();
}
