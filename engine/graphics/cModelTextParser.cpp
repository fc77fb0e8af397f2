#include "engine/graphics/cModelTextParser.h"

#include "engine/core/cCommand.h"
#include "engine/graphics/LoaderBytes.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "engine/graphics/cModelFile.h"
#include "engine/graphics/cSkin.h"

#include <cmath>
#include <cstring>

namespace
{
const char* const kMeshMaterial = "SYSTEM/blendedlighted";
const char* const kObjectParent = "Scene_Root";
constexpr int kShownErrors = 16;
// "Textures/" before the name and a four-character extension after it.
constexpr int kTexturePrefix = 9;
constexpr int kTextureAffixes = 13;

// The text of a row's word, for messages.
cString RowWord(const cCommand& line, int index)
{
    return index == 0 ? line.GetName() : line.GetArg(index - 1).GetText();
}

const cNormalColorUvVertex kNewVertex = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
}  // namespace

cModelTextParser::cModelTextParser(cAnimatedObject& object, cArray<cBone*>& parts, const cString& modelName,
                                   const char* text, int size)
    : object(object), parts(parts), modelName(modelName), text(text), size(text != nullptr ? size : 0)
{
}

cModelTextParser::~cModelTextParser()
{
    vertices.Free();
    triangles.Free();
}

void cModelTextParser::Parse()
{
    ForEachLine(&cModelTextParser::Pass1);
    FinishMesh();
    part = nullptr;
    block = eBlock::None;
    ForEachLine(&cModelTextParser::Pass2);
    AttachLeftovers();
}

// ---- Lines -------------------------------------------------------------------------------

void cModelTextParser::ForEachLine(void (cModelTextParser::*handle)(const cCommand&, bool))
{
    bool firstPass = handle == &cModelTextParser::Pass1;
    bool lineEndReported = false;
    cCommand command;
    cTextLines lines(text, size);
    const char* line = nullptr;
    int length = 0;
    while (lines.Next(line, length))
    {
        lineNumber = lines.GetNumber();
        if (lines.EndedInLfAlone() && firstPass && !lineEndReported)
        {
            Error("the line ends in LF alone; lines end in CR LF");
            lineEndReported = true;
        }
        // Mended: a line ends at a zero byte, as the engine's texts do. Part names with a zero
        // inside compiled into names the compiled reader cuts there, and the parts came back
        // renamed.
        length = int(strnlen(line, size_t(length)));
        bool isRow = length == 0 || line[0] != '*';
        command.Parse(line, length, "", 0, false);
        if (command.IsEmpty())
        {
            continue;  // a blank line is no row: the rows after it keep their numbers
        }
        (this->*handle)(command, isRow);
    }
}

int cModelTextParser::RowCount(const cCommand& line)
{
    return line.GetArgCount() + 1;
}

// A row's numbers are all its words: the first is the command's name.
float cModelTextParser::RowNumber(const cCommand& line, int index)
{
    if (index == 0)
    {
        const cString& first = line.GetName();
        return cCommandArg::ReadFloat(first.GetText(), first.GetStoredLength());
    }
    return line.GetArg(index - 1).GetFloat();
}

bool cModelTextParser::NeedNumbers(const cCommand& line, bool isRow, int count)
{
    int given = isRow ? RowCount(line) : line.GetArgCount();
    if (given >= count)
    {
        return true;
    }
    Error((isRow ? cString("the row") : "'" + line.GetName() + "'") + " has " + cString::FromInt(given) +
          " numbers of " + cString::FromInt(count));
    return false;
}

bool cModelTextParser::NeedMesh(const cCommand& line)
{
    if (mesh != nullptr)
    {
        return true;
    }
    Error("'" + line.GetName() + "' comes where no mesh is open");
    return false;
}

int cModelTextParser::NextRow(int count)
{
    int row = rowNumber++;
    if (row < count)
    {
        return row;
    }
    Error("the block has more rows than its " + cString::FromInt(count));
    return -1;
}

