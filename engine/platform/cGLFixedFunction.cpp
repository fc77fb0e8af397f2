/*
 * Turns the engine's device state into fixed-function OpenGL calls on the current context, and
 * leaves out those whose effect a shadow copy says is already in place. Apply sends the state for
 * a draw in a fixed order: viewport and raster, lighting, transforms, then texture stages.
 * SetVertexArrays points OpenGL at the vertices and reads the array buffer that BindBuffer
 * recorded. Shadow values, known flags and dirty flags together decide what is sent, so a call
 * made around them must be followed by the matching Forget method or by Invalidate. Most of the
 * arithmetic here converts between conventions: row order, clip depth range, the direction of
 * camera z and texture coordinate layout.
 */
#include "engine/platform/cGLFixedFunction.h"

#include "engine/platform/cGLTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// NaN differs from every value, itself included, so a float shadow holding it makes the next
// ChangedFloat report a change whatever is asked for.
constexpr float kUnknown = NAN;
// 180 / pi, for spot cutoffs, which OpenGL takes in degrees.
constexpr float kRadiansToDegrees = 57.29577951308232f;

// Mirrors z: the engine's camera space looks down +z, OpenGL's eye space down -z.
const GLfloat kMirrorZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};

// Maps one factor on its own. The two "both" modes set source and destination together, so they
// have no case here: they fall to the default and ApplyRaster replaces the pair.
GLenum BlendFactor(uint32_t blend)
{
    switch (blend)
    {
    case kBlendZero:
        return GL_ZERO;
    case kBlendOne:
        return GL_ONE;
    case kBlendSrcColor:
        return GL_SRC_COLOR;
    case kBlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
        return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor:
        return GL_DST_COLOR;
    case kBlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

// Values without a case, zero among them, become GL_ALWAYS, so a test using them passes
// everything.
GLenum CompareFunction(uint32_t compare)
{
    switch (compare)
    {
    case kCmpNever:
        return GL_NEVER;
    case kCmpLess:
        return GL_LESS;
    case kCmpEqual:
        return GL_EQUAL;
    case kCmpLessEqual:
        return GL_LEQUAL;
    case kCmpGreater:
        return GL_GREATER;
    case kCmpNotEqual:
        return GL_NOTEQUAL;
    case kCmpGreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Unpacks a packed colour into the red, green, blue, alpha order that OpenGL's colour vectors use.
void ArgbToFloats(uint32_t argb, GLfloat out[4])
{
    DeviceColorValue color = DeviceColorFromArgb(argb);
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

void ColorToFloats(const DeviceColorValue& color, GLfloat out[4])
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

// Records the new value as well as comparing it, so a true result obliges the caller to send it to
// OpenGL. Where two shadows share one call, both must be evaluated before they are combined: a
// short-circuiting || would leave the second one stale.
template <typename T>
bool Changed(T& shadowValue, T value)
{
    if (shadowValue == value)
    {
        return false;
    }
    shadowValue = value;
    return true;
}

// The float form of Changed, kept apart because of the NaN rule. A NaN passed in as the value is
// likewise reported as changed on every call.
bool ChangedFloat(float& shadowValue, float value)
{
    if (shadowValue == value)
    {  // NaN (unknown) never compares equal
        return false;
    }
    shadowValue = value;
    return true;
}

// The projection (into the current matrix), with OpenGL's clip space: y mirrored for targets
// stored row 0 at the top, z from 0..1 to -1..1, and the eye-space z mirror undone.
void LoadProjection(const DeviceMatrix& projection, bool bottomRowFirst)
{
    // With row vectors this gives z' = 2z - w and leaves w alone: for w = 1, depth 0 becomes -1,
    // 0.5 becomes 0 and 1 becomes 1.
    DeviceMatrix remap{};
    remap.m[0][0] = 1.0f;
    remap.m[1][1] = bottomRowFirst ? 1.0f : -1.0f;
    remap.m[2][2] = 2.0f;
    remap.m[3][2] = -1.0f;
    remap.m[3][3] = 1.0f;
    DeviceMatrix clip = MultiplyMatrices(projection, remap);
    glLoadMatrixf(&clip.m[0][0]);  // row-vector rows are OpenGL's columns
    // Multiplied on the right, so it acts on eye-space positions before the projection does. It
    // cancels the mirror in the modelview: lighting and fog see OpenGL's eye space, while clipping
    // sees the engine's.
    glMultMatrixf(kMirrorZ);
}

// What glMultMatrixf(b) leaves on a matrix a, summed in the order OpenGL's own product takes, so
// that loading it draws exactly what multiplying on the matrix stack would.
DeviceMatrix StackProduct(const DeviceMatrix& a, const DeviceMatrix& b)
{
    // The first index is OpenGL's column. As a product of column-vector matrices this is a x b, so
    // b acts on the vertex first. Floating-point addition is not associative: regrouping the four
    // terms could change the last bits, and with them depths that have to match between passes.
    DeviceMatrix product;
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            product.m[column][row] = a.m[0][row] * b.m[column][0] + a.m[1][row] * b.m[column][1] +
                                     a.m[2][row] * b.m[column][2] + a.m[3][row] * b.m[column][3];
        }
    }
    return product;
}

// The view as OpenGL's eye space has it: z mirrored (the third row of OpenGL's matrix negated).
DeviceMatrix MirroredView(const DeviceMatrix& view)
{
    // The third entry of each of the four vectors is negated, translation included: a camera
    // offset of 5 along z becomes -5, and under an identity view a point at z = 10 lands at eye z
    // = -10.
    DeviceMatrix mirrored = view;
    for (auto& column : mirrored.m)
    {
        column[2] = -column[2];
    }
    return mirrored;
}

// One combiner argument: where it is read from, and which operand selects its colour or alpha.
// Both operands are kept so that the same description serves the colour and the alpha combiner.
struct CombineSource
{
    GLint source;
    GLint colorOperand;
    GLint alphaOperand;
};

// Splits an argument into its source, in the masked bits, and its two modifiers, complement and
// alpha replicate, which become OpenGL operands.
CombineSource Source(uint32_t argument)
{
    CombineSource result;
    switch (argument & kTaSelectMask)
    {
    case kTaDiffuse:
        result.source = GL_PRIMARY_COLOR;
        break;
    case kTaTexture:
        result.source = GL_TEXTURE;
        break;
    case kTaTFactor:
        result.source = GL_CONSTANT;
        break;
    // Vertex specular colours are not drawn; the lit specular part is added after the stages.
    case kTaSpecular:
        result.source = GL_PRIMARY_COLOR;
        break;
    // Covers the current-result argument too. On unit 0 OpenGL defines GL_PREVIOUS as the primary
    // colour, so the first stage reads the diffuse colour there without a special case.
    default:
        result.source = GL_PREVIOUS;
        break;
    }
    bool complement = (argument & kTaComplement) != 0;
    // Replication feeds alpha to all three colour channels. It matters to the colour operand
    // alone, as an alpha combiner accepts nothing but alpha operands.
    if (argument & kTaAlphaReplicate)
    {
        result.colorOperand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    }
    else
    {
        result.colorOperand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    }
    result.alphaOperand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return result;
}

// One combiner (colour or alpha) of a stage.
void SetCombiner(bool alpha, uint32_t operation, uint32_t argument1, uint32_t argument2)
{
    const GLenum modeName = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum scaleName = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    const GLenum sources[3] = {alpha ? GLenum(GL_SRC0_ALPHA) : GLenum(GL_SRC0_RGB),
                               alpha ? GLenum(GL_SRC1_ALPHA) : GLenum(GL_SRC1_RGB),
                               alpha ? GLenum(GL_SRC2_ALPHA) : GLenum(GL_SRC2_RGB)};
    const GLenum operands[3] = {alpha ? GLenum(GL_OPERAND0_ALPHA) : GLenum(GL_OPERAND0_RGB),
                                alpha ? GLenum(GL_OPERAND1_ALPHA) : GLenum(GL_OPERAND1_RGB),
                                alpha ? GLenum(GL_OPERAND2_ALPHA) : GLenum(GL_OPERAND2_RGB)};
    CombineSource first = Source(argument1);
    CombineSource second = Source(argument2);
    // The default third argument. Of the modes chosen below, just GL_INTERPOLATE reads a third
    // one, so for the others its value has no effect.
    CombineSource previous = Source(kTaCurrent);
    GLint mode = GL_MODULATE;
    GLfloat scale = 1.0f;
    CombineSource args[3] = {first, second, previous};
    GLint blendSource = -1;
    switch (operation)
    {
    // Replacing with the previous result hands the alpha of the stage before through unchanged.
    case kTopDisable:
        mode = GL_REPLACE;
        args[0] = previous;
        break;  // alpha only; colour disables the unit
    case kTopSelectArg1:
        mode = GL_REPLACE;
        break;
    case kTopSelectArg2:
        mode = GL_REPLACE;
        args[0] = second;
        break;
    case kTopModulate:
        break;
    // The scale is applied to the combiner's result before it is clamped: 0.5 x 0.5 x 2 gives 0.5,
    // where plain modulate gives 0.25.
    case kTopModulate2x:
        scale = 2.0f;
        break;
    case kTopModulate4x:
        scale = 4.0f;
        break;
    case kTopAdd:
    case kTopAddSmooth:
        mode = GL_ADD;
        break;  // add-smooth needs three operands: plain add instead
    // Signed addition is arg1 + arg2 - 0.5, so an argument of 0.5 leaves the other one as it is:
    // 0.3 + 0.5 - 0.5 = 0.3.
    case kTopAddSigned:
        mode = GL_ADD_SIGNED;
        break;
    case kTopAddSigned2x:
        mode = GL_ADD_SIGNED;
        scale = 2.0f;
        break;
    case kTopSubtract:
        mode = GL_SUBTRACT;
        break;
    case kTopBlendDiffuseAlpha:
        blendSource = GL_PRIMARY_COLOR;
        break;
    case kTopBlendTextureAlpha:
    case kTopBlendTextureAlphaPm:
        blendSource = GL_TEXTURE;
        break;
    case kTopBlendFactorAlpha:
        blendSource = GL_CONSTANT;
        break;
    case kTopBlendCurrentAlpha:
        blendSource = GL_PREVIOUS;
        break;
    // GL_DOT3_RGBA writes the dot product to alpha as well and overrides the unit's alpha
    // combiner. It is a colour mode only, so the alpha combiner needs another valid mode here.
    case kTopDotProduct3:
        mode = alpha ? GL_MODULATE : GL_DOT3_RGBA;
        break;
    // Operations without a case keep the starting values: arg1 x arg2 at scale 1.
    default:
        break;
    }
    if (blendSource != -1)
    {
        // arg1 x alpha + arg2 x (1 - alpha)
        mode = GL_INTERPOLATE;
        // The third argument is the weight, and it is read as alpha even by the colour combiner.
        // With a weight of 0.25 the result is a quarter of the first argument and three quarters
        // of the second.
        args[2] = CombineSource{blendSource, GL_SRC_ALPHA, GL_SRC_ALPHA};
    }
    glTexEnvi(GL_TEXTURE_ENV, modeName, mode);
    // All three arguments are sent whatever the mode; GL_REPLACE ignores the last two, GL_MODULATE
    // and the additive modes the last one.
    for (int i = 0; i < 3; ++i)
    {
        glTexEnvi(GL_TEXTURE_ENV, sources[i], args[i].source);
        glTexEnvi(GL_TEXTURE_ENV, operands[i], alpha ? args[i].alphaOperand : args[i].colorOperand);
    }
    // Sent even when it is 1, since the unit may still hold a 2 or 4 from an earlier operation.
    glTexEnvf(GL_TEXTURE_ENV, scaleName, scale);
}

}  // namespace

// Declares everything OpenGL holds unknown, so the next Apply and SetVertexArrays send their state
// again. The context must be current, because the fixed settings at the end are sent at once.
void cGLFixedFunction::Invalidate()
{
    // All bits set reads as -1 in the on/off shadows. Those hold 0 or 1 once known, so the next
    // SetCapability or SetClientArray call goes through whichever way it is asked.
    std::memset(&shadow, 0xFF, sizeof(shadow));
    shadow.alphaRef = shadow.fogStart = shadow.fogEnd = shadow.fogDensity = kUnknown;
    shadow.depthRange[0] = shadow.depthRange[1] = kUnknown;
    ForgetBufferBindings();
    // These flags and the matrices they vouch for lie outside the shadow structure, so the fill
    // above does not reach them.
    projectionKnown = modelviewKnown = mirroredViewKnown = false;
    for (bool& known : textureMatrixKnown)
    {
        known = false;
    }
    // The dirty flags gate whole groups of checks. Without them Apply could skip a group and never
    // notice that its shadows were forgotten.
    lightsDirty = materialDirty = stagesDirty = rasterDirty = true;

    // Fixed settings that no state changes.
    glHint(GL_FOG_HINT, GL_NICEST);
    // Rows are packed without padding. At OpenGL's default alignment of 4, a row of three 2-byte
    // texels would be taken as 8 bytes long instead of 6, and each following row would be read
    // from the wrong place.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL starts with dithering enabled.
    glDisable(GL_DITHER);
}

// Forgets the scissor test, the scissor rectangle and the depth mask, the settings a clear or a
// blit depends on. Other raster shadows, the viewport's among them, are kept: code that changes
// those directly needs Invalidate.
void cGLFixedFunction::ForgetRasterState()
{
    // Needed besides the shadows: with the flag clear and the same target, Apply would not call
    // ApplyViewport and ApplyRaster at all.
    rasterDirty = true;
    shadow.scissor = -1;
    std::memset(shadow.scissorRect, 0xFF, sizeof(shadow.scissorRect));
    shadow.depthMask = -1;
}

// Forgets the bindings only. ApplyStages compares them with the wanted names even when no stage
// state changed, so the next draw binds its textures again without stagesDirty being set.
void cGLFixedFunction::ForgetTextureBindings()
{
    std::memset(shadow.boundTexture, 0xFF, sizeof(shadow.boundTexture));
}

// The array pointers are forgotten together with the buffers, because each pointer refers to the
// array buffer that was bound when it was set.
void cGLFixedFunction::ForgetBufferBindings()
{
    shadow.arrayBuffer = shadow.elementBuffer = ~0u;
    vertexPointerKnown = normalPointerKnown = colorPointerKnown = false;
    for (bool& known : texCoordPointerKnown)
    {
        known = false;
    }
    // Makes the next SetVertexArrays look at every texture unit, not just at those in recent use.
    unsettledUnits = kDeviceStages;
}

// The shadow is 1 for on, 0 for off and -1 for unknown. For a capability that OpenGL keeps per
// texture unit the caller must select the unit first.
void cGLFixedFunction::SetCapability(GLenum capability, bool on, int& shadowValue)
{
    if (!Changed(shadowValue, on ? 1 : 0))
    {
        return;
    }
    if (on)
    {
        glEnable(capability);
    }
    else
    {
        glDisable(capability);
    }
}

// Stages count up to the first one whose colour operation is disabled, and later ones are ignored
// even if they are set up: modulate, disable, add gives 1. The limit is tested before the state is
// read, so no stage past the last is looked up.
uint32_t cGLFixedFunction::CountActiveStages(const DeviceState& state, uint32_t units) const
{
    uint32_t count = 0;
    while (count < units && count < kDeviceStages && state.Get(count, TextureStageState::ColorOp) != kTopDisable)
    {
        ++count;
    }
    return count;
}

// The unit is selected even when the name is already bound: ApplyStages goes on to set texture
// parameters and combiners, which act on the active unit.
void cGLFixedFunction::BindTexture(uint32_t unit, GLuint name)
{
    SetActiveUnit(unit);
    if (Changed(shadow.boundTexture[unit], name))
    {
        glBindTexture(GL_TEXTURE_2D, name);
    }
}

// Any target other than GL_ARRAY_BUFFER is recorded as the element buffer. SetVertexArrays takes
// the array buffer from this shadow, so a draw's vertex buffer, or 0 for client memory, has to be
// bound before it is called.
void cGLFixedFunction::BindBuffer(GLenum target, GLuint name)
{
    GLuint& bound = target == GL_ARRAY_BUFFER ? shadow.arrayBuffer : shadow.elementBuffer;
    if (Changed(bound, name))
    {
        gl.BindBuffer(target, name);
    }
}

// Matrix calls act on whichever matrix was selected last, so code here goes through this before
// loading one.
void cGLFixedFunction::SetMatrixMode(GLenum mode)
{
    if (Changed(shadow.matrixMode, static_cast<GLint>(mode)))
    {
        glMatrixMode(mode);
    }
}

// The server-side unit, which texture bindings, combiners, coordinate generation and texture
// matrices act on. OpenGL keeps the client-side unit separately.
void cGLFixedFunction::SetActiveUnit(uint32_t unit)
{
    if (Changed(shadow.activeUnit, static_cast<int>(unit)))
    {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
    }
}

// The client-side unit, which only the texture coordinate array and its pointer depend on.
void cGLFixedFunction::SetClientUnit(uint32_t unit)
{
    if (Changed(shadow.clientUnit, static_cast<int>(unit)))
    {
        gl.ClientActiveTexture(GL_TEXTURE0 + unit);
    }
}

// Sends the viewport, depth range and scissor. The target matters as well as the state, because
// the same rectangle has another origin when rows run bottom first.
void cGLFixedFunction::ApplyViewport(const DeviceState& state, const GLDrawTarget& target)
{
    // Rows count from the top here; OpenGL counts them from the first row stored, which is the
    // top one in framebuffer objects and the bottom one in a window.
    auto firstRow = [&](int64_t top, int64_t height) {
        // For a target 600 rows high, a rectangle at top 100 with height 200 starts at row 600 -
        // 100 - 200 = 300 when rows run bottom first, and at row 100 otherwise. The 64-bit
        // arithmetic keeps the unsigned viewport values from wrapping in the subtraction.
        return static_cast<int32_t>(target.bottomRowFirst ? static_cast<int64_t>(target.height) - top - height : top);
    };
    const DeviceViewport& viewport = state.viewport;
    int32_t rect[4] = {static_cast<int32_t>(viewport.x), firstRow(viewport.y, viewport.height),
                       static_cast<int32_t>(viewport.width), static_cast<int32_t>(viewport.height)};
    if (std::memcmp(rect, shadow.viewport, sizeof(rect)) != 0)
    {
        std::memcpy(shadow.viewport, rect, sizeof(rect));
        glViewport(rect[0], rect[1], rect[2], rect[3]);
    }
    // Both shadows are updated, so neither call may be skipped.
    bool nearChanged = ChangedFloat(shadow.depthRange[0], viewport.minZ);
    bool farChanged = ChangedFloat(shadow.depthRange[1], viewport.maxZ);
    if (nearChanged || farChanged)
    {
        glDepthRange(viewport.minZ, viewport.maxZ);
    }

    // The rectangle is looked at only while the test is on. Changes made while it is off are found
    // by the comparison once it is switched on again.
    bool scissor = state.Get(RenderState::ScissorTestEnable) != 0;
    SetCapability(GL_SCISSOR_TEST, scissor, shadow.scissor);
    if (scissor)
    {
        const DeviceRect& r = state.scissor;
        // An inverted rectangle becomes an empty one, which lets nothing through; glScissor would
        // reject a negative size and keep the old box.
        int32_t height = r.bottom > r.top ? r.bottom - r.top : 0;
        int32_t box[4] = {r.left, firstRow(r.top, height), r.right > r.left ? r.right - r.left : 0, height};
        if (std::memcmp(box, shadow.scissorRect, sizeof(box)) != 0)
        {
            std::memcpy(shadow.scissorRect, box, sizeof(box));
            glScissor(box[0], box[1], box[2], box[3]);
        }
    }
}

// Blend factors, the alpha function and the fog parameters are sent only while their feature is
// enabled. Their shadows keep what OpenGL really holds, so switching a feature on sends whatever
// changed in the meantime.
void cGLFixedFunction::ApplyRaster(const DeviceState& state, const GLDrawTarget& target)
{
    bool blend = state.Get(RenderState::AlphaBlendEnable) != 0;
    SetCapability(GL_BLEND, blend, shadow.blend);
    if (blend)
    {
        uint32_t source = state.Get(RenderState::SrcBlend);
        GLint sourceFactor = BlendFactor(source);
        GLint destinationFactor = BlendFactor(state.Get(RenderState::DestBlend));
        // The combined modes fix both factors and ignore the destination setting.
        if (source == kBlendBothSrcAlpha)
        {
            sourceFactor = GL_SRC_ALPHA;
            destinationFactor = GL_ONE_MINUS_SRC_ALPHA;
        }
        else if (source == kBlendBothInvSrcAlpha)
        {
            sourceFactor = GL_ONE_MINUS_SRC_ALPHA;
            destinationFactor = GL_SRC_ALPHA;
        }
        // Evaluated one by one so that both shadows are updated before the single call they share.
        bool sourceChanged = Changed(shadow.blendSrc, sourceFactor);
        bool destinationChanged = Changed(shadow.blendDst, destinationFactor);
        if (sourceChanged || destinationChanged)
        {
            glBlendFunc(sourceFactor, destinationFactor);
        }
    }

    bool alphaTest = state.Get(RenderState::AlphaTestEnable) != 0;
    SetCapability(GL_ALPHA_TEST, alphaTest, shadow.alphaTest);
    if (alphaTest)
    {
        GLint function = CompareFunction(state.Get(RenderState::AlphaFunc));
        // The reference is the low byte scaled to 0..1: 128 becomes about 0.502, and 0x1FF counts
        // as 255.
        float reference = static_cast<float>(state.Get(RenderState::AlphaRef) & 0xFF) / 255.0f;
        bool functionChanged = Changed(shadow.alphaFunc, function);
        bool referenceChanged = ChangedFloat(shadow.alphaRef, reference);
        if (functionChanged || referenceChanged)
        {
            glAlphaFunc(function, reference);
        }
    }

    bool depthTest = state.Get(RenderState::ZEnable) != kZBufferFalse;
    SetCapability(GL_DEPTH_TEST, depthTest, shadow.depthTest);
    GLint depthFunction = CompareFunction(state.Get(RenderState::ZFunc));
    if (Changed(shadow.depthFunc, depthFunction))
    {
        glDepthFunc(depthFunction);
    }
    // The mask also governs depth clears, which is why it is among the settings ForgetRasterState
    // drops. While the depth test is off OpenGL writes no depth, whatever the mask says.
    GLint depthMask = state.Get(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE;
    if (Changed(shadow.depthMask, depthMask))
    {
        glDepthMask(static_cast<GLboolean>(depthMask));
    }

    // Clockwise on screen is counter-clockwise in OpenGL's y-up window space, unless the target's
    // rows run bottom first, where the screen's y runs up as well.
    GLint frontFace = target.bottomRowFirst ? GL_CW : GL_CCW;
    if (Changed(shadow.frontFace, frontFace))
    {
        glFrontFace(static_cast<GLenum>(frontFace));
    }
    // Any mode other than the two winding orders switches culling off.
    uint32_t cull = state.Get(RenderState::CullMode);
    bool culling = cull == kCullClockwise || cull == kCullCounterClockwise;
    SetCapability(GL_CULL_FACE, culling, shadow.cull);
    if (culling)
    {
        // Front faces are clockwise on screen: removing counter-clockwise faces removes back faces.
        GLint face = cull == kCullCounterClockwise ? GL_BACK : GL_FRONT;
        if (Changed(shadow.cullFace, face))
        {
            glCullFace(face);
        }
    }

    uint32_t fill = state.Get(RenderState::FillMode);
    GLint polygonMode = fill == kFillPoint ? GL_POINT : fill == kFillWireframe ? GL_LINE : GL_FILL;
    if (Changed(shadow.polygonMode, polygonMode))
    {
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    }
    GLint shadeModel = state.Get(RenderState::ShadeMode) == kShadeFlat ? GL_FLAT : GL_SMOOTH;
    if (Changed(shadow.shadeModel, shadeModel))
    {
        glShadeModel(shadeModel);
    }

    uint32_t tableMode = state.Get(RenderState::FogTableMode);
    // Table fog wins over vertex fog when both are set; either way it ends up as OpenGL's one fog
    // mode.
    uint32_t fogType = tableMode != kFogNone ? tableMode : state.Get(RenderState::FogVertexMode);
    bool fog = state.Get(RenderState::FogEnable) != 0 && fogType != kFogNone;
    SetCapability(GL_FOG, fog, shadow.fog);
    if (fog)
    {
        // OpenGL fogs by eye-space depth, as the engine's perspective layers expect.
        GLint mode = fogType == kFogExp ? GL_EXP : fogType == kFogExp2 ? GL_EXP2 : GL_LINEAR;
        if (Changed(shadow.fogMode, mode))
        {
            glFogi(GL_FOG_MODE, mode);
        }
        // Render states are 32-bit words, and these three carry the bit pattern of a float, so
        // they are reinterpreted and not converted.
        float start = DeviceBitsFloat(state.Get(RenderState::FogStart));
        float end = DeviceBitsFloat(state.Get(RenderState::FogEnd));
        float density = DeviceBitsFloat(state.Get(RenderState::FogDensity));
        if (ChangedFloat(shadow.fogStart, start))
        {
            glFogf(GL_FOG_START, start);
        }
        if (ChangedFloat(shadow.fogEnd, end))
        {
            glFogf(GL_FOG_END, end);
        }
        if (ChangedFloat(shadow.fogDensity, density))
        {
            glFogf(GL_FOG_DENSITY, density);
        }
        if (Changed(shadow.fogColor, state.Get(RenderState::FogColor)))
        {
            GLfloat color[4];
            // Changed has just stored the new colour, so the shadow is the wanted value here.
            ArgbToFloats(shadow.fogColor, color);
            glFogfv(GL_FOG_COLOR, color);
        }
    }
}

// Depends on the vertex layout as well as the state: the same states light differently once the
// vertices carry a diffuse colour. That is why Apply calls it again when the presence of that
// colour changes.
void cGLFixedFunction::ApplyLighting(const DeviceState& state, const FvfLayout& layout)
{
    bool lighting = state.Get(RenderState::Lighting) != 0;
    SetCapability(GL_LIGHTING, lighting, shadow.lighting);

    // Which material colours come from the vertices' diffuse colour. OpenGL tracks one
    // property (or ambient and diffuse together); other mixes take the material's values.
    bool vertexColor = layout.diffuseOffset >= 0 && state.Get(RenderState::ColorVertex) != 0;
    // Only the first vertex colour can be a source; any other setting falls back to the material's
    // value.
    auto fromVertex = [&](RenderState source) { return vertexColor && state.Get(source) == kMaterialSourceColor1; };
    // Zero stands for no tracking, which is also the case whenever lighting is off.
    GLint mode = 0;
    if (lighting)
    {
        bool ambient = fromVertex(RenderState::AmbientMaterialSource);
        bool diffuse = fromVertex(RenderState::DiffuseMaterialSource);
        // Ambient and diffuse take precedence. Emissive or specular is tracked only when neither
        // of them comes from the vertices.
        if (ambient && diffuse)
        {
            mode = GL_AMBIENT_AND_DIFFUSE;
        }
        else if (diffuse)
        {
            mode = GL_DIFFUSE;
        }
        else if (ambient)
        {
            mode = GL_AMBIENT;
        }
        else if (fromVertex(RenderState::EmissiveMaterialSource))
        {
            mode = GL_EMISSION;
        }
        else if (fromVertex(RenderState::SpecularMaterialSource))
        {
            mode = GL_SPECULAR;
        }
    }
    // Switching the tracked property leaves the old one holding a vertex colour: send the material again.
    if (Changed(shadow.colorMaterialMode, mode))
    {
        materialDirty = true;
        if (mode)
        {
            glColorMaterial(GL_FRONT_AND_BACK, static_cast<GLenum>(mode));
        }
    }
    // Enabled after glColorMaterial has chosen the property: enabling copies the current colour
    // into the tracked property at once, and in the other order that would overwrite the one
    // tracked before.
    SetCapability(GL_COLOR_MATERIAL, mode != 0, shadow.colorMaterial);

    // Leaving here keeps materialDirty and lightsDirty set, so what changed while unlit is
    // uploaded by the first lit draw.
    if (!lighting)
    {
        return;
    }
    uint32_t specular = state.Get(RenderState::SpecularEnable) != 0 ? 1 : 0;
    // The specular switch decides what is sent as specular colour and shininess below, so flipping
    // it makes the material stale although its values are the same.
    if (Changed(shadow.specularEnable, specular))
    {
        materialDirty = true;
    }
    // The lit specular part is added after the stages. Without specular the material's is zero,
    // so adding it in the lit colour is the same, and spares the driver the separate colour.
    GLint colorControl = specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR;
    if (Changed(shadow.colorControl, colorControl))
    {
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, colorControl);
    }
    if (materialDirty)
    {
        const DeviceMaterial& material = state.material;
        GLfloat color[4];
        ColorToFloats(material.ambient, color);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, color);
        ColorToFloats(material.diffuse, color);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color);
        ColorToFloats(material.emissive, color);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, color);
        if (specular)
        {
            ColorToFloats(material.specular, color);
        }
        else
        {
            color[0] = color[1] = color[2] = color[3] = 0.0f;
        }
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, color);
        // Without specular the highlight is multiplied by a zero colour: a zero exponent draws the
        // same and lets the driver leave the highlight out of every vertex's lighting.
        float power = material.power < 0.0f ? 0.0f : material.power > 128.0f ? 128.0f : material.power;
        // OpenGL accepts a shininess from 0 to 128 only and ignores a call outside that range,
        // which would leave the previous material's value in place.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, specular ? power : 0.0f);
        materialDirty = false;
    }
    if (Changed(shadow.ambient, state.Get(RenderState::Ambient)))
    {
        GLfloat ambient[4];
        ArgbToFloats(shadow.ambient, ambient);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    }
    if (Changed(shadow.localViewer, static_cast<GLint>(state.Get(RenderState::LocalViewer) != 0)))
    {
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, shadow.localViewer);
    }
    SetCapability(GL_NORMALIZE, state.Get(RenderState::NormalizeNormals) != 0, shadow.normalize);
    // Reached only with lighting on. The upload overwrites the modelview matrix, which Apply makes
    // good by calling ApplyTransforms afterwards.
    if (lightsDirty)
    {
        UploadLights(state);
    }
}

