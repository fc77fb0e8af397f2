/*
 * Hands out the processor copy of a vertex or index buffer through paired Lock and Unlock calls,
 * with flags that hold back uploads while a caller may still be writing.
 */
#include "engine/platform/cDeviceBuffer.h"

cDeviceBuffer::cDeviceBuffer(std::shared_ptr<cDeviceResourceList> list, Kind kind, uint32_t size, uint32_t fvf,
                             DeviceFormat indexFormat)
    : cDeviceResource(std::move(list)), kind(kind), fvf(fvf), indexFormat(indexFormat), bytes(size, 0)
{}

cDeviceBuffer::~cDeviceBuffer()
{
    Detach();
}

DeviceResult cDeviceBuffer::Lock(uint32_t offset, uint32_t size, void** data)
{
    if (data)
    {
        *data = nullptr;
    }
    std::lock_guard<std::mutex> guard(mutex);
    uint32_t total = GetSize();
    // Testing offset first keeps total - offset from wrapping. With 100 bytes, offset 60 and size
    // 50 are refused because 50 > 40.
    if (!data || locked || offset > total || (size != 0 && size > total - offset))
    {
        return DeviceResult::InvalidCall;
    }
    locked = true;
    *data = bytes.data() + offset;
    return DeviceResult::Ok;
}

DeviceResult cDeviceBuffer::Unlock()
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!locked)
    {
        return DeviceResult::InvalidCall;
    }
    locked = false;
    changed = true;
    return DeviceResult::Ok;
}