// Integers of the text are its numbers truncated toward zero.
bool cModelTextParser::ToIndex(float value, int64_t& index)
{
    if (!std::isfinite(value) || std::fabs(value) >= 4.0e18f)
    {
        return false;
    }
    index = int64_t(value);
    return true;
}

void cModelTextParser::Error(const cString& errorText)
{
    errorCount++;
    if (errorCount <= kShownErrors)
    {
        object.Log("Cannot read model '" + modelName + "'. Line " + cString::FromInt(lineNumber) + ": " + errorText +
                       ".",
                   3);
    }
    else if (errorCount == kShownErrors + 1)
    {
        object.Log("Cannot read model '" + modelName + "'. Further errors are not shown.", 3);
    }
}

// ---- Pass 1: parts, meshes, vertices, triangles, clusters --------------------------------

void cModelTextParser::StartPart(const cCommand& line, bool withMesh)
{
    FinishMesh();
    part = QNEW cBone;
    part->SetName(line.GetArg(0).GetText());
    parts.Add(part);
    block = eBlock::None;
    if (!withMesh)
    {
        return;
    }
    mesh = QNEW cSkin;
    part->AddModel(mesh);
    vertices.SetCount(0);
    vertexRows = 0;
    verticesGiven = false;
    triangles.SetCount(0);
    clusterCount = 0;
    currentCluster = 0;
    // Mended: every mesh starts with empty cluster textures; a cluster the mesh did not texture
    // used to show the texture of the previous mesh's cluster of that number.
    for (cString& texture : clusterTextures)
    {
        texture = cString();
    }
}

void cModelTextParser::Pass1(const cCommand& line, bool isRow)
{
    if (isRow)
    {
        Row1(line);
        return;
    }
    const cString& keyword = line.GetName();
    if (IsPartKeyword(keyword) || keyword.Equals("*MESH"))
    {
        StartPart(line, keyword.Equals("*MESH"));
        return;
    }
    block = eBlock::None;  // every other keyword closes the open block
    rowNumber = 0;
    int64_t count = 0;
    if (keyword.Equals("*VERTICES"))
    {
        if (!NeedMesh(line) || !NeedNumbers(line, false, 1))
        {
            return;
        }
        if (!ToIndex(line.GetArg(0).GetFloat(), count) || count < 0 || count > cModelFile::kMaxVertices)
        {
            Error("the vertex count " + line.GetArg(0).GetText() + " is not one of 0 to 65536");
            return;
        }
        if (verticesGiven)
        {
            Error("mesh '" + part->GetName() + "' has a second vertex block");
            return;
        }
        verticesGiven = true;
        vertices.SetCount(int(count));
        for (cNormalColorUvVertex& vertex : vertices)
        {
            vertex = kNewVertex;
        }
        block = eBlock::Vertices;
    }
    else if (keyword.Equals("*INDICES"))
    {
        if (!NeedMesh(line) || !NeedNumbers(line, false, 1))
        {
            return;
        }
        // A row takes at least six bytes ("0 0 0" and its line end): no honest count is larger.
        if (!ToIndex(line.GetArg(0).GetFloat(), count) || count < 0 || count > size / 6)
        {
            Error("the triangle count " + line.GetArg(0).GetText() + " does not fit the file");
            return;
        }
        triangles.SetCount(int(count));
        for (cTriangle& triangle : triangles)
        {
            triangle = cTriangle{{0, 0, 0}, 0, false};
        }
        clusterCount = 0;
        currentCluster = 0;
        block = eBlock::Triangles;
    }
    else if (keyword.Equals("*NORMALS") || keyword.Equals("*VERTEXCOLORS") || keyword.Equals("*UVS"))
    {
        if (NeedMesh(line))
        {
            block = keyword.Equals("*NORMALS") ? eBlock::Normals
                    : keyword.Equals("*UVS")   ? eBlock::Uvs
                                               : eBlock::Colors;
        }
    }
    else if (keyword.Equals("*CLUSTER"))
    {
        if (!NeedMesh(line))
        {
            return;
        }
        if (clusterCount >= kClusters - 1)
        {
            Error("mesh '" + part->GetName() + "' has more than 31 clusters");
            currentCluster = -1;  // its rows and texture go nowhere
            return;
        }
        currentCluster = ++clusterCount;
        blockCluster = currentCluster;
        block = eBlock::Cluster;
    }
    else if (keyword.Equals("*TEXTURE"))
    {
        if (!NeedMesh(line) || currentCluster < 0)
        {
            return;
        }
        const cString& path = line.GetArg(0).GetText();
        if (path.GetStoredLength() < kTextureAffixes)
        {
            Error("the texture path '" + path + "' is shorter than 13 characters");
            return;
        }
        clusterTextures[currentCluster] = path.Mid(kTexturePrefix, path.GetStoredLength() - kTextureAffixes);
    }
    else if (keyword.Equals("*NEUTRALPOS") || keyword.Equals("*NEUTRALROT"))
    {
        if (part == nullptr)
        {
            Error("'" + keyword + "' comes before any part");
            return;
        }
        if (!NeedNumbers(line, false, 3))
        {
            return;
        }
        float x = line.GetArg(0).GetFloat();
        float y = line.GetArg(1).GetFloat();
        float z = line.GetArg(2).GetFloat();
        if (keyword.Equals("*NEUTRALPOS"))
        {
            part->GetLocalMatrix().SetTranslation(ExporterPosition(x, y, z));
        }
        else
        {
            const cVector rotation = ExporterRotation(x, y, z);
            part->GetLocalMatrix().SetRotation(rotation.x, rotation.y, rotation.z);
        }
    }
}

