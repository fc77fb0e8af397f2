#include "tools/fontbake/cCodePage.h"

namespace
{
// Windows-1252 in 128-159; 0 marks the unassigned code points.
constexpr char32_t highControlRange[32] = {
  0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
}

char32_t cCodePage::CharacterOfCell(uint32_t cell)
{
  if (cell >= CellCount || cell < 32 || cell == 127)
  {
    return 0;
  }
  if (cell >= 128 && cell < 160)
  {
    return highControlRange[cell - 128];
  }
  return cell;
}

bool cCodePage::IsBlank(uint32_t cell)
{
  return cell == 32 || cell == 160;
}