// Sends each enabled light in full and disables the rest. A slot may have held another type of
// light before, so every branch also sets the cutoff and attenuation that its type does not use.
void cGLFixedFunction::UploadLights(const DeviceState& state)
{
    // OpenGL places lights with the modelview matrix of the moment: the view alone puts world-space
    // lights in eye space.
    SetMatrixMode(GL_MODELVIEW);
    // Mirror x view, the same eye space that ApplyTransforms gives the vertices; with another
    // matrix, lights and geometry would disagree.
    glLoadMatrixf(kMirrorZ);
    glMultMatrixf(&state.Get(TransformType::View).m[0][0]);
    for (uint32_t index = 0; index < kDeviceLights; ++index)
    {
        GLenum light = GL_LIGHT0 + index;
        if (!state.lightEnabled[index])
        {
            glDisable(light);
            continue;
        }
        const DeviceLight& source = state.lights[index];
        GLfloat value[4];
        ColorToFloats(source.diffuse, value);
        glLightfv(light, GL_DIFFUSE, value);
        ColorToFloats(source.specular, value);
        glLightfv(light, GL_SPECULAR, value);
        ColorToFloats(source.ambient, value);
        glLightfv(light, GL_AMBIENT, value);
        if (source.type == kLightDirectional)
        {
            // Towards the light, which travels along the direction.
            GLfloat position[4] = {-source.direction.x, -source.direction.y, -source.direction.z, 0.0f};
            glLightfv(light, GL_POSITION, position);
            // 180 is OpenGL's special value for a light without a cone.
            glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
        }
        else
        {
            GLfloat position[4] = {source.position.x, source.position.y, source.position.z, 1.0f};
            glLightfv(light, GL_POSITION, position);
            // OpenGL divides by the attenuation sum. With all three factors zero that would be a
            // division by zero, so a constant factor of 1 is sent instead and the light keeps its
            // full strength at any distance.
            bool none = source.attenuation0 == 0.0f && source.attenuation1 == 0.0f && source.attenuation2 == 0.0f;
            glLightf(light, GL_CONSTANT_ATTENUATION, none ? 1.0f : source.attenuation0);
            glLightf(light, GL_LINEAR_ATTENUATION, source.attenuation1);
            glLightf(light, GL_QUADRATIC_ATTENUATION, source.attenuation2);
            if (source.type == kLightSpot)
            {
                GLfloat direction[3] = {source.direction.x, source.direction.y, source.direction.z};
                glLightfv(light, GL_SPOT_DIRECTION, direction);
                // phi is the whole cone's angle in radians, OpenGL's cutoff the angle from the
                // axis in degrees: pi / 2 becomes 45.
                float cutoff = source.phi * 0.5f * kRadiansToDegrees;
                // Apart from the special 180, OpenGL accepts cutoffs from 0 to 90 only, and
                // exponents from 0 to 128; values outside are clamped so that the call is not
                // rejected.
                glLightf(light, GL_SPOT_CUTOFF, cutoff > 90.0f ? 90.0f : cutoff < 0.0f ? 0.0f : cutoff);
                glLightf(light, GL_SPOT_EXPONENT,
                         source.falloff < 0.0f     ? 0.0f
                         : source.falloff > 128.0f ? 128.0f
                                                   : source.falloff);
            }
            else
            {
                glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            }
        }
        glEnable(light);
    }
    lightsDirty = false;
    // Clearing the flag gets past both early returns in ApplyTransforms, so the world matrix is
    // put back even if neither view nor world changed.
    modelviewKnown = false;  // it holds the view alone now
}

