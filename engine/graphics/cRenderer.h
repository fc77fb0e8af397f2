#pragma once
// The renderer: the one owner of the graphics device. The application root creates it, calls
// Init once, CreateDevice (window, device and resource manager), Frame once per main-loop pass,
// and ReleaseDevice and Shutdown at the end or at a display reset. Everything that draws reaches
// the device through it: every render, sampler, stage, texture and material state goes through
// its caches, so only changes are sent (code that talks to the device directly must not change
// cached states). A frame draws the layers in ascending priority, each with its own target,
// clears, fog, camera, lights and drawing order (body tree, or material by material: opaque,
// then blended). Device loss never raises: frames are skipped until a reset succeeds, and then
// every cached state is sent again. Main thread only; the job thread may create textures,
// materials and models, whose device objects are made at first use.
#include "engine/core/cModule.h"
#include "engine/graphics/RenderStates.h"
#include "source/base/cArray.h"
#include "source/base/cMatrix.h"

class cBody;
class cDevice;
class cDeviceTexture;
class cGraphicsSystem;
class cLayer;
class cMaterial;
class cModel;
class cResourceManager;
class cScreen;
class cTexture;

// Draw counters; zeroed by ResetStatistics, read by nothing in the engine.
struct RenderStatistics
{
    int32_t subsets, indices, triangles, vertices;
    int32_t bufferedSubsets, bufferedIndices, bufferedTriangles, bufferedVertices;
    int32_t bodies, models;
    int32_t skinnedMeshes, skinnedUpdates;  // grown by the skinned mesh update
    int32_t materials;                      // material applications in the material order
};

class cRenderer : public cModule
{
public:
    static constexpr int kStageCount = 8;         // stages addressed; the cache keeps 16
    static constexpr int kTextureFormatCount = 4;  // TextureFormat 0 none, 1 a8, 2 X8R8G8B8, 3 argb32

    // Becomes the process-wide renderer; the device pointer is cleared.
    cRenderer();
    // Shutdown; the process-wide renderer pointer is cleared.
    ~cRenderer() override;

    static cRenderer* GetRenderer() { return instance; }
    static cDevice* GetDevice() { return device; }

    // Lifecycle, in this order.
    void Init();
    void CreateDevice(const cString& title, int width, int height, bool windowed);
    void Frame(float dt);
    void ReleaseDevice();
    void Shutdown();

    // Settings of the application root read at window creation and by the specular rule.
    void SetWindowShown(bool shown) { windowShown = shown; }
    void SetEditorPresent(bool present) { editorPresent = present; }
    // The root's requested width (0: the desktop's); CreateDevice stores its width argument here.
    void SetWidthSetting(int width) { widthSetting = width; }

    // Layers, kept in ascending priority; never deleted nor removed by the renderer.
    void AddLayer(cLayer* layer);
    void SortLayers();
    cArray<cLayer*>& GetLayers() { return layers; }

    // The GUI's width in virtual units (1200 high); 0 without a screen.
    int GetVirtualWidth() const;
    int GetScreenWidth() const;
    int GetScreenHeight() const;
    // The desktop's aspect is 1.5 or wider.
    bool IsWideScreen() const;
    void SetWireframe(bool on);
    bool IsWireframe() const { return wireframe; }
    // Windowed screens only.
    void SetWindowSize(int width, int height);
    // Bytes blue, green, red, alpha (stored as ARGB 0xAARRGGBB); 0x20 each halves the ambient colour.
    void SetAmbientModulation(uint32_t color) { ambientModulation = color; }
    uint32_t GetAmbientModulation() const { return ambientModulation; }
    void ResetStatistics();
    RenderStatistics& GetStatistics() { return statistics; }
    bool IsInFrame() const { return inFrame; }
    // The device is not lost: the back buffer is held.
    bool HasBackBuffer() const { return backBufferHeld; }
    bool IsInitialised() const { return initialised; }
    bool IsDeviceCreated() const { return deviceCreated; }
    cResourceManager* GetResourceManager() const { return resourceManager; }
    cScreen* GetScreen() const { return screen; }
    cGraphicsSystem* GetDirect3D() const { return graphicsSystem; }
    float GetTotalTime() const { return totalTime; }
    int GetFrameCount() const { return frameCount; }
    float GetFrameRate() const { return frameRate; }

