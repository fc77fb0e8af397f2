// Textures on the headless device: creation and its refusals, lazy preparation, locking, and
// the channel planes (byte scale 1/256, write-back clamping, clears, copies and resampling).
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDeviceTexture.h"
#include "tests/engine/graphics/ResourceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

class TextureTest : public cResourceTest
{
protected:
    // A texture of its own, outside the resource manager.
    cTexture& Make(int format, uint32_t width, uint32_t height, int usage = kTextureNormal, bool planes = false)
    {
        textures.push_back(std::make_unique<cTexture>());
        cTexture& texture = *textures.back();
        EXPECT_TRUE(texture.Create(format, "tex" + cString::FromInt(int(textures.size())), width, height, usage, planes));
        return texture;
    }
    static std::vector<float> Plane(cTexture& texture, int plane)
    {
        size_t count = size_t(texture.GetWidth()) * texture.GetHeight();
        const float* values = texture.GetChannelPlanes()[plane];
        return std::vector<float>(values, values + count);
    }
    static void FillPlane(cTexture& texture, int plane, float value)
    {
        size_t count = size_t(texture.GetWidth()) * texture.GetHeight();
        std::fill(texture.GetChannelPlanes()[plane], texture.GetChannelPlanes()[plane] + count, value);
    }

    std::vector<std::unique_ptr<cTexture>> textures;
};

TEST_F(TextureTest, NewTextureIsANamelessTemporaryOne)
{
    cTexture texture;
    EXPECT_EQ(std::string(texture.GetName().GetText()), "!NULL");
    EXPECT_EQ(std::string(texture.GetTag().GetText()), "TEXTURE");
    EXPECT_EQ(texture.GetUsage(), kTextureTemporary);
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);
    EXPECT_FALSE(texture.HasChannelData());
}

TEST_F(TextureTest, CreateSetsTheRecordAndMakesTheDeviceTextureOnlyOnFirstUse)
{
    cTexture& texture = Make(kTextureFormatA8, 8, 4, kTextureMipmapped, true);
    const TextureInfo& info = texture.GetInfo();
    EXPECT_EQ(info.format, kTextureFormatA8);
    EXPECT_EQ(info.width, 8u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(info.bytesPerPixel, 1u);
    EXPECT_FALSE(info.locked);
    EXPECT_TRUE(texture.HasChannelData());
    EXPECT_NE(texture.GetChannelPlanes()[0], nullptr);
    EXPECT_EQ(texture.GetChannelPlanes()[1], nullptr);  // one plane for a one-channel format
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);

    ASSERT_TRUE(texture.Prepare());
    cDeviceTexture* made = texture.GetD3DTexture();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetFormat(), DeviceFormat::A8);
    EXPECT_EQ(made->GetUsage(), DeviceTextureUsage::AutoMipmap);
    EXPECT_EQ(made->GetWidth(), 8u);
    EXPECT_TRUE(texture.Prepare());
    EXPECT_EQ(texture.GetD3DTexture(), made);  // once
}

TEST_F(TextureTest, UsagesMakeTheirDeviceTextures)
{
    struct Case
    {
        int usage;
        DeviceTextureUsage device;
        bool dynamic, renderTarget, lockable;
    };
    const Case cases[] = {
        {kTextureNormal, DeviceTextureUsage::Managed, false, false, true},
        {kTextureMipmapped, DeviceTextureUsage::AutoMipmap, false, false, true},
        {kTextureDynamic, DeviceTextureUsage::Dynamic, true, false, true},
        {kTextureRenderTarget, DeviceTextureUsage::RenderTarget, false, true, false},
        {kTextureSystemMemory, DeviceTextureUsage::SystemMemory, false, false, true},
    };
    for (const Case& c : cases)
    {
        cTexture& texture = Make(kTextureFormatArgb32, 4, 4, c.usage);
        ASSERT_TRUE(texture.Prepare()) << c.usage;
        EXPECT_EQ(texture.GetD3DTexture()->GetUsage(), c.device) << c.usage;
        EXPECT_EQ(texture.IsDynamic(), c.dynamic) << c.usage;
        EXPECT_EQ(texture.IsRenderTarget(), c.renderTarget) << c.usage;
        const TextureInfo& info = texture.Lock(false);
        EXPECT_EQ(info.locked, c.lockable) << c.usage;
        EXPECT_EQ(info.pitch, c.lockable ? 16u : 0u) << c.usage;
        texture.Unlock();
        EXPECT_FALSE(texture.GetInfo().locked);
        EXPECT_EQ(texture.GetInfo().bits, nullptr);
    }
}

