#include "engine/graphics/cSlotCollection.h"

#include "source/base/cMatrix.h"
#include "source/base/cVector.h"

#include <algorithm>
#include <cstring>

namespace
{
uint32_t ReadIndex(const uint8_t* indices, int format, int i)
{
    if (format == kIndex32)
    {
        uint32_t value;
        std::memcpy(&value, indices + size_t(i) * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, indices + size_t(i) * 2, 2);
    return value;
}

void WriteIndex(uint8_t* indices, int format, int i, uint32_t value)
{
    if (format == kIndex32)
    {
        std::memcpy(indices + size_t(i) * 4, &value, 4);
        return;
    }
    const uint16_t narrow = uint16_t(value);
    std::memcpy(indices + size_t(i) * 2, &narrow, 2);
}
}  // namespace

cSlotCollection::cSlotCollection(int format)
{
    vertexFormat = format;
}

cSlotCollection::~cSlotCollection()
{
    slots.Free();
}

bool cSlotCollection::SetLayout(int slotCount, int newVerticesPerSlot, int newIndicesPerSlot)
{
    if (slotCount < 0 || newVerticesPerSlot < 0 || newIndicesPerSlot < 0)
    {
        return false;
    }
    const int64_t vertices = int64_t(slotCount) * newVerticesPerSlot;
    const int64_t indices = int64_t(slotCount) * newIndicesPerSlot;
    const int64_t vertexNumbers = indexFormat == kIndex32 ? int64_t(INT32_MAX) : int64_t(65536);
    if (vertices > vertexNumbers || vertices > INT32_MAX / 64 || indices > INT32_MAX / 8)
    {
        return false;
    }
    // Sizing here, not by the owner, keeps every slot's writes inside the storage.
    ReserveGeometry(int(vertices), 0, int(indices));
    if (GetVertexCount() != vertices || GetSubsetIndexCount(0) != indices)
    {
        ReserveGeometry(0, 0, 0);
        slots.SetCount(0);
        verticesPerSlot = indicesPerSlot = 0;
        return false;
    }
    slots.SetCount(slotCount);
    for (cModel*& slot : slots)
    {
        slot = nullptr;
    }
    verticesPerSlot = newVerticesPerSlot;
    indicesPerSlot = newIndicesPerSlot;
    MarkForRebuild();
    return true;
}

void cSlotCollection::SetSlot(int slot, cModel* model)
{
    // A collection cannot hold itself: it would copy its storage over itself.
    if (slot >= 0 && slot < slots.GetCount() && model != this)
    {
        slots[slot] = model;
    }
}

cModel* cSlotCollection::GetSlot(int slot) const
{
    return slot >= 0 && slot < slots.GetCount() ? slots[slot] : nullptr;
}

// Leaves the rebuild flag set: a marked collection follows its sub-models at every update.
void cSlotCollection::Rebuild()
{
    uint8_t* indices = GetSubsetIndexData(0);
    // The storage may have been changed behind SetLayout's back: only whole slots that fit.
    const int stride = int(GetVertexStride());
    const int indexSize = int(GetIndexSize());
    for (int a = 0; a < slots.GetCount(); ++a)
    {
        const int64_t vertexEnd = (int64_t(a) + 1) * verticesPerSlot * stride;
        const int64_t indexEnd = (int64_t(a) + 1) * indicesPerSlot * indexSize;
        if (indices == nullptr || vertexData == nullptr || vertexEnd > vertexCapacity ||
            indexEnd > subsets[0]->indexCapacity)
        {
            break;
        }
        if (slots[a] == nullptr)
        {
            for (int i = 0; i < indicesPerSlot; ++i)
            {
                WriteIndex(indices, indexFormat, a * indicesPerSlot + i, 0);
            }
            continue;
        }
        FillSlot(a, *slots[a]);
    }
}

void cSlotCollection::FillSlot(int slot, cModel& model)
{
    uint8_t* indices = GetSubsetIndexData(0);
    const uint8_t* sourceIndices = model.GetSubsetIndexData(0);
    const int sourceCount = sourceIndices != nullptr ? model.GetSubsetIndexCount(0) : 0;
    const int taken = std::min(indicesPerSlot, sourceCount);
    const uint32_t firstVertex = uint32_t(slot) * uint32_t(verticesPerSlot);
    for (int i = 0; i < indicesPerSlot; ++i)
    {
        const uint32_t value = i < taken ? ReadIndex(sourceIndices, model.GetIndexFormat(), i) + firstVertex : 0;
        WriteIndex(indices, indexFormat, slot * indicesPerSlot + i, value);
    }

    // Mended: a sub-model of another layout would be copied as the wrong bytes, and past its
    // own storage when its vertices are larger; such a slot keeps its old vertices.
    const uint32_t stride = GetVertexStride();
    const uint8_t* sourceVertices = model.GetVertexData();
    if (model.GetVertexStride() != stride || stride == 0 || sourceVertices == nullptr)
    {
        return;
    }
    const int copied = std::min(model.GetVertexCount(), verticesPerSlot);
    uint8_t* target = vertexData + size_t(firstVertex) * stride;
    std::memcpy(target, sourceVertices, size_t(copied) * stride);
    const cMatrix& placement = model.GetLocalMatrix();
    for (int v = 0; v < copied; ++v)
    {
        // Every layout begins with the position.
        cVector position;
        std::memcpy(&position, target + size_t(v) * stride, sizeof(cVector));
        position = TransformPoint(position, placement);
        std::memcpy(target + size_t(v) * stride, &position, sizeof(cVector));
    }
}
