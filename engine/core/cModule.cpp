#include "engine/core/cModule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/cCommandArg.h"
#include "engine/core/cConsole.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/NameLookups.h"

namespace
{
const char* const kLineEnd = "\r\n";
// A physics entity's own six fit the first block; an active entity's dozen the second.
constexpr int32_t kFirstPropertyBlock = 6;
constexpr int32_t kLargestPropertyBlock = 16;
}

struct cModule::cPropertyBlock
{
    cPropertyBlock* older;
    int32_t capacity;
    int32_t used;

    // The properties follow the header in the same block.
    static size_t SlotsAt()
    {
        return (sizeof(cPropertyBlock) + alignof(cProperty) - 1) / alignof(cProperty) * alignof(cProperty);
    }
    cProperty* Slot(int32_t index)
    {
        return reinterpret_cast<cProperty*>(reinterpret_cast<unsigned char*>(this) + SlotsAt()) + index;
    }
};

cProperty* cModule::MakeProperty(bool isString)
{
    if (propertyBlocks == nullptr || propertyBlocks->used == propertyBlocks->capacity)
    {
        const int32_t capacity = propertyBlocks == nullptr
                                     ? kFirstPropertyBlock
                                     : std::min(propertyBlocks->capacity * 2, kLargestPropertyBlock);
        void* memory = MemAlloc(cPropertyBlock::SlotsAt() + size_t(capacity) * sizeof(cProperty), __FILE__, __LINE__);
        propertyBlocks = ::new (memory) cPropertyBlock{propertyBlocks, capacity, 0};
    }
    return ::new (propertyBlocks->Slot(propertyBlocks->used++)) cProperty(isString);
}

void cModule::DeleteProperties()
{
    properties.Clear();
    while (propertyBlocks != nullptr)
    {
        cPropertyBlock* block = propertyBlocks;
        propertyBlocks = block->older;
        for (int32_t i = 0; i < block->used; ++i)
        {
            block->Slot(i)->~cProperty();
        }
        MemFree(block);
    }
}

cModule::cModule() : tag(cString::Literal("UNKNOWN")), tagWord(ShortTag("UNKNOWN").word)
{
    name = cString::Literal("Unnamed");
    RegisterStringProperty("Name", 0, cString(), 0);
}

void cModule::SetTag(cTextArg newTagArg)
{
    cString literalTag;
    const cString& newTag = newTagArg.Get(literalTag);
    tag.Assign(newTag);
    tagWord = PackShortTag(std::string_view(tag.GetText(), size_t(tag.GetStoredLength()))).word;
}

cModule::~cModule()
{
    for (int index = groups.GetCount() - 1; index >= 0; --index)
    {
        auto* group = static_cast<cGroup*>(groups.Get(index));
        group->RemoveMember(this);
    }
    groups.Clear();
    // Mended: a dead module stays in no child list and no child keeps pointing at it.
    if (parent != nullptr)
    {
        parent->RemoveChild(this);
    }
    for (cSearchable* child : children)
    {
        auto* module = static_cast<cModule*>(child);
        if (module->parent == this)
        {
            module->parent = nullptr;
        }
    }
    children.Clear();
    DeleteProperties();
    if (cInterpreter* interpreter = cInterpreter::Get())
    {
        interpreter->ForgetModule(this);
    }
}

void cModule::SetName(const cString& newName)
{
    if (parent == nullptr)
    {
        name.Assign(newName);
        return;
    }
    parent->children.Remove(this);
    name.Assign(newName);
    parent->children.Add(this);
    parent->OnChildListChanged();
}

void cModule::ExecuteCommand(const cCommand&) {}

void cModule::UpdateProperty(cProperty& property)
{
    if (property.GetId() == 0)
    {
        property.SetText(name);
        return;
    }
    Log("Cannot update property '" + property.GetName() + "'. Update not implemented.", 3);
}

void cModule::CommitProperty(cProperty& property)
{
    if (property.GetId() == 0)
    {
        SetName(property.GetText());
        return;
    }
    Log("Cannot commit property '" + property.GetName() + "'. Commit not implemented.", 3);
}

// Tree

cModule* cModule::FindChild(const cString& childName) const
{
    return static_cast<cModule*>(children.Find(childName));
}

