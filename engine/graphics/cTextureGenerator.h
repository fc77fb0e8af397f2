#pragma once
// Base of the texture generators: scriptable modules that compute textures from other
// textures by filling the channel planes of textures they find or create in the resource
// manager. A generator class is represented in the resource manager by one prototype; its
// "Spawn" command calls the prototype's Spawn, which makes a new generator of the same class.
#include "engine/core/cModule.h"
#include "source/base/cString.h"

class cTexture;

class cTextureGenerator : public cModule
{
public:
    // Class name, module name "TextureGenerator", tag "TEXTUREGENERATOR".
    cTextureGenerator();
    ~cTextureGenerator() override;

    // A new generator of the same class, named name. Every generator class overrides it.
    virtual cTextureGenerator* Spawn(const cString& generatorName);
    // Spawned, it is filed again under the new name by the resource manager.
    void SetName(const cString& newName) override;

    const cString& GetClassName() const { return className; }

    // The registered texture of exactly that name (no loading), or null.
    static cTexture* FindTexture(const cString& textureName);
    // A size x size texture of that name with channel planes, made or remade to the format
    // and usage, and kept (purges spare it). Null only without a resource manager or when
    // the size, format or usage is refused.
    static cTexture* GetOrCreateTexture(int size, const cString& textureName, int format, int usage);

protected:
    cString className;
};
