#include "tools/contentbake/cTextureBaker.h"

#include <stb_image_write.h>

#include <algorithm>

#include "tools/contentbake/InParallel.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/fontbake/cDataWriter.h"

namespace
{
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes.push_back(uint8_t(value >> shift));
    }
}

void AppendToVector(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* first = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size);
}

// Thumbnails of every picture on a dark cloth, each with its name.
cCanvas ContactSheet(const std::vector<cTextureRecipe>& recipes, const std::vector<cCanvas>& pictures,
                     const cArtContext& context)
{
    constexpr int kCell = 200;
    constexpr int kColumns = 10;
    const int rows = (int(pictures.size()) + kColumns - 1) / kColumns;
    cCanvas sheet(kCell * kColumns, kCell * rows);
    sheet.PaintBox(0, 0, float(sheet.GetWidth()), float(sheet.GetHeight()), [](float x, float y, float) {
        const bool check = (int(x) / 16 + int(y) / 16) % 2 == 0;
        return ColorOf(check ? 0xFF3A3A3A : 0xFF2C2C2C);
    });
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const cCanvas& picture = pictures[i];
        const float x = float(int(i) % kColumns * kCell);
        const float y = float(int(i) / kColumns * kCell);
        const float scale = std::min(1.0f, std::min(180.0f / float(picture.GetWidth()), 164.0f / float(picture.GetHeight())));
        const float left = x + (kCell - float(picture.GetWidth()) * scale) * 0.5f;
        const float top = y + 4 + (164 - float(picture.GetHeight()) * scale) * 0.5f;
        sheet.Draw(picture, left, top, scale, ColorOf(0xFFFFFFFF));
        std::string label = recipes[i].name;
        const size_t slash = label.rfind('/');
        if (slash != std::string::npos)
        {
            label = label.substr(slash + 1);
        }
        context.textFont.DrawCentred(sheet, label, x + kCell * 0.5f, y + 172, 22, ColorOf(0xFFFFFFFF), ColorOf(0xFFD0D0D0), 0.8f);
    }
    return sheet;
}
}

std::vector<cTextureRecipe> cTextureBaker::Recipes()
{
    std::vector<cTextureRecipe> recipes;
    AddMenuRecipes(recipes);
    AddHudRecipes(recipes);
    AddMedalRecipes(recipes);
    AddMapRecipes(recipes);
    AddHelpRecipes(recipes);
    AddGizmoRecipes(recipes);
    AddBugRecipes(recipes);
    AddWorldRecipes(recipes);
    return recipes;
}

uint32_t cTextureBaker::PowerOfTwo(uint32_t size)
{
    uint32_t power = 1;
    while (power < size)
    {
        power <<= 1;
    }
    return power;
}

bool cTextureBaker::LoadContext(const std::string& dataFolder, cArtContext& context, std::string& error)
{
    return context.titleFont.Load(dataFolder, "menufont_01", error) && context.textFont.Load(dataFolder, "menufont_02", error);
}

cCanvas cTextureBaker::Paint(const cTextureRecipe& recipe, const cArtContext& context)
{
    cCanvas canvas(recipe.usedWidth, recipe.usedHeight);
    recipe.painter(canvas, context);
    return canvas;
}

std::vector<uint8_t> cTextureBaker::TextureBytes(const cCanvas& canvas)
{
    const uint32_t usedWidth = uint32_t(canvas.GetWidth());
    const uint32_t usedHeight = uint32_t(canvas.GetHeight());
    const uint32_t width = PowerOfTwo(usedWidth);
    const uint32_t height = PowerOfTwo(usedHeight);
    std::vector<uint8_t> bytes;
    bytes.reserve(16 + size_t(width) * height * 4);
    AppendU32(bytes, width);
    AppendU32(bytes, height);
    AppendU32(bytes, usedWidth);
    AppendU32(bytes, usedHeight);
    const std::vector<uint8_t> texels = canvas.Bytes(true);
    for (uint32_t y = 0; y < height; ++y)
    {
        // The unused margin repeats the last used texel (transparent), so that
        // filtering at the used edge does not pull in black.
        const uint32_t sourceY = std::min(y, usedHeight - 1);
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t sourceX = std::min(x, usedWidth - 1);
            const uint8_t* texel = &texels[(size_t(sourceY) * usedWidth + sourceX) * 4];
            const bool margin = x >= usedWidth || y >= usedHeight;
            bytes.insert(bytes.end(), texel, texel + 3);
            bytes.push_back(margin ? 0 : texel[3]);
        }
    }
    return bytes;
}

std::string cTextureBaker::OutputPath(const cTextureRecipe& recipe)
{
    return recipe.jpegImage ? recipe.name : "Data/Textures/" + recipe.name + ".qtx";
}

bool cTextureBaker::BakeAll(const std::string& projectFolder, const std::string& sheetPath, std::string& error)
{
    cArtContext context;
    if (!LoadContext(projectFolder + "/Data", context, error))
    {
        return false;
    }
    const std::vector<cTextureRecipe> recipes = Recipes();
    std::vector<cCanvas> pictures(recipes.size(), cCanvas(1, 1));
    std::vector<std::vector<uint8_t>> files(recipes.size());
    // Each picture is painted on its own, so the order of the workers does not change a byte.
    InParallel(recipes.size(), [&](size_t i) {
        pictures[i] = Paint(recipes[i], context);
        if (recipes[i].jpegImage)
        {
            const std::vector<uint8_t> rgba = pictures[i].Bytes(false);
            stbi_write_jpg_to_func(AppendToVector, &files[i], pictures[i].GetWidth(), pictures[i].GetHeight(), 4,
                                   rgba.data(), 92);
        }
        else
        {
            files[i] = TextureBytes(pictures[i]);
        }
    });

    for (size_t i = 0; i < recipes.size(); ++i)
    {
        if (files[i].empty())
        {
            error = "Cannot encode '" + recipes[i].name + "'.";
            return false;
        }
        if (!cDataWriter::WriteFile(projectFolder + "/" + OutputPath(recipes[i]), files[i].data(), files[i].size(), error))
        {
            return false;
        }
    }
    if (!sheetPath.empty())
    {
        const cCanvas sheet = ContactSheet(recipes, pictures, context);
        std::vector<uint8_t> png;
        const std::vector<uint8_t> rgba = sheet.Bytes(false);
        stbi_write_png_to_func(AppendToVector, &png, sheet.GetWidth(), sheet.GetHeight(), 4, rgba.data(), sheet.GetWidth() * 4);
        if (!cDataWriter::WriteFile(sheetPath, png.data(), png.size(), error))
        {
            return false;
        }
    }
    return true;
}
