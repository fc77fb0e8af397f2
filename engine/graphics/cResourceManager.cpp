/*
 * Keeps the named registries of textures, materials, texture generators and generator classes, and
 * carries out the script commands that make, change and destroy their members. Models and material
 * stages leave holder records on what they use; destruction consults these records, and a purge
 * removes what nobody holds. One recursive mutex guards registries and records, but files are read
 * and material scripts run outside it, so a name is looked up again once the lock is retaken. The
 * constructor registers the commands, Initialize makes the built-in materials and start-up
 * textures, and Shutdown destroys materials before the textures their stages refer to.
 */
#include "engine/graphics/cResourceManager.h"

#include "engine/core/cConsole.h"
#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/core/NameLookups.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cModelSubset.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cTexture.h"
#include "engine/graphics/cTextureGenerator.h"
#include "source/base/FloatMath.h"

#include <unordered_set>
#include <vector>

namespace
{
// These ids join the rows of kCommands to the cases of ExecuteCommand, so a new command needs an
// entry in all three places.
enum eCommand
{
    kLoadMaterial = 0,
    kCreateMaterial = 1,
    kDestroyMaterial = 2,
    kDestroyAllMaterials = 3,
    kCreateTexture = 4,
    kLoadTexture = 5,
    kCopyTexture = 6,
    kClearTexture = 7,
    kDestroyTexture = 8,
    kDestroyAllTextures = 9,
    kSpawn = 10,
    kDespawn = 11,
    kDespawnAll = 12,
    kCopyChannel = 13,
    kClearChannel = 14,
};

using cPrototype = cInterpreter::cPrototype;

// After the command's name, the words stand in the order in which ExecuteCommand reads its
// arguments, counted from 0. In CreateTexture, argument 0 is the name, 1 the size, 2 the format, 3
// the usage and 4 the channel planes flag. Moving a word means changing the matching GetArg index.
const cPrototype kCommands[] = {
    {kLoadMaterial, "LoadMaterial null"},
    {kCreateMaterial, "CreateMaterial null"},
    {kDestroyMaterial, "DestroyMaterial null"},
    {kDestroyAllMaterials, "DestroyAllMaterials"},
    {kCreateTexture, "CreateTexture null 256 argb32 mipmapped 0"},
    {kLoadTexture, "LoadTexture null mipmapped 0"},
    {kCopyTexture, "CopyTexture null null off"},
    {kClearTexture, "ClearTexture null FF000000"},
    {kDestroyTexture, "DestroyTexture null"},
    {kDestroyAllTextures, "DestroyAllTextures"},
    {kSpawn, "Spawn null null"},
    {kDespawn, "Despawn null"},
    {kDespawnAll, "DespawnAll"},
    {kCopyChannel, "CopyChannel null a null a off"},
    {kClearChannel, "ClearChannel null a 0"},
};

// Formats, usages, channels and filters by the names scripts use.
const cPrototype kConstants[] = {
    {kTextureFormatA8, "a8"},
    {kTextureFormatArgb32, "argb32"},
    {kTextureNormal, "normal"},
    {kTextureMipmapped, "mipmapped"},
    {kTextureTemporary, "temporary"},
    {kChannelAlpha, "a"},
    {kChannelRed, "r"},
    {kChannelGreen, "g"},
    {kChannelBlue, "b"},
    {kChannelColor, "c"},
    {kChannelAll, "all"},
    {kFilterOff, "off"},
    {kFilterPoint, "point"},
    {kFilterLinear, "linear"},
};

// The position decides the texture's name: entry 0 becomes "brandlogo1", entry 2 "brandlogo3".
// LoadBrandLogos loops over exactly three entries.
const char* const kBrandLogoFiles[3] = {
    "screenbranding\\loading.jpg",
    "screenbranding\\loading2.jpg",
    "screenbranding\\loading3.jpg",
};

// Unheld materials whose names start with this survive PurgeUnused. It gives no protection from
// DestroyMaterial or DestroyAllMaterials.
const char kSystemPrefix[] = "SYSTEM/";

using cGuard = std::lock_guard<std::recursive_mutex>;

bool HasSystemPrefix(const cString& name)
{
    // sizeof counts the terminating zero, so 8 - 1 = 7 characters are compared. The length is
    // tested first, so that a shorter name is never asked for 7 characters.
    return name.GetStoredLength() >= int(sizeof(kSystemPrefix) - 1) &&
           name.Left(int(sizeof(kSystemPrefix) - 1)).Equals(kSystemPrefix);
}

// By its name first; a resource renamed behind the list's back is found by identity.
bool Lists(const cSearchableList& list, const cSearchable* object)
{
    // The name look-up must return this very object, because another resource may be listed under
    // the same name. The object must still be alive, as its name is read; null is simply not
    // listed.
    return object != nullptr && (list.Find(object->GetName()) == object ||
                                 list.GetByName().FindLast(const_cast<cSearchable*>(object)) >= 0);
}
}  // namespace

// Set by the constructor and cleared by the destructor of the manager it points to.
cResourceManager* cResourceManager::instance = nullptr;

cResourceManager::cResourceManager()
{
    // The tag has to be set before RegisterCommands, which asks the interpreter whether commands
    // for this tag exist already.
    SetTag("RESOURCEMANAGER");
    SetName("ResourceManager");
    RegisterCommands();
    instance = this;
}

cResourceManager::~cResourceManager()
{
    Shutdown();
    // Mended: what is left without an Initialize (or made after Shutdown) goes too, so a
    // resource manager never leaks its registries.
    DestroyAllMaterials(true);
    DestroyAllTextures();
    // Shutdown leaves the generators alone, so they end here, before the class prototypes they
    // were spawned from.
    DespawnAll();
    {
        cGuard guard(GetMutex());
        generatorClasses.DeleteAll();
    }
    // A manager constructed later has already put itself here; destroying the older one must not
    // clear that pointer.
    if (instance == this)
    {
        instance = nullptr;
    }
}

