#include "source/base/cSearchableList.h"

#include <cstring>
#include <utility>

cSearchableList::~cSearchableList()
{
    delete runs;
}

int cSearchableList::FindIndex(const char* name) const
{
    if (name == nullptr)
    {
        name = "";
    }
    return FindIndexBy([name](const cString& stored) { return std::strcmp(name, stored.GetText()); });
}

cSearchable* cSearchableList::Find(const char* name) const
{
    int index = FindIndex(name);
    if (index >= 0 && index < byName.GetCount() && byName.Get(index)->name.Equals(name))
    {
        return byName.Get(index);
    }
    return nullptr;
}

cSearchable* cSearchableList::Find(const cString& name) const
{
    int index = FindIndex(name);
    return HoldsNameAt(index, name) ? byName.Get(index) : nullptr;
}

bool cSearchableList::HoldsNameAt(int index, const cString& name) const
{
    return index >= 0 && index < byName.GetCount() && byName.Get(index)->name.Equals(name);
}

// Counting up in place rather than reading the digits as a number: digit runs
// read from files may be longer than any integer ("Body99" -> "Body100", "" -> "1").
void cSearchableList::NextUniqueName(cString& name)
{
    int length = name.GetStoredLength();
    const char* text = name.GetText();
    int runStart = length;
    while (runStart > 0 && text[runStart - 1] >= '0' && text[runStart - 1] <= '9')
    {
        --runStart;
    }
    cString next(name);
    char* digits = next.GetBuffer();
    int position = length - 1;
    while (position >= runStart && digits[position] == '9')
    {
        digits[position] = '0';
        --position;
    }
    if (position >= runStart)
    {
        digits[position]++;
        name.Assign(next);
        return;
    }
    // Every digit carried (or there were none): one more digit in front of the run.
    cString grown = next.Left(runStart);
    grown.Append('1');
    grown.Append(next.GetText() + runStart);
    name.Assign(grown);
}

namespace
{
// Where a name's trailing digits begin: the part a count from it keeps.
int DigitRunStart(const cString& name)
{
    const char* text = name.GetText();
    int start = name.GetStoredLength();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
    {
        --start;
    }
    return start;
}

// Orders two digit runs of one count as the count reaches them: the shorter first, then by
// digits (a run grows only by a carry, so it never gains a leading zero).
int CompareCounted(const char* a, int aLength, const char* b, int bLength)
{
    if (aLength != bLength)
    {
        return aLength < bLength ? -1 : 1;
    }
    return std::memcmp(a, b, size_t(aLength));
}

// The name the count from start reaches just before name, when name lies after start and no
// further than last on that count; false for any other name.
bool CountedBefore(const cString& start, const cString& last, const cString& name, cString& before)
{
    const int prefix = DigitRunStart(start);
    const int width = start.GetStoredLength() - prefix;
    const int length = name.GetStoredLength() - prefix;
    const char* text = name.GetText();
    if (length < 1 || length < width || std::memcmp(text, start.GetText(), size_t(prefix)) != 0 ||
        DigitRunStart(name) != prefix || (length > width && text[prefix] == '0'))
    {
        return false;
    }
    const char* digits = text + prefix;
    if (CompareCounted(digits, length, start.GetText() + prefix, width) <= 0 ||
        CompareCounted(digits, length, last.GetText() + prefix, last.GetStoredLength() - prefix) > 0)
    {
        return false;
    }
    cString counted(name);
    char* buffer = counted.GetBuffer() + prefix;
    int position = length - 1;
    while (buffer[position] == '0')
    {
        buffer[position--] = '9';
    }
    buffer[position]--;
    // "10" counts back to "9" once the run is longer than the start's: the carry added a digit.
    const bool shorter = length > width && buffer[0] == '0';
    before.Assign(shorter ? counted.Left(prefix) + (counted.GetText() + prefix + 1) : counted);
    return true;
}
}  // namespace

void cSearchableList::ForgetName(const cString& name)
{
    if (runs == nullptr)
    {
        return;
    }
    for (cRun& run : runs->items)
    {
        cString before;
        if (run.known && CountedBefore(run.start, run.last, name, before))
        {
            run.last.Assign(before);
        }
    }
}

void cSearchableList::ForgetRuns()
{
    if (runs != nullptr)
    {
        for (cRun& run : runs->items)
        {
            run.known = false;
        }
    }
}

