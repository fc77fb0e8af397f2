#include "engine/graphics/cModelLoader.h"

#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/graphics/LoaderBytes.h"
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cModelFile.h"
#include "engine/graphics/cModelTextParser.h"
#include "engine/graphics/cSkin.h"
#include "engine/platform/cDiskFile.h"

namespace
{
// -pi/2 in single precision (bits 0xBFC90FDB).
constexpr float kUpright = -1.5707964f;
}  // namespace

cModelLoader::cModelLoader(cAnimatedObject& object, float scale, uint32_t colour, const cString& name)
    : object(object), scale(scale), colour(colour), name(name)
{
}

void cModelLoader::Load()
{
    cString objectName = name;
    for (int i = 0; i < objectName.GetStoredLength(); ++i)
    {
        char& c = objectName.GetBuffer()[i];
        if (c == '/' || c == '\\')
        {
            c = '.';
        }
    }
    object.SetName(objectName);
    object.SetSaveable();
    object.scale = scale;
    object.parts.SetCount(0);  // earlier parts stay in the tree

    // A crowd loads the same few models: the files' images are the file system's shared ones,
    // and a text form found is compiled through its own open (which forgets them).
    cFileSystem* files = cFileSystem::Get();
    const cString textName = "Models/" + name + ".q3dt";
    if (files != nullptr && files->ReadShared(textName)->exists)
    {
        LoadText(*files, files->Open(textName));
    }
    else
    {
        auto compiled = files != nullptr ? files->ReadShared("Models/" + name + ".q3d") : nullptr;
        if (compiled != nullptr && compiled->exists)
        {
            LoadCompiled(*compiled);
        }
        else
        {
            object.Log("Cannot find model '" + name + "'.", 3);
            object.SetNotSaveable();
        }
    }
    PostLoad();
}

void cModelLoader::LoadText(cFileSystem& files, cFS_File* text)
{
    cString textPath = text->GetPath();
    bool readWhole = text->IsLoaded();
    cModelTextParser parser(object, object.parts, name, text->GetData(), text->GetSize());
    if (readWhole)
    {
        parser.Parse();
    }
    Order();
    files.Close(text);
    if (!readWhole)
    {
        object.Log("Cannot read model '" + name + "'. The text form could not be read.", 3);
        return;
    }
    if (parser.HasErrors())
    {
        object.Log("Cannot compile model '" + name + "'. The text form has errors; it is kept.", 3);
        return;
    }
    if (object.parts.GetCount() == 0)
    {
        object.Log("Cannot compile model '" + name + "'. The text form has no parts; it is kept.", 3);
        return;
    }
    // Mended: the text is deleted only when the compiled file is completely on disk; a failed
    // write used to leave a broken compiled file and no text.
    if (!Compile(files))
    {
        return;
    }
    // Deleted through the same case-folding resolution that opened it, so a text file spelled in
    // another case does not survive to be compiled again on every load.
    if (!cDiskFile::Delete(textPath.GetText()))
    {
        object.Log("Cannot delete '" + textPath + "'. The model is compiled.", 3);
    }
    files.ForgetSharedImages();
}

bool cModelLoader::Compile(cFileSystem& files)
{
    cByteWriter out;
    cString reason;
    if (!cModelFile::Write(object.parts, out, reason))
    {
        object.Log("Cannot compile model '" + name + "'. In " + reason + "; the text form is kept.", 3);
        return false;
    }
    const bool written = files.Rewrite("Models/" + name + ".q3d", out.GetData(), out.GetSize());
    if (!written)
    {
        object.Log("Cannot compile model '" + name + "'. Writing 'Models/" + name + ".q3d' failed; the text form is kept.",
                   3);
    }
    return written;
}

void cModelLoader::LoadCompiled(const cFileSystem::cSharedImage& file)
{
    cString reason;
    if (!file.loaded || !cModelFile::Read(object, object.parts, file.GetData(), file.GetSize(), reason))
    {
        object.Log("Cannot read model '" + name + "'. The compiled file is damaged: " +
                       (reason.IsEmpty() ? cString("it could not be read") : reason) + ".",
                   3);
        object.SetNotSaveable();
        return;
    }
    Order();
}

// Mended: both forms give bone parts priority 1 and mesh parts 0 and sort the child lists; the
// compiled form used to do neither.
void cModelLoader::Order()
{
    for (cBone* part : object.parts)
    {
        part->SetPriority(cAnimatedObject::GetMesh(part) != nullptr ? 0 : 1);
    }
    object.SortChildren();
}

void cModelLoader::PostLoad()
{
    for (cBone* part : object.parts)
    {
        cMatrix& local = part->GetLocalMatrix();
        local.SetTranslation(local.GetTranslation() * scale);
        cSkin* mesh = cAnimatedObject::GetMesh(part);
        if (mesh == nullptr)
        {
            continue;
        }
        mesh->LockVertices();
        if (auto* vertex = reinterpret_cast<cNormalColorUvVertex*>(mesh->GetVertexData()))
        {
            for (int i = 0, count = mesh->GetVertexCount(); i < count; ++i, ++vertex)
            {
                vertex->x *= scale;
                vertex->y *= scale;
                vertex->z *= scale;
                if ((vertex->color & 0x00FFFFFFu) == 0x00FFFFFFu)
                {
                    vertex->color = (vertex->color & 0xFF000000u) | (colour & 0x00FFFFFFu);
                }
            }
        }
        mesh->UnlockVertices();
        if (mesh->IsSkinned())
        {
            for (cSkinVertex& rest : mesh->GetSkinVertices())
            {
                rest.position *= scale;
            }
            mesh->SetFollowsTransform(false);  // passed by while the bones take their bind poses
        }
    }
    object.GetLocalMatrix().SetRotation(kUpright, 0.0f, 0.0f);
    const cMatrix identity;
    object.UpdateTransform(identity, false);
    for (cBone* part : object.parts)
    {
        cSkin* mesh = cAnimatedObject::GetMesh(part);
        if (mesh != nullptr && mesh->IsSkinned())
        {
            mesh->SetFollowsTransform(true);
        }
    }
    object.UpdateTransform(identity, false);  // each skinned mesh bakes its bind pose and skins
    object.Update(1.0f, 0.0f);
    object.SetColor(colour);
}
