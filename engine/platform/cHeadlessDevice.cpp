/*
 * Answers the device interface in memory: each request builds a DeviceCall, has it checked, does
 * its work on processor images if it passes, and ends in Record, which logs failures as well as
 * successes. The base class supplies the checks and the state, so the code here adds the images,
 * the log and the loss script. Condition drives recovery: LoseDevice leaves Operational,
 * TestCooperativeLevel moves Lost on to NotReset, and a Reset that is let through returns to
 * Operational. The back buffer and presentParameters must change together, because pixel offsets
 * are worked out from the parameters.
 */
#include "engine/platform/cHeadlessDevice.h"

#include "engine/platform/cDeviceWindow.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"

#include <algorithm>
#include <cmath>

namespace
{

// Every headless texture keeps an image, render targets included: clears and copies fill it.
class cHeadlessTexture : public cDeviceTexture
{
public:
    cHeadlessTexture(std::shared_ptr<cDeviceResourceList> list, uint32_t width, uint32_t height, DeviceFormat format,
                     DeviceTextureUsage usage)
        : cDeviceTexture(std::move(list), width, height, format, usage, true)
    {}
    ~cHeadlessTexture() override { Detach(); }
};

class cHeadlessBuffer : public cDeviceBuffer
{
public:
    cHeadlessBuffer(std::shared_ptr<cDeviceResourceList> list, Kind kind, uint32_t size, uint32_t fvf,
                    DeviceFormat indexFormat)
        : cDeviceBuffer(std::move(list), kind, size, fvf, indexFormat)
    {}
    ~cHeadlessBuffer() override { Detach(); }
};

// Fills the half-open rectangle (right and bottom excluded) in tightly packed rows. Nothing is
// clipped here, so the rectangle must already lie inside the image. A pixel is taken to be 1 byte
// or 4; any size other than 1 is written as 4.
void FillRect(uint8_t* pixels, uint32_t width, uint32_t bytesPerPixel, const DeviceRect& rect, uint32_t argb,
              bool opaque)
{
    // Bytes go blue, green, red, alpha: 0x80102030 becomes 30 20 10 80, or 30 20 10 FF when
    // opaque.
    uint8_t color[4] = {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb >> 16),
                        static_cast<uint8_t>(opaque ? 255 : argb >> 24)};
    for (int32_t y = rect.top; y < rect.bottom; ++y)
    {
        uint8_t* row = pixels + static_cast<size_t>(y) * width * bytesPerPixel;
        for (int32_t x = rect.left; x < rect.right; ++x)
        {
            if (bytesPerPixel == 1)
            {
                // A one-byte format gets the alpha byte of the colour alone.
                row[x] = color[3];
            }
            else
            {
                std::copy(color, color + 4, row + static_cast<size_t>(x) * 4);
            }
        }
    }
}

