#include "engine/graphics/cRenderer.h"

#include "engine/core/cConsole.h"
#include "engine/graphics/cScreen.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/platform/cMessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstring>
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
    Log("Creating DirectX 9 renderer...", 0);
    graphicsSystem = cGraphicsSystem::Create();
    if (graphicsSystem == nullptr)
    {
        // The renderer stays uninitialised and refuses to create a device.
        cMessageBox::ShowFatalError("DirectX 9 cannot be initialized.");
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
        textureCache[stage] = nullptr;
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
        DeviceMatrix matrix;
        std::memcpy(matrix.m, block.textureMatrix.m, sizeof(matrix.m));
        device->SetTransform(TransformType(uint32_t(TransformType::Texture0) + index), matrix);
    }
    stageCache[stage] = block;
}

void cRenderer::SetStageTexture(int stage, cDeviceTexture* texture, bool force)
{
    if (device == nullptr || stage < 0 || stage >= kStageCount)
    {
        return;
    }
    if (force || textureCache[stage] != texture)
    {
        device->SetTexture(uint32_t(stage), texture);
    }
    textureCache[stage] = texture;
}

void cRenderer::SetMaterialColors(const MaterialColors& colors, bool force)
{
    if (device == nullptr || (!force && colors == colorCache))
    {
        return;
    }
    // 0.05 per byte, not 1 / 255: a byte of 20 is 1.0, so the engine's colours may overdrive.
    auto scaled = [](uint32_t argb) {
        return DeviceColorValue{float((argb >> 16) & 0xFF) * 0.05f, float((argb >> 8) & 0xFF) * 0.05f,
                                float(argb & 0xFF) * 0.05f, float((argb >> 24) & 0xFF) * 0.05f};
    };
    deviceMaterial = DeviceMaterial{};
    deviceMaterial.diffuse = scaled(colors.diffuse);
    deviceMaterial.specular = scaled(colors.specular);
    deviceMaterial.emissive = scaled(colors.emissive);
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

// ---- Frame (completed against the scene classes) ---------------------------------------------

void cRenderer::SortLayers() {}
void cRenderer::Frame(float dt) { (void)dt; }
void cRenderer::DrawModel(cModel* model, int subset) { (void)model; (void)subset; }
void cRenderer::DrawBody(cBody* body) { (void)body; }
void cRenderer::CreateResourceManager() {}
void cRenderer::DestroyResourceManager() {}
void cRenderer::ReleaseDeviceTextures() {}
void cRenderer::RestoreDeviceTextures() {}
