#pragma once
// Images for pixel tests: 4 bytes per pixel in the device's order (blue, green, red, alpha), rows
// top first. PNG files in and out, and the comparison against reference images committed beside
// the tests. Every comparison writes what was produced into the output folder for a person to
// look at; with QORRIN_UPDATE_GOLDEN=1 in the environment it writes the reference instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class cTestImage
{
public:
    cTestImage() = default;
    cTestImage(uint32_t width, uint32_t height) : width(width), height(height), bgra(size_t(width) * height * 4, 0) {}

    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    std::vector<uint8_t>& Bytes() { return bgra; }
    const std::vector<uint8_t>& Bytes() const { return bgra; }
    // ARGB of a pixel; 0 outside.
    uint32_t GetPixel(uint32_t x, uint32_t y) const;

    bool WritePng(const std::string& path) const;
    bool ReadPng(const std::string& path);

    // Passes when every channel of every pixel is within tolerance of the reference image
    // goldenFolder/name.png; writes outputFolder/name.png always and outputFolder/name-diff.png
    // (differences in red) on a mismatch.
    ::testing::AssertionResult MatchesGolden(const std::string& goldenFolder, const std::string& outputFolder,
                                             const std::string& name, int tolerance = 2) const;

private:
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgra;
};

// How far two colours (ARGB) are apart in their most different channel.
int ColorDistance(uint32_t a, uint32_t b);
