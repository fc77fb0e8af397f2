#include "engine/graphics/cMaterial.h"

cMaterial::cMaterial() { SetTag("MATERIAL"); }
cMaterial::~cMaterial() {}
void cMaterial::ExecuteCommand(const cCommand&) {}
void cMaterial::Update(float) {}
void cMaterial::AssignLocalToStage(const cString&, int) {}
void cMaterial::SetStageTexture(int, cTexture*) {}
void cMaterial::ClearStage(int) {}
cTexture* cMaterial::CreateLocalTexture(const cString&, int) { return nullptr; }
cTexture* cMaterial::FindLocalTexture(const cString&) { return nullptr; }
void cMaterial::ReleaseLocalTextures() {}
void cMaterial::SetBlended(bool) {}
cMaterialStage& cMaterial::GetStage(int) { return scratchStage; }
cTexture* cMaterial::GetStageTexture(int) const { return nullptr; }
void cMaterial::ForgetTexture(cTexture*) {}
RenderStateBlock cMaterial::DefaultRenderStates() { return {}; }
MaterialColors cMaterial::DefaultColors() { return {}; }
void cMaterial::RegisterCommands() {}
