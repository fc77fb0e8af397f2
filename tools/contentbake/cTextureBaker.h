#pragma once
// contentbake's texture baker: every picture the game reads by a fixed name,
// painted from the recipes (cTextureRecipe) with the art kit and the baked
// fonts. Textures go to "Data/Textures/<name>.qtx" (the engine's texture
// file: width, height, used width, used height, then B, G, R, A texels from
// the top row; width and height the powers of two holding the used size);
// the start-up images go to their own path as JPEG. A contact sheet PNG of
// everything baked is written for people to look at.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/contentbake/cTextureRecipe.h"

class cTextureBaker
{
public:
    static std::vector<cTextureRecipe> Recipes();

    // Loads the fonts from dataFolder; false with a reason when one is missing.
    static bool LoadContext(const std::string& dataFolder, cArtContext& context, std::string& error);
    static cCanvas Paint(const cTextureRecipe& recipe, const cArtContext& context);
    // The ".qtx" bytes of a painted picture.
    static std::vector<uint8_t> TextureBytes(const cCanvas& canvas);
    // Where a recipe's file goes, relative to the project folder.
    static std::string OutputPath(const cTextureRecipe& recipe);

    // Paints every recipe and writes the files below projectFolder (fonts
    // are read from its "Data"), then the sheet when sheetPath is not empty.
    static bool BakeAll(const std::string& projectFolder, const std::string& sheetPath, std::string& error);

    static uint32_t PowerOfTwo(uint32_t size);
};
