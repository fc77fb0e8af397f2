#include "engine/core/cCharacteristic.h"

#include "engine/core/cCommand.h"

cCharacteristic::cCharacteristic()
{
    SetTag("CHARACTERISTIC");
    SetName("Characteristic");
    RegisterCurveCommands(this, "addvalue 0.0f 0.0f");
}

void cCharacteristic::ExecuteCommand(const cCommand& command)
{
    if (command.GetId() == kCurveClear)
    {
        Clear();
    }
    else if (command.GetId() == kCurveAdd)
    {
        AddValue(command.GetArg(0).GetFloat(), command.GetArg(1).GetFloat());
    }
}

float cCharacteristic::GetValue(float x) const
{
    int before = 0;
    int after = 0;
    if (!keys.Span(x, before, after))
    {
        return 0.0f;
    }
    if (before == after)
    {
        return keys[before].y;
    }
    const cKey& low = keys[before];
    const cKey& high = keys[after];
    float t = (x - low.x) / (high.x - low.x);
    return (1.0f - t) * low.y + t * high.y;
}
