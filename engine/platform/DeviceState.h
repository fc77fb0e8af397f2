#pragma once
// Everything a graphics device holds between calls, as plain values, with Direct3D 9's defaults.
#include "engine/platform/DeviceTypes.h"

class cDeviceTexture;
class cDeviceBuffer;

struct DeviceState
{
    uint32_t renderStates[kRenderStateCount];
    uint32_t samplerStates[kDeviceStages][kSamplerStateCount];
    uint32_t stageStates[kDeviceStages][kStageStateCount];
    DeviceMatrix transforms[kTransformCount];
    DeviceLight lights[kDeviceLights];  // type 0: never set
    bool lightEnabled[kDeviceLights];
    DeviceMaterial material;
    DeviceViewport viewport;
    DeviceRect scissor;
    cDeviceTexture* textures[kDeviceStages];
    uint32_t fvf;
    cDeviceBuffer* streamSource;
    uint32_t streamOffset, streamStride;
    cDeviceBuffer* indices;
    cDeviceTexture* renderTarget;  // none: the back buffer

    uint32_t Get(RenderState state) const { return renderStates[static_cast<uint32_t>(state)]; }
    uint32_t Get(uint32_t stage, TextureStageState state) const
    {
        return stageStates[stage][static_cast<uint32_t>(state)];
    }
    uint32_t Get(uint32_t sampler, SamplerState state) const
    {
        return samplerStates[sampler][static_cast<uint32_t>(state)];
    }
    const DeviceMatrix& Get(TransformType type) const { return transforms[static_cast<uint32_t>(type)]; }
};

// The state of a new or reset device drawing to a target of the given size.
void SetDefaultDeviceState(DeviceState& state, uint32_t targetWidth, uint32_t targetHeight, bool depthBuffer);
// The light that enabling a never-set slot gives: white, directional, along +z.
DeviceLight DefaultDeviceLight();
// The whole target as viewport, and as scissor rectangle.
DeviceViewport FullViewport(uint32_t width, uint32_t height);
DeviceRect FullRect(uint32_t width, uint32_t height);