void cModelTextParser::Row1(const cCommand& line)
{
    int row = 0;
    switch (block)
    {
    case eBlock::Vertices:
        if ((row = NextRow(vertices.GetCount())) < 0)
        {
            return;
        }
        vertexRows = row + 1;
        if (NeedNumbers(line, true, 3))
        {
            cNormalColorUvVertex& vertex = vertices[row];
            vertex.x = -RowNumber(line, 0);
            vertex.y = RowNumber(line, 1);
            vertex.z = RowNumber(line, 2);
        }
        return;
    case eBlock::Triangles:
    {
        if ((row = NextRow(triangles.GetCount())) < 0 || !NeedNumbers(line, true, 3))
        {
            return;
        }
        int64_t corners[3];
        for (int i = 0; i < 3; ++i)
        {
            if (!ToIndex(RowNumber(line, i), corners[i]) || corners[i] < 0 || corners[i] >= vertices.GetCount())
            {
                Error("triangle " + cString::FromInt(row) + " names vertex " + RowWord(line, i) + " of " +
                      cString::FromInt(vertices.GetCount()));
                return;
            }
        }
        // The exporter winds the other way round.
        triangles[row] = cTriangle{{int32_t(corners[0]), int32_t(corners[2]), int32_t(corners[1])},
                                   triangles[row].cluster, true};
        return;
    }
    case eBlock::Normals:
        if ((row = NextRow(vertices.GetCount())) >= 0 && NeedNumbers(line, true, 3))
        {
            cNormalColorUvVertex& vertex = vertices[row];
            vertex.nx = -RowNumber(line, 0);
            vertex.ny = RowNumber(line, 1);
            vertex.nz = RowNumber(line, 2);
        }
        return;
    case eBlock::Colors:
        if ((row = NextRow(vertices.GetCount())) >= 0 && NeedNumbers(line, true, 4))
        {
            uint32_t channels[4] = {};  // r, g, b, a
            for (int i = 0; i < 4; ++i)
            {
                int64_t value = 0;
                ToIndex(RowNumber(line, i), value);
                channels[i] = uint32_t(value) & 0xFF;
            }
            uint32_t argb = channels[3] << 24 | channels[0] << 16 | channels[1] << 8 | channels[2];
            vertices[row].color = argb != 0 ? argb : 0xFFFFFFFFu;
        }
        return;
    case eBlock::Uvs:
        if ((row = NextRow(vertices.GetCount())) >= 0 && NeedNumbers(line, true, 2))
        {
            vertices[row].u = RowNumber(line, 0);
            vertices[row].v = 1.0f - RowNumber(line, 1);
        }
        return;
    case eBlock::Cluster:
    {
        int64_t triangle = 0;
        if (!NeedNumbers(line, true, 1))
        {
            return;
        }
        if (!ToIndex(RowNumber(line, 0), triangle) || triangle < 0 || triangle >= triangles.GetCount())
        {
            Error("the cluster names triangle " + line.GetName() + " of " + cString::FromInt(triangles.GetCount()));
            return;
        }
        triangles[int(triangle)].cluster = blockCluster;  // a later claim wins
        return;
    }
    default:
        return;  // rows outside a block are ignored
    }
}

