#pragma once
// What every device backend shares: the state record with its defaults, the setters and getters
// that store into it, target selection with its viewport reset, and the list of the device's
// resources. Each call is handed to OnCall, where a backend records it or marks what to re-apply.
#include "engine/platform/DeviceCall.h"
#include "engine/platform/DeviceState.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cDeviceBuffer.h"
#include "engine/platform/cDeviceResource.h"
#include "engine/platform/cDeviceTexture.h"

#include <memory>

class cDeviceBase : public cDevice, protected cDeviceResourceOwner
{
public:
    ~cDeviceBase() override;

    const PresentParameters& GetPresentParameters() const override { return presentParameters; }
    const DeviceCaps& GetCaps() const override { return caps; }

    void SetRenderState(RenderState state, uint32_t value) override;
    uint32_t GetRenderState(RenderState state) const override;
    void SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) override;
    uint32_t GetSamplerState(uint32_t sampler, SamplerState state) const override;
    void SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    uint32_t GetTextureStageState(uint32_t stage, TextureStageState state) const override;
    void SetTransform(TransformType type, const DeviceMatrix& matrix) override;
    DeviceMatrix GetTransform(TransformType type) const override;
    DeviceResult SetLight(uint32_t index, const DeviceLight& light) override;
    DeviceResult LightEnable(uint32_t index, bool enable) override;
    void SetMaterial(const DeviceMaterial& material) override;
    DeviceResult SetTexture(uint32_t stage, cDeviceTexture* texture) override;
    cDeviceTexture* GetTexture(uint32_t stage) const override;
    void SetViewport(const DeviceViewport& viewport) override;
    DeviceViewport GetViewport() const override { return state.viewport; }
    void SetScissorRect(const DeviceRect& rect) override;
    DeviceResult SetRenderTarget(cDeviceTexture* target) override;
    cDeviceTexture* GetRenderTarget() const override { return state.renderTarget; }
    void SetFVF(uint32_t fvf) override;
    DeviceResult SetStreamSource(cDeviceBuffer* vertices, uint32_t offset, uint32_t stride) override;
    DeviceResult SetIndices(cDeviceBuffer* indices) override;

    const DeviceState& GetState() const { return state; }
    size_t GetResourceCount() { return resources->GetCount(); }
    // Live dynamic and render-target textures, which a Reset requires to be gone.
    size_t GetDefaultPoolTextureCount();

protected:
    cDeviceBase(const PresentParameters& parameters, const DeviceCaps& caps);

    // Every call, after it was checked and stored.
    virtual void OnCall(const DeviceCall& call) = 0;
    // A resource of this device is being destroyed (any thread, under the resource list's lock);
    // the state no longer refers to it.
    virtual void OnResourceGone(cDeviceResource* resource) { (void)resource; }

    // What a draw reads its vertices (and indices) from, after the call's arguments were checked.
    struct DrawSource
    {
        PrimitiveType type;
        uint32_t primitiveCount;
        const uint8_t* vertices;  // client memory, or null with a buffer
        cDeviceBuffer* vertexBuffer;
        size_t vertexOffset;  // bytes into the buffer or memory where vertex 0 starts
        uint32_t stride;
        uint32_t firstVertex;    // non-indexed draws
        const uint8_t* indices;  // client memory, or null with a buffer
        cDeviceBuffer* indexBuffer;
        size_t indexOffset;
        DeviceFormat indexFormat;  // Unknown: not indexed
        uint32_t vertexLimit;      // vertices available from vertex 0
    };
    DeviceResult SourceForDrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount,
                                        DrawSource& source) const;
    DeviceResult SourceForDrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t startIndex,
                                               uint32_t primitiveCount, DrawSource& source) const;
    DeviceResult SourceForDrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                          uint32_t stride, DrawSource& source) const;
    DeviceResult SourceForDrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                 uint32_t primitiveCount, const void* indices, DeviceFormat indexFormat,
                                                 const void* vertices, uint32_t stride, DrawSource& source) const;
    // The vertex format must be drawable and every vertex the draw reaches must lie inside its
    // data (indices are read to make sure): outside input never reads past a buffer.
    DeviceResult CheckDrawSource(const DrawSource& source, FvfLayout& layout) const;
    // Clear, copy and read-back argument checks shared by the backends.
    DeviceResult CheckClear(uint32_t flags) const;
    DeviceResult CheckStretchRect(cDeviceTexture* source, cDeviceTexture* destination) const;
    DeviceResult CheckGetRenderTargetData(cDeviceTexture* source, cDeviceTexture* destination) const;
    // The part of the current target a clear reaches: the viewport, within the scissor rectangle
    // when scissoring is on. False when empty.
    bool ClearRect(DeviceRect& rect) const;

    static DeviceCall MakeCall(DeviceCallKind kind, uint32_t index = 0, uint32_t state = 0, uint32_t value = 0);
    // Size of the current target (the back buffer or a render-target texture).
    void GetTargetSize(uint32_t& width, uint32_t& height) const;
    // What a backend may make: a colour texture of a known usage within the caps, and buffers of
    // a bounded size (index buffers of an index format).
    bool CheckTextureArguments(uint32_t width, uint32_t height, DeviceFormat format, DeviceTextureUsage usage) const;
    static bool CheckVertexBufferArguments(uint32_t bytes);
    static bool CheckIndexBufferArguments(uint32_t bytes, DeviceFormat indexFormat);
    // Back to the defaults of a device drawing to its back buffer.
    void ResetState();
    // Derived destructors call this first, while the backend can still release what it holds.
    void DetachResources();

    DeviceState state;
    DeviceCaps caps;
    PresentParameters presentParameters;
    std::shared_ptr<cDeviceResourceList> resources;

private:
    void OnResourceDestroyed(cDeviceResource* resource) override;
};
