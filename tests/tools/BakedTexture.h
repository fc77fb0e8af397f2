#pragma once
// A baked ".qtx" of Data/Textures read back as a canvas, for the content
// checks that look at what the game will draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/contentbake/cCanvas.h"

namespace BakedTexture
{
inline uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// The used part of the texture as a canvas; empty (1 x 1) and a failure when missing.
inline cCanvas Load(const std::filesystem::path& data, const std::string& name)
{
    std::ifstream in(data / "Textures" / (name + ".qtx"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 16)
    {
        ADD_FAILURE() << "texture '" << name << "' missing";
        return cCanvas(1, 1);
    }
    const uint32_t width = U32At(bytes, 0);
    const int usedWidth = int(U32At(bytes, 8));
    const int usedHeight = int(U32At(bytes, 12));
    cCanvas canvas(usedWidth, usedHeight);
    for (int y = 0; y < usedHeight; ++y)
    {
        for (int x = 0; x < usedWidth; ++x)
        {
            const uint8_t* texel = &bytes[16 + (size_t(y) * width + size_t(x)) * 4];
            canvas.Blend(x, y, cColorF{texel[2] / 255.0f, texel[1] / 255.0f, texel[0] / 255.0f, texel[3] / 255.0f}, 1.0f);
        }
    }
    return canvas;
}
}  // namespace BakedTexture
