#pragma once
// A plain body that carries one of the battle world's shared particle systems (class tag
// "PARTICLEHOLDER"), so the system is drawn with the holder's transform and found by the
// holder's name. The holder owns the system as its model. A member of "ParticleHolders" from
// its Spawn until it goes; a holder without a system draws nothing.
#include "engine/graphics/cBody.h"

class cParticleSystem;

class ceParticleHolder : public cBody
{
public:
    // Tag "PARTICLEHOLDER", no system, in no group (the world's prototype).
    ceParticleHolder();
    // Leaves "ParticleHolders"; the system goes with the models.
    ~ceParticleHolder() override;

    // A named holder in "ParticleHolders".
    cBody* Spawn(const cString& spawnName) override;

    // The holder becomes the system's owner and saveable; null leaves it empty.
    void SetParticleSystem(cParticleSystem* system);
    cParticleSystem* GetParticleSystem() const { return particleSystem; }

private:
    cParticleSystem* particleSystem = nullptr;
};