TEST_F(TextureTest, CreateRefusesWhatNoTableNames)
{
    struct Case
    {
        int format, usage;
        uint32_t width, height;
    };
    const Case cases[] = {
        {-1, kTextureNormal, 4, 4},        // a constant that did not resolve
        {kTextureFormatNone, kTextureNormal, 4, 4},
        {4, kTextureNormal, 4, 4},
        {kTextureFormatArgb32, -1, 4, 4},
        {kTextureFormatArgb32, 6, 4, 4},
        {kTextureFormatArgb32, kTextureNormal, 0, 4},
        {kTextureFormatArgb32, kTextureNormal, 4, 4097},  // the headless device's limit is 4096
    };
    for (const Case& c : cases)
    {
        cTexture texture;
        ASSERT_TRUE(texture.Create(kTextureFormatA8, "kept", 2, 2, kTextureNormal, false));
        log.Clear();
        EXPECT_FALSE(texture.Create(c.format, "other", c.width, c.height, c.usage, true));
        EXPECT_EQ(TextsOf("TEXTURE").size(), 1u);
        EXPECT_EQ(std::string(texture.GetName().GetText()), "kept");
        EXPECT_EQ(texture.GetWidth(), 2u);
        EXPECT_EQ(texture.GetFormat(), kTextureFormatA8);
        EXPECT_FALSE(texture.HasChannelData());
    }
}

TEST_F(TextureTest, SecondCreateOverwritesAndDropsEverything)
{
    cTexture& texture = Make(kTextureFormatArgb32, 16, 16, kTextureNormal, true);
    ASSERT_TRUE(texture.Prepare());
    texture.Clear(0xFF102030);
    log.Clear();

    ASSERT_TRUE(texture.Create(kTextureFormatArgb32, "again", 64, 32, kTextureDynamic, true));
    EXPECT_EQ(TextsOf("TEXTURE"), (Lines{"Texture already exists. Overwriting."}));
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);
    EXPECT_FALSE(texture.IsPrepared());
    EXPECT_FALSE(texture.AreChannelsDirty());
    // The new planes have the new size (the sanitizer would see a write through old ones).
    FillPlane(texture, 3, 0.5f);
    EXPECT_EQ(Plane(texture, 3).size(), 64u * 32u);
    ASSERT_TRUE(texture.WriteChannels());
    EXPECT_EQ(texture.GetD3DTexture()->GetWidth(), 64u);
    EXPECT_EQ(texture.GetD3DTexture()->GetUsage(), DeviceTextureUsage::Dynamic);

    // Without a device texture there is nothing to overwrite, but old planes still go.
    cTexture& planesOnly = Make(kTextureFormatA8, 8, 8, kTextureTemporary, true);
    log.Clear();
    ASSERT_TRUE(planesOnly.Create(kTextureFormatA8, "bigger", 128, 128, kTextureTemporary, false));
    EXPECT_TRUE(TextsOf("TEXTURE").empty());
    EXPECT_FALSE(planesOnly.HasChannelData());
}

