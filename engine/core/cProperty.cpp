#include "engine/core/cProperty.h"

#include <cstring>

cProperty::cProperty(bool isString) : isString(isString)
{
    name = cString::Literal("Property");
}

cProperty::~cProperty() = default;

void cProperty::SetNameAndId(const cString& newName, int newId)
{
    name.Assign(newName);
    id = newId;
}

float cProperty::GetValue(int index) const
{
    if (index < 0 || index >= count)
    {
        return 0.0f;
    }
    return Values()[index];
}

cVector cProperty::GetVector() const
{
    return cVector{GetValue(0), GetValue(1), GetValue(2)};
}

void cProperty::GrowTo(int newCount)
{
    if (newCount <= count)
    {
        return;
    }
    if (newCount > kInlineValues && spilled.GetCount() == 0)
    {
        // Spilling: the inline values move out, the buffer holds the whole list from now on.
        spilled.SetCount(newCount);
        std::memcpy(spilled.begin(), inlineValues, sizeof(float) * size_t(count));
    }
    else if (spilled.GetCount() < newCount && spilled.GetCount() > 0)
    {
        spilled.SetCount(newCount);
    }
    float* values = Values();
    for (int index = count; index < newCount; ++index)
    {
        values[index] = 0.0f;
    }
    count = newCount;
}

void cProperty::SetValue(int index, float value)
{
    if (index < 0)
    {
        return;
    }
    GrowTo(index + 1);
    Values()[index] = value;
}

void cProperty::SetVector(float x, float y, float z)
{
    GrowTo(3);
    float* values = Values();
    values[0] = x;
    values[1] = y;
    values[2] = z;
}
