#include "engine/graphics/cpsDynamic.h"

#include <algorithm>

cpsDynamic::cpsDynamic() = default;

cpsDynamic::~cpsDynamic()
{
    motions.Free();
}

void cpsDynamic::SetCapacity(int count)
{
    count = std::clamp(count, 0, kMaxCapacity);
    // Mended: slots new to the pool used to keep whatever the heap held as age and life, so a
    // respawned grain could die at once. A pool grown back keeps its old records.
    SetSlotCount(motions, count, motionsEverUsed);
    // The base resets the grown slots through ResetParticles, which needs the motions sized.
    cParticleSystem::SetCapacity(count);
}

void cpsDynamic::ResetParticles(int first, int end)
{
    const int last = std::min(end, motions.GetCount());
    for (int i = std::max(first, 0); i < last; ++i)
    {
        motions[i].spin = 0.0f;
        motions[i].velocity = cVector{};
    }
    cParticleSystem::ResetParticles(first, end);
}

int cpsDynamic::AddParticle(const cParticle& particle, const cParticleMotion& motion)
{
    const int slot = FindFreeSlot();
    if (slot < 0 || slot >= GetSlotCount())
    {
        return -1;
    }
    particles[slot] = particle;
    motions[slot] = motion;
    particles[slot].alive = true;
    NoteLive(slot);
    return slot;
}

void cpsDynamic::Update(float frameTime)
{
    if (!active)
    {
        return;
    }
    // Through plain pointers: every live particle of the world passes here every frame.
    cParticle* pool = particles.GetData();
    cParticleMotion* motionOf = motions.GetData();
    const int count = std::min(GetSlotCount(), GetLiveEnd());
    for (int i = 0; i < count; ++i)
    {
        cParticle& particle = pool[i];
        if (!particle.alive)
        {
            continue;
        }
        cParticleMotion& motion = motionOf[i];
        motion.age += frameTime;
        if (motion.age > motion.life && motion.life > 0.0f)
        {
            particle.alive = false;
            continue;
        }
        if (motion.spin != 0.0f)
        {
            particle.angle += motion.spin * frameTime;
        }
        if (!motion.velocity.IsZero())
        {
            particle.position += motion.velocity * frameTime;
        }
    }
    // A pool that held nothing at the last rebuild and holds nothing now has nothing to build
    // again; anything that fills or empties slots otherwise marks the system itself.
    if (count > 0 || aliveCount > 0)
    {
        rebuild = true;
    }
    cModel::Update(frameTime);
}