// The marked flags say that a matrix may have been set, the comparison whether it really differs,
// and the known flags whether OpenGL still holds what was sent last.
void cGLFixedFunction::ApplyTransforms(const DeviceState& state, const GLDrawTarget& target)
{
    // Sent only when they differ from what OpenGL holds: the world changes with every draw, the
    // projection and view seldom, and reloading those costs the driver far more than the call.
    const DeviceMatrix& projection = state.Get(TransformType::Projection);
    // The row order counts too, since LoadProjection mirrors y by it: moving from the window to a
    // framebuffer object sends an unchanged projection again.
    bool projectionChanged = !projectionKnown || projectionBottomRowFirst != target.bottomRowFirst ||
                             (projectionMarked && projection != sentProjection);
    projectionMarked = false;
    if (projectionChanged)
    {
        SetMatrixMode(GL_PROJECTION);
        LoadProjection(projection, target.bottomRowFirst);
        sentProjection = projection;
        projectionBottomRowFirst = target.bottomRowFirst;
        projectionKnown = true;
    }
    // The cheapest way out: nothing was set since the last load, so not even the matrices are
    // compared.
    if (modelviewKnown && !modelviewMarked)
    {
        return;
    }
    modelviewMarked = false;
    const DeviceMatrix& view = state.Get(TransformType::View);
    const DeviceMatrix& world = state.Get(TransformType::World);
    if (modelviewKnown && view == sentView && world == sentWorld)
    {
        return;
    }
    // Row vectors: world then view; as OpenGL columns: mirror x view x world. The product is
    // made here, with the mirrored view kept while the view stays: one load a draw instead of
    // three matrix calls the driver would each have to flush and flag.
    if (!mirroredViewKnown || !(view == sentView))
    {
        // mirroredView belongs to sentView, the view of the last load. Both are renewed in the
        // same pass, so comparing against sentView is enough to tell whether it still holds.
        mirroredView = MirroredView(view);
        mirroredViewKnown = true;
    }
    DeviceMatrix modelview = StackProduct(mirroredView, world);
    SetMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&modelview.m[0][0]);
    sentView = view;
    sentWorld = world;
    modelviewKnown = true;
}

