#include "engine/graphics/cModel.h"

#include "engine/graphics/cBody.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cDeviceBuffer.h"
#include "source/base/Color.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
const char* const kDefaultMaterial = "SYSTEM/default";

bool ValidStage(int stage)
{
    return stage >= 0 && stage < cModelSubset::kStages;
}

// Copies what fits of an old device buffer into its replacement.
void CopyBuffer(cDeviceBuffer* from, cDeviceBuffer* to, int bytes)
{
    if (from == nullptr || to == nullptr || bytes <= 0)
    {
        return;
    }
    void* target = nullptr;
    if (to->Lock(0, 0, &target) != DeviceResult::Ok)
    {
        return;
    }
    from->Read([&](const uint8_t* data, uint32_t size) {
        std::memcpy(target, data, std::min<size_t>(size, size_t(bytes)));
    });
    to->Unlock();
}
}  // namespace

cModel::cModel()
{
    EnsureSubsets(1);
}

cModel::~cModel()
{
    Clear();
    subsets.Free();
}

cResourceManager* cModel::GetResourceManager()
{
    cRenderer* renderer = cRenderer::GetRenderer();
    return renderer != nullptr ? renderer->GetResourceManager() : nullptr;
}

void cModel::Rebuild()
{
    rebuild = false;
}

void cModel::Update(float frameTime)
{
    if (fadeDuration == 0.0f)
    {
        return;
    }
    fadeElapsed += frameTime;
    if (fadeElapsed >= fadeDuration)
    {
        if (color != fadeTo)
        {
            color = fadeTo;
            rebuild = true;
        }
        fadeFrom = fadeTo = 0;
        fadeDuration = fadeElapsed = 0.0f;
        return;
    }
    uint32_t faded = LerpColor(fadeFrom, fadeTo, fadeElapsed / fadeDuration);
    if (faded != color)
    {
        color = faded;
        rebuild = true;
    }
}

void cModel::UpdateTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    if (!followsTransform)
    {
        return;
    }
    cBody::CombineTransform(localMatrix, parentWorld, worldMatrix);
    if (rebuild)
    {
        Rebuild();
    }
    if (markForDrawing)
    {
        for (cModelSubset* subset : subsets)
        {
            subset->visible = true;
        }
    }
}

void cModel::OweMarkedTransform()
{
    if (rebuild)
    {
        Rebuild();
    }
    for (cModelSubset* subset : subsets)
    {
        subset->visible = true;
    }
    worldOwed = true;
}

void cModel::SettleOwner() const
{
    if (owner != nullptr)
    {
        owner->SettleOwedPlacement();
    }
    // A model whose owner let it go keeps the world it had.
    const_cast<cModel*>(this)->worldOwed = false;
}

// ---- Vertex storage ----------------------------------------------------------------------

void cModel::SetVertexCapacity(int count)
{
    int64_t wanted = int64_t(std::max(count, 0)) * GetVertexStride();
    if (wanted > INT32_MAX / 2)
    {
        return;  // refused: no model needs a gigabyte of vertices
    }
    int bytes = int(wanted);
    if (bytes == vertexCapacity)
    {
        return;
    }
    if (deviceBuffers)
    {
        cDevice* device = cRenderer::GetDevice();
        if (device == nullptr)
        {
            return;
        }
        UnlockVertices();
        cDeviceBuffer* replacement =
            bytes > 0 ? device->CreateVertexBuffer(uint32_t(bytes), GetVertexFormatFvf(vertexFormat)) : nullptr;
        if (bytes > 0 && replacement == nullptr)
        {
            return;
        }
        CopyBuffer(vertexBuffer, replacement, std::min(bytes, vertexBytes));
        delete vertexBuffer;
        vertexBuffer = replacement;
    }
    else
    {
        uint8_t* block = bytes > 0 ? static_cast<uint8_t*>(MemAlloc(size_t(bytes), __FILE__, __LINE__)) : nullptr;
        if (vertexData != nullptr && block != nullptr)
        {
            std::memcpy(block, vertexData, size_t(std::min(bytes, vertexCapacity)));
        }
        MemFree(vertexData);
        vertexData = block;
    }
    vertexCapacity = bytes;
    vertexBytes = std::min(vertexBytes, bytes);
}

