#pragma once
// One light as a layer's light list holds it: the battle world's light entities keep their
// records current, the renderer reads the first eight of a layer's list every frame (a
// directional light at range 1000, a point light at range 300 with quadratic attenuation
// 0.1 / range) and never writes them.
#include "source/base/cTracked.h"
#include "source/base/cVector.h"

#include <cstdint>
#include <type_traits>

struct cLight
{
    QORRIN_TRACKED_NEW

    enum : int32_t { kNone = 0, kDirectional = 1, kPoint = 2 };

    int32_t type = kNone;
    cVector position;
    cVector direction;   // where the light travels
    float range = 0.0f;  // point lights: attenuation 0.1 / range
    uint32_t color = 0;  // ARGB
    float intensity = 0.0f;

    // The direction is stored normalised (unchanged when its length is 0).
    void SetDirectional(const cVector& lightDirection, uint32_t lightColor, float lightIntensity);
    void SetPoint(const cVector& lightPosition, float lightIntensity, float lightRange, uint32_t lightColor);
    // Directional: max(0, direction . normal x intensity); any other type: 1.
    float GetIntensity(const cVector& point, const cVector& normal) const;
};
static_assert(sizeof(cLight) == 40);
static_assert(std::is_standard_layout_v<cLight> && std::is_trivially_copyable_v<cLight>);
