/*
 * Keeps an image as a device texture, as float planes with one value per texel and channel, or as
 * both. Create only records the description; the device texture is made by Prepare at the first
 * Lock or request for the surface. Channel operations edit the planes and mark them dirty, and
 * UploadChannels later writes them to the device texture. Load and LoadImage fill a texture from
 * files through the same Create, Lock, Unlock path. The holder and use lists record who still
 * needs the texture.
 */
#include "engine/graphics/cTexture.h"

#include "engine/core/cConsole.h"
#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cDeviceTexture.h"
#include "engine/platform/cDiskFile.h"
#include "source/base/cMemHeap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Index = TextureFormat.
const DeviceFormat kDeviceFormats[kTextureFormatCount] = {
    DeviceFormat::Unknown, DeviceFormat::A8, DeviceFormat::X8R8G8B8, DeviceFormat::A8R8G8B8};
// Serves both as the number of planes and as the bytes per texel. The format without alpha still
// has 4, so its spare byte gets a plane too.
const uint32_t kFormatChannels[kTextureFormatCount] = {0, 1, 4, 4};

// Four 32-bit values: width, height, used width and used height. The texels follow directly.
constexpr uint32_t kQtxHeaderBytes = 16;
// Smallest side of a texture made by LoadImage; smaller images sit in its top left corner and the
// used size tells how much is image.
constexpr uint32_t kImageMinimumSize = 1024;
// Dividing by 256 is exact in a float, so a byte survives the trip through a plane: 255 becomes
// 0.99609375 and ToByte gives 255 again. A plane value of 1.0 scales to 256 and is clamped to 255.
constexpr float kByteScale = 1.0f / 256.0f;

// A plane value back to its byte: times 256, truncated, clamped to 0..255 (NaN gives 0).
uint8_t ToByte(float value)
{
    double scaled = double(value) * 256.0;
    if (!(scaled > 0.0))
    {
        return 0;
    }
    if (scaled >= 255.0)
    {
        return 255;
    }
    return uint8_t(scaled);
}

// Byte offsets of alpha, red, green and blue in a little-endian A8R8G8B8 texel.
const int kTexelByte[4] = {3, 2, 1, 0};

// The caller owns the plane and gives it back with MemFree.
float* AllocatePlane(uint32_t count)
{
    auto* plane = static_cast<float*>(QALLOC(size_t(count) * sizeof(float)));
    std::memset(plane, 0, size_t(count) * sizeof(float));
    return plane;
}

// The range covers the four single channels and the group values above kChannelBlue, so callers
// must sort out groups before using a channel as a plane index.
bool IsValidChannel(int channel)
{
    return channel >= kChannelAlpha && channel <= kChannelAll;
}
}  // namespace

cTexture::cTexture()
{
    SetTag("TEXTURE");
    cModule::SetName("!NULL");  // a new texture is in no registry yet
}

cTexture::~cTexture()
{
    Release();
    modelHolders.Free();
    stageHolders.Free();
    uses.Free();
}

void cTexture::ExecuteCommand(const cCommand&) {}

// The manager is asked first, so that a registered texture is renamed through its registry. The
// name is set directly only when there is no manager or it reports that it did not rename.
void cTexture::SetName(const cString& newName)
{
    cResourceManager* manager = cResourceManager::Get();
    if (manager == nullptr || !manager->RenameRegistered(this, newName))
    {
        cModule::SetName(newName);
    }
}

// Tables

bool cTexture::IsValidFormat(int format)
{
    return format > kTextureFormatNone && format < kTextureFormatCount;
}

bool cTexture::IsValidUsage(int textureUsage)
{
    return textureUsage >= kTextureNormal && textureUsage < kTextureUsageCount;
}

uint32_t cTexture::GetFormatChannels(int format)
{
    return format >= 0 && format < kTextureFormatCount ? kFormatChannels[format] : 0;
}

