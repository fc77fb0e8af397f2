#include "engine/graphics/cAnimatedObject.h"

#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimationLoader.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cModelLoader.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSkin.h"
#include "engine/platform/cFrameParts.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <utility>

namespace
{
// Models load on the job thread too, hence atomic.
std::atomic<uint64_t> nextPartsStamp{1};

uint64_t NewPartsStamp()
{
    return nextPartsStamp.fetch_add(1, std::memory_order_relaxed);
}

constexpr const char* kSameAsBefore = "~";

void AppendBits(cString& out, float value)
{
    out += cString::Format(" %08x", std::bit_cast<uint32_t>(value));
}

void AppendPlayback(cString& out, const cBone::cPlayback& playback)
{
    out += cString::Format("%d %d", playback.current, playback.blendTarget);
    AppendBits(out, playback.blendTime);
    AppendBits(out, playback.blendElapsed);
    out += cString::Format(" %d", playback.tracks.GetCount());
    for (const cBone::cTrackPlayback& track : playback.tracks)
    {
        out += cString::Format(" %d", track.slot);
        AppendBits(out, track.time);
        AppendBits(out, track.speed);
        out += cString::Format(" %d %d", track.loopCount, (track.playing ? 1 : 0) | (track.reversed ? 2 : 0));
    }
}

bool SamePlayback(const cBone::cPlayback& a, const cBone::cPlayback& b)
{
    auto same = [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); };
    if (a.current != b.current || a.blendTarget != b.blendTarget || !same(a.blendTime, b.blendTime) ||
        !same(a.blendElapsed, b.blendElapsed) || a.tracks.GetCount() != b.tracks.GetCount())
    {
        return false;
    }
    for (int i = 0; i < a.tracks.GetCount(); ++i)
    {
        const cBone::cTrackPlayback& x = a.tracks[i];
        const cBone::cTrackPlayback& y = b.tracks[i];
        if (x.slot != y.slot || !same(x.time, y.time) || !same(x.speed, y.speed) || x.loopCount != y.loopCount ||
            x.playing != y.playing || x.reversed != y.reversed)
        {
            return false;
        }
    }
    return true;
}

// Reads the words of a playback text one at a time; any fault sticks.
class cPlaybackReader
{
public:
    explicit cPlaybackReader(const char* text) : at(text) {}

    bool Failed() const { return failed; }
    bool AtEnd()
    {
        SkipBlanks();
        return *at == '\0';
    }
    // The next word is "~" (taken).
    bool TakeSame()
    {
        SkipBlanks();
        if (at[0] == kSameAsBefore[0] && (at[1] == ' ' || at[1] == '\0'))
        {
            at++;
            return true;
        }
        return false;
    }
    int32_t Int(long low, long high)
    {
        SkipBlanks();
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        Check(end, value >= low && value <= high);
        return failed ? 0 : int32_t(value);
    }
    float Bits()
    {
        SkipBlanks();
        char* end = nullptr;
        const unsigned long value = std::strtoul(at, &end, 16);
        Check(end, end - at == 8);
        return failed ? 0.0f : std::bit_cast<float>(uint32_t(value));
    }

private:
    void SkipBlanks()
    {
        while (*at == ' ')
        {
            at++;
        }
    }
    void Check(char* end, bool fits)
    {
        if (end == at || !fits || (*end != ' ' && *end != '\0'))
        {
            failed = true;
            return;
        }
        at = end;
    }

    const char* at;
    bool failed = false;
};

bool ReadPlayback(cPlaybackReader& reader, cBone::cPlayback& playback)
{
    playback.current = reader.Int(-1, cBone::kMaxSlots - 1);
    playback.blendTarget = reader.Int(-1, cBone::kMaxSlots - 1);
    playback.blendTime = reader.Bits();
    playback.blendElapsed = reader.Bits();
    const int count = reader.Int(0, cBone::kMaxSlots);
    playback.tracks.SetCount(0);
    for (int i = 0; i < count && !reader.Failed(); ++i)
    {
        cBone::cTrackPlayback track;
        track.slot = reader.Int(0, cBone::kMaxSlots - 1);
        track.time = reader.Bits();
        track.speed = reader.Bits();
        track.loopCount = reader.Int(0, INT32_MAX);
        const int flags = reader.Int(0, 3);
        track.playing = (flags & 1) != 0;
        track.reversed = (flags & 2) != 0;
        playback.tracks.Add(track);
    }
    return !reader.Failed();
}
}  // namespace

