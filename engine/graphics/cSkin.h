#pragma once
// A triangle mesh whose vertices follow up to four bones each, computed on the processor and
// written into the mesh's device vertex buffer. The skin keeps a second copy of every vertex at
// rest, with its bone influences; the drawn vertices are recomputed from it while a bone of the
// mesh is animating (at most every N-th marked transform update when an interval is set), and
// once more after the last bone stopped, so the final pose is what stays on screen. A marked
// update after the first takes the bones' matrices at once but writes the vertices from them only
// when they are read (drawn or locked): a mesh nothing draws costs a few matrices, not a pass over
// its vertices. A mesh no bone moves behaves as a plain model with the same vertex layout.
// Weights need not sum to 1: positions are divided by their sum and normals renormalised. The
// model loader makes one for every mesh of a model file; the animated object skins them after
// every bone is placed.
#include "engine/graphics/cModel.h"
#include "source/base/cArray.h"
#include "source/base/cMatrix.h"
#include "source/base/cVector.h"

#include <cstdint>
#include <type_traits>

class cBone;

struct cSkinInfluence
{
    int32_t deformer;  // index into the mesh's deformer list, -1 for none
    float weight;      // 0 when none
};

// One vertex at rest; also the record of compiled model files, 56 bytes, little-endian.
struct cSkinVertex
{
    static constexpr int kInfluences = 4;

    cVector position;
    cVector normal;  // (0, 0, -1) until set
    cSkinInfluence influences[kInfluences];
};
static_assert(sizeof(cSkinVertex) == 56 && std::is_trivially_copyable_v<cSkinVertex>);

class cSkin : public cModel
{
public:
    // Position, normal, colour and one texture coordinate (36 bytes), in device buffers.
    cSkin();
    ~cSkin() override;

    cSkin* AsSkin() override { return this; }

    // Every drawn vertex takes the model colour, or opaque white while the colour is 0.
    void Rebuild() override;
    // The first update bakes the rest positions into the skinning space and skins; later marked
    // updates skin while a deformer bone animates. Unmarked updates change nothing.
    void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing) override;

    // The halves of a marked update after the first, for an animated object that places its
    // parts only when something reads them. CanOweUpdate: the update's choices are known
    // without the bones' matrices (a deformer plays a looping track, which no step stops).
    // WouldKeepPose: an owed update that took the pose is still what a next one leaves (that
    // one skips). OweMarkedUpdate: everything of UpdateTransform but the world matrix and the
    // deformers' matrices, which SettleOwedUpdate takes, from the bones placed as they stood.
    bool CanOweUpdate() const;
    bool WouldKeepPose() const;
    void OweMarkedUpdate();
    void SettleOwedUpdate(const cMatrix& parentWorld);
    // A pose the mesh keeps showing while later placements are owed: the object keeps the
    // placement it was taken at, and the mesh takes the deformers' matrices from that one
    // (SettleKeptPose), before the newest is made. KeepOwedPose turns the pose the last owed
    // update took into the kept one; WouldKeepKeptPose: the next update still skips, so the
    // kept pose stays what is shown; DropKeptPose: it is no longer seen.
    void KeepOwedPose();
    bool WouldKeepKeptPose() const;
    void DropKeptPose() { keptMatricesOwed = false; }
    void SettleKeptPose();

    // Rest vertices. AddVertex returns the new vertex's index.
    int AddVertex(const cVector& position);
    void SetVertexNormal(int vertex, const cVector& normal);
    int GetSkinVertexCount() const { return skinVertices.GetCount(); }
    const cSkinVertex& GetSkinVertex(int vertex) const { return skinVertices[vertex]; }
    // The loaders fill and rescale the rest vertices in bulk.
    cArray<cSkinVertex>& GetSkinVertices()
    {
        PrepareVertices();
        return skinVertices;
    }

    // Weight 0 does nothing; no bone logs "Warning! Weight assigned to null!". The bone joins
    // the deformer list when it is not in it yet.
    void AssignWeight(int vertex, cBone* bone, float weight);
    // Picks one of the four influence slots: the deformer's own slot, else an empty one (the
    // last first), else the one of smallest weight (the earlier on equal weights); the slot takes
    // (deformer, weight) only when the weight is greater than the slot's.
    void SetVertexWeight(int vertex, int deformer, float weight);

    // Deformers (not owned; an entry may be null for a bone the file named but nobody had).
    int AddDeformer(cBone* bone);
    int GetDeformerCount() const { return deformers.GetCount(); }
    cBone* GetDeformer(int index) const { return deformers[index]; }
    bool AnyDeformerAnimating() const;

    void MarkSkinned() { skinned = true; }
    bool IsSkinned() const { return skinned; }
    // Re-skin at most every n-th marked update; 0 and 1 mean every one.
    void SetSkinInterval(int n) { skinInterval = n; }
    int GetSkinInterval() const { return skinInterval; }

    // Rest positions and normals := themselves x the world matrix (which is then the mesh's
    // local matrix); the local matrix becomes the identity.
    void BakeBindPose();
    bool IsBindBaked() const { return bindBaked; }
    // Drawn positions and normals from the rest vertices and the deformers' bone matrices.
    void Skin();

protected:
    // The vertices of the pose taken at the last marked update, in the colour given since.
    void WritePendingVertices() override;

private:
    void CountStatistic(bool update);
    // The next marked update keeps the pose it finds (its interval skips it).
    bool NextUpdateSkips() const;
    void SkinAndRebuild();
    // The deformers' matrices of now, which the vertices are skinned with.
    void TakeDeformerMatrices();
    // Positions and normals from the rest vertices and the matrices taken.
    void WriteSkinnedVertices();
    void WriteColour(uint32_t shown);
    uint32_t ShownColour() const { return color != 0 ? color : 0xFFFFFFFFu; }

    cArray<cBone*> deformers;
    bool skinned = false;
    bool bindBaked = false;
    cArray<cSkinVertex> skinVertices;
    int32_t skinInterval = 0;
    int32_t updateCounter = 0;
    // A deformer moved since the drawn vertices were last skinned.
    bool poseStale = false;
    // An owed update took the pose: the deformers' matrices follow at the settle.
    bool matricesOwed = false;
    // The pose kept is owed its matrices from the older placement the object keeps.
    bool keptMatricesOwed = false;
    // Taken by Skin and by marked updates, kept until the vertices are written (and to spare
    // allocations).
    cArray<cMatrix> deformerMatrices;
    // The colour a pending write gives every vertex: Rebuild's while a write is pending.
    uint32_t pendingColour = 0;
};
