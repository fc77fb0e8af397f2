#include "engine/core/cConsoleLine.h"

void cConsoleLine::Clear()
{
    text = "";
    moduleName = "";
    moduleTag = "";
    level = 0;
}

void cConsoleLine::Set(const cString& newText, const cString& newModuleName, const cString& newModuleTag,
                       int newLevel)
{
    text = newText;
    moduleName = newModuleName;
    moduleTag = newModuleTag;
    level = newLevel;
}