cAnimatedObject::cAnimatedObject() : partsStamp(NewPartsStamp())
{
    SetTag("ANIMATEDOBJECT");
    SetNotSaveable();
    RegisterCommands();
}

cAnimatedObject::~cAnimatedObject()
{
    pendingSpeedSlot = -1;  // the tracks go with the tree, and with them the steps owed
    owedCount = 0;
    placementOwed = false;
    keptOwed = false;
    ForgetBoneWalk();
    SetNotSaveable();
    DeleteChildren();
    parts.Free();
    pendingSkins.Free();
    keptAhead.Free();
}

// Mended: every bone of the tree is placed before any mesh is skinned. Parts placed one subtree
// at a time skinned a mesh with the matrices of the frame before whenever one of its bones was
// reached after it (a bone below a later sibling, or below the mesh's own part).
void cAnimatedObject::UpdateTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    const cFrameParts::cScope timed(cFrameParts::kAnimation);
    if (dead || hidden)
    {
        return;
    }
    if (markForDrawing && OwePlacement(parentWorld))
    {
        return;
    }
    PaySteps();
    SettleLocalMatrix();
    CombineTransform(localMatrix, parentWorld, worldMatrix);
    PlaceParts(markForDrawing, kPlacedNow);
    UpdateOwnModels(markForDrawing);
    if (!bindCaptured)
    {
        CaptureBindPose();
    }
    placementKnown = markForDrawing && KnowBoneWalk() && PartModelsAreMeshes();
    meshesOweKnown = false;
}

void cAnimatedObject::PlaceParts(bool markForDrawing, ePlaced placed)
{
    for (int stage = 0; stage < 2; ++stage)
    {
        for (const cBone* part : parts)
        {
            part->PrefetchForTransform(stage);
        }
    }
    pendingSkins.SetCount(0);
    const cMatrix rootSpace;  // the object's own bone matrix stays the identity
    UpdateChildTransforms(rootSpace, markForDrawing, pendingSkins);
    for (cSkin* skin : pendingSkins)
    {
        if (placed == kPlacedKept)
        {
            skin->SettleKeptPose();
        }
        else if (cBody* part = skin->GetOwner())
        {
            if (placed == kPlacedOwed)
            {
                skin->SettleOwedUpdate(part->GetWorldMatrix());
            }
            else
            {
                skin->UpdateTransform(part->GetWorldMatrix(), markForDrawing);
            }
        }
    }
}

void cAnimatedObject::UpdateOwnModels(bool markForDrawing)
{
    if (!active)
    {
        return;
    }
    for (cModel* model : models)
    {
        model->UpdateTransform(worldMatrix, markForDrawing);
    }
}

bool cAnimatedObject::PartModelsAreMeshes() const
{
    for (const cBone* bone : boneWalk)
    {
        for (const cModel* model : bone->models)
        {
            if (const_cast<cModel*>(model)->AsSkin() == nullptr)
            {
                return false;
            }
        }
    }
    return true;
}

bool cAnimatedObject::OwePlacement(const cMatrix& parentWorld)
{
    if (!placementKnown || !boneWalkKnown || !boneWalkFlat)
    {
        return false;
    }
    if (!meshesOweKnown)
    {
        for (const cSkin* skin : pendingSkins)
        {
            if (!skin->CanOweUpdate())
            {
                return false;
            }
        }
        meshesOweKnown = true;
    }
    if (placementOwed)
    {
        LeaveOwedPlacement();
    }
    SettleLocalMatrix();
    CombineTransform(localMatrix, parentWorld, worldMatrix);
    PlaceAhead();
    for (cSkin* skin : pendingSkins)
    {
        skin->OweMarkedUpdate();
    }
    UpdateOwnModels(true);
    placementSteps = owedCount;
    placementOwed = true;
    return true;
}

