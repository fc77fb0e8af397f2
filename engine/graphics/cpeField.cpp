/*
 * Apply goes through the target systems and changes nothing but the velocities of live particles:
 * first the acceleration is added, then the drag pulls towards the wind. Positions move when
 * cpsDynamic::Update integrates these velocities.
 */
#include "engine/graphics/cpeField.h"

#include "engine/graphics/cpsDynamic.h"

#include <algorithm>
#include <utility>

cpeField::~cpeField() = default;

void cpeField::SetWind(const cVector& newWind, float newDrag)
{
    wind = newWind;
    drag = newDrag;
}

void cpeField::Apply(float frameTime)
{
    for (int s = 0; s < systems.GetCount(); ++s)
    {
        auto* system = dynamic_cast<cpsDynamic*>(systems[s]);
        if (system == nullptr)
        {
            continue;  // only dynamic systems have velocities
        }
        // Through plain pointers: every live particle of the world passes here every frame.
        cArray<cParticleMotion>& motions = system->GetMotions();
        cParticleMotion* motionOf = motions.GetData();
        const cParticle* pool = std::as_const(*system).GetParticles().GetData();
        // The smaller of the two bounds keeps the index valid in both the motion array and the
        // pool.
        const int count = std::min(motions.GetCount(), system->GetLiveEnd());
        for (int i = 0; i < count; ++i)
        {
            if (!pool[i].alive)
            {
                continue;
            }
            cVector& velocity = motionOf[i].velocity;
            velocity += acceleration * frameTime;
            // With drag 0.5 and 0.05 s a velocity covers 0.025 of its gap to the wind. The product
            // has to stay at or below 1 for the velocity not to pass the wind.
            if (drag != 0.0f)
            {
                velocity.x += (wind.x - velocity.x) * drag * frameTime;
                velocity.y += (wind.y - velocity.y) * drag * frameTime;
                velocity.z += (wind.z - velocity.z) * drag * frameTime;
            }
        }
    }
}
