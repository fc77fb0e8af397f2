#include "engine/graphics/RenderStates.h"

#include <cstring>

// The integer record has no padding: its bytes are its fields.
bool operator==(const RenderStateBlock& a, const RenderStateBlock& b)
{
    return std::memcmp(&a, &b, sizeof(RenderStateBlock)) == 0;
}

// The texture matrix compares by its bits, as a cache must: any change is sent.
bool operator==(const cMaterialStage& a, const cMaterialStage& b)
{
    return a.colorOp == b.colorOp && a.colorArg1 == b.colorArg1 && a.colorArg2 == b.colorArg2 &&
           a.alphaOp == b.alphaOp && a.alphaArg1 == b.alphaArg1 && a.alphaArg2 == b.alphaArg2 &&
           a.texCoordIndex == b.texCoordIndex && a.textureTransformFlags == b.textureTransformFlags &&
           std::memcmp(a.textureMatrix.m, b.textureMatrix.m, sizeof(a.textureMatrix.m)) == 0;
}

bool operator==(const MaterialColors& a, const MaterialColors& b)
{
    return a.diffuse == b.diffuse && a.ambient == b.ambient && a.emissive == b.emissive &&
           a.specular == b.specular && a.power == b.power;
}