std::recursive_mutex& cResourceManager::GetMutex()
{
    // Lives as long as the process: textures and materials made after a resource manager went
    // still lock it.
    static std::recursive_mutex mutex;
    // The mutex is recursive because locked methods call one another: DestroyTexture holds it
    // while RemoveTexture takes it again. A plain mutex would deadlock there.
    return mutex;
}

// Does nothing before Initialize or on a second call. Materials are destroyed by force, so those
// still held go too, and clearing the flag lets Initialize run again.
void cResourceManager::Shutdown()
{
    if (!initialized)
    {
        return;
    }
    DestroyAllMaterials(true);
    DestroyAllTextures();
    initialized = false;
}

// Registration

void cResourceManager::AdoptChild(cModule* child)
{
    // Textures and materials share this child list. Mended: a name already among the children
    // (a texture and a material of one name) is not renamed there; the newcomer stays out of
    // the child list, so both registries keep finding their own member by its own name.
    if (FindChild(child->GetName()) != nullptr)
    {
        // Such a resource is registered without having this manager as its parent. That is why
        // each removal below tests GetParent() == this before it calls RemoveChild.
        return;
    }
    child->AddToParent(this);
}

// Takes over the texture; the caller must hold the lock. An older texture of the same name is
// deleted after its holders are detached, so pointers to it kept elsewhere are no longer valid.
void cResourceManager::RegisterTexture(cTexture* texture, const cString& textureName)
{
    // The name comes first, because the registry sorts and finds its members by it.
    texture->SetName(textureName);
    // Loads run outside the lock: a texture of that name registered meanwhile is replaced.
    if (cTexture* existing = static_cast<cTexture*>(textures.Find(textureName)))
    {
        RemoveTexture(existing);
    }
    textures.Add(texture);
    AdoptChild(texture);
}

// The caller holds the lock and has made sure that the name is free; unlike RegisterTexture,
// nothing is replaced here.
void cResourceManager::RegisterMaterial(cMaterial* material)
{
    materials.Add(material);
    AdoptChild(material);
}

// Each of the three overloads hands its own registry to Refile. False means that the resource is
// not listed there and its name has not been changed.
bool cResourceManager::RenameRegistered(cTexture* texture, const cString& newName)
{
    return Refile(texture, textures, newName);
}

bool cResourceManager::RenameRegistered(cMaterial* material, const cString& newName)
{
    return Refile(material, materials, newName);
}

bool cResourceManager::RenameRegistered(cTextureGenerator* generator, const cString& newName)
{
    return Refile(generator, generators, newName);
}

// Mended: renamed in place ("sp Name" in a material script), a resource left its registry
// unsorted, and the bisection then missed other members.
bool cResourceManager::Refile(cModule* resource, cSearchableList& registry, const cString& newName)
{
    cGuard guard(GetMutex());
    if (!Lists(registry, resource))
    {
        return false;
    }
    // The resource leaves the list while it still has its old name, and is added again under the
    // new one, which puts it at its new sorted place.
    registry.Remove(resource);
    if (resource->GetParent() == this)
    {
        RemoveChild(resource);
    }
    // Without a parent the module's own rename only takes the name.
    resource->cModule::SetName(newName);
    // AdoptChild runs after the rename, so the new name decides whether the resource can join the
    // child list.
    registry.Add(resource);
    AdoptChild(resource);
    return true;
}

// Lookup and loading

cTexture* cResourceManager::GetTexture(const cString& textureName, bool load)
{
    // Every request is counted, whether or not the texture is found. With load set the result is
    // not null, even for a missing file; without it, an unknown name gives null.
    NameLookups::Count(eNameLookup::kTexture, textureName);
    {
        // The inner block ends the lock before the file is read below.
        cGuard guard(GetMutex());
        auto* texture = static_cast<cTexture*>(textures.Find(textureName));
        if (texture != nullptr || !load)
        {
            return texture;
        }
    }
    // The texture's name doubles as its file name here.
    cTexture* loaded = ReadTextureFile(textureName, textureName, kTextureMipmapped, false);
    cGuard guard(GetMutex());
    // Another thread may have registered it while the file was read: that one stays.
    if (auto* registered = static_cast<cTexture*>(textures.Find(textureName)))
    {
        // The losing copy was never registered and has no holders, so a plain delete is enough.
        delete loaded;
        return registered;
    }
    // A texture whose file failed to load is registered as well, so later requests for the name
    // find it and do not go to the disk again.
    RegisterTexture(loaded, textureName);
    // AllocateTexture and ReleaseTexture refuse textures without this mark. LoadTexture and
    // CreateTexture do not set it themselves.
    loaded->SetManaged(true);
    return loaded;
}

// Finds a material or, with load set, makes it by running its script. The result is null when
// there is neither a registered material nor a script for the name.
cMaterial* cResourceManager::GetMaterial(const cString& materialName, bool load)
{
    {
        cGuard guard(GetMutex());
        auto* material = static_cast<cMaterial*>(materials.Find(materialName));
        if (material != nullptr || !load)
        {
            return material;
        }
    }
    // LoadMaterial returns nothing and reports its failures only to the log, so the outcome is
    // learnt by looking the name up again.
    LoadMaterial(materialName);
    cGuard guard(GetMutex());
    auto* material = static_cast<cMaterial*>(materials.Find(materialName));
    if (material != nullptr)
    {
        material->SetManaged(true);
    }
    return material;
}

// Always reads the file afresh: a texture already registered under the name is destroyed and
// replaced, where GetTexture would have returned it. Null is returned only for an invalid usage; a
// missing file still yields a registered texture.
cTexture* cResourceManager::LoadTexture(const cString& textureName, const cString& fileName, int usage,
                                        bool channelPlanes)
{
    // Mended: a usage no constant names (-1) is refused before anything is destroyed.
    if (!cTexture::IsValidUsage(usage))
    {
        Log("Cannot load texture '" + textureName + "'. Invalid usage.", 3);
        return nullptr;
    }
    {
        // The lock is released again before the read, so the name is unregistered in the meantime.
        // RegisterTexture therefore checks for a texture of that name once more.
        cGuard guard(GetMutex());
        if (cTexture* existing = static_cast<cTexture*>(textures.Find(textureName)))
        {
            RemoveTexture(existing);
        }
    }
    cTexture* texture = ReadTextureFile(textureName, fileName, usage, channelPlanes);
    cGuard guard(GetMutex());
    RegisterTexture(texture, textureName);
    return texture;
}