void cModelTextParser::FinishMesh()
{
    if (mesh == nullptr)
    {
        return;
    }
    int count = vertices.GetCount();
    if (verticesGiven && vertexRows < count)
    {
        Error("mesh '" + part->GetName() + "' has rows for " + cString::FromInt(vertexRows) + " of its " +
              cString::FromInt(count) + " vertices");
    }
    if (count > 0)
    {
        mesh->SetVertexCapacity(count);
        mesh->SetVertexCount(count, false);
        if (mesh->GetVertexCount() != count)
        {
            Error("there is no vertex storage for mesh '" + part->GetName() + "'");
        }
        mesh->LockVertices();
        if (mesh->GetVertexData() != nullptr)
        {
            std::memcpy(mesh->GetVertexData(), vertices.GetData(), size_t(mesh->GetVertexBytes()));
        }
        mesh->UnlockVertices();
    }
    for (const cNormalColorUvVertex& vertex : vertices)
    {
        int rest = mesh->AddVertex(cVector{vertex.x, vertex.y, vertex.z});
        mesh->SetVertexNormal(rest, cVector{vertex.nx, vertex.ny, vertex.nz});
    }
    WriteSubsets();
    part->RegisterMaterialProperties();
    mesh = nullptr;
}

// One subset per cluster that claims triangles, in cluster order, each named after and textured
// with its own cluster's texture. Mended: an empty cluster no longer leaves its texture (or an
// empty subset at the end) behind for the next one.
void cModelTextParser::WriteSubsets()
{
    int perCluster[kClusters] = {};
    int missing = 0;
    for (const cTriangle& triangle : triangles)
    {
        if (triangle.given)
        {
            perCluster[triangle.cluster]++;
        }
        else
        {
            missing++;
        }
    }
    if (missing > 0)
    {
        Error("mesh '" + part->GetName() + "' has no rows for " + cString::FromInt(missing) + " of its " +
              cString::FromInt(triangles.GetCount()) + " triangles");
    }
    int subset = 0;
    for (int cluster = 0; cluster <= clusterCount; ++cluster)
    {
        int indexCount = perCluster[cluster] * 3;
        if (indexCount == 0)
        {
            continue;
        }
        mesh->SetSubsetIndexCount(subset, indexCount, true);
        mesh->LockSubsetIndices(subset);
        auto* indices = reinterpret_cast<uint16_t*>(mesh->GetSubsetIndexData(subset));
        if (mesh->GetSubsetIndexCount(subset) != indexCount || indices == nullptr)
        {
            mesh->UnlockSubsetIndices(subset);
            Error("there is no index storage for mesh '" + part->GetName() + "'");
            return;
        }
        for (const cTriangle& triangle : triangles)
        {
            if (triangle.given && triangle.cluster == cluster)
            {
                for (int corner : triangle.index)
                {
                    *indices++ = uint16_t(corner);
                }
            }
        }
        mesh->UnlockSubsetIndices(subset);
        const cString& texture = clusterTextures[cluster];
        mesh->GetSubset(subset)->name = texture;
        if (!texture.IsEmpty())
        {
            mesh->SetSubsetTextureByName(subset, texture, 0);
        }
        subset++;
    }
}

