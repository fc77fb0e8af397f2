/*
 * Mixes two light settings field by field into a new one, colours through LerpColor and floats
 * through Mix, and leaves both inputs unchanged.
 */
#include "game/world/cLightSetting.h"

#include "source/base/Color.h"

namespace
{
float Mix(float from, float to, float t)
{
    return from * (1.0f - t) + to * t;
}
}  // namespace

cLightSetting cLightSetting::Blend(const cLightSetting& from, const cLightSetting& to, float t)
{
    cLightSetting blended;
    blended.lightColor = LerpColor(from.lightColor, to.lightColor, t);
    blended.fogColor = LerpColor(from.fogColor, to.fogColor, t);
    blended.ambientColor = LerpColor(from.ambientColor, to.ambientColor, t);
    blended.intensity = Mix(from.intensity, to.intensity, t);
    blended.fogStart = Mix(from.fogStart, to.fogStart, t);
    // Angles mix as plain numbers, without wrapping at 360: from 350 to 10 the halfway value is
    // 180.
    blended.angleX = Mix(from.angleX, to.angleX, t);
    blended.angleY = Mix(from.angleY, to.angleY, t);
    blended.angleZ = Mix(from.angleZ, to.angleZ, t);
    return blended;
}
