#include "engine/platform/cDeviceBase.h"

uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitiveCount)
{
    if (primitiveCount == 0)
        return 0;
    switch (type) {
    case PrimitiveType::PointList: return primitiveCount;
    case PrimitiveType::LineList: return primitiveCount * 2;
    case PrimitiveType::LineStrip: return primitiveCount + 1;
    case PrimitiveType::TriangleList: return primitiveCount * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return primitiveCount + 2;
    }
    return 0;
}

cDeviceBase::cDeviceBase(const PresentParameters& parameters, const DeviceCaps& deviceCaps)
    : caps(deviceCaps), presentParameters(parameters),
      resources(std::make_shared<cDeviceResourceList>(static_cast<cDeviceResourceOwner*>(this)))
{
    ResetState();
}

cDeviceBase::~cDeviceBase()
{
    DetachResources();
}

void cDeviceBase::DetachResources()
{
    resources->DetachOwner();
}

DeviceCall cDeviceBase::MakeCall(DeviceCallKind kind, uint32_t index, uint32_t stateId, uint32_t value)
{
    DeviceCall call{};
    call.kind = kind;
    call.index = index;
    call.state = stateId;
    call.value = value;
    call.result = DeviceResult::Ok;
    return call;
}

void cDeviceBase::ResetState()
{
    SetDefaultDeviceState(state, presentParameters.backBufferWidth, presentParameters.backBufferHeight,
                          presentParameters.autoDepthStencil);
}

void cDeviceBase::GetTargetSize(uint32_t& width, uint32_t& height) const
{
    if (state.renderTarget) {
        width = state.renderTarget->GetWidth();
        height = state.renderTarget->GetHeight();
    } else {
        width = presentParameters.backBufferWidth;
        height = presentParameters.backBufferHeight;
    }
}

bool cDeviceBase::CheckTextureArguments(uint32_t width, uint32_t height, DeviceFormat format) const
{
    return width > 0 && height > 0 && width <= caps.maxTextureWidth && height <= caps.maxTextureHeight &&
           IsColorFormat(format);
}

size_t cDeviceBase::GetDefaultPoolTextureCount()
{
    size_t count = 0;
    resources->ForEach([&](cDeviceResource* resource) {
        auto* texture = dynamic_cast<cDeviceTexture*>(resource);
        if (texture && IsDefaultPoolUsage(texture->GetUsage()))
            ++count;
    });
    return count;
}

void cDeviceBase::OnResourceDestroyed(cDeviceResource* resource)
{
    for (cDeviceTexture*& texture : state.textures)
        if (texture == resource)
            texture = nullptr;
    if (state.renderTarget == resource)
        state.renderTarget = nullptr;
    if (state.streamSource == resource)
        state.streamSource = nullptr;
    if (state.indices == resource)
        state.indices = nullptr;
    OnResourceGone(resource);
}

void cDeviceBase::SetRenderState(RenderState id, uint32_t value)
{
    uint32_t index = static_cast<uint32_t>(id);
    if (index >= kRenderStateCount)
        return;
    state.renderStates[index] = value;
    OnCall(MakeCall(DeviceCallKind::SetRenderState, 0, index, value));
}

uint32_t cDeviceBase::GetRenderState(RenderState id) const
{
    uint32_t index = static_cast<uint32_t>(id);
    return index < kRenderStateCount ? state.renderStates[index] : 0;
}

void cDeviceBase::SetSamplerState(uint32_t sampler, SamplerState id, uint32_t value)
{
    uint32_t index = static_cast<uint32_t>(id);
    if (sampler >= kDeviceStages || index >= kSamplerStateCount)
        return;
    state.samplerStates[sampler][index] = value;
    OnCall(MakeCall(DeviceCallKind::SetSamplerState, sampler, index, value));
}

uint32_t cDeviceBase::GetSamplerState(uint32_t sampler, SamplerState id) const
{
    uint32_t index = static_cast<uint32_t>(id);
    return sampler < kDeviceStages && index < kSamplerStateCount ? state.samplerStates[sampler][index] : 0;
}

void cDeviceBase::SetTextureStageState(uint32_t stage, TextureStageState id, uint32_t value)
{
    uint32_t index = static_cast<uint32_t>(id);
    if (stage >= kDeviceStages || index >= kStageStateCount)
        return;
    state.stageStates[stage][index] = value;
    OnCall(MakeCall(DeviceCallKind::SetTextureStageState, stage, index, value));
}

uint32_t cDeviceBase::GetTextureStageState(uint32_t stage, TextureStageState id) const
{
    uint32_t index = static_cast<uint32_t>(id);
    return stage < kDeviceStages && index < kStageStateCount ? state.stageStates[stage][index] : 0;
}

void cDeviceBase::SetTransform(TransformType type, const DeviceMatrix& matrix)
{
    uint32_t index = static_cast<uint32_t>(type);
    if (index >= kTransformCount)
        return;
    state.transforms[index] = matrix;
    OnCall(MakeCall(DeviceCallKind::SetTransform, 0, index));
}

