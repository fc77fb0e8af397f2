#pragma once
// A texture of a graphics device: one level-0 image of a format, size and usage. Every usage but
// render targets keeps its pixels on the processor (rows top first, pitch = width x bytes per
// pixel); that copy is the truth, and a device uploads it where it draws. Lock and Unlock may be
// called from any thread; a texture must not be locked by one thread while another draws with it.
#include "engine/platform/DeviceTypes.h"
#include "engine/platform/cDeviceResource.h"

#include <mutex>
#include <vector>

class cDeviceTexture : public cDeviceResource
{
public:
    ~cDeviceTexture() override;

    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    DeviceFormat GetFormat() const { return format; }
    DeviceTextureUsage GetUsage() const { return usage; }
    bool IsRenderTarget() const { return usage == DeviceTextureUsage::RenderTarget; }
    bool HasMipmaps() const { return usage == DeviceTextureUsage::AutoMipmap; }
    uint32_t GetPitch() const { return width * DeviceFormatBytes(format); }

    // Level 0, whole. A render target cannot be locked, nor a texture that is locked already.
    DeviceResult Lock(LockedRect& locked, bool readOnly);
    // A lock for writing marks the image for upload.
    DeviceResult Unlock();
    bool IsLocked();

    // For devices: runs f(const uint8_t* pixels) under the texture's lock when the image changed
    // since the last upload and is not locked; returns whether it ran.
    template <typename F>
    bool UploadIfChanged(F f)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!changed || locked || image.empty())
        {
            return false;
        }
        f(static_cast<const uint8_t*>(image.data()));
        changed = false;
        return true;
    }
    // For devices: runs f(uint8_t* pixels) under the lock to write the image (clears, copies,
    // read-backs). Refused (false) without an image or while locked.
    template <typename F>
    bool WriteImage(F f)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (locked || image.empty())
        {
            return false;
        }
        f(image.data());
        changed = true;
        return true;
    }
    template <typename F>
    bool ReadImage(F f)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (locked || image.empty())
        {
            return false;
        }
        f(static_cast<const uint8_t*>(image.data()));
        return true;
    }
    bool HasImage() const { return hasImage; }

protected:
    // keepImage: allocate the processor copy (zeroed). Devices decide it for render targets.
    cDeviceTexture(std::shared_ptr<cDeviceResourceList> list, uint32_t width, uint32_t height, DeviceFormat format,
                   DeviceTextureUsage usage, bool keepImage);

private:
    uint32_t width, height;
    DeviceFormat format;
    DeviceTextureUsage usage;
    bool hasImage;
    std::mutex mutex;
    std::vector<uint8_t> image;
    bool locked = false;
    bool lockedForWriting = false;
    bool changed = true;  // a new texture uploads its (zeroed) image once
};
