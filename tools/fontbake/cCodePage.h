#pragma once

#include <cstdint>

// The character each atlas cell holds: Windows-1252 (ASCII in 32-126, Latin-1
// in 160-255, typographic extras in 128-159). Texts are byte strings shown cell
// by cell, so a language text kept in that code page shows as written.
// Cells 0-31, 127 and the five unassigned code points 129, 141, 143, 144 and
// 157 hold nothing.
class cCodePage
{
public:
  static constexpr uint32_t CellCount = 256;

  // The Unicode code point shown in the cell, or 0 for an empty cell.
  static char32_t CharacterOfCell(uint32_t cell);

  // Cells whose character prints as nothing but still advances the pen.
  static bool IsBlank(uint32_t cell);
};