// Never returns null. The new texture belongs to the caller, which either registers it or deletes
// it; it is in no list yet, so no lock is needed.
cTexture* cResourceManager::ReadTextureFile(const cString& textureName, const cString& fileName, int usage,
                                            bool channelPlanes)
{
    // The file is read outside the lock, so the renderer is not held up by the disk.
    cTexture* texture = QNEW cTexture();
    if (!texture->Load(textureName, fileName, usage, channelPlanes))
    {
        // Kept without a device texture and with zero size; its first preparation fails.
        texture->SetUsage(usage);
    }
    return texture;
}

// Replaces any texture of the same name, through RegisterTexture, but only after size, format and
// usage have been accepted; a refused call leaves the old one in place.
cTexture* cResourceManager::CreateTexture(const cString& textureName, int width, int height, int format, int usage,
                                          bool channelPlanes)
{
    // Mended: sizes outside 1..the largest texture, and formats or usages outside the tables,
    // are refused instead of making a texture nothing can hold.
    uint32_t largest = cTexture::GetLargestSize();
    // The signed tests come before the casts: 0 would pass the comparison with the largest size,
    // and -1 would turn into 4294967295.
    if (width < 1 || height < 1 || uint32_t(width) > largest || uint32_t(height) > largest)
    {
        Log("Cannot create texture '" + textureName + "'. Size " + cString::FromInt(width) + "X" +
                cString::FromInt(height) + " not supported.",
            3);
        return nullptr;
    }
    if (!cTexture::IsValidFormat(format) || !cTexture::IsValidUsage(usage))
    {
        Log("Cannot create texture '" + textureName + "'. Invalid format or usage.", 3);
        return nullptr;
    }
    cTexture* texture = QNEW cTexture();
    texture->Create(format, textureName, uint32_t(width), uint32_t(height), usage, channelPlanes);
    cGuard guard(GetMutex());
    RegisterTexture(texture, textureName);
    return texture;
}

// Makes a material and fills it from its script. A name already registered is an error here, not a
// replacement as it is with LoadTexture.
void cResourceManager::LoadMaterial(const cString& materialName)
{
    {
        cGuard guard(GetMutex());
        if (materials.Find(materialName) != nullptr)
        {
            Log("Cannot load material '" + materialName + "'. Name already exists.", 3);
            return;
        }
    }
    // For the material "stone" the file looked for is "Materials/stone.qsc", while the interpreter
    // is given "Materials/stone" without the extension.
    cString scriptName = "Materials/" + materialName;
    cFileSystem* fileSystem = cFileSystem::Get();
    cFS_File* file = fileSystem != nullptr ? fileSystem->Open(scriptName + ".qsc") : nullptr;
    bool present = file != nullptr && file->Exists();
    if (file != nullptr)
    {
        // The file is opened only to learn whether it exists, and is closed before the interpreter
        // runs the script.
        fileSystem->Close(file);
    }
    if (!present)
    {
        Log("Material '" + materialName + "' not found.", 3);
        return;
    }
    // The lock was released after the first check, so the name may have been taken since.
    // CreateMaterial checks again and returns null, and then no script is run.
    cMaterial* material = CreateMaterial(materialName);
    cInterpreter* interpreter = cInterpreter::Get();
    if (material != nullptr && interpreter != nullptr)
    {
        // The script runs outside the lock with the material as its current module; its
        // commands reach the material and, through the lock's re-entry, this manager.
        interpreter->RunScript(scriptName, material);
    }
}

cMaterial* cResourceManager::CreateMaterial(const cString& materialName)
{
    // The lock is held until AddMaterial is done, so a name found free here is still free when the
    // material is registered.
    cGuard guard(GetMutex());
    if (materials.Find(materialName) != nullptr)
    {
        Log("Cannot create material '" + materialName + "'. Name already exists.", 3);
        return nullptr;
    }
    cMaterial* material = QNEW cMaterial();
    AddMaterial(material, materialName);
    return material;
}

// Takes a material made elsewhere into the registry. It returns nothing: afterwards IsManaged()
// tells whether the material was accepted. Null and already managed materials are ignored.
void cResourceManager::AddMaterial(cMaterial* material, const cString& materialName)
{
    if (material == nullptr || material->IsManaged())
    {
        return;
    }
    cGuard guard(GetMutex());
    material->SetName(materialName);
    material->SetManaged(true);
    // Earlier holder records are dropped, so the count starts at zero under this manager.
    material->GetHolders().SetCount(0);
    if (materials.Find(materialName) != nullptr)
    {
        ::Log("ResourceManager: Cannot add material '" + materialName + "'. Name already exists.", 0, "", "");
        Log("Cannot add material '" + materialName + "'. Name already exists.", 3);
        // A refused material stays unmanaged and outside the registry, so it cannot be allocated
        // or found by name. CreateBuiltinMaterials recognises the refusal by this flag and deletes
        // the material.
        material->SetManaged(false);
        material->AddToParent(this);
        return;
    }
    RegisterMaterial(material);
}

// Holders

cMaterial* cResourceManager::AllocateMaterial(cMaterial* material, cModel* model, int subset)
{
    // The result is what the model should store: the same material when its use was recorded, null
    // when there is none or it was refused.
    if (material == nullptr)
    {
        return nullptr;
    }
    cGuard guard(GetMutex());
    if (!material->IsManaged())
    {
        Log("Cannot allocate material '" + material->GetName() + "'. Not managed.", 3);
        return nullptr;
    }
    // Each call adds a record, even for a model and subset already listed. While any record
    // remains, the material is not destroyed without force.
    material->GetHolders().Add(MaterialHolder{model, subset, 0});
    return material;
}

