#include "engine/core/cCurveKeys.h"

#include "engine/core/cInterpreter.h"

void RegisterCurveCommands(cModule* module, const char* addPrototype)
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr || interpreter->HasCommands(module->GetTag()))
    {
        return;
    }
    interpreter->AddCommand(module, kCurveClear, "clear");
    interpreter->AddCommand(module, kCurveAdd, addPrototype);
}
