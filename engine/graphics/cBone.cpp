#include "engine/graphics/cBone.h"

#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cSkin.h"

#include <algorithm>
#include <cmath>

namespace
{
// Calls f on every child that is a bone, in child-list order.
template <typename F> void ForEachChildBone(const cModule& module, F f)
{
    for (int i = 0; i < module.GetChildCount(); ++i)
    {
        if (auto* bone = cBone::FromModule(module.GetChild(i)))
        {
            f(*bone);
        }
    }
}

cVector Mix(const cVector& a, const cVector& b, float w)
{
    return {a.x * (1.0f - w) + b.x * w, a.y * (1.0f - w) + b.y * w, a.z * (1.0f - w) + b.z * w};
}
}  // namespace

cBone::cBone()
{
    SetTag("BONE");
    SetNotSaveable();
    LockProperty("Position");
    LockProperty("Direction");
    RegisterCommands();
}

cBone::~cBone()
{
    if (stepOwner != nullptr)
    {
        // While every bone of the walk still stands: the others are paid and forget it.
        stepOwner->ForgetBoneWalk();
    }
    for (cAnimTrack* track : tracks)
    {
        delete track;
    }
    tracks.Free();
}

void cBone::OnSkeletonChanged()
{
    if (cBone* parentBone = FromModule(GetParent()))
    {
        parentBone->OnSkeletonChanged();
    }
}

// ---- Tracks ------------------------------------------------------------------------------

void cBone::SettleOwedPlacement() const
{
    if (stepOwner != nullptr)
    {
        stepOwner->SettlePlacement();
    }
}

void cBone::OnPlacementFlagChanging()
{
    if (stepOwner != nullptr)
    {
        stepOwner->SettlePlacement();
        stepOwner->placementKnown = false;
    }
}

void cBone::PayOwnerSteps(bool toChange) const
{
    if (toChange)
    {
        stepOwner->answerKnown = false;
        stepOwner->meshesOweKnown = false;
        SettleBeforeChange();
    }
    stepOwner->PayStepsOwedBy(walkIndex);
}

void cBone::SettleSkeletonSpeed() const
{
    for (const cBone* bone = this; bone != nullptr; bone = FromModule(bone->GetParent()))
    {
        if (bone->IsAnimatedObject())
        {
            static_cast<const cAnimatedObject*>(bone)->SettleSpeed();
            return;
        }
    }
}

cAnimTrack* cBone::GetTrack(int slot)
{
    if (slot < 0 || slot >= kMaxSlots)
    {
        return nullptr;
    }
    PayOwedStepsToChange();
    SettleLocalMatrix();  // the caller may change the track the pending pose reads
    SettleSkeletonSpeed();
    while (tracks.GetCount() <= slot)
    {
        tracks.Add(nullptr);
    }
    if (tracks[slot] == nullptr)
    {
        tracks[slot] = QNEW cAnimTrack;
    }
    return tracks[slot];
}

cAnimTrack* cBone::TrackAt(int slot) const
{
    return slot >= 0 && slot < tracks.GetCount() ? tracks[slot] : nullptr;
}

cAnimTrack* cBone::FindTrack(int slot) const
{
    PayOwedStepsToChange();
    SettleLocalMatrix();  // the caller may change the track the pending pose reads
    SettleSkeletonSpeed();
    return TrackAt(slot);
}

bool cBone::IsValidSlot(int slot) const
{
    return TrackAt(slot) != nullptr;
}

bool cBone::HasKeyedTrack(int slot) const
{
    cAnimTrack* track = TrackAt(slot);
    return track != nullptr && track->HasKeys();
}

bool cBone::HasAnimation(int slot) const
{
    PayOwedSteps();
    return IsValidSlot(slot);
}

void cBone::ClearAnimations()
{
    PayOwedStepsToChange();
    SettleSkeletonSpeed();
    ForEachChildBone(*this, [](cBone& child) { child.ClearAnimations(); });
    SettleLocalMatrix();  // the pending pose reads the tracks about to go
    for (cAnimTrack* track : tracks)
    {
        delete track;
    }
    tracks.Free();
    current = -1;
    blendTarget = -1;
    blendTime = 0.0f;
    blendElapsed = 0.0f;
    poseFrom = nullptr;
    poseTo = nullptr;
    poseWeight = 0.0f;
}