void cModel::SetVertexCount(int count, bool grow)
{
    int64_t bytes = int64_t(std::max(count, 0)) * GetVertexStride();
    if (grow && bytes > vertexCapacity)
    {
        SetVertexCapacity(count);
    }
    vertexBytes = int(std::min<int64_t>(bytes, vertexCapacity));
}

int cModel::GetVertexCount() const
{
    uint32_t stride = GetVertexStride();
    return stride != 0 ? int(uint32_t(vertexBytes) / stride) : 0;
}

void cModel::LockVertices()
{
    PrepareVertices();
    if (!deviceBuffers || vertexBuffer == nullptr || vertexData != nullptr)
    {
        return;
    }
    void* data = nullptr;
    if (vertexBuffer->Lock(0, uint32_t(vertexBytes), &data) == DeviceResult::Ok)
    {
        vertexData = static_cast<uint8_t*>(data);
    }
}

void cModel::UnlockVertices()
{
    if (!deviceBuffers || vertexBuffer == nullptr || vertexData == nullptr)
    {
        return;
    }
    vertexBuffer->Unlock();
    vertexData = nullptr;
}

void cModel::UseDeviceBuffers()
{
    if (vertexCapacity == 0 && vertexData == nullptr)
    {
        deviceBuffers = true;
    }
}

// ---- Subsets -----------------------------------------------------------------------------

void cModel::EnsureSubsets(int count)
{
    if (count > kMaxSubsets)
    {
        count = kMaxSubsets;
    }
    while (subsets.GetCount() < count)
    {
        subsets.Add(subsets.GetCount() == 0 ? &firstSubset : QNEW cModelSubset);
    }
}

void cModel::ResizeIndexStorage(cModelSubset& subset, int bytes)
{
    if (deviceBuffers)
    {
        cDevice* device = cRenderer::GetDevice();
        if (device == nullptr)
        {
            return;
        }
        if (subset.indexBuffer != nullptr && subset.indexData != nullptr)
        {
            subset.indexBuffer->Unlock();
            subset.indexData = nullptr;
        }
        cDeviceBuffer* replacement =
            bytes > 0 ? device->CreateIndexBuffer(uint32_t(bytes), DeviceFormat(GetIndexDeviceFormat(indexFormat)))
                      : nullptr;
        if (bytes > 0 && replacement == nullptr)
        {
            return;
        }
        CopyBuffer(subset.indexBuffer, replacement, std::min(bytes, subset.indexBytes));
        delete subset.indexBuffer;
        subset.indexBuffer = replacement;
    }
    else
    {
        uint8_t* block = bytes > 0 ? static_cast<uint8_t*>(MemAlloc(size_t(bytes), __FILE__, __LINE__)) : nullptr;
        if (subset.indexData != nullptr && block != nullptr)
        {
            std::memcpy(block, subset.indexData, size_t(std::min(bytes, subset.indexCapacity)));
        }
        MemFree(subset.indexData);
        subset.indexData = block;
    }
    subset.indexCapacity = bytes;
    subset.indexBytes = std::min(subset.indexBytes, bytes);
}

void cModel::SetSubsetIndexCapacity(int subset, int count)
{
    if (subset < 0 || subset >= kMaxSubsets)
    {
        return;
    }
    EnsureSubsets(subset + 1);
    int64_t wanted = int64_t(std::max(count, 0)) * GetIndexSize();
    if (wanted > INT32_MAX / 2)
    {
        return;
    }
    if (int(wanted) != subsets[subset]->indexCapacity)
    {
        ResizeIndexStorage(*subsets[subset], int(wanted));
    }
}

