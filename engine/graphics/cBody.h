#pragma once
// The scene object: a named, scriptable module with a place in space (local and world
// matrices, row vectors; rows 0-2 the X, Y, Z axes, row 3 the position; a body faces along its
// Y axis with (0, 0, -1) as up), a list of models it owns, child bodies it owns through the
// module tree, and named one-way connections to other bodies (waypoint paths and similar
// graphs). Layers drive their top-level bodies each frame with Update and UpdateTransform,
// both recursive. World entities, bones, animated objects, widgets and the battle world are
// bodies; Spawn is the class factory by which the world clones its prototypes.
// Deleting a body unlinks it from every body that referred to it, by connection or by a
// registered reference (cBodyRef.h), which its owner asks to forget it first (TellReferrers).
#include "engine/core/cModule.h"
#include "engine/graphics/cBodyRef.h"
#include "source/base/cArray.h"
#include "source/base/cMatrix.h"
#include "source/base/cVector.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class cBone;
class cModel;

class cBody : public cModule
{
public:
    // Tag "BODY", identity matrices, properties "Position" (1) and "Direction" (2).
    cBody();
    // Disconnects both ways, deletes children and models.
    ~cBody() override;

    void ExecuteCommand(const cCommand& command) override;
    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // "ConnectTo" lines in connection order, then the module's own text.
    cString Save(const cString& indent, bool recursive) override;
    bool IsBody() const final { return true; }
    // Unique and fixed for the body's life; lower means made earlier, whatever its name. The
    // order a world made its entities in, which a saved game keeps (the name order is not it).
    uint64_t GetCreationSerial() const { return creationSerial; }
    // The module as a body, or null when it is none (or null).
    static cBody* FromModule(cModule* module)
    {
        return module != nullptr && module->IsBody() ? static_cast<cBody*>(module) : nullptr;
    }
    // The body as a bone, else null: the skeleton walks ask this every frame for every part,
    // where a dynamic_cast cost a tenth of a crowded frame.
    virtual cBone* AsBone() { return nullptr; }
    virtual const cBone* AsBone() const { return nullptr; }

