#include "engine/core/cCharacteristic.h"

#include <cmath>

#include "engine/core/cInterpreter.h"

namespace
{
enum eCommand
{
    kClear = 1,
    kAddValue = 2,
};

struct cPrototype
{
    int id;
    const char* text;
};

const cPrototype kCommands[] = {
    {kClear, "clear"},
    {kAddValue, "addvalue 0.0f 0.0f"},
};
}  // namespace

cCharacteristic::cCharacteristic()
{
    SetTag("CHARACTERISTIC");
    SetName("Characteristic");
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter != nullptr && !interpreter->HasCommands(GetTag()))
    {
        for (const cPrototype& prototype : kCommands)
        {
            interpreter->AddCommand(this, prototype.id, prototype.text);
        }
    }
}

cCharacteristic::~cCharacteristic()
{
    keys.Free();
}

void cCharacteristic::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kClear:
        Clear();
        break;
    case kAddValue:
        AddValue(command.GetArg(0).GetFloat(), command.GetArg(1).GetFloat());
        break;
    default:
        break;
    }
}

int cCharacteristic::FindKey(float x) const
{
    int count = keys.GetCount();
    if (count == 0)
    {
        return -1;
    }
    int low = 0;
    int high = count - 1;
    while (low <= high)
    {
        int middle = (low + high) / 2;
        if (x > keys[middle].x)
        {
            low = middle + 1;
        }
        else if (x < keys[middle].x)
        {
            high = middle - 1;
        }
        else
        {
            return middle;
        }
    }
    return low;
}

float cCharacteristic::GetValue(float x) const
{
    int count = keys.GetCount();
    if (count == 0)
    {
        return 0.0f;
    }
    // Mended: a NaN parameter reads as below the first key.
    int i = std::isnan(x) ? 0 : FindKey(x);
    if (i >= count)
    {
        return keys[count - 1].y;
    }
    if (i <= 0)
    {
        return keys[0].y;
    }
    const cKey& before = keys[i - 1];
    const cKey& after = keys[i];
    float t = (x - before.x) / (after.x - before.x);
    return (1.0f - t) * before.y + t * after.y;
}

void cCharacteristic::AddValue(float x, float y)
{
    // Mended: a NaN parameter would break the keys' order for good.
    if (std::isnan(x))
    {
        return;
    }
    int count = keys.GetCount();
    int i = FindKey(x);
    if (i >= 0 && i < count && keys[i].x == x)
    {
        keys[i].y = y;
    }
    else if (i >= 0 && i < count)
    {
        keys.InsertAt(i, cKey{x, y});
    }
    else
    {
        keys.Add(cKey{x, y});
    }
}
