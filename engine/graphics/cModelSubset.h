#pragma once
// One index list of a model with its material, its eight stage textures and its
// waiting-to-be-drawn flag. The model owns the index storage; material and textures are held
// through the resource manager's holder records (the model sets and releases them, never
// this record). The renderer reads the record directly and clears `visible` when it draws it.
#include "source/base/cString.h"
#include "source/base/cTracked.h"

#include <cstdint>

class cMaterial;
class cTexture;
class cDeviceBuffer;

struct cModelSubset
{
    QORRIN_TRACKED_NEW

    static constexpr int kStages = 8;

    uint8_t* indexData = nullptr;  // client memory; with device buffers, the locked range
    int32_t indexBytes = 0;        // in use: index count x index size
    int32_t indexCapacity = 0;     // allocated
    cMaterial* material = nullptr;
    cTexture* textures[kStages] = {};  // override the material's texture on that stage
    bool visible = false;              // set by the transform update, cleared by drawing
    cString name;                      // set only by the model loader
    cDeviceBuffer* indexBuffer = nullptr;  // only with device buffers
};
