// The master mix's limiter: quiet sound passes bit for bit, a loud sum never
// reaches full scale, the gain comes back after the loud part, and how the
// stream is cut into calls changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/platform/cMixLimiter.h"
#include "engine/platform/cMixer.h"

namespace
{
// Interleaved stereo sums: a sine of the amplitude, the right side a quarter turn behind.
std::vector<int32_t> SineSums(int32_t amplitude, int32_t frameCount, float hertz)
{
    std::vector<int32_t> sums(size_t(2 * frameCount));
    for (int32_t i = 0; i < frameCount; ++i)
    {
        const float phase = 6.2831853f * hertz * float(i) / float(cMixer::kSampleRate);
        sums[size_t(2 * i)] = int32_t(float(amplitude) * std::sin(phase));
        sums[size_t(2 * i + 1)] = int32_t(float(amplitude) * std::cos(phase));
    }
    return sums;
}

std::vector<int16_t> Limit(cMixLimiter& limiter, const std::vector<int32_t>& sums)
{
    std::vector<int16_t> out(sums.size());
    limiter.Apply(sums.data(), out.data(), int32_t(sums.size() / 2));
    return out;
}

int32_t Peak(const std::vector<int16_t>& samples)
{
    int32_t peak = 0;
    for (int16_t sample : samples)
    {
        peak = std::max(peak, std::abs(int32_t(sample)));
    }
    return peak;
}
}  // namespace

TEST(MixLimiter, SoundBelowTheThresholdPassesUnchanged)
{
    cMixLimiter limiter;
    for (int32_t amplitude : {0, 1, 1000, cMixLimiter::kThreshold})
    {
        const std::vector<int32_t> sums = SineSums(amplitude, 4410, 441.0f);
        const std::vector<int16_t> out = Limit(limiter, sums);
        ASSERT_TRUE(std::equal(sums.begin(), sums.end(), out.begin())) << "amplitude " << amplitude;
        EXPECT_EQ(limiter.GetGain(), 1.0f);
    }
}

TEST(MixLimiter, ALoudSumIsTurnedDownBelowFullScaleAndRecoversAfterwards)
{
    struct Case
    {
        int32_t amplitude;  // of the loud part: up to 32 voices at full scale
        float hertz;
    };
    const Case cases[] = {{40000, 441.0f}, {32768 * 8, 97.0f}, {32768 * 32, 3001.0f}, {-32768 * 32, 50.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amplitude);
        cMixLimiter limiter;
        const std::vector<int16_t> loud = Limit(limiter, SineSums(c.amplitude, cMixer::kSampleRate, c.hertz));
        EXPECT_EQ(std::count_if(loud.begin(), loud.end(), [](int16_t s) { return s >= 32767 || s <= -32767; }), 0);
        EXPECT_LE(Peak(loud), cMixLimiter::kThreshold);
        // Turned down, not silenced: the loud part stays near the threshold.
        EXPECT_GT(Peak(std::vector<int16_t>(loud.end() - 4410, loud.end())), cMixLimiter::kThreshold * 9 / 10);
        EXPECT_LT(limiter.GetGain(), 1.0f);

        // Quiet sound afterwards comes back whole once the release has passed.
        const std::vector<int32_t> quiet = SineSums(2000, 4 * cMixer::kSampleRate, 220.0f);
        const std::vector<int16_t> after = Limit(limiter, quiet);
        EXPECT_EQ(limiter.GetGain(), 1.0f);
        const size_t lastSecond = after.size() - size_t(2 * cMixer::kSampleRate);
        EXPECT_TRUE(std::equal(quiet.begin() + std::ptrdiff_t(lastSecond), quiet.end(),
                               after.begin() + std::ptrdiff_t(lastSecond)));
        // And it rises smoothly: no frame jumps back to whole at once.
        EXPECT_LT(Peak(std::vector<int16_t>(after.begin(), after.begin() + 882)), 2000);
    }
}

TEST(MixLimiter, HowTheStreamIsCutIntoCallsChangesNoSample)
{
    std::vector<int32_t> sums = SineSums(32768 * 4, 20000, 330.0f);
    const std::vector<int32_t> quiet = SineSums(3000, 30000, 330.0f);
    sums.insert(sums.end(), quiet.begin(), quiet.end());
    cMixLimiter whole;
    const std::vector<int16_t> expected = Limit(whole, sums);

    cMixLimiter pieces;
    std::vector<int16_t> out(sums.size());
    const int32_t frameCount = int32_t(sums.size() / 2);
    int32_t piece = 1;
    for (int32_t done = 0; done < frameCount; done += piece, piece = piece * 3 % 1031 + 1)
    {
        const int32_t frames = std::min(piece, frameCount - done);
        pieces.Apply(sums.data() + 2 * done, out.data() + 2 * done, frames);
    }
    EXPECT_EQ(out, expected);
}