// Scales a 4-byte image onto another: nearest texel, or bilinear between texel centres. Where
// each column and row reads from depends on that column or row alone, so it is worked out once
// per column and row, not for every texel of every channel; the sums are the same as ever.
void Stretch(const std::vector<uint8_t>& from, uint32_t fromWidth, uint32_t fromHeight, uint8_t* to, uint32_t toWidth,
             uint32_t toHeight, bool linear)
{
    // The zero test must come first: the taps divide by the target size, and fromSize - 1 would
    // wrap round for an empty source.
    if (fromWidth == 0 || fromHeight == 0 || toWidth == 0 || toHeight == 0)
    {
        return;
    }
    if (fromWidth == toWidth && fromHeight == toHeight)
    {
        // Both filters read every texel at its own centre.
        std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(size_t(toWidth) * toHeight * 4), to);
        return;
    }
    struct cTap
    {
        size_t first;   // texel index of the nearer (or only) texel
        size_t second;  // of the next one, clamped
        float weight;   // of the next one
    };
    auto taps = [linear](uint32_t fromSize, uint32_t toSize) {
        std::vector<cTap> result(toSize);
        // Keeps reads inside the image at its edges, where the linear filter asks for texel -1 or
        // for one past the last.
        const auto clampAt = [fromSize](int64_t at) { return static_cast<size_t>(std::clamp<int64_t>(at, 0, fromSize - 1)); };
        for (uint32_t at = 0; at < toSize; ++at)
        {
            if (linear)
            {
                // Maps the centre of a target texel into source texels. Going from 2 to 4, target
                // 0 lands at -0.25: first is -1 and the weight 0.75, but both taps clamp to texel
                // 0, so the edge keeps its colour. Target 1 lands at 0.25, which mixes three
                // quarters of texel 0 with one quarter of texel 1.
                float position = (at + 0.5f) * fromSize / toSize - 0.5f;
                int64_t first = static_cast<int64_t>(std::floor(position));
                result[at] = {clampAt(first), clampAt(first + 1), position - first};
            }
            else
            {
                // Nearest rounds down: going from 2 to 4 the targets read texels 0, 0, 1, 1. The
                // product is made in 64 bits so large sizes do not overflow. The second tap and
                // the weight are placeholders that the nearest path does not use.
                result[at] = {clampAt(static_cast<int64_t>(at) * fromSize / toSize), 0, 0.0f};
            }
        }
        return result;
    };
    const std::vector<cTap> columns = taps(fromWidth, toWidth);
    const std::vector<cTap> rows = taps(fromHeight, toHeight);
    const uint8_t* source = from.data();
    for (uint32_t y = 0; y < toHeight; ++y)
    {
        const cTap& row = rows[y];
        const uint8_t* top = source + row.first * fromWidth * 4;
        const uint8_t* bottom = source + row.second * fromWidth * 4;
        uint8_t* out = to + static_cast<size_t>(y) * toWidth * 4;
        for (uint32_t x = 0; x < toWidth; ++x, out += 4)
        {
            const cTap& column = columns[x];
            if (!linear)
            {
                std::copy(top + column.first * 4, top + column.first * 4 + 4, out);
                continue;
            }
            // Blends along x in the upper and lower rows first, then between the two along y, and
            // rounds to the nearest byte value. All four channels are treated alike, alpha
            // included.
            const float fx = column.weight, fy = row.weight;
            const uint8_t* t00 = top + column.first * 4;
            const uint8_t* t10 = top + column.second * 4;
            const uint8_t* t01 = bottom + column.first * 4;
            const uint8_t* t11 = bottom + column.second * 4;
            for (int channel = 0; channel < 4; ++channel)
            {
                float upper = t00[channel] * (1 - fx) + t10[channel] * fx;
                float lower = t01[channel] * (1 - fx) + t11[channel] * fx;
                float value = upper * (1 - fy) + lower * fy;
                out[channel] = static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
            }
        }
    }
}

}  // namespace

// The base must hold the parameters before the back buffer is allocated, since its size is read
// from them. They are expected to be resolved already, as CreateDevice of the system does.
cHeadlessDevice::cHeadlessDevice(const PresentParameters& parameters, const DeviceCaps& caps,
                                 cHeadlessGraphicsSystem* system)
    : cDeviceBase(parameters, caps), system(system)
{
    AllocateBackBuffer();
}

// Resources are detached while the call log and its mutex still exist. The system pointer is null
// once ForgetSystem has run, so a device that outlives its system skips the notice.
cHeadlessDevice::~cHeadlessDevice()
{
    DetachResources();
    if (system)
    {
        system->OnDeviceDestroyed(this);
    }
}

// Makes the image opaque black at the size in presentParameters, dropping what was there. It uses
// 4 bytes a pixel whatever the back buffer format is. Widening to size_t before multiplying keeps
// a large size from overflowing 32 bits.
void cHeadlessDevice::AllocateBackBuffer()
{
    backBuffer.assign(static_cast<size_t>(presentParameters.backBufferWidth) * presentParameters.backBufferHeight * 4,
                      0);
    for (size_t at = 3; at < backBuffer.size(); at += 4)
    {
        backBuffer[at] = 255;
    }
}

// Appends under the lock and hands the result back, so that a method can end with "return
// Record(call)". The mutex is not recursive: do not call this while holding it.
DeviceResult cHeadlessDevice::Record(DeviceCall call)
{
    std::lock_guard<std::mutex> guard(callMutex);
    calls.push_back(call);
    return call.result;
}

void cHeadlessDevice::OnCall(const DeviceCall& call)
{
    Record(call);
}

// The log keeps the id, not the pointer, so the entry stays meaningful after the resource is gone.
void cHeadlessDevice::OnResourceGone(cDeviceResource* resource)
{
    DeviceCall call = MakeCall(DeviceCallKind::ReleaseResource);
    call.objectId = resource->GetId();
    Record(call);
}

