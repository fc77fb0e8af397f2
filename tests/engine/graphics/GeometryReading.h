#pragma once
// Reading back what a model built: its vertices as records and a subset's indices, in the
// model's index format.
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
    const uint8_t* data = model.GetSubsetIndexData(subset);
    const bool wide = model.GetIndexFormat() == kIndex32;
    for (int i = 0; i < model.GetSubsetIndexCount(subset); ++i)
    {
        indices.push_back(wide ? int(reinterpret_cast<const uint32_t*>(data)[i])
                               : int(reinterpret_cast<const uint16_t*>(data)[i]));
    }
    return indices;
}

// One transform update: a marked model rebuilds.
inline void Build(cModel& model)
{
    model.UpdateTransform(cMatrix(), false);
}
