/*
 * Each update runs from Cast to Pick to the line's own step. Cast unprojects the stored screen
 * position through the layer's view and lays the segment there; Pick measures from the near point
 * Cast returns and keeps the closest contact that passes the group test. The line's step follows
 * so that it sees the new segment. GetContactPoint reads the same contact list as Pick, so both
 * speak of the same detection.
 */
#include "game/entities/ceMouseRayCast.h"

#include <cmath>
#include <cstring>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "source/base/cMatrix.h"

ceMouseRayCast::ceMouseRayCast()
{
    SetTag("MOUSERAYCAST");
    collidable = true;
    keepsContacts = true;
    collidableByOthers = false;
    cBody::RegisterCommands();
}

ceMouseRayCast::~ceMouseRayCast()
{
    RemoveFromGroup(cString::Literal("Helpers"));
    pickGroups.Free();
}

void ceMouseRayCast::Init()
{
    AddToGroup("Helpers");
    cpLine::Init();
}

cBody* ceMouseRayCast::Spawn(const cString& spawnName)
{
    ceMouseRayCast* ray = QNEW ceMouseRayCast();
    ray->SetName(spawnName);
    return ray;
}

void ceMouseRayCast::AddPickGroup(const cString& groupName)
{
    // Asking twice for a group name leaves one entry, since the list is searched by name before
    // the interpreter is asked.
    for (cGroup* group : pickGroups)
    {
        if (group->GetName().Equals(groupName))
        {
            return;
        }
    }
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr)
    {
        Log("Cannot add pick group '" + groupName + "'. No interpreter.", 3);
        return;
    }
    pickGroups.Add(interpreter->GetGroup(groupName));
}

void ceMouseRayCast::Update(float step, float frameTime)
{
    // With a null layer the segment and the last hit stay as they were; ForgetEntity still clears
    // the hit if its entity goes.
    if (layer != nullptr)
    {
        cVector nearPoint;
        if (Cast(nearPoint))
        {
            Pick(nearPoint);
        }
        else
        {
            // Without a cast there is no near point to measure from, so an earlier hit is not
            // kept.
            hit = nullptr;
        }
    }
    cpLine::Update(step, frameTime);
}

bool ceMouseRayCast::Cast(cVector& nearPoint)
{
    cRenderer* renderer = cRenderer::GetRenderer();
    int width = renderer != nullptr ? renderer->GetScreenWidth() : 0;
    int height = renderer != nullptr ? renderer->GetScreenHeight() : 0;
    int virtualWidth = renderer != nullptr ? renderer->GetVirtualWidth() : 0;
    // Mended: no cast without a screen to measure; a missing or zero-sized back buffer divided
    // by zero below.
    if (width <= 0 || height <= 0 || virtualWidth <= 0)
    {
        return false;
    }
    // Compared bit for bit, so only the very view inverted before answers from it.
    const cMatrix& view = layer->GetView();
    if (!cameraToWorldKnown || std::memcmp(&castView, &view, sizeof view) != 0)
    {
        MatrixInverse(view, cameraToWorld);
        // The copy is the key for the next comparison, so it is stored together with its inverse.
        castView = view;
        cameraToWorldKnown = true;
    }
    float k = std::tan(kHalfFieldOfView);
    // The middle of the screen gives 0. On a 1600 by 1200 screen the left edge gives -0.5 * 0.577
    // * 1.333, about -0.385. Position is divided by the virtual width, the aspect comes from the
    // real size.
    float sx = (screenPosition.x / float(virtualWidth) - 0.5f) * k * float(width) / float(height);
    // Screen y grows downwards, hence the minus: the top edge gives about +0.289, the bottom about
    // -0.289.
    float sy = -(screenPosition.y / 1200.0f - 0.5f) * k;
    // The offsets above run to half of the tangent, so the factor 2 restores the full half-extent:
    // at depth 10 the top edge lies 20 * 0.289, about 5.77 units up.
    float nearScale = 2.0f * kNearDepth;
    float farScale = 2.0f * kFarDepth;
    nearPoint = TransformPoint(cVector{nearScale * sx, nearScale * sy, kNearDepth}, cameraToWorld);
    cVector farPoint = TransformPoint(cVector{farScale * sx, farScale * sy, kFarDepth}, cameraToWorld);
    SetPosition(nearPoint);
    SetEnd(farPoint);
    return true;
}

void ceMouseRayCast::Pick(const cVector& nearPoint)
{
    hit = nullptr;
    float best = 0.0f;
    for (const cContact& contact : contacts)
    {
        cPhysicsEntity* candidate = OtherSide(contact);
        if (candidate == nullptr || !IsPickable(candidate))
        {
            continue;
        }
        cVector d{contact.point.x - nearPoint.x, contact.point.y - nearPoint.y, contact.point.z - nearPoint.z};
        // Squared distances order the same way as distances, so no root is needed.
        float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        // The first accepted contact is always taken; a tie keeps the earlier one.
        if (hit == nullptr || distance < best)
        {
            hit = candidate;
            best = distance;
        }
    }
}

bool ceMouseRayCast::IsPickable(const cPhysicsEntity* candidate) const
{
    if (pickGroups.GetCount() == 0)
    {
        return true;
    }
    const cSearchableList& memberships = candidate->GetGroups();
    for (cGroup* wanted : pickGroups)
    {
        for (cSearchable* group : memberships)
        {
            // Groups are compared by pointer, and one shared group is enough.
            if (group == wanted)
            {
                return true;
            }
        }
    }
    return false;
}

cPhysicsEntity* ceMouseRayCast::OtherSide(const cContact& contact) const
{
    // Holds for contacts of this ray only: whichever side is not the ray is returned.
    return contact.a == this ? contact.b : contact.a;
}

// Mended: the hit goes with the contacts; it outlived its entity, even with a null layer.
void ceMouseRayCast::ForgetEntity(const cBody* gone)
{
    if (hit.Is(gone))
    {
        hit = nullptr;
    }
    cpLine::ForgetEntity(gone);
}

bool ceMouseRayCast::GetContactPoint(const cPhysicsEntity* entity, cVector& point) const
{
    for (const cContact& contact : contacts)
    {
        if (OtherSide(contact) == entity)
        {
            point = contact.point;
            return true;
        }
    }
    return false;
}
