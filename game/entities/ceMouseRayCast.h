#pragma once
// The picking ray: turns a mouse position on the screen into a segment in the world, from
// 10 to 1000 units in front of a layer's camera, and lets the physics space find what it
// touches. It keeps its contacts and nothing collides with it, so it never pushes nor is
// pushed. Each update reports the nearest touched entity of its pick groups (all entities
// while it has none). The contacts it reads were found for the segment of the previous
// update, so the hit lags the mouse by one step. Tag "MOUSERAYCAST".
#include "engine/physics/cpLine.h"
#include "source/base/cArray.h"
#include "source/base/cMatrix.h"
#include "source/base/cVector.h"

class cGroup;
class cLayer;

class ceMouseRayCast : public cpLine
{
public:
    // Half of a 60 degree field of view.
    static constexpr float kHalfFieldOfView = 0.5235987901687622f;
    static constexpr float kNearDepth = 10.0f;
    static constexpr float kFarDepth = 1000.0f;

    ceMouseRayCast();
    // Leaves "Helpers".
    ~ceMouseRayCast() override;

    // Joins "Helpers", then the physics entity's group.
    void Init() override;
    cBody* Spawn(const cString& spawnName) override;
    // Casts through the layer's view (nothing while the layer is null or there is no screen
    // to measure), picks among the contacts, then the physics step.
    void Update(float step, float frameTime) override;
    // Drops the contacts and the hit naming gone.
    void ForgetEntity(const cBody* gone) override;

    // Not owned; the owner keeps the layer alive while it is set.
    void SetLayer(cLayer* newLayer) { layer = newLayer; }
    cLayer* GetLayer() const { return layer; }
    // In virtual screen units: x from 0 to the virtual width, y from 0 (top) to 1200.
    void SetScreenPosition(const cVector& point) { screenPosition = point; }
    const cVector& GetScreenPosition() const { return screenPosition; }
    // The group the interpreter finds or makes, once.
    void AddPickGroup(const cString& groupName);
    const cArray<cGroup*>& GetPickGroups() const { return pickGroups; }

    cPhysicsEntity* GetHit() const { return hit; }
    // The point of the stored contact with entity, copied into point; false (point untouched)
    // when the ray has no contact with it. A copy, since the next detection refills the list.
    bool GetContactPoint(const cPhysicsEntity* entity, cVector& point) const;

private:
    // False when there is no screen to measure: nothing is cast.
    bool Cast(cVector& nearPoint);
    void Pick(const cVector& nearPoint);
    bool IsPickable(const cPhysicsEntity* candidate) const;
    cPhysicsEntity* OtherSide(const cContact& contact) const;

    cLayer* layer = nullptr;
    cVector screenPosition;
    // The view last cast through and its inverse: the view changes only when the camera moves,
    // and the ray is cast every step.
    cMatrix castView;
    cMatrix cameraToWorld;
    bool cameraToWorldKnown = false;
    cBodyRef<cPhysicsEntity> hit{this};  // registered with the entity hit (cBodyRef.h)
    cArray<cGroup*> pickGroups;  // identity; the interpreter keeps one group per name
};
