#pragma once
// A framed window: a title bar over a content panel that a double click folds
// away, leaving only the title bar, and unfolds again at its old height. Style
// 1 cuts the frame's corners into an octagon with a hexagonal title bar; any
// other style draws rectangles. Widgets placed in the window go under the
// content panel, so they fold away with it.
#include "engine/gui/cInterfaceObject.h"
#include "source/base/cString.h"

#include <cstdint>

class cPanel;
class cText;

class cWindow : public cInterfaceObject
{
public:
    enum : int32_t { kStyleOctagonal = 1, kStyleRectangular = 0 };

    // Tag "WINDOW", name "Window"; the children "Frame", "Content", "TitleBar" and "Title"
    // in drawing order; picked by the mouse; octagonal, unfolded, dirty.
    cWindow();

    void Layout() override;
    // Folds or unfolds; tells no listener.
    void OnDoubleClick() override;

    void SetStyle(int newStyle);
    int GetStyle() const { return style; }
    void SetTitle(const cString& text);
    const cString& GetTitle() const { return title; }
    void SetFont(const cString& fontName);
    const cString& GetFontName() const { return font; }
    void SetColors(uint32_t newFrameColor, uint32_t newTitleColor);
    uint32_t GetFrameColor() const { return frameColor; }
    uint32_t GetTitleColor() const { return titleColor; }
    void SetTitleHeight(float newTitleHeight);
    float GetTitleHeight() const { return titleHeight; }
    bool IsFolded() const { return folded; }
    float GetUnfoldedHeight() const { return unfoldedHeight; }

    cPanel* GetFrame() const { return frame; }
    cPanel* GetContent() const { return content; }
    cPanel* GetTitleBar() const { return titleBar; }
    cText* GetTitleText() const { return titleText; }

private:
    // The frame, title bar and title colours derived from the two colours.
    struct cShades
    {
        uint32_t frame, bar, title;
    };
    cShades MakeShades() const;
    void LayoutOctagonal(const cShades& shades);
    void LayoutRectangular(const cShades& shades);

    int32_t style = kStyleOctagonal;
    cString title;
    cString font = "system";
    uint32_t frameColor = 0xFF3060C0;
    uint32_t titleColor = 0xFFFFFFFF;
    cPanel* frame = nullptr;
    cPanel* content = nullptr;
    cPanel* titleBar = nullptr;
    cText* titleText = nullptr;
    float titleHeight = 32.0f;
    bool folded = false;
    float unfoldedHeight = 0.0f;
};
