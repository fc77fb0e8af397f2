#pragma once
// One texture of the display: a device texture of one format, size and usage, made lazily on
// first use, plus optional channel planes (alpha, red, green, blue as floats, 1.0 = byte 256)
// that scripts, materials and generators edit on the processor and that are written back when
// they changed. The resource manager makes, names, finds and destroys textures and keeps their
// holder records; Load reads the engine's ".qtx" files below "Textures/", LoadImage imports an
// ordinary image. Every usage but render targets keeps a processor copy in the device texture,
// so textures can be made and filled on the job thread; the device uploads it where it draws.
// No lock: a texture must not be used by two threads at once (holder lists change only under
// the resource manager's lock).
#include "engine/core/cModule.h"
#include "engine/graphics/ResourceHolders.h"
#include "source/base/cArray.h"

#include <cstdint>

class cDevice;
class cDeviceTexture;
class cModel;

// Pixel formats; the constant names are those of the resource manager's commands.
enum TextureFormat : int32_t
{
    kTextureFormatNone = 0,
    kTextureFormatA8 = 1,        // "a8": one channel plane, alpha
    kTextureFormatX8R8G8B8 = 2,  // no constant: code only
    kTextureFormatArgb32 = 3,    // "argb32": bytes blue, green, red, alpha
    kTextureFormatCount = 4,
};

// How the device texture is made.
enum TextureUsage : int32_t
{
    kTextureNormal = 0,        // "normal"
    kTextureMipmapped = 1,     // "mipmapped": mipmaps are rebuilt on upload
    kTextureDynamic = 2,       // lost with the device
    kTextureRenderTarget = 3,  // drawn into, never locked, lost with the device
    kTextureSystemMemory = 4,  // processor only: read-back destination
    kTextureTemporary = 5,     // "temporary": no device texture, channel planes only
    kTextureUsageCount = 6,
};

// Channels of the channel operations.
enum TextureChannel : int32_t
{
    kChannelAlpha = 0,  // "a"
    kChannelRed = 1,    // "r"
    kChannelGreen = 2,  // "g"
    kChannelBlue = 3,   // "b"
    kChannelColor = 4,  // "c": red, green and blue
    kChannelAll = 5,    // "all"
};

// Resampling of CopyChannels between different sizes.
enum TextureFilter : int32_t
{
    kFilterOff = 0,    // a copy between different sizes is refused
    kFilterPoint = 1,  // nearest sample
    kFilterLinear = 2, // bilinear
};

// What Lock returns: format, size and, while locked, level 0's bytes.
struct TextureInfo
{
    int32_t format = kTextureFormatNone;
    uint32_t width = 0;
    uint32_t height = 0;
    bool locked = false;
    uint32_t bytesPerPixel = 0;  // the format's channel count
    uint32_t pitch = 0;          // bytes per row while locked, else 0
    uint8_t* bits = nullptr;     // level 0 while locked, else null
};

class cTexture : public cModule
{
public:
    // Sizes are refused above this while no renderer has read the device's limit.
    static constexpr uint32_t kFallbackLargestSize = 4096;

    // Named "!NULL", tag "TEXTURE", usage "temporary", no planes.
    cTexture();
    // Release, then the holder lists go.
    ~cTexture() override;

    // A texture has no commands of its own (they belong to the resource manager).
    void ExecuteCommand(const cCommand& command) override;
    // Registered, it is filed again under the new name by the resource manager.
    void SetName(const cString& newName) override;

    // Sets format, size, usage and name, drops any device texture and channel planes (logging
    // "Texture already exists. Overwriting." when a device texture existed) and makes new
    // planes when asked. The device texture is made lazily. False, with a message and nothing
    // changed, for a format, usage or size outside the tables and the device's limits.
    bool Create(int format, const cString& textureName, uint32_t width, uint32_t height, int usage,
                bool channelPlanes);
    // Makes the device texture for the usage once; true when one exists afterwards.
    bool Prepare();
    // Prepares, then locks level 0 whole; info.locked tells whether it worked (render targets
    // and textures without a device texture cannot be locked).
    const TextureInfo& Lock(bool readOnly);
    void Unlock();
    // The device texture drawn into when this is a render target (prepared first).
    cDeviceTexture* GetLevelSurface();