// ---- Controls ----------------------------------------------------------------------------

void cBone::SetAnimation(int slot)
{
    PayOwedStepsToChange();
    ForEachChildBone(*this, [slot](cBone& child) { child.SetAnimation(slot); });
    SettleLocalMatrix();  // the pose of the last update, before the track restarts
    current = slot;
    blendTarget = -1;
    if (cAnimTrack* track = TrackAt(slot))
    {
        track->Play(0.0f);
    }
}

void cBone::PlayAnimation(int slot, float newBlendTime)
{
    PayOwedStepsToChange();
    ForEachChildBone(*this, [slot, newBlendTime](cBone& child) { child.PlayAnimation(slot, newBlendTime); });
    SettleLocalMatrix();
    if (blendTarget == slot)
    {
        return;  // that cross-fade runs already
    }
    if (blendTarget != -1)
    {
        current = blendTarget;  // the running cross-fade is cut short at its target
    }
    // Mended: only a slot this bone can play fades out; from a slot it has no track for, the
    // fade never advanced and the bone stayed on the old slot for good.
    if (IsValidSlot(current))
    {
        blendTarget = slot;
        blendTime = newBlendTime;
    }
    else
    {
        current = slot;
        blendTarget = -1;
        blendTime = 0.0f;
    }
    blendElapsed = 0.0f;
    if (cAnimTrack* track = TrackAt(slot))
    {
        track->Play(0.0f);
    }
}

void cBone::StopAnimation()
{
    PayOwedStepsToChange();
    ForEachChildBone(*this, [](cBone& child) { child.StopAnimation(); });
    if (cAnimTrack* track = TrackAt(current))
    {
        track->Stop();
    }
    if (cAnimTrack* track = TrackAt(blendTarget))
    {
        track->Stop();
    }
}

void cBone::SetAnimationSpeed(int slot, float speed)
{
    PayOwedSteps();
    SettleSkeletonSpeed();  // a part's own speed comes after the skeleton's
    ForEachChildBone(*this, [slot, speed](cBone& child) { child.SetAnimationSpeed(slot, speed); });
    if (cAnimTrack* track = TrackAt(slot))
    {
        track->SetSpeed(speed);
    }
}

// ---- Queries -----------------------------------------------------------------------------

// Tracks without keys move nothing, so they neither animate nor answer the loop and time queries:
// a part that an animation leaves alone does not stand in for the parts it moves.
bool cBone::IsSurelyAnimating() const
{
    auto loops = [this](int slot) {
        const cAnimTrack* track = TrackAt(slot);
        return track != nullptr && track->HasKeys() && track->IsPlaying() && track->IsLooping();
    };
    return loops(current) && (blendTarget == -1 || loops(blendTarget));
}

bool cBone::IsAnimating() const
{
    PayOwedSteps();
    for (int i = 0; i < GetChildCount(); ++i)
    {
        auto* child = cBone::FromModule(static_cast<const cModule*>(GetChild(i)));
        if (child != nullptr && child->IsAnimating())
        {
            return true;
        }
    }
    for (int slot : {blendTarget, current})
    {
        if (HasKeyedTrack(slot) && TrackAt(slot)->IsPlaying())
        {
            return true;
        }
    }
    return false;
}

int cBone::GetLoopCount() const
{
    return TrackAnswer(&cAnimTrack::GetLoopCount, &cBone::GetLoopCount);
}

float cBone::GetAnimationTime() const
{
    return TrackAnswer(&cAnimTrack::GetTime, &cBone::GetAnimationTime);
}

