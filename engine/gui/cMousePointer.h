#pragma once
// The cursor the engine draws itself while the application's custom-cursors
// setting is on (the system cursor is hidden over the window then). The GUI
// root makes one at Init, moves it to every mouse position and switches its
// image between the normal and the pressed cursor texture. Two looks: a drawn
// arrow with a glow (two radial polygons) until the first cursor image is
// given, then the image (a sprite) whatever texture was found.
#include "engine/gui/cInterfaceObject.h"

#include <cstdint>

class cRadialPoly;
class cSprite;

class cMousePointer : public cInterfaceObject
{
public:
    enum eLook : int32_t { kLookArrow = 0, kLookImage = 1 };

    // Tag "MOUSEPOINTER", name "MousePointer", priority 4000, never picked, arrow look.
    cMousePointer();

    // The image, the arrow and the glow, each added once.
    void CreateGraphics() override;
    // Arrow and glow with the tip on the pointer's position, and the look's models shown.
    void Layout() override;

    // The image look from now on; the texture of that name (loaded when needed) when found.
    void SetCursorTexture(const cString& textureName);

    void SetColor(uint32_t argb) { color = argb; }
    uint32_t GetColor() const { return color; }
    int GetLook() const { return look; }
    cRadialPoly* GetArrow() const { return arrow; }
    cRadialPoly* GetGlow() const { return glow; }
    cSprite* GetImage() const { return image; }

private:
    cRadialPoly* arrow = nullptr;
    cRadialPoly* glow = nullptr;
    uint32_t color = 0xFF8080FF;
    int32_t look = kLookArrow;
    cSprite* image = nullptr;
};
