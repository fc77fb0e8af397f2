/*
 * Turns the parts of an animated object, with their meshes, into one block of bytes and builds
 * them again from such a block. Writing makes two passes over the parts: names, local matrices,
 * parents and meshes first, then the deformer lists, since a deformer can be any part, even a
 * later one. Reading follows the same order and links parts by their position in the file, with -1
 * for no part. A reader object holds what it has built until the whole input has passed its
 * checks; then a commit step attaches the parts, fetches textures and material and links
 * deformers. A refusal leaves the target object as it was and gives a reason.
 */
#include "engine/graphics/cModelFile.h"

#include "engine/graphics/LoaderBytes.h"
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSkin.h"

#include <cstring>

namespace
{
// Vertices are copied to and from the file as raw structs, so a change to the layout of either
// struct also changes the file format.
constexpr int kVertexBytes = int(sizeof(cNormalColorUvVertex));
constexpr int kSkinVertexBytes = int(sizeof(cSkinVertex));
// The least a part record takes: name length, matrix, parent, mesh flag; and its deformer count.
constexpr int kLeastPartBytes = 4 + 64 + 4 + 4 + 4;
// An index count and the fixed texture name field, which is what a subset with no indices takes.
constexpr int kLeastSubsetBytes = 4 + cModelFile::kTextureNameBytes;
// The file stores no material name; Commit gives this one to the meshes it builds.
const char* const kMeshMaterial = "SYSTEM/blendedlighted";

// ---- Writing -------------------------------------------------------------------------------

bool WriteMesh(cSkin& mesh, cByteWriter& out, cString& reason)
{
    // Indices go out as two bytes each, and the reader has no field that would tell it otherwise.
    if (mesh.GetIndexFormat() != kIndex16)
    {
        reason = "its indices are not 16-bit";
        return false;
    }
    int vertexCount = mesh.GetVertexCount();
    // The rest vertices are written without a count of their own: the reader takes as many as
    // there are vertices, so the two must agree.
    if (mesh.IsSkinned() && mesh.GetSkinVertexCount() != vertexCount)
    {
        reason = "a skinned mesh has " + cString::FromInt(mesh.GetSkinVertexCount()) + " rest vertices for " +
                 cString::FromInt(vertexCount) + " vertices";
        return false;
    }
    out.WriteInt(vertexCount);
    // The lock also makes the mesh write vertices it keeps pending, so the bytes copied are the
    // current ones.
    mesh.LockVertices();
    out.Write(mesh.GetVertexData(), vertexCount * kVertexBytes);
    mesh.UnlockVertices();

    out.WriteInt(mesh.GetSubsetCount());
    for (int subset = 0; subset < mesh.GetSubsetCount(); ++subset)
    {
        const cString& texture = mesh.GetSubset(subset)->name;
        // Equality is refused too, because the field must keep room for at least one zero: a
        // 128-byte field takes names of up to 127 bytes.
        if (texture.GetStoredLength() >= cModelFile::kTextureNameBytes)
        {
            reason = "the texture name '" + texture + "' is 128 bytes or longer";
            return false;
        }
        int indexCount = mesh.GetSubsetIndexCount(subset);
        out.WriteInt(indexCount);
        mesh.LockSubsetIndices(subset);
        out.Write(mesh.GetSubsetIndexData(subset), indexCount * 2);
        mesh.UnlockSubsetIndices(subset);
        out.Write(texture.GetText(), texture.GetStoredLength());
        // Pads the name to the full field; ReadMesh refuses a field without a zero in it.
        out.WriteZeros(cModelFile::kTextureNameBytes - texture.GetStoredLength());
    }
    out.WriteInt(mesh.IsSkinned() ? 1 : 0);
    if (mesh.IsSkinned())
    {
        out.Write(mesh.GetSkinVertices().GetData(), vertexCount * kSkinVertexBytes);
    }
    return true;
}

// ---- Reading -------------------------------------------------------------------------------

struct cPartRecord
{
    // Owned by the record until Commit hands it to the tree.
    cBone* part;
    // Null for a part without a mesh; otherwise owned by the part, so it is not deleted
    // separately.
    cSkin* mesh;
    // Index into the records, which may lie after this one; -1 stands for the animated object
    // itself.
    int32_t parent;
    bool restVertices;  // the record carried rest vertices
};

// Call ReadParts, ReadDeformers and CheckParents in this order, and Commit only when all three
// returned true. Commit indexes the records with parents and deformers without checking them
// again.
class cReader
{
public:
    cReader(const void* data, int size, cString& reason) : bytes(data, size), reason(reason) {}
    ~cReader()
    {
        // Whatever was made of a refused file goes again; nothing of it was attached.
        for (cPartRecord& record : records)
        {
            delete record.part;
        }
    }