// The placement owed is left for this update's: what a mesh will still show of it is kept, the
// rest dropped. Only one older placement is kept; a second one still seen is made now.
void cAnimatedObject::LeaveOwedPlacement()
{
    bool keepsNewest = false;
    bool keepsKept = false;
    for (const cSkin* skin : pendingSkins)
    {
        keepsNewest = keepsNewest || skin->WouldKeepPose();
        keepsKept = keepsKept || (keptOwed && skin->WouldKeepKeptPose());
    }
    // Kept only while steps stay owed through the bones that step later: their split cannot
    // move until those are paid, and a payment makes the kept placement first.
    if (keepsNewest && (keepsKept || placementSteps == 0))
    {
        SettlePlacement();
        return;
    }
    if (keepsNewest || !keepsKept)
    {
        DropKeptPlacement();
    }
    if (keepsNewest)
    {
        for (cSkin* skin : pendingSkins)
        {
            skin->KeepOwedPose();
        }
        // The bones placed ahead move at the next step: their bone matrices of then are kept.
        keptAhead.SetCount(placedAheadCount);
        for (int i = 0; i < placedAheadCount; ++i)
        {
            keptAhead[i] = boneWalk[i]->boneMatrix;
        }
        keptSteps = placementSteps;
        keptOwed = true;
    }
    // Nothing else it made would be seen: every mesh takes the pose of this update or keeps one.
    placementOwed = false;
    ForgetPlacedAhead();
}

void cAnimatedObject::DropKeptPlacement()
{
    if (!keptOwed)
    {
        return;
    }
    keptOwed = false;
    for (cSkin* skin : pendingSkins)
    {
        skin->DropKeptPose();
    }
}

void cAnimatedObject::SwapKeptAhead()
{
    for (int i = 0; i < keptAhead.GetCount() && i < boneWalk.GetCount(); ++i)
    {
        std::swap(boneWalk[i]->boneMatrix, keptAhead[i]);
    }
}

void cAnimatedObject::ForgetPlacedAhead()
{
    for (int i = 0; i < placedAheadCount && i < boneWalk.GetCount(); ++i)
    {
        boneWalk[i]->placedAhead = false;
    }
    placedAheadCount = 0;
}

// As UpdateTreeTransform would place them: a bone below a dead or hidden one is not reached.
void cAnimatedObject::PlaceAhead()
{
    ForgetPlacedAhead();
    const int count = std::min(eagerThrough + 1, boneWalk.GetCount());
    const cMatrix rootSpace;
    for (int i = 0; i < count; ++i)
    {
        cBone& bone = *boneWalk[i];
        const cBone* parent = cBone::FromModule(bone.GetParent());
        const bool reached = parent == this || (parent->placedAhead && !parent->dead && !parent->hidden);
        if (!reached)
        {
            continue;
        }
        bone.SettleLocalMatrix();
        cMatrix::Multiply(bone.localMatrix, parent == this ? rootSpace : parent->boneMatrix, bone.boneMatrix);
        if (!bone.dead && !bone.hidden)
        {
            CombineTransform(bone.localMatrix, parent->worldMatrix, bone.worldMatrix);
        }
        bone.placedAhead = true;
    }
    placedAheadCount = count;
}

void cAnimatedObject::SettlePlacement() const
{
    if (!placementOwed)
    {
        return;
    }
    placementOwed = false;
    auto* self = const_cast<cAnimatedObject*>(this);
    if (keptOwed)
    {
        // The older first, from its own steps and the bones placed ahead as they stood then;
        // the meshes that keep its pose take their matrices, the rest is placed again below.
        keptOwed = false;
        self->PayFirstSteps(keptSteps);
        self->placementSteps -= keptSteps;
        self->SwapKeptAhead();
        self->PlaceOwed(kPlacedKept);
        self->SwapKeptAhead();
    }
    self->PayFirstSteps(placementSteps);
    self->PlaceOwed(kPlacedOwed);
    self->ForgetPlacedAhead();
}

void cAnimatedObject::PlaceOwed(ePlaced placed)
{
    // The steps after stay owed: reading a bone's pose while it is placed must not pay them.
    const int later = owedCount;
    owedCount = 0;
    PlaceParts(true, placed);
    owedCount = later;
}

bool cAnimatedObject::AddPlainBones(const cModule& module)
{
    for (int i = 0; i < module.GetChildCount(); ++i)
    {
        cModule* child = module.GetChild(i);
        cBone* bone = cBone::FromModule(child);
        // Only a bone of exactly this class updates as AdvanceTracks and UpdateModels do.
        if (bone == nullptr || typeid(*bone) != typeid(cBone))
        {
            return false;
        }
        boneWalk.Add(bone);
        if (!AddPlainBones(*bone))
        {
            return false;
        }
    }
    return true;
}

