/*
 * Ties each resource to a list shared with its device. Construction registers the resource and
 * Detach removes it, both under the list's mutex; once the owner is cleared, later removals notify
 * no one.
 */
#include "engine/platform/cDeviceResource.h"

#include <algorithm>

uint32_t cDeviceResourceList::Add(cDeviceResource* resource)
{
    std::lock_guard<std::mutex> guard(mutex);
    resources.push_back(resource);
    return nextId++;
}

void cDeviceResourceList::Remove(cDeviceResource* resource)
{
    std::lock_guard<std::mutex> guard(mutex);
    auto found = std::find(resources.begin(), resources.end(), resource);
    if (found == resources.end())
    {
        return;
    }
    resources.erase(found);
    if (owner)
    {
        // The mutex is still held and is not recursive, so this callback must not call the list's
        // locking methods.
        owner->OnResourceDestroyed(resource);
    }
}

void cDeviceResourceList::DetachOwner()
{
    std::lock_guard<std::mutex> guard(mutex);
    owner = nullptr;
    for (cDeviceResource* resource : resources)
    {
        resource->OnDeviceGone();
    }
}

size_t cDeviceResourceList::GetCount()
{
    std::lock_guard<std::mutex> guard(mutex);
    return resources.size();
}

cDeviceResource::cDeviceResource(std::shared_ptr<cDeviceResourceList> resourceList) : list(std::move(resourceList))
{
    id = list->Add(this);
}

cDeviceResource::~cDeviceResource()
{
    Detach();
}

void cDeviceResource::Detach()
{
    if (!list)
    {
        return;
    }
    list->Remove(this);
    // Dropping the pointer turns the base destructor's second Detach into a no-op.
    list.reset();
}
