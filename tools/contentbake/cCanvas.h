#pragma once
// A picture being painted: straight-alpha RGBA in floats (0..1), row 0 at the
// top, pixel (x, y) covering [x, x + 1) x [y, y + 1). Shapes are painted
// through a signed distance (negative inside, in pixels) so every edge gets
// one pixel of anti-aliasing; colours come from a paint that sees the pixel
// centre and the distance, which is how bevels and gradients are made.
#include <cstdint>
#include <functional>
#include <vector>

struct cColorF
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// 0xAARRGGBB as the engine writes colours.
cColorF ColorOf(uint32_t argb);
cColorF Mix(const cColorF& from, const cColorF& to, float amount);
cColorF WithAlpha(const cColorF& color, float alpha);

class cCanvas
{
public:
    using cDistance = std::function<float(float x, float y)>;
    using cPaint = std::function<cColorF(float x, float y, float distance)>;

    cCanvas(int width, int height);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    const cColorF& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // Composites colour over the pixel with the given coverage (0..1).
    void Blend(int x, int y, const cColorF& color, float coverage);
    void Fill(const cColorF& color);
    // Paints where distance < 0.5, limited to the box for speed.
    void FillShape(float left, float top, float right, float bottom, const cDistance& distance, const cPaint& paint);
    // Paints the whole box, coverage from the paint's alpha only.
    void PaintBox(float left, float top, float right, float bottom, const cPaint& paint);
    // Paints another canvas at (x, y), scaled by scale, tinted.
    void Draw(const cCanvas& source, float x, float y, float scale, const cColorF& tint);
    // Bilinear sample; outside reads transparent.
    cColorF Sample(float x, float y) const;

    // Row-major bytes: "bgra" order for the engine's textures, "rgba" for PNG.
    std::vector<uint8_t> Bytes(bool bgra) const;

private:
    int width;
    int height;
    std::vector<cColorF> pixels;
};
