#pragma once
// A list of named objects kept sorted by name (unsigned bytes, as strcmp), so a
// lookup is a bisection search. Names are unique: an object whose name is taken
// is renumbered on insertion ("Body" -> "Body1", "Body09" -> "Body10"). A second
// view of the same objects by descending priority can be turned on; it is sorted
// only when asked for. The list holds pointers without owning them, except
// through DeleteAll. Module children and properties, the command and group
// registries, the resource manager's lists and hash buckets are cSearchableLists.
#include <cstdint>

#include "source/base/cArray.h"
#include "source/base/cSearchable.h"

class cSearchableList
{
public:
    QORRIN_TRACKED_NEW

    cSearchableList() = default;
    ~cSearchableList();  // frees the storage; the objects stay
    cSearchableList(const cSearchableList&) = delete;
    cSearchableList& operator=(const cSearchableList&) = delete;

    // Index of the object of that name, else where it would go (maybe the count); -1 when empty.
    int FindIndex(const char* name) const;
    int FindIndex(const cString& name) const { return FindIndex(name.GetText()); }
    // The same search for a key that is not held as one text (the interpreter's tag + "/" +
    // name): order(storedName) gives what strcmp(key, storedName) would, by its sign.
    template <typename tOrder>
    int FindIndexBy(tOrder order) const;
    cSearchable* Find(const char* name) const;
    cSearchable* Find(const cString& name) const;
    // The name Add would give an object of this name: the name itself while it is free, else
    // the first free one of the count from it (NextUniqueName on). Resumes a remembered count.
    cString FreeName(const cString& name);

    // Renumbers the object's name in place while it is taken, then inserts it in order.
    void Add(cSearchable* object);
    void AddNamed(cSearchable* object, const cString& name);
    void Remove(cSearchable* object);
    void RemoveByName(const char* name);
    void RemoveByName(const cString& name) { RemoveByName(name.GetText()); }
    // Removes every object pick(object) chooses in one pass over each view, the rest keeping
    // their order: many removals in linear time where Remove would shift the list each time.
    template <typename tPick>
    int RemoveIf(tPick pick);
    // Counts to 0; storage and the priority view's state stay.
    void Clear();
    // Deletes every object through its virtual destructor, then Clear.
    void DeleteAll();

    void EnablePriorityOrder();
    void SortByPriority();
    cSearchable* GetByPriority(int index);
    bool IsPriorityOrderEnabled() const { return priorityEnabled; }

    int GetCount() const { return byName.GetCount(); }
    cSearchable* Get(int index) const { return byName.Get(index); }
    cSearchable* operator[](int index) const { return byName.Get(index); }
    cSearchable* const* begin() const { return byName.begin(); }
    cSearchable* const* end() const { return byName.end(); }
    const cArray<cSearchable*>& GetByName() const { return byName; }
    const cArray<cSearchable*>& GetPriorityView() const { return byPriority; }
    // Moves on at every change of which objects the name view holds or of their order, so a
    // holder of indices into it knows when they are stale.
    uint32_t GetVersion() const { return version; }

    // Turns a taken name into its next number: the trailing digits count up with carry.
    static void NextUniqueName(cString& name);

private:
    bool HoldsNameAt(int index, const cString& name) const;
    void RemoveFromPriorityView(cSearchable* object);
    void Renumber(cString& name);
    // A name left the list: every remembered count that passed through it stops before it.
    void ForgetName(const cString& name);
    void ForgetRuns();

    // Most lists (a module's properties, groups and children, a hash bucket) hold a few
    // objects: those stay in the list itself, in the holder's cache lines, with no block.
    static constexpr int kInlineNames = 6;
    cInlineArray<cSearchable*, kInlineNames> byName;
    cArray<cSearchable*> byPriority;
    bool priorityEnabled = false;
    bool prioritySorted = false;
    uint32_t version = 0;
    // Counts remembered from the last few starts: every name after start in its count, through
    // last, is taken (last == start: none is known). A name leaving the list shortens the count
    // that holds it, so the next object of that name counts on from last and gets the name a
    // count from the start gives, in near-linear time for many objects of one name. Made on the
    // first renumbering: most lists never renumber, and every module holds three.
    struct cRun
    {
        bool known = false;
        cString start;
        cString last;
    };
    struct cRuns
    {
        QORRIN_TRACKED_NEW
        static constexpr int kCount = 4;
        cRun items[kCount];
        int next = 0;  // the one the next new start replaces
    };
    cRuns* runs = nullptr;
};

template <typename tPick>
int cSearchableList::RemoveIf(tPick pick)
{
    int kept = 0;
    for (int index = 0; index < byName.GetCount(); ++index)
    {
        cSearchable* object = byName.Get(index);
        if (!pick(object))
        {
            byName.Get(kept++) = object;
        }
        else
        {
            ForgetName(object->GetName());
        }
    }
    const int removed = byName.GetCount() - kept;
    byName.SetCount(kept);
    version += removed > 0 ? 1u : 0u;
    if (removed > 0 && priorityEnabled)
    {
        int keptByPriority = 0;
        for (int index = 0; index < byPriority.GetCount(); ++index)
        {
            cSearchable* object = byPriority.Get(index);
            if (!pick(object))
            {
                byPriority.Get(keptByPriority++) = object;
            }
        }
        byPriority.SetCount(keptByPriority);
    }
    return removed;
}

template <typename tOrder>
int cSearchableList::FindIndexBy(tOrder order) const
{
    int count = byName.GetCount();
    if (count == 0)
    {
        return -1;
    }
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi)
    {
        int mid = (lo + hi) / 2;
        int sign = order(byName.Get(mid)->GetName());
        if (sign > 0)
        {
            lo = mid + 1;
        }
        else if (sign == 0)
        {
            return mid;
        }
        else
        {
            hi = mid - 1;
        }
    }
    return lo;
}
