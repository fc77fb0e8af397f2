#pragma once
// One baked picture: where it goes, its sizes and the painter that draws it.
// A texture is stored at power-of-two width and height; the painted part
// (used width x used height, at the top left) is what widgets size
// themselves from, so a layout that fixes an odd size still gets a
// power-of-two texture.
#include <string>
#include <vector>

#include "tools/contentbake/cBakedFont.h"
#include "tools/contentbake/cCanvas.h"

// What painters share: the baked fonts.
struct cArtContext
{
    cBakedFont titleFont;  // menufont_01
    cBakedFont textFont;   // menufont_02
};

struct cTextureRecipe
{
    using cPainter = void (*)(cCanvas& canvas, const cArtContext& context);

    std::string name;  // the engine's texture name ("GUI/menu/logo_01"), or a file path for images
    int usedWidth;
    int usedHeight;
    cPainter painter;
    bool jpegImage = false;  // a start-up image read by path, not a ".qtx" texture
};

void AddMenuRecipes(std::vector<cTextureRecipe>& recipes);
void AddHudRecipes(std::vector<cTextureRecipe>& recipes);
void AddMedalRecipes(std::vector<cTextureRecipe>& recipes);
void AddMapRecipes(std::vector<cTextureRecipe>& recipes);
void AddHelpRecipes(std::vector<cTextureRecipe>& recipes);
void AddGizmoRecipes(std::vector<cTextureRecipe>& recipes);
void AddBugRecipes(std::vector<cTextureRecipe>& recipes);
void AddWorldRecipes(std::vector<cTextureRecipe>& recipes);