// Falls back to a fixed limit while the renderer reports 0, so sizes can be checked at that point
// too.
uint32_t cTexture::GetLargestSize()
{
    uint32_t largest = cRenderer::GetMaxTextureSize();
    return largest != 0 ? largest : kFallbackLargestSize;
}

cDevice* cTexture::GetDevice()
{
    return cRenderer::GetDevice();
}

// Making and dropping

bool cTexture::Create(int format, const cString& textureName, uint32_t width, uint32_t height, int textureUsage,
                      bool channelPlanes)
{
    // Mended: values that name no format or usage (a script constant that did not resolve) and
    // sizes the device cannot take are refused instead of making a texture nothing can draw.
    if (!IsValidFormat(format) || !IsValidUsage(textureUsage))
    {
        Log("Cannot create texture '" + textureName + "'. Invalid format or usage.", 3);
        return false;
    }
    uint32_t largest = GetLargestSize();
    if (width == 0 || height == 0 || width > largest || height > largest)
    {
        Log("Cannot create texture '" + textureName + "'. Invalid size " + cString::FromInt(int(width)) + "X" +
                cString::FromInt(int(height)) + ".",
            3);
        return false;
    }
    if (texture != nullptr)
    {
        Log("Texture already exists. Overwriting.", 2);
    }
    // Mended: the old planes and the prepared flag always go, so new planes of another size
    // are never written through the old ones and the new device texture is made lazily.
    Release();
    // Filled in only after Release, which needs the old lock state to unlock the device texture
    // and which resets the usage. Every refusal comes earlier, so a failed Create leaves the
    // previous texture intact. The used size is not set here; the loaders set it afterwards.
    info.format = format;
    info.width = width;
    info.height = height;
    info.bytesPerPixel = kFormatChannels[format];
    info.pitch = 0;
    info.bits = nullptr;
    info.locked = false;
    usage = textureUsage;
    SetName(textureName);
    if (channelPlanes)
    {
        // Has to follow the description above, because the number and size of the planes come from
        // it.
        CreateChannelData();
    }
    return true;
}

// Makes the device texture at most once and reports whether there is one. A temporary texture is
// turned away without being marked prepared, so SetUsage can still give it another usage and a
// later call can succeed.
bool cTexture::Prepare()
{
    if (prepared)
    {
        return texture != nullptr;
    }
    if (usage == kTextureTemporary)
    {
        ::Log("Texture " + name + ": Warning! Temporary textures cannot be prepared for rendering.", 0, "", "");
        return false;
    }
    // Set before the attempt, so a failure is remembered: later calls return false at once instead
    // of trying and logging again. ReleaseDeviceTexture or Release clears it and allows a new
    // attempt.
    prepared = true;
    dynamic = usage == kTextureDynamic;
    renderTarget = usage == kTextureRenderTarget;
    if (!MakeDeviceTexture())
    {
        Log("Texture cannot be prepared for rendering.", 0);
        return false;
    }
    return true;
}

bool cTexture::MakeDeviceTexture()
{
    cDevice* device = GetDevice();
    if (device == nullptr || !IsValidFormat(info.format) || info.width == 0 || info.height == 0 ||
        !IsValidUsage(usage) || usage == kTextureTemporary)
    {
        return false;
    }
    // The usage is cast straight across, so the numbering of the texture usages has to agree with
    // DeviceTextureUsage. The format goes through the table instead.
    texture = device->CreateTexture(info.width, info.height, kDeviceFormats[info.format],
                                    static_cast<DeviceTextureUsage>(usage));
    return texture != nullptr;
}

void cTexture::DropDeviceTexture()
{
    if (texture == nullptr)
    {
        return;
    }
    // Unlocking first clears info.bits and info.pitch, which would otherwise still point into the
    // deleted texture.
    if (info.locked)
    {
        Unlock();
    }
    // Our device textures carry no reference count: nothing can remain referenced here.
    delete texture;
    texture = nullptr;
}

