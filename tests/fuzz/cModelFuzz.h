#pragma once
// Fuzz harness of the model readers, in one of two forms. The input's first
// byte picks the scale (byte mod 4 of kScales) and whether white vertices are
// tinted (bit 2); the rest is "Data/Models/fuzz.q3dt" (text) or
// "Data/Models/fuzz.q3d" (compiled), loaded into an animated object that is
// then updated, placed and recoloured. A text that compiles must give, read
// back from the compiled file, the very object the text gave. A compiled file
// that reads is written again and read again: the second image must equal
// the first.
#include <cstring>
#include <string>

#include "engine/graphics/LoaderBytes.h"
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cModelFile.h"
#include "engine/graphics/cModelSubset.h"
#include "engine/graphics/cSkin.h"
#include "engine/graphics/cTexture.h"
#include "tests/fuzz/cFuzzGraphics.h"

class cModelFuzz
{
public:
    enum class eForm
    {
        Text,
        Compiled,
    };
    static constexpr float kScales[4] = {1.0f, 0.25f, 40.0f, -1.0f};
    static constexpr const char* kTextFile = "Data/Models/fuzz.q3dt";
    static constexpr const char* kCompiledFile = "Data/Models/fuzz.q3d";

    explicit cModelFuzz(eForm form) : form(form) {}

    void Run(const uint8_t* data, size_t size)
    {
        if (size == 0)
        {
            return;
        }
        float scale = kScales[data[0] % 4];
        uint32_t colour = (data[0] & 4) != 0 ? 0xFF4080C0u : 0xFFFFFFFFu;
        std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
        engine.Run([&] {
            // Written in the run: a text that compiles is gone after it.
            cFuzzFolder::Remove(kTextFile);
            cFuzzFolder::Remove(kCompiledFile);
            cFuzzFolder::Write(form == eForm::Text ? kTextFile : kCompiledFile, file);
            cAnimatedObject object;
            object.LoadModel(scale, colour, "fuzz");
            if (form == eForm::Text && !cFuzzFolder::Exists(kTextFile))
            {
                QORRIN_FUZZ_CHECK(cFuzzFolder::Exists(kCompiledFile), "the text went without a compiled file");
                cAnimatedObject compiled;
                compiled.LoadModel(scale, colour, "fuzz");
                std::string fromText = Describe(object);
                std::string fromFile = Describe(compiled);
                QORRIN_FUZZ_CHECK(fromFile == fromText,
                                  "the compiled file gives another object: " + Difference(fromText, fromFile));
            }
            if (form == eForm::Compiled)
            {
                CheckRewrite(file, object.GetPartCount());
            }
            Exercise(object);
        });
    }

    // Everything a load gives an object, as bytes: two loads compare in one check.
    static std::string Describe(cAnimatedObject& object)
    {
        std::string out = std::string(object.GetName().GetText()) + '\n';
        for (int index = 0; index < object.GetPartCount(); ++index)
        {
            cBone* part = object.GetPart(index);
            out += std::string("part ") + part->GetName().GetText() + " below " +
                   (part->GetParent() != nullptr ? part->GetParent()->GetName().GetText() : "-") + " " +
                   std::to_string(part->GetPriority());
            Append(out, part->GetLocalMatrix().m, sizeof(cMatrix::m));
            Append(out, part->GetBoneMatrix().m, sizeof(cMatrix::m));
            cSkin* mesh = cAnimatedObject::GetMesh(part);
            if (mesh == nullptr)
            {
                continue;
            }
            out += " mesh " + std::to_string(mesh->IsSkinned()) + std::to_string(mesh->GetVertexCount());
            mesh->LockVertices();
            Append(out, mesh->GetVertexData(), size_t(mesh->GetVertexCount()) * sizeof(cNormalColorUvVertex));
            mesh->UnlockVertices();
            for (int subset = 0; subset < mesh->GetSubsetCount(); ++subset)
            {
                cTexture* texture = mesh->GetSubsetTexture(subset, 0);
                out += std::string(" subset ") + mesh->GetSubset(subset)->name.GetText() + " " +
                       (texture != nullptr ? texture->GetName().GetText() : "-") + " " +
                       mesh->GetSubsetMaterialName(subset).GetText() + " " +
                       std::to_string(mesh->GetSubsetIndexCount(subset));
                mesh->LockSubsetIndices(subset);
                Append(out, mesh->GetSubsetIndexData(subset), size_t(mesh->GetSubsetIndexCount(subset)) * 2);
                mesh->UnlockSubsetIndices(subset);
            }
            out += '\n';
            if (!mesh->IsSkinned())
            {
                continue;  // only a skinned mesh uses its rest vertices and deformers; the compiled form keeps no others
            }
            Append(out, mesh->GetSkinVertices().GetData(), size_t(mesh->GetSkinVertexCount()) * sizeof(cSkinVertex));
            for (int deformer = 0; deformer < mesh->GetDeformerCount(); ++deformer)
            {
                cBone* bone = mesh->GetDeformer(deformer);
                out += std::string(" deformer ") + (bone != nullptr ? bone->GetName().GetText() : "-");
            }
            out += '\n';
        }
        return out;
    }

