#pragma once
// The clickable arrow that marks a start gate in battle (class tag "GAMEGIZMO"). The world
// spawns one per gate at its begin, attaches it, sets its look every step from the gate's
// condition and the mouse (states below), and finds it with its picking ray; arrows are never
// saved. The arrow grows or shrinks towards its state's size with the frame's real time. It
// holds its gate without owning it and forgets it when the world deletes the gate; a look by
// side without a gate is side 0's.
//
//   state 0 ready, 1 highlighted, 2 switched off (not pickable), 3 gate burning,
//   4 gate waiting after a launch; any other state looks like 0.
#include <cstdint>

#include "engine/physics/cpSphere.h"

class ceStart;
class cSprite;
class cText;

class ceGameGizmo : public cpSphere
{
public:
    static constexpr float kRadius = 15.0f;

    // Tag "GAMEGIZMO", radius 1, no sprite, gate or label, size 0, state 0.
    ceGameGizmo();

    // The sprite (a model of the arrow) and the label (a child widget), target size and
    // radius 15, the groups, then the physics entity's.
    void Init() override;
    // The size animation with the frame time, then the physics entity's update.
    void Update(float step, float frameTime) override;
    cBody* Spawn(const cString& spawnName) override;
    void ForgetEntity(const cBody* gone) override;

    // The arrow's looks; any other state looks like kArrowReady.
    enum eArrowState : int32_t
    {
        kArrowReady = 0,
        kArrowHighlighted = 1,
        kArrowSwitchedOff = 2,
        kArrowBurning = 3,
        kArrowWaiting = 4,
    };

    void SetState(int32_t newState);
    // Places the arrow beyond the gate's reference point, facing the gate, tinted by its side.
    // A gate without connections is stored but leaves the arrow where it is.
    void AttachToStart(ceStart* gate);

    int32_t GetState() const { return state; }
    ceStart* GetGate() const { return gate; }
    cSprite* GetSprite() const { return sprite; }
    cText* GetLabel() const { return label; }
    float GetSize() const { return size; }
    float GetTargetSize() const { return targetSize; }

private:
    // 0 for a side-0 gate or none, else 1.
    int GetGateSide() const;
    void SetSpriteColor(uint32_t color);

    cSprite* sprite = nullptr;
    cBodyRef<ceStart> gate{this};  // registered with the gate (cBodyRef.h)
    float size = 0.0f;
    float targetSize = 0.0f;
    int32_t state = kArrowReady;
    cText* label = nullptr;
};
