#include "source/base/cSearchable.h"

cSearchable::~cSearchable() = default;

void cSearchable::SetName(const cString& newName)
{
    name.Assign(newName);
}
