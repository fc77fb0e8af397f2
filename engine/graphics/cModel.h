#pragma once
// Drawable geometry: one vertex array, a list of subsets (each an index list with a material
// and up to eight stage textures), a local and a world matrix, a colour with an optional timed
// fade, and the drawing switches (billboard, clipping, line list). A body owns its models,
// updates them each frame and gives them their world matrix; the renderer draws a subset when
// its material lists it as a holder, which SetSubsetMaterial arranges through the resource
// manager. Concrete kinds (rectangles, sprites, shapes, ribbons, particles, skins) build their
// geometry in Rebuild. Models may be built on the job thread: client memory is the truth, and
// device buffers (skinned meshes only) are processor copies the main thread uploads.
// A model owns its storage, never its materials or textures.
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cModelSubset.h"
#include "source/base/cArray.h"
#include "source/base/cMatrix.h"
#include "source/base/cString.h"
#include "source/base/cTracked.h"

#include <atomic>
#include <cstdint>

class cBody;
class cMaterial;
class cTexture;
class cDeviceBuffer;
class cResourceManager;
class cSkin;

class cModel
{
public:
    QORRIN_TRACKED_NEW

    // Format 0, 16-bit indices, one empty subset, identity matrices, no owner, colour 0.
    cModel();
    // Clear, then the subsets go.
    virtual ~cModel();
    cModel(const cModel&) = delete;
    cModel& operator=(const cModel&) = delete;