TEST_F(TextureTest, TemporaryTexturesAreNeverPrepared)
{
    cTexture& texture = Make(kTextureFormatArgb32, 4, 4, kTextureTemporary);
    EXPECT_FALSE(texture.Prepare());
    EXPECT_FALSE(texture.Prepare());
    std::vector<cLoggedLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);  // at every attempt, on the global log
    for (const cLoggedLine& line : lines)
    {
        EXPECT_EQ(line.text, "Texture tex1: Warning! Temporary textures cannot be prepared for rendering.");
        EXPECT_EQ(line.name, "");
        EXPECT_EQ(line.level, 0);
    }
    EXPECT_FALSE(texture.Lock(false).locked);
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);
}

TEST_F(TextureTest, ClearOfOpaqueBlackReadsAsScaledBytesAndWritesThemBack)
{
    cTexture& texture = Make(kTextureFormatArgb32, 2, 2);
    log.Clear();
    texture.Clear(0xFF000000);
    EXPECT_EQ(TextsOf("TEXTURE"), (Lines{"No Channel Data. Channel data created. "}));
    EXPECT_TRUE(texture.AreChannelsDirty());
    for (float alpha : Plane(texture, kChannelAlpha))
    {
        EXPECT_EQ(alpha, 0.99609375f);
    }
    for (int plane : {kChannelRed, kChannelGreen, kChannelBlue})
    {
        for (float value : Plane(texture, plane))
        {
            EXPECT_EQ(value, 0.0f);
        }
    }
    ASSERT_TRUE(texture.WriteChannels());
    EXPECT_FALSE(texture.AreChannelsDirty());
    std::vector<uint8_t> bytes = BytesOf(texture);
    ASSERT_EQ(bytes.size(), 16u);
    for (size_t texel = 0; texel < 4; ++texel)
    {
        EXPECT_EQ(bytes[texel * 4 + 0], 0);  // blue
        EXPECT_EQ(bytes[texel * 4 + 1], 0);
        EXPECT_EQ(bytes[texel * 4 + 2], 0);
        EXPECT_EQ(bytes[texel * 4 + 3], 255);  // alpha
    }

    texture.Clear(0x80FF4001);
    EXPECT_EQ(Plane(texture, kChannelAlpha)[0], 128 / 256.0f);
    EXPECT_EQ(Plane(texture, kChannelRed)[0], 255 / 256.0f);
    EXPECT_EQ(Plane(texture, kChannelGreen)[0], 64 / 256.0f);
    EXPECT_EQ(Plane(texture, kChannelBlue)[0], 1 / 256.0f);
}