void cResourceManager::ReleaseMaterial(cMaterial* material, cModel* model, int subset)
{
    if (material == nullptr)
    {
        return;
    }
    cGuard guard(GetMutex());
    if (!material->IsManaged())
    {
        Log("Cannot release material '" + material->GetName() + "'. Not managed.", 3);
        return;
    }
    // The arguments must be the ones given to AllocateMaterial. Zero means that no record matched;
    // this is logged, and nothing else changes.
    if (RemoveHolders(material->GetHolders(), MaterialHolder{model, subset, 0}) == 0)
    {
        Log("Releasing non-allocated material '" + material->GetName() + "'.", 3);
    }
}

// Works as AllocateMaterial does, but a record also names the stage, because one subset can use
// the same texture in several stages.
cTexture* cResourceManager::AllocateTexture(cTexture* texture, cModel* model, int subset, int stage)
{
    if (texture == nullptr)
    {
        return nullptr;
    }
    cGuard guard(GetMutex());
    if (!texture->IsManaged())
    {
        Log("Cannot allocate texture '" + texture->GetName() + "'. Not managed.", 3);
        return nullptr;
    }
    texture->GetModelHolders().Add(TextureModelHolder{model, subset, stage});
    return texture;
}

void cResourceManager::ReleaseTexture(cTexture* texture, cModel* model, int subset, int stage)
{
    if (texture == nullptr)
    {
        return;
    }
    cGuard guard(GetMutex());
    if (!texture->IsManaged())
    {
        Log("Cannot release texture '" + texture->GetName() + "'. Not managed.", 3);
        return;
    }
    // Model, subset and stage must all be those of the allocation. The texture itself stays
    // registered when its last record goes; PurgeUnused is what removes it.
    if (RemoveHolders(texture->GetModelHolders(), TextureModelHolder{model, subset, stage}) == 0)
    {
        Log("Releasing non-allocated texture '" + texture->GetName() + "'.", 3);
    }
}

// Destruction

// Mended: a resource destroyed while held leaves no model or material pointing at it. Every
// holder whose pointer still names it forgets it (nothing is released: the records go here).
void cResourceManager::DetachHolders(cTexture* texture)
{
    // The records are copied and the lists emptied first, so nothing the Forget calls do can
    // disturb a list that is being walked.
    std::vector<TextureModelHolder> modelUses(texture->GetModelHolders().begin(), texture->GetModelHolders().end());
    modelUses.insert(modelUses.end(), texture->GetUses().begin(), texture->GetUses().end());
    std::vector<TextureStageHolder> stageUses(texture->GetStageHolders().begin(), texture->GetStageHolders().end());
    texture->GetModelHolders().SetCount(0);
    texture->GetUses().SetCount(0);
    texture->GetStageHolders().SetCount(0);
    for (const TextureModelHolder& holder : modelUses)
    {
        // A record may be out of date: the model may no longer have that subset, or the subset may
        // hold another texture by now. Only a pointer that still names this texture is cleared,
        // and the stage is checked against the array's bounds before it is used as an index.
        cModelSubset* subset = holder.model != nullptr ? holder.model->GetSubset(holder.subset) : nullptr;
        if (subset != nullptr && holder.stage >= 0 && holder.stage < cModelSubset::kStages &&
            subset->textures[holder.stage] == texture)
        {
            holder.model->ForgetSubsetTexture(holder.subset, holder.stage);
        }
    }
    for (const TextureStageHolder& holder : stageUses)
    {
        if (holder.material != nullptr)
        {
            // The material is asked by texture, not by stage, so the record's stage is not needed
            // here.
            holder.material->ForgetTexture(texture);
        }
    }
}

void cResourceManager::DetachHolders(cMaterial* material)
{
    // Same order as for textures: copy the records, empty the list, then clear only those subsets
    // that still point at this material.
    std::vector<MaterialHolder> held(material->GetHolders().begin(), material->GetHolders().end());
    material->GetHolders().SetCount(0);
    for (const MaterialHolder& holder : held)
    {
        cModelSubset* subset = holder.model != nullptr ? holder.model->GetSubset(holder.subset) : nullptr;
        if (subset != nullptr && subset->material == material)
        {
            holder.model->ForgetSubsetMaterial(holder.subset);
        }
    }
}

// True means that the material has been deleted and the pointer must not be used again;
// DestroyAllMaterials relies on this for its index. A held material is destroyed only with force,
// after its holders have been detached.
bool cResourceManager::DestroyMaterial(cMaterial* material, bool force)
{
    if (material == nullptr)
    {
        return false;
    }
    cGuard guard(GetMutex());
    if (!material->IsManaged())
    {
        Log("Cannot destroy material '" + material->GetName() + "'. Not managed.", 2);
        return false;
    }
    if (material->GetHolderCount() != 0)
    {
        if (!force)
        {
            Log("Cannot destroy material '" + material->GetName() + "'. Still allocated.", 3);
            return false;
        }
        Log("Material '" + material->GetName() + "' still allocated. Destroying by force.", 2);
        DetachHolders(material);
    }
    if (material->GetParent() == this)
    {
        RemoveChild(material);
    }
    // Both lists must let go of the material before it is deleted, or they would keep a dangling
    // pointer.
    materials.Remove(material);
    material->SetManaged(false);
    delete material;
    return true;
}

bool cResourceManager::DestroyMaterialByName(const cString& materialName, bool force)
{
    // Held across the look-up and the destruction, so no other thread can delete the material in
    // between.
    cGuard guard(GetMutex());
    auto* material = static_cast<cMaterial*>(materials.Find(materialName));
    if (material == nullptr)
    {
        Log("Cannot destroy material '" + materialName + "'. Material not found.", 2);
        return false;
    }
    return DestroyMaterial(material, force);
}

