#pragma once
// A vertex or index buffer of a graphics device. Its bytes live on the processor and are the
// truth; a device uploads them where it draws. Safe to make, fill and destroy on any thread, as
// long as no other thread draws with the buffer meanwhile.
#include "engine/platform/DeviceTypes.h"
#include "engine/platform/cDeviceResource.h"

#include <mutex>
#include <vector>

class cDeviceBuffer : public cDeviceResource
{
public:
    enum class Kind
    {
        Vertex,
        Index
    };

    ~cDeviceBuffer() override;

    Kind GetKind() const { return kind; }
    uint32_t GetSize() const { return static_cast<uint32_t>(bytes.size()); }
    uint32_t GetFvf() const { return fvf; }                      // vertex buffers
    DeviceFormat GetIndexFormat() const { return indexFormat; }  // index buffers

    // size 0 locks from offset to the end. A range past the end, or a second lock, is refused.
    DeviceResult Lock(uint32_t offset, uint32_t size, void** data);
    DeviceResult Unlock();

    // For devices: f(const uint8_t* bytes, uint32_t size) under the lock when changed and unlocked.
    template <typename F>
    bool UploadIfChanged(F f)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!changed || locked)
        {
            return false;
        }
        f(static_cast<const uint8_t*>(bytes.data()), GetSize());
        changed = false;
        return true;
    }
    // For devices that read the bytes directly: f(const uint8_t*, uint32_t) under the lock.
    template <typename F>
    bool Read(F f)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (locked)
        {
            return false;
        }
        f(static_cast<const uint8_t*>(bytes.data()), GetSize());
        return true;
    }

protected:
    cDeviceBuffer(std::shared_ptr<cDeviceResourceList> list, Kind kind, uint32_t size, uint32_t fvf,
                  DeviceFormat indexFormat);

private:
    Kind kind;
    uint32_t fvf;
    DeviceFormat indexFormat;
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    bool locked = false;
    bool changed = true;
};
