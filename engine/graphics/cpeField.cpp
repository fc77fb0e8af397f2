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
        cArray<cParticleMotion>& motions = system->GetMotions();
        const cArray<cParticle>& particles = std::as_const(*system).GetParticles();
        const int count = std::min(motions.GetCount(), system->GetLiveEnd());
        for (int i = 0; i < count; ++i)
        {
            if (!particles[i].alive)
            {
                continue;
            }
            cVector& velocity = motions[i].velocity;
            velocity += acceleration * frameTime;
            if (drag != 0.0f)
            {
                velocity.x += (wind.x - velocity.x) * drag * frameTime;
                velocity.y += (wind.y - velocity.y) * drag * frameTime;
                velocity.z += (wind.z - velocity.z) * drag * frameTime;
            }
        }
    }
}
