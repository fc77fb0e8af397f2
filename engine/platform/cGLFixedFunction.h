#pragma once
// Turns the device state (render, sampler and stage states, transforms, lights, material) into
// OpenGL's fixed-function pipeline at draw time, sending only what differs from what OpenGL holds.
// Conventions it carries over: clockwise front faces on screen, whichever way the target stores
// its rows; viewports and scissor rectangles counted from the top row; the projection remapped to
// OpenGL's clip space (y mirrored for targets stored row 0 at the top, as framebuffer objects are
// here; depth 0..1 to -1..1); eye space kept as the engine's left-handed camera space mirrored in
// z (so OpenGL's sphere map and lighting see a viewer looking down -z); lights placed in world
// space under the view matrix; a disabled stage switching off every stage above it.
#include "engine/platform/DeviceState.h"
#include "engine/platform/cGLFunctions.h"

#include <cstdint>

class cGLTexture;

// The target of a draw as the pipeline needs it: its height in pixels, and whether its rows are
// stored bottom first (a window's own framebuffer) rather than top first (framebuffer objects).
struct GLDrawTarget
{
    uint32_t height;
    bool bottomRowFirst;
};

class cGLFixedFunction
{
public:
    explicit cGLFixedFunction(const cGLFunctions& gl) : gl(gl) {}

    // Forget what OpenGL holds (new context, reset): everything is sent again.
    void Invalidate();
    // Clears and copies change scissoring and depth writes behind our back.
    void ForgetRasterState();
    // Deleted texture names may be reused.
    void ForgetTextureBindings();
    // Deleting a bound buffer resets its bindings (array pointers included) to none; names may be reused.
    void ForgetBufferBindings();
    // State calls mark what must be sent again. A marked transform is compared with what OpenGL
    // was given; texture matrices are compared whenever the stages are set up.
    void MarkLights() { lightsDirty = true; }
    void MarkMaterial() { materialDirty = true; }
    // Stage and sampler states, stage textures, texture matrices or the texture factor changed.
    void MarkStages() { stagesDirty = true; }
    // A render state, the viewport, the scissor rectangle or the target changed.
    void MarkRaster() { rasterDirty = true; }
    void MarkProjection() { projectionMarked = true; }
    void MarkModelview() { modelviewMarked = true; }  // the view or the world

    // Stages in use: those below the first disabled colour operation, at most the units OpenGL has.
    uint32_t CountActiveStages(const DeviceState& state, uint32_t units) const;
    // Binds a texture on a unit (leaves that unit active).
    void BindTexture(uint32_t unit, GLuint name);
    // Binds a buffer object (0: client memory) to GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
    void BindBuffer(GLenum target, GLuint name);

    // Everything a draw into target needs but the vertex arrays. textures[i] for active stages:
    // the texture to sample (null: a stage without texture, which reads white).
    void Apply(const DeviceState& state, const FvfLayout& layout, const GLDrawTarget& target, uint32_t activeStages,
               cGLTexture* const textures[kDeviceStages], GLuint whiteTexture);
    // Points the arrays at vertex data (a pointer, or an offset into the bound array buffer).
    void SetVertexArrays(const DeviceState& state, const FvfLayout& layout, uint32_t activeStages, uintptr_t base,
                         uint32_t stride, bool bgraColors);

private:
    // Where an array reads from, as last given to OpenGL; the buffer is part of it.
    struct ArrayPointer
    {
        GLint size;
        GLenum type;
        GLsizei stride;
        uintptr_t pointer;
        GLuint buffer;
        bool operator==(const ArrayPointer& other) const
        {
            return size == other.size && type == other.type && stride == other.stride && pointer == other.pointer &&
                   buffer == other.buffer;
        }
    };
    // A stage's texture matrix as last loaded, with what it was made from.
    struct TextureMatrixKey
    {
        uint32_t flags;
        uint32_t generator;
        DeviceMatrix matrix;  // identity when the flags transform nothing
        bool operator==(const TextureMatrixKey& other) const
        {
            return flags == other.flags && generator == other.generator && matrix == other.matrix;
        }
    };