// Brings OpenGL in line with the state for one draw. Lighting must come before the transforms,
// because uploading lights leaves the view alone in the modelview. The textures array must have
// kDeviceStages entries, whatever the number of active stages.
void cGLFixedFunction::Apply(const DeviceState& state, const FvfLayout& layout, const GLDrawTarget& target,
                             uint32_t activeStages, cGLTexture* const textures[kDeviceStages], GLuint whiteTexture)
{
    // Render states change between materials, not between the draws of one: while none was set,
    // the target is the same and nothing else these read changed, their checks are skipped.
    bool sameTarget =
        !rasterDirty && target.height == rasterTarget.height && target.bottomRowFirst == rasterTarget.bottomRowFirst;
    if (!sameTarget)
    {
        ApplyViewport(state, target);
        ApplyRaster(state, target);
    }
    bool vertexColors = layout.diffuseOffset >= 0;
    // Vertex colours come from the layout and lights and material have flags of their own, so each
    // can call for new lighting while the raster state stays as it was.
    if (!sameTarget || vertexColors != rasterVertexColors || lightsDirty || materialDirty)
    {
        ApplyLighting(state, layout);
    }
    // Cleared only now, after both the raster and the lighting checks have used it.
    rasterDirty = false;
    rasterTarget = target;
    rasterVertexColors = vertexColors;
    ApplyTransforms(state, target);
    ApplyStages(state, activeStages, textures, whiteTexture);
}