TEST_F(TextureTest, WriteChannelsScalesTruncatesAndClamps)
{
    struct Case
    {
        float value;
        uint8_t byte;
    };
    const Case cases[] = {
        {1.0f, 255},   // 256 clamped
        {0.999f, 255},
        {0.5f, 128},
        {-0.1f, 0},
        {0.0f, 0},
        {0.00390625f, 1},
        {0.0078f, 1},  // 1.9968 truncated
        {1e30f, 255},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    const size_t count = sizeof(cases) / sizeof(cases[0]);
    cTexture& argb = Make(kTextureFormatArgb32, uint32_t(count), 1, kTextureNormal, true);
    cTexture& alpha = Make(kTextureFormatA8, uint32_t(count), 1, kTextureNormal, true);
    for (size_t i = 0; i < count; ++i)
    {
        for (int plane = 0; plane < 4; ++plane)
        {
            argb.GetChannelPlanes()[plane][i] = cases[i].value;
        }
        alpha.GetChannelPlanes()[0][i] = cases[i].value;
    }
    ASSERT_TRUE(argb.WriteChannels());
    ASSERT_TRUE(alpha.WriteChannels());
    std::vector<uint8_t> argbBytes = BytesOf(argb);
    std::vector<uint8_t> alphaBytes = BytesOf(alpha);
    for (size_t i = 0; i < count; ++i)
    {
        for (int byte = 0; byte < 4; ++byte)
        {
            EXPECT_EQ(argbBytes[i * 4 + byte], cases[i].byte) << "value " << cases[i].value;
        }
        EXPECT_EQ(alphaBytes[i], cases[i].byte) << "value " << cases[i].value;
    }
}

TEST_F(TextureTest, ReadChannelsTakesTheLittleEndianTexelLayout)
{
    cTexture& texture = Make(kTextureFormatArgb32, 2, 1, kTextureNormal, true);
    const TextureInfo& info = texture.Lock(false);
    ASSERT_TRUE(info.locked);
    const uint8_t texels[8] = {10, 20, 30, 40, 0, 128, 255, 1};
    std::copy(texels, texels + 8, info.bits);
    texture.Unlock();
    texture.SetChannelsDirty();
    ASSERT_TRUE(texture.ReadChannels());
    EXPECT_FALSE(texture.AreChannelsDirty());
    EXPECT_EQ(Plane(texture, kChannelAlpha), (std::vector<float>{40 / 256.0f, 1 / 256.0f}));
    EXPECT_EQ(Plane(texture, kChannelRed), (std::vector<float>{30 / 256.0f, 255 / 256.0f}));
    EXPECT_EQ(Plane(texture, kChannelGreen), (std::vector<float>{20 / 256.0f, 128 / 256.0f}));
    EXPECT_EQ(Plane(texture, kChannelBlue), (std::vector<float>{10 / 256.0f, 0.0f}));
}

TEST_F(TextureTest, ClearChannelFillsPlanesByChannel)
{
    struct Case
    {
        int format, channel;
        std::vector<float> expected;  // per plane after clearing to 0.25 from 0.75
    };
    const Case cases[] = {
        {kTextureFormatArgb32, kChannelAlpha, {0.25f, 0.75f, 0.75f, 0.75f}},
        {kTextureFormatArgb32, kChannelGreen, {0.75f, 0.75f, 0.25f, 0.75f}},
        {kTextureFormatArgb32, kChannelColor, {0.75f, 0.25f, 0.25f, 0.25f}},
        {kTextureFormatArgb32, kChannelAll, {0.75f, 0.25f, 0.25f, 0.25f}},  // alpha untouched
        {kTextureFormatA8, kChannelColor, {0.25f}},                         // the only plane
        {kTextureFormatA8, kChannelAll, {0.25f}},
        {kTextureFormatA8, kChannelBlue, {0.25f}},
    };
    for (const Case& c : cases)
    {
        cTexture& texture = Make(c.format, 3, 2, kTextureNormal, true);
        for (size_t plane = 0; plane < c.expected.size(); ++plane)
        {
            FillPlane(texture, int(plane), 0.75f);
        }
        texture.ClearChannel(c.channel, 0.25f);
        EXPECT_TRUE(texture.AreChannelsDirty());
        for (size_t plane = 0; plane < c.expected.size(); ++plane)
        {
            for (float value : Plane(texture, int(plane)))
            {
                EXPECT_EQ(value, c.expected[plane]) << "format " << c.format << " channel " << c.channel << " plane "
                                                    << plane;
            }
        }
    }
}

TEST_F(TextureTest, ChannelOperationsWithoutAReadableImageLeaveTheTextureAlone)
{
    cTexture& temporary = Make(kTextureFormatArgb32, 4, 4, kTextureTemporary);
    cTexture& target = Make(kTextureFormatArgb32, 4, 4, kTextureRenderTarget);
    cTexture& source = Make(kTextureFormatArgb32, 4, 4, kTextureNormal, true);
    for (cTexture* texture : {&temporary, &target})
    {
        texture->Clear(0xFFFFFFFF);
        texture->ClearChannel(kChannelRed, 1.0f);
        texture->CopyChannels(&source, kChannelAll, kChannelAll, kFilterOff);
        EXPECT_FALSE(texture->HasChannelData());
        EXPECT_FALSE(texture->AreChannelsDirty());
        EXPECT_FALSE(texture->ReadChannels());
        EXPECT_FALSE(texture->WriteChannels());
    }
    // A temporary texture made with planes lives in them.
    cTexture& planes = Make(kTextureFormatArgb32, 4, 4, kTextureTemporary, true);
    planes.Clear(0x40FFFFFF);
    EXPECT_EQ(Plane(planes, kChannelAlpha)[5], 0.25f);
    EXPECT_FALSE(planes.WriteChannels());
    EXPECT_TRUE(planes.AreChannelsDirty());
}

TEST_F(TextureTest, ChannelArgumentsOutsideTheTablesAreRefused)
{
    cTexture& texture = Make(kTextureFormatArgb32, 2, 2, kTextureNormal, true);
    cTexture& source = Make(kTextureFormatArgb32, 2, 2, kTextureNormal, true);
    FillPlane(source, kChannelRed, 0.5f);
    log.Clear();
    texture.ClearChannel(-1, 1.0f);
    texture.ClearChannel(6, 1.0f);
    texture.CopyChannels(&source, -1, kChannelRed, kFilterOff);
    texture.CopyChannels(&source, kChannelRed, 6, kFilterOff);
    texture.CopyChannels(&source, kChannelRed, kChannelRed, -1);
    texture.CopyChannels(&source, kChannelRed, kChannelRed, 3);
    EXPECT_EQ(TextsOf("TEXTURE").size(), 6u);
    EXPECT_FALSE(texture.AreChannelsDirty());
    for (int plane = 0; plane < 4; ++plane)
    {
        for (float value : Plane(texture, plane))
        {
            EXPECT_EQ(value, 0.0f);
        }
    }
}

TEST_F(TextureTest, CopyChannelsCombinesPlanesByChannel)
{
    struct Case
    {
        int sourceChannel, destinationChannel;
        float a, r, g, b;  // the destination afterwards
    };
    // Source: a 0.1, r 0.2, g 0.3, b 0.6 (colour average 11/30); destination: a 0.5, r g b 0.9.
    const float average = float((double(0.2f) + double(0.3f) + double(0.6f)) / 3.0);
    const Case cases[] = {
        {kChannelRed, kChannelAlpha, 0.2f, 0.9f, 0.9f, 0.9f},
        {kChannelAlpha, kChannelColor, 0.5f, 0.1f, 0.1f, 0.1f},
        {kChannelGreen, kChannelAll, 0.3f, 0.3f, 0.3f, 0.3f},
        {kChannelColor, kChannelBlue, 0.5f, 0.9f, 0.9f, average},
        {kChannelAll, kChannelAlpha, float(double(average) * 0.5f), 0.9f, 0.9f, 0.9f},  // times its own alpha
        {kChannelAll, kChannelGreen, 0.5f, 0.9f, float(double(average) * 0.5f), 0.9f},
        {kChannelColor, kChannelAll, 0.5f, 0.2f, 0.3f, 0.6f},
        {kChannelAll, kChannelColor, 0.5f, 0.2f, 0.3f, 0.6f},
        {kChannelAll, kChannelAll, 0.1f, 0.2f, 0.3f, 0.6f},
    };
    cTexture& source = Make(kTextureFormatArgb32, 2, 2, kTextureNormal, true);
    const float sourceValues[4] = {0.1f, 0.2f, 0.3f, 0.6f};
    for (int plane = 0; plane < 4; ++plane)
    {
        FillPlane(source, plane, sourceValues[plane]);
    }
    for (const Case& c : cases)
    {
        cTexture& destination = Make(kTextureFormatArgb32, 2, 2, kTextureNormal, true);
        const float destinationValues[4] = {0.5f, 0.9f, 0.9f, 0.9f};
        for (int plane = 0; plane < 4; ++plane)
        {
            FillPlane(destination, plane, destinationValues[plane]);
        }
        destination.CopyChannels(&source, c.sourceChannel, c.destinationChannel, kFilterOff);
        EXPECT_TRUE(destination.AreChannelsDirty());
        const float expected[4] = {c.a, c.r, c.g, c.b};
        for (int plane = 0; plane < 4; ++plane)
        {
            EXPECT_FLOAT_EQ(Plane(destination, plane)[3], expected[plane])
                << "source " << c.sourceChannel << " destination " << c.destinationChannel << " plane " << plane;
        }
    }
}

TEST_F(TextureTest, CopyFromAnAlphaTextureIntoAllChannels)
{
    cTexture& source = Make(kTextureFormatA8, 2, 1, kTextureNormal, true);
    source.GetChannelPlanes()[0][0] = 0.25f;
    source.GetChannelPlanes()[0][1] = 0.75f;
    cTexture& destination = Make(kTextureFormatArgb32, 2, 1, kTextureNormal, true);
    destination.CopyChannels(&source, kChannelRed, kChannelAll, kFilterOff);  // a one-channel source reads plane 0
    for (int plane = 0; plane < 4; ++plane)
    {
        EXPECT_EQ(Plane(destination, plane), (std::vector<float>{0.25f, 0.75f})) << plane;
    }
    // Into a one-channel destination every copy lands in its only plane.
    cTexture& alpha = Make(kTextureFormatA8, 2, 1, kTextureNormal, true);
    alpha.CopyChannels(&destination, kChannelGreen, kChannelColor, kFilterOff);
    EXPECT_EQ(Plane(alpha, 0), (std::vector<float>{0.25f, 0.75f}));
}

TEST_F(TextureTest, CopyMakesMissingPlanesFromTheImages)
{
    cTexture& source = Make(kTextureFormatArgb32, 2, 2);
    cTexture& destination = Make(kTextureFormatArgb32, 2, 2);
    const TextureInfo& info = source.Lock(false);
    ASSERT_TRUE(info.locked);
    std::fill(info.bits, info.bits + 16, uint8_t(64));
    source.Unlock();
    log.Clear();
    destination.CopyChannels(&source, kChannelAll, kChannelAll, kFilterOff);
    // Both messages go to the destination's log.
    std::vector<cLoggedLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Texture 'tex1' has no Channel Data! Channel data created.");
    EXPECT_EQ(lines[0].name, "tex2");
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[1].text, "No Channel Data. Channel data created. ");
    EXPECT_EQ(lines[1].name, "tex2");
    EXPECT_TRUE(source.HasChannelData());
    EXPECT_EQ(Plane(destination, kChannelBlue)[0], 0.25f);
}