// Returns a copy, so the caller can walk it while other threads go on adding calls.
std::vector<DeviceCall> cHeadlessDevice::GetCalls()
{
    std::lock_guard<std::mutex> guard(callMutex);
    return calls;
}

std::vector<std::string> cHeadlessDevice::DescribeCalls()
{
    std::lock_guard<std::mutex> guard(callMutex);
    std::vector<std::string> lines;
    lines.reserve(calls.size());
    for (const DeviceCall& call : calls)
    {
        lines.push_back(DescribeDeviceCall(call));
    }
    return lines;
}

void cHeadlessDevice::ClearCalls()
{
    std::lock_guard<std::mutex> guard(callMutex);
    calls.clear();
}

size_t cHeadlessDevice::CountCalls(DeviceCallKind kind)
{
    std::lock_guard<std::mutex> guard(callMutex);
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const DeviceCall& c) { return c.kind == kind; }));
}

// Counts the calls that name this state, whatever value they set.
size_t cHeadlessDevice::CountRenderStateCalls(RenderState id)
{
    std::lock_guard<std::mutex> guard(callMutex);
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const DeviceCall& c) {
        return c.kind == DeviceCallKind::SetRenderState && c.state == static_cast<uint32_t>(id);
    }));
}

// A position outside the image gives 0, which differs from a freshly allocated pixel, 0xFF000000.
// Inside, the stored bytes 30 20 10 FF come back as 0xFF102030.
uint32_t cHeadlessDevice::GetBackBufferPixel(uint32_t x, uint32_t y) const
{
    if (x >= presentParameters.backBufferWidth || y >= presentParameters.backBufferHeight)
    {
        return 0;
    }
    const uint8_t* pixel = backBuffer.data() + (static_cast<size_t>(y) * presentParameters.backBufferWidth + x) * 4;
    return static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8 |
           static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[3]) << 24;
}

// With 0 checks the device skips Lost and is ready for a Reset at once.
void cHeadlessDevice::LoseDevice(uint32_t lostChecks)
{
    condition = lostChecks > 0 ? Condition::Lost : Condition::NotReset;
    lostChecksLeft = lostChecks;
}

// Adds to the end, so answers left over from an earlier call are used first.
void cHeadlessDevice::QueueResetResults(std::vector<DeviceResult> results)
{
    resetResults.insert(resetResults.end(), results.begin(), results.end());
}

// This is where Lost becomes NotReset, so a caller has to keep polling before Reset can work.
// After LoseDevice(2) two calls say DeviceLost and the third says DeviceNotReset; between the
// second and third the condition is still Lost, although no checks are left.
DeviceResult cHeadlessDevice::TestCooperativeLevel()
{
    DeviceCall call = MakeCall(DeviceCallKind::TestCooperativeLevel);
    if (condition == Condition::Lost && lostChecksLeft > 0)
    {
        --lostChecksLeft;
        call.result = DeviceResult::DeviceLost;
    }
    else if (condition != Condition::Operational)
    {
        condition = Condition::NotReset;
        call.result = DeviceResult::DeviceNotReset;
    }
    return Record(call);
}

// The refusals come before the scripted answers and do not use one up. With DeviceLost and Ok
// queued, the first Reset that gets through loses the device again, a TestCooperativeLevel then
// makes it NotReset, and the next Reset takes the Ok and restores it.
DeviceResult cHeadlessDevice::Reset(const PresentParameters& parameters)
{
    DeviceCall call = MakeCall(DeviceCallKind::Reset);
    // The log holds the size asked for, which may be 0, not the size resolved below.
    call.args[0] = parameters.backBufferWidth;
    call.args[1] = parameters.backBufferHeight;
    if (GetDefaultPoolTextureCount() > 0)
    {
        // Dynamic textures and render targets must be gone before a reset.
        call.result = DeviceResult::InvalidCall;
    }
    else if (condition == Condition::Lost)
    {
        call.result = DeviceResult::DeviceLost;
    }
    else
    {
        if (!resetResults.empty())
        {
            call.result = resetResults.front();
            resetResults.pop_front();
        }
        if (call.result == DeviceResult::Ok)
        {
            // Fills the gaps in a copy: the current window if none is given, X8R8G8B8 for an
            // unknown format, and the client size if a windowed request leaves either dimension 0.
            // The window has to be settled before its size is asked for.
            PresentParameters resolved = parameters;
            if (resolved.window == nullptr)
            {
                resolved.window = presentParameters.window;
            }
            if (resolved.backBufferFormat == DeviceFormat::Unknown)
            {
                resolved.backBufferFormat = DeviceFormat::X8R8G8B8;
            }
            if (resolved.windowed && (resolved.backBufferWidth == 0 || resolved.backBufferHeight == 0) &&
                resolved.window)
            {
                resolved.window->GetClientSize(resolved.backBufferWidth, resolved.backBufferHeight);
            }
            // The new parameters must be stored before AllocateBackBuffer, which sizes the image
            // from them. A scene that was open is dropped, so the next BeginScene succeeds.
            presentParameters = resolved;
            condition = Condition::Operational;
            ResetState();
            AllocateBackBuffer();
            inScene = false;
        }
        else if (call.result == DeviceResult::DeviceLost)
        {
            // No checks remain, so the next TestCooperativeLevel already says DeviceNotReset.
            // Other failures leave the condition as it was.
            condition = Condition::Lost;
            lostChecksLeft = 0;
        }
    }
    return Record(call);
}

