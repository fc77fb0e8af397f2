#pragma once
// A nectar drop (class tag "NECTAR"): the resource gatherer bugs carry home. It grows on a
// flower, lies on a path (its waypoint tells the bugs' branch choice where) or rides on a bug.
// A sensor sphere of radius 7 that pairs only with bugs: the first live gatherer without a load
// that touches it takes it. Shown as a spinning drop and a pulsing glow that grow in; thrown
// onto a path it flies there along an arc. Its random draws come from its own generator,
// seeded with the application's tick count.
#include "engine/physics/cpSphere.h"
#include "source/base/cRandom.h"
#include "source/base/cVector.h"

class cSprite;
class ceBug;
class ceFlower;
class ceWayPoint;

class ceNectar : public cpSphere
{
public:
    static constexpr float kPickUpRadius = 7.0f;
    static constexpr float kGrownSize = 5.0f;
    static constexpr float kJumpDuration = 2.0f;
    // How far below the path a thrown drop comes to rest.
    static constexpr float kRestDepth = 2.5f;

    // The saved game's command: a drop thrown onto a path and still in the air.
    static constexpr int kSaveJump = 2;
    static constexpr int kSaveWaypoint = 3;

    ceNectar();
    // "Save_Jump" restores the flight, "Save_Waypoint" the path it lies on; the rest goes to
    // the body.
    void ExecuteCommand(const cCommand& command) override;
    // The body's lines, then the flight of a drop in the air, after its position.
    cString Save(const cString& indent, bool recursive) override;

    // The sprites, the pick-up radius, "Nectars", the "Bugs" filter, no flower or carrier.
    void Init() override;
    // The jump's two ends, the physics position and the body: no jump.
    void SetPosition(const cVector& position) override;
    void Update(float step, float frameTime) override;
    cBody* Spawn(const cString& spawnName) override;
    // Drops the links to the flower, carrier or waypoint that is about to go.
    void ForgetEntity(const cBody* gone) override;
    // Its references are registered, so the space need only drop its contacts.
    bool ForgetsOnlyContacts() const override { return true; }

    // Grows on that flower from now (the previous flower, if any, loses it).
    void SetFlower(ceFlower* newFlower);
    // Handed to a bug that picks it up.
    void GiveToBug(ceBug* bug);
    // A saved game's: rides on the bug as it was saved, with no new pick-up.
    void RideOn(ceBug* bug);
    // Off the flower and off its carrier.
    void Release();
    // Thrown onto a dry waypoint near by (or a point on one of its segments).
    void JumpToPath();

    ceWayPoint* GetWaypoint() const { return waypoint; }
    void SetWaypoint(ceWayPoint* at);
    ceFlower* GetFlower() const { return flower; }
    ceBug* GetCarrier() const { return carrier; }
    float GetSize() const { return size; }
    bool IsJumping() const { return jumpDuration != 0.0f; }
    // Ends a running jump where the drop is now (a carrier takes over its position).
    void StopJump();
    cSprite* GetDropSprite() const { return dropSprite; }
    cSprite* GetGlowSprite() const { return glowSprite; }
    cRandom& GetRandom() { return random; }

private:
    void RegisterCommands();
    // A saved flight: its ends, its length and how far it went; a flight that does not make
    // sense is logged and dropped, the drop left where it is.
    void RestoreJump(const cVector& start, const cVector& end, float duration, float elapsed);
    void TryPickUp();
    void Grow(float dt);
    void Spin(float dt);
    void Jump(float dt);
    // Off the flower it grows on, both links cleared.
    void LeaveFlower();
    // The chosen waypoint of JumpToPath's cyclic walk, or null.
    ceWayPoint* PickLandingWaypoint();
    // (x >> 1) mod n, drawn only for n of 2 or more; 0 otherwise (none for n = 0).
    int DrawIndex(int n);

    cSprite* dropSprite = nullptr;
    cSprite* glowSprite = nullptr;
    float size = 0.0f;
    float targetSize = 0.0f;
    cVector jumpStart;
    cVector jumpEnd;
    float jumpDuration = 0.0f;
    float jumpElapsed = 0.0f;
    cRandom random;
    // Registered with the entities they name (cBodyRef.h), which tell the drop when they go.
    cBodyRef<ceFlower> flower{this};
    cBodyRef<ceBug> carrier{this};
    cBodyRef<ceWayPoint> waypoint{this};
};
