#pragma once
// Shared by the animated-model tests: a scratch "Data" folder as the working folder with a file
// system, a headless renderer (device buffers, resource manager, built-in materials), the log
// captured, and readers for what a loaded object holds.
//
//   class cMyTest : public cAnimTest {};
//   TEST_F(cMyTest, ...) { WriteData("Models/x.q3dt", Lines({"*BONE A", "*PARENT Scene_Root"})); ... }
#include "engine/core/cFileSystem.h"
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cModelSubset.h"
#include "engine/graphics/cSkin.h"
#include "engine/graphics/cTexture.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// Text lines joined with CR LF, as the exporter writes them.
inline std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += line + "\r\n";
    }
    return text;
}

// The bytes of a compiled file, written field by field.
class cFileBytes
{
public:
    cFileBytes& Int(int32_t value) { return Raw(&value, 4); }
    cFileBytes& Float(float value) { return Raw(&value, 4); }
    cFileBytes& Floats(std::initializer_list<float> values)
    {
        for (float value : values)
        {
            Float(value);
        }
        return *this;
    }
    cFileBytes& Short(uint16_t value) { return Raw(&value, 2); }
    cFileBytes& Text(const std::string& text) { return Raw(text.data(), text.size()); }
    // A name field: the text, then zeros to the width.
    cFileBytes& Field(const std::string& text, size_t width)
    {
        Text(text);
        bytes.append(width - text.size(), '\0');
        return *this;
    }
    cFileBytes& Raw(const void* data, size_t size)
    {
        bytes.append(static_cast<const char*>(data), size);
        return *this;
    }
    const std::string& Bytes() const { return bytes; }

private:
    std::string bytes;
};

class cAnimTest : public cWorkFolderTest
{
protected:
    cAnimTest()
    {
        display.Open(320, 240);
        files.Init();
        MakeFolder("Data/Models");
    }

    // Written behind the file system's back, as a person editing the data would: its shared
    // images of the data go.
    static void WriteData(const std::string& name, const std::string& bytes)
    {
        WriteTextFile("Data/" + name, bytes);
        if (cFileSystem* files = cFileSystem::Get())
        {
            files->ForgetSharedImages();
        }
    }
    static std::string ReadData(const std::string& name) { return ReadTextFile("Data/" + name); }
    static bool DataExists(const std::string& name)
    {
        struct stat info;
        return ::stat(("Data/" + name).c_str(), &info) == 0;
    }
    static std::string Fixture(const std::string& name)
    {
        return ReadTextFile(std::string(QORRIN_SOURCE_DIR) + "/tests/engine/graphics/fixtures/" + name);
    }

    // The log texts that contain a fragment.
    std::vector<std::string> LogsWith(const std::string& fragment)
    {
        std::vector<std::string> found;
        for (const std::string& text : log.Texts())
        {
            if (text.find(fragment) != std::string::npos)
            {
                found.push_back(text);
            }
        }
        return found;
    }

    // The log texts of the animated objects (not those of the resource manager's texture loads).
    std::vector<std::string> ObjectLogs()
    {
        std::vector<std::string> texts;
        for (const cLoggedLine& line : log.Lines())
        {
            if (line.tag == "ANIMATEDOBJECT")
            {
                texts.push_back(line.text);
            }
        }
        return texts;
    }

    cLogCapture log;
    cHeadlessDisplay display;
    cFileSystem files;
};

// ---- Reading a loaded object -----------------------------------------------------------------

inline std::vector<cNormalColorUvVertex> DrawnVertices(cSkin& mesh)
{
    std::vector<cNormalColorUvVertex> vertices(size_t(mesh.GetVertexCount()));
    mesh.LockVertices();
    if (mesh.GetVertexData() != nullptr && !vertices.empty())
    {
        std::memcpy(vertices.data(), mesh.GetVertexData(), vertices.size() * sizeof(cNormalColorUvVertex));
    }
    mesh.UnlockVertices();
    return vertices;
}

