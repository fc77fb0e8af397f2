#pragma once
// The limiter on the master mix: it turns the 32-bit sum of every voice into
// 16-bit samples that never reach full scale, so a loud moment (many voices at
// once, a hive falling) is turned down instead of clipped. A frame at or below
// the threshold passes unchanged while the gain is whole; a louder one lowers
// the gain of both sides together at once (no sample overshoots), and the gain
// recovers smoothly over the release time. It keeps its gain from one call to
// the next: one limiter per output stream, on the thread that mixes.
#include <cstdint>

class cMixLimiter
{
public:
    // About -1 dBFS: the loudest sample the limiter lets out.
    static constexpr int32_t kThreshold = 29204;
    // Seconds for the gain to come back most of the way (1 - 1/e) after a peak.
    static constexpr float kReleaseSeconds = 0.25f;

    // Writes frameCount interleaved stereo frames of sum into out.
    void Apply(const int32_t* sum, int16_t* out, int32_t frameCount);
    // 1 when nothing is being turned down.
    float GetGain() const { return 1.0f - reduction; }
    void Reset() { reduction = 0.0f; }

private:
    float reduction = 0.0f;  // 1 - gain
};
