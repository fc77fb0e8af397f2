#pragma once
// The draw-state records that materials carry and the renderer caches: the render states of
// one material, one texture stage, and the material colours. Each value is the device's own
// number (DeviceTypes.h), so a cached value goes to the device unchanged. The defaults are
// those every new material and every layer start from; the renderer's default colours differ
// from a material's and are set by their owners.
#include "source/base/cMatrix.h"

#include "engine/platform/DeviceTypes.h"

#include <cstdint>
#include <type_traits>

// Thirteen render and sampler states; the filters go to samplers 0 and 1 only.
struct RenderStateBlock
{
    uint32_t lighting = 0;                      // Lighting
    uint32_t zEnable = kZBufferTrue;            // ZEnable
    uint32_t zWrite = 1;                        // ZWriteEnable
    uint32_t alphaBlend = 0;                    // AlphaBlendEnable; 0 opaque pass, 1 blended pass
    uint32_t srcBlend = kBlendSrcAlpha;         // SrcBlend
    uint32_t destBlend = kBlendInvSrcAlpha;     // DestBlend
    uint32_t alphaFunc = kCmpGreaterEqual;      // AlphaFunc
    uint32_t alphaRef = 1;                      // AlphaRef
    uint32_t alphaTest = 1;                     // AlphaTestEnable
    uint32_t magFilter = kTexfLinear;           // MagFilter, samplers 0 and 1
    uint32_t minFilter = kTexfLinear;           // MinFilter, samplers 0 and 1
    uint32_t mipFilter = kTexfLinear;           // MipFilter, samplers 0 and 1
    uint32_t textureFactor = 0xFFFFFFFF;        // TextureFactor
};
static_assert(sizeof(RenderStateBlock) == 13 * 4);
static_assert(std::is_standard_layout_v<RenderStateBlock> && std::is_trivially_copyable_v<RenderStateBlock>);

// One texture stage: eight stage states in the device's order, then the stage's texture
// transform (row-major, row vectors).
struct cMaterialStage
{
    uint32_t colorOp = kTopModulate;
    uint32_t colorArg1 = kTaDiffuse;
    uint32_t colorArg2 = kTaTexture;
    uint32_t alphaOp = kTopModulate;
    uint32_t alphaArg1 = kTaDiffuse;
    uint32_t alphaArg2 = kTaTexture;
    uint32_t texCoordIndex = kTciPassThru;
    uint32_t textureTransformFlags = kTtffDisable;
    cMatrix textureMatrix;  // identity
};
static_assert(sizeof(cMaterialStage) == 8 * 4 + 64);
static_assert(std::is_standard_layout_v<cMaterialStage> && std::is_trivially_copyable_v<cMaterialStage>);

// Material colours, ARGB with alpha in the top byte. The renderer scales each channel byte by
// 0.05 (a byte of 20 is 1.0) and the ambient colour by its ambient modulation.
struct MaterialColors
{
    uint32_t diffuse = 0;
    uint32_t ambient = 0;
    uint32_t emissive = 0;
    uint32_t specular = 0;
    float power = 0.0f;
};
static_assert(sizeof(MaterialColors) == 20);
static_assert(std::is_standard_layout_v<MaterialColors> && std::is_trivially_copyable_v<MaterialColors>);

bool operator==(const RenderStateBlock& a, const RenderStateBlock& b);
bool operator==(const cMaterialStage& a, const cMaterialStage& b);
bool operator==(const MaterialColors& a, const MaterialColors& b);
