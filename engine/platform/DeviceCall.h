#pragma once
// One call that reached a device, as the headless device records it for tests.
#include "engine/platform/DeviceTypes.h"

#include <string>

enum class DeviceCallKind : uint32_t
{
    TestCooperativeLevel,
    Reset,
    Present,
    BeginScene,
    EndScene,
    Clear,
    SetRenderState,
    SetSamplerState,
    SetTextureStageState,
    SetTransform,
    SetLight,
    LightEnable,
    SetMaterial,
    SetTexture,
    SetViewport,
    SetScissorRect,
    CreateTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    ReleaseResource,
    SetRenderTarget,
    StretchRect,
    GetRenderTargetData,
    SetFVF,
    SetStreamSource,
    SetIndices,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    DrawIndexedPrimitiveUP,
};

struct DeviceCall
{
    DeviceCallKind kind;
    uint32_t index;     // stage, sampler or light slot
    uint32_t state;     // state id, clear flags, primitive type, transform type, usage
    uint32_t value;     // state value, clear colour, enable flag, fvf
    uint32_t args[5];   // draw counts, sizes, offsets, in the call's argument order
    uint32_t objectId;  // resource id (0: none, or the back buffer)
    uint32_t objectId2;
    float z;
    DeviceResult result;
};

const char* DeviceCallKindName(DeviceCallKind kind);
// A line such as "SetRenderState(Lighting, 0)" or "Clear(3, 0xFF000000, 1)".
std::string DescribeDeviceCall(const DeviceCall& call);
