#pragma once
// A named set of modules, created on demand by the interpreter (GetGroup) and
// kept in its group registry until the interpreter goes. Members are kept in
// the order they joined and are found and removed by identity, so a member is
// never renamed by joining and a renamed member is still found; finding and leaving take
// constant time, whatever the group's size. Modules join and
// leave through cModule::AddToGroup and RemoveFromGroup, which keep the
// module's own group list in step; a destroyed module leaves every group.
#include <span>

#include "source/base/cArray.h"
#include "source/base/cOrderedSet.h"
#include "source/base/cSearchable.h"

class cModule;

class cGroup : public cSearchable
{
public:
    explicit cGroup(const cString& groupName);
    ~cGroup() override;  // the members stay

    const cArray<cModule*>& GetMembers() const { return members.GetArray(); }
    int GetMemberCount() const { return members.GetCount(); }
    cModule* GetMember(int index) const { return members.Get(index); }
    bool HasMember(const cModule* module) const;
    // Appends; false when the module is a member already.
    bool AddMember(cModule* module);
    // Appends without the membership scan, for a caller that knows the module is not a member
    // (cModule::AddToGroup asks the module's own short list first): joining stays linear.
    void AppendNewMember(cModule* module) { members.Add(module); }
    // False when the module is not a member.
    bool RemoveMember(cModule* module);
    // Asks for where RemoveMember looks the module up, without waiting: a crowd leaving one by
    // one asks a few members ahead.
    void PrefetchMember(const cModule* module) const { members.PrefetchPlace(module); }
    // RemoveMember for each; given in the order they joined, they leave in one pass.
    void RemoveMembersInOrder(std::span<cModule* const> modules) { members.RemoveInOrder(modules); }
    // Forgets every member (their group lists are the caller's business).
    void ClearMembers() { members.Clear(); }

private:
    cOrderedSet<cModule> members;
};