template <typename tValue>
tValue cBone::TrackAnswer(tValue (cAnimTrack::*read)() const, tValue (cBone::*ask)() const) const
{
    PayOwedSteps();
    int slot = GetAnimation();
    if (HasKeyedTrack(slot))
    {
        return (TrackAt(slot)->*read)();
    }
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (auto* child = cBone::FromModule(static_cast<const cModule*>(GetChild(i))))
        {
            const tValue answer = (child->*ask)();
            if (answer != tValue(-1))
            {
                return answer;
            }
        }
    }
    return tValue(-1);
}

// ---- Playback as saved ---------------------------------------------------------------------

void cBone::GetPlayback(cPlayback& playback) const
{
    PayOwedSteps();
    SettleSkeletonSpeed();
    playback.current = current;
    playback.blendTarget = blendTarget;
    playback.blendTime = blendTime;
    playback.blendElapsed = blendElapsed;
    playback.tracks.SetCount(0);
    for (int slot = 0; slot < tracks.GetCount(); ++slot)
    {
        const cAnimTrack* track = tracks[slot];
        if (track == nullptr)
        {
            continue;
        }
        cTrackPlayback entry;
        entry.slot = slot;
        entry.time = track->GetTime();
        entry.speed = track->GetSpeed();
        entry.loopCount = track->GetLoopCount();
        entry.playing = track->IsPlaying();
        entry.reversed = track->IsReversed();
        if (!entry.IsAtRest())
        {
            playback.tracks.Add(entry);
        }
    }
}

bool cBone::SetPlayback(const cPlayback& playback)
{
    PayOwedStepsToChange();
    SettleSkeletonSpeed();
    auto slotFits = [](int slot) { return slot >= -1 && slot < kMaxSlots; };
    if (!slotFits(playback.current) || !slotFits(playback.blendTarget) || !std::isfinite(playback.blendTime) ||
        !std::isfinite(playback.blendElapsed))
    {
        return false;
    }
    for (const cTrackPlayback& entry : playback.tracks)
    {
        if (entry.slot < 0 || entry.slot >= kMaxSlots || !std::isfinite(entry.time) || !std::isfinite(entry.speed))
        {
            return false;
        }
    }
    SettleLocalMatrix();  // a pending pose reads the tracks about to change
    for (cAnimTrack* track : tracks)
    {
        if (track != nullptr)
        {
            track->RestorePlayback(0.0f, 1.0f, 0, false, false);
        }
    }
    for (const cTrackPlayback& entry : playback.tracks)
    {
        if (cAnimTrack* track = TrackAt(entry.slot))
        {
            track->RestorePlayback(entry.time, entry.speed, entry.loopCount, entry.playing, entry.reversed);
        }
    }
    current = playback.current;
    blendTarget = playback.blendTarget;
    blendTime = playback.blendTime;
    blendElapsed = playback.blendElapsed;
    PoseFromPlayback();
    return true;
}

// The same choice as the end of AdvanceTracks: after a fade that ended, the target alone poses.
void cBone::PoseFromPlayback()
{
    cAnimTrack* playing = TrackAt(current);
    if (playing == nullptr)
    {
        return;
    }
    cAnimTrack* target = TrackAt(blendTarget);
    const bool targetPoses = target != nullptr && target->HasKeys();
    if (blendTarget == -1 || !targetPoses)
    {
        if (playing->HasKeys())
        {
            SetPendingPose(playing, nullptr, 0.0f);
        }
        return;
    }
    if (playing->HasKeys())
    {
        SetPendingPose(playing, target, blendTime != 0.0f ? blendElapsed / blendTime : 1.0f);
    }
    else
    {
        SetPendingPose(target, nullptr, 0.0f);
    }
}

// ---- Frame -------------------------------------------------------------------------------

void cBone::SetLocalPose(const cVector& rotation, const cVector& position)
{
    localMatrix.SetIdentity();
    localMatrix.SetRotation(rotation.x, rotation.y, rotation.z);
    localMatrix.SetTranslation(position);
}

void cBone::SetPendingPose(cAnimTrack* from, cAnimTrack* to, float weight)
{
    poseFrom = from;
    poseTo = to;
    poseWeight = weight;
    if (!poseShown)
    {
        localPending = true;
        poseShown = true;
    }
}

