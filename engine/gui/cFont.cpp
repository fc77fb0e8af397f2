/*
 * Loads a font's atlas through the resource manager and its glyph widths from a metrics file. Load
 * fills both in one call and may be repeated for another name; GetWidth then answers from the
 * table alone.
 */
#include "engine/gui/cFont.h"

#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"

#include <cstdint>

cFont::cFont()
{
    for (float& width : widths)
    {
        width = 1.0f;
    }
}

bool cFont::Load(const cString& fontName)
{
    name = fontName;
    const cString textureName = "Fonts/" + fontName;
    texture = nullptr;
    if (cResourceManager* resources = cResourceManager::Get())
    {
        // Mended: an atlas already registered is shared, not loaded again, since loading
        // replaces (destroys) the texture another font record still points at.
        texture = resources->GetTexture(textureName, false);
        if (texture == nullptr)
        {
            texture = resources->LoadTexture(textureName, textureName, kTextureMipmapped, false);
        }
        if (texture != nullptr)
        {
            texture->SetKept(true);
        }
    }
    // Back to full cells first, so that a second Load keeps no widths of the font before.
    for (float& width : widths)
    {
        width = 1.0f;
    }
    cFileSystem* fileSystem = cFileSystem::Get();
    if (fileSystem == nullptr)
    {
        return true;
    }
    cFS_File* file = fileSystem->Open("FontMetrics/" + fontName + ".qfm");
    if (file->Exists())
    {
        // Two bytes per glyph, an odd last byte dropped: a file of 101 bytes sets 50 widths.
        const int available = file->GetSize() / 2;
        const int measured = available < kMeasuredGlyphs ? available : kMeasuredGlyphs;
        const auto* bytes = reinterpret_cast<const uint8_t*>(file->GetData());
        for (int glyph = 0; glyph < measured && bytes != nullptr; ++glyph)
        {
            // Low byte first: 0x20 0x00 is 32, half a cell, or 0.5.
            unsigned value = unsigned(bytes[2 * glyph]) | unsigned(bytes[2 * glyph + 1]) << 8;
            widths[glyph] = float(value) / 64.0f;
        }
    }
    // Closed whether or not the file exists, as Open gave a record either way.
    fileSystem->Close(file);
    return true;
}

float cFont::GetWidth(int glyph) const
{
    return glyph >= 0 && glyph < kGlyphCount ? widths[glyph] : 1.0f;
}
