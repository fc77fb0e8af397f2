#include "engine/graphics/cAnimatedObject.h"

#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimationLoader.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cModelLoader.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSkin.h"
#include "engine/platform/cFrameParts.h"

#include <atomic>
#include <typeinfo>

namespace
{
// Models load on the job thread too, hence atomic.
std::atomic<uint64_t> nextPartsStamp{1};

uint64_t NewPartsStamp()
{
    return nextPartsStamp.fetch_add(1, std::memory_order_relaxed);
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
    SetNotSaveable();
    DeleteChildren();
    parts.Free();
    pendingSkins.Free();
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
    for (int stage = 0; stage < 2; ++stage)
    {
        for (const cBone* part : parts)
        {
            part->PrefetchForTransform(stage);
        }
    }
    SettleLocalMatrix();
    CombineTransform(localMatrix, parentWorld, worldMatrix);
    pendingSkins.SetCount(0);
    const cMatrix rootSpace;  // the object's own bone matrix stays the identity
    UpdateChildTransforms(rootSpace, markForDrawing, pendingSkins);
    for (cSkin* skin : pendingSkins)
    {
        if (cBody* part = skin->GetOwner())
        {
            skin->UpdateTransform(part->GetWorldMatrix(), markForDrawing);
        }
    }
    if (active)
    {
        for (cModel* model : models)
        {
            model->UpdateTransform(worldMatrix, markForDrawing);
        }
    }
    if (!bindCaptured)
    {
        CaptureBindPose();
    }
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
        boneWalkKnown = true;
    }
    return boneWalkFlat;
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
}  // namespace

// The recursion's order, parents first: a bone's models update after its tracks moved and
// before the bones below it move theirs, as they did.
void cAnimatedObject::Update(float step, float frameTime)
{
    const cFrameParts::cScope timed(cFrameParts::kAnimation);
    if (step == 0.0f && frameTime == 0.0f)
    {
        return;
    }
    if (!KnowBoneWalk())
    {
        cBone::Update(step, frameTime);
        return;
    }
    AdvanceTracks(frameTime);
    UpdateModels(frameTime);
    // Most bones play the object's slots; the prefetch guesses those.
    cBone* const* bones = boneWalk.GetData();
    const int count = boneWalk.GetCount();
    const uint32_t epoch = cModel::GetFadeEpoch();
    if (bonesIdleKnown && bonesIdleEpoch == epoch)
    {
        WalkBones(bones, count, current, blendTarget, false,
                  [frameTime](cBone& bone) { bone.AdvanceTracks(frameTime); });
        return;
    }
    bool idle = true;
    WalkBones(bones, count, current, blendTarget, true, [frameTime, epoch, &idle](cBone& bone) {
        bone.AdvanceTracks(frameTime);
        bone.UpdateModels(frameTime);
        idle = idle && bone.modelsIdle && bone.modelsIdleEpoch == epoch;
    });
    bonesIdleKnown = idle;
    bonesIdleEpoch = epoch;
}

void cAnimatedObject::SetAnimationSpeed(int slot, float speed)
{
    if (!KnowBoneWalk())
    {
        cBone::SetAnimationSpeed(slot, speed);
        return;
    }
    WalkBones(boneWalk.GetData(), boneWalk.GetCount(), slot, -1, false, [slot, speed](cBone& bone) {
        if (cAnimTrack* track = bone.TrackAt(slot))
        {
            track->SetSpeed(speed);
        }
    });
    if (cAnimTrack* track = TrackAt(slot))
    {
        track->SetSpeed(speed);
    }
}

void cAnimatedObject::LoadModel(float newScale, uint32_t colour, const cString& name)
{
    ForgetSkinInterval();
    cModelLoader loader(*this, newScale, colour, name);
    loader.Load();
    partsStamp = NewPartsStamp();
}

void cAnimatedObject::LoadAnimation(int slot, bool loop, float timeDivisor, const cString& name)
{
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

void cAnimatedObject::Clear()
{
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
