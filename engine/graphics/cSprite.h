#pragma once
// A textured quad: one subset of two triangles over four vertices, sized in model units,
// centred on its origin or starting at its corner, showing a rectangle of its texture or one
// cell of a square atlas. A sprite is a camera-facing billboard by default; switched off, it
// shows its texture mirrored left to right. Widgets (image panels, buttons, the pointer) and
// world markers use sprites. Once marked (the constructor marks it) a sprite rebuilds its quad
// at every transform update, so edge offsets show at the next update. A billboard's rotation
// turns it about the view axis as the renderer faces it to the camera.
#include "engine/graphics/cModel.h"

class cSprite : public cModel
{
public:
    // 256 x 256, white, frame -1, one column, centred, full texture, billboard, marked.
    cSprite();

    void Rebuild() override;

    void SetSize(float newWidth, float newHeight);
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    // Sets the vertex colour and the model's colour, cancelling a fade; the same colour
    // changes nothing.
    void SetColor(uint32_t newColor);
    uint32_t GetColor() const { return vertexColor; }
    void SetFrame(int cell);
    int GetFrame() const { return frame; }
    void SetColumns(int count) { columns = count; }
    int GetColumns() const { return columns; }
    void SetCornerPivot(bool on) { cornerPivot = on; }
    bool IsCornerPivot() const { return cornerPivot; }
    void SetTextureRect(float left, float top, float right, float bottom);
    // Fractions of the size; positive moves an edge right (left, right) or down (top, bottom).
    // Not marked: shows at the next update of a marked sprite.
    void SetEdgeOffsets(float left, float top, float right, float bottom);
    // Radians about the view axis, positive from the screen's x towards its y. Kept as the
    // model's billboard roll, which the renderer applies when it faces a billboard to the
    // camera (a sprite that is not a billboard is drawn unturned).
    void SetRotation(float radians) { SetBillboardAngle(radians); }
    void AddRotation(float radians) { AddBillboardAngle(radians); }
    float GetRotation() const { return GetBillboardAngle(); }

protected:
    float width = 256.0f;
    float height = 256.0f;
    uint32_t vertexColor = 0xFFFFFFFF;
    int32_t frame = -1;
    int32_t columns = 1;
    bool cornerPivot = false;
    float textureRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // left, top, right, bottom
    float edgeOffsets[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
};
