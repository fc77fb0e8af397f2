#pragma once
// Files named objects by a hash of their name into buckets, each bucket a
// name-sorted list, so a lookup is one hash, one modulo and one bisection search
// in a short list. Buckets are made only where an object is filed. The table does
// not own its objects, except through Clear. The physics code keeps its spatial
// cells in one (1024 buckets).
#include <cstdint>

#include "source/base/cArray.h"
#include "source/base/cHashObject.h"
#include "source/base/cSearchableList.h"

class cHashTable
{
public:
    QORRIN_TRACKED_NEW

    cHashTable();  // one bucket
    ~cHashTable();  // releases the buckets; the objects stay
    cHashTable(const cHashTable&) = delete;
    cHashTable& operator=(const cHashTable&) = delete;

    // h = h * 31 + byte, over the stored bytes taken as signed 8-bit values, modulo 2^32.
    static uint32_t HashOf(const cString& name);
    static uint32_t HashOf(const char* name);

    // A name already in the table is renumbered first (cSearchableList's rule), and the object
    // is filed in the bucket of the name it ends with.
    void Insert(cHashObject* object);
    cHashObject* Find(const cString& name) const;
    cHashObject* Find(const char* name) const;
    // Takes the object out of the bucket it was filed in.
    void Remove(cHashObject* object);
    // Re-files every object under count buckets (at least 1).
    void SetBucketCount(int count);
    // Deletes every object and every bucket, leaving no bucket.
    void Clear();

    int GetBucketCount() const { return buckets.GetCount(); }
    // Null for a bucket that never received an object.
    cSearchableList* GetBucket(int index) const { return buckets.Get(index); }

private:
    int BucketIndex(uint32_t hash) const { return int(hash % uint32_t(buckets.GetCount())); }
    void DestroyBucket(int index);

    cArray<cSearchableList*> buckets;
    // Holds the objects while the bucket count changes. A plain array, not a name
    // list: re-filing must not renumber anything on the way.
    cArray<cHashObject*> gather;
};
