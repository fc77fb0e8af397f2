#include "engine/core/cTextData.h"

cTextData::cTextData(const cString& id, const cString& shownText) : text(shownText)
{
    name.Assign(id);
}

cTextData::~cTextData() = default;