// Only presents that succeed are counted. A device waiting for a reset answers DeviceLost here
// too, not DeviceNotReset.
DeviceResult cHeadlessDevice::Present()
{
    DeviceCall call = MakeCall(DeviceCallKind::Present);
    if (condition != Condition::Operational)
    {
        call.result = DeviceResult::DeviceLost;
    }
    else
    {
        ++presentCount;
    }
    return Record(call);
}

// Scenes do not nest: a second BeginScene fails but leaves the scene open, and one EndScene closes
// it. The lost condition is not looked at.
DeviceResult cHeadlessDevice::BeginScene()
{
    DeviceCall call = MakeCall(DeviceCallKind::BeginScene);
    if (inScene)
    {
        call.result = DeviceResult::InvalidCall;
    }
    inScene = true;
    return Record(call);
}

DeviceResult cHeadlessDevice::EndScene()
{
    DeviceCall call = MakeCall(DeviceCallKind::EndScene);
    if (!inScene)
    {
        call.result = DeviceResult::InvalidCall;
    }
    inScene = false;
    return Record(call);
}

// Depth and stencil have no image: z goes into the log and the stencil value is dropped. A clear
// that fails, omits the target flag or gets no rectangle from ClearRect is still recorded.
DeviceResult cHeadlessDevice::Clear(uint32_t flags, uint32_t argbColor, float z, uint32_t stencil)
{
    (void)stencil;
    DeviceCall call = MakeCall(DeviceCallKind::Clear, 0, flags, argbColor);
    call.z = z;
    call.result = CheckClear(flags);
    DeviceRect rect;
    if (!DeviceFailed(call.result) && (flags & kClearTarget) && ClearRect(rect))
    {
        if (!state.renderTarget)
        {
            // X8R8G8B8 has no alpha of its own, so its fourth byte is kept at 255 whatever the
            // colour says.
            bool opaque = presentParameters.backBufferFormat == DeviceFormat::X8R8G8B8;
            if (imagesWritten)
            {
                FillRect(backBuffer.data(), presentParameters.backBufferWidth, 4, rect, argbColor, opaque);
            }
        }
        else
        {
            cDeviceTexture* target = state.renderTarget;
            uint32_t bytes = DeviceFormatBytes(target->GetFormat());
            bool opaque = target->GetFormat() == DeviceFormat::X8R8G8B8;
            // WriteImage is called even with images off, because that call marks the texture as
            // changed; only the fill inside is skipped.
            target->WriteImage([&](uint8_t* pixels) {
                if (imagesWritten)
                {
                    FillRect(pixels, target->GetWidth(), bytes, rect, argbColor, opaque);
                }
            });
        }
    }
    return Record(call);
}

// Refused arguments give null and a logged InvalidCall with object id 0. Recording waits until the
// texture exists, because its id goes into the entry. A lost device can still create resources, as
// the condition is not consulted.
cDeviceTexture* cHeadlessDevice::CreateTexture(uint32_t width, uint32_t height, DeviceFormat format,
                                               DeviceTextureUsage usage)
{
    DeviceCall call = MakeCall(DeviceCallKind::CreateTexture, 0, static_cast<uint32_t>(usage));
    call.args[0] = width;
    call.args[1] = height;
    call.args[2] = static_cast<uint32_t>(format);
    cDeviceTexture* texture = nullptr;
    if (CheckTextureArguments(width, height, format, usage))
    {
        texture = new cHeadlessTexture(resources, width, height, format, usage);
    }
    else
    {
        call.result = DeviceResult::InvalidCall;
    }
    call.objectId = texture ? texture->GetId() : 0;
    Record(call);
    return texture;
}

