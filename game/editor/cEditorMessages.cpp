// What the editor tells the external editor: the marker tree, the classes it may create, the
// selected entities' properties and a copy of the screen. Lines end with CR LF; no message
// larger than the link's buffer is sent (it would arrive cut).
#include <cstring>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/graphics/cmatBlur.h"
#include "engine/platform/cEditorLink.h"
#include "game/editor/cEditor.h"
#include "game/editor/cEditorObject.h"
#include "game/entities/cGameContext.h"

namespace
{
// Collects editor state into messages and passes them to cQorrin::SendToEditor. The text messages
// are built as one string and go through Send, while SendScreen hands over raw pixels itself; both
// apply the same size check first and drop a message that fails it. SendScreen needs the screen
// material to exist already, which SetupScreenMaterial arranges, and otherwise only logs an error.
constexpr const char* kLineEnd = "\r\n";

bool IsListedClass(const cString& name)
{
    // The editor spawns grids and the ray itself in SpawnHelpers, and AddEditorObject gives
    // cameras and particle holders no marker.
    return !(name == "PARTICLEHOLDER" || name == "MOUSERAYCAST" || name == "GRID" || name == "CAMERA");
}

// Mended: data beyond the link's buffer arrived cut; it is refused instead.
bool FitsOneMessage(const cString& messageName, size_t length)
{
    if (length <= cEditorLink::kMaxData)
    {
        return true;
    }
    ::Log("Cannot send '" + messageName + "' to the editor. " + cString::FromInt(int(length)) +
              " bytes do not fit one message.",
          2, "Editor", "EDITOR");
    return false;
}
} // namespace

void cEditor::Send(const cString& messageName, const cString& text)
{
    cQorrin* root = cQorrin::Get();
    // The length checked here is the same one passed on below, so the check covers exactly what is
    // sent.
    if (root == nullptr || !FitsOneMessage(messageName, size_t(text.GetStoredLength())))
    {
        return;
    }
    root->SendToEditor(messageName, text.GetText(), text.GetStoredLength());
}

void cEditor::SendTreeData()
{
    cString text;
    for (cEditorObject* marker : markers)
    {
        const cString& name = marker->GetName();
        // Drops the first three characters of the marker's name. A name too short for that gives
        // an empty line, so there is still one line per marker.
        text += name.GetStoredLength() > 3 ? name.GetText() + 3 : "";
        text += kLineEnd;
    }
    Send("treedata", text);
}

void cEditor::SendEntityTypeList()
{
    if (world == nullptr)
    {
        return;
    }
    cString text;
    for (cSearchable* prototype : world->GetPrototypes())
    {
        if (IsListedClass(prototype->GetName()))
        {
            text += prototype->GetName();
            text += kLineEnd;
        }
    }
    Send("entitytypelist", text);
}

void cEditor::AppendEntityBlock(cString& text, cModule* entity, const cModule* worldModule)
{
    // Path, tag and script follow in this fixed order. No line end is added after the script, so
    // it must bring its own for a following separator to start a new line.
    text += cModule::GetPath(entity, worldModule, "/");
    text += kLineEnd;
    text += entity->GetTag();
    text += kLineEnd;
    text += entity->GetPropertiesScript();
}

void cEditor::SendEntityProperties()
{
    if (cResourceManager* resources = cResourceManager::Get())
    {
        resources->SendMaterialList();
    }
    // With no primary marker, or one without an entity, the world's own properties are sent
    // instead.
    cBody* target = primary != nullptr && primary->GetEntity() != nullptr ? primary->GetEntity() : world;
    if (target == nullptr)
    {
        return;
    }
    cString text;
    AppendEntityBlock(text, target, world);
    if (target != world)
    {
        cArray<cEditorObject*> ordered = SelectionInNameOrder();
        for (cEditorObject* marker : ordered)
        {
            // The target already leads the message, so it is skipped here. With A, B and C
            // selected and B primary, the blocks come as B, A, C with a separator between them.
            if (marker->GetEntity() != nullptr && marker->GetEntity() != target)
            {
                text += "***";
                text += kLineEnd;
                AppendEntityBlock(text, marker->GetEntity(), world);
            }
        }
        ordered.Free();
    }
    Send("entityproperties", text);
}

void cEditor::SetupScreenMaterial()
{
    cResourceManager* resources = cResourceManager::Get();
    if (resources == nullptr || screenMaterialMade)
    {
        return;
    }
    // Mended: nothing made this material, so "GetScreen" never answered.
    if (resources->GetMaterial(kScreenMaterial, false) == nullptr)
    {
        cmatBlur* blur = QNEW cmatBlur();
        resources->AddMaterial(blur, kScreenMaterial);
        // The material must not be deleted on this path. The flag stays false, so a later call
        // tries again.
        if (!blur->IsManaged())
        {
            // The manager logged the refusal and adopted the material.
            return;
        }
        blur->Setup();
        layer->SetRenderTarget(blur->FindLocalTexture("rt"));
        layer->SetGrab(true);
        screenMaterialMade = true;
    }
}

void cEditor::SendScreen()
{
    const cGameContext* context = cGameContext::Get();
    if (context != nullptr && context->GetState() == cGameContext::kStateLoading)
    {
        return;
    }
    cResourceManager* resources = cResourceManager::Get();
    cMaterial* material = resources != nullptr ? resources->GetMaterial(kScreenMaterial, false) : nullptr;
    if (material == nullptr)
    {
        Log("Cannot send the screen. Material '" + cString(kScreenMaterial) + "' not found.", 2);
        return;
    }
    cTexture* input = material->FindLocalTexture("input");
    if (input == nullptr)
    {
        Log("Cannot send the screen. Material '" + cString(kScreenMaterial) + "' has no texture 'input'.", 2);
        return;
    }
    const TextureInfo& info = input->Lock(true);
    if (!info.locked || info.bits == nullptr)
    {
        // Unlock is called on the failure path too, which keeps every Lock in this method paired.
        input->Unlock();
        Log("Cannot send the screen. Texture 'input' cannot be locked.", 2);
        return;
    }
    // Widening to size_t before multiplying keeps the byte count from wrapping in 32 bits. At 4
    // bytes per pixel, 1024 by 768 gives rows of 4096 bytes and 3145728 bytes in all.
    const size_t rowBytes = size_t(info.width) * info.bytesPerPixel;
    const size_t length = rowBytes * info.height;
    // The size travels in the message name because the data holds nothing but pixels.
    const cString messageName = "image " + cString::FromInt(int(info.width), 1) + " " +
                                cString::FromInt(int(info.height), 1);
    if (FitsOneMessage(messageName, length))
    {
        // Tight rows: the texture's pitch may be wider than a row.
        std::vector<uint8_t> pixels(length);
        for (uint32_t row = 0; row < info.height; ++row)
        {
            // With rows of 400 bytes and a pitch of 512, row 2 is read from offset 1024 and
            // written at offset 800.
            std::memcpy(pixels.data() + row * rowBytes, info.bits + size_t(row) * info.pitch, rowBytes);
        }
        if (cQorrin* root = cQorrin::Get())
        {
            root->SendToEditor(messageName, pixels.data(), int(length));
        }
    }
    // Released only after the copy, since the pixels are read straight from the locked texture.
    input->Unlock();
}
