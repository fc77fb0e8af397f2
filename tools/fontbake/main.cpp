// fontbake <data folder> <font folder>: bakes the game's fonts (see cGameFonts.h).

#include "tools/fontbake/cGameFonts.h"

#include <cstdio>
#include <string>

int main(int argumentCount, char** arguments)
{
  if (argumentCount != 3)
  {
    std::fprintf(stderr, "usage: fontbake <data folder> <font folder>\n");
    return 2;
  }
  std::string error;
  if (!cGameFonts::BakeAll(arguments[1], arguments[2], error))
  {
    std::fprintf(stderr, "fontbake: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
