#pragma once
// Many small models drawn as one: each slot copies a sub-model's vertices (placed by the
// sub-model's local matrix) and subset 0's indices into its own fixed range of the
// collection's one vertex array and one subset, so a crowd of shapes costs one draw. The
// collection neither owns its sub-models nor watches them: a marked collection copies them
// again at every transform update. Nothing in the engine makes one yet.
#include "engine/graphics/cModel.h"
#include "source/base/cArray.h"

#include <cstdint>

class cSlotCollection : public cModel
{
public:
    // No slots; the vertex format is the one the sub-models will share.
    explicit cSlotCollection(int format = kVertexColor);
    ~cSlotCollection() override;

    // Slot a owns vertices [a x verticesPerSlot, (a + 1) x verticesPerSlot) and indices
    // [a x indicesPerSlot, ...) of subset 0. Sizes the storage, empties every slot and marks
    // the model. False, with nothing changed, for negative numbers or when the vertex
    // numbers would outgrow the index format.
    bool SetLayout(int slotCount, int verticesPerSlot, int indicesPerSlot);
    // Not owned; null empties the slot. Out-of-range slots are ignored.
    void SetSlot(int slot, cModel* model);
    cModel* GetSlot(int slot) const;
    int GetSlotCount() const { return slots.GetCount(); }
    int GetVerticesPerSlot() const { return verticesPerSlot; }
    int GetIndicesPerSlot() const { return indicesPerSlot; }

    // Every slot in order: an empty slot's indices are all 0 (its vertices stay); a filled
    // one takes what fits of its model's indices (offset to the slot's vertices, converted
    // between 16 and 32 bits) with 0 after them, and what fits of its vertices, positions
    // placed by the model's local matrix (normals are not turned). The rebuild flag stays.
    void Rebuild() override;

protected:
    cArray<cModel*> slots;
    int32_t verticesPerSlot = 0;
    int32_t indicesPerSlot = 0;

private:
    void FillSlot(int slot, cModel& model);
};