// ---- Pass 2: parents, deformers, weights -------------------------------------------------

void cModelTextParser::Pass2(const cCommand& line, bool isRow)
{
    if (isRow)
    {
        Row2(line);
        return;
    }
    const cString& keyword = line.GetName();
    if (IsPartKeyword(keyword) || keyword.Equals("*MESH"))
    {
        // Mended: the parts are met again in the order pass 1 made them; looking them up by name
        // linked every part of a repeated name to the first one.
        partIndex++;
        part = partIndex < parts.GetCount() ? parts[partIndex] : nullptr;
        mesh = keyword.Equals("*MESH") ? cAnimatedObject::GetMesh(part) : nullptr;
        if (mesh != nullptr)
        {
            mesh->SetMaterialByName(kMeshMaterial);
        }
        block = eBlock::None;
        return;
    }
    block = eBlock::None;
    rowNumber = 0;
    if (keyword.Equals("*PARENT"))
    {
        Parent(line);
    }
    else if (keyword.Equals("*DEFORMERS"))
    {
        if (NeedMesh(line))
        {
            block = eBlock::Deformers;
        }
    }
    else if (keyword.Equals("*WEIGHTS"))
    {
        if (NeedMesh(line))
        {
            block = eBlock::Weights;
        }
    }
}

void cModelTextParser::Parent(const cCommand& line)
{
    if (part == nullptr)
    {
        Error("'*PARENT' comes before any part");
        return;
    }
    const cString& parentName = line.GetArg(0).GetText();
    cModule* parent = nullptr;
    if (parentName.Equals(kObjectParent))
    {
        parent = &object;
    }
    else if ((parent = object.FindPart(parentName)) == nullptr)
    {
        object.Log("Cannot find parent '" + parentName + "' of '" + part->GetName() + "'.", 3);
        return;
    }
    if (parent == part)
    {
        Error("part '" + part->GetName() + "' cannot be its own parent");
        return;
    }
    if (part->IsDescendant(parent))
    {
        Error("part '" + part->GetName() + "' cannot go below '" + parentName + "', which lies below it");
        return;
    }
    part->AddToParent(parent);
}

void cModelTextParser::Row2(const cCommand& line)
{
    if (block == eBlock::Deformers)
    {
        const cString& deformerName = line.GetName();
        cBone* deformer = object.FindPart(deformerName);
        mesh->AddDeformer(deformer);  // an empty entry keeps the places of the later weights
        if (deformer != nullptr)
        {
            mesh->MarkSkinned();
        }
        else
        {
            object.Log("Cannot find deformer '" + deformerName + "' of '" + part->GetName() + "'.", 3);
        }
        return;
    }
    if (block != eBlock::Weights)
    {
        return;
    }
    int row = NextRow(mesh->GetSkinVertexCount());
    int deformerCount = mesh->GetDeformerCount();
    if (row < 0 || !NeedNumbers(line, true, deformerCount))
    {
        return;
    }
    for (int i = 0; i < deformerCount; ++i)
    {
        mesh->AssignWeight(row, mesh->GetDeformer(i), RowNumber(line, i));
    }
}

// Mended: a part that no line attached joins the object, with a warning, instead of lingering
// outside the tree, neither drawn nor freed.
void cModelTextParser::AttachLeftovers()
{
    for (cBone* leftover : parts)
    {
        if (leftover->GetParent() == nullptr)
        {
            object.Log("Part '" + leftover->GetName() + "' has no parent. Attached to the object.", 3);
            leftover->AddToParent(&object);
        }
    }
}
