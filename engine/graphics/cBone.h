#pragma once
// A body moved by keyframe animation: one track per animation slot (a small number chosen by
// whoever loads the animation), one slot played at a time, with an optional cross-fade to
// another slot over a blend time. Besides the body's matrices a bone keeps its bone matrix (its
// placement in the space of the animated object at the root of its tree) and the rigid inverse
// of that matrix at bind time; skinned meshes move their vertices by the product of the two.
// The animated object is itself a bone, and so is every part of its model. The control
// operations (play, set, stop, speed) act on a bone and on every bone below it, children
// first, so one call on the animated object drives the whole skeleton. Position and Direction
// are locked: animation, not scripts, places a bone. Not saveable.
#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cBody.h"
#include "source/base/cArray.h"
#include "source/base/cMatrix.h"

#include <cstdint>

class cAnimatedObject;
class cSkin;

class cBone : public cBody
{
public:
    // Slots are small numbers; a larger one is refused rather than growing the track list.
    static constexpr int kMaxSlots = 256;

    cBone();
    // Deletes the tracks, then the body goes.
    ~cBone() override;

    cBone* AsBone() override { return this; }
    const cBone* AsBone() const override { return this; }
    // An animated object is a skeleton of its own: walks over a skeleton stop at it.
    virtual bool IsAnimatedObject() const { return false; }
    // The module as a bone, or null when it is none (or null).
    static cBone* FromModule(cModule* module)
    {
        cBody* body = cBody::FromModule(module);
        return body != nullptr ? body->AsBone() : nullptr;
    }
    static const cBone* FromModule(const cModule* module)
    {
        return FromModule(const_cast<cModule*>(module));
    }

