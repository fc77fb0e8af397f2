/*
 * Builds the state a device starts from, so that code comparing or replaying states has known
 * values to begin with. SetDefaultDeviceState zeroes the whole struct and then writes the
 * defaults, with the Set overloads turning each enum id into an array index. The viewport and
 * scissor depend on the target's size, and the depth test on whether there is a depth buffer.
 */
#include "engine/platform/DeviceState.h"

namespace
{

// The id is used as an index without a range check, so it must be below kRenderStateCount. The
// stage and sampler overloads have the same need for both of their indices.
void Set(DeviceState& state, RenderState id, uint32_t value)
{
    state.renderStates[static_cast<uint32_t>(id)] = value;
}

void Set(DeviceState& state, uint32_t stage, TextureStageState id, uint32_t value)
{
    state.stageStates[stage][static_cast<uint32_t>(id)] = value;
}

void Set(DeviceState& state, uint32_t sampler, SamplerState id, uint32_t value)
{
    state.samplerStates[sampler][static_cast<uint32_t>(id)] = value;
}

}  // namespace

DeviceViewport FullViewport(uint32_t width, uint32_t height)
{
    // The last two values are the depth range, 0 to 1. A 640 by 480 target gives {0, 0, 640, 480,
    // 0, 1}.
    return DeviceViewport{0, 0, width, height, 0.0f, 1.0f};
}

DeviceRect FullRect(uint32_t width, uint32_t height)
{
    return DeviceRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

DeviceLight DefaultDeviceLight()
{
    // The braces zero the fields not set below, so the light adds no ambient or specular colour.
    DeviceLight light{};
    light.type = kLightDirectional;
    light.diffuse = DeviceColorValue{1.0f, 1.0f, 1.0f, 0.0f};
    light.direction = DeviceVector{0.0f, 0.0f, 1.0f};
    return light;
}

void SetDefaultDeviceState(DeviceState& state, uint32_t targetWidth, uint32_t targetHeight, bool depthBuffer)
{
    // This must come first, as it wipes everything. It also sets the texture, buffer and render
    // target pointers to null and marks the lights as never set, without releasing what the
    // pointers referred to.
    state = DeviceState{};
    Set(state, RenderState::ZEnable, depthBuffer ? kZBufferTrue : kZBufferFalse);
    Set(state, RenderState::FillMode, kFillSolid);
    Set(state, RenderState::ShadeMode, kShadeGouraud);
    Set(state, RenderState::ZWriteEnable, 1);
    Set(state, RenderState::AlphaTestEnable, 0);
    // One and Zero together write the source colour unchanged, so turning on blending alone does
    // not alter the picture.
    Set(state, RenderState::SrcBlend, kBlendOne);
    Set(state, RenderState::DestBlend, kBlendZero);
    Set(state, RenderState::CullMode, kCullCounterClockwise);
    Set(state, RenderState::ZFunc, kCmpLessEqual);
    Set(state, RenderState::AlphaRef, 0);
    Set(state, RenderState::AlphaFunc, kCmpAlways);
    Set(state, RenderState::AlphaBlendEnable, 0);
    Set(state, RenderState::FogEnable, 0);
    Set(state, RenderState::SpecularEnable, 0);
    Set(state, RenderState::FogColor, 0);
    Set(state, RenderState::FogTableMode, kFogNone);
    Set(state, RenderState::FogVertexMode, kFogNone);
    // The array holds integers, so floats go in as their bit patterns. A plain 1 stored for the
    // fog end would be read back as a tiny fraction near zero.
    Set(state, RenderState::FogStart, DeviceFloatBits(0.0f));
    Set(state, RenderState::FogEnd, DeviceFloatBits(1.0f));
    Set(state, RenderState::FogDensity, DeviceFloatBits(1.0f));
    Set(state, RenderState::TextureFactor, 0xFFFFFFFF);
    Set(state, RenderState::Lighting, 1);
    Set(state, RenderState::Ambient, 0);
    Set(state, RenderState::ColorVertex, 1);
    Set(state, RenderState::LocalViewer, 1);
    Set(state, RenderState::NormalizeNormals, 0);
    Set(state, RenderState::DiffuseMaterialSource, kMaterialSourceColor1);
    Set(state, RenderState::SpecularMaterialSource, kMaterialSourceColor2);
    Set(state, RenderState::AmbientMaterialSource, kMaterialSourceMaterial);
    Set(state, RenderState::EmissiveMaterialSource, kMaterialSourceMaterial);
    Set(state, RenderState::MultisampleAntialias, 1);
    Set(state, RenderState::ScissorTestEnable, 0);

    for (uint32_t stage = 0; stage < kDeviceStages; ++stage)
    {
        // Stage 0 multiplies the texture with the current colour and takes alpha from the texture.
        // The later stages are disabled, and Direct3D stops at the first disabled one.
        bool first = stage == 0;
        Set(state, stage, TextureStageState::ColorOp, first ? kTopModulate : kTopDisable);
        Set(state, stage, TextureStageState::ColorArg1, kTaTexture);
        Set(state, stage, TextureStageState::ColorArg2, kTaCurrent);
        Set(state, stage, TextureStageState::AlphaOp, first ? kTopSelectArg1 : kTopDisable);
        Set(state, stage, TextureStageState::AlphaArg1, kTaTexture);
        Set(state, stage, TextureStageState::AlphaArg2, kTaCurrent);
        // Each stage starts with the coordinate set of its own number, so stage 3 reads set 3.
        Set(state, stage, TextureStageState::TexCoordIndex, stage);
        Set(state, stage, TextureStageState::TextureTransformFlags, kTtffDisable);

        // Samplers share the loop because there is one per stage, and both arrays have
        // kDeviceStages rows.
        Set(state, stage, SamplerState::AddressU, kAddressWrap);
        Set(state, stage, SamplerState::AddressV, kAddressWrap);
        Set(state, stage, SamplerState::MagFilter, kTexfPoint);
        Set(state, stage, SamplerState::MinFilter, kTexfPoint);
        Set(state, stage, SamplerState::MipFilter, kTexfNone);
    }
    // The zeroed matrices would collapse all geometry into one point, so they are made identities.
    for (DeviceMatrix& matrix : state.transforms)
    {
        matrix = DeviceMatrix::Identity();
    }
    state.viewport = FullViewport(targetWidth, targetHeight);
    state.scissor = FullRect(targetWidth, targetHeight);
}
