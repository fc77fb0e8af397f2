#include "engine/graphics/cSkin.h"

#include "engine/core/cConsole.h"
#include "engine/graphics/cBone.h"
#include "engine/graphics/cRenderer.h"

#include <algorithm>
#include <cmath>

namespace
{
// TransformVector and TransformPoint, the same operations in the same order, inlined for the
// vertex loop.
inline cVector Turn(const cVector& v, const cMatrix& m)
{
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8], v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10]};
}
inline cVector Place(const cVector& p, const cMatrix& m)
{
    cVector turned = Turn(p, m);
    return {turned.x + m.m[12], turned.y + m.m[13], turned.z + m.m[14]};
}

const cSkinVertex kRestVertex = {
    {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {{-1, 0.0f}, {-1, 0.0f}, {-1, 0.0f}, {-1, 0.0f}}};
}  // namespace

cSkin::cSkin()
{
    SetVertexFormat(kVertexNormalColorUv);
    UseDeviceBuffers();
}

cSkin::~cSkin()
{
    skinVertices.Free();
    deformers.Free();
    deformerMatrices.Free();
}

// ---- Rest vertices and weights -----------------------------------------------------------

int cSkin::AddVertex(const cVector& position)
{
    PrepareVertices();
    cSkinVertex vertex = kRestVertex;
    vertex.position = position;
    return skinVertices.Add(vertex);
}

void cSkin::SetVertexNormal(int vertex, const cVector& normal)
{
    PrepareVertices();
    if (vertex >= 0 && vertex < skinVertices.GetCount())
    {
        skinVertices[vertex].normal = normal;
    }
}

int cSkin::AddDeformer(cBone* bone)
{
    PrepareVertices();
    return deformers.Add(bone);
}

void cSkin::AssignWeight(int vertex, cBone* bone, float weight)
{
    PrepareVertices();
    if (weight == 0.0f)
    {
        return;
    }
    if (bone == nullptr)
    {
        ::Log("Warning! Weight assigned to null!", 0, "", "");
        return;
    }
    int index = deformers.FindLast(bone);
    if (index < 0)
    {
        index = deformers.Add(bone);
    }
    SetVertexWeight(vertex, index, weight);
}

void cSkin::SetVertexWeight(int vertex, int deformer, float weight)
{
    PrepareVertices();
    if (weight == 0.0f || vertex < 0 || vertex >= skinVertices.GetCount())
    {
        return;
    }
    cSkinInfluence* slots = skinVertices[vertex].influences;
    int chosen = 0;
    for (int i = 1; i < cSkinVertex::kInfluences; ++i)
    {
        if (slots[i].deformer == deformer)
        {
            chosen = i;
        }
        else if (slots[chosen].deformer == deformer)
        {
        }
        else if (slots[i].deformer == -1)
        {
            chosen = i;
        }
        else if (slots[chosen].deformer == -1)
        {
        }
        else if (slots[chosen].weight > slots[i].weight)
        {
            chosen = i;
        }
    }
    if (weight > slots[chosen].weight)
    {
        slots[chosen] = {deformer, weight};
    }
}

bool cSkin::AnyDeformerAnimating() const
{
    for (cBone* bone : deformers)
    {
        if (bone != nullptr && bone->IsAnimating())
        {
            return true;
        }
    }
    return false;
}

// ---- Skinning ----------------------------------------------------------------------------

void cSkin::BakeBindPose()
{
    PrepareVertices();
    for (cSkinVertex& vertex : skinVertices)
    {
        vertex.position = TransformPoint(vertex.position, worldMatrix);
        vertex.normal = TransformVector(vertex.normal, worldMatrix);
    }
    localMatrix.SetIdentity();
    bindBaked = true;
}

void cSkin::Skin()
{
    PrepareVertices();  // a write still pending comes first, its colour with it
    TakeDeformerMatrices();
    WriteSkinnedVertices();
}

void cSkin::TakeDeformerMatrices()
{
    int deformerCount = deformers.GetCount();
    deformerMatrices.SetCount(deformerCount);
    for (int d = 0; d < deformerCount; ++d)
    {
        if (cBone* bone = deformers[d])
        {
            cMatrix::Multiply(bone->GetInverseBindMatrix(), bone->GetBoneMatrix(), deformerMatrices[d]);
        }
    }
}

void cSkin::WriteSkinnedVertices()
{
    int count = skinVertices.GetCount();
    SetVertexCount(count, true);
    LockVertices();
    auto* drawn = reinterpret_cast<cNormalColorUvVertex*>(vertexData);
    // Mended: only what the buffer holds is written (a refused buffer used to be overrun).
    int writable = drawn != nullptr ? std::min(count, GetVertexCount()) : 0;
    int deformerCount = deformers.GetCount();

    for (int i = 0; i < writable; ++i)
    {
        const cSkinVertex& rest = skinVertices[i];
        cVector position;
        cVector normal;
        float total = 0.0f;
        for (const cSkinInfluence& influence : rest.influences)
        {
            float w = influence.weight;
            if (w == 0.0f)
            {
                continue;  // adds nothing either way
            }
            total += w;
            // Mended: an index outside the deformer list counts as no bone instead of reading past it.
            int d = influence.deformer;
            if (d >= 0 && d < deformerCount && deformers[d] != nullptr)
            {
                position += Place(rest.position, deformerMatrices[d]) * w;
                normal += Turn(rest.normal, deformerMatrices[d]) * w;
            }
            else
            {
                position += rest.position * w;
                normal += rest.normal * w;
            }
        }
        cNormalColorUvVertex& out = drawn[i];
        if (total == 0.0f)
        {
            out.x = rest.position.x;
            out.y = rest.position.y;
            out.z = rest.position.z;
            out.nx = rest.normal.x;
            out.ny = rest.normal.y;
            out.nz = rest.normal.z;
            continue;
        }
        position *= 1.0f / total;
        float length = std::sqrt(Dot(normal, normal));
        if (length != 0.0f)
        {
            normal *= 1.0f / length;
        }
        out.x = position.x;
        out.y = position.y;
        out.z = position.z;
        out.nx = normal.x;
        out.ny = normal.y;
        out.nz = normal.z;
    }
    UnlockVertices();
}

