#pragma once
// A group held by its identity for per-frame code: the name is looked up once under each
// interpreter (groups live as long as their interpreter), not on every frame. Null without an
// interpreter. Main thread.
#include <cstdint>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"

class cGroupHandle
{
public:
    explicit constexpr cGroupHandle(const char* groupName) : name(groupName) {}

    cGroup* Get()
    {
        cInterpreter* interpreter = cInterpreter::Get();
        if (interpreter == nullptr)
        {
            return nullptr;
        }
        if (group == nullptr || serial != interpreter->GetSerial())
        {
            group = interpreter->GetGroup(name);
            serial = interpreter->GetSerial();
        }
        return group;
    }

    // Whether the module joined the group: its few groups compared by identity, where
    // IsInGroup would look the name up.
    bool IsJoinedBy(const cModule& module)
    {
        const cGroup* wanted = Get();
        for (const cSearchable* joined : module.GetGroups())
        {
            if (joined == wanted)
            {
                return true;
            }
        }
        return false;
    }

private:
    const char* name;
    cGroup* group = nullptr;
    uint64_t serial = 0;
};
