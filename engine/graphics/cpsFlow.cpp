#include "engine/graphics/cpsFlow.h"

#include "source/base/Color.h"

#include <algorithm>

cpsFlow::cpsFlow()
{
    colorCurve.AddColor(0x7FFFFFFF, 0.0f);
    colorCurve.AddColor(0x3F404040, 1.0f);
    sizeCurve.AddValue(0.0f, 1.0f);
    sizeCurve.AddValue(0.5f, 2.0f);
    sizeCurve.AddValue(1.0f, 4.0f);
    translationOnly = true;
    motionTemplate.life = 2.0f;
}

cpsFlow::~cpsFlow() = default;

void cpsFlow::SetFadeTimes(float fadeIn, float fadeOut)
{
    fadeInTime = fadeIn;
    fadeOutTime = fadeOut;
}

uint32_t cpsFlow::ColorAt(uint32_t baseColor, float age, float life) const
{
    // Mended: a life of 0 or less divided by zero here and gave a NaN alpha; such a particle
    // never ends, so it keeps the look of its birth and does not fade out.
    const bool ends = life > 0.0f;
    const float t = ends ? age / life : 0.0f;
    const uint32_t color = baseColor != 0 ? baseColor : colorCurve.GetColor(t);
    const float fadeIn = fadeInTime > age ? age / fadeInTime : 1.0f;
    const float fadeOut = ends && age > life - fadeOutTime ? (life - age) / fadeOutTime : 1.0f;
    float factor = std::min(fadeIn, fadeOut);
    if (!(factor >= 0.0f))  // also NaN
    {
        factor = 0.0f;
    }
    factor = std::min(factor, 1.0f);
    return ScaleColorAlpha(color, factor);
}

void cpsFlow::Update(float frameTime)
{
    if (!active)
    {
        return;
    }
    // Through plain pointers: every live particle of the world passes here every frame.
    cParticle* pool = particles.GetData();
    const cParticleMotion* motionOf = motions.GetData();
    const int count = std::min(GetSlotCount(), GetLiveEnd());
    for (int i = 0; i < count; ++i)
    {
        cParticle& particle = pool[i];
        if (!particle.alive)
        {
            continue;
        }
        const cParticleMotion& motion = motionOf[i];
        particle.color = ColorAt(particle.baseColor, motion.age, motion.life);
        const float size = sizeCurve.GetValue(motion.life > 0.0f ? motion.age / motion.life : 0.0f);
        particle.width = size;
        particle.height = size;
    }
    cpsDynamic::Update(frameTime);
}
