#pragma once
// A device for tests. It draws nothing, but keeps every state (cDeviceBase), records every call
// in order (structured and as text), keeps textures, buffers and the back buffer as processor
// images (clears fill them, target copies and read-backs copy them), and can be told to lose
// itself and how to answer resets, so device-loss recovery can be exercised. A run that draws
// many frames and reads no pixel of them can have the images left as they are.
#include "engine/platform/cDeviceBase.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

class cHeadlessGraphicsSystem;

class cHeadlessDevice : public cDeviceBase
{
public:
    cHeadlessDevice(const PresentParameters& parameters, const DeviceCaps& caps, cHeadlessGraphicsSystem* system);
    ~cHeadlessDevice() override;

    // Scripting. After LoseDevice, TestCooperativeLevel says DeviceLost lostChecks more times and
    // then DeviceNotReset until a Reset succeeds; Present says DeviceLost meanwhile.
    void LoseDevice(uint32_t lostChecks = 1);
    // Answers of the next Resets, in turn (then Ok). Ok restores the device; DeviceLost makes it
    // lost again; anything else leaves it waiting for another Reset.
    void QueueResetResults(std::vector<DeviceResult> results);
    bool IsLost() const { return condition != Condition::Operational; }
    // On unless told. Off, clears, target copies and read-backs are checked, answered and recorded
    // as ever, and mark what they write as changed, but leave every image as it was.
    void SetImagesWritten(bool written) { imagesWritten = written; }

    // Observation.
    std::vector<DeviceCall> GetCalls();
    std::vector<std::string> DescribeCalls();
    void ClearCalls();
    size_t CountCalls(DeviceCallKind kind);
    size_t CountRenderStateCalls(RenderState state);
    uint32_t GetPresentCount() const { return presentCount; }
    bool IsInScene() const { return inScene; }
    // The back buffer image: bytes blue, green, red, alpha, rows top first.
    const std::vector<uint8_t>& GetBackBuffer() const { return backBuffer; }
    uint32_t GetBackBufferPixel(uint32_t x, uint32_t y) const;  // ARGB

    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(const PresentParameters& parameters) override;
    DeviceResult Present() override;
    DeviceResult BeginScene() override;
    DeviceResult EndScene() override;
    DeviceResult Clear(uint32_t flags, uint32_t argbColor, float z, uint32_t stencil) override;

    cDeviceTexture* CreateTexture(uint32_t width, uint32_t height, DeviceFormat format,
                                  DeviceTextureUsage usage) override;
    cDeviceBuffer* CreateVertexBuffer(uint32_t bytes, uint32_t fvf) override;
    cDeviceBuffer* CreateIndexBuffer(uint32_t bytes, DeviceFormat indexFormat) override;

    DeviceResult StretchRect(cDeviceTexture* source, cDeviceTexture* destination, uint32_t filter) override;
    DeviceResult GetRenderTargetData(cDeviceTexture* source, cDeviceTexture* destination) override;

    DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    DeviceResult DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t startIndex, uint32_t primitiveCount) override;
    DeviceResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride) override;
    DeviceResult DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                        uint32_t primitiveCount, const void* indices, DeviceFormat indexFormat,
                                        const void* vertices, uint32_t stride) override;

    void ForgetSystem() { system = nullptr; }

protected:
    void OnCall(const DeviceCall& call) override;
    void OnResourceGone(cDeviceResource* resource) override;

private:
    enum class Condition
    {
        Operational,
        Lost,
        NotReset
    };

    DeviceResult Record(DeviceCall call);
    void AllocateBackBuffer();
    DeviceResult DrawChecked(DeviceCall call, const DrawSource& source, DeviceResult prepared);
    // Reads a whole target image (none: the back buffer) into a copy.
    bool ReadTarget(cDeviceTexture* target, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height);
    // Whether a target (none: the back buffer) could be read now, reading nothing.
    static bool CanRead(cDeviceTexture* target);

    cHeadlessGraphicsSystem* system;
    std::mutex callMutex;  // resources are made on other threads too
    std::vector<DeviceCall> calls;
    Condition condition = Condition::Operational;
    uint32_t lostChecksLeft = 0;
    std::deque<DeviceResult> resetResults;
    std::vector<uint8_t> backBuffer;
    uint32_t presentCount = 0;
    bool inScene = false;
    bool imagesWritten = true;
};
