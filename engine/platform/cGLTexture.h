#pragma once
// A texture of the OpenGL device: the processor copy of cDeviceTexture plus the OpenGL objects
// made for it on the main thread at first use. Render targets have no processor copy; they get a
// framebuffer object with a depth buffer of their own size.
#include "engine/platform/cDeviceTexture.h"

#include <GL/gl.h>

class cGLTexture : public cDeviceTexture
{
public:
    cGLTexture(std::shared_ptr<cDeviceResourceList> list, uint32_t width, uint32_t height, DeviceFormat format,
               DeviceTextureUsage usage)
        : cDeviceTexture(std::move(list), width, height, format, usage, usage != DeviceTextureUsage::RenderTarget)
    {}
    ~cGLTexture() override { Detach(); }

    // The context is gone with the device: the names mean nothing any more.
    void OnDeviceGone() override { name = framebuffer = depthBuffer = 0; }

    // Owned by the OpenGL device, touched on the main thread only (and under the resource list's
    // lock when the texture is destroyed).
    GLuint name = 0;
    GLuint framebuffer = 0;
    GLuint depthBuffer = 0;
    // Sampling parameters as last set on the texture object; -1: unknown.
    GLint magFilter = -1, minFilter = -1, wrapS = -1, wrapT = -1;
};