inline std::vector<int> SubsetIndices(cSkin& mesh, int subset)
{
    std::vector<int> indices;
    mesh.LockSubsetIndices(subset);
    const auto* data = reinterpret_cast<const uint16_t*>(mesh.GetSubsetIndexData(subset));
    for (int i = 0; data != nullptr && i < mesh.GetSubsetIndexCount(subset); ++i)
    {
        indices.push_back(data[i]);
    }
    mesh.UnlockSubsetIndices(subset);
    return indices;
}

// The stage-0 texture of every subset by name ("-" for none).
inline std::vector<std::string> SubsetTextures(cSkin& mesh)
{
    std::vector<std::string> names;
    for (int subset = 0; subset < mesh.GetSubsetCount(); ++subset)
    {
        cTexture* texture = mesh.GetSubsetTexture(subset, 0);
        names.push_back(texture != nullptr ? texture->GetName().GetText() : "-");
    }
    return names;
}

inline std::string DescribeMatrix(const cMatrix& matrix)
{
    std::ostringstream out;
    for (float value : matrix.m)
    {
        out << value << ' ';
    }
    return out.str();
}

// Everything a load gives an object, as text, so two loads compare in one expectation.
inline std::string DescribeObject(cAnimatedObject& object)
{
    std::ostringstream out;
    out << "object " << object.GetName().GetText() << " children " << object.GetChildCount() << '\n';
    for (int p = 0; p < object.GetPartCount(); ++p)
    {
        cBone* part = object.GetPart(p);
        out << "part " << part->GetName().GetText() << " parent "
            << (part->GetParent() != nullptr ? part->GetParent()->GetName().GetText() : "(none)") << " priority "
            << part->GetPriority() << " local " << DescribeMatrix(part->GetLocalMatrix()) << " bone "
            << DescribeMatrix(part->GetBoneMatrix()) << '\n';
        cSkin* mesh = cAnimatedObject::GetMesh(part);
        if (mesh == nullptr)
        {
            continue;
        }
        out << " mesh skinned " << mesh->IsSkinned() << " baked " << mesh->IsBindBaked() << " colour " << std::hex
            << mesh->GetModelColor() << std::dec << '\n';
        for (const cNormalColorUvVertex& v : DrawnVertices(*mesh))
        {
            out << "  v " << v.x << ' ' << v.y << ' ' << v.z << " n " << v.nx << ' ' << v.ny << ' ' << v.nz << " c "
                << std::hex << v.color << std::dec << " uv " << v.u << ' ' << v.v << '\n';
        }
        for (int s = 0; s < mesh->GetSubsetCount(); ++s)
        {
            out << "  subset " << s << " '" << mesh->GetSubset(s)->name.GetText() << "' texture "
                << SubsetTextures(*mesh)[size_t(s)] << " material " << mesh->GetSubsetMaterialName(s).GetText() << ':';
            for (int index : SubsetIndices(*mesh, s))
            {
                out << ' ' << index;
            }
            out << '\n';
        }
        for (int i = 0; i < mesh->GetSkinVertexCount(); ++i)
        {
            const cSkinVertex& rest = mesh->GetSkinVertex(i);
            out << "  rest " << rest.position.x << ' ' << rest.position.y << ' ' << rest.position.z << " n "
                << rest.normal.x << ' ' << rest.normal.y << ' ' << rest.normal.z;
            for (const cSkinInfluence& influence : rest.influences)
            {
                out << " (" << influence.deformer << ' ' << influence.weight << ')';
            }
            out << '\n';
        }
        for (int d = 0; d < mesh->GetDeformerCount(); ++d)
        {
            cBone* deformer = mesh->GetDeformer(d);
            out << "  deformer " << (deformer != nullptr ? deformer->GetName().GetText() : "(none)") << '\n';
        }
    }
    return out.str();
}
