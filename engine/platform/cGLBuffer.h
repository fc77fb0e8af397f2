#pragma once
// A vertex or index buffer of the OpenGL device: the processor copy of cDeviceBuffer plus the
// OpenGL buffer object made and filled on the main thread at first draw.
#include "engine/platform/cDeviceBuffer.h"

#include <GL/gl.h>

class cGLBuffer : public cDeviceBuffer
{
public:
    cGLBuffer(std::shared_ptr<cDeviceResourceList> list, Kind kind, uint32_t size, uint32_t fvf,
              DeviceFormat indexFormat)
        : cDeviceBuffer(std::move(list), kind, size, fvf, indexFormat)
    {}
    ~cGLBuffer() override { Detach(); }

    void OnDeviceGone() override { name = 0; }

    GLuint name = 0;  // owned by the OpenGL device, main thread only
};
