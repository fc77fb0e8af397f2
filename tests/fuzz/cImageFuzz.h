#pragma once
// Fuzz harness of the image importer (the decoder behind the brand logos and
// other ordinary images): the input is an image file of any kind the decoder
// knows. Every input is decoded from memory with sides capped at
// kLargestSide, so a header may not ask for more (larger ones are refused
// from the header, as the device's limit is): a decoded image has sides
// within the cap and every one of its pixel bytes can be read; a refused one
// has no pixels and a reason. One input in importShare (chosen by the input's
// hash, so a reproducer does the same) is also imported into a texture, since
// every import makes a mipmapped texture of at least 1024 texels each way. A
// texture that loads is "argb32", "mipmapped", at least 1024 texels each way,
// holds the image in its used part (its first row the decoded pixels with red
// and blue swapped: the same bytes decode the same), and is opaque white
// outside it; an input the decoder refused (not for its size) must be refused
// by the importer too, leaving no texture.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/cTexture.h"
#include "tests/fuzz/cFuzzGraphics.h"

class cImageFuzz
{
public:
    static constexpr uint32_t kLeastSize = 1024;
    static constexpr uint32_t kLargestSide = 256;
    static constexpr uint32_t kImportShare = 64;

    // importShare 1 imports every image that decodes (the replay of kept inputs does).
    explicit cImageFuzz(uint32_t importShare = kImportShare) : importShare(std::max(importShare, 1u)) {}

    void Run(const uint8_t* data, size_t size)
    {
        engine.Run([&] {
            DecodedImage image;
            const char* reason = nullptr;
            bool decoded = Decode(data, size, image, reason);
            if (Hash(data, size) % importShare == 0)
            {
                if (decoded)
                {
                    Import(data, size, image);
                }
                else if (std::strcmp(reason, kTooLarge) != 0)  // the importer's own limit is larger
                {
                    Refuse(data, size);
                }
            }
            FreeImage(image);
            QORRIN_FUZZ_CHECK(image.pixels == nullptr, "freed pixels are still held");
        });
    }

private:
    static constexpr const char* kTooLarge = "its size is more than the device takes";

    static uint32_t Hash(const uint8_t* data, size_t size)
    {
        uint32_t hash = 2166136261u;
        for (size_t index = 0; index < size; ++index)
        {
            hash = (hash ^ data[index]) * 16777619u;
        }
        return hash;
    }

    static bool Decode(const uint8_t* data, size_t size, DecodedImage& image, const char*& reason)
    {
        if (!DecodeImage(data, int(size), kLargestSide, image, reason))
        {
            QORRIN_FUZZ_CHECK(image.pixels == nullptr, "a refused image has pixels");
            QORRIN_FUZZ_CHECK(reason != nullptr && reason[0] != '\0',
                              std::string("a refusal without a reason: ") + (reason != nullptr ? "empty" : "null"));
            return false;
        }
        QORRIN_FUZZ_CHECK(image.pixels != nullptr && image.width > 0 && image.height > 0 &&
                              uint32_t(image.width) <= kLargestSide && uint32_t(image.height) <= kLargestSide,
                          "decoded sides " + std::to_string(image.width) + " x " + std::to_string(image.height));
        // Read every byte, so a buffer shorter than its sides is found where it is read.
        uint32_t sum = 0;
        size_t bytes = size_t(image.width) * size_t(image.height) * 4;
        for (size_t index = 0; index < bytes; ++index)
        {
            sum += image.pixels[index];
        }
        volatile uint32_t kept = sum;
        (void)kept;
        return true;
    }

    static void Refuse(const uint8_t* data, size_t size)
    {
        cFuzzFolder::Write("Data/image.img", std::string(reinterpret_cast<const char*>(data), size));
        cTexture texture;
        QORRIN_FUZZ_CHECK(!texture.LoadImage("Data/image.img", "image"), "an image the decoder refuses is imported");
        QORRIN_FUZZ_CHECK(texture.GetWidth() == 0 && texture.GetD3DTexture() == nullptr,
                          "a refused image left a texture");
    }

    static void Import(const uint8_t* data, size_t size, const DecodedImage& image)
    {
        cFuzzFolder::Write("Data/image.img", std::string(reinterpret_cast<const char*>(data), size));
        cTexture texture;
        QORRIN_FUZZ_CHECK(texture.LoadImage("Data/image.img", "image"), "an image that decodes is not imported");
        uint32_t width = texture.GetWidth();
        uint32_t height = texture.GetHeight();
        uint32_t usedWidth = texture.GetUsedWidth();
        uint32_t usedHeight = texture.GetUsedHeight();
        QORRIN_FUZZ_CHECK(texture.GetFormat() == kTextureFormatArgb32 && texture.GetUsage() == kTextureMipmapped,
                          "format or usage of an image");
        QORRIN_FUZZ_CHECK(width >= kLeastSize && height >= kLeastSize && width <= cTexture::GetLargestSize() &&
                              height <= cTexture::GetLargestSize(),
                          "image texture size");
        QORRIN_FUZZ_CHECK(usedWidth == uint32_t(image.width) && usedHeight == uint32_t(image.height) &&
                              (width == kLeastSize || width == usedWidth) &&
                              (height == kLeastSize || height == usedHeight),
                          "used part of an image");
        const TextureInfo& info = texture.Lock(true);
        QORRIN_FUZZ_CHECK(info.locked, "an image texture cannot be locked");
        const int swapped[4] = {2, 1, 0, 3};  // blue, green, red, alpha from red, green, blue, alpha
        for (uint32_t x = 0; x < usedWidth; ++x)
        {
            for (int byte = 0; byte < 4; ++byte)
            {
                QORRIN_FUZZ_CHECK(info.bits[4 * size_t(x) + byte] == image.pixels[4 * size_t(x) + swapped[byte]],
                                  "the first row differs from the decoded image");
            }
        }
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

    uint32_t importShare;
    cFuzzGraphicsFolder folder;
    cFuzzGraphics engine;
};
