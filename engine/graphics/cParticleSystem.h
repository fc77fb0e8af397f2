#pragma once
// Particle systems: models that hold a fixed pool of particles and draw every live one as a
// quad spanned by the system's billboard axes (right, up), textured with the whole texture or
// one cell of a square atlas. The base class stores and draws; cpsDynamic adds motion and a
// life per particle, cpsFlow colours and sizes them over their life, cpsGrains keeps drifting
// grains inside a box, cGizmos spins its particles. Particles come from effectors (emitters
// copy the system's template into free slots, fields change velocities; cParticleEffector).
// Owners set the capacity, a material and a texture, and hang the system on a body, which
// updates and draws it; the battle world turns the axes towards its camera every frame.
// The pool is sized once: rebuilding the quads allocates nothing.
#include "engine/graphics/cModel.h"
#include "engine/graphics/cParticle.h"
#include "source/base/cArray.h"
#include "source/base/cBox.h"
#include "source/base/cRandom.h"
#include "source/base/cVector.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

class cParticleSystem : public cModel
{
public:
    // Vertex numbers are 16-bit and a particle takes four.
    static constexpr int kMaxCapacity = 16384;

    // Empty pool, frame 0, one column, axes (0, 0, 1), (0, 1, 0), (1, 0, 0), the default seed,
    // and a template of an opaque white 1 x 1 particle.
    cParticleSystem();
    ~cParticleSystem() override;

    // The quads of the live particles in slot order (no depth sorting); clears the mark.
    void Rebuild() override;
    // The model's colour fade; nothing while switched off.
    void Update(float frameTime) override;
    // With translationOnly the parent's rotation is dropped and the world box follows the
    // parent's position. A system switched off is not marked for drawing.
    void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing) override;

    // The pool count (0 to kMaxCapacity); the storage never shrinks. Slots above the old count
    // are reset.
    virtual void SetCapacity(int count);
    // Empties the slots [first, end) (clamped to the pool) and marks the system.
    virtual void ResetParticles(int first, int end);

    // Where a new particle goes: the next free slot from the cursor; a pool that was full at
    // the last Rebuild overwrites in circular order. -1 for a pool without slots.
    int FindFreeSlot();

    int GetCapacity() const { return particles.GetCount(); }
    // Writable slots: any of them may be made live, so the loops over the pool look at all of
    // them again until the next Rebuild (a reference kept past that does not count).
    cArray<cParticle>& GetParticles()
    {
        liveEnd = particles.GetCount();
        return particles;
    }
    const cArray<cParticle>& GetParticles() const { return particles; }
    // Every live particle lies below this slot; the loops over the pool stop there. Rebuild
    // brings it down to the last live particle, so an idle pool costs nothing to update.
    int GetLiveEnd() const { return std::min(liveEnd, particles.GetCount()); }
    // Live particles as the last Rebuild counted them.
    int GetAliveCount() const { return aliveCount; }
    int GetFreeCursor() const { return freeCursor; }
    // What an emitter copies into a new particle.
    cParticle& GetParticleTemplate() { return particleTemplate; }

    // Both boxes.
    void SetBox(const cBox& box);
    const cBox& GetLocalBox() const { return localBox; }
    const cBox& GetWorldBox() const { return worldBox; }

    // Axes from rows 0, 1, 2 of the inverse of the camera matrix without its translation. A
    // matrix without an inverse leaves the axes as they were.
    void SetBillboardFromView(const cMatrix& camera);
    // The same axes worked out once, for every system that faces the same camera in a frame.
    struct cBillboard
    {
        cVector right;
        cVector up;
        cVector normal;
        bool valid = false;  // false for a camera matrix without an inverse
    };
    static cBillboard BillboardFromView(const cMatrix& camera);
    void SetBillboard(const cBillboard& billboard);
    // Normalised normal and up (zero ones fall back to (0, 0, 1) and (0, 1, 0)); up is made
    // perpendicular to the normal; right = up x normal.
    void SetAxes(const cVector& newNormal, const cVector& newUp);
    const cVector& GetNormal() const { return normal; }
    const cVector& GetUp() const { return up; }
    const cVector& GetRight() const { return right; }

    // Atlas: `columns` x `columns` cells numbered row by row; system frame -1 shows the whole
    // texture (and scales per-particle frames by a cell of 1). Both mark the system.
    void SetFrame(int newFrame);
    int GetFrame() const { return frame; }
    // At least one column.
    void SetColumns(int count);
    int GetColumns() const { return columns; }

    void SetTranslationOnly(bool on) { translationOnly = on; }
    bool IsTranslationOnly() const { return translationOnly; }
    cRandom& GetRandom() { return random; }

    // Switched off, a system is neither updated nor drawn.
    void SetActive(bool on) { active = on; }
    bool IsActive() const { return active; }
    // The owner's drawing mode (1 by default, 2 the alternative); kept for its owner, the
    // system itself draws the same quads in both.
    void SetDrawMode(int mode) { drawMode = mode; }
    int GetDrawMode() const { return drawMode; }

protected:
    // Sets a per-slot array to count records. Storage the array never held before holds whatever
    // the heap held, so it starts zeroed; records grown back keep theirs. everUsed is the most
    // records the array has had.
    template <typename T>
    static void SetSlotCount(cArray<T>& records, int count, int32_t& everUsed)
    {
        records.SetCount(count);
        if (count > everUsed)
        {
            std::memset(static_cast<void*>(records.GetData() + everUsed), 0, sizeof(T) * size_t(count - everUsed));
            everUsed = count;
        }
    }

    int32_t frame = 0;
    int32_t columns = 1;
    bool translationOnly = false;
    cArray<cParticle> particles;
    int32_t aliveCount = 0;
    int32_t freeCursor = 0;
    cVector normal{0.0f, 0.0f, 1.0f};
    cVector up{0.0f, 1.0f, 0.0f};
    cVector right{1.0f, 0.0f, 0.0f};
    cRandom random;
    cBox localBox;
    cBox worldBox;
    cParticle particleTemplate;
    bool active = true;
    int32_t drawMode = 1;

    // A particle was made live in this slot.
    void NoteLive(int slot) { liveEnd = std::max(liveEnd, slot + 1); }

private:
    int32_t liveEnd = 0;
    int32_t slotsEverUsed = 0;  // slots below this have been initialised once
};
