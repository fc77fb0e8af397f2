#include "engine/graphics/cmatBlur.h"

#include "engine/graphics/ResourceHolders.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDevice.h"
#include "source/base/cMemHeap.h"

#include <cstring>
#include <mutex>

namespace
{
constexpr int kBytesPerPixel = 4;  // blue, green, red, alpha
constexpr int kAlpha = 3;

void CopyRows(const uint8_t* from, int fromPitch, uint8_t* to, int toPitch, int rowBytes, int rows)
{
    for (int y = 0; y < rows; ++y)
    {
        std::memcpy(to + y * toPitch, from + y * fromPitch, size_t(rowBytes));
    }
}

bool Fits(const TextureInfo& info, int width, int height)
{
    return info.locked && info.bits != nullptr && info.bytesPerPixel == kBytesPerPixel &&
           info.width >= uint32_t(width) && info.height >= uint32_t(height) &&
           info.pitch >= uint32_t(width * kBytesPerPixel);
}
}  // namespace

cmatBlur::cmatBlur() = default;

cmatBlur::~cmatBlur()
{
    DestroyLocalTextures();
    MemFree(history);
    history = nullptr;
    MemFree(lastInput);
    lastInput = nullptr;
    MemFree(historyBefore);
    historyBefore = nullptr;
}

void cmatBlur::DestroyLocalTextures()
{
    std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
    cResourceManager* manager = cResourceManager::Get();
    while (GetLocalTextures().GetCount() > 0)
    {
        auto* texture = static_cast<cTexture*>(GetLocalTextures().Get(GetLocalTextures().GetCount() - 1));
        // Our holds go first, so the texture is destroyed as unheld; and it leaves the local list
        // while it still has its name, by which the list finds it.
        for (int stage = 0; stage < kStageCount; ++stage)
        {
            if (GetStageTexture(stage) == texture)
            {
                ClearStage(stage);
            }
        }
        RemoveHolders(texture->GetStageHolders(), TextureStageHolder{this, -1, 0});
        ForgetTexture(texture);
        if (manager != nullptr)
        {
            manager->RemoveTexture(texture);
        }
    }
}

cTexture* cmatBlur::FindLocal(const char* localName) const
{
    return static_cast<cTexture*>(GetLocalTextures().Find(GetName() + "/" + localName));
}

void cmatBlur::Setup()
{
    if (GetLocalTextures().GetCount() > 0)
    {
        DestroyLocalTextures();
    }
    width = kSize;
    height = kSize;
    cTexture* renderTarget = CreateLocalTexture("rt", kTextureRenderTarget);
    if (renderTarget != nullptr)
    {
        renderTarget->Prepare();
    }
    cTexture* input = CreateLocalTexture("input", kTextureSystemMemory);
    if (input != nullptr)
    {
        input->Prepare();
    }
    cTexture* output = CreateLocalTexture("output", kTextureNormal);
    AssignLocalToStage("output", 0);
    if (renderTarget == nullptr || input == nullptr || output == nullptr)
    {
        Log("Cannot set up material '" + GetName() + "'. Local textures could not be made.", 3);
    }

    // Mended: a second Setup used to leave the old history behind; it starts black again instead.
    const size_t bytes = size_t(width) * size_t(height) * kBytesPerPixel;
    if (history == nullptr)
    {
        history = static_cast<uint8_t*>(MemAlloc(bytes, __FILE__, __LINE__));
        lastInput = static_cast<uint8_t*>(MemAlloc(bytes, __FILE__, __LINE__));
        historyBefore = static_cast<uint8_t*>(MemAlloc(bytes, __FILE__, __LINE__));
    }
    std::memset(history, 0, bytes);
    std::memset(lastInput, 0, bytes);
    settled = false;

    RenderStateBlock& states = GetRenderStates();
    states.zEnable = kZBufferFalse;
    states.srcBlend = kBlendSrcAlpha;
    states.destBlend = kBlendOne;
    SetBlended(false);
}

void cmatBlur::ReadBack(cTexture* renderTarget, cTexture* input)
{
    cDevice* device = cRenderer::GetDevice();
    cDeviceTexture* source = renderTarget->GetLevelSurface();
    input->Prepare();
    cDeviceTexture* destination = input->GetD3DTexture();
    if (device != nullptr && source != nullptr && destination != nullptr)
    {
        device->GetRenderTargetData(source, destination);
    }
}

