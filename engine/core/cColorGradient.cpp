#include "engine/core/cColorGradient.h"

#include <cmath>

#include "engine/core/cInterpreter.h"

namespace
{
enum eCommand
{
    kClear = 1,
    kAddColor = 2,
};

struct cPrototype
{
    int id;
    const char* text;
};

const cPrototype kCommands[] = {
    {kClear, "clear"},
    {kAddColor, "addcolor 0.0f FFFFFFFF"},
};

uint32_t Channel(uint32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}
}  // namespace

cColorGradient::cColorGradient()
{
    SetTag("COLORGRADIENT");
    SetName("ColorGradient");
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter != nullptr && !interpreter->HasCommands(GetTag()))
    {
        for (const cPrototype& prototype : kCommands)
        {
            interpreter->AddCommand(this, prototype.id, prototype.text);
        }
    }
}

cColorGradient::~cColorGradient()
{
    keys.Free();
}

void cColorGradient::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kClear:
        Clear();
        break;
    case kAddColor:
        AddColor(command.GetArg(1).GetUnsigned(), command.GetArg(0).GetFloat());
        break;
    default:
        break;
    }
}

int cColorGradient::FindKey(float position) const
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
        if (position > keys[middle].position)
        {
            low = middle + 1;
        }
        else if (position < keys[middle].position)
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

uint32_t cColorGradient::GetColor(float position) const
{
    int count = keys.GetCount();
    if (count == 0)
    {
        return 0;
    }
    // Mended: a NaN parameter reads as below the first key instead of interpolating garbage.
    int i = std::isnan(position) ? 0 : FindKey(position);
    if (i >= count)
    {
        return keys[count - 1].color;
    }
    if (i <= 0)
    {
        return keys[0].color;
    }
    const cKey& before = keys[i - 1];
    const cKey& after = keys[i];
    float t = (position - before.position) / (after.position - before.position);
    // Infinite key positions make t NaN; held in [0, 1] so the channels stay bytes.
    if (!(t >= 0.0f))
    {
        t = 0.0f;
    }
    else if (t > 1.0f)
    {
        t = 1.0f;
    }
    uint32_t color = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        float value = float(Channel(after.color, shift)) * t + float(Channel(before.color, shift)) * (1.0f - t);
        color |= (uint32_t(value) & 0xFF) << shift;
    }
    return color;
}

void cColorGradient::AddColor(uint32_t color, float position)
{
    // Mended: a NaN position would break the keys' order for good.
    if (std::isnan(position))
    {
        return;
    }
    int count = keys.GetCount();
    int i = FindKey(position);
    if (i >= 0 && i < count && keys[i].position == position)
    {
        keys[i].color = color;
    }
    else if (i >= 0 && i < count)
    {
        keys.InsertAt(i, cKey{position, color});
    }
    else
    {
        keys.Add(cKey{position, color});
    }
}
