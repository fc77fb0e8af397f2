#pragma once
// A picture that fills the widget: a sprite with a texture, sized from the
// texture, with a timed colour fade. The menus and the HUD show their images,
// medals, cursors and bars with it.
#include "engine/gui/cInterfaceObject.h"

#include <cstdint>

class cSprite;

class ciImagePanel : public cInterfaceObject
{
public:
    // Tag "IMAGEPANEL"; the sprite drawn with "SYSTEM/blendedgui".
    ciImagePanel();

    // The colour fade, then the widget's update.
    void Update(float step, float frameTime) override;
    // The sprite over the whole panel.
    void Layout() override;

    // The texture of that name (loaded when needed); the panel takes the texture's used size.
    // A name not found keeps the texture shown before.
    void SetImage(const cString& textureName);
    // The sprite's colour; the same colour changes nothing.
    void SetColor(uint32_t argb);
    uint32_t GetColor() const;
    // From the present colour to the target; a fade to alpha 0 hides the panel at its end.
    void FadeColor(uint32_t target, float duration);
    bool IsFading() const { return fadeDuration != 0.0f; }
    // The colour at once, cancelling a running fade.
    void SetFrame(uint32_t argb);
    // The same as FadeColor.
    void Animate(uint32_t target, float duration) { FadeColor(target, duration); }
    // The part of the texture shown, in texture fractions.
    void SetTextureWindow(float left, float top, float right, float bottom);
    cSprite* GetImage() const { return image; }

private:
    cSprite* image = nullptr;
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
    uint32_t fadeStartColor = 0;
    uint32_t fadeTargetColor = 0;
};