    bool ReadParts();
    bool ReadDeformers();
    bool CheckParents();
    void Commit(cAnimatedObject& object, cArray<cBone*>& parts);

private:
    // Returns false in every case, so a check can report and leave in one statement.
    bool Fail(const cString& why)
    {
        reason = why;
        return false;
    }
    // Reads a count and refuses it when negative, above most, or when that many records of at
    // least recordBytes would not fit in the remaining input. This happens before the caller
    // allocates for the count, so a tiny file cannot ask for a huge array. A count of 5 with
    // 4-byte records, for example, needs 20 bytes to follow.
    bool ReadCount(int32_t& count, int64_t recordBytes, int64_t most, const char* what)
    {
        if (!bytes.ReadInt(count) || count < 0 || count > most || !bytes.HasRoomFor(count, recordBytes))
        {
            return Fail(cString("the ") + what + " at byte " + cString::FromInt(bytes.GetPosition()) +
                        " does not fit the file");
        }
        return true;
    }
    bool ReadPart(int index, int partCount);
    bool ReadMesh(cPartRecord& record);

    cByteReader bytes;
    cString& reason;
    cArray<cPartRecord> records;
    // Per part: its deformer indices, kept until every part exists.
    cArray<int32_t> deformerStarts;
    // Zero for a part without a mesh, whatever count the file gave.
    cArray<int32_t> deformerCounts;
    // The lists of all parts end to end. Part i owns deformerCounts[i] entries from
    // deformerStarts[i]: counts of 2, 0 and 3 give starts of 0, 2 and 2.
    cArray<int32_t> deformerIndices;
};

// Adds one record per part in file order, so a record's index is the number by which parents and
// deformers name that part.
bool cReader::ReadParts()
{
    int32_t partCount = 0;
    if (!ReadCount(partCount, kLeastPartBytes, INT32_MAX, "part count"))
    {
        return false;
    }
    for (int index = 0; index < partCount; ++index)
    {
        if (!ReadPart(index, partCount))
        {
            return false;
        }
    }
    return true;
}

bool cReader::ReadPart(int index, int partCount)
{
    int32_t nameLength = 0;
    if (!ReadCount(nameLength, 1, INT32_MAX, "name length"))
    {
        return false;
    }
    cString name;
    if (nameLength > 0)
    {
        name.SetLength(nameLength);
        bytes.Read(name.GetBuffer(), nameLength);
        if (int(std::strlen(name.GetText())) != nameLength)
        {
            name = cString(name.GetText());  // a zero inside ends the name, as the engine's texts do
        }
    }

    // Filed at once, so that a refusal below deletes the part with the others.
    int slot = records.Add(cPartRecord{QNEW cBone, nullptr, -1, false});
    // The reference stays valid because nothing is added to the records before this method
    // returns.
    cPartRecord& record = records[slot];
    record.part->SetName(name);
    cMatrix local;
    int32_t hasMesh = 0;
    if (!bytes.Read(local.m, 64) || !bytes.ReadInt(record.parent) || !bytes.ReadInt(hasMesh))
    {
        return Fail("part " + cString::FromInt(index) + " is cut short");
    }
    record.part->SetLocalMatrix(local);
    // Compared with the full part count and not with index, since a parent may come later in the
    // file. With 3 parts, -1 to 2 are accepted.
    if (record.parent < -1 || record.parent >= partCount)
    {
        return Fail("part '" + name + "' names parent " + cString::FromInt(record.parent) + " of " +
                    cString::FromInt(partCount) + " parts");
    }
    // Catches the shortest loop early; loops through several parts can be found only once all
    // parents are known, in CheckParents.
    if (record.parent == index)
    {
        return Fail("part '" + name + "' is its own parent");
    }
    // A flag other than 0 or 1 means the bytes are not the expected record, so reading on would
    // misinterpret everything after it.
    if (hasMesh != 0 && hasMesh != 1)
    {
        return Fail("part '" + name + "' has a mesh flag of " + cString::FromInt(hasMesh));
    }
    if (hasMesh == 0)
    {
        return true;
    }
    record.mesh = QNEW cSkin;
    record.part->AddModel(record.mesh);  // the part owns it from here on
    return ReadMesh(record);
}

// Fills the mesh straight from the input. On failure the half-filled mesh stays with its part, and
// the reader's destructor disposes of both.
bool cReader::ReadMesh(cPartRecord& record)
{
    cSkin& mesh = *record.mesh;
    const cString& name = record.part->GetName();
    int32_t vertexCount = 0;
    if (!ReadCount(vertexCount, kVertexBytes, cModelFile::kMaxVertices, "vertex count"))
    {
        return false;
    }
    mesh.SetVertexCapacity(vertexCount);
    mesh.SetVertexCount(vertexCount, false);
    // A count that did not take is how missing storage shows, so it is compared before any bytes
    // are copied in.
    if (mesh.GetVertexCount() != vertexCount)
    {
        return Fail("no vertex storage for mesh '" + name + "'");
    }
    mesh.LockVertices();
    // An empty mesh may have no storage at all, so a null pointer counts as a failure only when
    // there are vertices to store.
    bool copied = vertexCount == 0 || (mesh.GetVertexData() != nullptr &&
                                       bytes.Read(mesh.GetVertexData(), vertexCount * kVertexBytes));
    // Unlocked before the result is tested, so that the failing path does not leave the buffer
    // locked.
    mesh.UnlockVertices();
    if (!copied)
    {
        return Fail("the vertices of mesh '" + name + "' could not be stored");
    }

    int32_t subsetCount = 0;
    if (!ReadCount(subsetCount, kLeastSubsetBytes, INT32_MAX, "subset count"))
    {
        return false;
    }
    mesh.EnsureSubsets(subsetCount);
    for (int subset = 0; subset < subsetCount; ++subset)
    {
        int32_t indexCount = 0;
        if (!ReadCount(indexCount, 2, INT32_MAX, "index count"))
        {
            return false;
        }
        // Points into the input, where names of any length come before it, so the address may be
        // odd. The indices are therefore copied out with memcpy and not read through this pointer.
        const auto* indices = reinterpret_cast<const uint16_t*>(bytes.Take(int64_t(indexCount) * 2));
        for (int i = 0; i < indexCount; ++i)
        {
            uint16_t vertex;
            std::memcpy(&vertex, indices + i, 2);
            // Checked before the indices reach the mesh: with 4 vertices, 0 to 3 pass and 4
            // refuses the file.
            if (vertex >= vertexCount)
            {
                return Fail("subset " + cString::FromInt(subset) + " of mesh '" + name + "' names vertex " +
                            cString::FromInt(vertex) + " of " + cString::FromInt(vertexCount));
            }
        }
        mesh.SetSubsetIndexCount(subset, indexCount, true);
        if (mesh.GetSubsetIndexCount(subset) != indexCount)
        {
            return Fail("no index storage for mesh '" + name + "'");
        }
        mesh.LockSubsetIndices(subset);
        if (indexCount > 0 && mesh.GetSubsetIndexData(subset) != nullptr)
        {
            std::memcpy(mesh.GetSubsetIndexData(subset), indices, size_t(indexCount) * 2);
        }
        mesh.UnlockSubsetIndices(subset);

        const uint8_t* field = bytes.Take(cModelFile::kTextureNameBytes);
        if (field == nullptr)
        {
            return Fail("the texture name of mesh '" + name + "' is cut short");
        }
        // The string below is built up to the first zero, so one must lie within the field or the
        // read would run on into the next record.
        const void* end = std::memchr(field, 0, cModelFile::kTextureNameBytes);
        if (end == nullptr)
        {
            return Fail("a texture name of mesh '" + name + "' has no end");
        }
        // Just the name is kept here; Commit looks the texture up, so a refused file requests
        // none.
        mesh.GetSubset(subset)->name = cString(reinterpret_cast<const char*>(field));
    }

    int32_t skinned = 0;
    if (!bytes.ReadInt(skinned))
    {
        return Fail("mesh '" + name + "' is cut short");
    }
    if (skinned != 0 && skinned != 1)
    {
        return Fail("mesh '" + name + "' has a skinned flag of " + cString::FromInt(skinned));
    }
    if (skinned == 1)
    {
        // The count is the mesh's vertex count, checked earlier against the smaller or larger size
        // of another struct, so the room has to be checked again for this one.
        if (!bytes.HasRoomFor(vertexCount, kSkinVertexBytes))
        {
            return Fail("the rest vertices of mesh '" + name + "' are cut short");
        }
        cArray<cSkinVertex>& rest = mesh.GetSkinVertices();
        rest.SetCount(vertexCount);
        bytes.Read(rest.GetData(), vertexCount * kSkinVertexBytes);
        record.restVertices = true;
    }
    return true;
}

// Needs the records of all parts: there is one list per part in the same order, and its entries
// may name any of them.
bool cReader::ReadDeformers()
{
    int partCount = records.GetCount();
    for (int index = 0; index < partCount; ++index)
    {
        const cPartRecord& record = records[index];
        int32_t count = 0;
        if (!ReadCount(count, 4, INT32_MAX, "deformer count"))
        {
            return false;
        }
        // Deformers move vertices from their rest positions, so a mesh that lists some must have
        // brought those along.
        if (count > 0 && record.mesh != nullptr && !record.restVertices)
        {
            return Fail("mesh '" + record.part->GetName() + "' has deformers but no rest vertices");
        }
        // Taken before this part's entries are added, so it is the position of the first of them.
        deformerStarts.Add(deformerIndices.GetCount());
        // A part without a mesh keeps no deformers, but the loop below still reads and checks its
        // entries so that the next count is found at the right place.
        deformerCounts.Add(record.mesh != nullptr ? count : 0);
        for (int i = 0; i < count; ++i)
        {
            int32_t deformer = 0;
            // The result needs no test: ReadCount has already made sure that count entries of 4
            // bytes follow.
            bytes.ReadInt(deformer);
            // -1 is an empty deformer slot and is kept as such.
            if (deformer < -1 || deformer >= partCount)
            {
                return Fail("mesh '" + record.part->GetName() + "' names deformer " + cString::FromInt(deformer) +
                            " of " + cString::FromInt(partCount) + " parts");
            }
            if (record.mesh != nullptr)
            {
                deformerIndices.Add(deformer);
            }
        }
    }
    return true;
}

// Following parents from any part must reach the object within as many steps as there are parts.
bool cReader::CheckParents()
{
    int partCount = records.GetCount();
    for (int start = 0; start < partCount; ++start)
    {
        int at = start;
        for (int steps = 0; at != -1; ++steps)
        {
            // A chain without a loop ends in at most partCount steps, so going beyond that proves
            // one. In a file of two parts naming each other, at alternates between 0 and 1 until
            // steps is 3, and the file is refused.
            if (steps > partCount)
            {
                return Fail("part '" + records[start].part->GetName() + "' lies below itself");
            }
            at = records[at].parent;
        }
    }
    return true;
}

// Nothing here can refuse any more. Parts are appended to the caller's list in file order, and
// ownership passes from the records to the tree.
void cReader::Commit(cAnimatedObject& object, cArray<cBone*>& parts)
{
    cResourceManager* resources = cResourceManager::Get();
    for (const cPartRecord& record : records)
    {
        parts.Add(record.part);
    }
    for (int index = 0; index < records.GetCount(); ++index)
    {
        const cPartRecord& record = records[index];
        // A parent may itself be attached later in this loop; all parts exist by now, so the order
        // does not matter for finding it.
        cModule* parent = record.parent == -1 ? static_cast<cModule*>(&object) : records[record.parent].part;
        record.part->AddToParent(parent);
        if (cSkin* mesh = record.mesh)
        {
            for (int subset = 0; subset < mesh->GetSubsetCount(); ++subset)
            {
                const cString& texture = mesh->GetSubset(subset)->name;
                // Without a resource manager the meshes are still built, and their subsets keep
                // the texture names.
                if (!texture.IsEmpty() && resources != nullptr)
                {
                    mesh->SetSubsetTexture(subset, resources->GetTexture(texture, true), 0);
                }
            }
            mesh->SetMaterialByName(kMeshMaterial);
            record.part->RegisterMaterialProperties();
            int count = deformerCounts[index];
            for (int i = 0; i < count; ++i)
            {
                int32_t deformer = deformerIndices[deformerStarts[index] + i];
                // An empty slot is passed on as null and not skipped, so the deformers after it
                // are added in their original order.
                mesh->AddDeformer(deformer == -1 ? nullptr : records[deformer].part);
            }
            // A mesh with no deformers is not marked, even when its record carried rest vertices.
            if (count > 0)
            {
                mesh->MarkSkinned();
            }
        }
    }
    // Emptied so that the destructor finds nothing to delete.
    records.SetCount(0);  // the tree owns them now
}
}  // namespace

