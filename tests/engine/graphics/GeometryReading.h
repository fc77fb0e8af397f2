#pragma once
// Reading back what a model built: its vertices as records and subset 0's 16-bit indices.
#include "engine/graphics/cModel.h"

#include <vector>

template <typename Vertex> std::vector<Vertex> VerticesOf(const cModel& model)
{
    std::vector<Vertex> vertices;
    if (model.GetVertexStride() != sizeof(Vertex))
    {
        return vertices;
    }
    const auto* data = reinterpret_cast<const Vertex*>(model.GetVertexData());
    for (int i = 0; i < model.GetVertexCount(); ++i)
    {
        vertices.push_back(data[i]);
    }
    return vertices;
}

inline std::vector<int> IndicesOf(cModel& model, int subset = 0)
{
    std::vector<int> indices;
    const auto* data = reinterpret_cast<const uint16_t*>(model.GetSubsetIndexData(subset));
    for (int i = 0; i < model.GetSubsetIndexCount(subset); ++i)
    {
        indices.push_back(data[i]);
    }
    return indices;
}

// One transform update: a marked model rebuilds.
inline void Build(cModel& model)
{
    model.UpdateTransform(cMatrix(), false);
}
