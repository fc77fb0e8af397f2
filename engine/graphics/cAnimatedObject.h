#pragma once
// The body that carries a loaded 3D model: a bone owning a tree of parts, themselves bones,
// some holding one skinned mesh each. The game uses one for every creature, prop, projectile
// and the loading screen's walking figure. Use it in this order: construct, LoadModel,
// LoadAnimation once per slot, then the bone controls (SetAnimation, PlayAnimation,
// SetAnimationSpeed) on the object, which recurse into every part; GetAnimation, GetLoopCount
// and GetAnimationTime follow the playback. To replace the model, Clear first: loading adds.
// The parts list refers to the parts; the body tree owns them. A transform update places every
// bone of the tree before it skins any mesh, so meshes follow the bones of the same frame.
// Loading may run on the job thread while the object is not yet shown; the device buffers it
// fills are processor copies that the device uploads when it draws.
#include "engine/graphics/cBone.h"
#include "source/base/cArray.h"
#include "source/base/cString.h"

#include <cstdint>

class cMaterial;
class cSkin;

class cAnimatedObject : public cBone
{
public:
    // Tag "ANIMATEDOBJECT", scale 1, no parts, not saveable.
    cAnimatedObject();
    // Deletes the whole tree below the object.
    ~cAnimatedObject() override;

    // Places the bones of the whole tree, then skins the meshes with them, then the object's own
    // models; nothing while the object is dead or hidden.
    // A marked update over a known skeleton of plain bones whose meshes animate for sure keeps
    // only the object's own world matrix (and its own models) current, places the bones that
    // step at once (their poses move at the next step) and keeps the meshes' choices (interval,
    // colour, subsets marked for drawing); the other bones' placement, the meshes' world
    // matrices and their bones' matrices are owed, with the steps owed then, and made from the
    // same inputs when anything reads or changes them: a part's world or bone matrix, a mesh
    // drawn or its vertices or world read, a bone's pose, tracks, flags or local matrix, the
    // steps paid, a change of the tree. The next such update drops what is owed when no mesh
    // keeps the pose it took (each takes it again), else keeps what that pose was taken at owed
    // beside its own. A crowd that nothing draws or asks places its parts once every 32 steps.
    void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing) override;
    // The bone's Update, walked as one loop over the skeleton's bones instead of a recursion
    // through the tree, each bone's lines asked for a few bones ahead: a skeleton's parts lie
    // scattered over the heap, and a crowd's update waited for them one part after another.
    // Its time is summed as animation (cFrameParts).
    // Over a skeleton whose models are idle, only the bones the object's answers come from (the
    // first that plays, and those before it) step at once; the others owe the step, which the
    // object keeps (its time and the speed given), and pay what they owe, one after the other
    // as if taken then, when anything reads or changes one of them: a transform update, a
    // control, a part's matrix, track or playback asked for, a change of the tree, or a
    // thirty-second step owed. A crowd that nothing draws walks its bones once every 32 steps
    // instead of at every step, and one drawn walks them in its transform update.
    void Update(float step, float frameTime) override;
    // The same for setting a slot's speed, which bugs do every step, just before the step's
    // walk: over a skeleton of plain bones the speed reaches the bones' tracks in that walk,
    // which reads them anyway, instead of in a walk of its own. Whatever reads or replaces
    // the tracks before it (a bone's track asked for, a playback saved or put back, a load,
    // Clear, another slot's speed, a change of the tree) settles it first.
    void SetAnimationSpeed(int slot, float speed) override;
    // Writes a speed still on its way into the bones' tracks.
    void SettleSpeed() const;
    // Asks for what the next Update reads first, in two stages, the second reading only lines
    // the first asked for: 0 the object's own step fields, 1 its played track and the fields
    // and played tracks of the bones that stepped at once at the last step (those the answers
    // come from), as that step noted them. The owner of a crowd calls them some way ahead of
    // the object's update; nothing changes.
    void PrefetchStep(int stage) const;
    // The bone's answers (the played slot's time or loops of the first bone, parent first,
    // whose played slot has keys), asked by bugs every step: over a known walk of plain bones
    // they run down the walk, which lists them in that order, instead of recursing through the
    // tree (asked through a cBone they recurse, with the same answer). A step over idle models
    // keeps them, while the bones it stepped are in reach, until a bone is changed.
    float GetAnimationTime() const;
    int GetLoopCount() const;
    bool IsAnimatedObject() const final { return true; }

    // "Models/" + name: the text form ".q3dt" when it exists (compiled to ".q3d" and deleted),
    // else the compiled form. Positions are scaled, white vertices tinted with the colour.
    void LoadModel(float newScale, uint32_t colour, const cString& name);
    // "Models/" + name (".qant" text, compiled to ".qan", else ".qan") into one slot of every
    // part; key times are divided by the divisor and positions scaled by the model's scale.
    // A load replaces what the slot held.
    void LoadAnimation(int slot, bool loop, float timeDivisor, const cString& name);

    // The first part of that name in file order, else null.
    cBone* FindPart(const cString& name) const;
    // A new value, unique across every object, whenever the parts may have changed (made,
    // LoadModel, Clear): a part found under a stamp is current while the stamp stays.
    uint64_t GetPartsStamp() const { return partsStamp; }
    int GetPartCount() const { return parts.GetCount(); }
    cBone* GetPart(int index) const { return parts[index]; }
    // The part's mesh (its first model when that is a skin), else null.
    static cSkin* GetMesh(const cBone* part);
    float GetScale() const { return scale; }

    // The playback of the whole tree, the object first and then its parts in file order, as one
    // line of blank-separated words for a saved game, and back. Floats go as the eight hex digits
    // of their bits, so a continued object plays on exactly; a part that plays as the one before
    // it is written "~". Set gives false, and changes nothing, for a text that does not fit this
    // tree (another model, other parts) or is damaged.
    cString GetPlaybackState() const;
    bool SetPlaybackState(const cString& text);

    // Not saveable, the tree deleted, no parts.
    void Clear();

    // On every part's mesh.
    void SetColor(uint32_t colour);
    // Bugs set it every frame, mostly to the value they gave last time: the object remembers
    // what it gave its meshes and skips a repeat until a load or Clear changes the parts. A
    // mesh's own setter, called directly, is not seen here.
    void SetSkinInterval(int n);
    void ClearTextures();
    void SetMaterial(cMaterial* material);
    // Looked up (and loaded) through the resource manager; none leaves the subsets without one.
    void SetMaterialByName(const cString& materialName);