cModule* cModule::FindDescendant(const cString& searchedName)
{
    if (name.Equals(searchedName))
    {
        return this;
    }
    for (cSearchable* child : children)
    {
        if (cModule* found = static_cast<cModule*>(child)->FindDescendant(searchedName))
        {
            return found;
        }
    }
    return nullptr;
}

bool cModule::IsDescendant(const cModule* module) const
{
    const cArray<cSearchable*>& list = children.GetByName();
    for (int index = list.GetCount() - 1; index >= 0; --index)
    {
        if (list.Get(index) == module)
        {
            return true;
        }
    }
    for (cSearchable* child : children)
    {
        if (static_cast<cModule*>(child)->IsDescendant(module))
        {
            return true;
        }
    }
    return false;
}

bool cModule::IsDescendant(const cModule* ancestor, const cModule* module)
{
    return ancestor != nullptr && ancestor->IsDescendant(module);
}

cModule* cModule::NextChild(bool restart)
{
    if (restart)
    {
        childCursor = 0;
    }
    if (childCursor < 0 || childCursor >= children.GetCount())
    {
        return nullptr;
    }
    return GetChild(childCursor++);
}

void cModule::AddToParent(cModule* newParent)
{
    // Mended: joining the parent it already has changes nothing. Listed twice, the module found
    // itself under its own name and renamed itself for ever.
    if (newParent == nullptr || newParent == parent)
    {
        return;
    }
    // Mended: listed under two parents, the first would keep a pointer after this module dies.
    if (parent != nullptr && parent != newParent)
    {
        parent->RemoveChild(this);
    }
    newParent->children.Add(this);
    parent = newParent;
    newParent->OnChildListChanged();
}

void cModule::Attach(cModule* newParent, const cString& newName)
{
    SetName(newName);
    AddToParent(newParent);
}

void cModule::RemoveChild(cModule* child)
{
    if (child == nullptr)
    {
        return;
    }
    int index = children.FindIndex(child->name);
    bool listed = index >= 0 && index < children.GetCount() && children.Get(index) == child;
    // A child whose name changed behind the list's back is out of order; found by identity then.
    if (!listed && children.GetByName().FindLast(child) < 0)
    {
        return;
    }
    children.Remove(child);
    // Mended: a detached child no longer points at this module, which may be deleted next.
    if (child->parent == this)
    {
        child->parent = nullptr;
    }
    OnChildRemoved(child);
    OnChildListChanged();
}

void cModule::SortChildren()
{
    children.SortByPriority();
    for (cSearchable* child : children)
    {
        static_cast<cModule*>(child)->SortChildren();
    }
}

cString cModule::GetPath(const cModule* ancestor, const cString& separator) const
{
    cString path(name);
    const cModule* step = this;
    while (step->parent != nullptr && step->parent != ancestor)
    {
        step = step->parent;
        path = step->name + separator + path;
    }
    return path;
}

cString cModule::GetPath(const cModule* module, const cModule* ancestor, const cString& separator)
{
    return module != nullptr ? module->GetPath(ancestor, separator) : cString();
}

// Properties

void cModule::RegisterProperty(cTextArg propertyNameArg, int id, float defaultValue, int savePriority)
{
    cString literalName;
    const cString& propertyName = propertyNameArg.Get(literalName);
    if (properties.Find(propertyName) != nullptr)
    {
        Log("Cannot register property '" + propertyName + "'. Name already exists.", 3);
        return;
    }
    auto* property = MakeProperty(false);
    property->SetNameAndId(propertyName, id);
    property->SetPriority(savePriority);
    property->SetValue(0, defaultValue);
    properties.AddNamed(property, propertyName);
}

void cModule::RegisterStringProperty(cTextArg propertyNameArg, int id, const cString& defaultText, int savePriority)
{
    cString literalName;
    const cString& propertyName = propertyNameArg.Get(literalName);
    if (properties.Find(propertyName) != nullptr)
    {
        Log("Cannot register property '" + propertyName + "'. Name already exists.", 3);
        return;
    }
    auto* property = MakeProperty(true);
    property->SetNameAndId(propertyName, id);
    property->SetPriority(savePriority);
    property->SetText(defaultText);
    properties.AddNamed(property, propertyName);
}

cProperty* cModule::FindProperty(const cString& propertyName) const
{
    NameLookups::Count(eNameLookup::kProperty, propertyName);
    return static_cast<cProperty*>(properties.Find(propertyName));
}