void cResourceManager::DestroyAllMaterials(bool force)
{
    cGuard guard(GetMutex());
    for (int index = 0; index < materials.GetCount(); ++index)
    {
        if (DestroyMaterial(static_cast<cMaterial*>(materials.Get(index)), force))
        {
            // Removal moves the next material into this place, so the index steps back to visit
            // it. With "moss", "stone" and "wood", where only "stone" is held and force is off:
            // "moss" goes at 0, "stone" is then at 0 and stays, "wood" goes at 1, and one is left.
            index--;
        }
    }
}

// Unlike DestroyMaterial, this does not refuse a held texture: it detaches the holders and deletes
// it. Null and unlisted textures are ignored, but a pointer that is not null must refer to a live
// object, since its name is read.
void cResourceManager::RemoveTexture(cTexture* texture)
{
    cGuard guard(GetMutex());
    // Only what the registry owns is deleted here.
    if (!Lists(textures, texture))
    {
        return;
    }
    if (texture->IsHeld())
    {
        Log("Texture '" + texture->GetName() + "' still held. Detaching its holders.", 2);
        DetachHolders(texture);
    }
    textures.Remove(texture);
    if (texture->GetParent() == this)
    {
        RemoveChild(texture);
    }
    delete texture;
}

void cResourceManager::DestroyTexture(const cString& textureName)
{
    cGuard guard(GetMutex());
    // An unknown name gives null, which RemoveTexture ignores without a log line.
    RemoveTexture(static_cast<cTexture*>(textures.Find(textureName)));
}

void cResourceManager::DestroyAllTextures()
{
    cGuard guard(GetMutex());
    // Taking the last one each time leaves no members to move up. The loop ends because
    // RemoveTexture takes out whatever is listed, held or not.
    while (textures.GetCount() > 0)
    {
        RemoveTexture(static_cast<cTexture*>(textures.Get(textures.GetCount() - 1)));
    }
}

// As DestroyMaterial on each unheld material in name order, but the doomed leave the registry
// and the child list in one pass each: one at a time shifted and searched both lists every time.
// Deleting a material touches only its textures, never another material's place or holders.
namespace
{
// The textures the renderer's layers draw into: no model holds them, yet a purge must not
// free them under a layer that still renders there.
std::unordered_set<const cTexture*> LayerTargets()
{
    std::unordered_set<const cTexture*> targets;
    // Without a renderer the set is empty, and only holders and the kept flag then protect a
    // texture.
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        for (cLayer* layer : renderer->GetLayers())
        {
            if (layer != nullptr && layer->GetRenderTarget() != nullptr)
            {
                targets.insert(layer->GetRenderTarget());
            }
        }
    }
    return targets;
}

// Tells whether a layer draws into one of the material's local textures. Such a material counts as
// used even without holders, since its textures would go with it.
bool OwnsLayerTarget(const cMaterial& material, const std::unordered_set<const cTexture*>& layerTargets)
{
    for (const cSearchable* local : material.GetLocalTextures())
    {
        if (layerTargets.count(static_cast<const cTexture*>(local)) != 0)
        {
            return true;
        }
    }
    return false;
}
}  // namespace

// The caller holds the lock. Of "SYSTEM/default" and "moss" without holders and "stone" with two,
// only "moss" is destroyed, provided no layer draws into a texture of its own.
void cResourceManager::PurgeUnusedMaterials(const std::unordered_set<const cTexture*>& layerTargets)
{
    std::vector<cMaterial*> unused;
    for (cSearchable* listed : materials)
    {
        auto* material = static_cast<cMaterial*>(listed);
        if (material->GetHolderCount() != 0 || HasSystemPrefix(material->GetName()) ||
            OwnsLayerTarget(*material, layerTargets))
        {
            continue;
        }
        if (!material->IsManaged())
        {
            Log("Cannot destroy material '" + material->GetName() + "'. Not managed.", 2);
            continue;
        }
        unused.push_back(material);
    }
    if (unused.empty())
    {
        return;
    }
    // A set makes the membership test cheap, as it is made once for every child and every
    // registered material.
    const std::unordered_set<const cSearchable*> doomed(unused.begin(), unused.end());
    RemoveChildrenIf([&](cModule* child) { return child->GetParent() == this && doomed.count(child) != 0; });
    materials.RemoveIf([&](cSearchable* object) { return doomed.count(object) != 0; });
    // Deletion comes last, when neither list refers to the materials any more.
    for (cMaterial* material : unused)
    {
        material->SetManaged(false);
        delete material;
    }
}

void cResourceManager::PurgeUnused()
{
    cGuard guard(GetMutex());
    // Mended: a layer's render target counts as held, as does the material it belongs to.
    const std::unordered_set<const cTexture*> layerTargets = LayerTargets();
    // Materials go first, so that a texture losing its last holder along with a material can still
    // be removed by this same call.
    PurgeUnusedMaterials(layerTargets);
    // The unused textures leave the registry and the child list in one pass each, then go in
    // name order: removing them one at a time shifted and searched both lists every time.
    std::vector<cTexture*> unused;
    for (cSearchable* listed : textures)
    {
        auto* texture = static_cast<cTexture*>(listed);
        // Three things spare a texture: a holder, the kept flag, or a layer drawing into it. Being
        // managed does not, so textures made by script commands and the brand logos are judged by
        // the same test.
        if (!texture->IsHeld() && !texture->IsKept() && layerTargets.count(texture) == 0)
        {
            unused.push_back(texture);
        }
    }
    if (unused.empty())
    {
        return;
    }
    const std::unordered_set<const cSearchable*> doomed(unused.begin(), unused.end());
    textures.RemoveIf([&](cSearchable* object) { return doomed.count(object) != 0; });
    RemoveChildrenIf([&](cModule* child) { return child->GetParent() == this && doomed.count(child) != 0; });
    for (cTexture* texture : unused)
    {
        delete texture;
    }
}

// Generators

bool cResourceManager::RegisterGeneratorClass(cTextureGenerator* prototype)
{
    // On true the prototype belongs to this manager, whose destructor deletes it. On false, for
    // null or a class name already known, it remains the caller's.
    if (prototype == nullptr)
    {
        return false;
    }
    cGuard guard(GetMutex());
    if (generatorClasses.Find(prototype->GetClassName()) != nullptr)
    {
        return false;
    }
    // Filed under its class name, not its own name, because SpawnGenerator searches by class.
    generatorClasses.AddNamed(prototype, prototype->GetClassName());
    return true;
}

