/*
 * Checks the baked game fonts by running the whole bake into a temporary folder and reading the
 * files back as raw bytes. The fixture bakes once for the suite and keeps the result in static
 * members, which the tests read without changing. Texture decodes the atlas, BakedFont joins it to
 * the metrics, and InkOf measures where one cell's glyph lies, so most checks compare measured ink
 * with the metrics or the code page. The determinism and failure tests run bakes of their own in
 * separate folders.
 */
#include "tools/fontbake/cCodePage.h"
#include "tools/fontbake/cGameFonts.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Binary mode keeps CR LF pairs as they are on disk, which the script check depends on. A file
// that cannot be opened gives an empty vector, so callers check sizes before they index.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first: 00 02 00 00 gives 512. The caller must make sure that at + 3 is
// inside the vector.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
  // Bytes are promoted to int before the shift, so the top one is cast first to keep a value of
  // 128 or more out of the sign bit.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// "char XXXX N": four upper-case hexadecimal digits, then a decimal cell.
bool IsCharLine(const std::string& line)
{
  // The length test comes first so that line[9] exists. The prefix, code and space take ten
  // characters, which leaves one to three digits for the cell: "char 0041 65" has 12.
  if (line.size() < 11 || line.size() > 13 || line.compare(0, 5, "char ") != 0 || line[9] != ' ')
  {
    return false;
  }
  for (size_t at = 5; at < 9; ++at)
  {
    // isdigit needs a value in the range of unsigned char, hence the cast for bytes above 127.
    // Lower-case hexadecimal digits are refused.
    if (!std::isdigit(static_cast<unsigned char>(line[at])) && (line[at] < 'A' || line[at] > 'F'))
    {
      return false;
    }
  }
  for (size_t at = 10; at < line.size(); ++at)
  {
    if (!std::isdigit(static_cast<unsigned char>(line[at])))
    {
      return false;
    }
  }
  return true;
}

