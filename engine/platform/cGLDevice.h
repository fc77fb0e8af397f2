#pragma once
// The OpenGL device: OpenGL 2.1 fixed function on an SDL window. The back buffer is a framebuffer
// object of the present parameters' size, stored row 0 at the top like every target here, and
// presented by a mirrored blit and a swap; where the window's own framebuffer is indistinguishable
// from one (it keeps its pixels through a swap and has the size, alpha and depth asked for) the
// device draws into the window instead, rows bottom first. OpenGL is called from the thread that
// made the device only; textures and buffers made on other threads get their OpenGL objects
// there, at first use.
// OpenGL never loses its device: TestCooperativeLevel is always Ok.
// Frames are presented without vertical sync, so Present itself keeps the drawing at most one frame
// behind: a software rasterizer would otherwise queue frames without end and draw them all before
// its context could go.
#include "engine/platform/cDeviceBase.h"
#include "engine/platform/cGLFixedFunction.h"
#include "engine/platform/cGLFunctions.h"

#include <atomic>
#include <thread>
#include <vector>

class cGLWindow;
class cGLTexture;
class cGLBuffer;

class cGLDevice : public cDeviceBase
{
public:
    // A device with its own context on the window; NotAvailable when OpenGL or a suitable back
    // buffer cannot be had.
    static DeviceResult Create(cGLWindow* window, const PresentParameters& parameters, const cGLFunctions& functions,
                               void* context, cGLDevice** device);
    ~cGLDevice() override;
    // What the current context can do, as a device on it reports.
    static DeviceCaps QueryCaps();

    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(const PresentParameters& parameters) override;
    DeviceResult Present() override;
    DeviceResult BeginScene() override;
    DeviceResult EndScene() override;
    DeviceResult Clear(uint32_t flags, uint32_t argbColor, float z, uint32_t stencil) override;

    cDeviceTexture* CreateTexture(uint32_t width, uint32_t height, DeviceFormat format,
                                  DeviceTextureUsage usage) override;
    cDeviceBuffer* CreateVertexBuffer(uint32_t bytes, uint32_t fvf) override;
    cDeviceBuffer* CreateIndexBuffer(uint32_t bytes, DeviceFormat indexFormat) override;

    DeviceResult StretchRect(cDeviceTexture* source, cDeviceTexture* destination, uint32_t filter) override;
    DeviceResult GetRenderTargetData(cDeviceTexture* source, cDeviceTexture* destination) override;

    DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    DeviceResult DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t startIndex, uint32_t primitiveCount) override;
    DeviceResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride) override;
    DeviceResult DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                        uint32_t primitiveCount, const void* indices, DeviceFormat indexFormat,
                                        const void* vertices, uint32_t stride) override;

protected:
    void OnCall(const DeviceCall& call) override;
    void OnResourceGone(cDeviceResource* resource) override;

private:
    cGLDevice(cGLWindow* window, void* context, const cGLFunctions& functions, const PresentParameters& parameters,
              const DeviceCaps& caps);

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread; }
    bool WindowCanBeBackBuffer();
    bool CreateBackBuffer();
    void ClearNewBackBuffer();
    void DestroyBackBuffer();
    void FlushDeletions();
    // Sends the frame just presented to be drawn and waits until the one before it was.
    void PaceFrames();
    // The stage's texture as this device's, or null; looked up again only after SetTexture.
    cGLTexture* StageTexture(uint32_t stage);
    void BindFramebuffer(GLuint framebuffer);
    // The framebuffer of a target (none: the back buffer), made when needed; false on failure.
    bool TargetFramebuffer(cDeviceTexture* target, GLuint& framebuffer);
    GLDrawTarget CurrentDrawTarget() const;
    bool PrepareTexture(cGLTexture* texture);
    bool PrepareRenderTarget(cGLTexture* texture);
    GLuint PrepareBuffer(cGLBuffer* buffer, GLenum target);
    DeviceResult Draw(const DrawSource& source);
    // Copies vertices with colours swizzled to red, green, blue, alpha for drivers without BGRA arrays.
    const uint8_t* SwizzledVertices(const uint8_t* vertices, size_t bytes, uint32_t stride, const FvfLayout& layout);

    cGLWindow* window;
    void* context;
    cGLFunctions gl;
    cGLFixedFunction pipeline;
    std::thread::id mainThread;
    GLuint backFramebuffer = 0, backColor = 0, backDepth = 0;
    bool drawsIntoWindow = false;  // the window's framebuffer is the back buffer
    bool hasDepthBuffer = false;
    uint32_t drawableWidth = 0, drawableHeight = 0;
    GLuint boundFramebuffer = 0;
    bool framebufferKnown = false;
    GLuint whiteTexture = 0;
    bool inScene = false;
    GLsync previousFrame = nullptr;  // the fence after the last frame presented
    // OpenGL names of destroyed resources, deleted on the main thread; under the resource list's lock.
    std::vector<GLuint> deadTextures, deadBuffers, deadFramebuffers, deadRenderbuffers;
    std::atomic<bool> deletionsWaiting{false};  // set after a name was added, so draws need not lock
    // The texture each stage was last set to, and what it is to this device (main thread only).
    cDeviceTexture* stageTextureSet[kDeviceStages] = {};
    cGLTexture* stageTextureFound[kDeviceStages] = {};
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> stagedVertices;  // small client vertex arrays, copied in before each draw
};