TEST_F(TextureTest, CopyBetweenSizesNeedsAFilter)
{
    cTexture& source = Make(kTextureFormatArgb32, 4, 4, kTextureNormal, true);
    cTexture& destination = Make(kTextureFormatArgb32, 2, 2, kTextureNormal, true);
    FillPlane(source, kChannelRed, 0.5f);
    log.Clear();
    destination.CopyChannels(&source, kChannelAll, kChannelAll, kFilterOff);
    EXPECT_EQ(TextsOf("TEXTURE"), (Lines{"Copy from 'tex1' failed! Resampling needed."}));
    EXPECT_EQ(log.Lines()[0].level, 3);
    EXPECT_EQ(std::string(log.Lines()[0].name), "tex2");
    EXPECT_FALSE(destination.AreChannelsDirty());
    EXPECT_EQ(Plane(destination, kChannelRed)[0], 0.0f);
}

TEST_F(TextureTest, PointFilterTakesEverySecondValueFromTheFirst)
{
    cTexture& source = Make(kTextureFormatArgb32, 256, 256, kTextureTemporary, true);
    cTexture& destination = Make(kTextureFormatArgb32, 128, 128, kTextureTemporary, true);
    for (int plane = 0; plane < 4; ++plane)
    {
        for (uint32_t i = 0; i < 256 * 256; ++i)
        {
            source.GetChannelPlanes()[plane][i] = float(i) + plane * 0.25f;
        }
    }
    destination.CopyChannels(&source, kChannelAll, kChannelAll, kFilterPoint);
    for (int plane = 0; plane < 4; ++plane)
    {
        for (uint32_t y = 0; y < 128; ++y)
        {
            for (uint32_t x = 0; x < 128; ++x)
            {
                float expected = float((2 * y) * 256 + 2 * x) + plane * 0.25f;
                ASSERT_EQ(destination.GetChannelPlanes()[plane][y * 128 + x], expected)
                    << "plane " << plane << " at " << x << "," << y;
            }
        }
    }
    // Upwards, each source value covers a block.
    cTexture& small = Make(kTextureFormatA8, 2, 1, kTextureTemporary, true);
    small.GetChannelPlanes()[0][0] = 0.25f;
    small.GetChannelPlanes()[0][1] = 0.5f;
    cTexture& wide = Make(kTextureFormatA8, 5, 2, kTextureTemporary, true);
    wide.CopyChannels(&small, kChannelAlpha, kChannelAlpha, kFilterPoint);
    EXPECT_EQ(Plane(wide, 0), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f}));
}