    // Base: clears the rebuild flag. Kinds build their vertices and indices here.
    virtual void Rebuild();
    // Base: advances the colour fade. A kind that overrides it sets updatesEveryFrame in its
    // constructor, or its body stops calling it once no model of the body is fading.
    virtual void Update(float frameTime);
    // world = local x parentWorld; Rebuild when marked; with markForDrawing every subset waits
    // to be drawn. Nothing at all when the model does not follow the transform.
    virtual void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing);
    // The model as a skinned mesh, else null; asked for every part every frame, so no dynamic_cast.
    virtual cSkin* AsSkin() { return nullptr; }
    // A kind may keep what it computed for its vertices and write them only when they are read:
    // the renderer calls this before it draws the model, a lock before it hands them out.
    void PrepareVertices()
    {
        if (verticesPending)
        {
            SettleWorld();  // the pose the vertices are written from
            verticesPending = false;
            WritePendingVertices();
        }
    }

    // Vertex storage, in vertices of the current format.
    void SetVertexCapacity(int count);
    void SetVertexCount(int count, bool grow);
    int GetVertexCount() const;
    uint8_t* GetVertexData() { return vertexData; }
    const uint8_t* GetVertexData() const { return vertexData; }
    int GetVertexBytes() const { return vertexBytes; }
    int GetVertexCapacityBytes() const { return vertexCapacity; }
    int GetVertexFormat() const { return vertexFormat; }
    // The field only; the storage is not converted.
    void SetVertexFormat(int format) { vertexFormat = format; }
    int GetIndexFormat() const { return indexFormat; }
    void SetIndexFormat(int format) { indexFormat = format; }
    uint32_t GetVertexStride() const { return GetVertexFormatStride(vertexFormat); }
    uint32_t GetIndexSize() const { return ::GetIndexSize(indexFormat); }
    // Device buffers only: lock the used range into the vertex data / unlock and forget it.
    // A lock first writes vertices the model keeps pending (see PrepareVertices).
    void LockVertices();
    void UnlockVertices();

    // Subsets. Every operation taking a subset index first grows the list to reach it; indices
    // from kMaxSubsets on are ignored, so a stray number cannot exhaust memory.
    static constexpr int kMaxSubsets = 65536;
    void EnsureSubsets(int count);
    int GetSubsetCount() const { return subsets.GetCount(); }
    // The record itself (the renderer reads and clears its visible flag); null out of range.
    cModelSubset* GetSubset(int index) const
    {
        return index >= 0 && index < subsets.GetCount() ? subsets[index] : nullptr;
    }
    // Where the subset's pointer is kept, so a walk over many models can fetch it ahead.
    const void* GetSubsetSlot(int index) const { return subsets.begin() + index; }
    void SetSubsetIndexCapacity(int subset, int count);
    void SetSubsetIndexCount(int subset, int count, bool grow);
    int GetSubsetIndexCount(int subset);
    uint8_t* GetSubsetIndexData(int subset);
    void LockSubsetIndices(int subset);
    void UnlockSubsetIndices(int subset);

    // Materials and textures through the resource manager's holder records.
    void SetSubsetMaterial(int subset, cMaterial* material);
    void SetMaterial(cMaterial* material);
    cMaterial* GetSubsetMaterial(int subset);
    // The material's name, empty without one.
    cString GetSubsetMaterialName(int subset);
    void ReleaseSubsetMaterial(int subset);
    // Unknown names fall back to "SYSTEM/default"; when that is missing too nothing changes.
    void SetSubsetMaterialByName(int subset, const cString& name);
    void SetMaterialByName(const cString& name);
    void SetSubsetTexture(int subset, cTexture* texture, int stage);
    void SetTexture(cTexture* texture);
    cTexture* GetSubsetTexture(int subset, int stage);
    void ReleaseSubsetTexture(int subset, int stage);
    // Unknown names leave the stage as it was.
    void SetSubsetTextureByName(int subset, const cString& name, int stage);
    void SetTextureByName(const cString& name, int stage);
    // For the resource manager when it destroys a resource that is still held: the pointer is
    // forgotten without releasing anything (the holder records go with the resource).
    void ForgetSubsetMaterial(int subset);
    void ForgetSubsetTexture(int subset, int stage);

    // Colour and fade.
    void SetColor(uint32_t newColor);
    uint32_t GetModelColor() const { return color; }
    // Starts a fade from `from` to `to` over duration seconds (0 cancels).
    void FadeColor(uint32_t from, uint32_t to, float duration);
    bool IsFading() const { return fadeDuration != 0.0f; }
    // Update would change nothing, now and until a fade begins: bodies skip the Update of
    // models that say so. Kinds that override Update set updatesEveryFrame.
    bool IsIdleBetweenFrames() const { return !updatesEveryFrame && fadeDuration == 0.0f; }
    // Counts the fades begun anywhere, on any thread: an idle mark taken at one count holds
    // while the count stays.
    static uint32_t GetFadeEpoch() { return fadeEpoch.load(std::memory_order_relaxed); }

    // Placement and switches.
    void SetTranslation(float x, float y, float z);
    cMatrix& GetLocalMatrix()
    {
        SettleWorld();
        return localMatrix;
    }
    const cMatrix& GetLocalMatrix() const { return localMatrix; }
    cMatrix& GetWorldMatrix()
    {
        SettleWorld();
        return worldMatrix;
    }
    const cMatrix& GetWorldMatrix() const
    {
        SettleWorld();
        return worldMatrix;
    }
    void SetWorldMatrix(const cMatrix& matrix)
    {
        SettleWorld();
        worldMatrix = matrix;
    }
    // A mesh of an animated object may be placed (and take its bones' matrices) only when it is
    // drawn or read: see cAnimatedObject::UpdateTransform. Every reader of its world matrix or
    // pending vertices settles it first.
    void SettleWorld() const
    {
        if (worldOwed)
        {
            SettleOwner();
        }
    }
    void SetFollowsTransform(bool follows) { followsTransform = follows; }
    bool FollowsTransform() const { return followsTransform; }
    cBody* GetOwner() const { return owner; }
    void SetOwner(cBody* body) { owner = body; }
    void MarkForRebuild() { rebuild = true; }
    bool IsMarkedForRebuild() const { return rebuild; }
    void SetYDown(bool on) { yDown = on; }
    bool IsYDown() const { return yDown; }
    void SetLineList(bool on) { lineList = on; }
    bool IsLineList() const { return lineList; }
    virtual void SetBillboard(bool on) { billboard = on; }
    bool IsBillboard() const { return billboard; }
    float GetBillboardAngle() const { return billboardAngle; }
    void SetBillboardAngle(float radians) { billboardAngle = radians; }
    void AddBillboardAngle(float radians) { billboardAngle += radians; }
    // Where a billboard stands from its own origin, along the camera's right, up and view.
    void SetBillboardOffset(const cVector& offset) { billboardOffset = offset; }
    const cVector& GetBillboardOffset() const { return billboardOffset; }
    void SetClipSize(float width, float height);
    float GetClipWidth() const { return clipWidth; }
    float GetClipHeight() const { return clipHeight; }

    // Device buffers (skinned meshes): vertices and indices live in device buffers instead of
    // client memory. Only switched on before any storage exists.
    void UseDeviceBuffers();
    bool HasDeviceBuffers() const { return deviceBuffers; }
    cDeviceBuffer* GetVertexBuffer() const { return vertexBuffer; }

    // Releases every subset's material and every stage texture, frees all storage and empties
    // the subset list.
    void Clear();