// Drops only the device side: description, usage and planes stay, so the next Prepare can make a
// texture of the same kind. The old image is not carried over. Clearing the flag also permits a
// retry after a failed Prepare.
void cTexture::ReleaseDeviceTexture()
{
    if (!prepared)
    {
        return;
    }
    prepared = false;
    DropDeviceTexture();
}

// Pending plane edits are discarded, not uploaded. The usage falls back to temporary, so Prepare
// refuses until Create or SetUsage names another one. The size and format in info remain.
void cTexture::Release()
{
    DeleteChannelData();
    DropDeviceTexture();
    prepared = false;
    dynamic = false;
    renderTarget = false;
    usage = kTextureTemporary;
}

void cTexture::SetUsage(int textureUsage)
{
    // Fixed once prepared, since the device texture was made for the old usage.
    if (IsValidUsage(textureUsage) && !prepared)
    {
        usage = textureUsage;
    }
}

// Locking

const TextureInfo& cTexture::Lock(bool readOnly)
{
    if (!prepared)
    {
        Prepare();
    }
    // Locks do not nest. A second Lock returns the current one, whatever its readOnly says, and
    // the first Unlock ends it for both callers.
    if (texture == nullptr || info.locked)
    {
        return info;
    }
    LockedRect locked{};
    if (texture->Lock(locked, readOnly) == DeviceResult::Ok)
    {
        info.pitch = locked.pitch;
        info.bits = locked.bits;
        info.locked = true;
    }
    return info;
}

void cTexture::Unlock()
{
    if (texture != nullptr && info.locked)
    {
        texture->Unlock();
    }
    info.pitch = 0;
    info.bits = nullptr;
    info.locked = false;
}

// Null when the texture is temporary or the device texture could not be made.
cDeviceTexture* cTexture::GetLevelSurface()
{
    if (!prepared)
    {
        Prepare();
    }
    return texture;
}

float cTexture::GetMaxU() const
{
    // The last used texel over the full width: 300 used of 1024 gives 299 / 1024, about 0.292. A
    // used size of 0 gives 0 instead of counting below zero.
    return usedWidth >= 1 && info.width != 0 ? float(usedWidth - 1) / float(info.width) : 0.0f;
}

float cTexture::GetMaxV() const
{
    return usedHeight >= 1 && info.height != 0 ? float(usedHeight - 1) / float(info.height) : 0.0f;
}

// Channel planes

bool cTexture::CreateChannelData()
{
    // Existing planes are kept with their contents and count as success.
    if (hasChannels)
    {
        Log("ChannelData already exists.", 2);
        return true;
    }
    uint32_t channels = GetFormatChannels(info.format);
    uint32_t count = info.width * info.height;
    if (channels == 0 || count == 0)
    {
        return false;
    }
    // New planes start at zero, so a texture that cannot be read still has defined values.
    for (uint32_t plane = 0; plane < channels; ++plane)
    {
        planes[plane] = AllocatePlane(count);
    }
    hasChannels = true;
    return true;
}

// Edits that were not uploaded are lost, as the dirty flag goes with the planes.
void cTexture::DeleteChannelData()
{
    for (float*& plane : planes)
    {
        MemFree(plane);
        plane = nullptr;
    }
    hasChannels = false;
    channelsDirty = false;
}

// The pitch is the distance in bytes between rows of the source and may exceed the row's texels;
// the planes are packed without gaps. The planes must already exist at the size in info.
void cTexture::FillPlanesFromBytes(const uint8_t* bytes, uint32_t pitch)
{
    uint32_t width = info.width;
    uint32_t height = info.height;
    if (info.bytesPerPixel == 1)
    {
        for (uint32_t y = 0; y < height; ++y)
        {
            const uint8_t* row = bytes + size_t(y) * pitch;
            float* out = planes[0] + size_t(y) * width;
            for (uint32_t x = 0; x < width; ++x)
            {
                out[x] = row[x] * kByteScale;
            }
        }
        return;
    }
    for (uint32_t y = 0; y < height; ++y)
    {
        const uint8_t* row = bytes + size_t(y) * pitch;
        size_t base = size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t* texel = row + 4 * size_t(x);
            for (int plane = 0; plane < 4; ++plane)
            {
                planes[plane][base + x] = texel[kTexelByte[plane]] * kByteScale;
            }
        }
    }
}