TEST_F(TextureTest, LinearFilterBlendsNeighbours)
{
    cTexture& source = Make(kTextureFormatA8, 2, 1, kTextureTemporary, true);
    source.GetChannelPlanes()[0][0] = 0.0f;
    source.GetChannelPlanes()[0][1] = 1.0f;
    cTexture& destination = Make(kTextureFormatA8, 4, 1, kTextureTemporary, true);
    destination.CopyChannels(&source, kChannelAlpha, kChannelAlpha, kFilterLinear);
    EXPECT_EQ(Plane(destination, 0), (std::vector<float>{0.0f, 0.25f, 0.75f, 1.0f}));
}

TEST_F(TextureTest, UploadChannelsWritesOnlyDirtyPlanes)
{
    cTexture& texture = Make(kTextureFormatA8, 2, 2, kTextureNormal, true);
    texture.UploadChannels();  // clean: nothing is written
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);
    texture.ClearChannel(kChannelAlpha, 0.5f);
    texture.UploadChannels();
    EXPECT_FALSE(texture.AreChannelsDirty());
    EXPECT_EQ(BytesOf(texture), (std::vector<uint8_t>{128, 128, 128, 128}));
}

TEST_F(TextureTest, ReleaseReturnsToTheNewStateButKeepsNameAndFlags)
{
    cTexture& texture = Make(kTextureFormatArgb32, 4, 4, kTextureRenderTarget, true);
    texture.SetKept(true);
    texture.SetManaged(true);
    ASSERT_NE(texture.GetLevelSurface(), nullptr);
    texture.ReleaseDeviceTexture();
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);
    EXPECT_FALSE(texture.IsPrepared());
    EXPECT_TRUE(texture.HasChannelData());  // device loss keeps the planes
    ASSERT_TRUE(texture.Prepare());         // and the texture comes back

    texture.Release();
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);
    EXPECT_FALSE(texture.HasChannelData());
    EXPECT_EQ(texture.GetUsage(), kTextureTemporary);
    EXPECT_EQ(std::string(texture.GetName().GetText()), "tex1");
    EXPECT_TRUE(texture.IsKept());
    EXPECT_TRUE(texture.IsManaged());
}

TEST_F(TextureTest, CreateChannelDataTwiceKeepsTheFirstPlanes)
{
    cTexture& texture = Make(kTextureFormatArgb32, 2, 2, kTextureNormal, true);
    float* first = texture.GetChannelPlanes()[0];
    log.Clear();
    EXPECT_TRUE(texture.CreateChannelData());
    EXPECT_EQ(TextsOf("TEXTURE"), (Lines{"ChannelData already exists."}));
    EXPECT_EQ(log.Lines()[0].level, 2);
    EXPECT_EQ(texture.GetChannelPlanes()[0], first);
}
}  // namespace
