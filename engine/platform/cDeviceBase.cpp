#include "engine/platform/cDeviceBase.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr uint32_t kMaxBufferBytes = 256u << 20;

uint32_t MaxIndex(const uint8_t* indices, DeviceFormat format, uint32_t count)
{
    uint32_t largest = 0;
    if (format == DeviceFormat::Index16)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            uint16_t value;
            std::memcpy(&value, indices + static_cast<size_t>(i) * 2, 2);
            largest = std::max<uint32_t>(largest, value);
        }
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t value;
            std::memcpy(&value, indices + static_cast<size_t>(i) * 4, 4);
            largest = std::max(largest, value);
        }
    }
    return largest;
}

// Vertices that fit in bytes at a stride, the last one needing only the format's own size.
uint32_t VerticesIn(size_t bytes, uint32_t stride, uint32_t vertexSize)
{
    if (bytes < vertexSize || stride == 0 || vertexSize == 0)
    {
        return 0;
    }
    return static_cast<uint32_t>((bytes - vertexSize) / stride + 1);
}

}  // namespace

uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitiveCount)
{
    if (primitiveCount == 0)
    {
        return 0;
    }
    switch (type)
    {
    case PrimitiveType::PointList:
        return primitiveCount;
    case PrimitiveType::LineList:
        return primitiveCount * 2;
    case PrimitiveType::LineStrip:
        return primitiveCount + 1;
    case PrimitiveType::TriangleList:
        return primitiveCount * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return primitiveCount + 2;
    }
    return 0;
}

cDeviceBase::cDeviceBase(const PresentParameters& parameters, const DeviceCaps& deviceCaps)
    : caps(deviceCaps),
      presentParameters(parameters),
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
    if (state.renderTarget)
    {
        width = state.renderTarget->GetWidth();
        height = state.renderTarget->GetHeight();
    }
    else
    {
        width = presentParameters.backBufferWidth;
        height = presentParameters.backBufferHeight;
    }
}

bool cDeviceBase::CheckTextureArguments(uint32_t width, uint32_t height, DeviceFormat format,
                                        DeviceTextureUsage usage) const
{
    return width > 0 && height > 0 && width <= caps.maxTextureWidth && height <= caps.maxTextureHeight &&
           IsColorFormat(format) && usage <= DeviceTextureUsage::SystemMemory;
}

bool cDeviceBase::CheckVertexBufferArguments(uint32_t bytes)
{
    return bytes > 0 && bytes <= kMaxBufferBytes;
}

bool cDeviceBase::CheckIndexBufferArguments(uint32_t bytes, DeviceFormat indexFormat)
{
    return CheckVertexBufferArguments(bytes) && IsIndexFormat(indexFormat);
}

size_t cDeviceBase::GetDefaultPoolTextureCount()
{
    size_t count = 0;
    resources->ForEach([&](cDeviceResource* resource) {
        auto* texture = dynamic_cast<cDeviceTexture*>(resource);
        if (texture && IsDefaultPoolUsage(texture->GetUsage()))
        {
            ++count;
        }
    });
    return count;
}

void cDeviceBase::OnResourceDestroyed(cDeviceResource* resource)
{
    for (cDeviceTexture*& texture : state.textures)
    {
        if (texture == resource)
        {
            texture = nullptr;
        }
    }
    if (state.renderTarget == resource)
    {
        state.renderTarget = nullptr;
    }
    if (state.streamSource == resource)
    {
        state.streamSource = nullptr;
    }
    if (state.indices == resource)
    {
        state.indices = nullptr;
    }
    OnResourceGone(resource);
}

void cDeviceBase::SetRenderState(RenderState id, uint32_t value)
{
    uint32_t index = static_cast<uint32_t>(id);
    if (index >= kRenderStateCount)
    {
        return;
    }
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
    {
        return;
    }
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
    {
        return;
    }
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
    {
        return;
    }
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
    if (index >= kDeviceLights || !known)
    {
        call.result = DeviceResult::InvalidCall;
    }
    else
    {
        state.lights[index] = light;
    }
    OnCall(call);
    return call.result;
}