cString cSearchableList::FreeName(const cString& name)
{
    if (!HoldsNameAt(FindIndex(name), name))
    {
        return name;
    }
    if (runs == nullptr)
    {
        runs = QNEW cRuns;
    }
    cRun* run = nullptr;
    for (cRun& item : runs->items)
    {
        if (item.known && item.start.Equals(name))
        {
            run = &item;
        }
    }
    if (run == nullptr)
    {
        run = &runs->items[runs->next];
        runs->next = (runs->next + 1) % cRuns::kCount;
        run->start.Assign(name);
        run->last.Assign(name);
        run->known = true;
    }
    // Everything through last is taken; the count goes on from there.
    cString free(run->last);
    NextUniqueName(free);
    while (HoldsNameAt(FindIndex(free), free))
    {
        run->last.Assign(free);
        NextUniqueName(free);
    }
    return free;
}

void cSearchableList::Renumber(cString& name)
{
    name.Assign(FreeName(name));
}

void cSearchableList::Add(cSearchable* object)
{
    int index = FindIndex(object->name);
    if (HoldsNameAt(index, object->name))
    {
        Renumber(object->name);
        index = FindIndex(object->name);
    }
    byName.InsertAt(index, object);
    version++;
    if (priorityEnabled)
    {
        byPriority.Add(object);
        prioritySorted = false;
    }
}

void cSearchableList::AddNamed(cSearchable* object, const cString& name)
{
    // Assigned directly: a SetName override may re-file the object in the list it is about to join.
    object->name.Assign(name);
    Add(object);
}

void cSearchableList::RemoveFromPriorityView(cSearchable* object)
{
    if (priorityEnabled)
    {
        byPriority.RemoveValue(object);
    }
}

void cSearchableList::Remove(cSearchable* object)
{
    int index = FindIndex(object->name);
    if (index >= 0 && index < byName.GetCount() && byName.Get(index) == object)
    {
        ForgetName(object->name);
        byName.RemoveAt(index);
        version++;
    }
    else
    {
        // Mended: an object renamed while listed is out of order and escapes the
        // bisection; without this its pointer would stay behind once it is deleted.
        int stale = byName.FindLast(object);
        if (stale >= 0)
        {
            // The name it was filed under is unknown here, so no remembered count holds.
            ForgetRuns();
            byName.RemoveAt(stale);
            version++;
        }
    }
    RemoveFromPriorityView(object);
}

void cSearchableList::RemoveByName(const char* name)
{
    int index = FindIndex(name);
    if (index < 0 || index >= byName.GetCount() || !byName.Get(index)->name.Equals(name))
    {
        return;
    }
    ForgetName(byName.Get(index)->name);
    RemoveFromPriorityView(byName.Get(index));
    byName.RemoveAt(index);
    version++;
}

void cSearchableList::Clear()
{
    ForgetRuns();
    byName.SetCount(0);
    byPriority.SetCount(0);
    version++;
}

void cSearchableList::DeleteAll()
{
    // The list is emptied before any destructor runs, so an object that takes
    // itself out of its list on deletion finds nothing to remove.
    ForgetRuns();
    cInlineArray<cSearchable*, kInlineNames> doomed(std::move(byName));
    byPriority.SetCount(0);
    version++;
    for (cSearchable* object : doomed)
    {
        delete object;
    }
    doomed.SetCount(0);
    if (byName.GetCount() == 0 && !doomed.HoldsInline())
    {
        byName = std::move(doomed);  // keep the heap storage
    }
}

void cSearchableList::EnablePriorityOrder()
{
    if (priorityEnabled)
    {
        return;
    }
    priorityEnabled = true;
    for (cSearchable* object : byName)
    {
        byPriority.Add(object);
    }
    SortByPriority();
}

void cSearchableList::SortByPriority()
{
    if (!priorityEnabled)
    {
        EnablePriorityOrder();  // sorts
        return;
    }
    byPriority.SortDescending();
    prioritySorted = true;
}

cSearchable* cSearchableList::GetByPriority(int index)
{
    if (!priorityEnabled)
    {
        EnablePriorityOrder();
    }
    if (!prioritySorted)
    {
        SortByPriority();
    }
    return byPriority.Get(index);
}
