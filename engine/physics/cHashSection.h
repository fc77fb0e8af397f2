#pragma once
// One cell of the spatial hash at one level: the objects living in it (by
// identity), the cell that contains it one level coarser, and the existing cells
// one level finer inside it. Found by its key (level, x, y, z); the name
// ("level:x,y,z") is made when asked, for logs and tests: a moving object makes a
// cell for every one it enters, and a name kept in each was a text formatted and
// freed for every one of them.
#include <cstdint>

#include "source/base/cArray.h"
#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cBoundedObject;

class cHashSection : public cTracked
{
public:
    cHashSection(int32_t level, int32_t x, int32_t y, int32_t z, cHashSection* parent);
    ~cHashSection();
    cHashSection(const cHashSection&) = delete;
    cHashSection& operator=(const cHashSection&) = delete;

    cString GetName() const;
    int32_t GetLevel() const { return level; }
    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    int32_t GetZ() const { return z; }
    cHashSection* GetParent() const { return parent; }
    const cArray<cHashSection*>& GetChildren() const { return children; }
    const cArray<cBoundedObject*>& GetObjects() const { return objects; }
    int GetObjectCount() const { return objects.GetCount(); }

private:
    friend class cHashSpace;

    int32_t level;
    int32_t x;
    int32_t y;
    int32_t z;
    cArray<cBoundedObject*> objects;
    cHashSection* parent;
    cArray<cHashSection*> children;
};
