#pragma once
// The arrow the battle world keeps over a gate, found in its "GameGizmos" group; null when
// that gate has none.
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/ceStart.h"

inline ceGameGizmo* GateArrowOf(cInterpreter& interpreter, const ceStart* gate)
{
    cGroup* arrows = interpreter.GetGroup("GameGizmos");
    for (int i = 0; i < arrows->GetMemberCount(); i++)
    {
        auto* arrow = static_cast<ceGameGizmo*>(arrows->GetMember(i));
        if (arrow->GetGate() == gate)
        {
            return arrow;
        }
    }
    return nullptr;
}
