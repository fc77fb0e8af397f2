#pragma once
// A world entity that carries one renderer light (class tag "LIGHT"): the level's sun, a
// directional light the level's lighting turns through the body, and the world's two flash
// lights, point lights that a projectile hit or a dying bug flashes for a moment. The world's
// light list points at the record, so it lives exactly as long as the entity. No properties
// and no commands of its own.
#include <cstdint>

#include "engine/graphics/cBody.h"
#include "engine/graphics/cLight.h"

class ceLight : public cBody
{
public:
    // At (0, 0, -1), a white directional light of intensity 1 pointing down (+z).
    ceLight();

    cBody* Spawn(const cString& spawnName) override;
    // Runs the flash with the real time and keeps the record in step with the body; a light has
    // no models or children, so the body's update is not needed.
    void Update(float step, float frameTime) override;

    // A point light at the body's current position that fades linearly to nothing over the
    // duration and then goes off (it does not return to what it was before).
    void Flash(uint32_t color, float intensity, float range, float duration);

    cLight& GetLight() { return light; }
    const cLight& GetLight() const { return light; }
    float GetFlashTimeLeft() const { return flashTimeLeft; }

private:
    cLight light;
    float flashTimeLeft = 0.0f;
    float flashDuration = 0.0f;
    uint32_t flashColor = 0xFFFFFFFF;
    float flashIntensity = 1.0f;
    float flashRange = 300.0f;
};
