#include "source/base/Color.h"

#include "source/base/FloatMath.h"

#include <algorithm>

namespace
{

uint32_t Channel(uint32_t color, int shift)
{
    return (color >> shift) & 0xFFu;
}

} // namespace

uint32_t LerpColor(uint32_t from, uint32_t to, float t)
{
    // Callers keep t in [0, 1]; the clamp keeps a stray t (or NaN) from
    // overflowing one channel into the next.
    uint32_t k = 0;
    if (t >= 1.0f)
    {
        k = 255;
    }
    else if (t > 0.0f)
    {
        k = static_cast<uint32_t>(t * 255.0f);
    }
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Mended: divided by 255, rounded, so t = 0 and t = 1 give from and to exactly; the
        // division by 256 left every finished fade one step short (FF became FE).
        result |= ((Channel(from, shift) * (255 - k) + Channel(to, shift) * k + 127) / 255) << shift;
    }
    return result;
}

uint32_t GreyColor(uint32_t color)
{
    const uint32_t mean = (Channel(color, 16) + Channel(color, 8) + Channel(color, 0)) / 3;
    uint32_t result = color & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        result |= ((Channel(color, shift) * 63 + mean * 192) >> 8) << shift;
    }
    return result;
}

int GetColorAlpha(uint32_t color)
{
    return static_cast<int>(Channel(color, 24));
}

uint32_t SetColorAlpha(int alpha, uint32_t color)
{
    // A negative alpha is taken as 0 rather than wrapping to a large one.
    const uint32_t clamped = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    return (clamped << 24) | (color & 0xFFFFFFu);
}

uint32_t BrightenColor(uint32_t color, int delta)
{
    uint32_t result = color & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int value = std::clamp(static_cast<int>(Channel(color, shift)) + delta, 0, 255);
        result |= static_cast<uint32_t>(value) << shift;
    }
    return result;
}

uint32_t ScaleColorAlpha(uint32_t color, float factor)
{
    return SetColorAlpha(TruncateToInt(static_cast<float>(GetColorAlpha(color)) * factor), color);
}
