#include "engine/graphics/cRenderer.h"

#include "engine/core/cConsole.h"
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cBody.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cLight.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cModelSubset.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cScreen.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/platform/cMessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

cRenderer* cRenderer::instance = nullptr;
cDevice* cRenderer::device = nullptr;
uint32_t cRenderer::maxTextureSize = 0;
uint32_t cRenderer::maxSimultaneousTextures = 0;
uint32_t cRenderer::maxTextureBlendStages = 0;
bool cRenderer::sphereMapTexGen = false;

namespace
{

const DeviceFormat kTextureFormats[cRenderer::kTextureFormatCount] = {
    DeviceFormat::Unknown, DeviceFormat::A8, DeviceFormat::X8R8G8B8, DeviceFormat::A8R8G8B8};
const uint32_t kTextureChannels[cRenderer::kTextureFormatCount] = {0, 1, 4, 4};

void LogBlankLine()
{
    ::Log(" ", 0, "", "");
}

// An ARGB colour as the device's floats, each byte times the scale.
DeviceColorValue ScaledColor(uint32_t argb, float scale)
{
    return DeviceColorValue{float((argb >> 16) & 0xFF) * scale, float((argb >> 8) & 0xFF) * scale,
                            float(argb & 0xFF) * scale, float((argb >> 24) & 0xFF) * scale};
}

// A material's models lie scattered over the heap, and drawing one waits mostly for its records to
// come from memory. They are asked for in a pipeline, each step reading only lines an earlier
// step asked for: the model four holders ahead, its subset's slot three ahead, the subset two
// ahead, its indices and the vertices one ahead. A draw takes far longer than a fetch.
// Inlined by force: as a call of its own GCC finds it free of effects (a prefetch is none) and
// drops it, prefetches and all.
[[gnu::always_inline]] inline void PrefetchHolders(const cArray<MaterialHolder>& holders, int h)
{
    const int count = holders.GetCount();
    auto held = [&](int at) -> const MaterialHolder* {
        const MaterialHolder* holder = at < count ? &holders[at] : nullptr;
        return holder != nullptr && holder->model != nullptr && holder->subset >= 0 &&
                       holder->subset < holder->model->GetSubsetCount()
                   ? holder
                   : nullptr;
    };
    if (h + 4 < count && holders[h + 4].model != nullptr)
    {
        const char* model = reinterpret_cast<const char*>(holders[h + 4].model);
        for (int line = 0; line < 4; ++line)
        {
            __builtin_prefetch(model + line * 64);
        }
    }
    if (const MaterialHolder* holder = held(h + 3))
    {
        __builtin_prefetch(holder->model->GetSubsetSlot(holder->subset));
    }
    if (const MaterialHolder* holder = held(h + 2))
    {
        if (const char* subset = reinterpret_cast<const char*>(holder->model->GetSubset(holder->subset)))
        {
            __builtin_prefetch(subset);
            __builtin_prefetch(subset + 64);
        }
    }
    if (const MaterialHolder* holder = held(h + 1))
    {
        const cModelSubset* subset = holder->model->GetSubset(holder->subset);
        if (subset != nullptr)
        {
            __builtin_prefetch(subset->indexData);
        }
        // A model read from a file without vertices holds none: no address to step from.
        if (const uint8_t* vertices = holder->model->GetVertexData(); vertices != nullptr)
        {
            __builtin_prefetch(vertices);
            __builtin_prefetch(vertices + 64);
        }
    }
}

cModelSubset* WaitingSubset(const MaterialHolder& holder)
{
    if (holder.model == nullptr || holder.subset < 0 || holder.subset >= holder.model->GetSubsetCount())
    {
        return nullptr;
    }
    cModelSubset* subset = holder.model->GetSubset(holder.subset);
    return subset != nullptr && subset->visible ? subset : nullptr;
}

}  // namespace

cRenderer::cRenderer()
{
    SetTag("RENDERER");
    SetName("Renderer");
    instance = this;
    device = nullptr;
}

cRenderer::~cRenderer()
{
    Shutdown();
    if (instance == this)
    {
        instance = nullptr;
    }
    layers.Free();
}

void cRenderer::GetTextureFormatTables(const DeviceFormat*& formats, const uint32_t*& channels)
{
    formats = kTextureFormats;
    channels = kTextureChannels;
}

