/*
 * Ties a particle system to a body: Spawn enters the holder in its group and the destructor leaves
 * it, while SetParticleSystem adds the system as a model and names the holder its owner.
 */
#include "game/entities/ceParticleHolder.h"

#include "engine/graphics/cParticleSystem.h"

ceParticleHolder::ceParticleHolder()
{
    SetTag("PARTICLEHOLDER");
}

ceParticleHolder::~ceParticleHolder()
{
    RemoveFromGroup("ParticleHolders");
}

cBody* ceParticleHolder::Spawn(const cString& spawnName)
{
    ceParticleHolder* spawned = QNEW ceParticleHolder();
    spawned->SetName(spawnName);
    spawned->AddToGroup("ParticleHolders");
    return spawned;
}

void ceParticleHolder::SetParticleSystem(cParticleSystem* system)
{
    particleSystem = system;
    if (system == nullptr)
    {
        return;
    }
    SetSaveable();
    AddModel(system);
    system->SetOwner(this);
}
