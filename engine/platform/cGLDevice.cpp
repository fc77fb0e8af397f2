/*
 * Carries out a Direct3D style device on an OpenGL context. State calls reach OnCall, which only
 * marks parts of the pipeline as changed; Draw then picks the framebuffer, uploads changed
 * textures and buffers, applies the state and issues the OpenGL draw. Pictures are built in a
 * framebuffer object that Present copies to the window or, where the window qualifies, in the
 * window itself, whose rows run the other way up. Dying resources queue their OpenGL names, and
 * FlushDeletions frees them on the main thread at the start of later operations.
 */
#include "engine/platform/cGLDevice.h"

#include "engine/platform/cGLBuffer.h"
#include "engine/platform/cGLTexture.h"
#include "engine/platform/cGLWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace
{

// Caller's vertices up to this size are copied into one staging block before a draw.
constexpr size_t kStagedVertexBytes = 16u << 10;

// Present waits at most this long for the frame before: a driver that never signals cannot stop the game.
constexpr GLuint64 kFrameWaitNanoseconds = 2000000000u;

GLenum PrimitiveMode(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    // Reached only by a value outside the cases above, which is then drawn as a triangle list.
    return GL_TRIANGLES;
}

struct TextureFormat
{
    GLint internalFormat;
    GLenum format;
};

// The first value says how OpenGL stores the texture, the second how the bytes in memory are
// ordered: blue first, alpha last. X8R8G8B8 is read as four bytes a pixel but stored without
// alpha, so it samples as opaque whatever its fourth byte holds.
TextureFormat GLFormat(DeviceFormat format)
{
    switch (format)
    {
    case DeviceFormat::A8:
        return TextureFormat{GL_ALPHA8, GL_ALPHA};
    case DeviceFormat::X8R8G8B8:
        return TextureFormat{GL_RGB8, GL_BGRA};
    default:
        return TextureFormat{GL_RGBA8, GL_BGRA};
    }
}

void ReverseRows(uint8_t* pixels, size_t rowBytes, uint32_t rows)
{
    std::vector<uint8_t> row(rowBytes);
    // Swaps pairs from the outside in: of five rows, 0 and 4 then 1 and 3 change places and row 2
    // stays. The test for zero rows keeps rows - 1 from wrapping round to a huge index.
    for (uint32_t top = 0, bottom = rows ? rows - 1 : 0; top < bottom; ++top, --bottom)
    {
        uint8_t* upper = pixels + top * rowBytes;
        uint8_t* lower = pixels + bottom * rowBytes;
        std::memcpy(row.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, row.data(), rowBytes);
    }
}

}  // namespace

// Needs a current context. The values start at zero, so a query that fails leaves a limit of zero,
// and Create then refuses every size. Stages and lights are also cut to the device's own
// constants; Draw's texture array, for one, has just kDeviceStages entries.
DeviceCaps cGLDevice::QueryCaps()
{
    GLint size = 0, units = 0, lights = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    DeviceCaps caps{};
    caps.maxTextureWidth = caps.maxTextureHeight = static_cast<uint32_t>(size);
    caps.maxSimultaneousTextures = caps.maxTextureBlendStages = std::min<uint32_t>(units, kDeviceStages);
    caps.maxActiveLights = std::min<uint32_t>(lights, kDeviceLights);
    caps.hardwareTransformAndLight = true;
    caps.sphereMapTexGen = true;
    return caps;
}

// Takes over the context, which must be current. On failure it is deleted, here or by the device's
// destructor, and must not be used or deleted again by the caller; *device is then null.
DeviceResult cGLDevice::Create(cGLWindow* window, const PresentParameters& parameters, const cGLFunctions& functions,
                               void* context, cGLDevice** device)
{
    *device = nullptr;
    PresentParameters resolved = parameters;
    resolved.window = window;
    if (resolved.backBufferFormat == DeviceFormat::Unknown)
    {
        resolved.backBufferFormat = DeviceFormat::X8R8G8B8;
    }
    if (resolved.backBufferCount == 0)
    {
        resolved.backBufferCount = 1;
    }
    bool formatOk =
        resolved.backBufferFormat == DeviceFormat::A8R8G8B8 || resolved.backBufferFormat == DeviceFormat::X8R8G8B8;
    bool depthOk = !resolved.autoDepthStencil || IsDepthFormat(resolved.depthStencilFormat);
    // Only a windowed device may leave its size open and take the window's. A full-screen request
    // with a zero size fails the size check below.
    if (resolved.windowed && (resolved.backBufferWidth == 0 || resolved.backBufferHeight == 0))
    {
        window->GetDrawableSize(resolved.backBufferWidth, resolved.backBufferHeight);
    }
    DeviceCaps caps = QueryCaps();
    bool sizeOk = resolved.backBufferWidth > 0 && resolved.backBufferHeight > 0 &&
                  resolved.backBufferWidth <= caps.maxTextureWidth &&
                  resolved.backBufferHeight <= caps.maxTextureHeight;
    bool modeOk = resolved.windowed ? (!window->IsFullscreen() || window->SetFullscreen(false, 0, 0))
                                    : window->SetFullscreen(true, resolved.backBufferWidth, resolved.backBufferHeight);
    if (!formatOk || !depthOk || !sizeOk || !modeOk)
    {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        return DeviceResult::NotAvailable;
    }
    auto* created = new cGLDevice(window, context, functions, resolved, caps);
    if (!created->CreateBackBuffer())
    {
        // The destructor deletes the context, so unlike the refusal above this path must not
        // delete it as well.
        delete created;
        return DeviceResult::NotAvailable;
    }
    // Adaptive sync where offered (a late frame tears rather than waits a whole refresh), else
    // plain vertical sync. Refused under Xvfb and without effect offscreen: not an error, the
    // main loop's pacer takes over where the interval stays 0.
    if (!resolved.vsync || SDL_GL_SetSwapInterval(-1) != 0)
    {
        // Without vsync the test above stops before trying -1, and this sets 0. With vsync it is
        // reached only after adaptive sync was refused, and sets 1.
        SDL_GL_SetSwapInterval(resolved.vsync ? 1 : 0);
    }
    *device = created;
    return DeviceResult::Ok;
}