bool cAnimatedObject::KnowBoneWalk()
{
    if (!boneWalkKnown)
    {
        boneWalk.SetCount(0);
        boneWalkFlat = AddPlainBones(*this);
        if (!boneWalkFlat)
        {
            boneWalk.SetCount(0);
        }
        for (int i = 0; i < boneWalk.GetCount(); ++i)
        {
            cBone& bone = *boneWalk[i];
            bone.stepOwner = this;
            bone.walkIndex = i;
            bone.localPending = true;  // see cBone::stepOwner
            bone.worldAsks = true;     // see UpdateTransform
        }
        if (boneWalkFlat)
        {
            stepOwner = this;
            walkIndex = -1;
        }
        owedCount = 0;
        eagerThrough = boneWalk.GetCount() - 1;
        boneWalkKnown = true;
    }
    return boneWalkFlat;
}

void cAnimatedObject::ForgetBoneWalk()
{
    if (!boneWalkKnown)
    {
        return;
    }
    PaySteps();
    for (cBone* bone : boneWalk)
    {
        bone->stepOwner = nullptr;
        bone->worldAsks = false;
        bone->placedAhead = false;
        bone->localPending = bone->poseShown;
    }
    stepOwner = nullptr;
    answerKnown = false;
    placementKnown = false;
    meshesOweKnown = false;
    placedAheadCount = 0;
    boneWalk.SetCount(0);
    boneWalkKnown = false;
    std::fill(std::begin(stepHints), std::end(stepHints), uintptr_t(0));
}

namespace
{
// How many bones ahead of its turn each prefetch stage asks for a bone's lines: a stage reads
// what the stage before asked for, which takes a few bones' work to arrive.
constexpr int kAheadLines = 12;
constexpr int kAheadList = 8;
constexpr int kAheadTracks = 4;

// Calls step on every bone in turn, each bone's lines asked for ahead of it in three stages.
template <typename tStep>
void WalkBones(cBone* const* bones, int count, int slot, int otherSlot, bool models, tStep step)
{
    for (int i = -kAheadLines; i < count; ++i)
    {
        if (i + kAheadLines < count)
        {
            bones[i + kAheadLines]->PrefetchForStep(0, slot, otherSlot, models);
        }
        if (i + kAheadList >= 0 && i + kAheadList < count)
        {
            bones[i + kAheadList]->PrefetchForStep(1, slot, otherSlot, models);
        }
        if (i + kAheadTracks >= 0 && i + kAheadTracks < count)
        {
            bones[i + kAheadTracks]->PrefetchForStep(2, slot, otherSlot, models);
        }
        if (i >= 0)
        {
            step(*bones[i]);
        }
    }
}

// The speed a step gives a bone's track just before the track advances.
void GiveSpeed(cAnimTrack* track, float speed)
{
    if (track != nullptr)
    {
        track->SetSpeed(speed);
    }
}
}  // namespace

void cAnimatedObject::PaySteps() const
{
    if (placementOwed)
    {
        SettlePlacement();
    }
    if (owedCount == 0)
    {
        return;
    }
    // Cleared first: a bone paying reads its own matrix, which asks again.
    const int owed = owedCount;
    owedCount = 0;
    const int first = eagerThrough + 1;
    WalkBones(boneWalk.GetData() + first, boneWalk.GetCount() - first, current, blendTarget, false,
              [this, owed](cBone& bone) { bone.TakeOwedSteps(owedSteps, owed); });
}

void cAnimatedObject::PayFirstSteps(int count)
{
    const int owed = owedCount;
    if (count <= 0 || owed == 0)
    {
        return;
    }
    owedCount = 0;  // as in PaySteps
    const int first = eagerThrough + 1;
    WalkBones(boneWalk.GetData() + first, boneWalk.GetCount() - first, current, blendTarget, false,
              [this, count](cBone& bone) { bone.TakeOwedSteps(owedSteps, count); });
    std::copy(owedSteps + count, owedSteps + owed, owedSteps);
    owedCount = owed - count;
}

int cAnimatedObject::FindFirstPlaying() const
{
    if (HasKeyedTrack(GetAnimation()))
    {
        return -1;
    }
    const int count = boneWalk.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const cBone& bone = *boneWalk[i];
        if (bone.HasKeyedTrack(bone.blendTarget != -1 ? bone.blendTarget : bone.current))
        {
            return i;
        }
    }
    return count - 1;
}

