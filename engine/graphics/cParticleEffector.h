#pragma once
// Effectors act on particle systems from outside: emitters (cpeEmitter, cpeSimplePointEmitter)
// create particles in their target systems, fields (cpeField) change the velocities of the
// live ones. An effector is a plain object with a list of target systems that it does not own;
// one effector may feed several systems, one system several effectors, and a system listed
// twice receives everything twice. The owner (the battle world, bugs, projectiles) calls Apply
// with the frame time, or fires bursts with EmitToAll, and keeps every listed system alive or
// removes it first. Emitters and fields act on dynamic systems (cpsDynamic) and pass over any
// other kind.
#include "source/base/cArray.h"
#include "source/base/cTracked.h"

class cParticleSystem;

class cParticleEffector
{
public:
    QORRIN_TRACKED_NEW

    cParticleEffector() = default;
    virtual ~cParticleEffector();
    cParticleEffector(const cParticleEffector&) = delete;
    cParticleEffector& operator=(const cParticleEffector&) = delete;

    // Base: nothing.
    virtual void Apply(float frameTime);
    // Appends a system that is not null; duplicates are kept.
    virtual void AddSystem(cParticleSystem* system);
    // count new particles in the system; the base makes none.
    virtual void Emit(cParticleSystem* system, int count);

    // Emit (system, count) for every target in list order.
    void EmitToAll(int count);
    void ClearSystems();
    // Every occurrence of the system leaves the list.
    void RemoveSystem(cParticleSystem* system);
    int GetSystemCount() const { return systems.GetCount(); }
    cParticleSystem* GetSystem(int index) const { return systems.Get(index); }

protected:
    cArray<cParticleSystem*> systems;
};
