#pragma once
// Values and records of the graphics device (cDevice). State values keep the numbers that the
// engine's own records store (blend modes, compare functions, texture operations, formats), so a
// cached 32-bit value goes to the device unchanged. State names are ids of our own.
#include <cstdint>
#include <cstring>

class cDeviceWindow;

// Results: Ok is 0, every failure is negative.
enum class DeviceResult : int32_t
{
    Ok = 0,
    DeviceLost = -1,
    DeviceNotReset = -2,
    NotAvailable = -3,
    InvalidCall = -4,
    OutOfVideoMemory = -5,
    DriverInternalError = -6,
};
inline bool DeviceFailed(DeviceResult result)
{
    return static_cast<int32_t>(result) < 0;
}
const char* DeviceResultName(DeviceResult result);

enum class DeviceFormat : uint32_t
{
    Unknown = 0,
    A8R8G8B8 = 21,  // bytes blue, green, red, alpha
    X8R8G8B8 = 22,  // as A8R8G8B8, alpha unused (reads back as 255)
    A8 = 28,
    D24X8 = 77,
    D16 = 80,
    Index16 = 101,
    Index32 = 102,
};
// Bytes per pixel (per index for index formats); 0 for Unknown.
uint32_t DeviceFormatBytes(DeviceFormat format);
bool IsColorFormat(DeviceFormat format);
bool IsDepthFormat(DeviceFormat format);
bool IsIndexFormat(DeviceFormat format);

// How a texture lives; the order is the engine's texture usage index.
enum class DeviceTextureUsage : uint32_t
{
    Managed = 0,       // lockable, survives device loss
    AutoMipmap = 1,    // managed; the mipmap chain is rebuilt from level 0 on every upload
    Dynamic = 2,       // lockable, lost with the device
    RenderTarget = 3,  // drawn into, never locked, lost with the device
    SystemMemory = 4,  // processor only: read-back destination, never drawn with
};
bool IsDefaultPoolUsage(DeviceTextureUsage usage);

// ---- State ids (ours) ----------------------------------------------------------------------

enum class RenderState : uint32_t
{
    ZEnable,
    FillMode,
    ShadeMode,
    ZWriteEnable,
    AlphaTestEnable,
    SrcBlend,
    DestBlend,
    CullMode,
    ZFunc,
    AlphaRef,
    AlphaFunc,
    AlphaBlendEnable,
    FogEnable,
    SpecularEnable,
    FogColor,
    FogTableMode,
    FogVertexMode,
    FogStart,    // float bits
    FogEnd,      // float bits
    FogDensity,  // float bits
    TextureFactor,
    Lighting,
    Ambient,
    ColorVertex,
    LocalViewer,
    NormalizeNormals,
    DiffuseMaterialSource,
    SpecularMaterialSource,
    AmbientMaterialSource,
    EmissiveMaterialSource,
    MultisampleAntialias,
    ScissorTestEnable,
    Count
};

enum class SamplerState : uint32_t
{
    AddressU,
    AddressV,
    MagFilter,
    MinFilter,
    MipFilter,
    Count
};

enum class TextureStageState : uint32_t
{
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    TexCoordIndex,
    TextureTransformFlags,
    Count
};

enum class TransformType : uint32_t
{
    World,
    View,
    Projection,
    Texture0,  // Texture0 + stage, up to Texture7
    Count = Texture0 + 8
};

