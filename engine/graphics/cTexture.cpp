#include "engine/graphics/cTexture.h"



cTexture::cTexture()
{
    SetTag("TEXTURE");
    SetName("!NULL");
}
cTexture::~cTexture() {}
void cTexture::ExecuteCommand(const cCommand&) {}
bool cTexture::Create(int, const cString&, uint32_t, uint32_t, int, bool) { return false; }
bool cTexture::Prepare() { return false; }
const TextureInfo& cTexture::Lock(bool) { return info; }
void cTexture::Unlock() {}
cDeviceTexture* cTexture::GetLevelSurface() { return nullptr; }
float cTexture::GetMaxU() const { return 0.0f; }
float cTexture::GetMaxV() const { return 0.0f; }
void cTexture::ReleaseDeviceTexture() {}
void cTexture::Release() {}
bool cTexture::CreateChannelData() { return false; }
void cTexture::DeleteChannelData() {}
bool cTexture::ReadChannels() { return false; }
bool cTexture::WriteChannels() { return false; }
void cTexture::UploadChannels() {}
void cTexture::ClearChannel(int, float) {}
void cTexture::Clear(uint32_t) {}
void cTexture::CopyChannels(cTexture*, int, int, int) {}
bool cTexture::Load(const cString&, const cString&, int, bool) { return false; }
bool cTexture::LoadImage(const cString&, const cString&) { return false; }
void cTexture::AddUse(cModel*, int, int) {}
void cTexture::ReleaseUse(cModel*, int, int) {}
bool cTexture::IsHeld() const { return false; }
bool cTexture::IsValidFormat(int) { return false; }
bool cTexture::IsValidUsage(int) { return false; }
uint32_t cTexture::GetFormatChannels(int) { return 0; }
uint32_t cTexture::GetLargestSize() { return kFallbackLargestSize; }
cDevice* cTexture::GetDevice() { return nullptr; }
