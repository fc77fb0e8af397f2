#pragma once
// What cAnimatedObject::LoadAnimation does: gives every part of a loaded model the keys of one
// animation in one slot. The text form "Models/" + name + ".qant" (CR LF lines from the
// exporter: "*BONE", "*MODEL", "*ROOT" or "*MESH" name the part the following "*LOCALPOS" and
// "*LOCALROT" frame lines move; frames at 15 per second, positions (x, y, z) as (-x, y, z),
// angles in degrees (x, y, z) as (x, -y, -z) in radians) is parsed, compiled and deleted; else
// the compiled form ".qan" is read:
//
//   int P (the parts of the model it was made for); then P track records in parts-list order:
//     int K; K x 28-byte keys (float time in seconds, rotation x y z, position x y z), ascending.
//
// Stored times and positions are undivided and unscaled: the time divisor and the model's scale
// are applied after every load. The compiled form addresses parts by their place in the list,
// so it belongs to the model it was made with. A load replaces what the slot held, and leaves
// every part with a track in the slot (without keys where the animation does not move it).
#include "engine/core/cFileSystem.h"
#include "source/base/cString.h"

class cAnimatedObject;
class cBone;
class cCommand;
class cFS_File;

class cAnimationLoader
{
public:
    cAnimationLoader(cAnimatedObject& object, int slot, bool loop, float timeDivisor, const cString& name);

    void Load();

private:
    // False when the text gave something the compiled form cannot hold or had errors.
    bool ParseText(const cFS_File* text);
    bool Compile(cFileSystem& files);
    void ReadCompiled(const cFileSystem::cSharedImage& file);
    void PostLoad();
    cBone* FindTarget(const cCommand& line) const;
    void Error(int lineNumber, const cString& text, int& errors) const;

    cAnimatedObject& object;
    int slot;
    bool loop;
    float timeDivisor;
    cString name;
};