    // Tracks of the current slot (and of the cross-fade) advance and give the local matrix; then
    // the models and the children. Step and frame time both 0 change nothing at all. Unlike a
    // plain body, a bone ignores its active, dead and hidden flags here.
    void Update(float step, float frameTime) override;
    // bone matrix = local x the parent bone's bone matrix; then the body's update; the first
    // update also captures the bind pose.
    void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing) override;

    // Tracks by slot. GetTrack makes a missing one; null for a slot outside 0..kMaxSlots-1.
    // Both build a pending pose first: what the caller does to the track comes after it. A
    // track handed out holds the playback of now: ask again after the object's next step.
    cAnimTrack* GetTrack(int slot);
    cAnimTrack* FindTrack(int slot) const;
    int GetTrackCount() const
    {
        PayOwedSteps();
        return tracks.GetCount();
    }
    // The slot has a track on this bone.
    bool HasAnimation(int slot) const;
    // Recursive: deletes every track and forgets what played (no slot, no fade, no pending
    // pose); the bones keep their local matrices. An object loaded once can take other
    // animations afresh, as a newly loaded one would.
    void ClearAnimations();

    // The slot being faded to, else the current one; -1 for none (this bone only).
    int GetAnimation() const
    {
        PayOwedSteps();
        return blendTarget != -1 ? blendTarget : current;
    }
    int GetCurrentSlot() const
    {
        PayOwedSteps();
        return current;
    }
    int GetBlendTarget() const
    {
        PayOwedSteps();
        return blendTarget;
    }
    float GetBlendTime() const
    {
        PayOwedSteps();
        return blendTime;
    }
    float GetBlendElapsed() const
    {
        PayOwedSteps();
        return blendElapsed;
    }

    // Recursive controls.
    // Switches at once and restarts the slot's track.
    void SetAnimation(int slot);
    // Cross-fades to the slot over blendTime seconds, or switches at once when nothing plays.
    void PlayAnimation(int slot, float blendTime);
    // Stops the tracks of the current and target slots; the bones keep their poses.
    void StopAnimation();
    virtual void SetAnimationSpeed(int slot, float speed);

    // A track with keys is playing here or below.
    bool IsAnimating() const;
    // The played slot's track (and the fade's target's) has keys, plays and loops: no step the
    // bone owes or takes stops it, only a control. Pays nothing.
    bool IsSurelyAnimating() const;
    // Loops and time of the played slot's track, else of the first child that has one; -1 without.
    int GetLoopCount() const;
    float GetAnimationTime() const;

    // One track's playback as a save keeps it: what the track does, not how it keeps it.
    struct cTrackPlayback
    {
        int32_t slot = 0;
        float time = 0.0f;
        float speed = 1.0f;
        int32_t loopCount = 0;
        bool playing = false;
        bool reversed = false;

        // As a new track stands: such tracks are left out of a playback.
        bool IsAtRest() const { return time == 0.0f && speed == 1.0f && loopCount == 0 && !playing && !reversed; }
    };
    // This bone's own playback (not its children's): the played slot, the cross-fade under way
    // and, in slot order, every track that is not at rest.
    struct cPlayback
    {
        int32_t current = -1;
        int32_t blendTarget = -1;
        float blendTime = 0.0f;
        float blendElapsed = 0.0f;
        cArray<cTrackPlayback> tracks;
    };
    void GetPlayback(cPlayback& playback) const;
    // Puts the playback back, tracks not named at rest, and the pose the tracks give now pending,
    // as the update that reached this playback left it. Tracks named for a slot this bone has no
    // track for are skipped. False, and nothing changed, for a slot out of range or a time,
    // speed or blend that is not finite.
    bool SetPlayback(const cPlayback& playback);

    // The skeleton's animated object places the parts it owes (see its UpdateTransform).
    void SettleOwedPlacement() const override;
    void OnPlacementFlagChanging() override;
    const cMatrix& GetBoneMatrix() const
    {
        SettleWorldMatrix();
        return boneMatrix;
    }
    const cMatrix& GetInverseBindMatrix() const { return inverseBind; }
    bool HasBindPose() const { return bindCaptured; }
    // inverseBind := rigid inverse of the bone matrix.
    void CaptureBindPose();

    // Asks for what one step of this bone's playback reads (AdvanceTracks, and its models'
    // update with models), in three stages, each reading only lines the stage before asked
    // for: 0 the bone's own lines, 1 the entries of its track list for the slots, 2 those
    // tracks. A walk over a skeleton calls the stages a few bones ahead of their turn.
    void PrefetchForStep(int stage, int slot, int otherSlot, bool models) const;
    // The same for the transform update: the whole bone, then its child and model lists.
    void PrefetchForTransform(int stage) const;

    // For a bone at the top of a skeleton: its bone matrix is its local matrix.
    void UpdateRootTransform(const cMatrix& parentWorld, bool markForDrawing);
    // The animated object's first half of a transform update: bone and world matrices of this
    // subtree and its plain models; skinned meshes are collected instead, to be skinned once
    // every bone of the tree is placed.
    void UpdateTreeTransform(const cMatrix& parentWorld, const cMatrix& parentBone, bool markForDrawing,
                             cArray<cSkin*>& skins);