cGLDevice::cGLDevice(cGLWindow* window, void* context, const cGLFunctions& functions,
                     const PresentParameters& parameters, const DeviceCaps& caps)
    : cDeviceBase(parameters, caps),
      window(window),
      context(context),
      gl(functions),
      pipeline(gl),
      mainThread(std::this_thread::get_id()),
      stagedVertices(kStagedVertexBytes)
{
    // A context's first viewport is its drawable's size in pixels: the size of the pixels
    // themselves, which SDL's window size need not be.
    GLint drawable[4] = {0, 0, 0, 0};
    // Gives the drawable's size only as long as nothing has set a viewport on this context, so it
    // has to stay ahead of any drawing. WindowCanBeBackBuffer compares the result with the back
    // buffer's size.
    glGetIntegerv(GL_VIEWPORT, drawable);
    drawableWidth = static_cast<uint32_t>(std::max(drawable[2], 0));
    drawableHeight = static_cast<uint32_t>(std::max(drawable[3], 0));
    pipeline.Invalidate();
    // A single white texel; multiplying by it leaves a colour as it is. Draw hands its name to
    // pipeline.Apply together with the stage textures, in which a stage without a usable texture
    // is null.
    glGenTextures(1, &whiteTexture);
    pipeline.BindTexture(0, whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

cGLDevice::~cGLDevice()
{
    // OpenGL deletes act on the current context, so this one has to be current before the fence
    // and the back buffer's objects are freed. The context itself goes last, and takes with it
    // whatever names are still queued in the dead lists.
    SDL_GL_MakeCurrent(window->GetSDLWindow(), static_cast<SDL_GLContext>(context));
    if (previousFrame)
    {
        gl.DeleteSync(previousFrame);
    }
    // Resources still alive keep their processor copies; their OpenGL objects go with the context.
    DetachResources();
    DestroyBackBuffer();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool cGLDevice::WindowCanBeBackBuffer()
{
    // The window's framebuffer serves only where nothing could tell it from a framebuffer object:
    // it keeps its pixels through a swap (not double buffered, as the offscreen driver's windows),
    // and its size, alpha and depth are the back buffer's.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The direct call above went past BindFramebuffer, so the record of what is bound no longer
    // holds. It had to come first because the queries below describe the framebuffer that is bound
    // at the time.
    framebufferKnown = false;
    // Starts as true, so if the query fails the window is turned down and a framebuffer object is
    // used.
    GLboolean doubleBuffered = GL_TRUE;
    GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    // The match must be exact, not merely sufficient. A window with 8 alpha bits is refused for
    // X8R8G8B8, since it would keep alpha values where an RGB8 renderbuffer has none; likewise a
    // window with depth bits is refused when no depth buffer was asked for.
    GLint wantedAlpha = presentParameters.backBufferFormat == DeviceFormat::A8R8G8B8 ? 8 : 0;
    GLint wantedDepth = !presentParameters.autoDepthStencil                         ? 0
                        : presentParameters.depthStencilFormat == DeviceFormat::D16 ? 16
                                                                                    : 24;
    return !doubleBuffered && drawableWidth == presentParameters.backBufferWidth &&
           drawableHeight == presentParameters.backBufferHeight && red == 8 && green == 8 && blue == 8 &&
           alpha == wantedAlpha && depth == wantedDepth;
}

// Works from presentParameters, which Create and Reset must have settled beforehand. If it returns
// false, the names made so far stay in their members, and DestroyBackBuffer deletes them later.
bool cGLDevice::CreateBackBuffer()
{
    GLsizei width = static_cast<GLsizei>(presentParameters.backBufferWidth);
    GLsizei height = static_cast<GLsizei>(presentParameters.backBufferHeight);
    // Drawing straight into the window spares the copy at Present, which waits for every pixel
    // of the frame: a software rasterizer could not start on the next frame meanwhile.
    drawsIntoWindow = WindowCanBeBackBuffer();
    if (drawsIntoWindow)
    {
        GLint drawBuffer = GL_BACK;
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        glReadBuffer(static_cast<GLenum>(drawBuffer));  // read back what is drawn
        hasDepthBuffer = presentParameters.autoDepthStencil;
        BindFramebuffer(0);
        ClearNewBackBuffer();
        return true;
    }
    gl.GenFramebuffers(1, &backFramebuffer);
    gl.GenRenderbuffers(1, &backColor);
    gl.BindRenderbuffer(GL_RENDERBUFFER, backColor);
    GLenum colorFormat = presentParameters.backBufferFormat == DeviceFormat::A8R8G8B8 ? GL_RGBA8 : GL_RGB8;
    gl.RenderbufferStorage(GL_RENDERBUFFER, colorFormat, width, height);
    if (presentParameters.autoDepthStencil)
    {
        gl.GenRenderbuffers(1, &backDepth);
        gl.BindRenderbuffer(GL_RENDERBUFFER, backDepth);
        GLenum depthFormat =
            presentParameters.depthStencilFormat == DeviceFormat::D16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
        gl.RenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    }
    framebufferKnown = false;
    BindFramebuffer(backFramebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor);
    if (backDepth)
    {
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, backDepth);
    }
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        return false;
    }
    // Set before the clear, which reads it to decide whether there is depth to clear.
    hasDepthBuffer = backDepth != 0;
    ClearNewBackBuffer();
    return true;
}

// Clears whatever framebuffer is bound, so the caller binds the new one first. glClear obeys both
// the scissor test and the depth mask: a leftover scissor would clear only a part, and a closed
// mask would leave the depth undefined. Both are changed without the pipeline's knowledge, hence
// the call that makes it forget its raster state.
void cGLDevice::ClearNewBackBuffer()
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | (hasDepthBuffer ? GL_DEPTH_BUFFER_BIT : 0));
    pipeline.ForgetRasterState();
}

