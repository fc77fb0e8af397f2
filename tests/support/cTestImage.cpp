#include "tests/support/cTestImage.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>

uint32_t cTestImage::GetPixel(uint32_t x, uint32_t y) const
{
    if (x >= width || y >= height)
    {
        return 0;
    }
    const uint8_t* pixel = bgra.data() + (size_t(y) * width + x) * 4;
    return uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 | uint32_t(pixel[3]) << 24;
}

int ColorDistance(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        int difference = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        largest = std::max(largest, difference);
    }
    return largest;
}

bool cTestImage::WritePng(const std::string& path) const
{
    if (width == 0 || height == 0)
    {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::vector<uint8_t> rgba(bgra.size());
    for (size_t at = 0; at < bgra.size(); at += 4)
    {
        rgba[at] = bgra[at + 2];
        rgba[at + 1] = bgra[at + 1];
        rgba[at + 2] = bgra[at];
        rgba[at + 3] = bgra[at + 3];
    }
    return stbi_write_png(path.c_str(), int(width), int(height), 4, rgba.data(), int(width * 4)) != 0;
}

bool cTestImage::ReadPng(const std::string& path)
{
    int w = 0, h = 0, components = 0;
    unsigned char* rgba = stbi_load(path.c_str(), &w, &h, &components, 4);
    if (!rgba)
    {
        return false;
    }
    width = uint32_t(w);
    height = uint32_t(h);
    bgra.resize(size_t(width) * height * 4);
    for (size_t at = 0; at < bgra.size(); at += 4)
    {
        bgra[at] = rgba[at + 2];
        bgra[at + 1] = rgba[at + 1];
        bgra[at + 2] = rgba[at];
        bgra[at + 3] = rgba[at + 3];
    }
    stbi_image_free(rgba);
    return true;
}

::testing::AssertionResult cTestImage::MatchesGolden(const std::string& goldenFolder, const std::string& outputFolder,
                                                     const std::string& name, int tolerance) const
{
    std::string produced = outputFolder + "/" + name + ".png";
    std::string golden = goldenFolder + "/" + name + ".png";
    if (!WritePng(produced))
    {
        return ::testing::AssertionFailure() << "cannot write " << produced;
    }
    const char* update = std::getenv("QORRIN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1")
    {
        if (!WritePng(golden))
        {
            return ::testing::AssertionFailure() << "cannot write the reference " << golden;
        }
        return ::testing::AssertionSuccess() << "reference written: " << golden;
    }
    cTestImage expected;
    if (!expected.ReadPng(golden))
    {
        return ::testing::AssertionFailure()
               << "no reference image " << golden << " (run with QORRIN_UPDATE_GOLDEN=1 to write it, then look at it)";
    }
    if (expected.width != width || expected.height != height)
    {
        return ::testing::AssertionFailure() << name << ": size " << width << "x" << height << ", reference "
                                             << expected.width << "x" << expected.height;
    }
    cTestImage difference(width, height);
    size_t mismatches = 0;
    int largest = 0;
    uint32_t firstX = 0, firstY = 0;
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            int distance = ColorDistance(GetPixel(x, y), expected.GetPixel(x, y));
            largest = std::max(largest, distance);
            uint8_t* out = difference.bgra.data() + (size_t(y) * width + x) * 4;
            out[3] = 255;
            if (distance > tolerance)
            {
                if (mismatches++ == 0)
                {
                    firstX = x;
                    firstY = y;
                }
                out[2] = 255;
            }
        }
    }
    if (mismatches == 0)
    {
        return ::testing::AssertionSuccess();
    }
    difference.WritePng(outputFolder + "/" + name + "-diff.png");
    char first[64];
    std::snprintf(first, sizeof(first), "0x%08X, reference 0x%08X", GetPixel(firstX, firstY),
                  expected.GetPixel(firstX, firstY));
    return ::testing::AssertionFailure() << name << ": " << mismatches << " pixels differ by more than " << tolerance
                                         << " (largest " << largest << "); first at (" << firstX << ", " << firstY
                                         << "): " << first << "; see " << produced;
}