protected:
    // A child list or a model list in the skeleton changed: every bone above, up to the
    // animated object at the top of the skeleton, hears of it.
    virtual void OnSkeletonChanged();
    void OnChildListChanged() override { OnSkeletonChanged(); }
    void OnModelAdded() override { OnSkeletonChanged(); }
    void OnModelLeaving() override { OnSkeletonChanged(); }
    // For whatever is about to change what the owed placement reads of this bone: its pose,
    // its tracks, its local matrix. A bone placed ahead (see cAnimatedObject) needs nothing.
    void SettleBeforeChange() const
    {
        if (worldAsks && !placedAhead)
        {
            SettleOwedPlacement();
        }
    }
    void ForgetPendingLocal() override;
    // A valid slot: in range with a track.
    bool IsValidSlot(int slot) const;
    // A valid slot whose track has keys: only such a track poses, loops and counts.
    bool HasKeyedTrack(int slot) const;
    void SetLocalPose(const cVector& rotation, const cVector& position);
    // The pose an update gave, sampled from the tracks and made a matrix only when the local
    // matrix is read: a crowd that nothing draws or asks never pays for its bones' poses. The
    // tracks it reads stay as they were until then: every way to a track (GetTrack, FindTrack,
    // the controls, the next update) builds the pending pose first.
    void SetPendingPose(cAnimTrack* from, cAnimTrack* to, float weight);
    void BuildLocalMatrix() override;
    cAnimTrack* TrackAt(int slot) const;
    // A bone of an animated object's walk may owe steps its object took without it (see
    // cAnimatedObject::Update): every way to its playback, its tracks or its pose pays them
    // first, so what is read is what the steps taken one by one would have left. A way that
    // may change the playback (a control, a track handed out, a playback put back) also tells
    // the object, which forgets the answers it kept from its last step.
    void PayOwedSteps() const
    {
        if (stepOwner != nullptr)
        {
            PayOwnerSteps(false);
        }
    }
    void PayOwedStepsToChange() const
    {
        if (stepOwner != nullptr)
        {
            PayOwnerSteps(true);
        }
    }
    // In a walk (the object itself holds its own walk at -1): the local matrix is left pending.
    bool MayOweSteps() const { return stepOwner != nullptr && walkIndex >= 0; }
    // The skeleton's animated object writes a speed still on its way into the tracks (see
    // cAnimatedObject::SetAnimationSpeed): for whoever is about to read or replace them.
    void SettleSkeletonSpeed() const;
    // Places the children below this world matrix: a nested animated object as a skeleton of
    // its own, a bone in this tree below boneSpace (its skinned meshes collected), any other body
    // plainly.
    void UpdateChildTransforms(const cMatrix& boneSpace, bool markForDrawing, cArray<cSkin*>& skins);

    // The matrices come first: a step never reads them, and the fields a step reads and
    // writes then end the bone, where an animated object's own step fields follow them.
    cMatrix inverseBind;
    cMatrix boneMatrix;
    // What a step of playback reads and writes, together: first what the steps a bone owes
    // read and write (the played slots, the pending pose, the slots' tracks), within 64 bytes
    // when the first slot plays, then the fade and the walk. The tracks' pointers lie inside the
    // bone for the slots a creature plays, so that a step does not wait for a list of its own
    // before it finds its track.
    int32_t current = -1;
    int32_t blendTarget = -1;
    cAnimTrack* poseFrom = nullptr;  // the pending pose: from, faded into to by weight
    cAnimTrack* poseTo = nullptr;
    float poseWeight = 0.0f;
    // localPending, kept beside the pose: a step that poses a bone already pending leaves the
    // body's line of flags alone.
    bool poseShown = false;
    bool bindCaptured = false;
    // Its bone and world matrices of the placement owed are made already (see cAnimatedObject).
    bool placedAhead = false;
    static constexpr int kInlineSlots = 6;
    cInlineArray<cAnimTrack*, kInlineSlots> tracks;  // owned; entries may be null
    float blendTime = 0.0f;
    float blendElapsed = 0.0f;
    // While the bone is in its animated object's walk: that object, and the bone's place in the
    // walk. localPending then stays set, so that every read of the local matrix asks whether
    // steps are owed (BuildLocalMatrix). The object holding a walk points at itself, at -1.
    int32_t walkIndex = 0;
    cAnimatedObject* stepOwner = nullptr;

private:
    // GetLoopCount and GetAnimationTime: one track's value, -1 passing the question on.
    template <typename tValue>
    tValue TrackAnswer(tValue (cAnimTrack::*read)() const, tValue (cBone::*ask)() const) const;
    // The animated object walks its skeleton's bones itself (see its Update).
    friend class cAnimatedObject;

    void AdvanceTracks(float frameTime);
    // Each step in turn as the walk takes it: the speed given, then AdvanceTracks.
    void TakeOwedSteps(const cAnimStep* steps, int count);
    void PayOwnerSteps(bool toChange) const;
    // The pose an update leaves pending for the played tracks and the fade's weight.
    void PoseFromPlayback();
};
