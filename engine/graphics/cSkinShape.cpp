#include "engine/graphics/cSkinShape.h"

cSkinShape::cSkinShape()
{
    vertexFormat = kVertexColor;
    // A skin keeps its vertices in device buffers for skinning; an outline is never skinned,
    // and client memory lets it be built without a device, as every other built shape is.
    deviceBuffers = false;
}

cSkinShape::~cSkinShape()
{
    earList.Free();
}

// Leaves the rebuild flag set: a marked shape follows its skin vertices at every update.
void cSkinShape::Rebuild()
{
    vertexFormat = kVertexColor;
    indexFormat = kIndex16;  // the indices below are written as 16-bit values
    EnsureSubsets(1);
    const int corners = GetSkinVertexCount();
    const cArray<cSkinVertex>& outline = GetSkinVertices();
    if (corners < 3 || corners > kMaxCorners)
    {
        vertexBytes = 0;
        subsets[0]->indexBytes = 0;
        return;
    }
    ReserveGeometry(corners, 0, 3 * corners - 6);
    if (GetVertexCount() != corners || GetSubsetIndexCount(0) != 3 * corners - 6)
    {
        vertexBytes = 0;
        subsets[0]->indexBytes = 0;
        return;
    }
    auto* vertices = reinterpret_cast<cColorVertex*>(vertexData);
    for (int i = 0; i < corners; ++i)
    {
        vertices[i] = {outline[i].position.x, outline[i].position.y, 0.0f, 0xFFFFFFFFu};
    }

    earList.SetCount(corners);
    for (int i = 0; i < corners; ++i)
    {
        earList[i] = i;
    }
    auto* indices = reinterpret_cast<uint16_t*>(subsets[0]->indexData);
    while (earList.GetCount() > 2)
    {
        const int count = earList.GetCount();
        // The first corner that turns the expected way, else the last one.
        int ear = count - 1;
        for (int k = 0; k < count; ++k)
        {
            const cVector& p = outline[earList[k]].position;
            const cVector& q = outline[earList[(k + 1) % count]].position;
            const cVector& r = outline[earList[(k + count - 1) % count]].position;
            if ((q.y - p.y) * (r.x - p.x) - (r.y - p.y) * (q.x - p.x) <= 0.0f)
            {
                ear = k;
                break;
            }
        }
        *indices++ = uint16_t(earList[(ear + count - 1) % count]);
        *indices++ = uint16_t(earList[ear]);
        *indices++ = uint16_t(earList[(ear + 1) % count]);
        earList.RemoveAt(ear);
    }
    earList.Free();
}
