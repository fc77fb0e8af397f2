#pragma once
// A quad from (0, 0) to (width, height) with one colour per corner, textured over the whole
// texture: panels, faders and full-screen passes use it. Settings take effect once the model
// is marked for rebuild; a marked rectangle is rebuilt at every transform update.
#include "engine/graphics/cModel.h"

class cRectangle : public cModel
{
public:
    cRectangle();

    void Rebuild() override;

    void SetSize(float newWidth, float newHeight);
    // Corners (0, 0), (width, 0), (0, height), (width, height).
    void SetColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight);
    uint32_t GetCornerColor(int corner) const { return cornerColors[corner & 3]; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }

protected:
    uint32_t cornerColors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    float width = 0.0f;
    float height = 0.0f;
};