void cBone::ForgetPendingLocal()
{
    SettleBeforeChange();
    PayOwedSteps();  // the steps owed pose the bone before the caller replaces its matrix
    localPending = MayOweSteps();
    poseShown = false;
}

void cBone::BuildLocalMatrix()
{
    SettleBeforeChange();  // a caller may write the matrix it asked for
    PayOwedSteps();
    localPending = MayOweSteps();
    if (!poseShown)
    {
        return;
    }
    poseShown = false;
    if (poseTo == nullptr)
    {
        SetLocalPose(poseFrom->GetRotation(), poseFrom->GetPosition());
        return;
    }
    SetLocalPose(Mix(poseFrom->GetRotation(), poseTo->GetRotation(), poseWeight),
                 Mix(poseFrom->GetPosition(), poseTo->GetPosition(), poseWeight));
}

void cBone::AdvanceTracks(float frameTime)
{
    SettleBeforeChange();
    cAnimTrack* playing = TrackAt(current);
    cAnimTrack* target = playing != nullptr ? TrackAt(blendTarget) : nullptr;
    // A pose left pending reads tracks about to move: built first unless this update poses anew.
    const bool poses = playing != nullptr && (playing->HasKeys() || (target != nullptr && target->HasKeys()));
    if (!poses)
    {
        SettleLocalMatrix();
    }
    if (playing == nullptr)
    {
        return;  // no valid slot: the bone keeps its local matrix
    }
    playing->Advance(frameTime);
    if (blendTarget == -1)
    {
        if (playing->HasKeys())
        {
            SetPendingPose(playing, nullptr, 0.0f);
        }
        return;
    }
    // Mended: a fade from a slot to itself advanced the same track twice per frame.
    if (target != nullptr && target != playing)
    {
        target->Advance(frameTime);
    }
    blendElapsed = std::min(blendElapsed + frameTime, blendTime);
    float weight = blendTime != 0.0f ? blendElapsed / blendTime : 1.0f;
    bool targetPoses = target != nullptr && target->HasKeys();
    if (playing->HasKeys() && targetPoses)
    {
        SetPendingPose(playing, target, weight);
    }
    else if (targetPoses)
    {
        SetPendingPose(target, nullptr, 0.0f);  // nothing to fade from
    }
    else if (playing->HasKeys())
    {
        SetPendingPose(playing, nullptr, 0.0f);  // nothing to fade to: hold the old pose
    }
    if (blendElapsed >= blendTime)
    {
        current = blendTarget;
        blendTarget = -1;
        blendTime = 0.0f;
        blendElapsed = 0.0f;
    }
}

void cBone::TakeOwedSteps(const cAnimStep* steps, int count)
{
    cAnimTrack* playing = TrackAt(current);
    if (blendTarget != -1 || playing == nullptr || !playing->HasKeys())
    {
        for (int i = 0; i < count; ++i)
        {
            if (cAnimTrack* track = steps[i].speedSlot >= 0 ? TrackAt(steps[i].speedSlot) : nullptr)
            {
                track->SetSpeed(steps[i].speed);
            }
            AdvanceTracks(steps[i].frameTime);
        }
        return;
    }
    // One keyed slot without a fade: each step advances its track and leaves the same pose
    // pending, which nothing reads before the last. A speed given another slot's track only
    // waits there, in its order.
    for (int i = 0; i < count; ++i)
    {
        const int slot = steps[i].speedSlot;
        if (slot != current)
        {
            if (cAnimTrack* track = slot >= 0 ? TrackAt(slot) : nullptr)
            {
                track->SetSpeed(steps[i].speed);
            }
        }
    }
    playing->AdvanceSteps(steps, count, current);
    SetPendingPose(playing, nullptr, 0.0f);
}