private:
    friend class cModelLoader;
    friend class cAnimationLoader;
    friend class cBone;

    // Each walk that pays waits for every bone's lines: the more steps one pays, the fewer
    // such walks. 32 steps keep the object within the heap's size class it had with 16.
    static constexpr int kMostStepsOwed = 32;

    // Forgets the interval the meshes were given; the parts changed.
    void ForgetSkinInterval() { skinIntervalGiven = false; }

    // The walk of Update and SetAnimationSpeed: every bone below the object, in the order the
    // recursion visits them (a parent, then each child's subtree in list order). Only a tree of
    // plain bones is walked so; while anything else hangs in it (a plain body, a bare module, a
    // nested animated object) the recursion runs, as it does for any bone. Forgotten whenever
    // a child list in the skeleton changes, made again when next needed; a model added to a
    // bone forgets that the bones' models were idle.
    void OnSkeletonChanged() override
    {
        ForgetBoneWalk();
        bonesIdleKnown = false;
        // To the tree as it stands now: the walk may name a bone that is gone.
        SettleSpeed();
    }
    // The bones of the walk pay what they owe and leave it; the walk is made again when next
    // needed. Called before any bone of the walk goes (~cBone) or after one left or came.
    void ForgetBoneWalk();
    // Every bone of the walk pays the steps it owes, in walk order, each bone all its steps;
    // an owed placement is made first, at its own step.
    void PaySteps() const;
    // The first count steps owed only; the rest stay owed.
    void PayFirstSteps(int count);
    // The owed placement of UpdateTransform, made now: a kept one first (see OwePlacement).
    void SettlePlacement() const;
    // UpdateTransform owing the placement, when it may: false leaves it to the full one. A
    // mesh whose interval skips the next update keeps showing the pose it took: the placement
    // that pose was taken at is kept owed beside the newest (at most one so), its steps the
    // first keptSteps of those owed and the bone matrices of the bones placed ahead then
    // saved, and made first when anything settles; it is dropped once no mesh shows it.
    bool OwePlacement(const cMatrix& parentWorld);
    void LeaveOwedPlacement();
    void DropKeptPlacement();
    // The bone matrices the bones placed ahead had at the kept placement, in and out.
    void SwapKeptAhead();
    enum ePlaced
    {
        kPlacedNow,   // the full update
        kPlacedOwed,  // the newest owed placement: the meshes' owed halves
        kPlacedKept,  // the kept one: only the matrices of the meshes that keep its pose
    };
    // An owed placement (kPlacedOwed or kPlacedKept) made now, the steps after it left owed.
    void PlaceOwed(ePlaced placed);
    // The bone and world matrices of the bones that step at once, in walk order.
    void PlaceAhead();
    void ForgetPlacedAhead();
    // The parts below the object (its world made) and their meshes, as placed says.
    void PlaceParts(bool markForDrawing, ePlaced placed);
    // The object's own models (not its parts') placed by its world matrix, while it is active.
    void UpdateOwnModels(bool markForDrawing);
    // Every model of every bone of the walk is a mesh (the owed update knows no other kind).
    bool PartModelsAreMeshes() const;
    // For a bone of the walk about to be read or changed.
    void PayStepsOwedBy(int walkIndex) const
    {
        if (owedCount > 0 && walkIndex > eagerThrough)
        {
            PaySteps();
        }
    }
    // The walk's step over a skeleton of idle models: see Update.
    void StepBones(float frameTime, int speedSlot, float speed);
    // Notes where the bone at that place of the walk, which stepped at once, reads.
    void HintBone(int index, const cBone& bone);
    // The place in the walk of the first bone whose played slot has keys: -1 for the object
    // itself, the last bone when none plays.
    int FindFirstPlaying() const;
    // Keeps the answers of that bone (of the walk, paid, playing), unless they say "none".
    void KeepAnswers(const cBone& bone);
    // True when the walk holds the tree.
    bool KnowBoneWalk();
    // The object or the first bone of the known walk whose played slot has keys, else null.
    const cBone* FirstPlayingBone() const;
    // GetAnimationTime and GetLoopCount: the kept answer, the walk's first playing bone, or the
    // recursion where the walk does not decide.
    template <typename tValue>
    tValue WalkAnswer(tValue kept, tValue (cAnimTrack::*read)() const, tValue (cBone::*recurse)() const) const;
    bool AddPlainBones(const cModule& module);

    // What every step reads and writes comes first, right after the bone's own step fields:
    // the walk's state, the meshes' interval, the idle models, the speed on its way, the
    // answers kept and the count of steps owed, then the walk itself, whose first bones a step
    // reads at once, inside the object. The parts, the skins' scratch and the steps owed (one
    // written per step) follow.
    bool boneWalkKnown = false;
    bool boneWalkFlat = false;
    bool skinIntervalGiven = false;
    // Every bone of the walk found its models idle (cBody::UpdateModels) at this fade epoch,
    // so each would pass them over until a fade begins: the walk does not ask them.
    bool bonesIdleKnown = false;
    // GetAnimationTime and GetLoopCount as the last step left them.
    mutable bool answerKnown = false;
    int32_t skinInterval = 0;
    uint32_t bonesIdleEpoch = 0;
    // The slot (-1: none) and speed SetAnimationSpeed gave the object's own track and not yet
    // the bones' of the walk.
    mutable int32_t pendingSpeedSlot = -1;
    float pendingSpeed = 1.0f;
    float answerTime = 0.0f;
    int32_t answerLoops = 0;
    // The bones of the walk up to this place step at once; those after it owe owedCount steps.
    mutable int32_t owedCount = 0;
    int32_t eagerThrough = -1;
    // Where the next step begins to read beyond the object (see PrefetchStep): its own played
    // track, then for each bone that stepped at once its fields and its two played tracks.
    // Numbers, not pointers: they may name what has gone since, and are only asked for.
    static constexpr int kHintedBones = 2;
    uintptr_t stepHints[1 + 3 * kHintedBones] = {};
    // Not owning; see KnowBoneWalk. Room for the parts of every shipped creature.
    cInlineArray<cBone*, 32> boneWalk;
    cAnimStep owedSteps[kMostStepsOwed];
    uint64_t partsStamp = 0;
    // The placement owed (see UpdateTransform), taken after placementSteps of the steps owed;
    // placementKnown: the last full update placed this walk, every part's model a mesh, whose
    // list pendingSkins holds. The walk's first placedAheadCount bones may be placed ahead.
    mutable bool placementOwed = false;
    bool placementKnown = false;
    // Every mesh could owe its update (cSkin::CanOweUpdate) when last asked, and nothing that
    // may stop a track (a control, a track handed out, a playback put back) came since.
    bool meshesOweKnown = false;
    int32_t placementSteps = 0;
    int32_t placedAheadCount = 0;
    mutable bool keptOwed = false;
    int32_t keptSteps = 0;
    cArray<cMatrix> keptAhead;
    float scale = 1.0f;
    cArray<cBone*> parts;        // file order; not owning
    cArray<cSkin*> pendingSkins;  // scratch of UpdateTransform
};