void cAnimatedObject::StepBones(float frameTime, int speedSlot, float speed)
{
    cBone* const* bones = boneWalk.GetData();
    const int count = boneWalk.GetCount();
    if (owedCount == 0)
    {
        eagerThrough = FindFirstPlaying();  // every bone is paid: any split holds
    }
    const int stepped = std::min(eagerThrough + 1, count);
    auto plays = [](const cBone& bone) {
        return bone.HasKeyedTrack(bone.blendTarget != -1 ? bone.blendTarget : bone.current);
    };
    const bool objectPlays = plays(*this);
    const cBone* answering = nullptr;
    for (int i = 0; i < stepped; ++i)
    {
        cBone& bone = *bones[i];
        if (speedSlot >= 0)
        {
            GiveSpeed(bone.TrackAt(speedSlot), speed);
        }
        bone.AdvanceTracks(frameTime);
        if (i < kHintedBones)
        {
            HintBone(i, bone);
        }
        if (answering == nullptr && plays(bone))
        {
            answering = &bone;
        }
    }
    for (int i = stepped; i < kHintedBones; ++i)
    {
        stepHints[1 + 3 * i] = stepHints[2 + 3 * i] = stepHints[3 + 3 * i] = 0;
    }
    if (stepped < count)
    {
        if (owedCount == kMostStepsOwed)
        {
            PaySteps();
        }
        owedSteps[owedCount++] = cAnimStep{frameTime, int32_t(speedSlot), speed};
        if (!objectPlays && answering == nullptr)
        {
            // The bone that answers now lies among those that owe: all pay, and the split is
            // found again at the next step.
            PaySteps();
            const int first = FindFirstPlaying();
            answering = first >= 0 && plays(*bones[first]) ? bones[first] : nullptr;
        }
    }
    if (!objectPlays && answering != nullptr)
    {
        KeepAnswers(*answering);
    }
}

void cAnimatedObject::KeepAnswers(const cBone& bone)
{
    const cAnimTrack* track = bone.TrackAt(bone.blendTarget != -1 ? bone.blendTarget : bone.current);
    answerTime = track->GetTime();
    answerLoops = track->GetLoopCount();
    // "None" sends the question on through the tree (see GetAnimationTime): asked afresh then.
    answerKnown = answerTime != -1.0f && answerLoops != -1;
}

// The recursion's order, parents first: a bone's models update after its tracks moved and
// before the bones below it move theirs, as they did.
void cAnimatedObject::Update(float step, float frameTime)
{
    const cFrameParts::cScope timed(cFrameParts::kAnimation);
    if (step == 0.0f && frameTime == 0.0f)
    {
        return;
    }
    answerKnown = false;
    if (!KnowBoneWalk())
    {
        SettleSpeed();
        cBone::Update(step, frameTime);
        return;
    }
    AdvanceTracks(frameTime);
    stepHints[0] = reinterpret_cast<uintptr_t>(TrackAt(current));
    UpdateModels(frameTime);
    // Most bones play the object's slots; the prefetch guesses those. A speed still on its way
    // reaches each bone's track just before the track advances.
    cBone* const* bones = boneWalk.GetData();
    const int count = boneWalk.GetCount();
    const uint32_t epoch = cModel::GetFadeEpoch();
    const int speedSlot = pendingSpeedSlot;
    const float speed = pendingSpeed;
    pendingSpeedSlot = -1;
    auto giveSpeed = [speedSlot, speed](cBone& bone) {
        if (speedSlot >= 0)
        {
            if (cAnimTrack* track = bone.TrackAt(speedSlot))
            {
                track->SetSpeed(speed);
            }
        }
    };
    if (bonesIdleKnown && bonesIdleEpoch == epoch)
    {
        StepBones(frameTime, speedSlot, speed);
        return;
    }
    // A fade may have begun on a bone's model: the steps owed are paid, and this one walks all.
    std::fill(stepHints + 1, std::end(stepHints), uintptr_t(0));
    PaySteps();
    bool idle = true;
    WalkBones(bones, count, current, blendTarget, true, [frameTime, epoch, &idle, &giveSpeed](cBone& bone) {
        giveSpeed(bone);
        bone.AdvanceTracks(frameTime);
        bone.UpdateModels(frameTime);
        idle = idle && bone.modelsIdle && bone.modelsIdleEpoch == epoch;
    });
    bonesIdleKnown = idle;
    bonesIdleEpoch = epoch;
}

