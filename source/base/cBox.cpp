#include "source/base/cBox.h"

void cBox::Reset()
{
    *this = cBox{};
}

cBox cBox::FromCorners(const cVector& min, const cVector& max)
{
    return {min, max};
}