    // Where two descriptions part, with some text of each from the line that holds it.
    static std::string Difference(const std::string& first, const std::string& second)
    {
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at])
        {
            at++;
        }
        size_t line = first.rfind('\n', at == 0 ? 0 : at - 1);
        line = line == std::string::npos ? 0 : line + 1;
        auto shown = [&](const std::string& text) {
            std::string part = text.substr(line, at - line + 16);
            for (char& c : part)
            {
                c = c >= '0' && c <= 'z' ? c : char('A' + (uint8_t(c) % 16));
            }
            return part;
        };
        return "byte " + std::to_string(at) + ": '" + shown(first) + "' against '" + shown(second) + "'";
    }
    static void Append(std::string& out, const void* bytes, size_t count)
    {
        if (bytes != nullptr && count > 0)
        {
            out.append(static_cast<const char*>(bytes), count);
        }
    }

private:
    // Read, write, read, write: the two written images are the same.
    static void CheckRewrite(const std::string& file, int loadedParts)
    {
        cAnimatedObject first;
        cArray<cBone*> parts;
        cString reason;
        if (!cModelFile::Read(first, parts, file.data(), int(file.size()), reason))
        {
            QORRIN_FUZZ_CHECK(loadedParts == 0, "the loader took a file the reader refuses");
            QORRIN_FUZZ_CHECK(!reason.IsEmpty(), "a refusal without a reason");
            return;
        }
        QORRIN_FUZZ_CHECK(parts.GetCount() == loadedParts, "the loader and the reader made different parts");
        cByteWriter written;
        if (!cModelFile::Write(parts, written, reason))
        {
            return;  // names the file could hold but the writer cannot (a texture name of 128 bytes)
        }
        cAnimatedObject second;
        cArray<cBone*> again;
        QORRIN_FUZZ_CHECK(cModelFile::Read(second, again, written.GetData(), written.GetSize(), reason),
                          std::string("a written file is refused: ") + reason.GetText());
        cByteWriter rewritten;
        QORRIN_FUZZ_CHECK(cModelFile::Write(again, rewritten, reason), "a read file cannot be written");
        QORRIN_FUZZ_CHECK(rewritten.GetSize() == written.GetSize() &&
                              std::memcmp(rewritten.GetData(), written.GetData(), size_t(written.GetSize())) == 0,
                          "writing a written file again changes it");
    }

    static void Exercise(cAnimatedObject& object)
    {
        const cMatrix identity;
        object.SetSkinInterval(2);
        for (int frame = 0; frame < 3; ++frame)
        {
            object.Update(1.0f, 1.0f / 30.0f);
            object.UpdateTransform(identity, true);
        }
        object.SetColor(0x80FF0000u);
        object.ClearTextures();
        object.SetMaterialByName("SYSTEM/default");
        object.UpdateTransform(identity, true);
    }

    eForm form;
    cFuzzGraphicsFolder folder;
    cFuzzGraphics engine;
};