    const TextureInfo& GetInfo() const { return info; }
    cDeviceTexture* GetD3DTexture() const { return texture; }
    int GetUsage() const { return usage; }
    // The usage the device texture will be made with; only before it is prepared.
    void SetUsage(int textureUsage);
    int GetFormat() const { return info.format; }
    uint32_t GetWidth() const { return info.width; }
    uint32_t GetHeight() const { return info.height; }
    uint32_t GetChannelCount() const { return info.bytesPerPixel; }
    uint32_t GetUsedWidth() const { return usedWidth; }
    uint32_t GetUsedHeight() const { return usedHeight; }
    // The largest U and V inside the image part: (used - 1) / size; 0 without an image part.
    float GetMaxU() const;
    float GetMaxV() const;
    bool IsPrepared() const { return prepared; }
    bool IsDynamic() const { return dynamic; }
    bool IsRenderTarget() const { return renderTarget; }

    // Device loss: gives the device texture back; Prepare makes it again.
    void ReleaseDeviceTexture();
    // Drops planes and device texture: empty and "temporary" afterwards (name, holders and
    // flags stay).
    void Release();

    // Channel planes.
    bool HasChannelData() const { return hasChannels; }
    bool CreateChannelData();
    void DeleteChannelData();
    // Texture to planes / planes to texture; false when there is no lockable device texture.
    bool ReadChannels();
    bool WriteChannels();
    // WriteChannels when the planes exist and are dirty (called each frame for stage textures).
    void UploadChannels();
    void ClearChannel(int channel, float value);
    void Clear(uint32_t argb);
    // Copies planes of source into this texture's, resampling with the filter when sizes differ.
    void CopyChannels(cTexture* source, int sourceChannel, int destinationChannel, int filter);
    void SetChannelsDirty() { channelsDirty = true; }
    bool AreChannelsDirty() const { return channelsDirty; }
    // Alpha, red, green, blue; only [0] for a one-channel format; null without planes.
    float* const* GetChannelPlanes() { return planes; }

    // File readers. Load: "Textures/" + fileName + ".qtx" through the file system, always as
    // "argb32". LoadImage: an image file by path, opened as given (relative to the working
    // folder), into an "argb32" "mipmapped" texture at least 1024 texels each way.
    bool Load(const cString& textureName, const cString& fileName, int usage, bool channelPlanes);
    bool LoadImage(const cString& path, const cString& textureName);

    // Resource manager's bookkeeping.
    bool IsManaged() const { return managed; }
    void SetManaged(bool on) { managed = on; }
    bool IsKept() const { return kept; }
    void SetKept(bool on = true) { kept = on; }
    cArray<TextureModelHolder>& GetModelHolders() { return modelHolders; }
    cArray<TextureStageHolder>& GetStageHolders() { return stageHolders; }
    // Uses of the texture by model stages outside the holder records (the models of unmanaged
    // textures report them), so that no purge destroys a texture a model still draws with.
    void AddUse(cModel* model, int subset, int stage);
    void ReleaseUse(cModel* model, int subset, int stage);
    cArray<TextureModelHolder>& GetUses() { return uses; }
    // Held by a model holder, a stage holder or a use.
    bool IsHeld() const;

    // Tables.
    static bool IsValidFormat(int format);
    static bool IsValidUsage(int usage);
    static uint32_t GetFormatChannels(int format);
    // The largest side the device takes.
    static uint32_t GetLargestSize();
    // The device textures are made on (the renderer's).
    static cDevice* GetDevice();

private:
    bool MakeDeviceTexture();
    void DropDeviceTexture();
    bool EnsureChannelData(const char* message);
    void FillPlanesFromBytes(const uint8_t* bytes, uint32_t pitch);

    cDeviceTexture* texture = nullptr;
    TextureInfo info;
    bool dynamic = false;
    bool renderTarget = false;
    uint32_t usedWidth = 0;
    uint32_t usedHeight = 0;
    bool prepared = false;
    int32_t usage = kTextureTemporary;
    bool hasChannels = false;
    float* planes[4] = {};
    bool channelsDirty = false;
    bool kept = false;
    cArray<TextureModelHolder> modelHolders;
    cArray<TextureStageHolder> stageHolders;
    cArray<TextureModelHolder> uses;
    bool managed = false;
};
