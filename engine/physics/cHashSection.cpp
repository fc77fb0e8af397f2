/*
 * Holds a cell's key and parent link; cHashSpace::GetSection, which makes it, adds it to the
 * parent's children.
 */
#include "engine/physics/cHashSection.h"

cHashSection::cHashSection(int32_t level, int32_t x, int32_t y, int32_t z, cHashSection* parent)
    : level(level), x(x), y(y), z(z), parent(parent)
{
}

cString cHashSection::GetName() const
{
    return cString::Format("%d:%d,%d,%d", level, x, y, z);
}

cHashSection::~cHashSection()
{
    objects.Free();
    children.Free();
}
