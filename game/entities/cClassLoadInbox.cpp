#include "game/entities/cClassLoadInbox.h"

#include <utility>

#include "game/entities/ceBug.h"

cClassLoadInbox::~cClassLoadInbox()
{
    std::lock_guard<std::mutex> guard(lock);
    for (cEntry* entry : entries)
    {
        delete entry;
    }
    entries.Free();
}

void cClassLoadInbox::Post(ceBug* bug, const cString& className, const cString& text, bool found)
{
    cEntry* entry = QNEW cEntry{bug, className, text, found};
    std::lock_guard<std::mutex> guard(lock);
    entries.Add(entry);
}

int cClassLoadInbox::Drain()
{
    // Taken out under the lock and run without it: a class script may launch a bug, whose own
    // load posts here (it waits for the next drain), and a bug deleted meanwhile forgets its
    // entries in the taken list too.
    cArray<cEntry*> taken;
    {
        std::lock_guard<std::mutex> guard(lock);
        taken = std::move(entries);
        draining = &taken;
    }
    int ran = 0;
    for (int i = 0; i < taken.GetCount(); i++)
    {
        cEntry* entry = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock);
            entry = taken[i];
            taken[i] = nullptr;
        }
        if (entry == nullptr)
        {
            continue;
        }
        entry->bug->LoadClass(entry->className, entry->found ? &entry->text : nullptr);
        delete entry;
        ran++;
    }
    std::lock_guard<std::mutex> guard(lock);
    draining = nullptr;
    return ran;
}

void cClassLoadInbox::Forget(const ceBug* bug)
{
    std::lock_guard<std::mutex> guard(lock);
    for (int i = entries.GetCount() - 1; i >= 0; i--)
    {
        if (entries[i]->bug == bug)
        {
            delete entries[i];
            entries.RemoveAt(i);
        }
    }
    if (draining != nullptr)
    {
        for (cEntry*& entry : *draining)
        {
            if (entry != nullptr && entry->bug == bug)
            {
                delete entry;
                entry = nullptr;
            }
        }
    }
}

int cClassLoadInbox::GetWaitingCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return entries.GetCount();
}
