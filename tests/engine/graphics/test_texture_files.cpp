// The two texture readers: ".qtx" files below "Data/Textures/" (written here byte by byte,
// also truncated and with headers the device cannot take) and images imported through the
// decoder into a texture of at least 1024 texels each way, padded with opaque white.
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDeviceTexture.h"
#include "tests/engine/graphics/ResourceFixture.h"
#include "tests/support/cTestImage.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

class TextureFileTest : public cResourceTest
{
protected:
    TextureFileTest()
    {
        ::mkdir((folder / "Data/Textures").c_str(), 0755);
        ::mkdir((folder / "Data/Textures/Fonts").c_str(), 0755);
    }

    void WriteQtx(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        WriteFile("Data/Textures/" + name + ".qtx", bytes);
    }

    // An image whose pixel (x, y) has red x, green y, blue 7 and alpha 200 (mod 256).
    static cTestImage Gradient(uint32_t width, uint32_t height)
    {
        cTestImage image(width, height);
        for (uint32_t y = 0; y < height; ++y)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                uint8_t* pixel = image.Bytes().data() + (size_t(y) * width + x) * 4;
                pixel[0] = 7;
                pixel[1] = uint8_t(y);
                pixel[2] = uint8_t(x);
                pixel[3] = 200;
            }
        }
        return image;
    }
};

TEST_F(TextureFileTest, QtxUsedPartGivesTheLargestCoordinates)
{
    std::vector<uint8_t> texels(4 * 2 * 4, 0);
    WriteQtx("small", QtxBytes(4, 2, 3, 2, texels));
    cTexture texture;
    ASSERT_TRUE(texture.Load("small", "small", kTextureNormal, false));
    EXPECT_EQ(texture.GetWidth(), 4u);
    EXPECT_EQ(texture.GetHeight(), 2u);
    EXPECT_EQ(texture.GetFormat(), kTextureFormatArgb32);
    EXPECT_EQ(texture.GetUsedWidth(), 3u);
    EXPECT_EQ(texture.GetUsedHeight(), 2u);
    EXPECT_EQ(texture.GetMaxU(), 0.5f);
    EXPECT_EQ(texture.GetMaxV(), 0.5f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TextureFileTest, QtxTexelsAreBlueGreenRedAlphaForEveryUsage)
{
    std::vector<uint8_t> texels(2 * 1 * 4, 0);
    texels[0] = 10;
    texels[1] = 20;
    texels[2] = 30;
    texels[3] = 40;
    texels[4] = 255;
    WriteQtx("Fonts/first", QtxBytes(2, 1, 2, 1, texels));
    for (int usage : {kTextureNormal, kTextureMipmapped, kTextureTemporary})
    {
        cTexture texture;
        ASSERT_TRUE(texture.Load("first", "Fonts/first", usage, true)) << usage;
        EXPECT_EQ(texture.GetUsage(), usage);
        ASSERT_TRUE(texture.HasChannelData());
        float* const* planes = texture.GetChannelPlanes();
        EXPECT_EQ(planes[kChannelAlpha][0], 40 / 256.0f) << usage;
        EXPECT_EQ(planes[kChannelRed][0], 30 / 256.0f) << usage;
        EXPECT_EQ(planes[kChannelGreen][0], 20 / 256.0f) << usage;
        EXPECT_EQ(planes[kChannelBlue][0], 10 / 256.0f) << usage;
        EXPECT_EQ(planes[kChannelBlue][1], 255 / 256.0f) << usage;
        EXPECT_FALSE(texture.AreChannelsDirty());
        if (usage != kTextureTemporary)
        {
            EXPECT_EQ(BytesOf(texture), texels) << usage;
        }
        else
        {
            EXPECT_EQ(texture.GetD3DTexture(), nullptr);
        }
    }
}

TEST_F(TextureFileTest, ShortQtxIsZeroFilled)
{
    // The header promises 2 x 2 texels; one and a half come.
    WriteQtx("short", QtxBytes(2, 2, 2, 2, {1, 2, 3, 4, 5, 6}));
    cTexture texture;
    ASSERT_TRUE(texture.Load("short", "short", kTextureNormal, false));
    std::vector<uint8_t> expected(16, 0);
    for (int i = 0; i < 6; ++i)
    {
        expected[i] = uint8_t(i + 1);
    }
    EXPECT_EQ(BytesOf(texture), expected);
}

TEST_F(TextureFileTest, QtxHeadersTheDeviceCannotTakeAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"no header", {}},
        {"width only", {4, 0, 0, 0}},
        {"zero width", QtxBytes(0, 4, 0, 4, {})},
        {"zero height", QtxBytes(4, 0, 4, 0, {})},
        {"too wide", QtxBytes(4097, 1, 1, 1, {})},
        {"too high", QtxBytes(1, 4097, 1, 1, {})},
        {"overflowing", QtxBytes(0x80000000u, 0x80000000u, 1, 1, {})},
    };
    for (const Case& c : cases)
    {
        WriteQtx("bad", c.bytes);
        cTexture texture;
        ASSERT_TRUE(texture.Create(kTextureFormatA8, "before", 8, 8, kTextureNormal, false));
        log.Clear();
        EXPECT_FALSE(texture.Load("bad", "bad", kTextureNormal, false)) << c.what;
        Lines lines = TextsOf("TEXTURE");
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].rfind("Cannot load texture 'bad'. Invalid size ", 0), 0u) << lines[0];
        // Unchanged.
        EXPECT_EQ(std::string(texture.GetName().GetText()), "before") << c.what;
        EXPECT_EQ(texture.GetWidth(), 8u) << c.what;
        EXPECT_EQ(texture.GetFormat(), kTextureFormatA8) << c.what;
        EXPECT_EQ(texture.GetUsedWidth(), 0u) << c.what;
    }
}