// Sets up the active stages and switches the others off. For each stage the unit is selected first
// and its texture bound next, since the calls that follow act on the active unit and the texture
// bound there.
void cGLFixedFunction::ApplyStages(const DeviceState& state, uint32_t activeStages,
                                   cGLTexture* const textures[kDeviceStages], GLuint whiteTexture)
{
    // Nothing a stage reads was set since: only the textures' names may have to be bound again
    // (a texture made or deleted, another bound for an upload).
    bool unchanged = !stagesDirty && activeStages == appliedStages;
    for (uint32_t stage = 0; unchanged && stage < activeStages; ++stage)
    {
        // The name is compared as well as the object: the same texture object may have received a
        // new OpenGL name, or the unit may have been used to bind something else.
        unchanged = textures[stage] == appliedTextures[stage] &&
                    shadow.boundTexture[stage] == (textures[stage] ? textures[stage]->name : whiteTexture);
    }
    if (unchanged)
    {
        return;
    }
    stagesDirty = false;
    appliedStages = activeStages;
    // Copies all kDeviceStages entries, not just the active ones.
    std::memcpy(appliedTextures, textures, sizeof(appliedTextures));
    for (uint32_t stage = 0; stage < kDeviceStages; ++stage)
    {
        bool active = stage < activeStages;
        // Only a unit known to be off is passed over. One whose state is unknown, at -1, goes on
        // and is disabled explicitly.
        if (!active && shadow.unitEnabled[stage] == 0)
        {
            continue;
        }
        SetActiveUnit(stage);
        if (Changed(shadow.unitEnabled[stage], active ? 1 : 0))
        {
            if (active)
            {
                glEnable(GL_TEXTURE_2D);
            }
            else
            {
                glDisable(GL_TEXTURE_2D);
            }
        }
        if (!active)
        {
            // Coordinate generation is switched off along with the unit, which keeps the texGen
            // shadow true for when the stage is used again.
            ApplyTexGen(stage, kTciPassThru);
            continue;
        }
        // A stage without a texture reads opaque white.
        cGLTexture* texture = textures[stage];
        BindTexture(stage, texture ? texture->name : whiteTexture);
        // The white texture keeps the sampling parameters it already has; there is no texture
        // object whose shadows could record a change.
        if (texture)
        {
            ApplySampler(state, stage, texture);
        }
        ApplyCombine(state, stage);
        // TexCoordIndex holds two things: the generator in the upper 16 bits, taken here, and the
        // number of the vertex coordinate set in the lower 16, which SetVertexArrays reads.
        ApplyTexGen(stage, state.Get(stage, TextureStageState::TexCoordIndex) & 0xFFFF0000u);
        ApplyTextureMatrix(state, stage);
    }
}

