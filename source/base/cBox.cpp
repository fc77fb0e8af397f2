#include "source/base/cBox.h"

void cBox::Reset()
{
    *this = cBox{};
}

cBox cBox::FromCorners(const cVector& min, const cVector& max)
{
    return {min, max};
}

bool cBox::IsDisjoint(const cBox& a, const cBox& b)
{
    return a.min.x > b.max.x || b.min.x > a.max.x
        || a.min.y > b.max.y || b.min.y > a.max.y
        || a.min.z > b.max.z || b.min.z > a.max.z;
}
