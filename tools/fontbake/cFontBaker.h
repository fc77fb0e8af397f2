#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FT_LibraryRec_;

// How one font is cut into its atlas: the face and the size of a cell.
struct FontRecipe
{
  const char* name;      // the font's name in the game ("system")
  const char* faceFile;  // file name of the face inside the font folder
  uint32_t cellSize;     // texels per cell side; the atlas is 16 cells square
  double lineFill;       // the face's ascender-to-descender box as a fraction of the cell height
  double widthScale;     // horizontal stretch against the face's own proportions
  double pitch;          // fixed advance in cells for a monospaced font, 0 to keep the face's advances
};

// One baked font: an alpha coverage atlas and the advance of each cell.
struct FontAtlas
{
  uint32_t cellSize = 0;
  uint32_t size = 0;                          // atlas width and height, 16 x cellSize
  std::vector<uint8_t> coverage;              // size x size, row 0 at the top
  std::array<uint16_t, 256> widths{};         // advance in 64ths of a cell
  std::array<bool, 256> holdsCharacter{};     // the face had the cell's character
};

// Renders the cells of one font with FreeType. Each character is drawn white
// with its coverage as alpha, its advance box centred in its cell (the text
// layout centres a glyph's width in the cell), its baseline shared by all
// cells, and a one-texel empty border around every cell so that filtering
// never pulls in a neighbour.
class cFontBaker
{
public:
  cFontBaker();
  ~cFontBaker();
  cFontBaker(const cFontBaker&) = delete;
  cFontBaker& operator=(const cFontBaker&) = delete;

  // False with a reason in error when the face cannot be read or rendered.
  bool Bake(const FontRecipe& recipe, const std::string& facePath, FontAtlas& atlas, std::string& error);

private:
  FT_LibraryRec_* library = nullptr;
};
