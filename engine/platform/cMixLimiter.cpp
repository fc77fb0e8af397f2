#include "engine/platform/cMixLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/platform/cMixer.h"

namespace
{
// Per frame, the part of the gain's distance to 1 that remains.
const float kRelease = std::exp(-1.0f / (cMixLimiter::kReleaseSeconds * float(cMixer::kSampleRate)));
// Closer to 1 than this the gain is whole again, so quiet sound passes bit for bit.
constexpr float kWhole = 1.0f / 65536.0f;
}  // namespace

void cMixLimiter::Apply(const int32_t* sum, int16_t* out, int32_t frameCount)
{
    for (int32_t i = 0; i < frameCount; ++i)
    {
        const int32_t left = sum[2 * i];
        const int32_t right = sum[2 * i + 1];
        // The reduction (1 - gain) is what decays: near 1 the gain itself has too few bits to.
        if (reduction > 0.0f)
        {
            reduction *= kRelease;
            if (reduction < kWhole)
            {
                reduction = 0.0f;
            }
        }
        float gain = 1.0f - reduction;
        const int32_t peak = std::max(std::abs(left), std::abs(right));
        if (float(peak) * gain > float(kThreshold))
        {
            gain = float(kThreshold) / float(peak);
            reduction = 1.0f - gain;
        }
        if (reduction == 0.0f)
        {
            out[2 * i] = int16_t(left);
            out[2 * i + 1] = int16_t(right);
            continue;
        }
        // Toward zero: a turned-down sample never lands above the threshold.
        out[2 * i] = int16_t(std::clamp(int32_t(float(left) * gain), -kThreshold, kThreshold));
        out[2 * i + 1] = int16_t(std::clamp(int32_t(float(right) * gain), -kThreshold, kThreshold));
    }
}
