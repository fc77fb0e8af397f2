#pragma once
// The compiled model form ".q3d": the parts of an animated object as little-endian records in
// the engine's conventions, read back with block copies and no parsing. Layout (int = signed
// 32-bit, float = 32-bit IEEE, no header, no padding):
//
//   int P; then P part records:
//     int N; N name bytes (no zero); 16 floats local matrix, row by row;
//     int parent (index in the parts list, -1 for the object); int hasMesh; when 1:
//       int V; V x 36-byte vertices (position, normal, ARGB colour, u, v);
//       int S; S x { int I; I x 16-bit indices; 128-byte zero-terminated texture name };
//       int skinned; when 1: V x 56-byte rest vertices (cSkinVertex)
//   then P deformer records: int D; D x int part index (-1 for a bone nobody had).
//
// Values are stored unscaled and untinted. The reader checks every count and index against the
// bytes left and the parts read and refuses the whole file, with a reason, before anything of it
// joins the object; parents may come after their children, but a part below itself is refused.
#include "source/base/cArray.h"
#include "source/base/cString.h"

class cAnimatedObject;
class cBone;
class cByteWriter;

class cModelFile
{
public:
    static constexpr int kTextureNameBytes = 128;
    // 16-bit indices.
    static constexpr int kMaxVertices = 65536;

    // The parts in list order. False, with the reason, when they cannot be stored (a texture
    // name of 128 bytes or more, rest vertices that do not match the drawn ones).
    static bool Write(const cArray<cBone*>& parts, cByteWriter& out, cString& reason);
    // Makes the parts of a compiled image, appends them to the list and attaches them to the
    // object or their parents. False, with the reason and the object untouched, for a file
    // that does not hold together.
    static bool Read(cAnimatedObject& object, cArray<cBone*>& parts, const void* data, int size, cString& reason);
};