protected:
    // The renderer's resource manager, or null without one.
    static cResourceManager* GetResourceManager();
    // Writes the vertices kept pending; called once per verticesPending set.
    virtual void WritePendingVertices() {}
    // The bookkeeping of a marked UpdateTransform without the placement, which its owner makes
    // when something reads it: the rebuild and the subsets marked for drawing.
    void OweMarkedTransform();
    // Storage for at least the counts, then the counts in use (clamped to the storage).
    void ReserveGeometry(int vertices, int subset, int indices);
    // Writes a quad (triangles 0 1 2 and 3 2 1) into the reserved geometry of subset 0, as far
    // as the storage took it; the format must be kVertexColorUv with 16-bit indices.
    void WriteQuad(const cColorUvVertex (&corners)[4]);

    uint8_t* vertexData = nullptr;
    // Nearly every model has one or two subsets: their pointers stay in the model, and the
    // first record is the model's own, so drawing and deleting a model read no block beside it.
    cInlineArray<cModelSubset*, 2> subsets;
    cModelSubset firstSubset;
    int32_t vertexBytes = 0;
    int32_t vertexCapacity = 0;
    int32_t vertexFormat = kVertexColor;
    int32_t indexFormat = kIndex16;
    bool followsTransform = true;
    cMatrix localMatrix;
    cMatrix worldMatrix;
    cBody* owner = nullptr;
    cDeviceBuffer* vertexBuffer = nullptr;
    bool deviceBuffers = false;
    // A subset was given a material or texture since the last Clear: holder or use lists may
    // name the model, and another thread's destroy may detach it, so Clear takes their lock.
    // Written only by the thread that builds the model.
    bool givenResources = false;
    float clipWidth = 0.0f;
    float clipHeight = 0.0f;
    bool rebuild = false;
    bool yDown = false;
    bool lineList = false;
    bool billboard = false;
    float billboardAngle = 0.0f;
    cVector billboardOffset;
    uint32_t color = 0;
    uint32_t fadeFrom = 0;
    uint32_t fadeTo = 0;
    float fadeDuration = 0.0f;
    float fadeElapsed = 0.0f;
    bool updatesEveryFrame = false;
    // The vertices wait to be written by WritePendingVertices; Clear forgets them.
    bool verticesPending = false;
    // The owner's placement of this model is owed (see SettleWorld).
    bool worldOwed = false;

private:
    static inline std::atomic<uint32_t> fadeEpoch{0};

    void SettleOwner() const;
    void ReleaseMaterialHold(int subset);
    void ReleaseTextureHold(int subset, int stage);
    void ResizeIndexStorage(cModelSubset& subset, int bytes);
};
