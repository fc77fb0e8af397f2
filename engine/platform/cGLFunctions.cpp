/*
 * Decides from the current context's version and extension strings whether the device can run on
 * it, then fills the table of entry points through SDL. Load first checks the version, then
 * fetches the required functions, then the optional fences; only the first two can make it fail.
 * The early returns come before any pointer is written, so a table is usable only after Load has
 * returned true.
 */
#include "engine/platform/cGLFunctions.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace
{

// T is deduced from the member passed in, so the cast takes that member's own signature. A failed
// lookup overwrites the member with null.
template <typename T>
bool Fetch(T& function, const char* name)
{
    function = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

}  // namespace

bool cGLFunctions::Load()
{
    // SDL_GL_GetProcAddress answers even for names a driver lacks: decide by version and extensions.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    // Only the leading numbers count: "3.1 Mesa" gives major 3 and minor 1. A null string, as
    // without a current context, fails here too.
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2)
    {
        return false;
    }
    if (major < 2 || (major == 2 && minor < 1))
    {
        return false;
    }
    if (major < 3 && !SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object"))
    {
        return false;
    }
    bgraVertexColors = major > 3 || (major == 3 && minor >= 2) ||
                       SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra") ||
                       SDL_GL_ExtensionSupported("GL_EXT_vertex_array_bgra");

    // &= does not short-circuit, so a missing function makes the result false but the remaining
    // ones are still fetched.
    bool found = true;
    found &= Fetch(ActiveTexture, "glActiveTexture");
    found &= Fetch(ClientActiveTexture, "glClientActiveTexture");
    found &= Fetch(MultiTexCoord4f, "glMultiTexCoord4f");
    found &= Fetch(GenBuffers, "glGenBuffers");
    found &= Fetch(DeleteBuffers, "glDeleteBuffers");
    found &= Fetch(BindBuffer, "glBindBuffer");
    found &= Fetch(BufferData, "glBufferData");
    found &= Fetch(GenFramebuffers, "glGenFramebuffers");
    found &= Fetch(DeleteFramebuffers, "glDeleteFramebuffers");
    found &= Fetch(BindFramebuffer, "glBindFramebuffer");
    found &= Fetch(FramebufferTexture2D, "glFramebufferTexture2D");
    found &= Fetch(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    found &= Fetch(CheckFramebufferStatus, "glCheckFramebufferStatus");
    found &= Fetch(GenRenderbuffers, "glGenRenderbuffers");
    found &= Fetch(DeleteRenderbuffers, "glDeleteRenderbuffers");
    found &= Fetch(BindRenderbuffer, "glBindRenderbuffer");
    found &= Fetch(RenderbufferStorage, "glRenderbufferStorage");
    found &= Fetch(BlitFramebuffer, "glBlitFramebuffer");
    found &= Fetch(GenerateMipmap, "glGenerateMipmap");
    FenceSync = nullptr;
    ClientWaitSync = nullptr;
    DeleteSync = nullptr;
    if (major > 3 || (major == 3 && minor >= 2) || SDL_GL_ExtensionSupported("GL_ARB_sync"))
    {
        bool fences = Fetch(FenceSync, "glFenceSync") && Fetch(ClientWaitSync, "glClientWaitSync") &&
                      Fetch(DeleteSync, "glDeleteSync");
        // A non-null FenceSync thus means that all three were found; lacking fences does not make
        // Load fail.
        if (!fences)
        {
            FenceSync = nullptr;
        }
    }
    return found;
}
