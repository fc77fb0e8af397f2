#include "source/base/cSearchableList.h"

#include <cstring>
#include <utility>

cSearchableList::~cSearchableList()
{
    delete run;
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

// A taken name counts up until it is free. The names a previous run of the same start passed
// through are still taken (nothing has left the list since), so the count resumes after them.
void cSearchableList::Renumber(cString& name)
{
    if (run == nullptr)
    {
        run = QNEW cRun;
    }
    cString start(name);
    if (run->known && run->start.Equals(start) && HoldsNameAt(FindIndex(run->last), run->last))
    {
        name.Assign(run->last);
    }
    do
    {
        NextUniqueName(name);
    } while (HoldsNameAt(FindIndex(name), name));
    run->start.Assign(start);
    run->last.Assign(name);
    run->known = true;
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
    ForgetRun();
    int index = FindIndex(object->name);
    if (index >= 0 && index < byName.GetCount() && byName.Get(index) == object)
    {
        byName.RemoveAt(index);
    }
    else
    {
        // Mended: an object renamed while listed is out of order and escapes the
        // bisection; without this its pointer would stay behind once it is deleted.
        int stale = byName.FindLast(object);
        if (stale >= 0)
        {
            byName.RemoveAt(stale);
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
    ForgetRun();
    RemoveFromPriorityView(byName.Get(index));
    byName.RemoveAt(index);
}

void cSearchableList::Clear()
{
    ForgetRun();
    byName.SetCount(0);
    byPriority.SetCount(0);
}

void cSearchableList::DeleteAll()
{
    // The list is emptied before any destructor runs, so an object that takes
    // itself out of its list on deletion finds nothing to remove.
    ForgetRun();
    cArray<cSearchable*> doomed(std::move(byName));
    byPriority.SetCount(0);
    for (cSearchable* object : doomed)
    {
        delete object;
    }
    doomed.SetCount(0);
    if (byName.GetCapacity() == 0)
    {
        byName = std::move(doomed);  // keep the storage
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
