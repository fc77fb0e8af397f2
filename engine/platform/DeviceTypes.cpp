/*
 * Gives the device's plain value types their names, sizes and conversions, with no state of its
 * own. The name functions feed the text of recorded calls and answer "?" for a value they do not
 * know, so they can be given unchecked numbers. DecodeFvf turns a vertex format code into byte
 * offsets, and the matrix and colour helpers work on values and return new ones.
 */
#include "engine/platform/DeviceTypes.h"

const char* DeviceResultName(DeviceResult result)
{
    // There is no default label, so compilers that check enum switches can warn when a new result
    // has no name here.
    switch (result)
    {
    case DeviceResult::Ok:
        return "Ok";
    case DeviceResult::DeviceLost:
        return "DeviceLost";
    case DeviceResult::DeviceNotReset:
        return "DeviceNotReset";
    case DeviceResult::NotAvailable:
        return "NotAvailable";
    case DeviceResult::InvalidCall:
        return "InvalidCall";
    case DeviceResult::OutOfVideoMemory:
        return "OutOfVideoMemory";
    case DeviceResult::DriverInternalError:
        return "DriverInternalError";
    }
    return "?";
}

// Bytes per pixel, or per index for the index formats. Unknown gives 0, so check for it before
// dividing by the result.
uint32_t DeviceFormatBytes(DeviceFormat format)
{
    switch (format)
    {
    case DeviceFormat::A8R8G8B8:
    case DeviceFormat::X8R8G8B8:
    case DeviceFormat::D24X8:
    case DeviceFormat::Index32:
        return 4;
    case DeviceFormat::D16:
    case DeviceFormat::Index16:
        return 2;
    case DeviceFormat::A8:
        return 1;
    case DeviceFormat::Unknown:
        return 0;
    }
    return 0;
}

// A8 counts as a colour format although it carries alpha alone.
bool IsColorFormat(DeviceFormat format)
{
    return format == DeviceFormat::A8R8G8B8 || format == DeviceFormat::X8R8G8B8 || format == DeviceFormat::A8;
}

bool IsDepthFormat(DeviceFormat format)
{
    return format == DeviceFormat::D24X8 || format == DeviceFormat::D16;
}

bool IsIndexFormat(DeviceFormat format)
{
    return format == DeviceFormat::Index16 || format == DeviceFormat::Index32;
}

// Direct3D 9 requires resources in the default pool to be released before a device reset, so this
// tells which textures have to be made again afterwards.
bool IsDefaultPoolUsage(DeviceTextureUsage usage)
{
    return usage == DeviceTextureUsage::Dynamic || usage == DeviceTextureUsage::RenderTarget;
}

const char* RenderStateName(RenderState state)
{
    // The names must follow the order of RenderState. The array has a fixed size, so one name too
    // many does not compile, but one too few leaves a null pointer at the end, which the range
    // check below would let through. The sampler, stage and transform tables work the same way.
    static const char* const names[kRenderStateCount] = {
        "ZEnable",
        "FillMode",
        "ShadeMode",
        "ZWriteEnable",
        "AlphaTestEnable",
        "SrcBlend",
        "DestBlend",
        "CullMode",
        "ZFunc",
        "AlphaRef",
        "AlphaFunc",
        "AlphaBlendEnable",
        "FogEnable",
        "SpecularEnable",
        "FogColor",
        "FogTableMode",
        "FogVertexMode",
        "FogStart",
        "FogEnd",
        "FogDensity",
        "TextureFactor",
        "Lighting",
        "Ambient",
        "ColorVertex",
        "LocalViewer",
        "NormalizeNormals",
        "DiffuseMaterialSource",
        "SpecularMaterialSource",
        "AmbientMaterialSource",
        "EmissiveMaterialSource",
        "MultisampleAntialias",
        "ScissorTestEnable",
    };
    // A negative or oversized value becomes a large unsigned number, so one comparison covers both
    // ends.
    uint32_t index = static_cast<uint32_t>(state);
    return index < kRenderStateCount ? names[index] : "?";
}

const char* SamplerStateName(SamplerState state)
{
    static const char* const names[kSamplerStateCount] = {"AddressU", "AddressV", "MagFilter", "MinFilter",
                                                          "MipFilter"};
    uint32_t index = static_cast<uint32_t>(state);
    return index < kSamplerStateCount ? names[index] : "?";
}

