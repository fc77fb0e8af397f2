#include "engine/graphics/cMaterial.h"

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "source/base/FloatMath.h"

#include <atomic>
#include <mutex>

namespace
{
enum eCommand
{
    kAssignLocalToStage = 0,
    kClearStage = 1,
};

using cPrototype = cInterpreter::cPrototype;

const cPrototype kCommands[] = {
    {kAssignLocalToStage, "AssignLocalToStage null 0"},
    {kClearStage, "ClearStage 0"},
};

// Every material made takes the next number, whatever name it is given later.
std::atomic<int> materialCounter{0};

bool IsStage(int stage)
{
    return stage >= 0 && stage < cMaterial::kStageCount;
}
}  // namespace

cMaterial::cMaterial()
{
    SetTag("MATERIAL");
    // A new material is in no registry yet.
    cModule::SetName("mat" + cString::FromInt(materialCounter.fetch_add(1)));
    renderStates = DefaultRenderStates();
    colors = DefaultColors();
    RegisterCommands();
}

cMaterial::~cMaterial()
{
    ReleaseLocalTextures();
    // Mended: the stage textures forget this material, so none keeps a pointer to it.
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        ClearStage(stage);
    }
    holders.Free();
    localTextures.Clear();
}

RenderStateBlock cMaterial::DefaultRenderStates()
{
    return RenderStateBlock{};
}

MaterialColors cMaterial::DefaultColors()
{
    MaterialColors defaults;
    defaults.diffuse = 0xFF808080;
    defaults.ambient = 0xFF404040;
    defaults.emissive = 0;
    defaults.specular = 0;
    defaults.power = 100.0f;
    return defaults;
}

void cMaterial::RegisterCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter != nullptr && !interpreter->HasCommands(GetTag()))
    {
        interpreter->AddCommands(this, kCommands);
    }
}

void cMaterial::SetName(const cString& newName)
{
    cResourceManager* manager = cResourceManager::Get();
    if (manager == nullptr || !manager->RenameRegistered(this, newName))
    {
        cModule::SetName(newName);
    }
}

void cMaterial::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kAssignLocalToStage:
    {
        int stage = TruncateToInt(command.GetArg(1).GetFloat());
        // Mended: stages outside 0..7 are refused (a negative one would index before the stages).
        if (!IsStage(stage))
        {
            Log("Cannot assign local texture '" + command.GetArg(0).GetText() + "'. Invalid stage " +
                    command.GetArg(1).GetText() + ".",
                3);
            break;
        }
        AssignLocalToStage(command.GetArg(0).GetText(), stage);
        break;
    }
    case kClearStage:
    {
        int stage = TruncateToInt(command.GetArg(0).GetFloat());
        if (!IsStage(stage))
        {
            Log("Cannot clear stage " + command.GetArg(0).GetText() + ". Invalid stage.", 3);
            break;
        }
        ClearStage(stage);
        break;
    }
    default:
        break;
    }
}

void cMaterial::Update(float)
{
    for (cTexture* texture : stageTextures)
    {
        if (texture != nullptr && texture->HasChannelData() && texture->AreChannelsDirty())
        {
            texture->UploadChannels();
        }
    }
}

void cMaterial::AssignLocalToStage(const cString& localName, int stage)
{
    if (!IsStage(stage))
    {
        return;
    }
    auto* texture = static_cast<cTexture*>(localTextures.Find(GetName() + "/" + localName));
    if (texture != nullptr)
    {
        SetStageTexture(stage, texture);
    }
}

void cMaterial::SetStageTexture(int stage, cTexture* texture)
{
    if (!IsStage(stage))
    {
        return;
    }
    if (texture == nullptr)
    {
        ClearStage(stage);
        return;
    }
    texture->Prepare();
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    // Mended: the texture that leaves the stage loses this stage's record; left behind, the
    // record would keep it from every purge and outlive this material.
    if (stageTextures[stage] != nullptr)
    {
        RemoveHolders(stageTextures[stage]->GetStageHolders(), TextureStageHolder{this, stage, 0});
    }
    texture->GetStageHolders().Add(TextureStageHolder{this, stage, 0});
    stageTextures[stage] = texture;
}

void cMaterial::ClearStage(int stage)
{
    if (!IsStage(stage) || stageTextures[stage] == nullptr)
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    RemoveHolders(stageTextures[stage]->GetStageHolders(), TextureStageHolder{this, stage, 0});
    stageTextures[stage] = nullptr;
}

cTexture* cMaterial::CreateLocalTexture(const cString& localName, int usage)
{
    cResourceManager* manager = cResourceManager::Get();
    if (manager == nullptr)
    {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    cTexture* texture = manager->CreateTexture(GetName() + "/" + localName, 128, 128, kTextureFormatArgb32, usage, false);
    if (texture == nullptr)
    {
        return nullptr;
    }
    localTextures.Add(texture);
    texture->GetStageHolders().Add(TextureStageHolder{this, -1, 0});
    return texture;
}

cTexture* cMaterial::FindLocalTexture(const cString& localName)
{
    cResourceManager* manager = cResourceManager::Get();
    return manager != nullptr ? manager->GetTexture(GetName() + "/" + localName, false) : nullptr;
}

void cMaterial::ReleaseLocalTextures()
{
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    cResourceManager* manager = cResourceManager::Get();
    while (localTextures.GetCount() > 0)
    {
        int count = localTextures.GetCount();
        auto* texture = static_cast<cTexture*>(localTextures.Get(count - 1));
        if (manager != nullptr)
        {
            // Destroying it takes it off this list too (ForgetTexture); then it is gone.
            manager->RemoveTexture(texture);
        }
        if (localTextures.GetCount() == count)
        {
            // Not the manager's (any more): only the entry goes.
            localTextures.Remove(texture);
        }
    }
}

void cMaterial::SetBlended(bool isTwoSided)
{
    twoSided = isTwoSided;
    renderStates.alphaBlend = 1;
    renderStates.zWrite = 0;
}

cMaterialStage& cMaterial::GetStage(int stage)
{
    return IsStage(stage) ? stages[stage] : scratchStage;
}

cTexture* cMaterial::GetStageTexture(int stage) const
{
    return IsStage(stage) ? stageTextures[stage] : nullptr;
}

void cMaterial::ForgetTexture(cTexture* texture)
{
    for (cTexture*& stageTexture : stageTextures)
    {
        if (stageTexture == texture)
        {
            stageTexture = nullptr;
        }
    }
    localTextures.Remove(texture);
}
