/*
 * Turns a recorded device call into one line of text: the name of the call, its arguments in
 * brackets and, if it failed, its result. The record has general fields whose meaning depends on
 * the kind, so DescribeDeviceCall picks the fields and their number format case by case. The
 * helpers above it handle what several cases share: formatting, resource ids and render state
 * values.
 */
#include "engine/platform/DeviceCall.h"

#include <cstdarg>
#include <cstdio>

namespace
{

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // Text beyond 255 characters is cut off, since vsnprintf stays within the buffer and ends it
    // with a zero.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

// An id of 0 stands for no resource or for the back buffer depending on the call, so the caller
// passes the word to print.
std::string Object(uint32_t id, const char* none)
{
    return id ? Format("#%u", id) : std::string(none);
}

// Render states are all stored as 32-bit integers, so the state decides how the bits are read. A
// fog end of 1.0 is held as 0x3F800000 and would print as 1065353216 without the float case.
// Colours get eight hex digits, which keeps the channels in fixed places.
std::string RenderStateValue(RenderState state, uint32_t value)
{
    switch (state)
    {
    case RenderState::FogColor:
    case RenderState::TextureFactor:
    case RenderState::Ambient:
        return Format("0x%08X", value);
    case RenderState::FogStart:
    case RenderState::FogEnd:
    case RenderState::FogDensity:
        return Format("%g", DeviceBitsFloat(value));
    default:
        return Format("%u", value);
    }
}

}  // namespace

const char* DeviceCallKindName(DeviceCallKind kind)
{
    // The order must match DeviceCallKind, because the kind is the index. A kind inserted in the
    // enum but not here shifts the names after it without any compile error.
    static const char* const names[] = {
        "TestCooperativeLevel",
        "Reset",
        "Present",
        "BeginScene",
        "EndScene",
        "Clear",
        "SetRenderState",
        "SetSamplerState",
        "SetTextureStageState",
        "SetTransform",
        "SetLight",
        "LightEnable",
        "SetMaterial",
        "SetTexture",
        "SetViewport",
        "SetScissorRect",
        "CreateTexture",
        "CreateVertexBuffer",
        "CreateIndexBuffer",
        "ReleaseResource",
        "SetRenderTarget",
        "StretchRect",
        "GetRenderTargetData",
        "SetFVF",
        "SetStreamSource",
        "SetIndices",
        "DrawPrimitive",
        "DrawIndexedPrimitive",
        "DrawPrimitiveUP",
        "DrawIndexedPrimitiveUP",
    };
    uint32_t index = static_cast<uint32_t>(kind);
    // The limit comes from the table itself, so a kind past its end gives "?" and not a read
    // outside it.
    return index < sizeof(names) / sizeof(names[0]) ? names[index] : "?";
}

