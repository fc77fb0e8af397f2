#include "engine/graphics/cTextureGenerator.h"

cTextureGenerator::cTextureGenerator() {}
cTextureGenerator::~cTextureGenerator() {}
cTextureGenerator* cTextureGenerator::Spawn(const cString&) { return nullptr; }
cTexture* cTextureGenerator::FindTexture(const cString&) { return nullptr; }
cTexture* cTextureGenerator::GetOrCreateTexture(int, const cString&, int, int) { return nullptr; }
