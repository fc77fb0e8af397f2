#pragma once
// The one registry of the display's textures and materials, and the place where texture
// generators are spawned. Everything that draws asks it for a texture or material by name; it
// loads what is missing on demand (a texture from "Textures/" + name + ".qtx", a material by
// running "Materials/" + name + ".qsc"), records which model subsets and material stages hold
// each resource, and destroys what nothing holds when the game purges between levels. The
// renderer makes it with the device, calls Initialize (the fifteen "SYSTEM/" materials and
// the brand logos) and destroys it with the device. It is the module "ResourceManager"
// (tag "RESOURCEMANAGER") with the texture and material commands; registered resources are
// its children. The job thread loads while the main thread draws: one re-entrant lock guards
// the registries and every holder list; the renderer holds it while it walks the materials.
#include "engine/core/cModule.h"
#include "source/base/cSearchableList.h"

#include <mutex>
#include <unordered_set>

class cMaterial;
class cModel;
class cTexture;
class cTextureGenerator;

class cResourceManager : public cModule
{
public:
    // Name "ResourceManager", tag "RESOURCEMANAGER", empty registries, commands registered;
    // becomes the process-wide resource manager.
    cResourceManager();
    // Shutdown, then the generators and generator classes go.
    ~cResourceManager() override;

    static cResourceManager* Get() { return instance; }

    // The lock of the registries and holder lists (re-entrant: material scripts call back).
    static std::recursive_mutex& GetMutex();
    static void Lock() { GetMutex().lock(); }
    static void Unlock() { GetMutex().unlock(); }

    // Built-in materials and brand logos, once.
    void Initialize();
    // DestroyAllMaterials forced and DestroyAllTextures, when initialized.
    void Shutdown();
    bool IsInitialized() const { return initialized; }

    // Lookup and loading.
    cTexture* GetTexture(const cString& textureName, bool load);
    cMaterial* GetMaterial(const cString& materialName, bool load);
    cTexture* LoadTexture(const cString& textureName, const cString& fileName, int usage, bool channelPlanes);
    cTexture* CreateTexture(const cString& textureName, int width, int height, int format, int usage,
                            bool channelPlanes);
    void LoadMaterial(const cString& materialName);
    cMaterial* CreateMaterial(const cString& materialName);
    void AddMaterial(cMaterial* material, const cString& materialName);

    // A registered texture, material or spawned generator being renamed leaves its registry and
    // the child list, takes the name and is filed again by the registration rules (a name taken
    // in its registry is numbered). False, with nothing done, for what the registries do not
    // list: the caller renames that as a plain module. Each of them renames itself through these.
    bool RenameRegistered(cTexture* texture, const cString& newName);
    bool RenameRegistered(cMaterial* material, const cString& newName);
    bool RenameRegistered(cTextureGenerator* generator, const cString& newName);

    // Holders (managed resources only).
    cMaterial* AllocateMaterial(cMaterial* material, cModel* model, int subset);
    void ReleaseMaterial(cMaterial* material, cModel* model, int subset);
    cTexture* AllocateTexture(cTexture* texture, cModel* model, int subset, int stage);
    void ReleaseTexture(cTexture* texture, cModel* model, int subset, int stage);

    // Destruction. A resource destroyed while held is first detached from its holders.
    bool DestroyMaterial(cMaterial* material, bool force);
    bool DestroyMaterialByName(const cString& materialName, bool force);
    void DestroyAllMaterials(bool force);
    void RemoveTexture(cTexture* texture);
    void DestroyTexture(const cString& textureName);
    void DestroyAllTextures();
    // Deletes every material and texture that nothing holds; a texture a listed layer renders
    // into, and the material that made it, count as held.
    void PurgeUnused();

    // Generators.
    // Files a prototype under its class name (owned from now on); false when the name is taken.
    bool RegisterGeneratorClass(cTextureGenerator* prototype);
    cTextureGenerator* SpawnGenerator(const cString& generatorName, const cString& className);
    cTextureGenerator* FindGenerator(const cString& generatorName);
    void Despawn(const cString& generatorName);
    void Despawn(cTextureGenerator* generator);
    void DespawnAll();

    // Device and editor.
    void ReleaseDeviceTextures();
    void RestoreDeviceTextures();
    void SendMaterialList();

    void RegisterCommands();
    void ExecuteCommand(const cCommand& command) override;

    // Registries, in byte-wise name order. Walk them under the lock.
    const cSearchableList& GetMaterials() const { return materials; }
    const cSearchableList& GetTextures() const { return textures; }
    const cSearchableList& GetGeneratorClasses() const { return generatorClasses; }
    const cSearchableList& GetGenerators() const { return generators; }

private:
    // A new texture read from its file (registered by the caller), also when the file is missing.
    cTexture* ReadTextureFile(const cString& textureName, const cString& fileName, int usage, bool channelPlanes);
    void RegisterTexture(cTexture* texture, const cString& textureName);
    void RegisterMaterial(cMaterial* material);
    void AdoptChild(cModule* child);
    bool Refile(cModule* resource, cSearchableList& registry, const cString& newName);
    void DetachHolders(cTexture* texture);
    void DetachHolders(cMaterial* material);
    void PurgeUnusedMaterials(const std::unordered_set<const cTexture*>& layerTargets);
    void CreateBuiltinMaterials();
    void LoadBrandLogos();
    // A constant of this tag by its text, -1 when the text names none.
    int LookUpConstant(const cCommandArg& argument) const;
    cTexture* FindTextureOrLog(const cString& textureName);

    bool initialized = false;
    cSearchableList materials;
    cSearchableList generatorClasses;
    cSearchableList textures;
    cSearchableList generators;

    static cResourceManager* instance;
};