// The caller owns the new folder and removes it. An empty path means that it could not be made,
// and callers assert on that before using it.
fs::path MakeTemporaryFolder()
{
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string of
  // our own.
  std::string pattern = (fs::temp_directory_path() / "fontbake-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  return made ? fs::path(made) : fs::path();
}

// A .qtx file as read back: header fields and texels.
struct Texture
{
  uint32_t width = 0, height = 0, usedWidth = 0, usedHeight = 0;
  std::vector<uint8_t> bytes;

  // Texels follow the 16-byte header row by row, four bytes each with alpha last. In a texture 512
  // wide, (1, 0) has its alpha at byte 16 + 4 + 3 = 23.
  uint8_t Alpha(uint32_t x, uint32_t y) const { return bytes[16 + (static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Where a cell's coverage lies, in texels from the cell's corner.
struct Ink
{
  int maxAlpha = 0;
  // The starting values lie beyond any texel, so the first one counted sets all four. A cell with
  // nothing counted keeps right and bottom at -1.
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;  // inclusive
  // The one added turns the inclusive right column into its outer edge: columns 10 to 21 have
  // their centre at 16.0, the middle of a 32-texel cell.
  double CentreX() const { return (left + right + 1) / 2.0; }
};

struct BakedFont
{
  const FontRecipe* recipe = nullptr;
  Texture texture;
  std::vector<uint8_t> metrics;

  // The atlas is 16 cells across. The width stays 0 when the header could not be read, and then so
  // does the cell size.
  uint32_t Cell() const { return texture.width / 16; }
  // Each cell has a 16-bit width, low byte first, so cell 233 uses bytes 466 and 467 and 256 cells
  // need 512 bytes.
  int Width(uint32_t cell) const { return metrics[cell * 2] | metrics[cell * 2 + 1] << 8; }

  Ink InkOf(uint32_t cell) const
  {
    Ink ink;
    const uint32_t size = Cell();
    for (uint32_t y = 0; y < size; ++y)
    {
      for (uint32_t x = 0; x < size; ++x)
      {
        // The cell number counts along rows of 16: cell 233 is column 9, row 14, so with 32-texel
        // cells its corner is at (288, 448).
        const int alpha = texture.Alpha((cell % 16) * size + x, (cell / 16) * size + y);
        ink.maxAlpha = std::max(ink.maxAlpha, alpha);
        // The maximum above has already taken this texel in, so even faint coverage shows that a
        // cell is not empty. The bounds leave out the soft edge below a quarter of full alpha,
        // which would otherwise make a glyph look wider than it is.
        if (alpha < 64)
        {
          continue;
        }
        ink.left = std::min<int>(ink.left, x);
        ink.right = std::max<int>(ink.right, x);
        ink.top = std::min<int>(ink.top, y);
        ink.bottom = std::max<int>(ink.bottom, y);
      }
    }
    return ink;
  }
};

class FontBakeTest : public testing::Test
{
protected:
  // Runs once before the first test of the suite. A failed assertion here only leaves this
  // function, so the tests would still start; SetUp looks at baked to stop them.
  static void SetUpTestSuite()
  {
    dataFolder = MakeTemporaryFolder();
    ASSERT_FALSE(dataFolder.empty());
    std::string error;
    baked = cGameFonts::BakeAll(dataFolder.string(), QORRIN_FONT_DIR, error);
    ASSERT_TRUE(baked) << error;
    for (const FontRecipe& recipe : cGameFonts::Recipes())
    {
      BakedFont font;
      font.recipe = &recipe;
      font.texture.bytes = ReadBytes(dataFolder / cGameFonts::TexturePath(recipe));
      font.metrics = ReadBytes(dataFolder / cGameFonts::MetricsPath(recipe));
      // A file shorter than the header leaves the dimensions at 0, which the header test then
      // reports as a wrong size.
      if (font.texture.bytes.size() >= 16)
      {
        font.texture.width = U32At(font.texture.bytes, 0);
        font.texture.height = U32At(font.texture.bytes, 4);
        font.texture.usedWidth = U32At(font.texture.bytes, 8);
        font.texture.usedHeight = U32At(font.texture.bytes, 12);
      }
      fonts[recipe.name] = std::move(font);
    }
  }

  static void TearDownTestSuite()
  {
    // Passing an error_code makes remove_all report a failure there instead of throwing out of the
    // teardown.
    std::error_code ignored;
    if (!dataFolder.empty())
    {
      fs::remove_all(dataFolder, ignored);
    }
    fonts.clear();
  }

  void SetUp() override
  {
    if (!baked)
    {
      GTEST_SKIP() << "baking failed";
    }
  }

  static inline fs::path dataFolder;
  static inline bool baked = false;
  static inline std::map<std::string, BakedFont> fonts;
};

TEST_F(FontBakeTest, WritesTheFilesTheGameReads)
{
  const std::vector<std::string> expected = {
    "Textures/Fonts/system.qtx", "FontMetrics/system.qfm",
    "Textures/Fonts/menufont_01.qtx", "FontMetrics/menufont_01.qfm",
    "Textures/Fonts/menufont_02.qtx", "FontMetrics/menufont_02.qfm",
    "Scripts/lang0_chars.qsc",
  };
  // The vectors are compared element by element, so the order of the list is checked as well as
  // its contents.
  EXPECT_EQ(cGameFonts::OutputFiles(), expected);
  for (const std::string& file : expected)
  {
    EXPECT_TRUE(fs::is_regular_file(dataFolder / file)) << file;
  }
  EXPECT_FALSE(fs::exists(dataFolder / "Scripts/lang0_chars.qsc.tmp"));
}

TEST_F(FontBakeTest, TextureHeaderGivesAWholeSquareArgbAtlas)
{
  for (const auto& [name, font] : fonts)
  {
    SCOPED_TRACE(name);
    const Texture& texture = font.texture;
    EXPECT_EQ(texture.width, texture.height);
    EXPECT_EQ(texture.width, font.recipe->cellSize * 16);
    EXPECT_EQ(texture.usedWidth, texture.width);
    EXPECT_EQ(texture.usedHeight, texture.height);
    // An assertion rather than an expectation, because the loop below indexes four bytes at a time
    // up to the end. With 32-texel cells the size is 16 + 512 * 512 * 4 = 1048592.
    ASSERT_EQ(texture.bytes.size(), 16 + static_cast<size_t>(texture.width) * texture.height * 4);
    // Blue, green and red are white in every texel, glyph or not.
    size_t coloured = 0;
    for (size_t at = 16; at < texture.bytes.size(); at += 4)
    {
      // The condition adds 0 or 1, so a wrong atlas gives one failure with a count instead of one
      // for each texel.
      coloured += texture.bytes[at] != 0xFF || texture.bytes[at + 1] != 0xFF || texture.bytes[at + 2] != 0xFF;
    }
    EXPECT_EQ(coloured, 0u);
  }
}

TEST_F(FontBakeTest, CellsHoldTheCharacterOfTheirByte)
{
  // Cells are numbered by byte value, and characters convert to theirs. The plain 0 is cell 0, not
  // the digit, which would be cell 48.
  const struct
  {
    uint32_t cell;
    bool inked;
  } cases[] = {
    {'A', true}, {'g', true}, {'~', true}, {' ', false}, {0, false}, {31, false}, {127, false},
    {128, true},   // euro sign
    {129, false},  // unassigned
    {150, true},   // en dash
    {160, false},  // no-break space
    {201, true},   // E with acute
    {233, true},   // e with acute
    {255, true},   // y with diaeresis
  };
  for (const auto& [name, font] : fonts)
  {
    for (const auto& test : cases)
    {
      const Ink ink = font.InkOf(test.cell);
      if (test.inked)
      {
        // Above 200 means that some texel is almost fully covered, while a cell without ink must
        // be exactly 0 in all its texels.
        EXPECT_GT(ink.maxAlpha, 200) << name << " cell " << test.cell;
      }
      else
      {
        EXPECT_EQ(ink.maxAlpha, 0) << name << " cell " << test.cell;
      }
    }
  }
}

TEST_F(FontBakeTest, CellBordersStayEmptySoNeighboursNeverBleed)
{
  for (const auto& [name, font] : fonts)
  {
    const uint32_t cell = font.Cell();
    size_t inkedBorderTexels = 0;
    for (uint32_t y = 0; y < font.texture.height; ++y)
    {
      for (uint32_t x = 0; x < font.texture.width; ++x)
      {
        // With 32-texel cells these are columns and rows 0, 31, 32, 63 and so on. A filtered
        // sample at a cell's edge can mix in the texel next door, so both sides of each boundary
        // have to be clear.
        const bool border = x % cell == 0 || x % cell == cell - 1 || y % cell == 0 || y % cell == cell - 1;
        inkedBorderTexels += border && font.texture.Alpha(x, y) != 0;
      }
    }
    EXPECT_EQ(inkedBorderTexels, 0u) << name;
  }
}

TEST_F(FontBakeTest, GlyphsShareOneBaseline)
{
  for (const auto& [name, font] : fonts)
  {
    SCOPED_TRACE(name);
    // Rows count downwards, so a larger bottom is lower on the screen. H stands flat on the
    // baseline and serves as the reference.
    const int baseline = font.InkOf('H').bottom;
    for (uint32_t cell : {'E', 'x', 'n', 'z'})
    {
      // One row of slack allows for an edge whose coverage falls just on either side of the ink
      // threshold.
      EXPECT_NEAR(font.InkOf(cell).bottom, baseline, 1) << static_cast<char>(cell);
    }
    EXPECT_GT(font.InkOf('g').bottom, baseline + 2);
    EXPECT_LT(font.InkOf(201).top, font.InkOf('E').top - 2);  // the accent rises above the capital
  }
}

// The layout centres a glyph's width (value / 64 of the cell) in its cell, so
// a glyph's visible part must lie centred within that width.
TEST_F(FontBakeTest, MetricsWidthIsTheCentredPartOfTheCell)
{
  for (const auto& [name, font] : fonts)
  {
    SCOPED_TRACE(name);
    ASSERT_EQ(font.metrics.size(), 512u);
    const double cell = font.Cell();
    for (uint32_t glyph : {'H', 'O', 'o', 'x', 'M', 'W', 'A'})
    {
      const Ink ink = font.InkOf(glyph);
      // A width of 64 is the full cell, so 45 in a 32-texel cell is a box of 22.5 texels.
      const double boxWidth = font.Width(glyph) / 64.0 * cell;
      EXPECT_NEAR(ink.CentreX(), cell / 2.0, 1.5) << static_cast<char>(glyph);
      EXPECT_LE(ink.right - ink.left + 1, boxWidth + 1.0) << static_cast<char>(glyph);
      // The lower bound catches a width far too large for its glyph, which the upper bound alone
      // would let through.
      EXPECT_GE(ink.right - ink.left + 1, boxWidth * 0.5) << static_cast<char>(glyph);
    }
    for (uint32_t glyph = 0; glyph < 256; ++glyph)
    {
      EXPECT_LE(font.Width(glyph), 64) << glyph;
      EXPECT_GT(font.Width(glyph), 0) << glyph;
    }
    // Empty cells advance like a blank.
    EXPECT_EQ(font.Width(0), font.Width(' '));
    EXPECT_EQ(font.Width(127), font.Width(' '));
  }
}

TEST_F(FontBakeTest, MenuFontsAreProportionalAndTheSystemFontHasTheConsolePitch)
{
  for (const char* name : {"menufont_01", "menufont_02"})
  {
    const BakedFont& font = fonts.at(name);
    // Doubling the narrow width avoids the rounding that halving the wide one would bring: 20
    // against 41 passes here, but 41 / 2 is 20 in integers.
    EXPECT_LT(font.Width('i') * 2, font.Width('W')) << name;
    EXPECT_LT(font.Width(' '), font.Width('n')) << name;
  }
  // The console steps 0.7 of a cell per character, whatever the glyph.
  const BakedFont& system = fonts.at("system");
  for (uint32_t glyph = 32; glyph < 256; ++glyph)
  {
    // 0.7 * 64 is 44.8, which rounds to 45.
    EXPECT_EQ(system.Width(glyph), 45) << glyph;
  }
}

TEST_F(FontBakeTest, CharScriptMapsEachBakedCharacterToItsCell)
{
  const std::vector<uint8_t> bytes = ReadBytes(dataFolder / cGameFonts::CharScriptPath());
  const std::string text(bytes.begin(), bytes.end());
  ASSERT_GE(text.size(), 2u);
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");

  std::vector<std::string> lines;
  // Splits at CR LF pairs only, so a lone CR or LF stays inside its line. The check above
  // guarantees a closing pair for the last line.
  for (size_t start = 0; start < text.size();)
  {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  std::set<std::string> codes;
  for (const std::string& line : lines)
  {
    EXPECT_TRUE(IsCharLine(line)) << line;  // no bare CR or LF either
    EXPECT_TRUE(codes.insert(line.substr(5, 4)).second) << "repeated code in " << line;
  }
  // ASCII 95, Windows-1252 extras 27, Latin-1 96.
  EXPECT_EQ(lines.size(), 218u);

  // Whole lines are looked up, so a right code with a wrong cell fails. The euro sign shows the
  // difference between the two: code 20AC, cell 128.
  const std::set<std::string> lineSet(lines.begin(), lines.end());
  for (const char* expected : {"char 0041 65", "char 00E9 233", "char 0020 32", "char 007E 126", "char 20AC 128",
                               "char 2014 151", "char 00A0 160", "char 00FF 255"})
    EXPECT_TRUE(lineSet.count(expected)) << expected;
  // Backspace and unassigned code points keep glyph 0, so name entry refuses them.
  for (const char* absent : {"0008", "007F", "0081", "0080"})
  {
    EXPECT_FALSE(codes.count(absent)) << absent;
  }
}

TEST_F(FontBakeTest, MappedCellsAreInkedOrBlank)
{
  for (const auto& [name, font] : fonts)
  {
    for (uint32_t cell = 0; cell < 256; ++cell)
    {
      // Zero marks a cell without a character, and such cells are left to the fixed table in the
      // earlier test.
      if (cCodePage::CharacterOfCell(cell) == 0)
      {
        continue;
      }
      const Ink ink = font.InkOf(cell);
      if (cCodePage::IsBlank(cell))
      {
        EXPECT_EQ(ink.maxAlpha, 0) << name << " cell " << cell;
      }
      else
      {
        EXPECT_GT(ink.maxAlpha, 100) << name << " cell " << cell;
      }
    }
  }
}

TEST_F(FontBakeTest, EveryRunWritesTheSameBytes)
{
  const fs::path again = MakeTemporaryFolder();
  ASSERT_FALSE(again.empty());
  std::string error;
  ASSERT_TRUE(cGameFonts::BakeAll(again.string(), QORRIN_FONT_DIR, error)) << error;
  for (const std::string& file : cGameFonts::OutputFiles())
  {
    // Comparing inside EXPECT_TRUE makes a failure print the file name rather than the contents of
    // both vectors.
    EXPECT_TRUE(ReadBytes(dataFolder / file) == ReadBytes(again / file)) << file;
  }
  std::error_code ignored;
  fs::remove_all(again, ignored);
}

TEST_F(FontBakeTest, MissingFaceFailsAndWritesNothing)
{
  const fs::path empty = MakeTemporaryFolder();
  ASSERT_FALSE(empty.empty());
  std::string error;
  // Data does not exist before the call, so its absence afterwards shows that the bake failed
  // before it created even the output folder.
  EXPECT_FALSE(cGameFonts::BakeAll((empty / "Data").string(), (empty / "no-fonts").string(), error));
  EXPECT_NE(error.find("DejaVuSansMono-Bold.ttf"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(empty / "Data"));
  std::error_code ignored;
  fs::remove_all(empty, ignored);
}

// Not a check: pictures of the atlases for a person to look at. Glyphs are
// white on blue, the width the metrics give each cell is a lighter band, cell
// borders are red.
TEST_F(FontBakeTest, WritesPreviewPictures)
{
  const fs::path folder = fs::path(QORRIN_TEST_OUTPUT_DIR) / "fontbake";
  fs::create_directories(folder);
  for (const auto& [name, font] : fonts)
  {
    const uint32_t size = font.texture.width;
    const uint32_t cell = font.Cell();
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 3);
    for (uint32_t y = 0; y < size; ++y)
    {
      for (uint32_t x = 0; x < size; ++x)
      {
        // The reverse of the lookup in InkOf: with 32-texel cells, (300, 450) is in row 14, column
        // 9, hence cell 233.
        const uint32_t glyph = (y / cell) * 16 + x / cell;
        const double box = font.Width(glyph) / 64.0 * cell;
        // Measured at the texel's middle. A box of 22.5 in a cell of 32 runs from 4.75 to 27.25,
        // so columns 5 to 26 are lightened.
        const double local = x % cell + 0.5;
        const bool inBox = local >= (cell - box) / 2.0 && local <= (cell + box) / 2.0;
        const bool border = x % cell == 0 || y % cell == 0;
        const int alpha = font.texture.Alpha(x, y);
        const int background[3] = {border ? 160 : 16, 16, border ? 16 : (inBox ? 96 : 48)};
        uint8_t* pixel = &pixels[(static_cast<size_t>(y) * size + x) * 3];
        for (int channel = 0; channel < 3; ++channel)
        {
          // Blends white over the background by alpha: 128 over 48 gives (255 * 128 + 48 * 127) /
          // 255 = 151.
          pixel[channel] = static_cast<uint8_t>((255 * alpha + background[channel] * (255 - alpha)) / 255);
        }
      }
    }
    const std::string path = (folder / (name + ".png")).string();
    EXPECT_NE(stbi_write_png(path.c_str(), size, size, 3, pixels.data(), size * 3), 0) << path;
  }
}
}
