#include "engine/core/cGroup.h"

cGroup::cGroup(const cString& groupName)
{
    name.Assign(groupName);
}

cGroup::~cGroup() = default;

bool cGroup::HasMember(const cModule* module) const
{
    return members.Contains(const_cast<cModule*>(module));
}

bool cGroup::AddMember(cModule* module)
{
    if (module == nullptr || members.Contains(module))
    {
        return false;
    }
    members.Add(module);
    return true;
}

bool cGroup::RemoveMember(cModule* module)
{
    return members.Remove(module) > 0;
}
