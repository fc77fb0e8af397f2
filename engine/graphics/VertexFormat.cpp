#include "engine/graphics/VertexFormat.h"

const VertexFormatInfo kVertexFormats[kVertexFormatCount] = {
    {0x042, 16}, {0x142, 24}, {0x112, 0}, {0x052, 0}, {0x152, 36}, {0x212, 0}, {0x242, 0}, {0x252, 0},
};

uint32_t GetVertexFormatFvf(int format)
{
    return format >= 0 && format < kVertexFormatCount ? kVertexFormats[format].fvf : 0;
}

uint32_t GetVertexFormatStride(int format)
{
    return format >= 0 && format < kVertexFormatCount ? kVertexFormats[format].stride : 0;
}

uint32_t GetIndexSize(int indexFormat)
{
    return indexFormat == kIndex32 ? 4 : 2;
}

uint32_t GetIndexDeviceFormat(int indexFormat)
{
    return indexFormat == kIndex32 ? 102 : 101;
}
