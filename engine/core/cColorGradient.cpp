#include "engine/core/cColorGradient.h"

#include "engine/core/cCommand.h"

namespace
{
uint32_t Channel(uint32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}
}  // namespace

cColorGradient::cColorGradient()
{
    SetTag("COLORGRADIENT");
    SetName("ColorGradient");
    RegisterCurveCommands(this, "addcolor 0.0f FFFFFFFF");
}

void cColorGradient::ExecuteCommand(const cCommand& command)
{
    if (command.GetId() == kCurveClear)
    {
        Clear();
    }
    else if (command.GetId() == kCurveAdd)
    {
        AddColor(command.GetArg(1).GetUnsigned(), command.GetArg(0).GetFloat());
    }
}

uint32_t cColorGradient::GetColor(float position) const
{
    int before = 0;
    int after = 0;
    if (!keys.Span(position, before, after))
    {
        return 0;
    }
    if (before == after)
    {
        return keys[before].color;
    }
    const cKey& low = keys[before];
    const cKey& high = keys[after];
    float t = (position - low.position) / (high.position - low.position);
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
        float value = float(Channel(high.color, shift)) * t + float(Channel(low.color, shift)) * (1.0f - t);
        color |= (uint32_t(value) & 0xFF) << shift;
    }
    return color;
}
