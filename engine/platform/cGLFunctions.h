#pragma once
// OpenGL entry points beyond 1.1, fetched from the current context. The OpenGL device calls only
// these and the 1.1 functions of <GL/gl.h>.
#include <GL/gl.h>
#include <GL/glext.h>

struct cGLFunctions
{
    void(APIENTRY* ActiveTexture)(GLenum unit);
    void(APIENTRY* ClientActiveTexture)(GLenum unit);
    void(APIENTRY* MultiTexCoord4f)(GLenum unit, GLfloat s, GLfloat t, GLfloat r, GLfloat q);
    void(APIENTRY* GenBuffers)(GLsizei count, GLuint* names);
    void(APIENTRY* DeleteBuffers)(GLsizei count, const GLuint* names);
    void(APIENTRY* BindBuffer)(GLenum target, GLuint name);
    void(APIENTRY* BufferData)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void(APIENTRY* GenFramebuffers)(GLsizei count, GLuint* names);
    void(APIENTRY* DeleteFramebuffers)(GLsizei count, const GLuint* names);
    void(APIENTRY* BindFramebuffer)(GLenum target, GLuint name);
    void(APIENTRY* FramebufferTexture2D)(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                         GLint level);
    void(APIENTRY* FramebufferRenderbuffer)(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                            GLuint renderbuffer);
    GLenum(APIENTRY* CheckFramebufferStatus)(GLenum target);
    void(APIENTRY* GenRenderbuffers)(GLsizei count, GLuint* names);
    void(APIENTRY* DeleteRenderbuffers)(GLsizei count, const GLuint* names);
    void(APIENTRY* BindRenderbuffer)(GLenum target, GLuint name);
    void(APIENTRY* RenderbufferStorage)(GLenum target, GLenum format, GLsizei width, GLsizei height);
    void(APIENTRY* BlitFramebuffer)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                                    GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter);
    void(APIENTRY* GenerateMipmap)(GLenum target);
    // Fences (OpenGL 3.2 or ARB_sync); null without them.
    GLsync(APIENTRY* FenceSync)(GLenum condition, GLbitfield flags);
    GLenum(APIENTRY* ClientWaitSync)(GLsync sync, GLbitfield flags, GLuint64 timeout);
    void(APIENTRY* DeleteSync)(GLsync sync);

    // Vertex colours can be read as blue, green, red, alpha bytes.
    bool bgraVertexColors;

    // Needs the context current. False when it lacks OpenGL 2.1 or framebuffer objects.
    bool Load();
};