void cModel::SetSubsetIndexCount(int subset, int count, bool grow)
{
    if (subset < 0 || subset >= kMaxSubsets)
    {
        return;
    }
    EnsureSubsets(subset + 1);
    int64_t bytes = int64_t(std::max(count, 0)) * GetIndexSize();
    if (grow && bytes > subsets[subset]->indexCapacity)
    {
        SetSubsetIndexCapacity(subset, count);
    }
    subsets[subset]->indexBytes = int(std::min<int64_t>(bytes, subsets[subset]->indexCapacity));
}

int cModel::GetSubsetIndexCount(int subset)
{
    if (subset < 0 || subset >= kMaxSubsets)
    {
        return 0;
    }
    EnsureSubsets(subset + 1);
    return int(uint32_t(subsets[subset]->indexBytes) / GetIndexSize());
}

uint8_t* cModel::GetSubsetIndexData(int subset)
{
    if (subset < 0 || subset >= kMaxSubsets)
    {
        return nullptr;
    }
    EnsureSubsets(subset + 1);
    return subsets[subset]->indexData;
}

void cModel::LockSubsetIndices(int subset)
{
    if (!deviceBuffers || subset < 0 || subset >= kMaxSubsets)
    {
        return;
    }
    EnsureSubsets(subset + 1);
    cModelSubset& record = *subsets[subset];
    if (record.indexBuffer == nullptr || record.indexData != nullptr)
    {
        return;
    }
    void* data = nullptr;
    if (record.indexBuffer->Lock(0, uint32_t(record.indexBytes), &data) == DeviceResult::Ok)
    {
        record.indexData = static_cast<uint8_t*>(data);
    }
}

void cModel::UnlockSubsetIndices(int subset)
{
    if (!deviceBuffers || subset < 0 || subset >= kMaxSubsets)
    {
        return;
    }
    EnsureSubsets(subset + 1);
    cModelSubset& record = *subsets[subset];
    if (record.indexBuffer == nullptr || record.indexData == nullptr)
    {
        return;
    }
    record.indexBuffer->Unlock();
    record.indexData = nullptr;
}

void cModel::ReserveGeometry(int vertices, int subset, int indices)
{
    // Sprites and shapes reserve the same counts at every rebuild: counts already in use have
    // their storage, so nothing would change.
    if (vertices >= 0 && indices >= 0 && subset >= 0 && subset < subsets.GetCount() &&
        int64_t(vertices) * GetVertexStride() == vertexBytes &&
        int64_t(indices) * GetIndexSize() == subsets[subset]->indexBytes)
    {
        return;
    }
    if (int64_t(vertices) * GetVertexStride() > vertexCapacity)
    {
        SetVertexCapacity(vertices);
    }
    SetVertexCount(vertices, false);
    EnsureSubsets(subset + 1);
    if (int64_t(indices) * GetIndexSize() > subsets[subset]->indexCapacity)
    {
        SetSubsetIndexCapacity(subset, indices);
    }
    SetSubsetIndexCount(subset, indices, false);
}

void cModel::WriteQuad(const cColorUvVertex (&corners)[4])
{
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
    // Counts as the storage took them (a refused capacity gives fewer), read once: sprites
    // rebuild every frame.
    const int vertexCount = GetVertexCount();
    const int indexCount = GetSubsetIndexCount(0);
    auto* vertices = reinterpret_cast<cColorUvVertex*>(vertexData);
    for (int i = 0; i < vertexCount && i < 4 && vertices != nullptr; ++i)
    {
        vertices[i] = corners[i];
    }
    auto* indices = reinterpret_cast<uint16_t*>(subsets[0]->indexData);
    for (int i = 0; i < indexCount && i < 6 && indices != nullptr; ++i)
    {
        indices[i] = kQuadIndices[i];
    }
}

// ---- Materials and textures --------------------------------------------------------------

void cModel::ReleaseMaterialHold(int subset)
{
    cMaterial* old = subsets[subset]->material;
    if (old != nullptr && old->IsManaged())
    {
        if (cResourceManager* resources = GetResourceManager())
        {
            resources->ReleaseMaterial(old, this, subset);
        }
    }
}