void cmatBlur::Update(float dt)
{
    cTexture* renderTarget = FindLocal("rt");
    cTexture* input = FindLocal("input");
    cTexture* output = FindLocal("output");
    if (history != nullptr && renderTarget != nullptr && input != nullptr && output != nullptr)
    {
        ReadBack(renderTarget, input);
        const TextureInfo written = output->Lock(false);
        const TextureInfo read = input->Lock(true);
        if (Fits(written, width, height) && Fits(read, width, height))
        {
            StepOrRepeat(read.bits, int(read.pitch), written.bits, int(written.pitch));
        }
        if (read.locked)
        {
            input->Unlock();
        }
        if (written.locked)
        {
            output->Unlock();
        }
    }
    cMaterial::Update(dt);
}

void cmatBlur::StepOrRepeat(const uint8_t* input, int inputPitch, uint8_t* output, int outputPitch)
{
    const int rowBytes = width * kBytesPerPixel;
    bool sameInput = true;
    for (int y = 0; y < height && sameInput; ++y)
    {
        sameInput = std::memcmp(input + y * inputPitch, lastInput + y * rowBytes, size_t(rowBytes)) == 0;
    }
    if (settled && sameInput)
    {
        // The step would leave the history as it is and show it: the output may have been
        // made anew since (a lost device), so it is written all the same.
        CopyRows(history, rowBytes, output, outputPitch, rowBytes, height);
        return;
    }
    if (!sameInput)
    {
        CopyRows(input, inputPitch, lastInput, rowBytes, rowBytes, height);
    }
    const size_t bytes = size_t(rowBytes) * size_t(height);
    std::memcpy(historyBefore, history, bytes);
    Step(input, inputPitch, output, outputPitch, history, width, height);
    settled = std::memcmp(historyBefore, history, bytes) == 0;
}

void cmatBlur::Step(const uint8_t* input, int inputPitch, uint8_t* output, int outputPitch, uint8_t* history,
                    int width, int height)
{
    // Row by row over plain byte runs, which the compiler turns into vector steps (the sanitizer
    // builds check a run where they checked every byte). Alpha takes the sums too where the
    // history's alpha is 255 throughout, which gives 255 again, as the pass that keeps it does.
    const int historyPitch = width * kBytesPerPixel;
    const int rowBytes = historyPitch;

    // The history follows the input by 1/32 a frame.
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = input + y * inputPitch;
        const uint8_t* h = history + y * historyPitch;
        uint8_t* o = output + y * outputPitch;
        for (int i = 0; i < rowBytes; ++i)
        {
            o[i] = uint8_t((31 * h[i] + in[i]) / 32);
        }
        for (int x = 0; x < width; ++x)
        {
            o[x * kBytesPerPixel + kAlpha] = 255;
        }
    }
    CopyRows(output, outputPitch, history, historyPitch, historyPitch, height);

    // 1-2-1 across; the first and last columns stay.
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* h = history + y * historyPitch;
        uint8_t* o = output + y * outputPitch;
        for (int i = kBytesPerPixel; i < rowBytes - kBytesPerPixel; ++i)
        {
            o[i] = uint8_t((h[i - kBytesPerPixel] + 2 * h[i] + h[i + kBytesPerPixel]) >> 2);
        }
    }
    CopyRows(output, outputPitch, history, historyPitch, historyPitch, height);

    // 1-2-1 down; the first and last rows stay. Each element reads only the history, so the
    // rows may go in any order.
    for (int y = 1; y < height - 1; ++y)
    {
        const uint8_t* above = history + (y - 1) * historyPitch;
        const uint8_t* h = history + y * historyPitch;
        const uint8_t* below = history + (y + 1) * historyPitch;
        uint8_t* o = output + y * outputPitch;
        for (int i = 0; i < rowBytes; ++i)
        {
            o[i] = uint8_t((above[i] + 2 * h[i] + below[i]) >> 2);
        }
    }
    CopyRows(output, outputPitch, history, historyPitch, historyPitch, height);
}
