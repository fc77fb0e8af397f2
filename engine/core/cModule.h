#pragma once
// The engine's scriptable object. Nearly every engine and game object (the
// application root, the interpreter, the file system, renderer, layers,
// textures, bodies, every entity) is a cModule: a name, an upper-case class tag
// under which the interpreter finds its commands, a place in one tree of
// modules (parent and name-sorted children with unique sibling names), named
// and numbered properties that scripts read and write, memberships in named
// groups, and a saveable flag. Scripts reach a module through the interpreter,
// which hands each parsed command to ExecuteCommand; Save writes the module back
// as script text in the syntax the interpreter reads. Failures are logged with
// the module's name and tag and skipped; nothing throws.
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/cCommand.h"
#include "engine/core/cProperty.h"
#include "source/base/cSearchableList.h"
#include "source/base/cString.h"

class cGroup;

class cModule : public cSearchable
{
public:
    // Named "Unnamed", tag "UNKNOWN", saveable, with the string property 0 "Name".
    cModule();
    // Deletes its properties, leaves every group, detaches from its parent, and
    // clears its children's parent field (they are not deleted).
    ~cModule() override;
    cModule(const cModule&) = delete;
    cModule& operator=(const cModule&) = delete;

    // Renames, re-filed under the parent with the sibling unique-name rule.
    void SetName(const cString& newName) override;
    // Does nothing; subclasses switch on the command's id.
    virtual void ExecuteCommand(const cCommand& command);
    // Before a property is read: copies the object's state into it (id 0: the name).
    virtual void UpdateProperty(cProperty& property);
    // After a property was written: takes its value into the object (id 0: SetName).
    virtual void CommitProperty(cProperty& property);
    // The number an "sp" line's argument gives value index of a numeric property: the base reads
    // it as any argument is read. A module with its own rule for some property says it here.
    virtual float ReadPropertyNumber(const cString& propertyName, int index, const cCommandArg& argument) const;
    // One "sp" line per unlocked property, "Name" included, in save order.
    virtual cString GetPropertiesScript();
    // The module and, when recursive, its saveable children as script text (CR LF lines).
    virtual cString Save(const cString& indent, bool recursive);
    // Whether this is a scene body: the per-frame walks over children ask this rather than
    // paying for a dynamic_cast on every child of every body each frame.
    virtual bool IsBody() const { return false; }

    // A tag of at most eight bytes as one word: code that asks a crowd's tags every step compares
    // it without reading the tag's text, which lies elsewhere in memory.
    struct sShortTag
    {
        uint64_t word = 0;
        int32_t length = 0;
    };
    // Always at compile time, so a test asked every step packs nothing while it runs.
    static consteval sShortTag ShortTag(std::string_view text) { return PackShortTag(text); }
    // The same packing for a text known only at run time.
    static constexpr sShortTag PackShortTag(std::string_view text)
    {
        sShortTag packed;
        packed.length = int32_t(text.size());
        for (size_t i = 0; i < text.size() && i < 8; ++i)
        {
            packed.word |= uint64_t(uint8_t(text[i])) << (8 * i);
        }
        return packed;
    }

    // Tree
    const cString& GetTag() const { return tag; }
    // Exact for a short tag of up to eight bytes (a longer one never matches).
    bool HasShortTag(const sShortTag& wanted) const
    {
        return wanted.length <= 8 && tag.GetStoredLength() == wanted.length && tagWord == wanted.word;
    }
    cModule* GetParent() const { return parent; }
    // The field alone; the child lists are not changed.
    void SetParent(cModule* newParent) { parent = newParent; }
    cModule* FindChild(const cString& childName) const;
    // The name a child of this name would be filed under now: the name while it is free, else
    // the first free one counting up from it.
    cString UniqueChildName(const cString& childName) { return children.FreeName(childName); }
    // This module when its name matches, else depth first through the children in name order.
    cModule* FindDescendant(const cString& searchedName);
    // Strictly below this module.
    bool IsDescendant(const cModule* module) const;
    // The same, asked of the ancestor (false for a null ancestor).
    static bool IsDescendant(const cModule* ancestor, const cModule* module);
    // The first child when restart, else the one after the last returned; null past the end.
    cModule* NextChild(bool restart);
    int GetChildCount() const { return children.GetCount(); }
    cModule* GetChild(int index) const { return static_cast<cModule*>(children.Get(index)); }
    const cSearchableList& GetChildren() const { return children; }
    // Files this module among the parent's children (may rename it) and sets the parent.
    // A module still listed under another parent leaves that list first.
    void AddToParent(cModule* newParent);
    // SetName, then AddToParent.
    void Attach(cModule* newParent, const cString& newName);
    // Removes this very child from the list and clears its parent field.
    void RemoveChild(cModule* child);
    // Removes every child pick(child) chooses in one pass and clears their parent fields.
    template <typename tPick>
    void RemoveChildrenIf(tPick pick);
    // Turns on the children's priority view (descending), sorts it, and the same below.
    void SortChildren();
    // Names from just below the ancestor down to this module (null: from the root).
    cString GetPath(const cModule* ancestor, const cString& separator) const;
    static cString GetPath(const cModule* module, const cModule* ancestor, const cString& separator);

