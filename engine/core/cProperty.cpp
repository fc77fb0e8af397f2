#include "engine/core/cProperty.h"

cProperty::cProperty(bool isString) : ownName("Property"), isString(isString) {}

cProperty::~cProperty() = default;

void cProperty::SetNameAndId(const cString& newName, int newId)
{
    ownName.Assign(newName);
    id = newId;
}

float cProperty::GetValue(int index) const
{
    if (index < 0 || index >= values.GetCount())
    {
        return 0.0f;
    }
    return values.Get(index);
}

cVector cProperty::GetVector() const
{
    return cVector{GetValue(0), GetValue(1), GetValue(2)};
}

void cProperty::SetValue(int index, float value)
{
    if (index < 0)
    {
        return;
    }
    while (values.GetCount() <= index)
    {
        values.Add(0.0f);
    }
    values.Get(index) = value;
}

void cProperty::SetVector(float x, float y, float z)
{
    while (values.GetCount() < 3)
    {
        values.Add(0.0f);
    }
    values.Get(0) = x;
    values.Get(1) = y;
    values.Get(2) = z;
}