// Makes a named generator from the prototype of its class and registers it. The manager owns the
// result until Despawn; null means an unknown class, a taken name or a prototype that produced
// nothing.
cTextureGenerator* cResourceManager::SpawnGenerator(const cString& generatorName, const cString& className)
{
    cGuard guard(GetMutex());
    auto* prototype = static_cast<cTextureGenerator*>(generatorClasses.Find(className));
    if (prototype == nullptr)
    {
        Log("ResourceManager: Cannot spawn generator. Generator class '" + className + "' not found.", 3);
        return nullptr;
    }
    if (generators.Find(generatorName) != nullptr)
    {
        Log("Cannot spawn generator '" + generatorName + "'. Name already exists.", 3);
        return nullptr;
    }
    cTextureGenerator* generator = prototype->Spawn(generatorName);
    if (generator == nullptr)
    {
        return nullptr;
    }
    // The name is set before the generator is added, since the registry orders its members by
    // name.
    generator->SetName(generatorName);
    generators.Add(generator);
    AdoptChild(generator);
    return generator;
}

cTextureGenerator* cResourceManager::FindGenerator(const cString& generatorName)
{
    cGuard guard(GetMutex());
    return static_cast<cTextureGenerator*>(generators.Find(generatorName));
}

void cResourceManager::Despawn(const cString& generatorName)
{
    // The lock spans look-up and removal; the overload called below takes it again. An unknown
    // name becomes null and is ignored there.
    cGuard guard(GetMutex());
    Despawn(static_cast<cTextureGenerator*>(generators.Find(generatorName)));
}

void cResourceManager::Despawn(cTextureGenerator* generator)
{
    cGuard guard(GetMutex());
    // Only a listed generator is deleted, so null and generators made elsewhere are left alone.
    // The pointer must not be one already despawned, because its name is read.
    if (!Lists(generators, generator))
    {
        return;
    }
    generators.Remove(generator);
    if (generator->GetParent() == this)
    {
        RemoveChild(generator);
    }
    delete generator;
}

void cResourceManager::DespawnAll()
{
    cGuard guard(GetMutex());
    while (generators.GetCount() > 0)
    {
        Despawn(static_cast<cTextureGenerator*>(generators.Get(generators.GetCount() - 1)));
    }
}

// Device and editor

void cResourceManager::ReleaseDeviceTextures()
{
    // Only the device side of dynamic and render-target textures is given up. The cTexture objects
    // stay registered, so holders keep valid pointers and RestoreDeviceTextures can find the same
    // textures after a reset.
    cGuard guard(GetMutex());
    for (cSearchable* entry : textures)
    {
        auto* texture = static_cast<cTexture*>(entry);
        if (texture->GetUsage() == kTextureDynamic || texture->GetUsage() == kTextureRenderTarget)
        {
            texture->ReleaseDeviceTexture();
        }
    }
}

void cResourceManager::RestoreDeviceTextures()
{
    cGuard guard(GetMutex());
    for (cSearchable* entry : textures)
    {
        auto* texture = static_cast<cTexture*>(entry);
        // This test must stay the same as in ReleaseDeviceTextures; a usage released there but not
        // listed here would not be prepared again by this call.
        if (texture->GetUsage() == kTextureDynamic || texture->GetUsage() == kTextureRenderTarget)
        {
            texture->Prepare();
        }
    }
}

// Sends the editor one name per line, each ended by CR LF: "moss" and "stone" make 4 + 2 + 5 + 2 =
// 13 characters.
void cResourceManager::SendMaterialList()
{
    cString list;
    {
        cGuard guard(GetMutex());
        for (cSearchable* material : materials)
        {
            list += material->GetName();
            list += "\r\n";
        }
    }
    // The text is complete by now and the lock released, so a slow send holds up no other thread.
    // Without a root object nothing is sent.
    if (cQorrin* root = cQorrin::Get())
    {
        root->SendToEditor("materiallist", list.GetText(), list.GetStoredLength());
    }
}

// Built-in materials and start-up textures

void cResourceManager::Initialize()
{
    // A second call does nothing until Shutdown has cleared the flag; otherwise every built-in
    // name would be refused as taken.
    if (initialized)
    {
        return;
    }
    CreateBuiltinMaterials();
    LoadBrandLogos();
    Log("Initialized.", 0);
    initialized = true;
}

