#pragma once
// A model whose geometry a test gives directly: vertices of one of the drawn layouts and the
// 16-bit indices of each subset. Rebuild keeps what was given.
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cModel.h"

#include <cstdint>
#include <cstring>
#include <vector>

class cTestMesh : public cModel
{
public:
    template <typename Vertex> void SetVertices(int format, const std::vector<Vertex>& vertices)
    {
        SetVertexFormat(format);
        SetVertexCount(int(vertices.size()), true);
        std::memcpy(GetVertexData(), vertices.data(), vertices.size() * sizeof(Vertex));
    }
    void SetIndices(int subset, const std::vector<uint16_t>& indices)
    {
        SetSubsetIndexCount(subset, int(indices.size()), true);
        std::memcpy(GetSubsetIndexData(subset), indices.data(), indices.size() * sizeof(uint16_t));
    }

    // `triangles` separate triangles in subset 0: the draw's primitive count names the mesh.
    static cTestMesh* Triangles(int triangles)
    {
        auto* mesh = QNEW cTestMesh;
        std::vector<cColorVertex> vertices;
        std::vector<uint16_t> indices;
        for (int i = 0; i < triangles * 3; ++i)
        {
            vertices.push_back({float(i % 3), float(i / 3), 0.0f, 0xFFFFFFFF});
            indices.push_back(uint16_t(i));
        }
        mesh->SetVertices(kVertexColor, vertices);
        mesh->SetIndices(0, indices);
        return mesh;
    }
};
