#pragma once

#include "tools/fontbake/cFontBaker.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of the game's data files, written without the engine:
// - ".qtx" texture: little-endian width, height, used width, used height
//   (unsigned 32-bit each), then width x height texels from the top row, each
//   blue, green, red, alpha (A8R8G8B8). Glyphs are white; alpha is coverage.
// - ".qfm" metrics: 256 little-endian unsigned 16-bit widths, 64 = a full cell.
// - character script: one "char XXXX N" line per character (code point as four
//   upper-case hexadecimal digits, then its cell), CR LF line ends.
class cDataWriter
{
public:
  static std::vector<uint8_t> TextureBytes(const FontAtlas& atlas);
  static std::vector<uint8_t> MetricsBytes(const FontAtlas& atlas);
  static std::string CharScriptText(const std::array<bool, 256>& mappedCells);

  // Writes through a temporary file renamed into place, so that an
  // interrupted build never leaves a half-written file under its real name.
  static bool WriteFile(const std::string& path, const void* bytes, size_t count, std::string& error);
};