    // Index = TextureFormat.
    static void GetTextureFormatTables(const DeviceFormat*& formats, const uint32_t*& channels);
    // Capabilities read by Init.
    static uint32_t GetMaxTextureSize() { return maxTextureSize; }
    static uint32_t GetMaxSimultaneousTextures() { return maxSimultaneousTextures; }
    static uint32_t GetMaxTextureBlendStages() { return maxTextureBlendStages; }
    static bool CanGenerateSphereMap() { return sphereMapTexGen; }

    // State caches: send what differs from the cache (everything when forced), then keep the
    // argument as the cache. Stages 0-7.
    void ApplyRenderStates(const RenderStateBlock& block, bool force);
    void ApplyStage(int stage, const cMaterialStage& block, bool force);
    void SetStageTexture(int stage, cDeviceTexture* texture, bool force);
    void SetMaterialColors(const MaterialColors& colors, bool force);
    const RenderStateBlock& GetStateCache() const { return stateCache; }
    const MaterialColors& GetColorCache() const { return colorCache; }
    const cMaterialStage& GetStageCache(int stage) const { return stageCache[stage]; }
    const RenderStateBlock& GetDefaultStates() const { return defaultStates; }
    const MaterialColors& GetDefaultColors() const { return defaultColors; }
    const cMaterialStage& GetDefaultStage() const { return defaultStage; }
    const cMaterialStage& GetDisabledStage() const { return disabledStage; }

    // One subset (0-based), or every subset for -1, of those whose visible flag is set.
    void DrawModel(cModel* model, int subset);
    // Every model of an active, shown body.
    void DrawBody(cBody* body);

    // True when the frame is drawn; runs the device-loss recovery.
    bool CheckDevice();

    // Pauses of the device-loss recovery (500 ms each); tests install their own.
    using SleepFunction = void (*)(int milliseconds);
    void SetSleepFunction(SleepFunction function) { sleepFunction = function; }

private:
    void SetDefaultRecords();
    void NoteIdleStage(int stage);
    void ApplyFixedStates();
    void ApplyDefaultsForced();
    void LoseBackBuffer(const char* logLine);
    void CreateResourceManager();
    void DestroyResourceManager();
    void ReleaseDeviceTextures();
    void RestoreDeviceTextures();
    void Sleep(int milliseconds);
    void SetRenderTarget(cDeviceTexture* target);
    void DrawLayer(cLayer* layer, float dt);
    void ApplyFog(cLayer* layer);
    void ApplyLights(cLayer* layer);
    void DrawBodyTree(cLayer* layer);
    void DrawMaterialOrder(cLayer* layer);
    void DrawMaterialHolders(cLayer* layer, cMaterial* material);
    void DrawHeldSubset(cLayer* layer, cModel* model, int subset);
    void TurnBillboard(cLayer* layer, cModel* model);
    void SetScissor(cModel* model);
    void DisableScissor();
    cDeviceTexture* DeviceTextureOf(cTexture* texture);
    static DeviceMatrix ToDeviceMatrix(const cMatrix& matrix);

    bool initialised = false;
    bool shutDown = false;
    bool deviceCreated = false;
    cScreen* screen = nullptr;
    cGraphicsSystem* graphicsSystem = nullptr;  // the Direct3D object of the original
    RenderStateBlock stateCache;
    RenderStateBlock defaultStates;
    MaterialColors colorCache;
    MaterialColors defaultColors;
    DeviceMaterial deviceMaterial{};
    cMaterialStage stageCache[16];
    cDeviceTexture* textureCache[kStageCount] = {};
    // Bit s: stage s caches the disabled stage and no texture; a draw that wants that skips it.
    uint32_t idleStages = 0;
    cMaterialStage defaultStage;
    cMaterialStage disabledStage;
    cArray<cLayer*> layers;
    cResourceManager* resourceManager = nullptr;
    cDeviceTexture* currentTarget = nullptr;  // none: the back buffer
    bool backBufferHeld = false;
    bool scissorEnabled = false;
    bool wireframe = false;
    bool inFrame = false;
    uint32_t ambientModulation = 0x20202020;
    cMatrix inverseView;
    bool inverseViewValid = false;
    RenderStatistics statistics{};
    float totalTime = 0.0f;
    int frameCount = 0;
    float frameRate = 0.0f;

    bool windowShown = true;
    bool editorPresent = false;
    int widthSetting = 0;
    SleepFunction sleepFunction = nullptr;

    static cRenderer* instance;
    static cDevice* device;
    static uint32_t maxTextureSize;
    static uint32_t maxSimultaneousTextures;
    static uint32_t maxTextureBlendStages;
    static bool sphereMapTexGen;
};