void cModel::SetSubsetMaterial(int subset, cMaterial* material)
{
    if (subset < 0 || subset >= kMaxSubsets)
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    EnsureSubsets(subset + 1);
    ReleaseMaterialHold(subset);
    subsets[subset]->material = material;
    givenResources = givenResources || material != nullptr;
    if (material != nullptr && material->IsManaged())
    {
        if (cResourceManager* resources = GetResourceManager())
        {
            resources->AllocateMaterial(material, this, subset);
        }
    }
}

void cModel::SetMaterial(cMaterial* material)
{
    for (int subset = 0; subset < subsets.GetCount(); ++subset)
    {
        SetSubsetMaterial(subset, material);
    }
}

cMaterial* cModel::GetSubsetMaterial(int subset)
{
    if (subset < 0 || subset >= kMaxSubsets)
    {
        return nullptr;
    }
    EnsureSubsets(subset + 1);
    return subsets[subset]->material;
}

cString cModel::GetSubsetMaterialName(int subset)
{
    cMaterial* material = GetSubsetMaterial(subset);
    return material != nullptr ? material->GetName() : cString();
}

void cModel::ReleaseSubsetMaterial(int subset)
{
    if (subset < 0 || subset >= kMaxSubsets)
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    EnsureSubsets(subset + 1);
    ReleaseMaterialHold(subset);
    subsets[subset]->material = nullptr;
}

void cModel::SetSubsetMaterialByName(int subset, const cString& name)
{
    // Held from the lookup to the hold, so another thread's purge cannot take the resource between.
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    if (subset < 0 || subset >= kMaxSubsets)
    {
        return;
    }
    EnsureSubsets(subset + 1);
    cResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
    {
        return;
    }
    if (cMaterial* material = resources->GetMaterial(name, true))
    {
        SetSubsetMaterial(subset, material);
    }
    else if (!name.Equals(kDefaultMaterial))
    {
        SetSubsetMaterialByName(subset, kDefaultMaterial);
    }
}

void cModel::SetMaterialByName(const cString& name)
{
    // Held from the lookup to the hold, so another thread's purge cannot take the resource between.
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    for (int subset = 0; subset < subsets.GetCount(); ++subset)
    {
        SetSubsetMaterialByName(subset, name);
    }
}

void cModel::ReleaseTextureHold(int subset, int stage)
{
    cTexture* old = subsets[subset]->textures[stage];
    if (old == nullptr)
    {
        return;
    }
    if (old->IsManaged())
    {
        if (cResourceManager* resources = GetResourceManager())
        {
            resources->ReleaseTexture(old, this, subset, stage);
        }
    }
    else
    {
        old->ReleaseUse(this, subset, stage);
    }
}

// Unmanaged textures are counted as used as well, so that a purge never destroys a texture a
// subset still shows.
void cModel::SetSubsetTexture(int subset, cTexture* texture, int stage)
{
    if (subset < 0 || subset >= kMaxSubsets || !ValidStage(stage))
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    EnsureSubsets(subset + 1);
    ReleaseTextureHold(subset, stage);
    subsets[subset]->textures[stage] = texture;
    if (texture == nullptr)
    {
        return;
    }
    givenResources = true;
    if (texture->IsManaged())
    {
        if (cResourceManager* resources = GetResourceManager())
        {
            resources->AllocateTexture(texture, this, subset, stage);
        }
    }
    else
    {
        texture->AddUse(this, subset, stage);
    }
}

void cModel::SetTexture(cTexture* texture)
{
    for (int subset = 0; subset < subsets.GetCount(); ++subset)
    {
        SetSubsetTexture(subset, texture, 0);
    }
}

cTexture* cModel::GetSubsetTexture(int subset, int stage)
{
    if (subset < 0 || subset >= kMaxSubsets || !ValidStage(stage))
    {
        return nullptr;
    }
    EnsureSubsets(subset + 1);
    return subsets[subset]->textures[stage];
}

