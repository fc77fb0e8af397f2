#pragma once
// A named engine object: modules, properties, commands, groups, language texts,
// sounds and hash-table entries are cSearchables, filed in cSearchableLists.
#include "source/base/cSortable.h"
#include "source/base/cString.h"

class cSearchable : public cSortable
{
public:
    cSearchable() = default;
    virtual ~cSearchable();

    // Does not re-sort a list that holds the object: remove it first and add it again.
    virtual void SetName(const cString& newName);
    const cString& GetName() const { return name; }

protected:
    friend class cSearchableList;  // renumbers clashing names in place

    cString name;
};
