#pragma once
// The clickable widget: a caption on a panel (text button), a check box, or a
// picture with a caption over it (image button); plain, toggle or radio
// behaviour; hover and press feedback by colour and the mouse-over and click
// sounds. It changes its own state in the mouse operations, then tells its
// listener as every widget does. Radio buttons of kind "Button" under one
// parent deselect each other on a press; derived buttons of another kind
// (the game's bug buttons) stay out of that rule both ways.
#include "engine/gui/cInterfaceObject.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

#include <cstdint>

class cPanel;
class cSprite;
class cText;

class cButton : public cInterfaceObject
{
public:
    enum eStyle : int32_t { kStyleText = 0, kStyleCheckBox = 1, kStyleImage = 2 };
    enum eType : int32_t { kTypePlain = 0, kTypeToggle = 1, kTypeRadio = 2 };
    static constexpr const char* kKind = "Button";
    static constexpr const char* kHoverSound = "sfx/menu_mouseover_01";
    static constexpr const char* kClickSound = "sfx/menu_buttonclick_02";

    // Tag "BUTTON", kind "Button", picked by the mouse; the children "Panel", "CheckPanel"
    // and "Text" and the image sprite ("SYSTEM/blendedgui"); dirty.
    cButton();

    // Colours, panels, caption and image by style and state.
    void Layout() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDown(int button) override;
    void OnMouseUp(int button) override;
    void OnClick(int button) override;

    void Setup(const cString& newCaption, const cString& newFont, float newCaptionSize, int newStyle, int newType,
               uint32_t newBaseColor, uint32_t newTextColor, float newCaptionSpacing);
    void SetCaption(const cString& text);
    const cString& GetCaption() const { return caption; }
    void SetType(int newType);
    int GetType() const { return type; }
    int GetStyle() const { return style; }
    // Checked; ReleaseCheck unchecks unless the button is held.
    void SetChecked();
    void ReleaseCheck();
    bool IsChecked() const { return checked; }
    bool IsHovered() const { return hovered; }
    bool IsPressed() const { return pressed; }
    // Style 2's caption and image colours: scheme 0, 1, 2 or 3.
    void SetColourScheme(int scheme);
    int GetColourScheme() const { return colourScheme; }
    // Not 0: style 2 shows the image in this colour whatever the state.
    void SetImageColor(uint32_t argb);
    uint32_t GetImageColor() const { return imageColor; }
    void SetCaptionOffset(const cVector& newOffset);
    // The texture of that name (loaded when needed) becomes the picture, and the button
    // takes its used size; a texture without image leaves the size as it was.
    void SetImage(const cString& textureName);
    // The picture's colour at once (the next layout sets it again from the state).
    void SetImageColorNow(uint32_t argb);

    const cString& GetFontName() const { return font; }
    float GetCaptionSize() const { return captionSize; }
    float GetCaptionSpacing() const { return captionSpacing; }
    uint32_t GetBaseColor() const { return baseColor; }
    uint32_t GetTextColor() const { return textColor; }
    cPanel* GetPanel() const { return panel; }
    cPanel* GetCheckPanel() const { return checkPanel; }
    cText* GetCaptionText() const { return text; }
    cSprite* GetImage() const { return image; }

private:
    // The shades every style draws with, from the base and text colours (greyed when disabled).
    struct cShades
    {
        uint32_t p, q, b1, b2, b3, r, b4;
    };
    cShades MakeShades() const;
    void SetPanelLook(const cShades& shades);
    void SetCaptionLook(int textAlignment, uint32_t top, uint32_t bottom);
    void LayoutText(const cShades& shades);
    void LayoutCheckBox(const cShades& shades);
    void LayoutImage(const cShades& shades);
    uint32_t ImageStateColor() const;
    void CaptionStateColors(const cShades& shades, uint32_t& top, uint32_t& bottom) const;
    void UncheckRadioSiblings();
    void PlayClick();

    int32_t style = kStyleText;
    int32_t type = kTypePlain;
    cString caption;
    cString font = "system";
    uint32_t baseColor = 0xFF0000FF;
    uint32_t textColor = 0xFFFFFFFF;
    cPanel* panel = nullptr;
    cPanel* checkPanel = nullptr;
    cText* text = nullptr;
    cSprite* image = nullptr;
    float captionSize = 16.0f;
    float captionSpacing = 0.0f;
    bool pressed = false;
    bool hovered = false;
    bool checked = false;
    cVector captionOffset;
    int32_t colourScheme = 0;
    uint32_t imageColor = 0;
};