void cRenderer::Sleep(int milliseconds)
{
    if (sleepFunction != nullptr)
    {
        sleepFunction(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- Lifecycle -------------------------------------------------------------------------------

void cRenderer::Init()
{
    if (initialised)
    {
        return;
    }
    // Named for the API this build really starts, not the one the engine was first written for.
    Log("Creating OpenGL renderer...", 0);
    graphicsSystem = cGraphicsSystem::Create();
    if (graphicsSystem == nullptr)
    {
        // The renderer stays uninitialised and refuses to create a device.
        cMessageBox::ShowFatalError("OpenGL cannot be initialized.");
        return;
    }
    DeviceCaps caps{};
    graphicsSystem->GetCaps(caps);
    maxTextureSize = std::min(caps.maxTextureWidth, caps.maxTextureHeight);
    maxSimultaneousTextures = caps.maxSimultaneousTextures;
    maxTextureBlendStages = caps.maxTextureBlendStages;
    sphereMapTexGen = caps.sphereMapTexGen;
    Log(cString::Format("MaxTextureSize: %u", maxTextureSize), 0);
    Log(cString::Format("MaxTextureBlendStages: %u", maxTextureBlendStages), 0);
    if (maxTextureSize < 512)
    {
        cMessageBox::ShowFatalError("GPU cannot support large textures!");
    }
    totalTime = 0.0f;
    frameCount = 0;
    frameRate = 0.0f;
    Log("Initialized.", 0);
    LogBlankLine();
    initialised = true;
}

void cRenderer::Shutdown()
{
    if (!initialised)
    {
        return;
    }
    if (deviceCreated || screen != nullptr)
    {
        ReleaseDevice();
    }
    delete graphicsSystem;
    graphicsSystem = nullptr;
    initialised = false;
    shutDown = true;
}

void cRenderer::SetDefaultRecords()
{
    defaultStates = RenderStateBlock{};
    defaultStage = cMaterialStage{};
    disabledStage = defaultStage;
    disabledStage.colorOp = kTopDisable;
    disabledStage.alphaOp = kTopDisable;
    idleStages = 0;  // not known to hold the new disabled stage
    defaultColors = MaterialColors{0xFFFFFFFF, 0xFF202020, 0, 0, 1.0f};
}

void cRenderer::ApplyFixedStates()
{
    device->SetTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 0);
    device->SetRenderState(RenderState::ZFunc, kCmpLessEqual);
    device->SetRenderState(RenderState::FogEnable, 0);
    device->SetRenderState(RenderState::FogTableMode, kFogLinear);
    device->SetRenderState(RenderState::ColorVertex, 1);
    device->SetRenderState(RenderState::SpecularMaterialSource, kMaterialSourceMaterial);
    device->SetRenderState(RenderState::DiffuseMaterialSource, kMaterialSourceMaterial);
    device->SetRenderState(RenderState::MultisampleAntialias, 0);
    device->SetRenderState(RenderState::LocalViewer, 1);
}

// The caches cannot be trusted after a reset: everything is sent again.
void cRenderer::ApplyDefaultsForced()
{
    ApplyFixedStates();
    ApplyRenderStates(defaultStates, true);
    int stages = int(std::min<uint32_t>(maxSimultaneousTextures, kStageCount));
    for (int stage = 0; stage < stages; ++stage)
    {
        ApplyStage(stage, disabledStage, true);
        SetStageTexture(stage, nullptr, true);
    }
    ApplyStage(0, defaultStage, true);
    SetMaterialColors(defaultColors, true);
    scissorEnabled = device->GetRenderState(RenderState::ScissorTestEnable) != 0;
}

void cRenderer::CreateDevice(const cString& title, int width, int height, bool windowed)
{
    if (deviceCreated || screen != nullptr)
    {
        ReleaseDevice();
    }
    if (!initialised || graphicsSystem == nullptr)
    {
        Log("Cannot create device. Renderer not initialized.", 3);
        return;
    }
    widthSetting = width;
    screen = QNEW cScreen();
    screen->SetDirect3D(graphicsSystem);
    screen->SetWindowShown(windowShown);
    screen->SetEditorPresent(editorPresent);
    screen->Create(title, width, height, 32, windowed, &device);
    screen->AddToParent(this);
    if (device == nullptr)
    {
        return;
    }

    SetDefaultRecords();
    ApplyDefaultsForced();

    CreateResourceManager();

    currentTarget = nullptr;
    backBufferHeld = true;
    Log("Device initialized.", 0);
    LogBlankLine();
    deviceCreated = true;
}

void cRenderer::ReleaseDevice()
{
    if (!deviceCreated && screen == nullptr)
    {
        return;
    }
    DestroyResourceManager();
    backBufferHeld = false;
    currentTarget = nullptr;
    if (screen != nullptr)
    {
        RemoveChild(screen);
        screen->Destroy();
        device = nullptr;
        screen->Close();
        delete screen;
        screen = nullptr;
    }
    device = nullptr;
    for (cDeviceTexture*& texture : textureCache)
    {
        texture = nullptr;
    }
    inFrame = false;
    deviceCreated = false;
}

// ---- Device loss -----------------------------------------------------------------------------

void cRenderer::LoseBackBuffer(const char* logLine)
{
    backBufferHeld = false;
    currentTarget = nullptr;
    ReleaseDeviceTextures();
    Log(logLine, 0);
    Sleep(500);
}

bool cRenderer::CheckDevice()
{
    if (device == nullptr)
    {
        return false;
    }
    DeviceResult level = device->TestCooperativeLevel();
    if (level == DeviceResult::DeviceLost)
    {
        if (!backBufferHeld)
        {
            // The frame finds no back buffer and draws nothing, without a pause.
            return true;
        }
        LoseBackBuffer("Device lost.");
        return false;
    }
    if (level != DeviceResult::DeviceNotReset)
    {
        return true;
    }
    if (backBufferHeld)
    {
        LoseBackBuffer("Device lost (and tries to reset).");
        return false;
    }
    Sleep(500);
    Log("Device tries to reset...", 0);
    PresentParameters parameters = screen->GetPresentParameters();
    DeviceResult result = device->Reset(parameters);
    switch (result)
    {
    case DeviceResult::DeviceLost:
        Log("... device lost.", 0);
        return false;
    case DeviceResult::DeviceNotReset:
        Log("... not reset.", 0);
        return false;
    case DeviceResult::OutOfVideoMemory:
        Log("... out of video memory.", 0);
        return false;
    case DeviceResult::DriverInternalError:
        Log("... driver error.", 0);
        return false;
    default:
        break;
    }
    Log(cString::FromInt(int(result)), 0);
    if (DeviceFailed(result))
    {
        return false;
    }
    Sleep(500);
    currentTarget = nullptr;
    backBufferHeld = true;
    RestoreDeviceTextures();
    Log("Device reset.", 0);
    ApplyDefaultsForced();
    // Drawing resumes with the next frame.
    return false;
}

// ---- Services --------------------------------------------------------------------------------

void cRenderer::AddLayer(cLayer* layer)
{
    layers.Add(layer);
    SortLayers();
}

int cRenderer::GetVirtualWidth() const
{
    if (screen == nullptr || screen->GetHeight() == 0)
    {
        return 0;
    }
    return int(double(screen->GetWidth()) * 1200.0 / double(screen->GetHeight()));
}

int cRenderer::GetScreenWidth() const
{
    return screen != nullptr ? screen->GetWidth() : 0;
}

int cRenderer::GetScreenHeight() const
{
    return screen != nullptr ? screen->GetHeight() : 0;
}

bool cRenderer::IsWideScreen() const
{
    DisplayMode desktop{};
    if (graphicsSystem == nullptr || !graphicsSystem->GetDesktopMode(desktop) || desktop.height == 0)
    {
        return false;
    }
    return double(desktop.width) / double(desktop.height) >= 1.5;
}

void cRenderer::SetWireframe(bool on)
{
    wireframe = on;
    if (device != nullptr)
    {
        device->SetRenderState(RenderState::FillMode, on ? kFillWireframe : kFillSolid);
    }
}

void cRenderer::SetWindowSize(int width, int height)
{
    if (screen == nullptr || !screen->IsWindowed())
    {
        return;
    }
    screen->Resize(width, height);
}

void cRenderer::ResetStatistics()
{
    statistics = RenderStatistics{};
}

// ---- State caches ----------------------------------------------------------------------------

void cRenderer::ApplyRenderStates(const RenderStateBlock& block, bool force)
{
    if (device == nullptr)
    {
        return;
    }
    // Most draws repeat the last material's states: one comparison spares thirteen.
    if (!force && std::memcmp(&block, &stateCache, sizeof(block)) == 0)
    {
        return;
    }
    const RenderStateBlock& cache = stateCache;
    auto send = [&](uint32_t wanted, uint32_t cached, RenderState state) {
        if (force || wanted != cached)
        {
            device->SetRenderState(state, wanted);
        }
    };
    auto sendSamplers = [&](uint32_t wanted, uint32_t cached, SamplerState state) {
        if (force || wanted != cached)
        {
            device->SetSamplerState(0, state, wanted);
            device->SetSamplerState(1, state, wanted);
        }
    };
    send(block.alphaBlend, cache.alphaBlend, RenderState::AlphaBlendEnable);
    send(block.srcBlend, cache.srcBlend, RenderState::SrcBlend);
    send(block.destBlend, cache.destBlend, RenderState::DestBlend);
    send(block.alphaFunc, cache.alphaFunc, RenderState::AlphaFunc);
    send(block.alphaRef, cache.alphaRef, RenderState::AlphaRef);
    send(block.alphaTest, cache.alphaTest, RenderState::AlphaTestEnable);
    send(block.lighting, cache.lighting, RenderState::Lighting);
    send(block.zEnable, cache.zEnable, RenderState::ZEnable);
    send(block.zWrite, cache.zWrite, RenderState::ZWriteEnable);
    sendSamplers(block.magFilter, cache.magFilter, SamplerState::MagFilter);
    sendSamplers(block.minFilter, cache.minFilter, SamplerState::MinFilter);
    sendSamplers(block.mipFilter, cache.mipFilter, SamplerState::MipFilter);
    send(block.textureFactor, cache.textureFactor, RenderState::TextureFactor);
    stateCache = block;
}

void cRenderer::ApplyStage(int stage, const cMaterialStage& block, bool force)
{
    if (device == nullptr || stage < 0 || stage >= kStageCount)
    {
        return;
    }
    const cMaterialStage& cache = stageCache[stage];
    if (!force && std::memcmp(&block, &cache, sizeof(block)) == 0)
    {
        return;
    }
    uint32_t index = uint32_t(stage);
    auto send = [&](uint32_t wanted, uint32_t cached, TextureStageState state) {
        if (force || wanted != cached)
        {
            device->SetTextureStageState(index, state, wanted);
        }
    };
    send(block.colorOp, cache.colorOp, TextureStageState::ColorOp);
    send(block.colorArg1, cache.colorArg1, TextureStageState::ColorArg1);
    send(block.colorArg2, cache.colorArg2, TextureStageState::ColorArg2);
    send(block.alphaOp, cache.alphaOp, TextureStageState::AlphaOp);
    send(block.alphaArg1, cache.alphaArg1, TextureStageState::AlphaArg1);
    send(block.alphaArg2, cache.alphaArg2, TextureStageState::AlphaArg2);
    if (force || block.texCoordIndex != cache.texCoordIndex)
    {
        // The cache keeps what was asked for; a device without sphere maps gets camera-space normals.
        uint32_t sent = block.texCoordIndex;
        if (sent == kTciSphereMap && !sphereMapTexGen)
        {
            sent = kTciCameraSpaceNormal;
        }
        device->SetTextureStageState(index, TextureStageState::TexCoordIndex, sent);
    }
    send(block.textureTransformFlags, cache.textureTransformFlags, TextureStageState::TextureTransformFlags);
    if (force || std::memcmp(block.textureMatrix.m, cache.textureMatrix.m, sizeof(block.textureMatrix.m)) != 0)
    {
        device->SetTransform(TransformType(uint32_t(TransformType::Texture0) + index),
                             ToDeviceMatrix(block.textureMatrix));
    }
    stageCache[stage] = block;
    NoteIdleStage(stage);
}

void cRenderer::NoteIdleStage(int stage)
{
    if (stage >= kStageCount)
    {
        return;
    }
    bool idle = textureCache[stage] == nullptr &&
                std::memcmp(&stageCache[stage], &disabledStage, sizeof(disabledStage)) == 0;
    uint32_t bit = 1u << stage;
    idleStages = idle ? idleStages | bit : idleStages & ~bit;
}

void cRenderer::SetStageTexture(int stage, cDeviceTexture* texture, bool force)
{
    if (device == nullptr || stage < 0 || stage >= kStageCount)
    {
        return;
    }
    // Mended: a destroyed texture leaves the device's stage empty, and a new texture may take
    // its address, so the cache alone could skip a texture the device does not hold.
    if (force || textureCache[stage] != texture || device->GetTexture(uint32_t(stage)) != texture)
    {
        device->SetTexture(uint32_t(stage), texture);
    }
    textureCache[stage] = texture;
    NoteIdleStage(stage);
}

void cRenderer::SetMaterialColors(const MaterialColors& colors, bool force)
{
    if (device == nullptr || (!force && colors == colorCache))
    {
        return;
    }
    // 0.05 per byte, not 1 / 255: a byte of 20 is 1.0, so the engine's colours may overdrive.
    constexpr float kByteScale = 0.05f;
    deviceMaterial = DeviceMaterial{};
    deviceMaterial.diffuse = ScaledColor(colors.diffuse, kByteScale);
    deviceMaterial.specular = ScaledColor(colors.specular, kByteScale);
    deviceMaterial.emissive = ScaledColor(colors.emissive, kByteScale);
    deviceMaterial.power = colors.power;

    bool specular = colors.specular != 0 && (widthSetting == 0 || widthSetting > 960);
    device->SetRenderState(RenderState::SpecularEnable, specular ? 1 : 0);
    device->SetRenderState(RenderState::DiffuseMaterialSource,
                           colors.diffuse == 0xFFFFFFFF ? kMaterialSourceColor1 : kMaterialSourceMaterial);
    device->SetMaterial(deviceMaterial);
    device->SetRenderState(RenderState::AmbientMaterialSource, kMaterialSourceColor1);

    uint32_t ambient = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        uint32_t modulation = (ambientModulation >> shift) & 0xFF;
        uint32_t channel = (colors.ambient >> shift) & 0xFF;
        ambient |= std::min<uint32_t>(255, (modulation * channel * 4) >> 8) << shift;
    }
    device->SetRenderState(RenderState::Ambient, ambient);
    colorCache = colors;
}

// ---- Resource manager ------------------------------------------------------------------------

void cRenderer::CreateResourceManager()
{
    resourceManager = QNEW cResourceManager();
    resourceManager->AddToParent(this);
    resourceManager->Initialize();
}

void cRenderer::DestroyResourceManager()
{
    if (resourceManager == nullptr)
    {
        return;
    }
    RemoveChild(resourceManager);
    // Shutdown destroys every material (forced) and texture while the device still exists.
    resourceManager->Shutdown();
    delete resourceManager;
    resourceManager = nullptr;
}

void cRenderer::ReleaseDeviceTextures()
{
    if (resourceManager != nullptr)
    {
        resourceManager->ReleaseDeviceTextures();
    }
}

void cRenderer::RestoreDeviceTextures()
{
    if (resourceManager != nullptr)
    {
        resourceManager->RestoreDeviceTextures();
    }
}

// ---- Frame -----------------------------------------------------------------------------------

void cRenderer::SortLayers()
{
    layers.SortAscending();
}

void cRenderer::SetRenderTarget(cDeviceTexture* target)
{
    currentTarget = target;
    device->SetRenderTarget(target);
}

void cRenderer::Frame(float dt)
{
    totalTime += dt;
    frameCount += 1;
    // A paused tick passes 0: no rate rather than an infinite one.
    frameRate = dt > 0.0f ? 1.0f / dt : 0.0f;
    if (!CheckDevice() || !backBufferHeld)
    {
        return;
    }
    inFrame = true;
    SetRenderTarget(nullptr);
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    {
        std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
        if (resourceManager != nullptr)
        {
            const cSearchableList& materials = resourceManager->GetMaterials();
            for (int i = 0; i < materials.GetCount(); ++i)
            {
                static_cast<cMaterial*>(materials.Get(i))->Update(dt);
            }
        }
    }
    for (int i = 0; i < layers.GetCount(); ++i)
    {
        if (layers[i] != nullptr)
        {
            DrawLayer(layers[i], dt);
        }
    }
    device->EndScene();
    device->Present();
    inFrame = false;
}

void cRenderer::DrawLayer(cLayer* layer, float dt)
{
    inverseViewValid = false;
    cTexture* target = layer->GetRenderTarget();
    if (layer->IsVisible())
    {
        cDeviceTexture* wanted = nullptr;
        bool drawable = true;
        if (target != nullptr && !layer->IsGrabbing())
        {
            wanted = target->GetLevelSurface();
            // A target that cannot be made is not drawn into the back buffer in its place.
            drawable = wanted != nullptr;
        }
        if (drawable)
        {
            // Mended: a clipped model drawn last in the layer before must not clip these clears.
            DisableScissor();
            if (wanted == currentTarget)
            {
                device->Clear(kClearZBuffer, 0, 1.0f, 0);
                if (layer->GetClearColor() != 0)
                {
                    device->Clear(kClearTarget, layer->GetClearColor(), 1.0f, 0);
                }
            }
            else
            {
                device->EndScene();
                SetRenderTarget(wanted);
                device->Clear(kClearTarget | kClearZBuffer, wanted != nullptr ? 0 : layer->GetClearColor(), 1.0f, 0);
                device->BeginScene();
            }
            ApplyRenderStates(defaultStates, false);
            SetMaterialColors(defaultColors, false);
            ApplyFog(layer);
            device->SetTransform(TransformType::Projection, ToDeviceMatrix(layer->GetProjection()));
            device->SetTransform(TransformType::View, ToDeviceMatrix(layer->GetView()));
            layer->Update(dt);
            ApplyLights(layer);
            if (layer->IsBodyTree())
            {
                DrawBodyTree(layer);
            }
            else
            {
                DrawMaterialOrder(layer);
            }
        }
    }
    // An invisible grabbing layer still takes its copy at its place in the order.
    if (target != nullptr && layer->IsGrabbing())
    {
        cDeviceTexture* destination = target->GetLevelSurface();
        if (destination != nullptr)
        {
            device->EndScene();
            device->StretchRect(nullptr, destination, kTexfLinear);
            device->BeginScene();
        }
    }
}

void cRenderer::ApplyFog(cLayer* layer)
{
    switch (layer->GetFogType())
    {
    case cLayer::kFogLinear:
        device->SetRenderState(RenderState::FogEnable, 1);
        device->SetRenderState(RenderState::FogStart, DeviceFloatBits(layer->GetFogStart()));
        device->SetRenderState(RenderState::FogEnd, DeviceFloatBits(layer->GetFogEnd()));
        device->SetRenderState(RenderState::FogColor, layer->GetFogColor());
        device->SetRenderState(RenderState::FogTableMode, kFogLinear);
        break;
    case cLayer::kFogExponential:
        device->SetRenderState(RenderState::FogEnable, 1);
        device->SetRenderState(RenderState::FogDensity, DeviceFloatBits(layer->GetFogDensity()));
        device->SetRenderState(RenderState::FogColor, layer->GetFogColor());
        device->SetRenderState(RenderState::FogTableMode, kFogExp);
        break;
    default:
        device->SetRenderState(RenderState::FogEnable, 0);
        break;
    }
}

void cRenderer::ApplyLights(cLayer* layer)
{
    cArray<cLight*>* list = layer->GetLights();
    if (list == nullptr)
    {
        // The device keeps the previous layer's lights.
        return;
    }
    for (int slot = 0; slot < int(kDeviceLights); ++slot)
    {
        const cLight* light = slot < list->GetCount() ? (*list)[slot] : nullptr;
        if (light == nullptr || (light->type != cLight::kDirectional && light->type != cLight::kPoint))
        {
            device->LightEnable(uint32_t(slot), false);
            continue;
        }
        DeviceLight made{};
        DeviceColorValue color = ScaledColor(light->color, light->intensity * 0.5f / 255.0f);
        made.diffuse = color;
        made.specular = color;
        if (light->type == cLight::kDirectional)
        {
            made.type = kLightDirectional;
            made.direction = DeviceVector{light->direction.x, light->direction.y, light->direction.z};
            made.range = 1000.0f;
        }
        else
        {
            made.type = kLightPoint;
            made.position = DeviceVector{light->position.x, light->position.y, light->position.z};
            made.range = 300.0f;
            made.attenuation0 = 1.0f;
            made.attenuation1 = 0.0f;
            made.attenuation2 = light->range > 0.0f ? 0.1f / light->range : 50000.0f;
        }
        device->SetLight(uint32_t(slot), made);
        device->LightEnable(uint32_t(slot), true);
    }
}

void cRenderer::DrawBodyTree(cLayer* layer)
{
    device->SetRenderState(RenderState::CullMode, kCullNone);
    for (int i = 0; i < layer->GetBodyCount(); ++i)
    {
        cBody* top = layer->GetBody(i);
        if (top == nullptr || !top->IsVisible())
        {
            continue;
        }
        // Depth first through the child cursors; a hidden or inactive body takes its subtree along.
        DrawBody(top);
        cBody* current = top;
        cBody* child = current->NextVisibleChild(true);
        while (true)
        {
            if (child != nullptr)
            {
                DrawBody(child);
                current = child;
                child = current->NextVisibleChild(true);
                continue;
            }
            if (current == top)
            {
                break;
            }
            current = static_cast<cBody*>(current->GetParent());
            child = current->NextVisibleChild(false);
        }
    }
}

void cRenderer::DrawMaterialOrder(cLayer* layer)
{
    device->SetRenderState(RenderState::CullMode, kCullCounterClockwise);
    if (resourceManager == nullptr)
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    const cSearchableList& materials = resourceManager->GetMaterials();
    for (uint32_t pass = 0; pass < 2; ++pass)
    {
        for (int m = 0; m < materials.GetCount(); ++m)
        {
            auto* material = static_cast<cMaterial*>(materials.Get(m));
            if (material->IsExcludedFromMaterialOrder() || material->GetRenderStates().alphaBlend != pass ||
                material->GetHolderCount() == 0)
            {
                continue;
            }
            DrawMaterialHolders(layer, material);
        }
    }
}

void cRenderer::DrawMaterialHolders(cLayer* layer, cMaterial* material)
{
    cArray<MaterialHolder>& holders = material->GetHolders();
    bool waiting = false;
    for (int h = 0; h < holders.GetCount() && !waiting; ++h)
    {
        waiting = WaitingSubset(holders[h]) != nullptr;
    }
    if (!waiting)
    {
        return;
    }
    statistics.materials += 1;
    ApplyRenderStates(material->GetRenderStates(), false);
    SetMaterialColors(material->GetColors(), false);
    if (material->IsTwoSided())
    {
        // Back faces first: the front-face cull is reversed, and each subset waits again.
        device->SetRenderState(RenderState::CullMode, kCullClockwise);
        for (int h = 0; h < holders.GetCount(); ++h)
        {
            PrefetchHolders(holders, h);
            cModelSubset* subset = WaitingSubset(holders[h]);
            if (subset == nullptr)
            {
                continue;
            }
            DrawHeldSubset(layer, holders[h].model, holders[h].subset);
            subset->visible = true;
        }
        device->SetRenderState(RenderState::CullMode, kCullCounterClockwise);
    }
    for (int h = 0; h < holders.GetCount(); ++h)
    {
        PrefetchHolders(holders, h);
        if (WaitingSubset(holders[h]) == nullptr)
        {
            continue;
        }
        DrawHeldSubset(layer, holders[h].model, holders[h].subset);
    }
}

// Mended: both passes of a two-sided material turn billboards first, not only the front faces.
void cRenderer::DrawHeldSubset(cLayer* layer, cModel* model, int subset)
{
    if (model->IsBillboard())
    {
        TurnBillboard(layer, model);
    }
    DrawModel(model, subset);
}

void cRenderer::TurnBillboard(cLayer* layer, cModel* model)
{
    if (!inverseViewValid)
    {
        MatrixInverse(layer->GetView(), inverseView);
        inverseViewValid = true;
    }
    cMatrix& world = model->GetWorldMatrix();
    cVector position = world.GetTranslation();
    float angle = model->GetBillboardAngle();
    if (angle == 0.0f)
    {
        world = inverseView;
    }
    else
    {
        cMatrix turn;
        turn.RotateZ(angle);
        world = turn * inverseView;
    }
    world.SetTranslation(position + TransformVector(model->GetBillboardOffset(), inverseView));
}

// ---- Drawing ---------------------------------------------------------------------------------

DeviceMatrix cRenderer::ToDeviceMatrix(const cMatrix& matrix)
{
    DeviceMatrix converted;
    std::memcpy(converted.m, matrix.m, sizeof(converted.m));
    return converted;
}

void cRenderer::DisableScissor()
{
    if (scissorEnabled)
    {
        device->SetRenderState(RenderState::ScissorTestEnable, 0);
        scissorEnabled = false;
    }
}

void cRenderer::SetScissor(cModel* model)
{
    if (model->GetClipHeight() == 0.0f)
    {
        DisableScissor();
        return;
    }
    if (!scissorEnabled)
    {
        device->SetRenderState(RenderState::ScissorTestEnable, 1);
        scissorEnabled = true;
    }
    float virtualWidth = float(GetVirtualWidth());
    PresentParameters parameters = screen != nullptr ? screen->GetPresentParameters() : PresentParameters{};
    float backWidth = float(parameters.backBufferWidth);
    float backHeight = float(parameters.backBufferHeight);
    cVector position = model->GetWorldMatrix().GetTranslation();
    DeviceRect rect{};
    if (virtualWidth > 0.0f)
    {
        rect.left = int32_t(position.x / virtualWidth * backWidth);
        rect.right = int32_t(model->GetClipWidth() / virtualWidth * backWidth + float(rect.left));
    }
    rect.top = int32_t(position.y / 1200.0f * backHeight);
    rect.bottom = int32_t(model->GetClipHeight() / 1200.0f * backHeight + float(rect.top));
    device->SetScissorRect(rect);
}

void cRenderer::DrawModel(cModel* model, int subsetIndex)
{
    if (model == nullptr || device == nullptr)
    {
        return;
    }
    if (wireframe)
    {
        cBody* owner = model->GetOwner();
        device->SetRenderState(RenderState::FillMode,
                               owner != nullptr && owner->IsAlwaysSolid() ? kFillSolid : kFillWireframe);
    }
    SetScissor(model);
    device->SetTransform(TransformType::World, ToDeviceMatrix(model->GetWorldMatrix()));
    model->PrepareVertices();

    uint32_t stride = GetVertexFormatStride(model->GetVertexFormat());
    uint32_t fvf = GetVertexFormatFvf(model->GetVertexFormat());
    uint32_t indexSize = GetIndexSize(model->GetIndexFormat());
    int stages = int(std::min<uint32_t>(maxSimultaneousTextures, kStageCount));
    for (int i = 0; i < model->GetSubsetCount(); ++i)
    {
        cModelSubset* subset = model->GetSubset(i);
        if (subset == nullptr || !subset->visible || (subsetIndex != -1 && i != subsetIndex))
        {
            continue;
        }
        uint32_t indexCount = subset->indexBytes > 0 && indexSize > 0 ? uint32_t(subset->indexBytes) / indexSize : 0;
        cMaterial* material = subset->material;
        // Layouts without a stride are never drawn: their byte counts give no vertex count.
        if (indexCount == 0 || material == nullptr || stride == 0)
        {
            subset->visible = false;
            continue;
        }
        ApplyRenderStates(material->GetRenderStates(), false);
        SetMaterialColors(material->GetColors(), false);
        for (int stage = 0; stage < stages; ++stage)
        {
            cTexture* texture = subset->textures[stage];
            if (texture == nullptr)
            {
                texture = material->GetStageTexture(stage);
            }
            if (texture != nullptr)
            {
                ApplyStage(stage, material->GetStage(stage), false);
                SetStageTexture(stage, DeviceTextureOf(texture), false);
            }
            else if ((idleStages & (1u << stage)) == 0)
            {
                // An idle stage already holds this: only the renderer sets stages, so the
                // device's has no texture either.
                ApplyStage(stage, disabledStage, false);
                SetStageTexture(stage, nullptr, false);
            }
        }

        uint32_t vertexCount = model->GetVertexBytes() > 0 ? uint32_t(model->GetVertexBytes()) / stride : 0;
        uint32_t primitives = model->IsLineList() ? indexCount / 2 : indexCount / 3;
        PrimitiveType type = model->IsLineList() ? PrimitiveType::LineList : PrimitiveType::TriangleList;
        statistics.subsets += 1;
        statistics.indices += int32_t(indexCount);
        statistics.triangles += int32_t(indexCount / 3);
        statistics.vertices += int32_t(vertexCount);
        device->SetFVF(fvf);
        if (model->HasDeviceBuffers())
        {
            statistics.bufferedSubsets += 1;
            statistics.bufferedIndices += int32_t(indexCount);
            statistics.bufferedTriangles += int32_t(indexCount / 3);
            statistics.bufferedVertices += int32_t(vertexCount);
            if (model->GetVertexBuffer() != nullptr && subset->indexBuffer != nullptr && primitives > 0)
            {
                device->SetStreamSource(model->GetVertexBuffer(), 0, stride);
                device->SetIndices(subset->indexBuffer);
                device->DrawIndexedPrimitive(type, 0, 0, vertexCount, 0, primitives);
            }
        }
        else if (model->GetVertexData() != nullptr && subset->indexData != nullptr && primitives > 0)
        {
            device->DrawIndexedPrimitiveUP(type, 0, vertexCount, primitives, subset->indexData,
                                           DeviceFormat(GetIndexDeviceFormat(model->GetIndexFormat())),
                                           model->GetVertexData(), stride);
        }
        subset->visible = false;
    }
}

cDeviceTexture* cRenderer::DeviceTextureOf(cTexture* texture)
{
    // Textures made on the job thread get their device texture here, on first use.
    if (texture->GetD3DTexture() == nullptr && !texture->IsPrepared())
    {
        texture->Prepare();
    }
    return texture->GetD3DTexture();
}

void cRenderer::DrawBody(cBody* body)
{
    if (body == nullptr || !body->IsActive() || body->IsHidden())
    {
        return;
    }
    statistics.bodies += 1;
    for (int i = 0; i < body->GetModelCount(); ++i)
    {
        DrawModel(body->GetModel(i), -1);
        statistics.models += 1;
    }
}
