#pragma once
// Fuzz harness of the ".qtx" texture reader: the input's first byte picks the
// usage (byte mod 6) and whether channel planes are made (bit 3); the rest is
// "Data/Textures/fuzz.qtx", loaded through the resource manager as the
// engine's scripts load textures. A texture that loads has the header's size
// and, where it can be locked, exactly the file's texels with what a short
// file lacks as zeros; its planes hold the same bytes over 256. The channel
// operations then run on it, and it is destroyed again. Headers the device
// takes but of more than kMaxTexels texels (64 x 64) are skipped, so one
// input stays quick (the refusals of larger ones stay reachable).
#include <cmath>
#include <string>

#include "engine/graphics/cTexture.h"
#include "tests/fuzz/cFuzzGraphics.h"

class cTextureFileFuzz
{
public:
    static constexpr int kHeaderBytes = 16;
    static constexpr uint64_t kMaxTexels = uint64_t(1) << 12;

    void Run(const uint8_t* data, size_t size)
    {
        if (size == 0)
        {
            return;
        }
        int usage = data[0] % kTextureUsageCount;
        bool planes = (data[0] & 8) != 0;
        std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
        uint32_t width = Word(file, 0);
        uint32_t height = Word(file, 1);
        if (width <= cTexture::GetLargestSize() && height <= cTexture::GetLargestSize() &&
            uint64_t(width) * height > kMaxTexels)
        {
            return;
        }
        cFuzzFolder::Write("Data/Textures/fuzz.qtx", file);
        engine.Run([&] {
            cResourceManager& resources = engine.Resources();
            cTexture* texture = resources.LoadTexture("fuzz", "fuzz", usage, planes);
            QORRIN_FUZZ_CHECK(texture != nullptr && resources.GetTexture("fuzz", false) == texture,
                              "a valid usage gave no registered texture");
            if (texture->GetWidth() != 0)
            {
                CheckLoaded(*texture, file, usage, planes);
            }
            resources.DestroyTexture("fuzz");
            QORRIN_FUZZ_CHECK(resources.GetTexture("fuzz", false) == nullptr,
                              "a destroyed texture is still registered");
        });
    }

private:
    static uint32_t Word(const std::string& file, int index)
    {
        uint32_t value = 0;
        for (int byte = 0; byte < 4; ++byte)
        {
            size_t at = size_t(index * 4 + byte);
            value |= uint32_t(at < file.size() ? uint8_t(file[at]) : 0) << (8 * byte);
        }
        return value;
    }
    // The file's texel byte at an offset, zero past its end.
    static uint8_t Texel(const std::string& file, size_t offset)
    {
        size_t at = offset + kHeaderBytes;
        return at < file.size() ? uint8_t(file[at]) : 0;
    }

    static void CheckLoaded(cTexture& texture, const std::string& file, int usage, bool planes)
    {
        uint32_t width = Word(file, 0);
        uint32_t height = Word(file, 1);
        QORRIN_FUZZ_CHECK(texture.GetWidth() == width && texture.GetHeight() == height, "size differs from the header");
        QORRIN_FUZZ_CHECK(texture.GetFormat() == kTextureFormatArgb32 && texture.GetUsage() == usage,
                          "format or usage not as loaded");
        QORRIN_FUZZ_CHECK(texture.HasChannelData() == planes, "channel planes not as asked");
        QORRIN_FUZZ_CHECK(!std::isnan(texture.GetMaxU()) && !std::isnan(texture.GetMaxV()), "largest coordinates");
        size_t texels = size_t(width) * height;
        if (usage != kTextureTemporary && usage != kTextureRenderTarget)
        {
            const TextureInfo& info = texture.Lock(true);
            QORRIN_FUZZ_CHECK(info.locked, "a loaded texture cannot be locked");
            for (uint32_t y = 0; y < height; ++y)
            {
                const uint8_t* row = info.bits + size_t(y) * info.pitch;
                for (uint32_t x = 0; x < width * 4; ++x)
                {
                    QORRIN_FUZZ_CHECK(row[x] == Texel(file, size_t(y) * width * 4 + x), "texel bytes differ from the file");
                }
            }
            texture.Unlock();
        }
        if (planes)
        {
            float* const* plane = texture.GetChannelPlanes();
            const int byteOf[4] = {3, 2, 1, 0};  // alpha, red, green, blue in a blue-green-red-alpha texel
            for (size_t index = 0; index < texels; ++index)
            {
                for (int channel = 0; channel < 4; ++channel)
                {
                    float expected = float(Texel(file, index * 4 + size_t(byteOf[channel]))) / 256.0f;
                    QORRIN_FUZZ_CHECK(plane[channel][index] == expected, "a plane differs from the file");
                }
            }
            texture.ClearChannel(kChannelRed, 0.5f);
            texture.UploadChannels();
            texture.ReadChannels();
            cTexture copy;
            copy.Create(kTextureFormatArgb32, "copy", 3, 5, kTextureTemporary, true);
            copy.CopyChannels(&texture, kChannelAll, kChannelAll, kFilterLinear);
            copy.CopyChannels(&texture, kChannelColor, kChannelAlpha, kFilterPoint);
        }
        texture.Prepare();
        texture.ReleaseDeviceTexture();
    }

    cFuzzGraphicsFolder folder;
    cFuzzGraphics engine;
};
