#pragma once
// Dynamic particles coloured and sized along their life: a colour gradient and a size curve
// read at age / life, a fade-in from birth and a fade-out towards the end of the life. A
// particle with a base colour shows that colour instead of the gradient (still faded). The
// curves are ordinary curve modules: scripts and owners clear them and add keys. The battle
// world's smoke, sparks and glows are flows.
#include "engine/core/cCharacteristic.h"
#include "engine/core/cColorGradient.h"
#include "engine/graphics/cpsDynamic.h"

class cpsFlow : public cpsDynamic
{
public:
    // Gradient 0: 7FFFFFFF, 1: 3F404040; sizes (0, 1), (0.5, 2), (1, 4); fade-in 0.5 s,
    // fade-out 1.0 s; translation only; particle life 2 s.
    cpsFlow();
    ~cpsFlow() override;

    // Colours and sizes from the age reached at the end of the previous frame, then the
    // dynamic step.
    void Update(float frameTime) override;

    void SetFadeTimes(float fadeIn, float fadeOut);
    float GetFadeInTime() const { return fadeInTime; }
    float GetFadeOutTime() const { return fadeOutTime; }
    cColorGradient& GetColorCurve() { return colorCurve; }
    cCharacteristic& GetSizeCurve() { return sizeCurve; }

    // The colour of a particle of that base colour, age and life: the curve's colour (or the
    // base colour) with its alpha scaled by the fade factor. A life of 0 or less (never ends)
    // reads the curve at its start and never fades out.
    uint32_t ColorAt(uint32_t baseColor, float age, float life) const;

protected:
    cColorGradient colorCurve;
    cCharacteristic sizeCurve;
    float fadeOutTime = 1.0f;
    float fadeInTime = 0.5f;
};
