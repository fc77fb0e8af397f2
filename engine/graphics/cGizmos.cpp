/*
 * Keeps an array of spin modes parallel to the particle pool; resizing and resetting touch both,
 * and each update turns modes into particle angles before the quads are rebuilt.
 */
#include "engine/graphics/cGizmos.h"

#include "source/base/FloatMath.h"

#include <algorithm>

cGizmos::cGizmos() = default;

cGizmos::~cGizmos()
{
    spinModes.Free();
}

void cGizmos::SetCapacity(int count)
{
    count = std::clamp(count, 0, kMaxCapacity);
    const int oldCount = spinModes.GetCount();
    spinModes.SetCount(count);
    // Only slots gained by growing are written; when shrinking, the loop does not run.
    for (int i = oldCount; i < count; ++i)
    {
        spinModes[i] = kSpinNone;
    }
    cParticleSystem::SetCapacity(count);
}

void cGizmos::ResetParticles(int first, int end)
{
    const int last = std::min(end, spinModes.GetCount());
    for (int i = std::max(first, 0); i < last; ++i)
    {
        spinModes[i] = kSpinNone;
    }
    cParticleSystem::ResetParticles(first, end);
}

void cGizmos::SetSpinMode(int slot, int mode)
{
    if (slot >= 0 && slot < spinModes.GetCount())
    {
        // The mode is stored unchecked; a value other than 0 or 1 leaves the angle as it is in
        // Update.
        spinModes[slot] = mode;
    }
}

int cGizmos::GetSpinMode(int slot) const
{
    return slot >= 0 && slot < spinModes.GetCount() ? spinModes[slot] : kSpinNone;
}

void cGizmos::Update(float frameTime)
{
    // An inactive system also skips the rebuild and the colour fade.
    if (!active)
    {
        return;
    }
    const int count = std::min(GetLiveEnd(), spinModes.GetCount());
    for (int i = 0; i < count; ++i)
    {
        cParticle& particle = particles[i];
        if (!particle.alive)
        {
            continue;
        }
        if (spinModes[i] == kSpinNone)
        {
            particle.angle = 0.0f;
        }
        else if (spinModes[i] == kSpinTurning)
        {
            // A frame of 0.25 s adds pi / 2, a quarter turn; the angle is not wrapped here.
            particle.angle += 2.0f * kPi * frameTime;
        }
    }
    Rebuild();
    cModel::Update(frameTime);
}