void cSkin::WritePendingVertices()
{
    WriteSkinnedVertices();
    WriteColour(pendingColour);
}

void cSkin::Rebuild()
{
    rebuild = false;
    if (verticesPending)
    {
        pendingColour = ShownColour();  // every vertex takes it when the pending write comes
        return;
    }
    WriteColour(ShownColour());
}

void cSkin::WriteColour(uint32_t shown)
{
    LockVertices();
    if (auto* drawn = reinterpret_cast<cNormalColorUvVertex*>(vertexData))
    {
        for (int i = 0, count = GetVertexCount(); i < count; ++i)
        {
            drawn[i].color = shown;
        }
    }
    UnlockVertices();
}

void cSkin::CountStatistic(bool update)
{
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        RenderStatistics& statistics = renderer->GetStatistics();
        (update ? statistics.skinnedUpdates : statistics.skinnedMeshes)++;
    }
}

void cSkin::SkinAndRebuild()
{
    Skin();
    Rebuild();
    rebuild = false;
}

void cSkin::UpdateTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    if (!followsTransform)
    {
        return;
    }
    if (!skinned)
    {
        cModel::UpdateTransform(parentWorld, markForDrawing);
        return;
    }
    CountStatistic(false);
    if (!bindBaked)
    {
        cModel::UpdateTransform(cMatrix(), markForDrawing);  // world = local
        BakeBindPose();
        cModel::UpdateTransform(parentWorld, markForDrawing);
        SkinAndRebuild();
        poseStale = false;
        return;
    }
    // Mended: an unmarked update leaves a pending colour rebuild for the next marked one (it
    // used to drop it, so a colour set between two such updates never showed).
    if (!markForDrawing)
    {
        return;
    }
    bool skip = false;
    if (skinInterval >= 2)
    {
        skip = updateCounter % skinInterval != 0;
        updateCounter++;
    }
    cModel::UpdateTransform(parentWorld, markForDrawing);
    bool animating = AnyDeformerAnimating();
    // Mended: once the bones stop, the mesh is skinned once more, so the pose they stopped in
    // is drawn rather than the one of the frame before.
    poseStale = poseStale || animating;
    if (!skip && poseStale)
    {
        // The pose of now, written when read; a pending one of before is never seen.
        CountStatistic(true);
        TakeDeformerMatrices();
        pendingColour = ShownColour();
        verticesPending = true;
        rebuild = false;
        poseStale = animating;
        return;
    }
    if (rebuild)
    {
        Rebuild();
        rebuild = false;
    }
}

bool cSkin::CanOweUpdate() const
{
    if (!followsTransform || !skinned)
    {
        return true;
    }
    if (!bindBaked)
    {
        return false;
    }
    for (const cBone* bone : deformers)
    {
        if (bone != nullptr && bone->IsSurelyAnimating())
        {
            return true;
        }
    }
    return false;
}

bool cSkin::WouldKeepPose() const
{
    if (!matricesOwed)
    {
        return false;
    }
    return NextUpdateSkips();
}

bool cSkin::NextUpdateSkips() const
{
    // The next update animates too (see CanOweUpdate): it takes the pose unless it skips.
    return skinInterval >= 2 && updateCounter % skinInterval != 0;
}

void cSkin::KeepOwedPose()
{
    keptMatricesOwed = matricesOwed;
    matricesOwed = false;
}

bool cSkin::WouldKeepKeptPose() const
{
    return keptMatricesOwed && NextUpdateSkips();
}

void cSkin::SettleKeptPose()
{
    if (keptMatricesOwed)
    {
        keptMatricesOwed = false;
        TakeDeformerMatrices();
    }
}

// As UpdateTransform on a marked update with an animating deformer, in the same order.
void cSkin::OweMarkedUpdate()
{
    if (!followsTransform)
    {
        return;
    }
    if (!skinned)
    {
        OweMarkedTransform();
        return;
    }
    CountStatistic(false);
    bool skip = false;
    if (skinInterval >= 2)
    {
        skip = updateCounter % skinInterval != 0;
        updateCounter++;
    }
    OweMarkedTransform();
    poseStale = true;
    if (!skip)
    {
        CountStatistic(true);
        matricesOwed = true;
        keptMatricesOwed = false;  // the pose kept before is never seen
        pendingColour = ShownColour();
        verticesPending = true;
        rebuild = false;
        return;
    }
    if (rebuild)
    {
        Rebuild();
        rebuild = false;
    }
}

void cSkin::SettleOwedUpdate(const cMatrix& parentWorld)
{
    if (!worldOwed)
    {
        return;
    }
    worldOwed = false;
    cBody::CombineTransform(localMatrix, parentWorld, worldMatrix);
    if (matricesOwed)
    {
        matricesOwed = false;
        TakeDeformerMatrices();
    }
}