const char* TextureStageStateName(TextureStageState state)
{
    static const char* const names[kStageStateCount] = {
        "ColorOp",   "ColorArg1", "ColorArg2",     "AlphaOp",
        "AlphaArg1", "AlphaArg2", "TexCoordIndex", "TextureTransformFlags"};
    uint32_t index = static_cast<uint32_t>(state);
    return index < kStageStateCount ? names[index] : "?";
}

const char* TransformTypeName(TransformType type)
{
    static const char* const names[kTransformCount] = {"World",    "View",     "Projection", "Texture0",
                                                       "Texture1", "Texture2", "Texture3",   "Texture4",
                                                       "Texture5", "Texture6", "Texture7"};
    uint32_t index = static_cast<uint32_t>(type);
    return index < kTransformCount ? names[index] : "?";
}

const char* PrimitiveTypeName(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return "PointList";
    case PrimitiveType::LineList:
        return "LineList";
    case PrimitiveType::LineStrip:
        return "LineStrip";
    case PrimitiveType::TriangleList:
        return "TriangleList";
    case PrimitiveType::TriangleStrip:
        return "TriangleStrip";
    case PrimitiveType::TriangleFan:
        return "TriangleFan";
    }
    return "?";
}

// Walks the vertex in the fixed order that Direct3D lays it out: position, normal, diffuse,
// specular, texture coordinates. Position, normal, diffuse and one coordinate set give a normal at
// 12, diffuse at 24, coordinates at 28 and a stride of 36. Callers must test valid first, since a
// rejected code can leave some offsets filled in.
FvfLayout DecodeFvf(uint32_t fvf)
{
    FvfLayout layout{};
    // Absent parts are marked with -1 because 0 is a real offset, that of the position.
    layout.normalOffset = layout.diffuseOffset = layout.specularOffset = -1;
    // Only untransformed positions, no point size, no blend weights and two-float coordinates are drawn.
    const uint32_t known = kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfSpecular | kFvfTexCountMask;
    // The position kinds share a group of bits, so the group is compared as a whole. A code of 0
    // has no position and fails here; the second test refuses any bit this function would not
    // account for in the stride.
    if ((fvf & 0x00E) != kFvfXyz || (fvf & ~known) != 0)
    {
        return layout;
    }
    // The position takes three floats, 12 bytes, and so does a normal. The two colours are packed
    // into 4 bytes each.
    uint32_t offset = 12;
    if (fvf & kFvfNormal)
    {
        layout.normalOffset = static_cast<int32_t>(offset);
        offset += 12;
    }
    if (fvf & kFvfDiffuse)
    {
        layout.diffuseOffset = static_cast<int32_t>(offset);
        offset += 4;
    }
    if (fvf & kFvfSpecular)
    {
        layout.specularOffset = static_cast<int32_t>(offset);
        offset += 4;
    }
    layout.texCoordSets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
    // The count field has room for more than the 8 sets allowed. Returning here leaves valid false
    // and stops the loop from writing offsets past the eighth.
    if (layout.texCoordSets > 8)
    {
        return layout;
    }
    for (uint32_t set = 0; set < layout.texCoordSets; ++set)
    {
        layout.texCoordOffset[set] = offset;
        // Two floats per set.
        offset += 8;
    }
    layout.stride = offset;
    layout.valid = true;
    return layout;
}

DeviceMatrix DeviceMatrix::Identity()
{
    DeviceMatrix matrix{};
    for (int i = 0; i < 4; ++i)
    {
        matrix.m[i][i] = 1.0f;
    }
    return matrix;
}

// With row vectors, as Direct3D uses them, the product applies a first and then b, so world times
// view times projection is written in that order. The sum goes into a separate result, so
// assigning it back to one of the inputs works.
DeviceMatrix MultiplyMatrices(const DeviceMatrix& a, const DeviceMatrix& b)
{
    DeviceMatrix result{};
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += a.m[row][k] * b.m[k][column];
            }
            result.m[row][column] = sum;
        }
    }
    return result;
}

DeviceColorValue DeviceColorFromArgb(uint32_t argb)
{
    // The packed order is alpha, red, green, blue from the top byte down, while alpha comes last
    // in the result. 0x80FF4000 becomes red 1, green 0.251, blue 0 and alpha 0.502. Dividing by
    // 255, not 256, lets a full byte reach exactly 1.
    return DeviceColorValue{((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                            ((argb >> 24) & 0xFF) / 255.0f};
}
