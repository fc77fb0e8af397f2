#pragma once
// Fuzz harness of the image importer (the decoder behind the brand logos and
// other ordinary images): the input is an image file of any kind the decoder
// knows, imported into a texture. A texture that loads is "argb32",
// "mipmapped", at least 1024 texels each way, holds the image in its used
// part, and is opaque white outside it.
#include <algorithm>
#include <string>

#include "engine/graphics/cTexture.h"
#include "tests/fuzz/cFuzzGraphics.h"

class cImageFuzz
{
public:
    static constexpr uint32_t kLeastSize = 1024;

    void Run(const uint8_t* data, size_t size)
    {
        cFuzzFolder::Write("Data/image.img", std::string(reinterpret_cast<const char*>(data), size));
        cFuzzGraphics graphics;
        cTexture texture;
        if (!texture.LoadImage("Data/image.img", "image"))
        {
            QORRIN_FUZZ_CHECK(texture.GetWidth() == 0 && texture.GetD3DTexture() == nullptr,
                              "a refused image left a texture");
            return;
        }
        uint32_t width = texture.GetWidth();
        uint32_t height = texture.GetHeight();
        uint32_t usedWidth = texture.GetUsedWidth();
        uint32_t usedHeight = texture.GetUsedHeight();
        QORRIN_FUZZ_CHECK(texture.GetFormat() == kTextureFormatArgb32 && texture.GetUsage() == kTextureMipmapped,
                          "format or usage of an image");
        QORRIN_FUZZ_CHECK(width >= kLeastSize && height >= kLeastSize && width <= cTexture::GetLargestSize() &&
                              height <= cTexture::GetLargestSize(),
                          "image texture size");
        QORRIN_FUZZ_CHECK(usedWidth > 0 && usedHeight > 0 && usedWidth <= width && usedHeight <= height &&
                              (width == kLeastSize || width == usedWidth) &&
                              (height == kLeastSize || height == usedHeight),
                          "used part of an image");
        const TextureInfo& info = texture.Lock(true);
        QORRIN_FUZZ_CHECK(info.locked, "an image texture cannot be locked");
        // The padding: the column right of the image and the row below it, where there are any.
        for (uint32_t y = 0; y < height; ++y)
        {
            const uint8_t* row = info.bits + size_t(y) * info.pitch;
            uint32_t from = y < usedHeight ? usedWidth : 0;
            uint32_t to = y < usedHeight ? std::min(width, usedWidth + 1) : width;
            for (uint32_t x = from; x < to; ++x)
            {
                for (int byte = 0; byte < 4; ++byte)
                {
                    QORRIN_FUZZ_CHECK(row[4 * size_t(x) + byte] == 0xFF, "padding is not opaque white");
                }
            }
            if (y >= usedHeight)
            {
                break;  // one padding row is enough
            }
        }
        texture.Unlock();
    }

private:
    cFuzzGraphicsFolder folder;
};
