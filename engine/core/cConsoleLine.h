#pragma once
// One stored console line: the message as logged (no prefix) with the name,
// class tag and level of whoever logged it. The console view builds the shown
// text from these fields.
#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cConsoleLine : public cTracked
{
public:
    // Empty strings, level 0.
    void Clear();
    void Set(const cString& newText, const cString& newModuleName, const cString& newModuleTag, int newLevel);

    cString text;
    cString moduleName;
    cString moduleTag;
    int level = 0;
};