// OpenGL 2.1 keeps filters and wrap modes in the texture object, not in the unit. The shadows
// therefore live in the texture and stay right when it moves to another stage.
void cGLFixedFunction::ApplySampler(const DeviceState& state, uint32_t stage, cGLTexture* texture)
{
    // Anisotropic filtering is treated as linear; every other value means nearest.
    auto filter = [](uint32_t value) { return value == kTexfLinear || value == kTexfAnisotropic; };
    auto wrap = [](uint32_t address) -> GLint {
        // Address modes other than wrap and mirror clamp to the edge.
        return address == kAddressWrap ? GL_REPEAT : address == kAddressMirror ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
    };
    bool magLinear = filter(state.Get(stage, SamplerState::MagFilter));
    bool minLinear = filter(state.Get(stage, SamplerState::MinFilter));
    uint32_t mip = state.Get(stage, SamplerState::MipFilter);
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    // A mipmap filter on a texture without mipmaps would sample black.
    if (texture->HasMipmaps() && mip != kTexfNone)
    {
        // OpenGL folds both choices into one value, first the filter within a level, then the one
        // between levels: linear minification with a point mip filter is GL_LINEAR_MIPMAP_NEAREST.
        bool mipLinear = filter(mip);
        if (minLinear)
        {
            minFilter = mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
        }
        else
        {
            minFilter = mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
        }
    }
    GLint magFilter = magLinear ? GL_LINEAR : GL_NEAREST;
    GLint wrapS = wrap(state.Get(stage, SamplerState::AddressU));
    GLint wrapT = wrap(state.Get(stage, SamplerState::AddressV));
    if (Changed(texture->magFilter, magFilter))
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    }
    if (Changed(texture->minFilter, minFilter))
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    }
    if (Changed(texture->wrapS, wrapS))
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    }
    if (Changed(texture->wrapT, wrapT))
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    }
}

