#include "game/entities/ceBugInfo.h"

#include "engine/core/cInterpreter.h"
#include "game/entities/GameNames.h"

ceBugInfo::ceBugInfo()
{
    SetTag("BUGINFO");
    SetName("BugInfo");
}

void ceBugInfo::Load(const cString& name)
{
    if (!CheckGameName(name, eGameName::kFile, "bug type", this))
    {
        return;
    }
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter != nullptr)
    {
        interpreter->RunScript(cString(kFolder) + name, this);
    }
    typeName = name;
}