// Builds each material from a fresh cMaterial and changes only the states that differ from what
// its constructor sets. The names matter to callers, to the purge, which spares the prefix, and to
// the sorted order of the registry.
void cResourceManager::CreateBuiltinMaterials()
{
    auto make = [this](const char* materialName, auto&& change) {
        cMaterial* material = QNEW cMaterial();
        // The states are set before the material is registered, so no other thread can find it
        // half made.
        change(*material, material->GetRenderStates(), material->GetColors(), material->GetStage(0));
        AddMaterial(material, materialName);
        if (!material->IsManaged())
        {
            // Refused (the name was taken before start-up): nobody else owns it.
            delete material;
        }
    };
    // Depth writing is off, so a see-through surface does not hide what is drawn behind it later.
    // Depth testing is left as it was.
    auto blended = [](RenderStateBlock& states) {
        states.alphaBlend = 1;
        states.zWrite = 0;
    };
    auto lightedBright = [](RenderStateBlock& states, MaterialColors& colors, cMaterialStage& stage0) {
        states.lighting = 1;
        colors.ambient = 0xFF404040;
        colors.diffuse = 0xFFFFFFFF;
        colors.power = 50.0f;
        // Modulate2x multiplies the stage's two arguments and doubles the product, so a light
        // value of 0x80 already shows a texture at about full brightness (128 / 255 * 2 = 1.004),
        // and anything brighter saturates sooner.
        stage0.colorOp = kTopModulate2x;
    };
    auto blendedLightedBright = [](cMaterial& material, RenderStateBlock& states, MaterialColors& colors,
                                   cMaterialStage& stage0) {
        states.lighting = 1;
        material.SetTwoSided(true);
        states.alphaBlend = 1;
        states.alphaRef = 64;
        // Unlike in the blended helper, depth is written, so these surfaces do hide what is drawn
        // behind them afterwards.
        states.zWrite = 1;
        colors.ambient = 0xFF404040;
        colors.diffuse = 0xFFFFFFFF;
        colors.power = 50.0f;
        stage0.colorOp = kTopModulate2x;
    };

    make("SYSTEM/default", [](cMaterial&, RenderStateBlock&, MaterialColors&, cMaterialStage&) {});
    make("SYSTEM/blended", [&](cMaterial&, RenderStateBlock& s, MaterialColors&, cMaterialStage&) { blended(s); });
    make("SYSTEM/blendedgui", [&](cMaterial& m, RenderStateBlock& s, MaterialColors&, cMaterialStage&) {
        blended(s);
        // Takes it out of the material-by-material drawing; its states are otherwise those of
        // "SYSTEM/blended".
        m.ExcludeFromMaterialOrder();
    });
    // Has the states of "SYSTEM/blended" under a name that sorts later in the registry.
    make("SYSTEM/xblended", [&](cMaterial&, RenderStateBlock& s, MaterialColors&, cMaterialStage&) { blended(s); });
    make("SYSTEM/zblended", [&](cMaterial&, RenderStateBlock& s, MaterialColors&, cMaterialStage&) {
        blended(s);
        // With the depth buffer off, these surfaces are drawn over whatever is already there,
        // however near it is.
        s.zEnable = kZBufferFalse;
    });
    // As "SYSTEM/zblended", and named to sort just before it: the reading plates of world texts
    // are drawn before the texts themselves.
    make("SYSTEM/zbackplate", [&](cMaterial&, RenderStateBlock& s, MaterialColors&, cMaterialStage&) {
        blended(s);
        s.zEnable = kZBufferFalse;
    });
    make("SYSTEM/zadditive", [&](cMaterial& m, RenderStateBlock& s, MaterialColors&, cMaterialStage&) {
        m.SetTwoSided(true);
        blended(s);
        s.srcBlend = kBlendSrcAlpha;
        // The source is scaled by its alpha and added to the full background: 200 at half alpha
        // over 100 gives 100 + 100 = 200. The result can only become brighter.
        s.destBlend = kBlendOne;
    });
    make("SYSTEM/lighted", [](cMaterial&, RenderStateBlock& s, MaterialColors& c, cMaterialStage& stage0) {
        s.lighting = 1;
        c.diffuse = 0xFF121212;
        // The ambient part is doubled by the stage: 0x30 under a full ambient light becomes 0x60
        // on a white texture.
        c.ambient = 0xFF303030;
        stage0.colorOp = kTopModulate2x;
    });
    make("SYSTEM/lightedbright", [&](cMaterial&, RenderStateBlock& s, MaterialColors& c, cMaterialStage& stage0) {
        lightedBright(s, c, stage0);
    });
    make("SYSTEM/lightedbright_red", [&](cMaterial&, RenderStateBlock& s, MaterialColors& c, cMaterialStage& stage0) {
        lightedBright(s, c, stage0);
        // A faint glow that needs no light: red 4, green 1 and blue 0, doubled by stage 0 to 8, 2
        // and 0 on a white texture.
        c.emissive = 0xFF040100;
    });
    make("SYSTEM/blendedlighted", [](cMaterial& m, RenderStateBlock& s, MaterialColors& c, cMaterialStage& stage0) {
        s.lighting = 1;
        m.SetTwoSided(true);
        s.alphaBlend = 1;
        s.alphaRef = 64;
        s.zWrite = 1;
        stage0.colorOp = kTopModulate2x;
        c.diffuse = 0xFFFFFFFF;
    });
    make("SYSTEM/blendedlightedbright", blendedLightedBright);
    make("SYSTEM/blendedlightedbrightwater",
         [this](cMaterial& m, RenderStateBlock& s, MaterialColors& c, cMaterialStage& stage0) {
             s.lighting = 1;
             m.SetTwoSided(true);
             s.alphaBlend = 1;
             // Unlike the other blended lighted materials here, water writes no depth, so things
             // below the surface can still be drawn after it.
             s.zWrite = 0;
             s.textureFactor = 0xC0FFFFFF;
             // Stage 1 keeps 0xC0 / 255 of the lit colour and adds the sphere-mapped reflection.
             cTexture* reflection = GetTexture("water_reflection_01", true);
             // GetTexture with load set gives a texture even when the file is missing, so the
             // stage is never handed null.
             m.SetStageTexture(1, reflection);
             cMaterialStage& water = m.GetStage(1);
             // The weight is the alpha of textureFactor, 192 / 255 = 0.753 for the lit colour and
             // 0.247 for the reflection. A lit 200 with a reflection of 100 gives 150.6 + 24.7,
             // about 175.
             water.colorOp = kTopBlendFactorAlpha;
             water.colorArg1 = kTaCurrent;
             // Alpha passes through from stage 0, so the reflection texture's own alpha has no
             // effect on how transparent the water is.
             water.alphaOp = kTopSelectArg1;
             water.alphaArg1 = kTaCurrent;
             water.texCoordIndex = kTciSphereMap;
             stage0.colorOp = kTopModulate2x;
             c.ambient = 0xFF404040;
             c.diffuse = 0xFFFFFFFF;
             c.power = 50.0f;
         });
    make("SYSTEM/blendedlightedbright_red",
         [&](cMaterial& m, RenderStateBlock& s, MaterialColors& c, cMaterialStage& stage0) {
             blendedLightedBright(m, s, c, stage0);
             c.emissive = 0xFF040100;
         });
    make("SYSTEM/blendedlightedambient", [](cMaterial& m, RenderStateBlock& s, MaterialColors& c, cMaterialStage& stage0) {
        s.lighting = 1;
        m.SetTwoSided(true);
        s.alphaBlend = 1;
        s.alphaRef = 64;
        s.zWrite = 1;
        // Nearly all the light comes from the ambient term: 0x90 doubled is 288, beyond 255, so a
        // full ambient light alone saturates a white texture, while the diffuse 0x02 adds next to
        // nothing.
        c.ambient = 0xFF909090;
        c.diffuse = 0xFF020202;
        c.specular = 0;
        stage0.colorOp = kTopModulate2x;
    });
}

