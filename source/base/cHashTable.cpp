#include "source/base/cHashTable.h"

#include <cstring>

cHashTable::cHashTable()
{
    SetBucketCount(1);
}

cHashTable::~cHashTable()
{
    for (int i = 0; i < buckets.GetCount(); ++i)
    {
        DestroyBucket(i);
    }
}

namespace
{
uint32_t HashBytes(const char* bytes, int count)
{
    uint32_t hash = 0;
    for (int i = 0; i < count; ++i)
    {
        hash = hash * 31u + uint32_t(int32_t(static_cast<signed char>(bytes[i])));
    }
    return hash;
}
}  // namespace

uint32_t cHashTable::HashOf(const cString& name)
{
    return HashBytes(name.GetText(), name.GetStoredLength());
}

uint32_t cHashTable::HashOf(const char* name)
{
    return name != nullptr ? HashBytes(name, int(std::strlen(name))) : 0;
}

void cHashTable::Insert(cHashObject* object)
{
    if (buckets.GetCount() == 0)
    {
        // Mended: after Clear there is no bucket to take the modulo of.
        SetBucketCount(1);
    }
    // Mended: a taken name is renumbered here, across the whole table, before the object is
    // filed. Renumbered inside its bucket it kept the hash of its old name and sat in that
    // name's bucket, where a lookup of its new name never looks.
    while (Find(object->GetName()) != nullptr)
    {
        cString next(object->GetName());
        cSearchableList::NextUniqueName(next);
        object->SetName(next);
    }
    int index = BucketIndex(object->GetHash());
    if (buckets.Get(index) == nullptr)
    {
        buckets.Get(index) = QNEW cSearchableList();
    }
    buckets.Get(index)->Add(object);
}

cHashObject* cHashTable::Find(const cString& name) const
{
    if (buckets.GetCount() == 0)
    {
        return nullptr;
    }
    cSearchableList* bucket = buckets.Get(BucketIndex(HashOf(name)));
    return bucket != nullptr ? static_cast<cHashObject*>(bucket->Find(name)) : nullptr;
}

cHashObject* cHashTable::Find(const char* name) const
{
    if (buckets.GetCount() == 0)
    {
        return nullptr;
    }
    cSearchableList* bucket = buckets.Get(BucketIndex(HashOf(name)));
    return bucket != nullptr ? static_cast<cHashObject*>(bucket->Find(name)) : nullptr;
}

void cHashTable::Remove(cHashObject* object)
{
    if (buckets.GetCount() == 0)
    {
        return;
    }
    cSearchableList* bucket = buckets.Get(BucketIndex(object->GetHash()));
    if (bucket != nullptr)
    {
        bucket->Remove(object);
    }
}

void cHashTable::SetBucketCount(int count)
{
    if (count < 1)
    {
        count = 1;
    }
    int oldCount = buckets.GetCount();
    if (count == oldCount)
    {
        return;
    }
    gather.SetCount(0);
    for (cSearchableList* bucket : buckets)
    {
        if (bucket != nullptr)
        {
            for (cSearchable* object : *bucket)
            {
                gather.Add(static_cast<cHashObject*>(object));
            }
        }
    }
    for (int i = count; i < oldCount; ++i)
    {
        DestroyBucket(i);
    }
    buckets.SetCount(count);
    for (int i = oldCount; i < count; ++i)
    {
        buckets.Get(i) = nullptr;
    }
    for (cSearchableList* bucket : buckets)
    {
        if (bucket != nullptr)
        {
            bucket->Clear();
        }
    }
    for (cHashObject* object : gather)
    {
        Insert(object);
    }
    gather.SetCount(0);
}

void cHashTable::DestroyBucket(int index)
{
    delete buckets.Get(index);
    buckets.Get(index) = nullptr;
}

void cHashTable::Clear()
{
    for (int i = 0; i < buckets.GetCount(); ++i)
    {
        if (buckets.Get(i) != nullptr)
        {
            buckets.Get(i)->DeleteAll();
            DestroyBucket(i);
        }
    }
    buckets.SetCount(0);
    gather.SetCount(0);
}
