/*
 * Handles the water flag, group membership and first link of a path point, leaving other
 * properties to cBody. ceStart builds on these methods, so its property ids must differ from
 * kWater.
 */
#include "game/entities/ceWayPoint.h"

ceWayPoint::ceWayPoint()
{
    SetTag("WAYPOINT");
    RegisterCommands();
    RegisterProperty("Water", kWater, 0.0f, 0);
}

void ceWayPoint::UpdateProperty(cProperty& property)
{
    if (property.GetId() == kWater)
    {
        property.SetValue(0, water ? 1.0f : 0.0f);
        return;
    }
    cBody::UpdateProperty(property);
}

void ceWayPoint::CommitProperty(cProperty& property)
{
    if (property.GetId() == kWater)
    {
        // Any nonzero value means water, so 0.5 reads back as 1.
        water = property.GetValue(0) != 0.0f;
        return;
    }
    cBody::CommitProperty(property);
}

void ceWayPoint::Init()
{
    AddToGroup("Nulls");
    AddToGroup("WayPoints");
}

cBody* ceWayPoint::Spawn(const cString& spawnName)
{
    ceWayPoint* spawned = QNEW ceWayPoint();
    spawned->SetName(spawnName);
    return spawned;
}

cBody* ceWayPoint::GetFirstLink() const
{
    cBody* link = GetConnectedTo(0);
    return link != nullptr ? link : GetConnectedFrom(0);
}