DeviceResult cDeviceBase::LightEnable(uint32_t index, bool enable)
{
    DeviceCall call = MakeCall(DeviceCallKind::LightEnable, index, 0, enable ? 1 : 0);
    if (index >= kDeviceLights)
    {
        call.result = DeviceResult::InvalidCall;
    }
    else
    {
        if (enable && state.lights[index].type == 0)
        {
            state.lights[index] = DefaultDeviceLight();
        }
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
    {
        call.result = DeviceResult::InvalidCall;
    }
    else
    {
        state.textures[stage] = texture;
    }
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
    if (target && !target->IsRenderTarget())
    {
        call.result = DeviceResult::InvalidCall;
    }
    else
    {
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
    if (vertices && vertices->GetKind() != cDeviceBuffer::Kind::Vertex)
    {
        call.result = DeviceResult::InvalidCall;
    }
    else
    {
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
    {
        call.result = DeviceResult::InvalidCall;
    }
    else
    {
        state.indices = indices;
    }
    OnCall(call);
    return call.result;
}

DeviceResult cDeviceBase::SourceForDrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount,
                                                 DrawSource& source) const
{
    source = DrawSource{};
    cDeviceBuffer* buffer = state.streamSource;
    if (!buffer || state.streamStride == 0 || state.streamOffset > buffer->GetSize())
    {
        return DeviceResult::InvalidCall;
    }
    source.type = type;
    source.primitiveCount = primitiveCount;
    source.vertexBuffer = buffer;
    source.vertexOffset = state.streamOffset;
    source.stride = state.streamStride;
    source.firstVertex = startVertex;
    source.indexFormat = DeviceFormat::Unknown;
    source.vertexLimit =
        VerticesIn(buffer->GetSize() - state.streamOffset, state.streamStride, DecodeFvf(state.fvf).stride);
    return DeviceResult::Ok;
}

DeviceResult cDeviceBase::SourceForDrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t startIndex,
                                                        uint32_t primitiveCount, DrawSource& source) const
{
    source = DrawSource{};
    cDeviceBuffer* buffer = state.streamSource;
    cDeviceBuffer* indices = state.indices;
    if (!buffer || !indices || state.streamStride == 0)
    {
        return DeviceResult::InvalidCall;
    }
    // Every index is counted from the base vertex: the vertices start that many strides later.
    int64_t offset = static_cast<int64_t>(state.streamOffset) + static_cast<int64_t>(baseVertex) * state.streamStride;
    if (offset < 0 || offset > static_cast<int64_t>(buffer->GetSize()))
    {
        return DeviceResult::InvalidCall;
    }
    source.type = type;
    source.primitiveCount = primitiveCount;
    source.vertexBuffer = buffer;
    source.vertexOffset = static_cast<size_t>(offset);
    source.stride = state.streamStride;
    source.indexBuffer = indices;
    source.indexFormat = indices->GetIndexFormat();
    source.indexOffset = static_cast<size_t>(startIndex) * DeviceFormatBytes(source.indexFormat);
    source.vertexLimit =
        VerticesIn(buffer->GetSize() - static_cast<size_t>(offset), state.streamStride, DecodeFvf(state.fvf).stride);
    return DeviceResult::Ok;
}

DeviceResult cDeviceBase::SourceForDrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                                   uint32_t stride, DrawSource& source) const
{
    source = DrawSource{};
    if (!vertices)
    {
        return DeviceResult::InvalidCall;
    }
    source.type = type;
    source.primitiveCount = primitiveCount;
    source.vertices = static_cast<const uint8_t*>(vertices);
    source.stride = stride;
    source.indexFormat = DeviceFormat::Unknown;
    source.vertexLimit = PrimitiveVertexCount(type, primitiveCount);
    return DeviceResult::Ok;
}

DeviceResult cDeviceBase::SourceForDrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                          uint32_t primitiveCount, const void* indices,
                                                          DeviceFormat indexFormat, const void* vertices,
                                                          uint32_t stride, DrawSource& source) const
{
    source = DrawSource{};
    if (!vertices || !indices || !IsIndexFormat(indexFormat))
    {
        return DeviceResult::InvalidCall;
    }
    source.type = type;
    source.primitiveCount = primitiveCount;
    source.vertices = static_cast<const uint8_t*>(vertices);
    source.stride = stride;
    source.indices = static_cast<const uint8_t*>(indices);
    source.indexFormat = indexFormat;
    // The caller's vertex memory holds minIndex + vertexCount vertices.
    source.vertexLimit = minIndex + vertexCount;
    return DeviceResult::Ok;
}