// Replaces the planes with the device image, so edits not yet uploaded are overwritten. On failure
// the planes and the dirty flag are left alone.
bool cTexture::ReadChannels()
{
    if (!hasChannels)
    {
        return false;
    }
    const TextureInfo& locked = Lock(true);
    if (!locked.locked)
    {
        return false;
    }
    // The row pitch comes from the device, so it is passed on rather than worked out from the
    // width.
    FillPlanesFromBytes(locked.bits, locked.pitch);
    Unlock();
    channelsDirty = false;
    return true;
}

bool cTexture::WriteChannels()
{
    if (!hasChannels)
    {
        return false;
    }
    const TextureInfo& locked = Lock(false);
    if (!locked.locked)
    {
        return false;
    }
    uint32_t width = info.width;
    uint32_t height = info.height;
    for (uint32_t y = 0; y < height; ++y)
    {
        uint8_t* row = locked.bits + size_t(y) * locked.pitch;
        size_t base = size_t(y) * width;
        if (info.bytesPerPixel == 1)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                row[x] = ToByte(planes[0][base + x]);
            }
            continue;
        }
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* texel = row + 4 * size_t(x);
            for (int plane = 0; plane < 4; ++plane)
            {
                texel[kTexelByte[plane]] = ToByte(planes[plane][base + x]);
            }
        }
    }
    Unlock();
    // Cleared only after the whole image is written. If the lock fails, the flag stays and the
    // next UploadChannels tries again.
    channelsDirty = false;
    return true;
}

void cTexture::UploadChannels()
{
    // Several channel operations in a row therefore cost one write to the device texture.
    if (hasChannels && channelsDirty)
    {
        WriteChannels();
    }
}

// Planes made on demand start from the texture's image (message: logged when they were made). Without a readable image (a temporary
// texture, a render target, no device) the texture stays as it was and the operation is skipped.
bool cTexture::EnsureChannelData(const char* message)
{
    if (hasChannels)
    {
        return true;
    }
    if (!CreateChannelData())
    {
        Log("Texture '" + name + "' has no size. Channel data not created.", 3);
        return false;
    }
    // The planes must be made first, since ReadChannels refuses without them. If reading fails
    // they are removed again, so hasChannels never stays set here for planes that lack the image.
    if (!ReadChannels())
    {
        DeleteChannelData();
        Log("Texture '" + name + "' cannot be read. Channel data not created.", 3);
        return false;
    }
    if (message != nullptr)
    {
        Log(message, 2);
    }
    return true;
}

void cTexture::ClearChannel(int channel, float value)
{
    if (!IsValidChannel(channel))
    {
        Log("Cannot clear channel of texture '" + name + "'. Invalid channel.", 3);
        return;
    }
    if (!EnsureChannelData("No Channel Data. Channel data created. "))
    {
        return;
    }
    size_t count = size_t(info.width) * info.height;
    // One value for every texel; the planes are packed, so a single run covers the image.
    auto fill = [count, value](float* plane) { std::fill(plane, plane + count, value); };
    // A one-byte texture has only plane 0, so every valid channel lands there.
    if (info.bytesPerPixel == 1)
    {
        fill(planes[0]);
    }
    else if (channel <= kChannelBlue)
    {
        fill(planes[channel]);
    }
    else
    {
        // Reached by the group channels: the three colours are filled and alpha keeps its values.
        fill(planes[kChannelRed]);
        fill(planes[kChannelGreen]);
        fill(planes[kChannelBlue]);
    }
    channelsDirty = true;
}

