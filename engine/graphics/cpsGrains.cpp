/*
 * Keeps a pool of grains drifting inside worldBox. ResetParticles scatters live grains over the
 * slots; Update lets cpsDynamic move and age them, then wraps the positions, derives alpha from
 * the height and nudges the velocities for the next frame. Grains already alive are wrapped into a
 * changed box, not scattered again.
 */
#include "engine/graphics/cpsGrains.h"

#include "source/base/Color.h"
#include "source/base/FloatMath.h"

#include <algorithm>
#include <cmath>

namespace
{
// Beyond this many whole extents the remainder is taken at once.
constexpr int kWrapSteps = 4;
}  // namespace

cpsGrains::cpsGrains()
{
    translationOnly = true;
    SetBox(cBox::FromCorners(cVector{-300.0f, -200.0f, -300.0f}, cVector{300.0f, 200.0f, 0.0f}));
}

cpsGrains::~cpsGrains() = default;

float cpsGrains::Wrap(float value, float lo, float hi)
{
    const float extent = hi - lo;
    // Left open by the design: a flat box has nowhere to wrap to, so the grain sits on its face.
    if (!(extent > 0.0f) || !std::isfinite(extent) || !std::isfinite(value))
    {
        return lo;
    }
    // In -300 to 300 a value of 310 becomes -290; a value exactly on a bound stays where it is.
    for (int step = 0; step < kWrapSteps && value > hi; ++step)
    {
        value -= extent;
    }
    for (int step = 0; step < kWrapSteps && value < lo; ++step)
    {
        value += extent;
    }
    // Far outside, subtracting one extent at a time would not end (or not change the value).
    if (value > hi || value < lo)
    {
        // fmod keeps the sign of its first argument, so a value below lo leaves a negative
        // remainder that one extent lifts into range. In 0 to 10, -57 is -17 after the four steps,
        // leaves -7 and ends as 3.
        value = lo + std::fmod(value - lo, extent);
        if (value < lo)
        {
            value += extent;
        }
    }
    return std::clamp(value, lo, hi);
}

void cpsGrains::ResetParticles(int first, int end)
{
    first = std::max(first, 0);
    end = std::min(end, GetSlotCount());
    const cBox& box = worldBox;
    for (int i = first; i < end; ++i)
    {
        cParticle& grain = particles[i];
        cParticleMotion& motion = motions[i];
        grain = particleTemplate;
        // A seeded generator repeats the same cloud only while these draws keep their order:
        // position z, y, x, then size, frame, velocity z, y, x and spin.
        grain.position.z = random.Range(box.min.z, box.max.z);
        grain.position.y = random.Range(box.min.y, box.max.y);
        grain.position.x = random.Range(box.min.x, box.max.x);
        const float size = random.Range(8.0f, 15.0f);
        grain.width = size;
        grain.height = size;
        grain.alive = true;
        grain.color = 0xFFFFFFFF;
        grain.angle = 0.0f;
        grain.frame = int8_t(random.Index(4));
        motion.velocity.z = random.Range(-4.0f, 4.0f);
        motion.velocity.y = random.Range(-4.0f, 4.0f);
        motion.velocity.x = random.Range(-4.0f, 4.0f);
        motion.spin = random.Range(-kPi / 4.0f, kPi / 4.0f);
        NoteLive(i);
    }
    rebuild = true;
}

void cpsGrains::Update(float frameTime)
{
    if (!active)
    {
        return;
    }
    rebuild = true;
    // The move comes before the wrap, otherwise grains could end the update outside the box.
    cpsDynamic::Update(frameTime);
    const cBox& box = worldBox;
    const float height = box.max.z - box.min.z;
    cParticle* pool = particles.GetData();
    cParticleMotion* motionOf = motions.GetData();
    const int count = std::min(GetSlotCount(), GetLiveEnd());
    for (int i = 0; i < count; ++i)
    {
        cParticle& grain = pool[i];
        if (!grain.alive)
        {
            continue;
        }
        grain.position.x = Wrap(grain.position.x, box.min.x, box.max.x);
        grain.position.y = Wrap(grain.position.y, box.min.y, box.max.y);
        grain.position.z = Wrap(grain.position.z, box.min.z, box.max.z);
        // In a box from -300 to 0, z = -225 gives depth 0.25 and alpha 191. A box without height
        // gives 0, which is opaque.
        const float depth = height > 0.0f ? (grain.position.z - box.min.z) / height : 0.0f;
        const int alpha = TruncateToInt((1.0f - depth) * 255.0f);
        grain.color = SetColorAlpha(alpha, grain.color);
        cVector& velocity = motionOf[i].velocity;
        // The nudges add up from frame to frame, so a velocity can wander beyond its starting
        // range of -4 to 4.
        velocity.z += random.Range(-0.4f, 0.4f);
        velocity.y += random.Range(-0.4f, 0.4f);
        velocity.x += random.Range(-0.4f, 0.4f);
    }
}