void cAnimatedObject::PrefetchStep(int stage) const
{
    if (stage == 0)
    {
        // The body's flags, then the bone's and the object's step fields up to the walk's
        // first bones.
        __builtin_prefetch(&modelsIdle);
        const char* first = reinterpret_cast<const char*>(&current);
        const char* end = reinterpret_cast<const char*>(&boneWalk) + sizeof(cArray<cBone*>) + 2 * sizeof(cBone*);
        PrefetchObject(first, size_t(end - first));
        return;
    }
    // Each hint begins what a step reads there: a bone's fields or a track's playback, at most
    // two lines.
    for (uintptr_t hint : stepHints)
    {
        if (hint != 0)
        {
            __builtin_prefetch(reinterpret_cast<const char*>(hint));
            __builtin_prefetch(reinterpret_cast<const char*>(hint + 64));
        }
    }
}

void cAnimatedObject::HintBone(int index, const cBone& bone)
{
    uintptr_t* hints = stepHints + 1 + 3 * index;
    hints[0] = reinterpret_cast<uintptr_t>(&bone.current);
    hints[1] = reinterpret_cast<uintptr_t>(bone.TrackAt(bone.current));
    hints[2] = reinterpret_cast<uintptr_t>(bone.TrackAt(bone.blendTarget));
}

void cAnimatedObject::SetAnimationSpeed(int slot, float speed)
{
    if (pendingSpeedSlot != slot)
    {
        SettleSpeed();
    }
    if (slot < 0 || !KnowBoneWalk())
    {
        cBone::SetAnimationSpeed(slot, speed);
        return;
    }
    pendingSpeedSlot = slot;
    pendingSpeed = speed;
    if (cAnimTrack* track = TrackAt(slot))
    {
        track->SetSpeed(speed);
    }
}

const cBone* cAnimatedObject::FirstPlayingBone() const
{
    auto plays = [](const cBone& bone) { return bone.HasKeyedTrack(bone.GetAnimation()); };
    if (plays(*this))
    {
        return this;
    }
    for (const cBone* bone : boneWalk)
    {
        if (plays(*bone))
        {
            return bone;
        }
    }
    return nullptr;
}

// A time or loop count of -1 reads as no answer to the recursion, which then passes over that
// bone's subtree: it decides such a case.
float cAnimatedObject::GetAnimationTime() const
{
    return WalkAnswer(answerTime, &cAnimTrack::GetTime, &cBone::GetAnimationTime);
}

int cAnimatedObject::GetLoopCount() const
{
    return WalkAnswer(int(answerLoops), &cAnimTrack::GetLoopCount, &cBone::GetLoopCount);
}

template <typename tValue>
tValue cAnimatedObject::WalkAnswer(tValue kept, tValue (cAnimTrack::*read)() const,
                                   tValue (cBone::*recurse)() const) const
{
    if (answerKnown)
    {
        return kept;
    }
    if (!boneWalkKnown || !boneWalkFlat)
    {
        return (this->*recurse)();
    }
    const cBone* bone = FirstPlayingBone();
    const tValue answer = bone != nullptr ? (bone->TrackAt(bone->GetAnimation())->*read)() : tValue(-1);
    return bone != nullptr && answer == tValue(-1) ? (this->*recurse)() : answer;
}

void cAnimatedObject::SettleSpeed() const
{
    if (pendingSpeedSlot < 0)
    {
        return;
    }
    const int slot = pendingSpeedSlot;
    const float speed = pendingSpeed;
    pendingSpeedSlot = -1;
    auto* self = const_cast<cAnimatedObject*>(this);
    if (!boneWalkKnown || !boneWalkFlat)
    {
        self->cBone::SetAnimationSpeed(slot, speed);
        return;
    }
    PaySteps();  // the steps owed came before this speed
    WalkBones(boneWalk.GetData(), boneWalk.GetCount(), slot, -1, false, [slot, speed](cBone& bone) {
        if (cAnimTrack* track = bone.TrackAt(slot))
        {
            track->SetSpeed(speed);
        }
    });
}

void cAnimatedObject::LoadModel(float newScale, uint32_t colour, const cString& name)
{
    SettleSpeed();
    ForgetSkinInterval();
    cModelLoader loader(*this, newScale, colour, name);
    loader.Load();
    partsStamp = NewPartsStamp();
}

void cAnimatedObject::LoadAnimation(int slot, bool loop, float timeDivisor, const cString& name)
{
    SettleSpeed();
    cAnimationLoader loader(*this, slot, loop, timeDivisor, name);
    loader.Load();
}