void cGLDevice::DestroyBackBuffer()
{
    if (backFramebuffer)
    {
        gl.DeleteFramebuffers(1, &backFramebuffer);
    }
    if (backColor)
    {
        gl.DeleteRenderbuffers(1, &backColor);
    }
    if (backDepth)
    {
        gl.DeleteRenderbuffers(1, &backDepth);
    }
    // Zeroed names let this run again without deleting anything twice, as when the destructor
    // follows a failed Reset.
    backFramebuffer = backColor = backDepth = 0;
    drawsIntoWindow = hasDepthBuffer = false;
    // Deleting the bound framebuffer makes OpenGL fall back to framebuffer 0, so the remembered
    // binding may be wrong from here on.
    framebufferKnown = false;
}

// Makes no OpenGL call itself. Marks add up over any number of state calls, and the next Draw
// passes the complete state to pipeline.Apply, so a state changed several times between two draws
// costs little more than one changed once.
void cGLDevice::OnCall(const DeviceCall& call)
{
    switch (call.kind)
    {
    case DeviceCallKind::SetTransform:
        if (call.state == static_cast<uint32_t>(TransformType::Projection))
        {
            pipeline.MarkProjection();
        }
        if (call.state == static_cast<uint32_t>(TransformType::View) ||
            call.state == static_cast<uint32_t>(TransformType::World))
        {
            pipeline.MarkModelview();
        }
        if (call.state == static_cast<uint32_t>(TransformType::View))
        {
            pipeline.MarkLights();  // lights live in world space: place them again
        }
        if (call.state >= static_cast<uint32_t>(TransformType::Texture0))
        {
            pipeline.MarkStages();
        }
        break;
    case DeviceCallKind::SetRenderState:
        // The texture factor is set as a render state but serves the texture stages as a constant
        // colour, so the stages are marked along with the raster state.
        if (call.state == static_cast<uint32_t>(RenderState::TextureFactor))
        {
            pipeline.MarkStages();
        }
        pipeline.MarkRaster();
        break;
    case DeviceCallKind::SetViewport:
    case DeviceCallKind::SetScissorRect:
    case DeviceCallKind::SetRenderTarget:
        pipeline.MarkRaster();
        break;
    case DeviceCallKind::SetLight:
    case DeviceCallKind::LightEnable:
        pipeline.MarkLights();
        break;
    case DeviceCallKind::SetMaterial:
        pipeline.MarkMaterial();
        break;
    case DeviceCallKind::SetTexture:
        if (call.index < kDeviceStages)
        {
            stageTextureSet[call.index] = nullptr;  // a new texture may live where an old one did
        }
        pipeline.MarkStages();
        break;
    case DeviceCallKind::SetSamplerState:
    case DeviceCallKind::SetTextureStageState:
        pipeline.MarkStages();
        break;
    default:
        break;
    }
}

// Only notes the names, since OpenGL may be called on the main thread alone and a resource can die
// elsewhere. It takes no lock of its own, while FlushDeletions empties the same lists under the
// resource list's mutex, so it relies on the caller holding that mutex. A name of zero means the
// object was never made, and there is nothing to delete.
void cGLDevice::OnResourceGone(cDeviceResource* resource)
{
    if (auto* texture = dynamic_cast<cGLTexture*>(resource))
    {
        if (texture->name)
        {
            deadTextures.push_back(texture->name);
        }
        if (texture->framebuffer)
        {
            deadFramebuffers.push_back(texture->framebuffer);
        }
        if (texture->depthBuffer)
        {
            deadRenderbuffers.push_back(texture->depthBuffer);
        }
    }
    else if (auto* buffer = dynamic_cast<cGLBuffer*>(resource))
    {
        if (buffer->name)
        {
            deadBuffers.push_back(buffer->name);
        }
    }
    // Raised after the names are in their lists, so whoever sees the flag finds them there.
    deletionsWaiting = true;
}