void cTexture::Clear(uint32_t argb)
{
    if (!EnsureChannelData("No Channel Data. Channel data created. "))
    {
        return;
    }
    // Each byte is scaled as in the readers, so 0x80 becomes 0.5 and uploads as 0x80 again. For a
    // one-byte texture the alpha byte is the only one that counts.
    ClearChannel(kChannelAlpha, float(argb >> 24) * kByteScale);
    if (info.bytesPerPixel == 1)
    {
        return;
    }
    ClearChannel(kChannelRed, float((argb >> 16) & 0xFF) * kByteScale);
    ClearChannel(kChannelGreen, float((argb >> 8) & 0xFF) * kByteScale);
    ClearChannel(kChannelBlue, float(argb & 0xFF) * kByteScale);
}

namespace
{
// Planes of the destination's size sampled from a source's planes.
void ResamplePoint(float* const* source, uint32_t sourceWidth, uint32_t sourceHeight, float* const* out,
                   uint32_t width, uint32_t height, int planeCount)
{
    // The source column of each destination column, worked out once.
    std::vector<uint32_t> columns(width);
    for (uint32_t x = 0; x < width; ++x)
    {
        // Takes the texel at the scaled position, rounded down: from 4 columns to 8, column 5
        // reads 2; from 8 to 4, column 3 reads 6. The minimum keeps the index inside the source.
        columns[x] = std::min(uint32_t(double(sourceWidth) * x / width), sourceWidth - 1);
    }
    for (int k = 0; k < planeCount; ++k)
    {
        for (uint32_t y = 0; y < height; ++y)
        {
            uint32_t sy = std::min(uint32_t(double(sourceHeight) * y / height), sourceHeight - 1);
            const float* row = source[k] + size_t(sy) * sourceWidth;
            float* target = out[k] + size_t(y) * width;
            for (uint32_t x = 0; x < width; ++x)
            {
                target[x] = row[columns[x]];
            }
        }
    }
}

// Bilinear between the source texels around each destination texel's centre.
void ResampleLinear(float* const* source, uint32_t sourceWidth, uint32_t sourceHeight, float* const* out,
                    uint32_t width, uint32_t height, int planeCount)
{
    auto locate = [](uint32_t i, uint32_t size, uint32_t sourceSize, uint32_t& low, uint32_t& high, float& t) {
        // Texel centres are lined up. From 2 texels to 4, index 0 gives -0.25, clamped to 0; index
        // 1 gives 0.25, a quarter of the way from texel 0 to 1; index 3 gives 1.25, clamped to 1.
        // When shrinking, only the two nearest texels count on each axis: from 8 to 2, index 0
        // blends texels 1 and 2 equally.
        double position = (double(i) + 0.5) * sourceSize / size - 0.5;
        position = std::clamp(position, 0.0, double(sourceSize - 1));
        low = uint32_t(position);
        high = std::min(low + 1, sourceSize - 1);
        t = float(position - low);
    };
    for (uint32_t y = 0; y < height; ++y)
    {
        uint32_t y0, y1;
        float ty;
        locate(y, height, sourceHeight, y0, y1, ty);
        for (uint32_t x = 0; x < width; ++x)
        {
            uint32_t x0, x1;
            float tx;
            locate(x, width, sourceWidth, x0, x1, tx);
            for (int k = 0; k < planeCount; ++k)
            {
                const float* plane = source[k];
                // Blends along the two rows first, then between them; at the far edges both
                // neighbours are the same texel.
                float top = plane[size_t(y0) * sourceWidth + x0] * (1 - tx) + plane[size_t(y0) * sourceWidth + x1] * tx;
                float bottom =
                    plane[size_t(y1) * sourceWidth + x0] * (1 - tx) + plane[size_t(y1) * sourceWidth + x1] * tx;
                out[k][size_t(y) * width + x] = top * (1 - ty) + bottom * ty;
            }
        }
    }
}
}  // namespace