cBone* cAnimatedObject::FindPart(const cString& name) const
{
    for (cBone* part : parts)
    {
        if (part->GetName().Equals(name))
        {
            return part;
        }
    }
    return nullptr;
}

cSkin* cAnimatedObject::GetMesh(const cBone* part)
{
    return part != nullptr && part->GetModelCount() > 0 ? part->GetModel(0)->AsSkin() : nullptr;
}

cString cAnimatedObject::GetPlaybackState() const
{
    SettleSpeed();
    cString out;
    cBone::cPlayback previous;
    cBone::cPlayback playback;
    for (int index = -1; index < parts.GetCount(); ++index)
    {
        const cBone* bone = index < 0 ? this : parts[index];
        bone->GetPlayback(playback);
        if (index >= 0)
        {
            out += ' ';
        }
        if (index >= 0 && SamePlayback(playback, previous))
        {
            out += kSameAsBefore;
            continue;
        }
        AppendPlayback(out, playback);
        std::swap(previous, playback);
    }
    return out;
}

bool cAnimatedObject::SetPlaybackState(const cString& text)
{
    SettleSpeed();
    // Read whole first, so that a damaged or foreign text changes nothing.
    const int boneCount = parts.GetCount() + 1;
    auto playbacks = std::make_unique<cBone::cPlayback[]>(size_t(boneCount));
    cPlaybackReader reader(text.GetText());
    for (int index = 0; index < boneCount; ++index)
    {
        if (index > 0 && reader.TakeSame())
        {
            playbacks[index].current = playbacks[index - 1].current;
            playbacks[index].blendTarget = playbacks[index - 1].blendTarget;
            playbacks[index].blendTime = playbacks[index - 1].blendTime;
            playbacks[index].blendElapsed = playbacks[index - 1].blendElapsed;
            for (const cBone::cTrackPlayback& track : playbacks[index - 1].tracks)
            {
                playbacks[index].tracks.Add(track);
            }
            continue;
        }
        if (!ReadPlayback(reader, playbacks[index]))
        {
            return false;
        }
    }
    if (!reader.AtEnd())
    {
        return false;  // more bones than this tree has
    }
    for (int index = 0; index < boneCount; ++index)
    {
        cBone::cPlayback& playback = playbacks[index];
        auto valid = [](float value) { return std::isfinite(value); };
        if (!valid(playback.blendTime) || !valid(playback.blendElapsed))
        {
            return false;
        }
        for (const cBone::cTrackPlayback& track : playback.tracks)
        {
            if (!valid(track.time) || !valid(track.speed))
            {
                return false;
            }
        }
    }
    for (int index = 0; index < boneCount; ++index)
    {
        cBone* bone = index == 0 ? this : parts[index - 1];
        bone->SetPlayback(playbacks[index]);
    }
    return true;
}

void cAnimatedObject::Clear()
{
    SettleSpeed();
    SetNotSaveable();
    DeleteChildren();
    parts.SetCount(0);
    ForgetSkinInterval();
    partsStamp = NewPartsStamp();
}

void cAnimatedObject::SetColor(uint32_t colour)
{
    for (cBone* part : parts)
    {
        if (cSkin* mesh = GetMesh(part))
        {
            mesh->SetColor(colour);
        }
    }
}

void cAnimatedObject::SetSkinInterval(int n)
{
    if (skinIntervalGiven && skinInterval == n)
    {
        return;
    }
    skinInterval = n;
    skinIntervalGiven = true;
    for (cBone* part : parts)
    {
        if (cSkin* mesh = GetMesh(part))
        {
            mesh->SetSkinInterval(n);
        }
    }
}

void cAnimatedObject::ClearTextures()
{
    for (cBone* part : parts)
    {
        if (cSkin* mesh = GetMesh(part))
        {
            for (int subset = 0; subset < mesh->GetSubsetCount(); ++subset)
            {
                mesh->SetSubsetTexture(subset, nullptr, 0);
            }
        }
    }
}

void cAnimatedObject::SetMaterial(cMaterial* material)
{
    for (cBone* part : parts)
    {
        if (cSkin* mesh = GetMesh(part))
        {
            mesh->SetMaterial(material);
        }
    }
}

void cAnimatedObject::SetMaterialByName(const cString& materialName)
{
    cResourceManager* resources = cResourceManager::Get();
    SetMaterial(resources != nullptr ? resources->GetMaterial(materialName, true) : nullptr);
}