void cBone::PrefetchForStep(int stage, int slot, int otherSlot, bool models) const
{
    switch (stage)
    {
    case 0:
        // The step's fields, from the played slots to the walk's owner: two or three lines.
        __builtin_prefetch(&current);
        __builtin_prefetch(&blendTime);
        __builtin_prefetch(&stepOwner);
        if (models)
        {
            __builtin_prefetch(&modelsIdle);
        }
        return;
    case 1:
        for (int wanted : {slot, otherSlot})
        {
            if (wanted >= 0 && wanted < tracks.GetCount())
            {
                __builtin_prefetch(tracks.GetData() + wanted);
            }
        }
        return;
    default:
        for (int wanted : {slot, otherSlot})
        {
            if (const cAnimTrack* track = TrackAt(wanted))
            {
                // Its playback fields lie in its first 40 bytes, which may span two lines.
                __builtin_prefetch(track);
                __builtin_prefetch(reinterpret_cast<const char*>(track) + 39);
            }
        }
        return;
    }
}

void cBone::PrefetchForTransform(int stage) const
{
    if (stage == 0)
    {
        PrefetchObject(this, sizeof(cBone));
        return;
    }
    if (GetChildCount() > 0)
    {
        __builtin_prefetch(GetChildren().begin());
    }
    if (models.GetCount() > 0)
    {
        __builtin_prefetch(models.begin());
    }
}

void cBone::Update(float step, float frameTime)
{
    if (step == 0.0f && frameTime == 0.0f)
    {
        return;
    }
    PayOwedStepsToChange();
    AdvanceTracks(frameTime);
    UpdateModels(frameTime);
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (auto* child = cBody::FromModule(GetChild(i)))
        {
            child->Update(step, frameTime);
        }
    }
}

void cBone::CaptureBindPose()
{
    inverseBind.InverseRigid(boneMatrix);
    bindCaptured = true;
}

void cBone::UpdateTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    PayOwedSteps();
    SettleLocalMatrix();
    auto* parentBone = cBone::FromModule(GetParent());
    if (parentBone != nullptr)
    {
        cMatrix::Multiply(localMatrix, parentBone->boneMatrix, boneMatrix);
    }
    else
    {
        boneMatrix = localMatrix;
    }
    cBody::UpdateTransform(parentWorld, markForDrawing);
    if (!bindCaptured)
    {
        CaptureBindPose();
    }
}

void cBone::UpdateRootTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    PayOwedSteps();
    SettleLocalMatrix();
    boneMatrix = localMatrix;
    cBody::UpdateTransform(parentWorld, markForDrawing);
    if (!bindCaptured)
    {
        CaptureBindPose();
    }
}

void cBone::UpdateChildTransforms(const cMatrix& boneSpace, bool markForDrawing, cArray<cSkin*>& skins)
{
    for (int i = 0; i < GetChildCount(); ++i)
    {
        cModule* child = GetChild(i);
        cBody* body = cBody::FromModule(child);
        if (body == nullptr)
        {
            continue;
        }
        cBone* bone = body->AsBone();
        if (bone != nullptr && !bone->IsAnimatedObject())
        {
            bone->UpdateTreeTransform(worldMatrix, boneSpace, markForDrawing, skins);
        }
        else
        {
            // A plain body, or an animated object: a skeleton of its own.
            body->UpdateTransform(worldMatrix, markForDrawing);
        }
    }
}

void cBone::UpdateTreeTransform(const cMatrix& parentWorld, const cMatrix& parentBone, bool markForDrawing,
                                cArray<cSkin*>& skins)
{
    const bool placed = placedAhead;
    if (!placed)
    {
        SettleLocalMatrix();
        cMatrix::Multiply(localMatrix, parentBone, boneMatrix);
    }
    if (dead || hidden)
    {
        return;
    }
    if (!placed)
    {
        CombineTransform(localMatrix, parentWorld, worldMatrix);
    }
    UpdateChildTransforms(boneMatrix, markForDrawing, skins);
    if (active)
    {
        for (cModel* model : models)
        {
            if (cSkin* skin = model->AsSkin())
            {
                skins.Add(skin);
            }
            else
            {
                model->UpdateTransform(worldMatrix, markForDrawing);
            }
        }
    }
    if (!bindCaptured)
    {
        CaptureBindPose();
    }
}