bool cModule::HasProperty(const cString& propertyName) const
{
    return FindProperty(propertyName) != nullptr;
}

bool cModule::HasStringProperty(const cString& propertyName) const
{
    cProperty* property = FindProperty(propertyName);
    return property != nullptr && property->IsString();
}

float cModule::ReadPropertyNumber(const cString& propertyName, int index, const cCommandArg& argument) const
{
    (void)propertyName;
    (void)index;
    return argument.GetFloat();
}

float cModule::GetProperty(const cString& propertyName, int index)
{
    cProperty* property = FindProperty(propertyName);
    if (property == nullptr)
    {
        Log("Cannot get property '" + propertyName + "'. Property not found.", 2);
        return 0.0f;
    }
    if (property->GetId() >= 0)
    {
        UpdateProperty(*property);
    }
    return property->GetValue(index);
}

void cModule::SetProperty(const cString& propertyName, float value, int index)
{
    cProperty* property = FindProperty(propertyName);
    if (property == nullptr)
    {
        Log("Cannot set property '" + propertyName + "'. Property not found.", 2);
        return;
    }
    SetProperty(*property, value, index);
}

void cModule::SetProperty(cProperty& property, float value, int index)
{
    property.SetValue(index, value);
    if (property.GetId() >= 0 && !property.IsLocked())
    {
        CommitProperty(property);
    }
}

cString cModule::GetStringProperty(const cString& propertyName)
{
    cProperty* property = FindProperty(propertyName);
    if (property == nullptr || !property->IsString())
    {
        Log("Cannot get string property '" + propertyName + "'. Property not found.", 2);
        return cString();
    }
    if (property->GetId() >= 0)
    {
        UpdateProperty(*property);
    }
    return property->GetText();
}

void cModule::SetStringProperty(const cString& propertyName, const cString& text)
{
    cProperty* property = FindProperty(propertyName);
    if (property == nullptr || !property->IsString())
    {
        Log("Cannot set string property '" + propertyName + "'. Property not found.", 2);
        return;
    }
    property->SetText(text);
    if (property->GetId() >= 0 && !property->IsLocked())
    {
        CommitProperty(*property);
    }
}

void cModule::LockProperty(const cString& propertyName)
{
    cProperty* property = FindProperty(propertyName);
    if (property == nullptr)
    {
        Log("Cannot lock property '" + propertyName + "'. Property not found.", 2);
        return;
    }
    property->Lock();
}

// Groups

cGroup* cModule::AddToGroup(const cString& groupName)
{
    if (cGroup* group = IsInGroup(groupName))
    {
        return group;
    }
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr)
    {
        return nullptr;
    }
    cGroup* group = interpreter->GetGroup(groupName);
    // Not a member: IsInGroup above looked at this module's own list.
    group->AppendNewMember(this);
    groups.Add(group);
    return group;
}

void cModule::RemoveFromGroup(const cString& groupName)
{
    cGroup* group = IsInGroup(groupName);
    if (group == nullptr)
    {
        return;
    }
    group->RemoveMember(this);
    groups.Remove(group);
}

void cModule::LeaveGroupsTogether(std::span<cModule* const> leaving)
{
    // The groups met, each with its leaving members in the order given; a module met twice has
    // left already.
    std::vector<std::pair<cGroup*, std::vector<cModule*>>> leavers;
    for (cModule* module : leaving)
    {
        if (module == nullptr)
        {
            continue;
        }
        for (cSearchable* entry : module->groups)
        {
            auto* group = static_cast<cGroup*>(entry);
            auto found = std::find_if(leavers.begin(), leavers.end(),
                                      [group](const auto& leaver) { return leaver.first == group; });
            if (found == leavers.end())
            {
                found = leavers.insert(leavers.end(), {group, {}});
            }
            found->second.push_back(module);
        }
        module->groups.Clear();
    }
    for (auto& [group, members] : leavers)
    {
        group->RemoveMembersInOrder(members);
    }
}

cGroup* cModule::IsInGroup(const cString& groupName) const
{
    NameLookups::Count(eNameLookup::kGroup, groupName);
    return static_cast<cGroup*>(groups.Find(groupName));
}

// Saving and scripting

int cModule::cExactNumbers::depth = 0;