// Copies one channel or a group from source planes to this texture's planes, resampling when the
// sizes differ. The source may be this texture. Planes missing on either side are made first and
// stay afterwards. The device texture is not touched until UploadChannels.
void cTexture::CopyChannels(cTexture* source, int sourceChannel, int destinationChannel, int filter)
{
    if (source == nullptr)
    {
        return;
    }
    if (!IsValidChannel(sourceChannel) || !IsValidChannel(destinationChannel) || filter < kFilterOff ||
        filter > kFilterLinear)
    {
        Log("Copy from '" + source->GetName() + "' failed! Invalid channel or filter.", 3);
        return;
    }
    if (!source->hasChannels)
    {
        if (!source->EnsureChannelData(nullptr))
        {
            return;
        }
        Log("Texture '" + source->GetName() + "' has no Channel Data! Channel data created.", 2);
    }
    if (!EnsureChannelData("No Channel Data. Channel data created. "))
    {
        return;
    }
    if (source->info.bytesPerPixel == 1)
    {
        // A one-byte texture has just plane 0, so any requested channel is redirected to it; the
        // other plane pointers are null. This also turns a group into a single channel and steers
        // the choice of branch below.
        sourceChannel = kChannelAlpha;
    }
    if (info.bytesPerPixel == 1)
    {
        destinationChannel = kChannelAlpha;
    }

    uint32_t width = info.width;
    uint32_t height = info.height;
    int sourcePlanes = source->info.bytesPerPixel == 1 ? 1 : 4;
    float* resampled[4] = {};
    float* const* read = source->planes;
    if (source->info.width != width || source->info.height != height)
    {
        // Returns before any temporary plane is allocated, so there is nothing to free. With equal
        // sizes the filter is not used at all.
        if (filter == kFilterOff)
        {
            Log("Copy from '" + source->GetName() + "' failed! Resampling needed.", 3);
            return;
        }
        for (int k = 0; k < sourcePlanes; ++k)
        {
            resampled[k] = AllocatePlane(width * height);
        }
        if (filter == kFilterPoint)
        {
            ResamplePoint(source->planes, source->info.width, source->info.height, resampled, width, height,
                          sourcePlanes);
        }
        else
        {
            ResampleLinear(source->planes, source->info.width, source->info.height, resampled, width, height,
                           sourcePlanes);
        }
        // From here on the copy reads planes of the destination's size, either the source's own or
        // the temporary ones, and one count fits both sides.
        read = resampled;
    }

    size_t count = size_t(width) * height;
    float* const* write = planes;
    bool sourceSingle = sourceChannel <= kChannelBlue;
    bool destinationSingle = destinationChannel <= kChannelBlue;
    if (sourceSingle && destinationSingle)
    {
        std::copy(read[sourceChannel], read[sourceChannel] + count, write[destinationChannel]);
    }
    else if (sourceSingle)
    {
        // One channel spread over a group: red to blue for kChannelColor, alpha as well for
        // kChannelAll.
        int first = destinationChannel == kChannelColor ? kChannelRed : kChannelAlpha;
        for (int k = first; k <= kChannelBlue; ++k)
        {
            // The source plane may be one of ours (a copy within one texture): copy from a fixed one.
            if (write[k] != read[sourceChannel])
            {
                std::copy(read[sourceChannel], read[sourceChannel] + count, write[k]);
            }
        }
    }
    else if (destinationSingle)
    {
        float* out = write[destinationChannel];
        for (size_t i = 0; i < count; ++i)
        {
            // A group reduced to one channel starts from the plain mean of red, green and blue:
            // 0.25, 0.5 and 0.75 give 0.5. The source has all four planes here, since a one-byte
            // source was reduced to a single channel earlier.
            double average = (double(read[1][i]) + double(read[2][i]) + double(read[3][i])) / 3.0;
            if (sourceChannel == kChannelAll)
            {
                average *= write[kChannelAlpha][i];
            }
            out[i] = float(average);
        }
    }
    else
    {
        // Alpha is copied only when both sides name all channels; if either asks for colour alone,
        // the destination's alpha stays.
        int first = sourceChannel == kChannelColor || destinationChannel == kChannelColor ? kChannelRed : kChannelAlpha;
        for (int k = first; k <= kChannelBlue; ++k)
        {
            if (write[k] != read[k])
            {
                std::copy(read[k], read[k] + count, write[k]);
            }
        }
    }
    for (float* plane : resampled)
    {
        MemFree(plane);
    }
    // Marks the planes as newer than the device texture, so that UploadChannels writes them.
    channelsDirty = true;
}