std::string DescribeDeviceCall(const DeviceCall& call)
{
    std::string text = DeviceCallKindName(call.kind);
    const uint32_t* a = call.args;
    // Worked out for every call, though state holds a primitive type only for the draws. For other
    // calls the name is simply not used.
    const char* primitive = PrimitiveTypeName(static_cast<PrimitiveType>(call.state));
    switch (call.kind)
    {
    case DeviceCallKind::Reset:
        text += Format("(%ux%u)", a[0], a[1]);
        break;
    case DeviceCallKind::Clear:
        // The flags, the colour and the depth, with the flags taken from state.
        text += Format("(%u, 0x%08X, %g)", call.state, call.value, call.z);
        break;
    case DeviceCallKind::SetRenderState:
    {
        RenderState state = static_cast<RenderState>(call.state);
        // The temporary string behind c_str() lives until the end of the whole statement, so the
        // pointer is still valid while Format reads it.
        text += Format("(%s, %s)", RenderStateName(state), RenderStateValue(state, call.value).c_str());
        break;
    }
    case DeviceCallKind::SetSamplerState:
        text += Format("(%u, %s, %u)", call.index, SamplerStateName(static_cast<SamplerState>(call.state)), call.value);
        break;
    case DeviceCallKind::SetTextureStageState:
    {
        TextureStageState state = static_cast<TextureStageState>(call.state);
        // Values that need more than 16 bits are shown in hex, where flags in the upper half are
        // easier to see: 65535 prints in decimal, 65536 as 0x10000.
        const char* format = call.value > 0xFFFF ? "(%u, %s, 0x%X)" : "(%u, %s, %u)";
        text += Format(format, call.index, TextureStageStateName(state), call.value);
        break;
    }
    case DeviceCallKind::SetTransform:
        text += Format("(%s)", TransformTypeName(static_cast<TransformType>(call.state)));
        break;
    case DeviceCallKind::SetLight:
        text += Format("(%u, %u)", call.index, call.value);
        break;
    case DeviceCallKind::LightEnable:
        text += Format("(%u, %u)", call.index, call.value);
        break;
    case DeviceCallKind::SetTexture:
        text += Format("(%u, %s)", call.index, Object(call.objectId, "none").c_str());
        break;
    case DeviceCallKind::SetViewport:
        text += Format("(%u, %u, %u, %u)", a[0], a[1], a[2], a[3]);
        break;
    case DeviceCallKind::SetScissorRect:
        // The rectangle is stored in unsigned fields but is signed. Without the casts an edge at
        // -1 would be printed as 4294967295.
        text += Format("(%d, %d, %d, %d)", static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]),
                       static_cast<int32_t>(a[2]), static_cast<int32_t>(a[3]));
        break;
    case DeviceCallKind::CreateTexture:
        // The new texture's id comes first, then three arguments, and last the usage, which is
        // kept in state.
        text += Format("(%s, %u, %u, %u, %u)", Object(call.objectId, "none").c_str(), a[0], a[1], a[2], call.state);
        break;
    case DeviceCallKind::CreateVertexBuffer:
        text += Format("(%s, %u, 0x%X)", Object(call.objectId, "none").c_str(), a[0], call.value);
        break;
    case DeviceCallKind::CreateIndexBuffer:
        text += Format("(%s, %u, %u)", Object(call.objectId, "none").c_str(), a[0], call.value);
        break;
    case DeviceCallKind::ReleaseResource:
        text += Format("(%s)", Object(call.objectId, "none").c_str());
        break;
    case DeviceCallKind::SetRenderTarget:
        // Here an id of 0 means drawing goes back to the back buffer, not that no target is set.
        text += Format("(%s)", Object(call.objectId, "backbuffer").c_str());
        break;
    case DeviceCallKind::StretchRect:
        text += Format("(%s, %s, %u)", Object(call.objectId, "backbuffer").c_str(),
                       Object(call.objectId2, "backbuffer").c_str(), call.value);
        break;
    case DeviceCallKind::GetRenderTargetData:
        // A source of 0 is the back buffer, but a destination of 0 is no resource, so the two ids
        // need different words.
        text += Format("(%s, %s)", Object(call.objectId, "backbuffer").c_str(), Object(call.objectId2, "none").c_str());
        break;
    case DeviceCallKind::SetFVF:
        text += Format("(0x%X)", call.value);
        break;
    case DeviceCallKind::SetStreamSource:
        text += Format("(%s, %u, %u)", Object(call.objectId, "none").c_str(), a[0], a[1]);
        break;
    case DeviceCallKind::SetIndices:
        text += Format("(%s)", Object(call.objectId, "none").c_str());
        break;
    case DeviceCallKind::DrawPrimitive:
        text += Format("(%s, %u, %u)", primitive, a[0], a[1]);
        break;
    case DeviceCallKind::DrawIndexedPrimitive:
        // The first argument is the base vertex index, which Direct3D 9 takes as signed; the other
        // four are unsigned.
        text += Format("(%s, %d, %u, %u, %u, %u)", primitive, static_cast<int32_t>(a[0]), a[1], a[2], a[3], a[4]);
        break;
    case DeviceCallKind::DrawPrimitiveUP:
        text += Format("(%s, %u, %u)", primitive, a[0], a[1]);
        break;
    case DeviceCallKind::DrawIndexedPrimitiveUP:
        text += Format("(%s, %u, %u, %u, %u)", primitive, a[0], a[1], a[2], a[3]);
        break;
    // Calls such as Present, BeginScene and SetMaterial come here and are shown by name alone,
    // without brackets.
    default:
        break;
    }
    // Success is left out to keep the usual line short. A failed call reads like "Present =
    // DeviceLost".
    if (call.result != DeviceResult::Ok)
    {
        text += Format(" = %s", DeviceResultName(call.result));
    }
    return text;
}