// Works as CreateTexture does, with null for refused arguments. The index format is Unknown
// because it has no meaning for vertices.
cDeviceBuffer* cHeadlessDevice::CreateVertexBuffer(uint32_t bytes, uint32_t fvf)
{
    DeviceCall call = MakeCall(DeviceCallKind::CreateVertexBuffer, 0, 0, fvf);
    call.args[0] = bytes;
    cDeviceBuffer* buffer = nullptr;
    if (CheckVertexBufferArguments(bytes))
    {
        buffer = new cHeadlessBuffer(resources, cDeviceBuffer::Kind::Vertex, bytes, fvf, DeviceFormat::Unknown);
    }
    else
    {
        call.result = DeviceResult::InvalidCall;
    }
    call.objectId = buffer ? buffer->GetId() : 0;
    Record(call);
    return buffer;
}

// The counterpart for indices: the vertex format is 0, and the index format is logged in its
// place.
cDeviceBuffer* cHeadlessDevice::CreateIndexBuffer(uint32_t bytes, DeviceFormat indexFormat)
{
    DeviceCall call = MakeCall(DeviceCallKind::CreateIndexBuffer, 0, 0, static_cast<uint32_t>(indexFormat));
    call.args[0] = bytes;
    cDeviceBuffer* buffer = nullptr;
    if (CheckIndexBufferArguments(bytes, indexFormat))
    {
        buffer = new cHeadlessBuffer(resources, cDeviceBuffer::Kind::Index, bytes, 0, indexFormat);
    }
    else
    {
        call.result = DeviceResult::InvalidCall;
    }
    call.objectId = buffer ? buffer->GetId() : 0;
    Record(call);
    return buffer;
}

// Passes a callback that does nothing, so the answer of ReadImage is had without copying. The back
// buffer can always be read.
bool cHeadlessDevice::CanRead(cDeviceTexture* target)
{
    return target == nullptr || target->ReadImage([](const uint8_t*) {});
}

// Rows are copied without padding, in the target's own format. The size is set before ReadImage
// because the callback uses it to work out the byte count; on failure width and height have
// therefore changed already.
bool cHeadlessDevice::ReadTarget(cDeviceTexture* target, std::vector<uint8_t>& pixels, uint32_t& width,
                                 uint32_t& height)
{
    if (!target)
    {
        pixels = backBuffer;
        width = presentParameters.backBufferWidth;
        height = presentParameters.backBufferHeight;
        return true;
    }
    width = target->GetWidth();
    height = target->GetHeight();
    return target->ReadImage([&](const uint8_t* image) {
        pixels.assign(image, image + static_cast<size_t>(width) * height * DeviceFormatBytes(target->GetFormat()));
    });
}

DeviceResult cHeadlessDevice::StretchRect(cDeviceTexture* source, cDeviceTexture* destination, uint32_t filter)
{
    DeviceCall call = MakeCall(DeviceCallKind::StretchRect, 0, 0, filter);
    call.objectId = source ? source->GetId() : 0;
    call.objectId2 = destination ? destination->GetId() : 0;
    call.result = CheckStretchRect(source, destination);
    if (!DeviceFailed(call.result))
    {
        std::vector<uint8_t> pixels;
        // These sizes suit a null source, the back buffer; ReadTarget replaces them for a texture.
        uint32_t width = presentParameters.backBufferWidth, height = presentParameters.backBufferHeight;
        bool fourBytes = DeviceFormatBytes(destination->GetFormat()) == 4 &&
                         (!source || DeviceFormatBytes(source->GetFormat()) == 4);
        // The back buffer is read in place: the destination is a texture, never the back buffer.
        bool readable = !imagesWritten || !source ? CanRead(source) : ReadTarget(source, pixels, width, height);
        // Stretch moves 4-byte texels, so a one-byte format on either side is refused.
        if (!fourBytes || !readable)
        {
            call.result = DeviceResult::InvalidCall;
        }
        else
        {
            bool linear = filter == kTexfLinear || filter == kTexfAnisotropic;
            // A texture source was copied into pixels beforehand, so its image is not being read
            // while the destination is written. Filters other than linear and anisotropic give
            // nearest.
            const std::vector<uint8_t>& from = source ? pixels : backBuffer;
            destination->WriteImage([&](uint8_t* image) {
                if (imagesWritten)
                {
                    Stretch(from, width, height, image, destination->GetWidth(), destination->GetHeight(), linear);
                }
            });
        }
    }
    return Record(call);
}