void cResourceManager::LoadBrandLogos()
{
    // Each logo stands alone: one that cannot be loaded is deleted and skipped, and the others are
    // still tried.
    for (int logo = 0; logo < 3; ++logo)
    {
        cString number = cString::FromInt(logo + 1);
        Log("Loading brand logo " + number + ".", 0);
        cTexture* texture = QNEW cTexture();
        if (!texture->LoadImage(kBrandLogoFiles[logo], "brandlogo" + number))
        {
            delete texture;
            continue;
        }
        // In the registry only: not a child module and not managed.
        cGuard guard(GetMutex());
        // A texture already registered under the logo's name is replaced, as RegisterTexture would
        // do; that method is not used because it would also make the logo a child.
        if (cTexture* existing = static_cast<cTexture*>(textures.Find(texture->GetName())))
        {
            RemoveTexture(existing);
        }
        textures.Add(texture);
    }
}

// Commands

void cResourceManager::RegisterCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    // The check by tag keeps a second manager from adding the same commands again. Without an
    // interpreter the manager still works, but only through its methods.
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
    for (const cPrototype& constant : kConstants)
    {
        interpreter->AddConstant(this, constant.id, constant.text);
    }
}

// Turns a script word such as "argb32" into its id. Without an interpreter the result is -1, which
// the format and usage checks of CreateTexture and LoadTexture must be able to refuse.
int cResourceManager::LookUpConstant(const cCommandArg& argument) const
{
    cInterpreter* interpreter = cInterpreter::Get();
    return interpreter != nullptr ? interpreter->GetConstant(this, argument.GetText()) : -1;
}

cTexture* cResourceManager::FindTextureOrLog(const cString& textureName)
{
    // Looks among the registered textures only. A command naming an unknown texture is logged and
    // does not cause a file to be loaded.
    cTexture* texture = GetTexture(textureName, false);
    if (texture == nullptr)
    {
        Log("'Texture '" + textureName + "' not found. ", 3);
    }
    return texture;
}

void cResourceManager::ExecuteCommand(const cCommand& command)
{
    const cString& first = command.GetArg(0).GetText();
    switch (command.GetId())
    {
    case kLoadMaterial:
        LoadMaterial(first);
        break;
    case kCreateMaterial:
        CreateMaterial(first);
        break;
    case kDestroyMaterial:
        // Scripts never force: a material still held by a model stays, and the refusal is logged.
        // The same goes for DestroyAllMaterials below.
        DestroyMaterialByName(first, false);
        break;
    case kDestroyAllMaterials:
        DestroyAllMaterials(false);
        break;
    case kCreateTexture:
    {
        // One number serves as both width and height, so scripts make square textures only. A
        // fraction is cut off: 256.9 gives 256.
        int size = TruncateToInt(command.GetArg(1).GetFloat());
        CreateTexture(first, size, size, LookUpConstant(command.GetArg(2)), LookUpConstant(command.GetArg(3)),
                      command.GetArg(4).GetBool());
        break;
    }
    case kLoadTexture:
        LoadTexture(first, first, LookUpConstant(command.GetArg(1)), command.GetArg(2).GetBool());
        break;
    case kCopyTexture:
    {
        // Held from the first look-up to the end of the copy, so another thread cannot destroy
        // either texture in between. The look-ups take the same lock again.
        cGuard guard(GetMutex());
        cTexture* destination = FindTextureOrLog(first);
        cTexture* source = FindTextureOrLog(command.GetArg(1).GetText());
        // Both look-ups have run by now, so if both names are wrong, both are logged.
        if (destination != nullptr && source != nullptr)
        {
            destination->CopyChannels(source, kChannelAll, kChannelAll, LookUpConstant(command.GetArg(2)));
        }
        break;
    }
    case kClearTexture:
    {
        cGuard guard(GetMutex());
        if (cTexture* texture = FindTextureOrLog(first))
        {
            texture->Clear(command.GetArg(1).GetUnsigned());
        }
        break;
    }
    case kDestroyTexture:
        DestroyTexture(first);
        break;
    case kDestroyAllTextures:
        // Unlike the material commands, this one and DestroyTexture also remove textures in use,
        // detaching their holders first.
        DestroyAllTextures();
        break;
    case kSpawn:
        SpawnGenerator(first, command.GetArg(1).GetText());
        break;
    case kDespawn:
        Despawn(first);
        break;
    case kDespawnAll:
        DespawnAll();
        break;
    case kCopyChannel:
    {
        cGuard guard(GetMutex());
        cTexture* destination = FindTextureOrLog(first);
        cTexture* source = FindTextureOrLog(command.GetArg(2).GetText());
        if (destination != nullptr && source != nullptr)
        {
            // The script names the destination and its channel first, but the call takes the
            // source's channel first, hence argument 3 before argument 1. "CopyChannel glow a
            // stone r off" copies the red of "stone" into the alpha of "glow".
            destination->CopyChannels(source, LookUpConstant(command.GetArg(3)), LookUpConstant(command.GetArg(1)),
                                      LookUpConstant(command.GetArg(4)));
        }
        break;
    }
    case kClearChannel:
    {
        cGuard guard(GetMutex());
        if (cTexture* texture = FindTextureOrLog(first))
        {
            // The channel goes through the constant table, while the value is read as a plain
            // number.
            texture->ClearChannel(LookUpConstant(command.GetArg(1)), command.GetArg(2).GetFloat());
        }
        break;
    }
    default:
        break;
    }
}