// Parents and deformers are written as positions in this list, so it should hold every part they
// refer to. When it returns false, out already contains the beginning of a file and must not be
// used as one.
bool cModelFile::Write(const cArray<cBone*>& parts, cByteWriter& out, cString& reason)
{
    out.WriteInt(parts.GetCount());
    for (cBone* part : parts)
    {
        const cString& name = part->GetName();
        out.WriteInt(name.GetStoredLength());
        out.Write(name.GetText(), name.GetStoredLength());
        out.Write(part->GetLocalMatrix().m, 64);
        // A parent that is not a bone, such as the animated object, gives null here and is written
        // as -1.
        auto* parent = dynamic_cast<cBone*>(part->GetParent());
        out.WriteInt(parent != nullptr ? parts.FindLast(parent) : -1);
        cSkin* mesh = cAnimatedObject::GetMesh(part);
        out.WriteInt(mesh != nullptr ? 1 : 0);
        if (mesh != nullptr && !WriteMesh(*mesh, out, reason))
        {
            reason = "mesh '" + name + "': " + reason;
            return false;
        }
    }
    // A count is written for every part, 0 where there is no skinned mesh, because the reader
    // expects exactly one per part.
    for (cBone* part : parts)
    {
        cSkin* mesh = cAnimatedObject::GetMesh(part);
        if (mesh == nullptr || !mesh->IsSkinned())
        {
            out.WriteInt(0);
            continue;
        }
        out.WriteInt(mesh->GetDeformerCount());
        for (int i = 0; i < mesh->GetDeformerCount(); ++i)
        {
            cBone* deformer = mesh->GetDeformer(i);
            out.WriteInt(deformer != nullptr ? parts.FindLast(deformer) : -1);
        }
    }
    return true;
}

// On false neither the object nor the list has been touched, and the reader's destructor deletes
// the parts built so far.
bool cModelFile::Read(cAnimatedObject& object, cArray<cBone*>& parts, const void* data, int size, cString& reason)
{
    cReader reader(data, size, reason);
    // The order matters: the deformer lists follow the parts in the input, and CheckParents
    // indexes by parents whose range ReadParts has checked.
    if (!reader.ReadParts() || !reader.ReadDeformers() || !reader.CheckParents())
    {
        return false;
    }
    reader.Commit(object, parts);
    return true;
}
