#pragma once
// Base of every object a graphics device makes (textures, vertex and index buffers). Resources
// may be made and destroyed on any thread while the main thread draws: each one is registered in
// a list shared with its device, so whichever of the two goes first, the other learns of it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class cDeviceResource;

// Implemented by a device: told, under the list's lock, when one of its resources is destroyed.
class cDeviceResourceOwner
{
public:
    virtual void OnResourceDestroyed(cDeviceResource* resource) = 0;

protected:
    ~cDeviceResourceOwner() = default;
};

class cDeviceResourceList
{
public:
    explicit cDeviceResourceList(cDeviceResourceOwner* owner) : owner(owner) {}

    uint32_t Add(cDeviceResource* resource);
    void Remove(cDeviceResource* resource);
    // The device is going: resources left alive keep their processor copies only.
    void DetachOwner();
    size_t GetCount();
    // Runs f(resource) for every live resource under the lock.
    template <typename F>
    void ForEach(F f)
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (cDeviceResource* resource : resources)
        {
            f(resource);
        }
    }
    std::mutex& GetMutex() { return mutex; }

private:
    std::mutex mutex;
    cDeviceResourceOwner* owner;
    std::vector<cDeviceResource*> resources;
    uint32_t nextId = 1;
};

class cDeviceResource
{
public:
    virtual ~cDeviceResource();
    cDeviceResource(const cDeviceResource&) = delete;
    cDeviceResource& operator=(const cDeviceResource&) = delete;

    // A number unique within its device, for call logs.
    uint32_t GetId() const { return id; }

    // Called under the list's lock when the device is destroyed first.
    virtual void OnDeviceGone() {}

protected:
    explicit cDeviceResource(std::shared_ptr<cDeviceResourceList> list);
    // Concrete classes call this first in their destructors, so the device still sees the whole object.
    void Detach();

private:
    std::shared_ptr<cDeviceResourceList> list;
    uint32_t id = 0;
};