    void ApplyViewport(const DeviceState& state, const GLDrawTarget& target);
    void ApplyRaster(const DeviceState& state, const GLDrawTarget& target);
    void ApplyLighting(const DeviceState& state, const FvfLayout& layout);
    void ApplyTransforms(const DeviceState& state, const GLDrawTarget& target);
    void UploadLights(const DeviceState& state);
    void ApplyStages(const DeviceState& state, uint32_t activeStages, cGLTexture* const textures[kDeviceStages],
                     GLuint whiteTexture);
    void ApplySampler(const DeviceState& state, uint32_t stage, cGLTexture* texture);
    void ApplyCombine(const DeviceState& state, uint32_t stage);
    void ApplyTexGen(uint32_t stage, uint32_t generator);
    void ApplyTextureMatrix(const DeviceState& state, uint32_t stage);
    void SetCapability(GLenum capability, bool on, int& shadow);
    void SetMatrixMode(GLenum mode);
    void SetActiveUnit(uint32_t unit);
    void SetClientUnit(uint32_t unit);
    // Enables or disables a client array; true when it was switched on just now.
    bool SetClientArray(GLenum array, bool on, int& shadow);
    void SetTexCoordArray(uint32_t unit, bool fromVertices, const ArrayPointer& pointer);

    const cGLFunctions& gl;

    // What OpenGL holds; -1 (or NaN) is unknown.
    struct Shadow
    {
        int blend, alphaTest, depthTest, cull, scissor, lighting, fog, normalize, colorMaterial;
        GLint blendSrc, blendDst, alphaFunc, depthFunc, depthMask, cullFace, polygonMode, shadeModel;
        GLint fogMode, localViewer, colorMaterialMode, frontFace, colorControl;
        float alphaRef, fogStart, fogEnd, fogDensity;
        uint32_t fogColor, ambient, specularEnable;
        int32_t viewport[4], scissorRect[4];
        float depthRange[2];
        int activeUnit;
        int unitEnabled[kDeviceStages];
        GLuint boundTexture[kDeviceStages];
        uint32_t combine[kDeviceStages][kStageStateCount];
        uint32_t textureFactor[kDeviceStages];
        int texGen[kDeviceStages];
        GLint matrixMode;
        int clientUnit;
        GLuint arrayBuffer, elementBuffer;
        int vertexArray, normalArray, colorArray, texCoordArray[kDeviceStages];
        // 1: the current value is the one sent for formats without that array. Drawing with the
        // array on leaves it undefined.
        int normalSent, colorSent, texCoordSent[kDeviceStages];
    } shadow{};
    // Array pointers and matrices, with whether OpenGL holds them at all.
    ArrayPointer vertexPointer{}, normalPointer{}, colorPointer{}, texCoordPointer[kDeviceStages]{};
    bool vertexPointerKnown = false, normalPointerKnown = false, colorPointerKnown = false;
    bool texCoordPointerKnown[kDeviceStages]{};
    DeviceMatrix sentProjection{}, sentView{}, sentWorld{};
    bool projectionKnown = false, modelviewKnown = false;
    bool projectionMarked = true, modelviewMarked = true;
    DeviceMatrix mirroredView{};  // sentView with z mirrored, while mirroredViewKnown
    bool mirroredViewKnown = false;
    bool projectionBottomRowFirst = false;  // the target order the projection was remapped for
    TextureMatrixKey sentTextureMatrix[kDeviceStages]{};
    bool textureMatrixKnown[kDeviceStages]{};

    bool lightsDirty = true;
    bool materialDirty = true;
    bool stagesDirty = true;
    bool rasterDirty = true;
    // What the viewport, raster and lighting states were last sent for, besides the state.
    GLDrawTarget rasterTarget{};
    bool rasterVertexColors = false;
    // What the stages were last set up with.
    uint32_t appliedStages = 0;
    cGLTexture* appliedTextures[kDeviceStages] = {};
    // Units from the first that may still read an array or hold an unsent coordinate.
    uint32_t unsettledUnits = kDeviceStages;
};