DeviceResult cDeviceBase::CheckDrawSource(const DrawSource& source, FvfLayout& layout) const
{
    layout = DecodeFvf(state.fvf);
    uint32_t count = PrimitiveVertexCount(source.type, source.primitiveCount);
    if (!layout.valid || count == 0 || source.stride < layout.stride)
    {
        return DeviceResult::InvalidCall;
    }
    if (source.indexFormat == DeviceFormat::Unknown)
    {
        return source.firstVertex + static_cast<uint64_t>(count) <= source.vertexLimit ? DeviceResult::Ok
                                                                                       : DeviceResult::InvalidCall;
    }
    uint32_t largest = 0;
    bool readable = true;
    if (source.indexBuffer)
    {
        uint32_t indexSize = DeviceFormatBytes(source.indexFormat);
        readable = source.indexBuffer->Read([&](const uint8_t* bytes, uint32_t size) {
            if (source.indexOffset + static_cast<uint64_t>(count) * indexSize > size)
            {
                readable = false;
            }
            else
            {
                largest = MaxIndex(bytes + source.indexOffset, source.indexFormat, count);
            }
        }) && readable;
    }
    else
    {
        largest = MaxIndex(source.indices, source.indexFormat, count);
    }
    return readable && largest < source.vertexLimit ? DeviceResult::Ok : DeviceResult::InvalidCall;
}

DeviceResult cDeviceBase::CheckClear(uint32_t flags) const
{
    // No stencil buffer is ever made; depth exists only with the automatic depth buffer.
    if ((flags & kClearStencil) || ((flags & kClearZBuffer) && !presentParameters.autoDepthStencil))
    {
        return DeviceResult::InvalidCall;
    }
    return DeviceResult::Ok;
}

DeviceResult cDeviceBase::CheckStretchRect(cDeviceTexture* source, cDeviceTexture* destination) const
{
    if (!destination || !destination->IsRenderTarget() || (source && !source->IsRenderTarget()))
    {
        return DeviceResult::InvalidCall;
    }
    return DeviceResult::Ok;
}

DeviceResult cDeviceBase::CheckGetRenderTargetData(cDeviceTexture* source, cDeviceTexture* destination) const
{
    if (!destination || destination->GetUsage() != DeviceTextureUsage::SystemMemory ||
        (source && !source->IsRenderTarget()))
    {
        return DeviceResult::InvalidCall;
    }
    uint32_t width = source ? source->GetWidth() : presentParameters.backBufferWidth;
    uint32_t height = source ? source->GetHeight() : presentParameters.backBufferHeight;
    DeviceFormat format = source ? source->GetFormat() : presentParameters.backBufferFormat;
    if (destination->GetWidth() != width || destination->GetHeight() != height || DeviceFormatBytes(format) != 4 ||
        DeviceFormatBytes(destination->GetFormat()) != 4)
    {
        return DeviceResult::InvalidCall;
    }
    return DeviceResult::Ok;
}

bool cDeviceBase::ClearRect(DeviceRect& rect) const
{
    uint32_t targetWidth, targetHeight;
    GetTargetSize(targetWidth, targetHeight);
    int64_t left = state.viewport.x, top = state.viewport.y;
    int64_t right = left + state.viewport.width, bottom = top + state.viewport.height;
    if (state.Get(RenderState::ScissorTestEnable))
    {
        left = std::max<int64_t>(left, state.scissor.left);
        top = std::max<int64_t>(top, state.scissor.top);
        right = std::min<int64_t>(right, state.scissor.right);
        bottom = std::min<int64_t>(bottom, state.scissor.bottom);
    }
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, targetWidth);
    bottom = std::min<int64_t>(bottom, targetHeight);
    rect = DeviceRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                      static_cast<int32_t>(bottom)};
    return right > left && bottom > top;
}