    // Called by a creator after construction and naming; the base does nothing.
    virtual void Init();
    virtual void SetPosition(const cVector& position);
    virtual void SetPositionXYZ(float x, float y, float z);
    // step: the simulation step physics integrates with; frameTime: the frame's real time.
    virtual void Update(float step, float frameTime);
    virtual void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing);
    // Dead and inactive; the owner removes the body once it is removable. The first kill tells
    // the parent body (OnChildKilled).
    virtual void Kill();
    // A child body was killed (it is dead already), once for each child: an owner that sweeps
    // its dead children keeps them so, instead of walking every child. The base does nothing.
    virtual void OnChildKilled(cBody* child) { (void)child; }
    // A new body of the same class with that name; the base logs and returns null.
    virtual cBody* Spawn(const cString& spawnName);
    // Turns the body to face the direction (zero: (0, 1, 0)), keeping its position.
    virtual void SetDirection(const cVector& direction);
    // The rows for a facing that is of unit length already.
    void SetFacing(const cVector& facing);
    // Drops every reference this body holds to one that is about to be deleted; the owner calls
    // it on each body that registered a reference to that one (TellReferrers) before it deletes
    // it, so every such field is a cBodyRef. The base holds none.
    virtual void ForgetEntity(const cBody* gone) { (void)gone; }
    // Every holder of a registered reference to this body forgets it (ForgetEntity), once for
    // each holder, before the owner deletes it. A holder that still names it after is logged
    // and its references are cleared, so nothing dangles. Costs what refers to this body.
    void TellReferrers();
    bool HasReferrers() const { return referrers != nullptr; }
    // The registered references naming this body (one holder may hold several).
    int CountReferrers() const;
    // Asks for the lines this body's Update reads first (its own fields and its child list's
    // storage) without waiting for them: a walk over a crowd calls it a few bodies ahead of
    // their turn. Reads only this body's own fields. A class whose Update reads far into its
    // own object asks for it with PrefetchObject.
    virtual void PrefetchUpdate() const;
    // Asks for the first lines of each child (up to eight) that Update reads; reads the child
    // list, never a child. Best called once the list's storage has arrived.
    virtual void PrefetchChildrenForUpdate() const;
    // Asks for every line of [object, object + size).
    static void PrefetchObject(const void* object, size_t size);
    // Whether Update would change nothing now and at every later call until the body is
    // woken (see Wake): false unless a class knows its own Update that well. A parent then
    // skips the child without reading it, so a crowd's hidden, idle texts cost nothing.
    virtual bool IsUpdateIdle() const { return false; }
    // Called by whatever gives a body that may be idle work for its Update: shown again,
    // killed, or given a move or a fade. Every parent asks its idle children again.
    static void Wake() { wakeEpoch.fetch_add(1, std::memory_order_relaxed); }
    static uint32_t GetWakeEpoch() { return wakeEpoch.load(std::memory_order_relaxed); }
    // Asks for the lines a walk along this body's links reads: its place and both link lists.
    void PrefetchLinks() const
    {
        __builtin_prefetch(&localMatrix.m[12]);
        __builtin_prefetch(&connectedTo);
        __builtin_prefetch(&connectedFrom);
    }

    // Models (owned).
    void AddModel(cModel* model);
    // Every occurrence goes, not deleted; the model loses its owner when that was this body.
    void RemoveModel(cModel* model);
    void DeleteModels();
    cModel* GetModel(int index) const { return models.Get(index); }
    int GetModelCount() const { return models.GetCount(); }

    // Connections (not owned). Each list holds a body at most once, in name order.
    void Connect(cBody* other, bool bothWays);
    void Disconnect(cBody* other, bool bothWays);
    void DisconnectAll();
    void DisconnectAllIncoming();
    // Null past the end.
    cBody* GetConnectedTo(int index) const;
    cBody* GetConnectedFrom(int index) const;
    int GetConnectedToCount() const { return connectedTo.GetCount(); }
    int GetConnectedFromCount() const { return connectedFrom.GetCount(); }
    bool IsConnectedTo(const cBody* other) const;

    // Placement.
    cVector GetPosition() const
    {
        SettleLocalMatrix();
        return localMatrix.GetRow(3);
    }
    cVector GetWorldPosition() const
    {
        SettleWorldMatrix();
        return worldMatrix.GetRow(3);
    }
    cVector GetDirection() const
    {
        SettleLocalMatrix();
        return localMatrix.GetRow(1);
    }
    cVector GetWorldDirection() const
    {
        SettleWorldMatrix();
        return worldMatrix.GetRow(1);
    }
    cMatrix& GetLocalMatrix()
    {
        SettleLocalMatrix();
        return localMatrix;
    }
    const cMatrix& GetLocalMatrix() const
    {
        SettleLocalMatrix();
        return localMatrix;
    }
    cMatrix& GetWorldMatrix()
    {
        SettleWorldMatrix();
        return worldMatrix;
    }
    const cMatrix& GetWorldMatrix() const
    {
        SettleWorldMatrix();
        return worldMatrix;
    }
    void SetLocalMatrix(const cMatrix& matrix)
    {
        if (localPending)
        {
            ForgetPendingLocal();
        }
        localMatrix = matrix;
    }
    // A bone leaves the matrix of its animated pose to be built when something reads it (see
    // cBone): whatever reads or changes part of localMatrix settles it first.
    void SettleLocalMatrix() const
    {
        if (localPending)
        {
            const_cast<cBody*>(this)->BuildLocalMatrix();  // bodies are never const objects
        }
    }
    // world = local x parent with the local fourth column taken as (0, 0, 0, 1), whatever it
    // holds; the rule every body and model places itself by.
    static void CombineTransform(const cMatrix& local, const cMatrix& parent, cMatrix& world);
    // A part of an animated object may be placed only when something reads it (see
    // cAnimatedObject::UpdateTransform): whatever reads its world matrix, or changes a flag the
    // placement reads, settles it first.
    void SettleWorldMatrix() const
    {
        if (worldAsks)
        {
            SettleOwedPlacement();
        }
    }
    // The placement owed to this body's world matrix is made; the base owes none.
    virtual void SettleOwedPlacement() const {}
    // The same, before a flag the placement reads (active, hidden, dead) changes: the owner
    // also forgets which meshes the placement reaches.
    virtual void OnPlacementFlagChanging() {}
    void PlacementFlagChanging()
    {
        if (worldAsks)
        {
            OnPlacementFlagChanging();
        }
    }

    // State.
    void SetActive(bool on)
    {
        if (on != active)
        {
            PlacementFlagChanging();
        }
        active = on;
    }
    bool IsActive() const { return active; }
    void SetHidden(bool on)
    {
        if (on != hidden)
        {
            PlacementFlagChanging();
        }
        if (hidden && !on)
        {
            Wake();
        }
        hidden = on;
    }
    bool IsHidden() const { return hidden; }
    bool IsVisible() const { return active && !hidden; }
    bool IsDead() const { return dead; }
    bool IsRemovable() const { return removable; }
    void SetAlwaysSolid(bool on) { alwaysSolid = on; }
    bool IsAlwaysSolid() const { return alwaysSolid; }
    // The next child that is active and not hidden (the first with restart), through the
    // module's child cursor, skipping children that are not bodies; null when this body is not
    // visible or at the end.
    cBody* NextVisibleChild(bool restart);

    // Deletes every child (their children first), then this body's models.
    void DeleteChildren();

    // Registers "ConnectTo entity" (0) and "DisconnectFrom entity" (1) for the body's class tag
    // when it has no commands yet; subclasses that set their own tag call it again.
    void RegisterCommands();
    // With exactly one model: "Material0", "Material1", ... (ids 3, 4, ...) for its subsets.
    void RegisterMaterialProperties();

