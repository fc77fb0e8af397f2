#include "engine/graphics/cParticleEffector.h"

cParticleEffector::~cParticleEffector()
{
    systems.Free();
}

void cParticleEffector::Apply(float) {}

void cParticleEffector::AddSystem(cParticleSystem* system)
{
    if (system != nullptr)
    {
        systems.Add(system);
    }
}

void cParticleEffector::Emit(cParticleSystem*, int) {}

void cParticleEffector::EmitToAll(int count)
{
    for (int i = 0; i < systems.GetCount(); ++i)
    {
        Emit(systems[i], count);
    }
}

void cParticleEffector::ClearSystems()
{
    systems.SetCount(0);
}

void cParticleEffector::RemoveSystem(cParticleSystem* system)
{
    systems.RemoveValue(system);
}
