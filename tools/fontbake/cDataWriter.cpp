#include "tools/fontbake/cDataWriter.h"

#include "tools/fontbake/cCodePage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
{
  for (int shift = 0; shift < 32; shift += 8)
  {
    bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
}
}

std::vector<uint8_t> cDataWriter::TextureBytes(const FontAtlas& atlas)
{
  std::vector<uint8_t> bytes;
  bytes.reserve(16 + atlas.coverage.size() * 4);
  AppendU32(bytes, atlas.size);
  AppendU32(bytes, atlas.size);
  AppendU32(bytes, atlas.size);  // the whole atlas holds image data
  AppendU32(bytes, atlas.size);
  // White everywhere, also where alpha is 0, so that filtering never darkens edges.
  for (uint8_t alpha : atlas.coverage)
  {
    bytes.push_back(0xFF);
    bytes.push_back(0xFF);
    bytes.push_back(0xFF);
    bytes.push_back(alpha);
  }
  return bytes;
}

std::vector<uint8_t> cDataWriter::MetricsBytes(const FontAtlas& atlas)
{
  std::vector<uint8_t> bytes;
  bytes.reserve(atlas.widths.size() * 2);
  for (uint16_t width : atlas.widths)
  {
    bytes.push_back(static_cast<uint8_t>(width));
    bytes.push_back(static_cast<uint8_t>(width >> 8));
  }
  return bytes;
}

std::string cDataWriter::CharScriptText(const std::array<bool, 256>& mappedCells)
{
  std::string text;
  for (uint32_t cell = 0; cell < cCodePage::CellCount; ++cell)
  {
    if (!mappedCells[cell])
    {
      continue;
    }
    char line[32];
    std::snprintf(line, sizeof line, "char %04X %u\r\n", static_cast<unsigned>(cCodePage::CharacterOfCell(cell)), cell);
    text += line;
  }
  return text;
}

bool cDataWriter::WriteFile(const std::string& path, const void* bytes, size_t count, std::string& error)
{
  const std::filesystem::path target(path);
  std::error_code code;
  if (target.has_parent_path())
  {
    std::filesystem::create_directories(target.parent_path(), code);
  }
  if (code)
  {
    error = "Cannot create folder '" + target.parent_path().string() + "': " + code.message() + ".";
    return false;
  }
  const std::filesystem::path temporary(path + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    out.close();
    if (!out)
    {
      std::filesystem::remove(temporary, code);
      error = "Cannot write file '" + temporary.string() + "'.";
      return false;
    }
  }
  std::filesystem::rename(temporary, target, code);
  if (code)
  {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    error = "Cannot rename '" + temporary.string() + "' to '" + path + "': " + code.message() + ".";
    return false;
  }
  return true;
}
