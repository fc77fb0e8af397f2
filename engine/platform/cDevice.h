#pragma once
// The graphics device: what the renderer, screen, textures, materials, models and blur draw
// through. It keeps Direct3D 9's fixed-function semantics (render, sampler and texture-stage
// states with their values and defaults, row-vector transforms, lights in world space, clockwise
// front faces, depth 0..1, textures and targets with row 0 at the top, colours ARGB), so engine
// code keeps its meaning whatever backend draws. Backends: cGLDevice (OpenGL 2.1 through SDL2)
// and cHeadlessDevice (records every call, for tests). Devices come from a cGraphicsSystem.
// Drawing, clears, target copies, Present and Reset belong to the thread that made the device;
// textures and buffers may be made, locked and destroyed on any thread (their processor copies
// are the truth). State setters store the value and never fail; out-of-range stages are ignored.
#include "engine/platform/DeviceTypes.h"

class cDeviceTexture;
class cDeviceBuffer;

class cDevice
{
public:
    virtual ~cDevice() = default;

    // Status and presentation. Lost: wait; NotReset: call Reset; Ok: draw.
    virtual DeviceResult TestCooperativeLevel() = 0;
    // Default-pool textures (dynamic, render targets) must be destroyed before a Reset.
    // Every state returns to its default.
    virtual DeviceResult Reset(const PresentParameters& parameters) = 0;
    virtual DeviceResult Present() = 0;
    // As the device was created or last reset, with the back buffer size filled in.
    virtual const PresentParameters& GetPresentParameters() const = 0;
    virtual const DeviceCaps& GetCaps() const = 0;

    virtual DeviceResult BeginScene() = 0;
    virtual DeviceResult EndScene() = 0;
    // Clears the viewport (within the scissor rectangle when scissoring is on) of the current
    // target and its depth buffer; depth is written whatever the z-write state.
    virtual DeviceResult Clear(uint32_t flags, uint32_t argbColor, float z, uint32_t stencil) = 0;

    // States.
    virtual void SetRenderState(RenderState state, uint32_t value) = 0;
    virtual uint32_t GetRenderState(RenderState state) const = 0;
    virtual void SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) = 0;
    virtual uint32_t GetSamplerState(uint32_t sampler, SamplerState state) const = 0;
    virtual void SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual uint32_t GetTextureStageState(uint32_t stage, TextureStageState state) const = 0;
    virtual void SetTransform(TransformType type, const DeviceMatrix& matrix) = 0;
    virtual DeviceMatrix GetTransform(TransformType type) const = 0;
    virtual DeviceResult SetLight(uint32_t index, const DeviceLight& light) = 0;
    virtual DeviceResult LightEnable(uint32_t index, bool enable) = 0;
    virtual void SetMaterial(const DeviceMaterial& material) = 0;
    virtual DeviceResult SetTexture(uint32_t stage, cDeviceTexture* texture) = 0;
    virtual cDeviceTexture* GetTexture(uint32_t stage) const = 0;
    virtual void SetViewport(const DeviceViewport& viewport) = 0;
    virtual DeviceViewport GetViewport() const = 0;
    virtual void SetScissorRect(const DeviceRect& rect) = 0;

    // Resources; null when refused (zero or too large a size, unknown format). Owned by the
    // caller, destroyed with delete on any thread.
    virtual cDeviceTexture* CreateTexture(uint32_t width, uint32_t height, DeviceFormat format,
                                          DeviceTextureUsage usage) = 0;
    virtual cDeviceBuffer* CreateVertexBuffer(uint32_t bytes, uint32_t fvf) = 0;
    virtual cDeviceBuffer* CreateIndexBuffer(uint32_t bytes, DeviceFormat indexFormat) = 0;

    // Targets. None stands for the back buffer. Changing the target resets the viewport and the
    // scissor rectangle to the whole target.
    virtual DeviceResult SetRenderTarget(cDeviceTexture* target) = 0;
    virtual cDeviceTexture* GetRenderTarget() const = 0;
    // Copies all of source (none: the back buffer) onto all of a render-target texture, scaled
    // with the filter (kTexfPoint or kTexfLinear).
    virtual DeviceResult StretchRect(cDeviceTexture* source, cDeviceTexture* destination, uint32_t filter) = 0;
    // Reads a render target (none: the back buffer) into a system-memory texture of the same size:
    // bytes blue, green, red, alpha, row 0 at the top.
    virtual DeviceResult GetRenderTargetData(cDeviceTexture* source, cDeviceTexture* destination) = 0;

    // Geometry.
    virtual void SetFVF(uint32_t fvf) = 0;
    virtual DeviceResult SetStreamSource(cDeviceBuffer* vertices, uint32_t offset, uint32_t stride) = 0;
    virtual DeviceResult SetIndices(cDeviceBuffer* indices) = 0;
    virtual DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual DeviceResult DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                              uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;
    virtual DeviceResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                         uint32_t stride) = 0;
    virtual DeviceResult DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                uint32_t primitiveCount, const void* indices, DeviceFormat indexFormat,
                                                const void* vertices, uint32_t stride) = 0;
};

// Vertices a primitive count needs (0 for an unknown type).
uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitiveCount);
