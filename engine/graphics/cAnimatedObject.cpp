#include "engine/graphics/cAnimatedObject.h"

#include "engine/graphics/cAnimationLoader.h"
#include "engine/graphics/cModelLoader.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSkin.h"
#include "engine/platform/cFrameParts.h"

#include <atomic>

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

void cAnimatedObject::Update(float step, float frameTime)
{
    const cFrameParts::cScope timed(cFrameParts::kAnimation);
    if (step == 0.0f && frameTime == 0.0f)
    {
        return;
    }
    for (int stage = 0; stage < 3; ++stage)
    {
        for (const cBone* part : parts)
        {
            part->PrefetchForUpdate(stage);
        }
    }
    cBone::Update(step, frameTime);
}

void cAnimatedObject::SetAnimationSpeed(int slot, float speed)
{
    for (int stage = 0; stage < 3; ++stage)
    {
        for (const cBone* part : parts)
        {
            part->PrefetchForSpeed(stage, slot);
        }
    }
    cBone::SetAnimationSpeed(slot, speed);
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