// Holders and uses

// The use lists change under the resource manager's lock, like the holder lists.
void cTexture::AddUse(cModel* model, int subset, int stage)
{
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    uses.Add(TextureModelHolder{model, subset, stage});
}

// The entry is looked up by model, subset and stage together, so pass the same three values that
// AddUse was given.
void cTexture::ReleaseUse(cModel* model, int subset, int stage)
{
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    RemoveHolders(uses, TextureModelHolder{model, subset, stage});
}

// One entry in any of the three lists is enough. No lock is taken here, so a caller acting on the
// answer must hold the manager's mutex for it to stay true.
bool cTexture::IsHeld() const
{
    return modelHolders.GetCount() != 0 || stageHolders.GetCount() != 0 || uses.GetCount() != 0;
}

// File readers

bool cTexture::Load(const cString& textureName, const cString& fileName, int textureUsage, bool channelPlanes)
{
    cFileSystem* fileSystem = cFileSystem::Get();
    if (fileSystem == nullptr)
    {
        return false;
    }
    cFS_File* file = fileSystem->Open("Textures/" + fileName + ".qtx");
    // Open hands back a file object even for a missing file, so each way out from here closes it.
    if (!file->Exists())
    {
        fileSystem->Close(file);
        return false;
    }
    // A short header reads as zeros and is refused below.
    uint32_t header[4] = {};
    file->ReadAt(header, 0, int(sizeof(header)));
    uint32_t width = header[0];
    uint32_t height = header[1];
    uint32_t largest = GetLargestSize();
    // Counted in 64 bits: 40000 x 40000 texels need 6.4 billion bytes, which 32 bits cannot hold.
    // The limit below is INT32_MAX because ReadAt takes its length as an int.
    uint64_t texelBytes = uint64_t(width) * height * 4;
    // Mended: a header the device cannot take, or whose texel count overflows, is refused
    // instead of overrunning the buffer or the device texture.
    if (width == 0 || height == 0 || width > largest || height > largest || texelBytes > uint64_t(INT32_MAX))
    {
        Log("Cannot load texture '" + textureName + "'. Invalid size " + cString::FromInt(int(width)) + "X" +
                cString::FromInt(int(height)) + " in '" + file->GetPath() + "'.",
            3);
        fileSystem->Close(file);
        return false;
    }
    if (!IsValidUsage(textureUsage))
    {
        Log("Cannot load texture '" + textureName + "'. Invalid usage.", 3);
        fileSystem->Close(file);
        return false;
    }
    // What a short file does not supply stays zero.
    auto* texels = static_cast<uint8_t*>(QALLOC(size_t(texelBytes)));
    std::memset(texels, 0, size_t(texelBytes));
    // A file shorter than its header would give a negative count, hence the floor of 0.
    int available = std::max(0, file->GetSize() - int(kQtxHeaderBytes));
    file->ReadAt(texels, int(kQtxHeaderBytes), int(std::min<uint64_t>(texelBytes, uint64_t(available))));

    // Size and usage have passed the same tests above, so the result is not checked. The used size
    // is stored after this call, together with the new description.
    Create(kTextureFormatArgb32, textureName, width, height, textureUsage, channelPlanes);
    usedWidth = header[2];
    usedHeight = header[3];
    // A temporary texture gets no device texture, so the planes are the only place for its image;
    // without planes the texels are dropped.
    if (usage == kTextureTemporary)
    {
        if (hasChannels)
        {
            FillPlanesFromBytes(texels, width * 4);
        }
    }
    else
    {
        const TextureInfo& locked = Lock(false);
        if (locked.locked)
        {
            for (uint32_t y = 0; y < height; ++y)
            {
                // Copied row by row because the device's pitch may be wider than the packed rows
                // of the file. The bytes already have the order of the device format.
                std::memcpy(locked.bits + size_t(y) * locked.pitch, texels + size_t(y) * width * 4, size_t(width) * 4);
            }
            Unlock();
            if (hasChannels)
            {
                // Comes after Unlock because ReadChannels takes and releases its own lock; inside
                // this one its Unlock would end the lock early.
                ReadChannels();
            }
        }
        else if (hasChannels)
        {
            // No device texture to hold the texels: the planes keep them.
            FillPlanesFromBytes(texels, width * 4);
        }
    }
    MemFree(texels);
    fileSystem->Close(file);
    return true;
}

