/*
 * Gives texture generators their naming, spawning and texture lookup, all routed through the
 * resource manager. Renaming and lookup cope with a missing manager, and output textures are
 * reused by name where they already match.
 */
#include "engine/graphics/cTextureGenerator.h"

#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"

cTextureGenerator::cTextureGenerator() : className("TextureGenerator")
{
    SetTag("TEXTUREGENERATOR");
    cModule::SetName("TextureGenerator");  // a new generator is in no registry yet
}

cTextureGenerator::~cTextureGenerator() = default;

void cTextureGenerator::SetName(const cString& newName)
{
    // The manager gets the first try, so its registry and the module's name change together; the
    // plain rename serves only when it declines or is absent.
    cResourceManager* manager = cResourceManager::Get();
    if (manager == nullptr || !manager->RenameRegistered(this, newName))
    {
        cModule::SetName(newName);
    }
}

cTextureGenerator* cTextureGenerator::Spawn(const cString& generatorName)
{
    cTextureGenerator* generator = QNEW cTextureGenerator();
    generator->SetName(generatorName);
    return generator;
}

cTexture* cTextureGenerator::FindTexture(const cString& textureName)
{
    cResourceManager* manager = cResourceManager::Get();
    return manager != nullptr ? manager->GetTexture(textureName, false) : nullptr;
}

cTexture* cTextureGenerator::GetOrCreateTexture(int size, const cString& textureName, int format, int usage)
{
    cResourceManager* manager = cResourceManager::Get();
    if (manager == nullptr)
    {
        return nullptr;
    }
    // Held from lookup to creation, so no other thread taking this lock can register the same name
    // in between.
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    cTexture* texture = FindTexture(textureName);
    if (texture == nullptr)
    {
        texture = manager->CreateTexture(textureName, size, size, format, usage, true);
    }
    else if (texture->GetWidth() != uint32_t(size) || texture->GetHeight() != uint32_t(size) ||
             texture->GetFormat() != format || texture->GetUsage() != usage)
    {
        // The object is remade in place, so pointers and holder records stay valid but the old
        // pixels go: asking for 256 when 128 exists lands here. Releasing first also avoids
        // Create's overwrite message.
        texture->Release();
        if (!texture->Create(format, textureName, uint32_t(size), uint32_t(size), usage, true))
        {
            return nullptr;
        }
    }
    else if (!texture->HasChannelData())
    {
        // Generators write the planes: a reused texture without them gets them.
        texture->CreateChannelData();
    }
    if (texture != nullptr)
    {
        texture->SetKept(true);
    }
    return texture;
}
