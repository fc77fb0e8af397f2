#pragma once
// What cAnimatedObject::LoadModel does: "Models/" + name + ".q3dt" (text, from the exporter)
// is parsed when it exists, written out as "Models/" + name + ".q3d" and deleted; otherwise the
// compiled file is read. The text goes only once the compiled file is completely on disk (one
// checked, safe write), and never when it had errors or cannot be compiled: it then stays and is
// read again next time. Both forms end in the same steps: parts ordered (bones before meshes),
// positions scaled, white vertices tinted, the object turned -90 degrees about x (the exporter's
// y up becomes the engine's minus z up), bind poses taken, meshes baked and skinned once.
#include "engine/core/cFileSystem.h"
#include "source/base/cString.h"

#include <cstdint>

class cAnimatedObject;
class cFS_File;

class cModelLoader
{
public:
    cModelLoader(cAnimatedObject& object, float scale, uint32_t colour, const cString& name);

    void Load();

private:
    void LoadText(cFileSystem& files, cFS_File* text);
    void LoadCompiled(const cFileSystem::cSharedImage& file);
    // Writes the compiled form of what the text gave; true when it is on disk.
    bool Compile(cFileSystem& files);
    void Order();
    void PostLoad();

    cAnimatedObject& object;
    float scale;
    uint32_t colour;
    cString name;
};