enum class PrimitiveType : uint32_t
{
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

constexpr uint32_t kDeviceStages = 8;  // texture stages and samplers
constexpr uint32_t kDeviceLights = 8;  // light slots
constexpr uint32_t kRenderStateCount = static_cast<uint32_t>(RenderState::Count);
constexpr uint32_t kSamplerStateCount = static_cast<uint32_t>(SamplerState::Count);
constexpr uint32_t kStageStateCount = static_cast<uint32_t>(TextureStageState::Count);
constexpr uint32_t kTransformCount = static_cast<uint32_t>(TransformType::Count);

const char* RenderStateName(RenderState state);
const char* SamplerStateName(SamplerState state);
const char* TextureStageStateName(TextureStageState state);
const char* TransformTypeName(TransformType type);
const char* PrimitiveTypeName(PrimitiveType type);

// ---- State values (the numbers of the engine's records) ------------------------------------

enum : uint32_t
{
    kZBufferFalse = 0,
    kZBufferTrue = 1
};
enum : uint32_t
{
    kFillPoint = 1,
    kFillWireframe = 2,
    kFillSolid = 3
};
enum : uint32_t
{
    kShadeFlat = 1,
    kShadeGouraud = 2
};
enum : uint32_t
{
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendInvSrcColor = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColor = 9,
    kBlendInvDestColor = 10,
    kBlendSrcAlphaSat = 11,
    kBlendBothSrcAlpha = 12,
    kBlendBothInvSrcAlpha = 13,
};
// Culling names the winding that is removed; front faces are clockwise on screen.
enum : uint32_t
{
    kCullNone = 1,
    kCullClockwise = 2,
    kCullCounterClockwise = 3
};
enum : uint32_t
{
    kCmpNever = 1,
    kCmpLess = 2,
    kCmpEqual = 3,
    kCmpLessEqual = 4,
    kCmpGreater = 5,
    kCmpNotEqual = 6,
    kCmpGreaterEqual = 7,
    kCmpAlways = 8,
};
enum : uint32_t
{
    kFogNone = 0,
    kFogExp = 1,
    kFogExp2 = 2,
    kFogLinear = 3
};
enum : uint32_t
{
    kMaterialSourceMaterial = 0,
    kMaterialSourceColor1 = 1,
    kMaterialSourceColor2 = 2
};
enum : uint32_t
{
    kTopDisable = 1,
    kTopSelectArg1 = 2,
    kTopSelectArg2 = 3,
    kTopModulate = 4,
    kTopModulate2x = 5,
    kTopModulate4x = 6,
    kTopAdd = 7,
    kTopAddSigned = 8,
    kTopAddSigned2x = 9,
    kTopSubtract = 10,
    kTopAddSmooth = 11,
    kTopBlendDiffuseAlpha = 12,
    kTopBlendTextureAlpha = 13,
    kTopBlendFactorAlpha = 14,
    kTopBlendTextureAlphaPm = 15,
    kTopBlendCurrentAlpha = 16,
    kTopDotProduct3 = 24,
};
enum : uint32_t
{
    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaTFactor = 3,
    kTaSpecular = 4,
    kTaSelectMask = 0x0F,
    kTaComplement = 0x10,
    kTaAlphaReplicate = 0x20,
};
// Texture coordinate index: the low 16 bits choose the vertex's coordinate set, the high bits a generator.
enum : uint32_t
{
    kTciPassThru = 0,
    kTciCameraSpaceNormal = 0x10000,
    kTciCameraSpacePosition = 0x20000,
    kTciCameraSpaceReflectionVector = 0x30000,
    kTciSphereMap = 0x40000,
};
enum : uint32_t
{
    kTtffDisable = 0,
    kTtffCount1 = 1,
    kTtffCount2 = 2,
    kTtffCount3 = 3,
    kTtffCount4 = 4,
    kTtffProjected = 256
};
enum : uint32_t
{
    kTexfNone = 0,
    kTexfPoint = 1,
    kTexfLinear = 2,
    kTexfAnisotropic = 3
};
enum : uint32_t
{
    kAddressWrap = 1,
    kAddressMirror = 2,
    kAddressClamp = 3
};

enum : uint32_t
{
    kClearTarget = 1,
    kClearZBuffer = 2,
    kClearStencil = 4
};
enum : uint32_t
{
    kCreateMultithreaded = 0x04,
    kCreateSoftwareVertexProcessing = 0x20,
    kCreateHardwareVertexProcessing = 0x40,
};

// Flexible vertex format bits: position, then normal, diffuse colour, specular colour and
// two-float texture coordinate sets, in that order in each vertex.
enum : uint32_t
{
    kFvfXyz = 0x002,
    kFvfNormal = 0x010,
    kFvfDiffuse = 0x040,
    kFvfSpecular = 0x080,
    kFvfTexCountShift = 8,
    kFvfTexCountMask = 0xF00,
};

struct FvfLayout
{
    bool valid;  // only position-first layouts with two-float coordinate sets are drawn
    uint32_t stride;
    int32_t normalOffset;    // -1: none
    int32_t diffuseOffset;   // -1: none; 4 bytes blue, green, red, alpha
    int32_t specularOffset;  // -1: none
    uint32_t texCoordSets;
    uint32_t texCoordOffset[8];
};
FvfLayout DecodeFvf(uint32_t fvf);

// ---- Records ------------------------------------------------------------------------------

struct DeviceColorValue
{
    float r, g, b, a;
};

struct DeviceVector
{
    float x, y, z;
};

// Row-vector convention: a point is transformed as p x M, translation in row 3.
struct DeviceMatrix
{
    float m[4][4];
    static DeviceMatrix Identity();
    bool operator==(const DeviceMatrix& other) const { return std::memcmp(m, other.m, sizeof(m)) == 0; }
    bool operator!=(const DeviceMatrix& other) const { return !(*this == other); }
};
DeviceMatrix MultiplyMatrices(const DeviceMatrix& a, const DeviceMatrix& b);  // a then b

enum : uint32_t
{
    kLightPoint = 1,
    kLightSpot = 2,
    kLightDirectional = 3
};

// A light in world space. Direction is where the light travels.
struct DeviceLight
{
    uint32_t type;
    DeviceColorValue diffuse, specular, ambient;
    DeviceVector position, direction;
    float range, falloff;
    float attenuation0, attenuation1, attenuation2;
    float theta, phi;  // spot cone angles, radians
};

struct DeviceMaterial
{
    DeviceColorValue diffuse, ambient, specular, emissive;
    float power;
};

// Pixels, origin at the top left of the render target.
struct DeviceViewport
{
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

struct DeviceRect
{
    int32_t left, top, right, bottom;
};

struct DisplayMode
{
    uint32_t width, height, refreshRate;
    DeviceFormat format;
};

struct DeviceCaps
{
    uint32_t maxTextureWidth, maxTextureHeight;
    uint32_t maxSimultaneousTextures, maxTextureBlendStages;
    uint32_t maxActiveLights;
    bool hardwareTransformAndLight;
    bool sphereMapTexGen;
};

struct PresentParameters
{
    uint32_t backBufferWidth, backBufferHeight;  // 0 x 0 when windowed: the window's client size
    DeviceFormat backBufferFormat;
    uint32_t backBufferCount;
    bool windowed;
    bool autoDepthStencil;
    DeviceFormat depthStencilFormat;
    bool vsync;
    cDeviceWindow* window;
};

struct LockedRect
{
    uint32_t pitch;  // bytes per row: width x bytes per pixel, rows top first
    uint8_t* bits;
};

inline uint32_t DeviceFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
inline float DeviceBitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
// ARGB colour to floats.
DeviceColorValue DeviceColorFromArgb(uint32_t argb);