void cGLDevice::FlushDeletions()
{
    // With nothing waiting, this costs one atomic exchange and no lock, cheap enough for every
    // draw. The flag is lowered before the lists are taken: a resource dying in between raises it
    // again and at worst causes an empty round, whereas lowering it afterwards could strand that
    // resource's names.
    if (!deletionsWaiting.exchange(false))
    {
        return;
    }
    std::vector<GLuint> textures, buffers, framebuffers, renderbuffers;
    {
        // Held just for the swaps; the OpenGL calls below work on the local lists and keep no
        // other thread waiting.
        std::lock_guard<std::mutex> guard(resources->GetMutex());
        textures.swap(deadTextures);
        buffers.swap(deadBuffers);
        framebuffers.swap(deadFramebuffers);
        renderbuffers.swap(deadRenderbuffers);
    }
    if (!textures.empty())
    {
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        // OpenGL unbinds deleted names and may give the same numbers out again. A remembered
        // binding could then match a new object that is not in fact bound, and its bind would be
        // skipped. The same holds for the buffers and framebuffers below.
        pipeline.ForgetTextureBindings();
    }
    if (!buffers.empty())
    {
        gl.DeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        pipeline.ForgetBufferBindings();
    }
    if (!framebuffers.empty())
    {
        gl.DeleteFramebuffers(static_cast<GLsizei>(framebuffers.size()), framebuffers.data());
        framebufferKnown = false;
    }
    if (!renderbuffers.empty())
    {
        gl.DeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
    }
}

// Remembers the outcome of the dynamic_cast for each stage, because Draw asks for every active
// stage at every draw. A texture of another class is remembered as null and treated like an empty
// stage.
cGLTexture* cGLDevice::StageTexture(uint32_t stage)
{
    // A destroyed texture leaves its stage empty, so a stale entry never matches; one made at
    // the same address comes through SetTexture, which drops the entry.
    cDeviceTexture* texture = state.textures[stage];
    if (texture != stageTextureSet[stage])
    {
        stageTextureSet[stage] = texture;
        stageTextureFound[stage] = dynamic_cast<cGLTexture*>(texture);
    }
    return texture ? stageTextureFound[stage] : nullptr;
}

// Skips the call when the framebuffer is known to be bound already. This binds for reading and
// drawing at once; code that binds the two separately must set framebufferKnown to false
// afterwards, or a later call here may wrongly do nothing.
void cGLDevice::BindFramebuffer(GLuint framebuffer)
{
    if (framebufferKnown && boundFramebuffer == framebuffer)
    {
        return;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer = framebuffer;
    framebufferKnown = true;
}

bool cGLDevice::PrepareTexture(cGLTexture* texture)
{
    if (!texture->name)
    {
        glGenTextures(1, &texture->name);
        pipeline.BindTexture(0, texture->name);
        TextureFormat format = GLFormat(texture->GetFormat());
        // The null pointer reserves storage without filling it; the pixels follow in the upload
        // below. The size is fixed from here on, which lets later uploads replace the contents
        // only.
        glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, static_cast<GLsizei>(texture->GetWidth()),
                     static_cast<GLsizei>(texture->GetHeight()), 0, format.format, GL_UNSIGNED_BYTE, nullptr);
        if (!texture->HasMipmaps())
        {
            // Without this, OpenGL expects a full chain of smaller levels whenever a mipmapping
            // filter is set, as it is by default, and treats a texture lacking them as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        // No OpenGL filter or wrap mode has the value -1, so these records match no real setting
        // until one has been made.
        texture->magFilter = texture->minFilter = texture->wrapS = texture->wrapT = -1;
    }
    if (texture->HasImage())
    {
        texture->UploadIfChanged([&](const uint8_t* pixels) {
            pipeline.BindTexture(0, texture->name);
            TextureFormat format = GLFormat(texture->GetFormat());
            // Row 0 of the image is row 0 of the texture, sampled at v = 0: the top.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(texture->GetWidth()),
                            static_cast<GLsizei>(texture->GetHeight()), format.format, GL_UNSIGNED_BYTE, pixels);
            // The smaller levels are derived from level 0, so each upload has to build them again.
            if (texture->HasMipmaps())
            {
                gl.GenerateMipmap(GL_TEXTURE_2D);
            }
        });
    }
    return texture->name != 0;
}

