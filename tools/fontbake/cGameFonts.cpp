#include "tools/fontbake/cGameFonts.h"

#include "tools/fontbake/cCodePage.h"
#include "tools/fontbake/cDataWriter.h"

#include <array>

namespace
{
// The line box of the menu fonts leaves room for texts laid out with a line
// spacing of -0.3, as most multi-line menu texts are.
constexpr FontRecipe gameFonts[] = {
  {"system", "DejaVuSansMono-Bold.ttf", 32, 0.9, 1.0, 0.7},
  {"menufont_01", "DejaVuSans-Bold.ttf", 64, 0.75, 1.2, 0.0},
  {"menufont_02", "DejaVuSans.ttf", 64, 0.75, 1.2, 0.0},
};

std::string JoinPath(const std::string& folder, const std::string& name)
{
  if (folder.empty() || folder.back() == '/')
  {
    return folder + name;
  }
  return folder + "/" + name;
}
}

std::span<const FontRecipe> cGameFonts::Recipes()
{
  return gameFonts;
}

std::string cGameFonts::TexturePath(const FontRecipe& recipe)
{
  return std::string("Textures/Fonts/") + recipe.name + ".qtx";
}

std::string cGameFonts::MetricsPath(const FontRecipe& recipe)
{
  return std::string("FontMetrics/") + recipe.name + ".qfm";
}

std::string cGameFonts::CharScriptPath()
{
  return "Scripts/lang0_chars.qsc";
}

std::vector<std::string> cGameFonts::OutputFiles()
{
  std::vector<std::string> files;
  for (const FontRecipe& recipe : gameFonts)
  {
    files.push_back(TexturePath(recipe));
    files.push_back(MetricsPath(recipe));
  }
  files.push_back(CharScriptPath());
  return files;
}

bool cGameFonts::BakeAll(const std::string& dataFolder, const std::string& fontFolder, std::string& error)
{
  cFontBaker baker;
  std::vector<FontAtlas> atlases(std::size(gameFonts));
  std::array<bool, 256> mappedCells;
  mappedCells.fill(true);
  for (size_t font = 0; font < atlases.size(); ++font)
  {
    if (!baker.Bake(gameFonts[font], JoinPath(fontFolder, gameFonts[font].faceFile), atlases[font], error))
    {
      return false;
    }
    for (uint32_t cell = 0; cell < cCodePage::CellCount; ++cell)
    {
      mappedCells[cell] = mappedCells[cell] && atlases[font].holdsCharacter[cell];
    }
  }

  for (size_t font = 0; font < atlases.size(); ++font)
  {
    const std::vector<uint8_t> texture = cDataWriter::TextureBytes(atlases[font]);
    const std::vector<uint8_t> metrics = cDataWriter::MetricsBytes(atlases[font]);
    if (!cDataWriter::WriteFile(JoinPath(dataFolder, TexturePath(gameFonts[font])), texture.data(), texture.size(), error)
        || !cDataWriter::WriteFile(JoinPath(dataFolder, MetricsPath(gameFonts[font])), metrics.data(), metrics.size(), error))
      return false;
  }
  const std::string script = cDataWriter::CharScriptText(mappedCells);
  return cDataWriter::WriteFile(JoinPath(dataFolder, CharScriptPath()), script.data(), script.size(), error);
}