DeviceResult cHeadlessDevice::GetRenderTargetData(cDeviceTexture* source, cDeviceTexture* destination)
{
    DeviceCall call = MakeCall(DeviceCallKind::GetRenderTargetData);
    call.objectId = source ? source->GetId() : 0;
    call.objectId2 = destination ? destination->GetId() : 0;
    call.result = CheckGetRenderTargetData(source, destination);
    if (!DeviceFailed(call.result))
    {
        std::vector<uint8_t> pixels;
        uint32_t width = 0, height = 0;
        // The && leaves the destination untouched when the source cannot be read. The copy neither
        // scales nor converts, so the destination image must have room for all the source bytes.
        // With images off, pixels is empty and nothing is copied, yet WriteImage still marks the
        // destination.
        bool copied = (imagesWritten ? ReadTarget(source, pixels, width, height) : CanRead(source)) &&
                      destination->WriteImage([&](uint8_t* image) { std::copy(pixels.begin(), pixels.end(), image); });
        if (!copied)
        {
            call.result = DeviceResult::InvalidCall;
        }
    }
    return Record(call);
}

// Shared end of the four draw calls: a failure while preparing the source is kept, otherwise
// CheckDrawSource decides. The layout it fills is discarded, as nothing is drawn.
DeviceResult cHeadlessDevice::DrawChecked(DeviceCall call, const DrawSource& source, DeviceResult prepared)
{
    call.result = prepared;
    if (!DeviceFailed(call.result))
    {
        FvfLayout layout;
        call.result = CheckDrawSource(source, layout);
    }
    return Record(call);
}

DeviceResult cHeadlessDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    DeviceCall call = MakeCall(DeviceCallKind::DrawPrimitive, 0, static_cast<uint32_t>(type));
    call.args[0] = startVertex;
    call.args[1] = primitiveCount;
    DrawSource source;
    // The source is filled while the arguments are evaluated. DrawChecked takes it by reference,
    // so it sees the filled one in whatever order that happens.
    return DrawChecked(call, source, SourceForDrawPrimitive(type, startVertex, primitiveCount, source));
}

DeviceResult cHeadlessDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                                   uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    DeviceCall call = MakeCall(DeviceCallKind::DrawIndexedPrimitive, 0, static_cast<uint32_t>(type));
    // A negative base vertex is logged as its 32-bit pattern: -1 appears as 0xFFFFFFFF.
    call.args[0] = static_cast<uint32_t>(baseVertex);
    call.args[1] = minIndex;
    call.args[2] = vertexCount;
    call.args[3] = startIndex;
    call.args[4] = primitiveCount;
    DrawSource source;
    // minIndex and vertexCount are logged but play no part in building the source.
    return DrawChecked(call, source,
                       SourceForDrawIndexedPrimitive(type, baseVertex, startIndex, primitiveCount, source));
}

// The vertices belong to the caller, so the log keeps their count and stride but not the pointer.
DeviceResult cHeadlessDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                              uint32_t stride)
{
    DeviceCall call = MakeCall(DeviceCallKind::DrawPrimitiveUP, 0, static_cast<uint32_t>(type));
    call.args[0] = primitiveCount;
    call.args[1] = stride;
    DrawSource source;
    return DrawChecked(call, source, SourceForDrawPrimitiveUP(type, primitiveCount, vertices, stride, source));
}

// Unlike DrawIndexedPrimitive, this passes the index range on to the source. Neither the pointers
// nor the index format are logged.
DeviceResult cHeadlessDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                     uint32_t primitiveCount, const void* indices,
                                                     DeviceFormat indexFormat, const void* vertices, uint32_t stride)
{
    DeviceCall call = MakeCall(DeviceCallKind::DrawIndexedPrimitiveUP, 0, static_cast<uint32_t>(type));
    call.args[0] = minIndex;
    call.args[1] = vertexCount;
    call.args[2] = primitiveCount;
    call.args[3] = stride;
    DrawSource source;
    return DrawChecked(call, source,
                       SourceForDrawIndexedPrimitiveUP(type, minIndex, vertexCount, primitiveCount, indices,
                                                       indexFormat, vertices, stride, source));
}
