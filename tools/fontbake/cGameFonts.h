#pragma once

// fontbake: the build-time baker of the game's three fonts. The build runs it
// once the tool or a face changes; it reads DejaVu faces with FreeType and
// writes, below the data folder, for each font "Textures/Fonts/<name>.qtx"
// (a 16 x 16 cell glyph atlas, white with alpha coverage) and
// "FontMetrics/<name>.qfm" (each cell's advance), and for all of them the
// character table script "Scripts/lang0_chars.qsc". It uses none of the
// engine's code and writes the same bytes on every run.
//
// Cell b holds the Windows-1252 character of byte b (see cCodePage): ASCII in
// 32-126, typographic extras such as the euro sign and curly quotes in
// 128-159, Latin-1 in 160-255 (cell b = U+00b). Cells 0-31, 127 and the
// unassigned 129, 141, 143, 144 and 157 stay empty and advance like a blank.
// The script maps each character's Unicode code point to its cell, for every
// cell whose character all three faces have.
//
// Faces: "system" is DejaVu Sans Mono Bold at a fixed pitch of 0.7 cell, the
// console's pitch, bold to stay legible when minified; "menufont_01" is
// DejaVu Sans Bold (titles, captions, buttons); "menufont_02" DejaVu Sans
// (running text). The menu fonts are widened by a fifth, since texts are
// mostly drawn in cells taller than wide.

#include "tools/fontbake/cFontBaker.h"

#include <span>
#include <string>
#include <vector>

class cGameFonts
{
public:
  static std::span<const FontRecipe> Recipes();

  // Paths, relative to the data folder, of every file BakeAll writes.
  static std::vector<std::string> OutputFiles();

  // Bakes every font from the faces in fontFolder, then writes the files
  // below dataFolder; nothing is written when a font fails to bake.
  static bool BakeAll(const std::string& dataFolder, const std::string& fontFolder, std::string& error);

  static std::string TexturePath(const FontRecipe& recipe);
  static std::string MetricsPath(const FontRecipe& recipe);
  static std::string CharScriptPath();
};