cModule::cExactNumbers::cExactNumbers()
{
    depth++;
}

cModule::cExactNumbers::~cExactNumbers()
{
    depth--;
}

bool cModule::cExactNumbers::IsOn()
{
    return depth > 0;
}

namespace
{
// A value as a script line writes it, in a form the command reader reads back as the same
// value: "%f" would write "inf" and "nan", which read as 0. An infinity is written as a
// number beyond the float range, which reads back as that infinity; NaN as the 0 it reads as.
cString ScriptNumber(float value)
{
    if (std::isinf(value))
    {
        return value > 0.0f ? "1e39" : "-1e39";
    }
    if (std::isnan(value))
    {
        value = 0.0f;
    }
    cString fixed = cString::FromFloat(value, 0, 10);
    if (!cModule::cExactNumbers::IsOn())
    {
        return fixed;
    }
    // Mended: ten decimals lose the low bits of small values, so a saved game read back other
    // momenta and lost the sign of a facing's tiny part. Such a value is written in full.
    const float readBack = cCommandArg::ReadFloat(fixed.GetText(), fixed.GetStoredLength());
    if (std::bit_cast<uint32_t>(readBack) == std::bit_cast<uint32_t>(value))
    {
        return fixed;
    }
    return cModule::ExactNumber(value);
}
}  // namespace

cString cModule::ExactNumber(float value)
{
    return cString::Format("%.9g", double(value));
}

void cModule::AppendQuoted(cString& out, const cString& text)
{
    out += '"';
    out += text;
    out += '"';
}

cString cModule::Quoted(const cString& text)
{
    cString out;
    AppendQuoted(out, text);
    return out;
}

void cModule::AppendPropertyLine(cString& out, const cProperty& property)
{
    out += "sp ";
    AppendQuoted(out, property.GetName());
    if (property.IsString())
    {
        out += ' ';
        AppendQuoted(out, property.GetText());
        return;
    }
    for (int index = 0; index < property.GetCount(); ++index)
    {
        out += ' ';
        out += ScriptNumber(property.GetValue(index));
    }
}

void cModule::AppendPropertyLines(cString& out, const cString& indent, bool skipName)
{
    // Descending save priority, starting from name order so that equal priorities keep it.
    cArray<cProperty*> order;
    for (cSearchable* entry : properties)
    {
        order.Add(static_cast<cProperty*>(entry));
    }
    order.SortDescending();
    for (cProperty* property : order)
    {
        if (property->GetId() >= 0)
        {
            UpdateProperty(*property);
        }
        if (property->IsLocked() || (skipName && property->GetName().Equals("Name")))
        {
            continue;
        }
        if (!property->IsString() && property->GetCount() == 0)
        {
            continue;
        }
        out += indent;
        AppendPropertyLine(out, *property);
        out += kLineEnd;
    }
}

cString cModule::GetPropertiesScript()
{
    cString out;
    AppendPropertyLines(out, cString(), false);
    return out;
}

cString cModule::Save(const cString& indent, bool recursive)
{
    cString out;
    if (!saveable)
    {
        return out;
    }
    AppendPropertyLines(out, indent, true);
    if (!recursive)
    {
        return out;
    }
    cString childIndent = indent + "\t";
    for (cSearchable* entry : children)
    {
        auto* child = static_cast<cModule*>(entry);
        if (child->tag.Equals("PARTICLEHOLDER") || child->tag.Equals("CAMERA") || child->IsInGroup("Helpers") ||
            !child->saveable)
        {
            continue;
        }
        out += kLineEnd;
        out += indent;
        out += "> ";
        AppendQuoted(out, child->name);
        out += kLineEnd;
        out += child->Save(childIndent, true);
        out += childIndent;
        out += '<';
        out += kLineEnd;
        out += kLineEnd;
    }
    return out;
}

bool cModule::Execute(const cString& line)
{
    cInterpreter* interpreter = cInterpreter::Get();
    return interpreter != nullptr && interpreter->Execute(this, line);
}

void cModule::RunScript(const cString& scriptName)
{
    if (cInterpreter* interpreter = cInterpreter::Get())
    {
        interpreter->RunScript(scriptName, this);
    }
}

void cModule::Log(const cString& text, int level) const
{
    ::Log(text, level, name, tag);
}