// The engine has a single texture factor, while OpenGL has one constant colour per unit, so the
// shadow is kept per stage and each unit gets its own copy.
void cGLFixedFunction::ApplyCombine(const DeviceState& state, uint32_t stage)
{
    uint32_t factor = state.Get(RenderState::TextureFactor);
    if (Changed(shadow.textureFactor[stage], factor))
    {
        GLfloat color[4];
        ArgbToFloats(factor, color);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    }
    const uint32_t* values = state.stageStates[stage];
    // Compares the stage's state words in one go. A change in a word that the combiners do not
    // read costs no more than sending them again.
    if (std::memcmp(shadow.combine[stage], values, sizeof(shadow.combine[stage])) == 0)
    {
        return;
    }
    std::memcpy(shadow.combine[stage], values, sizeof(shadow.combine[stage]));
    // The combiner settings have an effect only in this environment mode.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    auto value = [&](TextureStageState id) { return values[static_cast<uint32_t>(id)]; };
    SetCombiner(false, value(TextureStageState::ColorOp), value(TextureStageState::ColorArg1),
                value(TextureStageState::ColorArg2));
    SetCombiner(true, value(TextureStageState::AlphaOp), value(TextureStageState::AlphaArg1),
                value(TextureStageState::AlphaArg2));
}

// Acts on the active unit, so the stage must have been selected before. Generated coordinates come
// out in OpenGL's eye space, and ApplyTextureMatrix turns them back into the engine's.
void cGLFixedFunction::ApplyTexGen(uint32_t stage, uint32_t generator)
{
    if (!Changed(shadow.texGen[stage], static_cast<int>(generator)))
    {
        return;
    }
    const GLenum coordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
    const GLenum enables[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    int generated = 0;
    GLint mode = 0;
    switch (generator)
    {
    case kTciCameraSpaceNormal:
        mode = GL_NORMAL_MAP;
        generated = 3;
        break;
    case kTciCameraSpacePosition:
        mode = GL_EYE_LINEAR;
        generated = 3;
        break;
    case kTciCameraSpaceReflectionVector:
        mode = GL_REFLECTION_MAP;
        generated = 3;
        break;
    case kTciSphereMap:
        mode = GL_SPHERE_MAP;
        generated = 2;
        break;
    // Pass-through leaves the count at 0, so the loop at the end switches all four generators off.
    default:
        break;
    }
    if (mode == GL_EYE_LINEAR)
    {
        // Eye planes are taken in eye space as of the modelview at the time: load identity.
        SetMatrixMode(GL_MODELVIEW);
        // Pushed and popped so that the matrix ApplyTransforms loaded survives and modelviewKnown
        // stays true.
        glPushMatrix();
        glLoadIdentity();
        for (int i = 0; i < 3; ++i)
        {
            GLfloat plane[4] = {0, 0, 0, 0};
            // Unit planes copy the position: s becomes eye x, t eye y and r eye z.
            plane[i] = 1.0f;
            glTexGenfv(coordinates[i], GL_EYE_PLANE, plane);
        }
        glPopMatrix();
    }
    // q is not generated by any of the modes. It keeps the current coordinate's value, the 1 that
    // SetTexCoordArray sends for units without an array.
    for (int i = 0; i < 4; ++i)
    {
        if (i < generated)
        {
            glTexGeni(coordinates[i], GL_TEXTURE_GEN_MODE, mode);
            glEnable(enables[i]);
        }
        else
        {
            glDisable(enables[i]);
        }
    }
}

// Builds the unit's texture matrix in three steps: OpenGL's coordinates to the engine's input
// layout, the engine's matrix, then the engine's outputs to s, t, r and q.
void cGLFixedFunction::ApplyTextureMatrix(const DeviceState& state, uint32_t stage)
{
    uint32_t flags = state.Get(stage, TextureStageState::TextureTransformFlags);
    uint32_t generator = state.Get(stage, TextureStageState::TexCoordIndex) & 0xFFFF0000u;
    // The low byte of the flags is the number of output coordinates; the projection flag lies
    // above it.
    bool transform = (flags & 0xFF) != kTtffDisable;
    // Everything the result depends on. With the transform off the identity stands in for the
    // stage's matrix, so changes to a matrix that is not used cause no reload.
    TextureMatrixKey key{
        flags, generator,
        transform ? state.Get(static_cast<TransformType>(static_cast<uint32_t>(TransformType::Texture0) + stage))
                  : DeviceMatrix::Identity()};
    if (textureMatrixKnown[stage] && key == sentTextureMatrix[stage])
    {
        return;
    }
    sentTextureMatrix[stage] = key;
    textureMatrixKnown[stage] = true;
    SetMatrixMode(GL_TEXTURE);  // of the active unit: this stage's
    // Generated coordinates do not qualify even without a transform: their z, or the sphere map's
    // v, still has to be turned round.
    if (!transform && generator == kTciPassThru)
    {
        // Untransformed coordinates from the vertices: 2D textures read s / q and t / q alone,
        // which the identity leaves as they are (only r would differ); the driver then skips
        // the texture matrix altogether.
        glLoadIdentity();
        return;
    }
    const DeviceMatrix& matrix = key.matrix;

    // in[i][c]: the engine's input coordinate i from OpenGL's (s, t, r, q). Two-coordinate sets
    // enter as (u, v, 1, 0); generated ones as (x, y, z, 1) in camera space (z mirrored back);
    // the sphere map's v runs downwards, as texture rows do.
    float in[4][4] = {};
    // A two-float array arrives as (u, v, 0, 1), so the constant third input is taken from q.
    // Translations therefore sit in the engine matrix's third row: with an otherwise identity
    // matrix, m[2][0] = 0.25 moves u by 0.25.
    if (generator == kTciPassThru)
    {
        in[0][0] = 1;
        in[1][1] = 1;
        in[2][3] = 1;
    }
    else if (generator == kTciSphereMap)
    {
        // The second input is 1 - t: a generated t of 0.2 becomes 0.8.
        in[0][0] = 1;
        in[1][1] = -1;
        in[1][3] = 1;
        in[2][3] = 1;
    }
    else
    {
        in[0][0] = 1;
        in[1][1] = 1;
        in[2][2] = -1;
        in[3][3] = 1;
    }
    uint32_t count = flags & 0xFF;
    // The divisor is the last of the counted outputs, so a projection needs at least two of them
    // and at most the four that exist.
    bool projected = transform && (flags & kTtffProjected) && count >= 2 && count <= 4;
    // OpenGL's outputs s, t, r from the engine's outputs 0, 1, 2; q divides: 1 unless projected.
    float out[4][4] = {};
    for (int row = 0; row < 4; ++row)
    {
        // With a count of 3 and projection, q takes output 2 and a 2D lookup reads output 0 /
        // output 2 and output 1 / output 2. Without projection, -1 marks the row that just passes
        // q on.
        int output = row < 3 ? row : (projected ? static_cast<int>(count) - 1 : -1);
        for (int column = 0; column < 4; ++column)
        {
            if (output < 0)
            {
                out[row][column] = column == 3 ? 1.0f : 0.0f;
                continue;
            }
            float sum = 0.0f;
            for (int i = 0; i < 4; ++i)
            {
                // Chains both steps: input i's share of this OpenGL coordinate times the engine
                // matrix's weight from input i to the output, with row vectors.
                sum += in[i][column] * matrix.m[i][output];
            }
            out[row][column] = sum;
        }
    }
    GLfloat columnMajor[16];
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // OpenGL stores matrices by column: the 0.25 shift of u above is out[0][3] and goes to
            // element 12.
            columnMajor[column * 4 + row] = out[row][column];
        }
    }
    glLoadMatrixf(columnMajor);
}

