/*
 * Manages the optional processor image of a texture and the flags that decide when a device may
 * upload it. The mutex covers each call, while the locked flag covers the time between Lock and
 * Unlock.
 */
#include "engine/platform/cDeviceTexture.h"

cDeviceTexture::cDeviceTexture(std::shared_ptr<cDeviceResourceList> list, uint32_t width, uint32_t height,
                               DeviceFormat format, DeviceTextureUsage usage, bool keepImage)
    : cDeviceResource(std::move(list)), width(width), height(height), format(format), usage(usage), hasImage(keepImage)
{
    if (keepImage)
    {
        // Widening before multiplying matters where size_t has 64 bits: 65536 x 65536 would wrap
        // to 0 in 32 bits.
        image.assign(static_cast<size_t>(width) * height * DeviceFormatBytes(format), 0);
    }
}

cDeviceTexture::~cDeviceTexture()
{
    Detach();
}

DeviceResult cDeviceTexture::Lock(LockedRect& lockedRect, bool readOnly)
{
    lockedRect = LockedRect{0, nullptr};
    std::lock_guard<std::mutex> guard(mutex);
    if (IsRenderTarget() || image.empty() || locked)
    {
        return DeviceResult::InvalidCall;
    }
    locked = true;
    lockedForWriting = !readOnly;
    lockedRect.pitch = GetPitch();
    lockedRect.bits = image.data();
    return DeviceResult::Ok;
}

DeviceResult cDeviceTexture::Unlock()
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!locked)
    {
        return DeviceResult::InvalidCall;
    }
    locked = false;
    // A read-only lock leaves changed as it was, so an upload still pending from earlier is kept.
    if (lockedForWriting)
    {
        changed = true;
    }
    lockedForWriting = false;
    return DeviceResult::Ok;
}

bool cDeviceTexture::IsLocked()
{
    std::lock_guard<std::mutex> guard(mutex);
    return locked;
}