// Makes a mipmapped texture from an image file on disk. False if the file cannot be read or
// decoded or if Create refuses; once decoded, the pixels are freed on every way out.
bool cTexture::LoadImage(const cString& path, const cString& textureName)
{
    std::vector<unsigned char> bytes;
    if (!cDiskFile::ReadWhole(path.GetText(), bytes) || bytes.size() > size_t(INT32_MAX))
    {
        return false;
    }
    // Mended: sides the device cannot take are refused from the header, before the decoder
    // spends memory and time on the pixels.
    DecodedImage image;
    const char* reason = nullptr;
    if (!DecodeImage(bytes.data(), int(bytes.size()), GetLargestSize(), image, reason))
    {
        // Mended: a broken image says why instead of failing silently.
        Log("Cannot decode image '" + path + "': " + reason + ".", 2);
        return false;
    }
    const uint8_t* pixels = image.pixels;
    uint32_t w = uint32_t(image.width);
    uint32_t h = uint32_t(image.height);
    // A 300 x 200 image gets a 1024 x 1024 texture, with used size 300 x 200. Where the device's
    // largest side is below 1024, Create refuses the result.
    uint32_t width = std::max(w, kImageMinimumSize);
    uint32_t height = std::max(h, kImageMinimumSize);
    if (!Create(kTextureFormatArgb32, textureName, width, height, kTextureMipmapped, false))
    {
        FreeImage(image);
        return false;
    }
    usedWidth = w;
    usedHeight = h;
    const TextureInfo& locked = Lock(false);
    if (locked.locked)
    {
        for (uint32_t y = 0; y < height; ++y)
        {
            uint8_t* row = locked.bits + size_t(y) * locked.pitch;
            if (y >= h)
            {
                // Rows below the image are filled with opaque white, like the space to the right
                // of it.
                std::memset(row, 0xFF, size_t(width) * 4);
                continue;
            }
            const uint8_t* in = pixels + size_t(y) * w * 4;
            for (uint32_t x = 0; x < w; ++x)
            {
                uint8_t* texel = row + 4 * size_t(x);
                // The decoder delivers red, green, blue, alpha, while the texture stores blue,
                // green, red, alpha, so red and blue change places.
                texel[0] = in[4 * x + 2];
                texel[1] = in[4 * x + 1];
                texel[2] = in[4 * x + 0];
                texel[3] = in[4 * x + 3];
            }
            // Fills the rest of the row; when the image is as wide as the texture the length is 0.
            std::memset(row + size_t(w) * 4, 0xFF, size_t(width - w) * 4);
        }
        Unlock();
        if (hasChannels)
        {
            ReadChannels();
        }
    }
    FreeImage(image);
    return true;
}