    // Properties
    // A literal name is kept as the literal, not copied into every module.
    void RegisterProperty(cTextArg propertyName, int id, float defaultValue, int savePriority);
    void RegisterStringProperty(cTextArg propertyName, int id, const cString& defaultText, int savePriority);
    bool HasProperty(const cString& propertyName) const;
    bool HasStringProperty(const cString& propertyName) const;
    cProperty* FindProperty(const cString& propertyName) const;
    float GetProperty(const cString& propertyName, int index = 0);
    void SetProperty(const cString& propertyName, float value, int index = 0);
    // The same for a property of this module already found: sets and commits it.
    void SetProperty(cProperty& property, float value, int index);
    cString GetStringProperty(const cString& propertyName);
    void SetStringProperty(const cString& propertyName, const cString& text);
    void LockProperty(const cString& propertyName);
    const cSearchableList& GetProperties() const { return properties; }

    // Groups
    // The group of that name, joined when not yet a member; null without an interpreter.
    cGroup* AddToGroup(const cString& groupName);
    void RemoveFromGroup(const cString& groupName);
    cGroup* IsInGroup(const cString& groupName) const;
    // Every module given leaves every group it is in, as RemoveFromGroup would take it out of
    // each; given in the order they joined (a clear of modules made in order), each group is
    // swept once for all of them instead of once a module.
    static void LeaveGroupsTogether(std::span<cModule* const> leaving);
    const cSearchableList& GetGroups() const { return groups; }

    // Saving and scripting
    void SetNotSaveable() { saveable = false; }
    void SetSaveable() { saveable = true; }
    bool IsSaveable() const { return saveable; }
    // One interpreter line with this module as the context; true for "terminate".
    bool Execute(const cString& line);
    // name + ".qsc" with this module as the context.
    void RunScript(const cString& scriptName);
    // The engine log line with this module's name and tag.
    void Log(const cString& text, int level) const;
    // A text as saved lines write it: between double quotes, as it is.
    static void AppendQuoted(cString& out, const cString& text);
    static cString Quoted(const cString& text);
    // A number in the form that reads back to the very float ("%.9g"). Lines of a running state
    // only a saved game needs write through it at all times; property lines take it only under
    // cExactNumbers and keep ten decimals otherwise, so world files read as they always did.
    static cString ExactNumber(float value);

    // While one lives (main thread), property lines write every number so that it reads back to
    // the bit: a value that ten decimals do not hold (a tiny momentum, the sign of a facing's
    // near-zero part) is written in full instead. Saved games write under one, so a continued
    // battle starts from the very numbers it was saved with; world files and listings keep the
    // plain ten decimals. Entities that write a running state only a saved game needs ask it too.
    class cExactNumbers
    {
    public:
        cExactNumbers();
        ~cExactNumbers();
        cExactNumbers(const cExactNumbers&) = delete;
        cExactNumbers& operator=(const cExactNumbers&) = delete;
        static bool IsOn();

    private:
        // One count in the core library, whichever library opens a scope or asks.
        static int depth;
    };

protected:
    // A literal tag (as nearly all are) is kept as the literal.
    void SetTag(cTextArg newTag);
    // A child left this module's list (RemoveChild, RemoveChildrenIf, the child's deletion):
    // an owner that keeps children in lists of its own drops it there. The base does nothing.
    virtual void OnChildRemoved(cModule* child) { (void)child; }
    // The child list changed in any way (a child added, removed, deleted or renamed, which
    // refiles it): an owner that keeps a walk over its tree forgets it. The base does nothing.
    virtual void OnChildListChanged() {}
    // The numeric property line "sp" "name" v0 v1 ... or the string line, without line end.
    static void AppendPropertyLine(cString& out, const cProperty& property);

private:
    // Written only through SetTag, which keeps the short form beside it, in the same line.
    cString tag;
    uint64_t tagWord = 0;

    friend class cInterpreter;  // empties group lists when it goes first
    void AppendPropertyLines(cString& out, const cString& indent, bool skipName);

    // Properties are made a few to a block (6, then 12, then 16 at a time), never one block each:
    // a module registers them as it is built and keeps them all its life, so they are read and
    // freed together. A block never moves, so a property found once stays where it is.
    struct cPropertyBlock;
    cProperty* MakeProperty(bool isString);
    void DeleteProperties();

    cSearchableList children;
    cSearchableList properties;
    cPropertyBlock* propertyBlocks = nullptr;  // the newest first
    cModule* parent = nullptr;
    int32_t childCursor = 0;
    cSearchableList groups;
    bool saveable = true;
};

template <typename tPick>
void cModule::RemoveChildrenIf(tPick pick)
{
    bool removed = false;
    children.RemoveIf([&](cSearchable* object) {
        auto* child = static_cast<cModule*>(object);
        if (!pick(child))
        {
            return false;
        }
        if (child->parent == this)
        {
            child->parent = nullptr;
        }
        OnChildRemoved(child);
        removed = true;
        return true;
    });
    if (removed)
    {
        OnChildListChanged();
    }
}