TEST_F(TextureFileTest, MissingQtxChangesNothingAndSaysNothing)
{
    cTexture texture;
    EXPECT_FALSE(texture.Load("absent", "absent", kTextureNormal, false));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(texture.GetWidth(), 0u);
    EXPECT_EQ(std::string(texture.GetName().GetText()), "!NULL");
    EXPECT_EQ(fileSystem->GetOpenFileCount(), 0);
}

TEST_F(TextureFileTest, ImageIsPaddedWithOpaqueWhiteToAtLeast1024)
{
    ::mkdir((folder / "screenbranding").c_str(), 0755);
    ASSERT_TRUE(Gradient(300, 200).WritePng(folder / "screenbranding/logo.png"));
    cTexture texture;
    // The engine's own separator, opened through the case-insensitive path layer.
    ASSERT_TRUE(texture.LoadImage("ScreenBranding\\logo.png", "logo"));
    EXPECT_EQ(std::string(texture.GetName().GetText()), "logo");
    EXPECT_EQ(texture.GetWidth(), 1024u);
    EXPECT_EQ(texture.GetHeight(), 1024u);
    EXPECT_EQ(texture.GetUsage(), kTextureMipmapped);
    EXPECT_EQ(texture.GetFormat(), kTextureFormatArgb32);
    EXPECT_EQ(texture.GetUsedWidth(), 300u);
    EXPECT_EQ(texture.GetUsedHeight(), 200u);
    EXPECT_EQ(texture.GetMaxU(), 0.2919921875f);
    EXPECT_FALSE(texture.HasChannelData());

    std::vector<uint8_t> bytes = BytesOf(texture);
    ASSERT_EQ(bytes.size(), size_t(1024) * 1024 * 4);
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = bytes.data() + (size_t(y) * 1024 + x) * 4;
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(pixel(0, 0), 0xC8000007u);
    EXPECT_EQ(pixel(299, 199), 0xC82BC707u);  // red 299 mod 256, green 199
    size_t notWhite = 0;
    for (uint32_t y = 0; y < 1024; ++y)
    {
        for (uint32_t x = 0; x < 1024; ++x)
        {
            if ((x >= 300 || y >= 200) && pixel(x, y) != 0xFFFFFFFFu)
            {
                notWhite++;
            }
        }
    }
    EXPECT_EQ(notWhite, 0u);
}

TEST_F(TextureFileTest, LargeImagesKeepTheirSize)
{
    ASSERT_TRUE(Gradient(2000, 500).WritePng(folder / "wide.png"));
    cTexture texture;
    ASSERT_TRUE(texture.LoadImage("wide.png", "wide"));
    EXPECT_EQ(texture.GetWidth(), 2000u);
    EXPECT_EQ(texture.GetHeight(), 1024u);
    EXPECT_EQ(texture.GetUsedHeight(), 500u);
}

TEST_F(TextureFileTest, ImagesThatCannotBeReadChangeNothing)
{
    WriteText("garbage.jpg", "not an image at all");
    WriteFile("empty.png", {});
    // A missing file is silent (the caller decides whether it matters); a broken one says why.
    const struct
    {
        const char* path;
        bool logged;
    } cases[] = {{"missing.jpg", false}, {"garbage.jpg", true}, {"empty.png", true}};
    for (const auto& each : cases)
    {
        log.Clear();
        cTexture texture;
        ASSERT_TRUE(texture.Create(kTextureFormatA8, "before", 8, 8, kTextureNormal, false));
        EXPECT_FALSE(texture.LoadImage(each.path, "after")) << each.path;
        EXPECT_EQ(std::string(texture.GetName().GetText()), "before") << each.path;
        EXPECT_EQ(texture.GetWidth(), 8u) << each.path;
        const std::string expected = std::string("Cannot decode image '") + each.path + "': ";
        bool logged = false;
        for (const cLoggedLine& line : log.Lines())
        {
            logged = logged || (line.text.rfind(expected, 0) == 0 && line.level == 2);
        }
        EXPECT_EQ(logged, each.logged) << each.path;
    }
}
}  // namespace
