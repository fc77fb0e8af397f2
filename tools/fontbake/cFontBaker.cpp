#include "tools/fontbake/cFontBaker.h"

#include "tools/fontbake/cCodePage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t cellsPerRow = 16;
constexpr uint32_t cellBorder = 1;  // empty texels kept on each side of a cell

FT_F26Dot6 ToF26Dot6(double pixels)
{
  return static_cast<FT_F26Dot6>(std::lround(pixels * 64.0));
}

std::string FreeTypeFailure(const std::string& what, const std::string& path, FT_Error code)
{
  return what + " '" + path + "' (FreeType error " + std::to_string(code) + ").";
}

struct FaceHandle
{
  FT_Face face = nullptr;
  ~FaceHandle()
  {
    if (face)
    {
      FT_Done_Face(face);
    }
  }
};

// Where a cell's glyphs go: the cell's corner in the atlas and the baseline row.
struct CellPlace
{
  uint32_t cell;
  uint32_t cellSize;
  int baseline;
};

// Copies a rendered bitmap into its cell, keeping the cell's border empty.
void BlitIntoCell(const FT_GlyphSlot slot, const CellPlace& place, FontAtlas& atlas)
{
  const FT_Bitmap& bitmap = slot->bitmap;
  const int inner0 = static_cast<int>(cellBorder);
  const int inner1 = static_cast<int>(place.cellSize - cellBorder);
  const uint32_t cornerX = (place.cell % cellsPerRow) * place.cellSize;
  const uint32_t cornerY = (place.cell / cellsPerRow) * place.cellSize;
  for (uint32_t row = 0; row < bitmap.rows; ++row)
  {
    const int y = place.baseline - slot->bitmap_top + static_cast<int>(row);
    if (y < inner0 || y >= inner1)
    {
      continue;
    }
    const uint8_t* source = bitmap.buffer + static_cast<size_t>(row) * static_cast<size_t>(bitmap.pitch);
    for (uint32_t column = 0; column < bitmap.width; ++column)
    {
      const int x = slot->bitmap_left + static_cast<int>(column);
      if (x < inner0 || x >= inner1)
      {
        continue;
      }
      const size_t at = static_cast<size_t>(cornerY + static_cast<uint32_t>(y)) * atlas.size + cornerX + static_cast<uint32_t>(x);
      atlas.coverage[at] = source[column];
    }
  }
}

// Renders one glyph with its advance box centred in the cell; returns its width.
bool RenderCell(FT_Face face, FT_UInt glyphIndex, const CellPlace& place, FontAtlas& atlas,
                const std::string& facePath, std::string& error)
{
  FT_Error code = FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
  if (code != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
  {
    error = FreeTypeFailure("Cannot load glyph " + std::to_string(glyphIndex) + " of", facePath, code);
    return false;
  }
  FT_GlyphSlot slot = face->glyph;
  const double cell = place.cellSize;
  const double inner = cell - 2.0 * cellBorder;
  // The unhinted advance, so that hinting never changes the spacing.
  double advance = static_cast<double>(slot->linearHoriAdvance) / 65536.0;
  if (advance > inner)
  {
    // Wider than a cell (per mille, ligatures): squeeze it to fit.
    FT_Matrix squeeze{static_cast<FT_Fixed>(std::lround(inner / advance * 65536.0)), 0, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &squeeze);
    advance = inner;
  }
  FT_Outline_Translate(&slot->outline, ToF26Dot6((cell - advance) / 2.0), 0);
  code = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
  if (code != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || slot->bitmap.pitch < 0)
  {
    error = FreeTypeFailure("Cannot render glyph " + std::to_string(glyphIndex) + " of", facePath, code);
    return false;
  }
  BlitIntoCell(slot, place, atlas);
  atlas.widths[place.cell] = static_cast<uint16_t>(std::clamp(std::lround(advance / cell * 64.0), 0L, 64L));
  return true;
}
}

cFontBaker::cFontBaker()
{
  FT_Library created = nullptr;
  if (FT_Init_FreeType(&created) == 0)
  {
    library = created;
  }
}

cFontBaker::~cFontBaker()
{
  if (library)
  {
    FT_Done_FreeType(library);
  }
}

bool cFontBaker::Bake(const FontRecipe& recipe, const std::string& facePath, FontAtlas& atlas, std::string& error)
{
  if (!library)
  {
    error = "FreeType could not be initialised.";
    return false;
  }
  if (recipe.cellSize < 4 || recipe.cellSize > 256 || recipe.lineFill <= 0.0 || recipe.lineFill > 1.0)
  {
    error = std::string("Font '") + recipe.name + "' has an unusable cell size or line fill.";
    return false;
  }
  FaceHandle handle;
  FT_Error code = FT_New_Face(library, facePath.c_str(), 0, &handle.face);
  if (code != 0)
  {
    error = FreeTypeFailure("Cannot open font face", facePath, code);
    return false;
  }
  FT_Face face = handle.face;
  if (!FT_IS_SCALABLE(face) || face->ascender <= face->descender)
  {
    error = "Font face '" + facePath + "' has no usable scalable outlines.";
    return false;
  }

  const double cellTexels = recipe.cellSize;
  const double unitsPerEm = face->units_per_EM;
  const double emHeight = recipe.lineFill * cellTexels * unitsPerEm / (face->ascender - face->descender);
  double emWidth = emHeight * recipe.widthScale;
  if (recipe.pitch > 0.0)
  {
    // Monospaced: stretch so that every advance is exactly the pitch.
    const FT_UInt em = FT_Get_Char_Index(face, 'M');
    code = em ? FT_Load_Glyph(face, em, FT_LOAD_NO_SCALE) : 1;
    if (code != 0 || face->glyph->metrics.horiAdvance <= 0)
    {
      error = FreeTypeFailure("Cannot measure the pitch of", facePath, code);
      return false;
    }
    emWidth = recipe.pitch * cellTexels * unitsPerEm / static_cast<double>(face->glyph->metrics.horiAdvance);
  }
  code = FT_Set_Char_Size(face, ToF26Dot6(emWidth), ToF26Dot6(emHeight), 72, 72);
  if (code != 0)
  {
    error = FreeTypeFailure("Cannot size font face", facePath, code);
    return false;
  }

  atlas = FontAtlas{};
  atlas.cellSize = recipe.cellSize;
  atlas.size = recipe.cellSize * cellsPerRow;
  atlas.coverage.assign(static_cast<size_t>(atlas.size) * atlas.size, 0);

  // The face's line box is centred in the cell; the baseline sits on a whole texel row.
  const double ascender = face->ascender * emHeight / unitsPerEm;
  const int baseline = static_cast<int>(std::lround((cellTexels - recipe.lineFill * cellTexels) / 2.0 + ascender));
  for (uint32_t cell = 0; cell < cCodePage::CellCount; ++cell)
  {
    const char32_t character = cCodePage::CharacterOfCell(cell);
    const FT_UInt glyphIndex = character ? FT_Get_Char_Index(face, character) : 0;
    if (glyphIndex == 0)
    {
      continue;
    }
    if (!RenderCell(face, glyphIndex, CellPlace{cell, recipe.cellSize, baseline}, atlas, facePath, error))
    {
      return false;
    }
    atlas.holdsCharacter[cell] = true;
  }
  // An empty cell advances like a blank, so a stray byte never glues words together.
  for (uint32_t cell = 0; cell < cCodePage::CellCount; ++cell)
  {
    if (!atlas.holdsCharacter[cell])
    {
      atlas.widths[cell] = atlas.widths[32];
    }
  }
  return true;
}
