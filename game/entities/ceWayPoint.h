#pragma once
// A point of the battlefield's path graph (class tag "WAYPOINT"): bugs walk along the body's
// directed connections from one side's start gates to the other's. A scene body without
// physics, made by class tag from world files and edited by the level editor. Its one
// property says whether the path is water there.
#include "engine/graphics/cBody.h"

class ceWayPoint : public cBody
{
public:
    static constexpr int kWater = 23;

    // Tag "WAYPOINT", dry.
    ceWayPoint();

    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // Joins "Nulls" and "WayPoints".
    void Init() override;
    cBody* Spawn(const cString& spawnName) override;

    // A point of the path graph: a waypoint or a start gate (null: no). Bugs ask it of links
    // several times a step, so the short tags compare as words, without reading their text.
    static bool IsPathPoint(const cModule* module)
    {
        return module != nullptr && (module->HasShortTag(cModule::ShortTag("WAYPOINT")) ||
                                     module->HasShortTag(cModule::ShortTag("START")));
    }

    bool IsWater() const { return water; }
    // The first outgoing connection, else the first incoming one, else null.
    cBody* GetFirstLink() const;

private:
    bool water = false;
};
