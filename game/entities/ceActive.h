#pragma once
// A sphere that steers itself: each step it turns its facing part of the way toward a
// target direction, keeps the facing within a limited climb or dive, pushes forward with a
// constant acceleration and holds its speed at or below a target speed. Its owner (the bug
// unit) sets only the target direction and speed; the rigid body integrates. A non-zero
// active mode switches the steering off and leaves a plain rigid sphere. Tag "ACTIVE";
// never spawned by itself.
#include <cstdint>

#include "engine/physics/cpSphere.h"
#include "source/base/cVector.h"

class ceActive : public cpSphere
{
public:
    static constexpr int kAcceleration = 26;
    static constexpr int kDirectionFactor = 27;
    static constexpr int kActiveMode = 28;
    static constexpr int kTargetSpeed = 29;
    static constexpr int kTargetDirection = 30;
    // A facing's z is held within this before normalising.
    static constexpr float kClimbLimit = 0.25f;

    // The ActiveMode values: 0 steers; any other leaves a plain rigid sphere under forces.
    enum eActiveMode : int32_t
    {
        kModeSteered = 0,
        kModeFree = 1,
    };

    ceActive();

    void ExecuteCommand(const cCommand& command) override;
    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // Steering (while the mode is 0 and step is not 0), then the rigid-body step.
    void Update(float step, float frameTime) override;
    // The class's command table for its tag, once: "ConnectTo" and "DisconnectFrom". Each
    // subclass registers its whole table (its rows, then these two) from its own constructor.
    virtual void RegisterCommands();

    int32_t GetActiveMode() const { return activeMode; }
    void SetActiveMode(int32_t mode) { activeMode = mode; }
    const cVector& GetTargetDirection() const { return targetDirection; }
    void SetTargetDirection(const cVector& direction) { targetDirection = direction; }
    float GetDirectionFactor() const { return directionFactor; }
    void SetDirectionFactor(float factor) { directionFactor = factor; }
    float GetTargetSpeed() const { return targetSpeed; }
    void SetTargetSpeed(float speed) { targetSpeed = speed; }
    float GetAcceleration() const { return acceleration; }
    void SetAcceleration(float value) { acceleration = value; }
    // The velocity the last step moved the position with: what the mover reports to others.
    // The body's own velocity already holds that step's thrust, which the next step's speed
    // clamp trims again, so a mover that stands still shows acceleration x step there.
    const cVector& GetMovingVelocity() const { return movingVelocity; }

protected:
    // For an owner that leaves out a step (a frozen bug): it moved with no velocity.
    void StandStill() { movingVelocity = cVector{}; }
    // A saved game's: the velocity the saved mover's last step moved it with.
    void SetMovingVelocity(const cVector& velocity) { movingVelocity = velocity; }

private:
    void Steer(float step);
    void LimitSpeed();

    int32_t activeMode = kModeSteered;
    cVector targetDirection{0.0f, 1.0f, 0.0f};
    float directionFactor = 20.0f;
    float targetSpeed = 0.0f;
    float acceleration = 500.0f;
    cVector movingVelocity;
};