protected:
    // Each model's Update, skipped as a whole while every model was idle at the last call and
    // no fade has begun anywhere since: most bodies' models never fade, and touching each of
    // them every frame cost a cache miss apiece in a crowd.
    void UpdateModels(float frameTime);
    // The children (by index, the first 32) whose update was idle at the last pass, while
    // nothing was woken since and the child list is as it was; else none.
    uint32_t KnownIdleChildren() const
    {
        return idleChildrenEpoch == GetWakeEpoch() && idleChildrenVersion == GetChildren().GetVersion()
                   ? idleChildren
                   : 0u;
    }
    bool IsKnownIdleChild(const cModule* child) const;
    // Builds the local matrix left pending and clears localPending; only a bone leaves one.
    virtual void BuildLocalMatrix() { localPending = false; }
    // Clears localPending without building: the matrix is being replaced.
    virtual void ForgetPendingLocal() { localPending = false; }
    // AddModel gave this body a model; an owner that knows its parts' models forgets that.
    virtual void OnModelAdded() {}
    // A model is about to leave this body (RemoveModel, DeleteModels): the same, while it stands.
    virtual void OnModelLeaving() {}

    // Most bodies hold one to four models: the list needs no block of its own.
    cInlineArray<cModel*, 4> models;
    cMatrix localMatrix;
    cMatrix worldMatrix;
    bool active = true;
    bool dead = false;
    bool removable = false;
    bool hidden = false;
    bool modelsIdle = false;  // with modelsIdleEpoch: see UpdateModels
    bool localPending = false;  // localMatrix is out of date until BuildLocalMatrix
    bool worldAsks = false;     // reads of worldMatrix ask SettleOwedPlacement first
    uint32_t modelsIdleEpoch = 0;
    uint32_t idleChildren = 0;  // with the wake epoch and list version: see KnownIdleChildren
    uint32_t idleChildrenEpoch = 0;
    uint32_t idleChildrenVersion = 0;
    cArray<cBody*> connectedTo;    // name order; bodies may share a name
    cArray<cBody*> connectedFrom;  // name order
    bool alwaysSolid = false;

private:
    static void InsertByName(cArray<cBody*>& list, cBody* body);
    // Called at step i of a walk over the children (the child list's storage and its count):
    // asks for lines later children will read, in the transform update or else in Update.
    inline void PrefetchChildren(cSearchable* const* children, int count, int i, bool transform) const;
    // The lines of a body (or, never read, of another module) that those walks read.
    inline void PrefetchBodyLines(const cModule* module, bool transform) const;
    static bool RemoveBody(cArray<cBody*>& list, cBody* body);
    // Clears every reference still naming this body, telling no holder.
    void DropReferrers();

    friend class cBodyLink;
    cBodyLink* referrers = nullptr;  // the newest first
    uint64_t creationSerial;

    static inline std::atomic<uint32_t> wakeEpoch{0};
    // Worlds being loaded make their entities on the job thread.
    static inline std::atomic<uint64_t> nextCreationSerial{1};
};
