#include "engine/graphics/cLight.h"

#include <algorithm>

void cLight::SetDirectional(const cVector& lightDirection, uint32_t lightColor, float lightIntensity)
{
    type = kDirectional;
    direction = Normalized(lightDirection);
    color = lightColor;
    intensity = lightIntensity;
}

void cLight::SetPoint(const cVector& lightPosition, float lightIntensity, float lightRange, uint32_t lightColor)
{
    type = kPoint;
    position = lightPosition;
    intensity = lightIntensity;
    range = lightRange;
    color = lightColor;
}

float cLight::GetIntensity(const cVector& point, const cVector& normal) const
{
    (void)point;  // a point light is not attenuated here
    if (type != kDirectional)
    {
        return 1.0f;
    }
    return std::max(0.0f, Dot(direction, normal) * intensity);
}
