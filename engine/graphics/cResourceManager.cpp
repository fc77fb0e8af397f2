#include "engine/graphics/cResourceManager.h"

cResourceManager* cResourceManager::instance = nullptr;

cResourceManager::cResourceManager() { instance = this; }
cResourceManager::~cResourceManager() { if (instance == this) instance = nullptr; }
std::recursive_mutex& cResourceManager::GetMutex() { static std::recursive_mutex mutex; return mutex; }
void cResourceManager::Initialize() {}
void cResourceManager::Shutdown() {}
cTexture* cResourceManager::GetTexture(const cString&, bool) { return nullptr; }
cMaterial* cResourceManager::GetMaterial(const cString&, bool) { return nullptr; }
cTexture* cResourceManager::LoadTexture(const cString&, const cString&, int, bool) { return nullptr; }
cTexture* cResourceManager::CreateTexture(const cString&, int, int, int, int, bool) { return nullptr; }
void cResourceManager::LoadMaterial(const cString&) {}
cMaterial* cResourceManager::CreateMaterial(const cString&) { return nullptr; }
void cResourceManager::AddMaterial(cMaterial*, const cString&) {}
cMaterial* cResourceManager::AllocateMaterial(cMaterial*, cModel*, int) { return nullptr; }
void cResourceManager::ReleaseMaterial(cMaterial*, cModel*, int) {}
cTexture* cResourceManager::AllocateTexture(cTexture*, cModel*, int, int) { return nullptr; }
void cResourceManager::ReleaseTexture(cTexture*, cModel*, int, int) {}
bool cResourceManager::DestroyMaterial(cMaterial*, bool) { return false; }
bool cResourceManager::DestroyMaterialByName(const cString&, bool) { return false; }
void cResourceManager::DestroyAllMaterials(bool) {}
void cResourceManager::RemoveTexture(cTexture*) {}
void cResourceManager::DestroyTexture(const cString&) {}
void cResourceManager::DestroyAllTextures() {}
void cResourceManager::PurgeUnused() {}
bool cResourceManager::RegisterGeneratorClass(cTextureGenerator*) { return false; }
cTextureGenerator* cResourceManager::SpawnGenerator(const cString&, const cString&) { return nullptr; }
cTextureGenerator* cResourceManager::FindGenerator(const cString&) { return nullptr; }
void cResourceManager::Despawn(const cString&) {}
void cResourceManager::Despawn(cTextureGenerator*) {}
void cResourceManager::DespawnAll() {}
void cResourceManager::ReleaseDeviceTextures() {}
void cResourceManager::RestoreDeviceTextures() {}
void cResourceManager::SendMaterialList() {}
void cResourceManager::RegisterCommands() {}
void cResourceManager::ExecuteCommand(const cCommand&) {}