bool cGLDevice::PrepareRenderTarget(cGLTexture* texture)
{
    if (texture->framebuffer)
    {
        return true;
    }
    // The texture needs its name and storage before it can be attached, since an attachment
    // without a size leaves the framebuffer incomplete.
    if (!PrepareTexture(texture))
    {
        return false;
    }
    gl.GenFramebuffers(1, &texture->framebuffer);
    // A newly built framebuffer stays bound when this returns, so callers must bind the one they
    // want after preparing their targets, not before.
    BindFramebuffer(texture->framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
    if (presentParameters.autoDepthStencil)
    {
        // Each target has a depth buffer of its own size, where Direct3D shares the device's.
        gl.GenRenderbuffers(1, &texture->depthBuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, texture->depthBuffer);
        GLenum depthFormat =
            presentParameters.depthStencilFormat == DeviceFormat::D16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
        gl.RenderbufferStorage(GL_RENDERBUFFER, depthFormat, static_cast<GLsizei>(texture->GetWidth()),
                               static_cast<GLsizei>(texture->GetHeight()));
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, texture->depthBuffer);
    }
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// A null target means the back buffer. Success is told by the return value and not by the name,
// because 0 is a valid answer when drawing goes straight into the window.
bool cGLDevice::TargetFramebuffer(cDeviceTexture* target, GLuint& framebuffer)
{
    if (!target)
    {
        framebuffer = backFramebuffer;  // 0: the window's own
        return drawsIntoWindow || backFramebuffer != 0;
    }
    auto* texture = dynamic_cast<cGLTexture*>(target);
    if (!texture || !texture->IsRenderTarget() || !PrepareRenderTarget(texture))
    {
        return false;
    }
    framebuffer = texture->framebuffer;
    return true;
}

GLDrawTarget cGLDevice::CurrentDrawTarget() const
{
    uint32_t width = 0, height = 0;
    GetTargetSize(width, height);
    // Only the window itself has its bottom row first. Framebuffer objects, the back buffer's
    // included, keep row 0 as the top row.
    return GLDrawTarget{height, !state.renderTarget && drawsIntoWindow};
}

GLuint cGLDevice::PrepareBuffer(cGLBuffer* buffer, GLenum target)
{
    if (!buffer->name)
    {
        gl.GenBuffers(1, &buffer->name);
    }
    // Bound even when nothing needs uploading, as both the upload and the draw that follows work
    // on the bound buffer.
    pipeline.BindBuffer(target, buffer->name);
    buffer->UploadIfChanged([&](const uint8_t* bytes, uint32_t size) {
        const uint8_t* data = bytes;
        // Direct3D colours lie in memory blue first. Where OpenGL cannot read that order from
        // vertices, red and blue are swapped in a copy on the way to the buffer object, and the
        // processor copy keeps its own order. Vertices whose format does not decode are uploaded
        // as they are.
        if (buffer->GetKind() == cDeviceBuffer::Kind::Vertex && !gl.bgraVertexColors)
        {
            FvfLayout layout = DecodeFvf(buffer->GetFvf());
            if (layout.valid)
            {
                data = SwizzledVertices(bytes, size, layout.stride, layout);
            }
        }
        gl.BufferData(target, size, data, GL_STATIC_DRAW);
    });
    return buffer->name;
}

// Returns a pointer into scratch, valid until the next call. The caller's vertices are left
// untouched, and the copy is made even when there is no diffuse colour to swap.
const uint8_t* cGLDevice::SwizzledVertices(const uint8_t* vertices, size_t bytes, uint32_t stride,
                                           const FvfLayout& layout)
{
    scratch.assign(vertices, vertices + bytes);
    if (layout.diffuseOffset < 0)
    {
        return scratch.data();
    }
    // Steps from one diffuse colour to the next. Opaque blue is stored as FF 00 00 FF; swapping
    // bytes 0 and 2 gives 00 00 FF FF, the same colour with red first. The bound stops the loop
    // before a colour that would run past the end of the data.
    for (size_t at = static_cast<size_t>(layout.diffuseOffset); at + 4 <= bytes; at += stride)
    {
        std::swap(scratch[at], scratch[at + 2]);
    }
    return scratch.data();
}

// This device has no lost state to report, so a caller polling here is never told to wait or to
// reset.
DeviceResult cGLDevice::TestCooperativeLevel()
{
    return DeviceResult::Ok;
}

DeviceResult cGLDevice::Reset(const PresentParameters& parameters)
{
    // As in Direct3D, default pool textures must be released before a reset. This and the size
    // check below come before anything is changed, so InvalidCall leaves the device as it was.
    if (!IsMainThread() || GetDefaultPoolTextureCount() > 0)
    {
        return DeviceResult::InvalidCall;
    }
    PresentParameters resolved = parameters;
    resolved.window = window;
    if (resolved.backBufferFormat == DeviceFormat::Unknown)
    {
        resolved.backBufferFormat = DeviceFormat::X8R8G8B8;
    }
    if (resolved.windowed && (resolved.backBufferWidth == 0 || resolved.backBufferHeight == 0))
    {
        window->GetDrawableSize(resolved.backBufferWidth, resolved.backBufferHeight);
    }
    if (resolved.backBufferWidth == 0 || resolved.backBufferHeight == 0 ||
        resolved.backBufferWidth > caps.maxTextureWidth || resolved.backBufferHeight > caps.maxTextureHeight)
    {
        return DeviceResult::InvalidCall;
    }
    // True when the wanted mode differs from the present one: windowed wanted while full screen
    // compares true with false and switches; windowed wanted while windowed compares true with
    // true and does not.
    if (resolved.windowed != !window->IsFullscreen())
    {
        window->SetFullscreen(!resolved.windowed, resolved.backBufferWidth, resolved.backBufferHeight);
    }
    FlushDeletions();
    // From here on the old picture is gone. The old objects are deleted before the new parameters
    // are stored, and those are stored before CreateBackBuffer reads them. A failure there is
    // reported as DriverInternalError, unlike the refusals above.
    DestroyBackBuffer();
    presentParameters = resolved;
    // Puts the device's state back to its defaults, so the pipeline must also stop trusting what
    // it last sent to OpenGL.
    ResetState();
    pipeline.Invalidate();
    inScene = false;
    return CreateBackBuffer() ? DeviceResult::Ok : DeviceResult::DriverInternalError;
}

DeviceResult cGLDevice::Present()
{
    if (!IsMainThread())
    {
        return DeviceResult::InvalidCall;
    }
    FlushDeletions();
    if (drawsIntoWindow)
    {
        SDL_GL_SwapWindow(window->GetSDLWindow());  // the pixels stay: the window is not double buffered
        PaceFrames();
        return DeviceResult::Ok;
    }
    uint32_t windowWidth = 0, windowHeight = 0;
    window->GetDrawableSize(windowWidth, windowHeight);
    GLint width = static_cast<GLint>(presentParameters.backBufferWidth);
    GLint height = static_cast<GLint>(presentParameters.backBufferHeight);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Reading and drawing now have different framebuffers bound, which the single remembered name
    // cannot express.
    framebufferKnown = false;
    // A blit obeys the scissor test, so a rectangle left over from drawing would cut the picture.
    glDisable(GL_SCISSOR_TEST);
    pipeline.ForgetRasterState();
    // At equal sizes nearest filtering copies pixel for pixel. A back buffer of 800 by 600 shown
    // in a drawable of 1600 by 1200 is smoothed instead.
    bool sameSize = static_cast<uint32_t>(width) == windowWidth && static_cast<uint32_t>(height) == windowHeight;
    // The window's rows run bottom first: mirror, so row 0 lands at the top of the window.
    gl.BlitFramebuffer(0, 0, width, height, 0, static_cast<GLint>(windowHeight), static_cast<GLint>(windowWidth), 0,
                       GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window->GetSDLWindow());
    PaceFrames();
    return DeviceResult::Ok;
}

void cGLDevice::PaceFrames()
{
    // A swap need not flush (the offscreen driver's does nothing) nor wait for anything: unpaced,
    // the game runs thousands of frames ahead of a software rasterizer, and deleting the context
    // at "quit" waits until every one of them is drawn.
    if (!gl.FenceSync)
    {
        // Without fences the only way to wait is for everything, this frame included, so processor
        // and rasterizer take turns instead of overlapping.
        glFinish();
        return;
    }
    // Marks the end of the frame just handed over. The wait below is for the fence of the frame
    // before, so one frame can be drawn while the next is prepared, and the queue does not grow
    // beyond that.
    GLsync frame = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();  // the rasterizer starts on this frame while the next one is made
    if (previousFrame)
    {
        // The result is not looked at: whether the fence was signalled, the wait timed out or it
        // failed, the fence is deleted and the game goes on. The first frame finds no earlier
        // fence and does not wait.
        gl.ClientWaitSync(previousFrame, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNanoseconds);
        gl.DeleteSync(previousFrame);
    }
    previousFrame = frame;
}

// Begin and end only keep the inScene flag and send nothing to OpenGL. A second begin, or an end
// without a begin, is an InvalidCall that changes nothing; Reset also closes an open scene.
DeviceResult cGLDevice::BeginScene()
{
    if (inScene)
    {
        return DeviceResult::InvalidCall;
    }
    inScene = true;
    return DeviceResult::Ok;
}

DeviceResult cGLDevice::EndScene()
{
    if (!inScene)
    {
        return DeviceResult::InvalidCall;
    }
    inScene = false;
    return DeviceResult::Ok;
}

DeviceResult cGLDevice::Clear(uint32_t flags, uint32_t argbColor, float z, uint32_t stencil)
{
    (void)stencil;
    bool depth = (flags & kClearZBuffer) != 0;
    if (!IsMainThread())
    {
        return DeviceResult::InvalidCall;
    }
    if (DeviceResult checked = CheckClear(flags); DeviceFailed(checked))
    {
        return checked;
    }
    FlushDeletions();
    GLuint framebuffer = 0;
    if (!TargetFramebuffer(state.renderTarget, framebuffer))
    {
        return DeviceResult::InvalidCall;
    }
    BindFramebuffer(framebuffer);
    DeviceRect rect;
    // No rectangle means that nothing of the target is left to clear, which counts as success.
    if (!ClearRect(rect))
    {
        return DeviceResult::Ok;
    }
    int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    GLDrawTarget target = CurrentDrawTarget();
    // glScissor counts from row 0 of the framebuffer. For a rectangle from top 10 to bottom 110 on
    // a target 600 high, the window's first row is 600 - 110 = 490, while a framebuffer object
    // simply starts at 10.
    int32_t firstRow = target.bottomRowFirst ? static_cast<int32_t>(target.height) - bottom : top;

    // glClear ignores the viewport but obeys the scissor, so the scissor is what limits the clear
    // to the rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, firstRow, right - left, bottom - top);
    GLbitfield mask = 0;
    if (flags & kClearTarget)
    {
        DeviceColorValue color = DeviceColorFromArgb(argbColor);
        glClearColor(color.r, color.g, color.b, color.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth)
    {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);  // a clear writes depth whatever the z-write state
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask)
    {
        glClear(mask);
    }
    // Scissor and depth mask now differ from what the pipeline last set, so it has to send them
    // again before the next draw.
    pipeline.ForgetRasterState();
    return DeviceResult::Ok;
}

// Like the two buffer functions below, this makes no OpenGL call and so does not ask for the main
// thread. The OpenGL object comes into being when the resource is first used for drawing.
// Arguments that fail the check give null.
cDeviceTexture* cGLDevice::CreateTexture(uint32_t width, uint32_t height, DeviceFormat format, DeviceTextureUsage usage)
{
    if (!CheckTextureArguments(width, height, format, usage))
    {
        return nullptr;
    }
    return new cGLTexture(resources, width, height, format, usage);
}

cDeviceBuffer* cGLDevice::CreateVertexBuffer(uint32_t bytes, uint32_t fvf)
{
    if (!CheckVertexBufferArguments(bytes))
    {
        return nullptr;
    }
    return new cGLBuffer(resources, cDeviceBuffer::Kind::Vertex, bytes, fvf, DeviceFormat::Unknown);
}

cDeviceBuffer* cGLDevice::CreateIndexBuffer(uint32_t bytes, DeviceFormat indexFormat)
{
    if (!CheckIndexBufferArguments(bytes, indexFormat))
    {
        return nullptr;
    }
    return new cGLBuffer(resources, cDeviceBuffer::Kind::Index, bytes, 0, indexFormat);
}

DeviceResult cGLDevice::StretchRect(cDeviceTexture* source, cDeviceTexture* destination, uint32_t filter)
{
    if (!IsMainThread())
    {
        return DeviceResult::InvalidCall;
    }
    if (DeviceResult checked = CheckStretchRect(source, destination); DeviceFailed(checked))
    {
        return checked;
    }
    FlushDeletions();
    GLuint from = 0, to = 0;
    // Both ends are resolved before either is bound, because preparing a target for the first time
    // changes the framebuffer binding.
    if (!TargetFramebuffer(source, from) || !TargetFramebuffer(destination, to))
    {
        return DeviceResult::InvalidCall;
    }
    GLint sourceWidth = static_cast<GLint>(source ? source->GetWidth() : presentParameters.backBufferWidth);
    GLint sourceHeight = static_cast<GLint>(source ? source->GetHeight() : presentParameters.backBufferHeight);
    // Targets are stored row 0 at the top; the window bottom first, so it is read mirrored.
    bool mirrored = !source && drawsIntoWindow;
    // A blit mirrors when one side runs backwards. For a window 600 high the source runs from 600
    // down to 0 while the destination runs from 0 up, so the window's top row lands in the
    // target's row 0.
    GLint sourceTop = mirrored ? sourceHeight : 0;
    GLint sourceBottom = mirrored ? 0 : sourceHeight;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    framebufferKnown = false;
    glDisable(GL_SCISSOR_TEST);
    pipeline.ForgetRasterState();
    // A blit knows only nearest and linear filtering, so anisotropic is served by linear.
    GLenum glFilter = filter == kTexfLinear || filter == kTexfAnisotropic ? GL_LINEAR : GL_NEAREST;
    gl.BlitFramebuffer(0, sourceTop, sourceWidth, sourceBottom, 0, 0, static_cast<GLint>(destination->GetWidth()),
                       static_cast<GLint>(destination->GetHeight()), GL_COLOR_BUFFER_BIT, glFilter);
    return DeviceResult::Ok;
}

// Copies a target's pixels, or the back buffer's when source is null, into the destination's
// processor image. The read has to wait until all drawing to that target is finished, which makes
// this costly in the middle of a frame.
DeviceResult cGLDevice::GetRenderTargetData(cDeviceTexture* source, cDeviceTexture* destination)
{
    if (!IsMainThread())
    {
        return DeviceResult::InvalidCall;
    }
    if (DeviceResult checked = CheckGetRenderTargetData(source, destination); DeviceFailed(checked))
    {
        return checked;
    }
    uint32_t width = destination->GetWidth(), height = destination->GetHeight();
    DeviceFormat format = source ? source->GetFormat() : presentParameters.backBufferFormat;
    FlushDeletions();
    GLuint framebuffer = 0;
    if (!TargetFramebuffer(source, framebuffer))
    {
        return DeviceResult::InvalidCall;
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    framebufferKnown = false;
    bool bottomRowFirst = !source && drawsIntoWindow;
    bool written = destination->WriteImage([&](uint8_t* pixels) {
        // Framebuffer object row 0 is the top row: read straight into rows top first. The
        // window's rows come bottom first and are turned over.
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels);
        if (bottomRowFirst)
        {
            ReverseRows(pixels, static_cast<size_t>(width) * 4, height);
        }
        // This format has no alpha, so the unused byte is set to 255 throughout. It is the fourth
        // byte of each blue-first pixel, which is why the loop starts at 3 and steps by 4.
        if (format == DeviceFormat::X8R8G8B8)
        {
            for (size_t at = 3; at < static_cast<size_t>(width) * height * 4; at += 4)
            {
                pixels[at] = 255;
            }
        }
    });
    return written ? DeviceResult::Ok : DeviceResult::InvalidCall;
}

DeviceResult cGLDevice::Draw(const DrawSource& source)
{
    FvfLayout layout;
    if (!IsMainThread())
    {
        return DeviceResult::InvalidCall;
    }
    if (DeviceResult checked = CheckDrawSource(source, layout); DeviceFailed(checked))
    {
        return checked;
    }
    bool indexed = source.indexFormat != DeviceFormat::Unknown;
    uint32_t count = PrimitiveVertexCount(source.type, source.primitiveCount);

    FlushDeletions();
    GLuint framebuffer = 0;
    if (!TargetFramebuffer(state.renderTarget, framebuffer))
    {
        return DeviceResult::InvalidCall;
    }
    BindFramebuffer(framebuffer);

    // Only stages that take part are prepared. This has to come before pipeline.Apply, since
    // making or uploading a texture binds it to stage 0 and would disturb bindings already set for
    // the draw. A stage whose texture is missing or cannot be prepared stays null in the array.
    uint32_t activeStages = pipeline.CountActiveStages(state, caps.maxSimultaneousTextures);
    cGLTexture* textures[kDeviceStages] = {};
    for (uint32_t stage = 0; stage < activeStages; ++stage)
    {
        cGLTexture* texture = StageTexture(stage);
        if (texture && PrepareTexture(texture))
        {
            textures[stage] = texture;
        }
    }
    pipeline.Apply(state, layout, CurrentDrawTarget(), activeStages, textures, whiteTexture);

    auto* vertexBuffer = dynamic_cast<cGLBuffer*>(source.vertexBuffer);
    auto* indexBuffer = dynamic_cast<cGLBuffer*>(source.indexBuffer);
    // A buffer of another class must be refused here. Its cast gives null, and the code below
    // would take that for a draw from the caller's memory and use the wrong pointers.
    if ((source.vertexBuffer && !vertexBuffer) || (source.indexBuffer && !indexBuffer))
    {
        return DeviceResult::InvalidCall;
    }
    // Holds an offset or a memory address. OpenGL decides which from whether a buffer is bound to
    // GL_ARRAY_BUFFER, so the binding in each branch must agree with the value it stores.
    uintptr_t base;
    if (vertexBuffer)
    {
        PrepareBuffer(vertexBuffer, GL_ARRAY_BUFFER);
        base = source.vertexOffset;  // an offset into the bound buffer
    }
    else
    {
        pipeline.BindBuffer(GL_ARRAY_BUFFER, 0);
        const uint8_t* vertices = source.vertices + source.vertexOffset;
        // The last vertex needs only its own fields, not a whole stride. Three vertices with a
        // stride of 32 and a layout of 24 bytes take 2 * 32 + 24 = 88 bytes; copying 96 could read
        // past the caller's data. The formula needs at least one vertex.
        size_t bytes = static_cast<size_t>(source.vertexLimit - 1) * source.stride + layout.stride;
        // Swapped vertices already sit in scratch and need no staging. Blocks too large for
        // staging, with no swap needed, are read straight from the caller's memory.
        if (!gl.bgraVertexColors && layout.diffuseOffset >= 0)
        {
            vertices = SwizzledVertices(vertices, bytes, source.stride, layout);
        }
        else if (bytes <= stagedVertices.size())
        {
            // OpenGL reads client vertices during the draw call, so one block serves every small
            // draw: the arrays keep pointing at it and a draw of the same layout sets no pointer,
            // which spares the driver its vertex array setup as well.
            std::memcpy(stagedVertices.data(), vertices, bytes);
            vertices = stagedVertices.data();
        }
        base = reinterpret_cast<uintptr_t>(vertices);
    }
    // Gets the same flag that decided on the swap above, so the colour order given to OpenGL
    // agrees with the bytes it will read.
    pipeline.SetVertexArrays(state, layout, activeStages, base, source.stride, gl.bgraVertexColors);

    GLenum mode = PrimitiveMode(source.type);
    GLsizei drawn = static_cast<GLsizei>(count);
    if (!indexed)
    {
        glDrawArrays(mode, static_cast<GLint>(source.firstVertex), drawn);
        return DeviceResult::Ok;
    }
    GLenum indexType = source.indexFormat == DeviceFormat::Index16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    if (indexBuffer)
    {
        PrepareBuffer(indexBuffer, GL_ELEMENT_ARRAY_BUFFER);
        // With an index buffer bound, the pointer argument is a byte offset into it.
        glDrawElements(mode, drawn, indexType, reinterpret_cast<const void*>(source.indexOffset));
    }
    else
    {
        // Unbinding makes OpenGL take the pointer as an address; with a buffer still bound it
        // would be read as an offset into that buffer.
        pipeline.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDrawElements(mode, drawn, indexType, source.indices);
    }
    return DeviceResult::Ok;
}

// The four draw functions differ only in how they fill a DrawSource. If that fails, its error is
// returned and OpenGL is not touched; otherwise Draw does the rest, with one path for all of them.
DeviceResult cGLDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    DrawSource source;
    DeviceResult result = SourceForDrawPrimitive(type, startVertex, primitiveCount, source);
    return DeviceFailed(result) ? result : Draw(source);
}

DeviceResult cGLDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                             uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    (void)minIndex;  // hints for Direct3D; every index is checked against the buffer instead
    (void)vertexCount;
    DrawSource source;
    DeviceResult result = SourceForDrawIndexedPrimitive(type, baseVertex, startIndex, primitiveCount, source);
    return DeviceFailed(result) ? result : Draw(source);
}

// The vertices stay the caller's and are needed only until this returns, since they are copied or
// read during the draw call itself. The same goes for the indices of the indexed form below.
DeviceResult cGLDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                        uint32_t stride)
{
    DrawSource source;
    DeviceResult result = SourceForDrawPrimitiveUP(type, primitiveCount, vertices, stride, source);
    return DeviceFailed(result) ? result : Draw(source);
}

DeviceResult cGLDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                               uint32_t primitiveCount, const void* indices, DeviceFormat indexFormat,
                                               const void* vertices, uint32_t stride)
{
    DrawSource source;
    DeviceResult result = SourceForDrawIndexedPrimitiveUP(type, minIndex, vertexCount, primitiveCount, indices,
                                                          indexFormat, vertices, stride, source);
    return DeviceFailed(result) ? result : Draw(source);
}
