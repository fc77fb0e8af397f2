#pragma once
// What the pixel tests share: a hidden renderer on the OpenGL device, the rule that a missing
// driver skips the test except in CI (CI set), where it fails, reading a frame back into an
// image, and the folders of the reference images (golden/) and of what was drawn (the build
// folder's test-output/engine/graphics).
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cDeviceTexture.h"
#include "engine/platform/cGraphicsSystem.h"
#include "tests/support/cTestImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

inline const char* const kGoldenFolder = QORRIN_SOURCE_DIR "/tests/engine/graphics/golden";
inline const char* const kOutputFolder = QORRIN_TEST_OUTPUT_DIR "/engine/graphics";

// Fails in CI, else skips; called as `return SkipWithoutOpenGl(...)` from SetUp or a test.
inline void SkipWithoutOpenGl(const char* why, const char* tests)
{
    if (std::getenv("CI"))
    {
        FAIL() << why << ": in CI the " << tests << " must run";
    }
    GTEST_SKIP() << why << ": " << tests << " skipped";
}

// A hidden renderer with a square OpenGL device from the default graphics system; null when
// there is one, else why not.
inline const char* OpenSquareRenderer(cRenderer*& renderer, const char* title, int size)
{
    cGraphicsSystem::SetFactory({});
    renderer = QNEW cRenderer();
    renderer->SetWindowShown(false);
    renderer->Init();
    if (!renderer->IsInitialised())
    {
        return "no graphics system";
    }
    renderer->CreateDevice(title, size, size, true);
    if (cRenderer::GetDevice() == nullptr || renderer->GetScreenWidth() != size)
    {
        return "no OpenGL device of the test's size";
    }
    return nullptr;
}

// A hidden renderer with an OpenGL device of that size; false without a back buffer to draw on.
inline bool OpenRenderer(cRenderer*& renderer, const char* title, int width, int height)
{
    renderer = QNEW cRenderer;
    renderer->SetWindowShown(false);
    renderer->Init();
    renderer->CreateDevice(title, width, height, true);
    return cRenderer::GetDevice() != nullptr && renderer->HasBackBuffer();
}

// Deletes what the test made and forgets it.
template <typename tObject> void DeleteAll(std::vector<tObject*>& objects)
{
    for (tObject* object : objects)
    {
        delete object;
    }
    objects.clear();
}

// A render target (null: the back buffer) read back as the engine reads one.
inline cTestImage ReadBack(cDeviceTexture* source, uint32_t width, uint32_t height)
{
    cDevice* device = cRenderer::GetDevice();
    cTestImage image(width, height);
    std::unique_ptr<cDeviceTexture> readBack(
        device->CreateTexture(width, height, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
    EXPECT_EQ(device->GetRenderTargetData(source, readBack.get()), DeviceResult::Ok);
    LockedRect locked;
    if (readBack->Lock(locked, true) == DeviceResult::Ok)
    {
        std::memcpy(image.Bytes().data(), locked.bits, image.Bytes().size());
        readBack->Unlock();
    }
    return image;
}

// A render target of the screen's size that an invisible layer above all others fills with
// the finished frame (hidden layers grab all the same); null when it cannot be made.
inline cTexture* AddCaptureLayer(cRenderer& renderer, cLayer& captureLayer, int width, int height)
{
    cTexture* capture = renderer.GetResourceManager()->CreateTexture("TEST/capture", width, height,
                                                                     kTextureFormatArgb32, kTextureRenderTarget, false);
    if (capture == nullptr)
    {
        return nullptr;
    }
    captureLayer.SetPriority(1 << 30);
    captureLayer.SetRenderTarget(capture);
    captureLayer.SetVisible(false);
    renderer.AddLayer(&captureLayer);
    return capture;
}