DeviceMatrix cDeviceBase::GetTransform(TransformType type) const
{
    uint32_t index = static_cast<uint32_t>(type);
    return index < kTransformCount ? state.transforms[index] : DeviceMatrix::Identity();
}

DeviceResult cDeviceBase::SetLight(uint32_t index, const DeviceLight& light)
{
    DeviceCall call = MakeCall(DeviceCallKind::SetLight, index, 0, light.type);
    bool known = light.type == kLightPoint || light.type == kLightSpot || light.type == kLightDirectional;
    if (index >= kDeviceLights || !known) {
        call.result = DeviceResult::InvalidCall;
    } else {
        state.lights[index] = light;
    }
    OnCall(call);
    return call.result;
}

DeviceResult cDeviceBase::LightEnable(uint32_t index, bool enable)
{
    DeviceCall call = MakeCall(DeviceCallKind::LightEnable, index, 0, enable ? 1 : 0);
    if (index >= kDeviceLights) {
        call.result = DeviceResult::InvalidCall;
    } else {
        if (enable && state.lights[index].type == 0)
            state.lights[index] = DefaultDeviceLight();
        state.lightEnabled[index] = enable;
    }
    OnCall(call);
    return call.result;
}

void cDeviceBase::SetMaterial(const DeviceMaterial& material)
{
    state.material = material;
    OnCall(MakeCall(DeviceCallKind::SetMaterial));
}

DeviceResult cDeviceBase::SetTexture(uint32_t stage, cDeviceTexture* texture)
{
    DeviceCall call = MakeCall(DeviceCallKind::SetTexture, stage);
    call.objectId = texture ? texture->GetId() : 0;
    // Processor-only textures cannot be drawn with.
    if (stage >= kDeviceStages || (texture && texture->GetUsage() == DeviceTextureUsage::SystemMemory))
        call.result = DeviceResult::InvalidCall;
    else
        state.textures[stage] = texture;
    OnCall(call);
    return call.result;
}

cDeviceTexture* cDeviceBase::GetTexture(uint32_t stage) const
{
    return stage < kDeviceStages ? state.textures[stage] : nullptr;
}

void cDeviceBase::SetViewport(const DeviceViewport& viewport)
{
    state.viewport = viewport;
    DeviceCall call = MakeCall(DeviceCallKind::SetViewport);
    call.args[0] = viewport.x;
    call.args[1] = viewport.y;
    call.args[2] = viewport.width;
    call.args[3] = viewport.height;
    OnCall(call);
}

void cDeviceBase::SetScissorRect(const DeviceRect& rect)
{
    state.scissor = rect;
    DeviceCall call = MakeCall(DeviceCallKind::SetScissorRect);
    call.args[0] = static_cast<uint32_t>(rect.left);
    call.args[1] = static_cast<uint32_t>(rect.top);
    call.args[2] = static_cast<uint32_t>(rect.right);
    call.args[3] = static_cast<uint32_t>(rect.bottom);
    OnCall(call);
}

DeviceResult cDeviceBase::SetRenderTarget(cDeviceTexture* target)
{
    DeviceCall call = MakeCall(DeviceCallKind::SetRenderTarget);
    call.objectId = target ? target->GetId() : 0;
    if (target && !target->IsRenderTarget()) {
        call.result = DeviceResult::InvalidCall;
    } else {
        state.renderTarget = target;
        uint32_t width, height;
        GetTargetSize(width, height);
        state.viewport = FullViewport(width, height);
        state.scissor = FullRect(width, height);
    }
    OnCall(call);
    return call.result;
}

void cDeviceBase::SetFVF(uint32_t fvf)
{
    state.fvf = fvf;
    OnCall(MakeCall(DeviceCallKind::SetFVF, 0, 0, fvf));
}

DeviceResult cDeviceBase::SetStreamSource(cDeviceBuffer* vertices, uint32_t offset, uint32_t stride)
{
    DeviceCall call = MakeCall(DeviceCallKind::SetStreamSource);
    call.objectId = vertices ? vertices->GetId() : 0;
    call.args[0] = offset;
    call.args[1] = stride;
    if (vertices && vertices->GetKind() != cDeviceBuffer::Kind::Vertex) {
        call.result = DeviceResult::InvalidCall;
    } else {
        state.streamSource = vertices;
        state.streamOffset = offset;
        state.streamStride = stride;
    }
    OnCall(call);
    return call.result;
}

DeviceResult cDeviceBase::SetIndices(cDeviceBuffer* indices)
{
    DeviceCall call = MakeCall(DeviceCallKind::SetIndices);
    call.objectId = indices ? indices->GetId() : 0;
    if (indices && indices->GetKind() != cDeviceBuffer::Kind::Index)
        call.result = DeviceResult::InvalidCall;
    else
        state.indices = indices;
    OnCall(call);
    return call.result;
}