void cModel::ReleaseSubsetTexture(int subset, int stage)
{
    SetSubsetTexture(subset, nullptr, stage);
}

void cModel::SetSubsetTextureByName(int subset, const cString& name, int stage)
{
    // Held from the lookup to the hold, so another thread's purge cannot take the resource between.
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    if (subset < 0 || subset >= kMaxSubsets || !ValidStage(stage))
    {
        return;
    }
    EnsureSubsets(subset + 1);
    cResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
    {
        return;
    }
    if (cTexture* texture = resources->GetTexture(name, true))
    {
        SetSubsetTexture(subset, texture, stage);
    }
}

void cModel::SetTextureByName(const cString& name, int stage)
{
    // Held from the lookup to the hold, so another thread's purge cannot take the resource between.
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    for (int subset = 0; subset < subsets.GetCount(); ++subset)
    {
        SetSubsetTextureByName(subset, name, stage);
    }
}

void cModel::ForgetSubsetMaterial(int subset)
{
    if (cModelSubset* record = GetSubset(subset))
    {
        record->material = nullptr;
    }
}

void cModel::ForgetSubsetTexture(int subset, int stage)
{
    cModelSubset* record = GetSubset(subset);
    if (record != nullptr && ValidStage(stage))
    {
        record->textures[stage] = nullptr;
    }
}

// ---- Colour ------------------------------------------------------------------------------

void cModel::SetColor(uint32_t newColor)
{
    fadeFrom = fadeTo = 0;
    fadeDuration = fadeElapsed = 0.0f;
    if (newColor != color)
    {
        color = newColor;
        rebuild = true;
    }
}

void cModel::FadeColor(uint32_t from, uint32_t to, float duration)
{
    SetColor(from);
    if (duration > 0.0f)
    {
        fadeFrom = from;
        fadeTo = to;
        fadeDuration = duration;
        fadeEpoch.fetch_add(1, std::memory_order_relaxed);
    }
}

// ---- Placement ---------------------------------------------------------------------------

void cModel::SetTranslation(float x, float y, float z)
{
    localMatrix.SetRow(3, cVector{x, y, z});
}

void cModel::SetClipSize(float width, float height)
{
    clipWidth = width;
    clipHeight = height;
}

// ---- Teardown ----------------------------------------------------------------------------

// Mended: stage textures are released here too; their holder records used to outlive the model.
void cModel::Clear()
{
    // A model never given a resource is on no holder list, so no other thread reaches it: a
    // clear of thousands of shapes takes the lock only for those that show one.
    std::unique_lock<std::recursive_mutex> guard(cResourceManager::GetMutex(), std::defer_lock);
    if (givenResources)
    {
        guard.lock();
    }
    UnlockVertices();
    verticesPending = false;
    for (int subset = 0; subset < subsets.GetCount(); ++subset)
    {
        cModelSubset* record = subsets[subset];
        ReleaseMaterialHold(subset);
        record->material = nullptr;
        for (int stage = 0; stage < cModelSubset::kStages; ++stage)
        {
            ReleaseTextureHold(subset, stage);
            record->textures[stage] = nullptr;
        }
        UnlockSubsetIndices(subset);
        delete record->indexBuffer;
        record->indexBuffer = nullptr;
        if (!deviceBuffers)
        {
            MemFree(record->indexData);
        }
        record->indexData = nullptr;
        record->indexCapacity = 0;
        record->indexBytes = 0;
        if (record == &firstSubset)
        {
            // Kept for the next EnsureSubsets, as a new record would come.
            record->visible = false;
            record->name = cString();
        }
        else
        {
            delete record;
        }
    }
    subsets.SetCount(0);
    delete vertexBuffer;
    vertexBuffer = nullptr;
    if (!deviceBuffers)
    {
        MemFree(vertexData);
    }
    vertexData = nullptr;
    vertexCapacity = 0;
    vertexBytes = 0;
    givenResources = false;  // every hold was released above
}