// Returns true only when this call turned the array on; switching it off or finding it already
// right returns false. The texture coordinate array belongs to the client unit, which has to be
// selected before.
bool cGLFixedFunction::SetClientArray(GLenum array, bool on, int& shadowValue)
{
    if (!Changed(shadowValue, on ? 1 : 0))
    {
        return false;
    }
    if (on)
    {
        glEnableClientState(array);
    }
    else
    {
        glDisableClientState(array);
    }
    return on;
}

// Gives a unit its coordinates either from an array or as one constant for the whole draw. The
// client unit is selected only when something has to be sent.
void cGLFixedFunction::SetTexCoordArray(uint32_t unit, bool fromVertices, const ArrayPointer& pointer)
{
    if (fromVertices)
    {
        if (shadow.texCoordArray[unit] != 1)
        {
            SetClientUnit(unit);
            SetClientArray(GL_TEXTURE_COORD_ARRAY, true, shadow.texCoordArray[unit]);
        }
        // Drawing from an enabled array leaves OpenGL's current coordinate undefined, so the
        // constant must be sent again once the array is off. Normals and colours follow the same
        // rule below.
        shadow.texCoordSent[unit] = 0;
        // Pointers are equal only if the buffer matches too, as the same offset in another buffer
        // is other data.
        if (!texCoordPointerKnown[unit] || !(pointer == texCoordPointer[unit]))
        {
            SetClientUnit(unit);
            glTexCoordPointer(pointer.size, pointer.type, pointer.stride,
                              reinterpret_cast<const void*>(pointer.pointer));
            texCoordPointer[unit] = pointer;
            texCoordPointerKnown[unit] = true;
        }
        return;
    }
    if (shadow.texCoordArray[unit] != 0)
    {
        SetClientUnit(unit);
        SetClientArray(GL_TEXTURE_COORD_ARRAY, false, shadow.texCoordArray[unit]);
    }
    if (Changed(shadow.texCoordSent[unit], 1))
    {
        // Zero with q = 1. The q matters even when s, t and r are generated: the texture matrix
        // uses it as the constant 1.
        gl.MultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

// The vertex buffer must already be bound through BindBuffer. base is then an offset into it, or
// an address when buffer 0 is bound. Attributes that the layout lacks get a constant value in
// place of an array.
void cGLFixedFunction::SetVertexArrays(const DeviceState& state, const FvfLayout& layout, uint32_t activeStages,
                                       uintptr_t base, uint32_t stride, bool bgraColors)
{
    // Integer arithmetic: base may be an offset into a bound buffer rather than an address.
    auto at = [base](int64_t offset) { return base + static_cast<uintptr_t>(offset); };
    auto vertexStride = static_cast<GLsizei>(stride);
    const GLuint buffer = shadow.arrayBuffer;  // pointers take the buffer bound when they are set
    // Returns whether the pointer has to be sent, and records it if so. New contents at the same
    // place need no call, because OpenGL fetches the vertices when it draws.
    auto send = [](const ArrayPointer& wanted, ArrayPointer& sent, bool& known) {
        if (known && wanted == sent)
        {
            return false;
        }
        sent = wanted;
        known = true;
        return true;
    };

    SetClientArray(GL_VERTEX_ARRAY, true, shadow.vertexArray);
    // Every layout starts with the position, so its three floats are at offset 0.
    ArrayPointer position{3, GL_FLOAT, vertexStride, at(0), buffer};
    if (send(position, vertexPointer, vertexPointerKnown))
    {
        glVertexPointer(3, GL_FLOAT, vertexStride, reinterpret_cast<const void*>(position.pointer));
    }

    if (layout.normalOffset >= 0)
    {
        SetClientArray(GL_NORMAL_ARRAY, true, shadow.normalArray);
        shadow.normalSent = 0;
        ArrayPointer normal{3, GL_FLOAT, vertexStride, at(layout.normalOffset), buffer};
        if (send(normal, normalPointer, normalPointerKnown))
        {
            glNormalPointer(GL_FLOAT, vertexStride, reinterpret_cast<const void*>(normal.pointer));
        }
    }
    else
    {
        // Formats without normals light with a zero normal.
        SetClientArray(GL_NORMAL_ARRAY, false, shadow.normalArray);
        if (Changed(shadow.normalSent, 1))
        {
            glNormal3f(0.0f, 0.0f, 0.0f);
        }
    }

    if (layout.diffuseOffset >= 0)
    {
        SetClientArray(GL_COLOR_ARRAY, true, shadow.colorArray);
        shadow.colorSent = 0;
        // Colours are ARGB values: bytes blue, green, red, alpha (swizzled beforehand without BGRA arrays).
        GLint size = bgraColors ? GL_BGRA : 4;
        ArrayPointer color{size, GL_UNSIGNED_BYTE, vertexStride, at(layout.diffuseOffset), buffer};
        if (send(color, colorPointer, colorPointerKnown))
        {
            glColorPointer(size, GL_UNSIGNED_BYTE, vertexStride, reinterpret_cast<const void*>(color.pointer));
        }
    }
    else
    {
        SetClientArray(GL_COLOR_ARRAY, false, shadow.colorArray);
        // Vertices without a diffuse colour count as opaque white. One call lasts until a colour
        // array is used again.
        if (Changed(shadow.colorSent, 1))
        {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }

    // Units at and above the active stages are left with their array off and the coordinate sent:
    // only those that were active since need a look.
    uint32_t units = std::max(activeStages, unsettledUnits);
    // After a draw with three stages, one with a single stage still visits units 0 to 2 and
    // settles 1 and 2; the draw after that visits unit 0 alone.
    unsettledUnits = activeStages;
    for (uint32_t stage = 0; stage < units; ++stage)
    {
        uint32_t index = state.Get(stage, TextureStageState::TexCoordIndex);
        uint32_t set = index & 0xFFFF;
        // A stage that generates its coordinates, or asks for a set the vertices do not have, gets
        // the constant instead. The set number is checked here before it indexes the layout's
        // offsets.
        bool fromVertices = stage < activeStages && (index & 0xFFFF0000u) == kTciPassThru && set < layout.texCoordSets;
        ArrayPointer coordinates{};
        if (fromVertices)
        {
            // The set is chosen by the stage's index, not by its position, so two stages naming
            // set 0 read the same coordinates.
            coordinates = ArrayPointer{2, GL_FLOAT, vertexStride, at(layout.texCoordOffset[set]), buffer};
        }
        SetTexCoordArray(stage, fromVertices, coordinates);
    }
}
