// The blur material: its image step (the 31:1 history, the 1-2-1 passes, their edges, alpha
// and byte order) and, on the headless device, its set-up, its read-back of the grab target
// and a second set-up.
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/graphics/cmatBlur.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cDeviceTexture.h"
#include "engine/platform/cHeadlessDevice.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kSize = cmatBlur::kSize;
constexpr int kRowBytes = kSize * 4;

// A 128 x 128 image, 4 bytes a pixel (blue, green, red, alpha), rows pitch bytes apart.
struct cImage
{
    explicit cImage(int pitch = kRowBytes, uint8_t fill = 0) : pitch(pitch), bytes(size_t(pitch) * kSize, fill) {}
    uint8_t* At(int x, int y) { return bytes.data() + y * pitch + x * 4; }
    // Blue, green and red of a pixel the same value.
    void SetGrey(int x, int y, uint8_t value) { std::memset(At(x, y), value, 3); }
    int pitch;
    std::vector<uint8_t> bytes;
};

struct cBlurFrames
{
    cImage output;
    std::vector<uint8_t> history = std::vector<uint8_t>(size_t(kRowBytes) * kSize, 0);

    void Step(cImage& input) { cmatBlur::Step(input.bytes.data(), input.pitch, output.bytes.data(), output.pitch, history.data(), kSize, kSize); }
};

// ---- The image step --------------------------------------------------------------------------

TEST(BlurStep, TheFirstFrameShowsAThirtySecondOfTheInputInItsOwnBytes)
{
    cImage input(kRowBytes + 16, 0xEE);  // rows with padding, which must not be read
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t* pixel = input.At(x, y);
            pixel[0] = 64;   // blue
            pixel[1] = 128;  // green
            pixel[2] = 255;  // red
            pixel[3] = 0;    // alpha
        }
    }
    cBlurFrames frames;
    frames.output = cImage(kRowBytes + 8, 0x55);
    frames.Step(input);
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* pixel = frames.output.At(x, y);
            ASSERT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::vector<int>{2, 4, 7, 255}))
                << "pixel " << x << ", " << y;
        }
        // The output's padding is left alone.
        EXPECT_EQ(frames.output.At(kSize, y)[0], 0x55);
    }
    EXPECT_TRUE(std::equal(frames.history.begin(), frames.history.begin() + kRowBytes, frames.output.bytes.begin()));
}

TEST(BlurStep, AStillImageIsApproachedOverAboutAHundredFramesAndAlphaStaysOpaque)
{
    cImage white;
    std::fill(white.bytes.begin(), white.bytes.end(), 0xFF);
    cImage grey;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            grey.SetGrey(x, y, 128);  // alpha 0
        }
    }
    struct Still
    {
        cImage* input;
        std::vector<int> firstFrames;
        int settledAfter;  // frames until the history stops moving
        int settledValue;  // the integer history stays 31 below the input
    };
    for (Still still : {Still{&white, {7, 14, 21, 28}, 82, 224}, Still{&grey, {4, 7, 10, 13}, 58, 97}})
    {
        cBlurFrames frames;
        std::vector<int> seen;
        int previous = 0;
        for (int frame = 1; frame <= 150; ++frame)
        {
            frames.Step(*still.input);
            const int value = frames.output.At(64, 64)[1];
            ASSERT_GE(value, previous);
            if (frame <= 4)
            {
                seen.push_back(value);
            }
            if (frame == still.settledAfter - 1)
            {
                EXPECT_LT(value, still.settledValue);
            }
            if (frame >= still.settledAfter)
            {
                EXPECT_EQ(value, still.settledValue) << "frame " << frame;
            }
            previous = value;
            EXPECT_EQ(frames.output.At(0, 0)[3], 255);
            EXPECT_EQ(frames.output.At(127, 127)[3], 255);
        }
        EXPECT_EQ(seen, still.firstFrames);
        // A uniform image blurs to itself, edges included.
        EXPECT_EQ(frames.output.At(0, 0)[1], still.settledValue);
        EXPECT_EQ(frames.output.At(127, 64)[2], still.settledValue);
    }
}

struct EdgeCase
{
    const char* name;
    std::vector<std::pair<int, int>> bright;  // pixels of the input at 255
    std::vector<std::vector<int>> probes;     // x, y, expected value after one frame
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class BlurEdgeTest : public ::testing::TestWithParam<EdgeCase>
{
};

std::vector<std::pair<int, int>> Column(int x)
{
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < kSize; ++y)
    {
        pixels.emplace_back(x, y);
    }
    return pixels;
}

std::vector<std::pair<int, int>> Row(int y)
{
    std::vector<std::pair<int, int>> pixels;
    for (int x = 0; x < kSize; ++x)
    {
        pixels.emplace_back(x, y);
    }
    return pixels;
}

TEST_P(BlurEdgeTest, OneFrameGives)
{
    const EdgeCase& c = GetParam();
    cImage input;
    for (auto [x, y] : c.bright)
    {
        input.SetGrey(x, y, 255);
    }
    cBlurFrames frames;
    frames.Step(input);
    // 255 blends to 7; across, the neighbours of a line get 7 >> 2 = 1 and the line 14 >> 2 = 3.
    for (const std::vector<int>& probe : c.probes)
    {
        const uint8_t* pixel = frames.output.At(probe[0], probe[1]);
        EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>(3, probe[2])))
            << "at " << probe[0] << ", " << probe[1];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Step, BlurEdgeTest,
    ::testing::Values(EdgeCase{"FirstColumnIsNotBlurredAcross", Column(1), {{0, 64, 0}, {1, 64, 3}, {2, 64, 1}}},
                      EdgeCase{"LastColumnIsNotBlurredAcross", Column(126), {{127, 64, 0}, {126, 64, 3}, {125, 64, 1}}},
                      EdgeCase{"FirstRowIsNotBlurredDown", Row(1), {{64, 0, 0}, {64, 1, 3}, {64, 2, 1}}},
                      EdgeCase{"LastRowIsNotBlurredDown", Row(126), {{64, 127, 0}, {64, 126, 3}, {64, 125, 1}}},
                      // An edge column is still blurred down, an edge row still across.
                      EdgeCase{"FirstColumnIsBlurredDown", {{0, 64}}, {{0, 64, 3}, {0, 63, 1}, {0, 65, 1}, {1, 64, 0}}},
                      EdgeCase{"LastRowIsBlurredAcross", {{64, 127}}, {{64, 127, 3}, {63, 127, 1}, {65, 127, 1}}},
                      // A corner is in neither pass.
                      EdgeCase{"CornerKeepsItsBlend", {{0, 0}}, {{0, 0, 7}, {1, 0, 1}, {0, 1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The material on the headless device -------------------------------------------------------

class BlurMaterialTest : public cHeapCheckedTest
{
protected:
    BlurMaterialTest()
    {
        display.Open(320, 240);
        blur = QNEW cmatBlur();
        cRenderer::GetRenderer()->GetResourceManager()->AddMaterial(blur, "GAME/Blur");
    }

    cHeadlessDevice* Device() { return display.Device(); }
    cTexture* Local(const char* name) { return blur->FindLocalTexture(name); }

    // Fills the grab target as a grabbing layer would.
    void Grab(uint32_t argb)
    {
        cDevice* device = cRenderer::GetDevice();
        device->SetRenderTarget(Local("rt")->GetLevelSurface());
        device->Clear(kClearTarget, argb, 1.0f, 0);
        device->SetRenderTarget(nullptr);
    }

    // The output texture's pixel (ARGB).
    uint32_t OutputPixel(int x, int y)
    {
        const TextureInfo& info = Local("output")->Lock(true);
        uint32_t argb = 0;
        if (info.locked)
        {
            std::memcpy(&argb, info.bits + y * info.pitch + x * 4, 4);  // B, G, R, A little-endian
        }
        Local("output")->Unlock();
        return argb;
    }

    size_t Count(DeviceCallKind kind) { return Device()->CountCalls(kind); }

    cLogCapture log;
    cHeadlessDisplay display;
    cmatBlur* blur = nullptr;  // the resource manager's
};

TEST_F(BlurMaterialTest, SetupMakesThreeLocalTexturesWithOutputOnStageZeroAndDrawsAdditively)
{
    blur->Setup();
    struct Expected
    {
        const char* name;
        int usage;
        DeviceTextureUsage deviceUsage;
    };
    for (Expected expected : {Expected{"rt", kTextureRenderTarget, DeviceTextureUsage::RenderTarget},
                              Expected{"input", kTextureSystemMemory, DeviceTextureUsage::SystemMemory},
                              Expected{"output", kTextureNormal, DeviceTextureUsage::Managed}})
    {
        SCOPED_TRACE(expected.name);
        cTexture* texture = Local(expected.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetName(), cString("GAME/Blur/") + expected.name);
        EXPECT_EQ(texture->GetUsage(), expected.usage);
        EXPECT_EQ(texture->GetFormat(), kTextureFormatArgb32);
        EXPECT_EQ(texture->GetWidth(), 128u);
        EXPECT_EQ(texture->GetHeight(), 128u);
        ASSERT_NE(texture->GetLevelSurface(), nullptr);
        EXPECT_EQ(texture->GetLevelSurface()->GetUsage(), expected.deviceUsage);
    }
    EXPECT_EQ(blur->GetLocalTextures().GetCount(), 3);
    EXPECT_EQ(blur->GetStageTexture(0), Local("output"));

    const RenderStateBlock& states = blur->GetRenderStates();
    EXPECT_EQ(states.zEnable, kZBufferFalse);
    EXPECT_EQ(states.srcBlend, kBlendSrcAlpha);
    EXPECT_EQ(states.destBlend, kBlendOne);
    EXPECT_EQ(states.alphaBlend, 1u);
    EXPECT_EQ(states.zWrite, 0u);
    EXPECT_FALSE(blur->IsTwoSided());

    ASSERT_NE(blur->GetHistory(), nullptr);
    EXPECT_EQ(blur->GetWidth(), 128);
    EXPECT_EQ(blur->GetHeight(), 128);
    const uint8_t* history = blur->GetHistory();
    EXPECT_TRUE(std::all_of(history, history + kRowBytes * kSize, [](uint8_t b) { return b == 0; }));
}

TEST_F(BlurMaterialTest, EachUpdateReadsTheGrabBackAndFollowsIt)
{
    blur->Setup();
    Grab(0x80FF4020);
    Device()->ClearCalls();
    blur->Update(0.02f);
    const std::vector<DeviceCall> calls = Device()->GetCalls();
    auto readBack = std::find_if(calls.begin(), calls.end(),
                                 [](const DeviceCall& call) { return call.kind == DeviceCallKind::GetRenderTargetData; });
    ASSERT_NE(readBack, calls.end());
    EXPECT_EQ(readBack->objectId, Local("rt")->GetLevelSurface()->GetId());
    EXPECT_EQ(readBack->objectId2, Local("input")->GetD3DTexture()->GetId());
    EXPECT_EQ(readBack->result, DeviceResult::Ok);

    // Red FF, green 40, blue 20 thirty-seconded; alpha always opaque.
    EXPECT_EQ(OutputPixel(0, 0), 0xFF070201u);
    EXPECT_EQ(OutputPixel(77, 127), 0xFF070201u);
    Grab(0xFF000000);
    blur->Update(0.02f);
    EXPECT_EQ(OutputPixel(64, 64), 0xFF060100u);  // 31 x 7 / 32, 31 x 2 / 32, 31 x 1 / 32
    EXPECT_EQ(Count(DeviceCallKind::GetRenderTargetData), 2u);
}

TEST_F(BlurMaterialTest, ASecondSetupMakesNewTexturesAndStartsABlackHistoryWithoutLeaking)
{
    blur->Setup();
    cResourceManager* resources = cRenderer::GetRenderer()->GetResourceManager();
    const int texturesAfterOne = resources->GetTextures().GetCount();
    const uint8_t* firstHistory = blur->GetHistory();
    Grab(0xFFFFFFFF);
    blur->Update(0.0f);
    ASSERT_NE(blur->GetHistory()[0], 0);

    log.Clear();
    blur->Setup();
    // The old textures go as unheld: the blur lets go of them first.
    for (const std::string& line : log.Texts())
    {
        EXPECT_EQ(line.find("still held"), std::string::npos) << line;
    }
    EXPECT_EQ(blur->GetHistory(), firstHistory);  // reused, not left behind
    const uint8_t* history = blur->GetHistory();
    EXPECT_TRUE(std::all_of(history, history + kRowBytes * kSize, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(resources->GetTextures().GetCount(), texturesAfterOne);
    EXPECT_EQ(blur->GetLocalTextures().GetCount(), 3);
    EXPECT_EQ(blur->GetStageTexture(0), Local("output"));
    Grab(0xFFFFFFFF);
    blur->Update(0.0f);
    EXPECT_EQ(OutputPixel(5, 5), 0xFF070707u);  // a first frame again
}

// Once the history stops moving the material shows it without stepping again; frame by frame it
// still gives what the image step gives, through a change of the grab and a lost output image.
TEST_F(BlurMaterialTest, AStillGrabGivesTheImageStepsPicturesBeforeAndAfterItSettles)
{
    blur->Setup();
    cBlurFrames reference;
    auto outputMatches = [&] {
        const TextureInfo& info = Local("output")->Lock(true);
        bool same = info.locked;
        for (int y = 0; same && y < kSize; ++y)
        {
            same = std::memcmp(info.bits + y * info.pitch, reference.output.bytes.data() + y * reference.output.pitch,
                               kRowBytes) == 0;
        }
        Local("output")->Unlock();
        return same;
    };
    for (uint32_t argb : {0xFF80C040u, 0xFF102030u})
    {
        SCOPED_TRACE(argb);
        cImage input;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                std::memcpy(input.At(x, y), &argb, 4);
            }
        }
        Grab(argb);
        // Both settle well within these frames (a still image in under a hundred).
        for (int frame = 0; frame < 150; ++frame)
        {
            blur->Update(0.02f);
            reference.Step(input);
            ASSERT_TRUE(std::equal(reference.history.begin(), reference.history.end(), blur->GetHistory())) << frame;
            ASSERT_TRUE(outputMatches()) << frame;
        }
    }
    // A lost device takes the output's image with it; the settled blur puts its picture back.
    Local("output")->ReleaseDeviceTexture();
    Local("output")->Prepare();
    blur->Update(0.02f);
    EXPECT_TRUE(outputMatches());
}

TEST_F(BlurMaterialTest, ABlurNeverSetUpCostsNothingPerFrame)
{
    Device()->ClearCalls();
    blur->Update(0.02f);
    EXPECT_TRUE(Device()->GetCalls().empty());
    EXPECT_EQ(blur->GetHistory(), nullptr);
    EXPECT_EQ(blur->GetStageTexture(0), nullptr);
}

TEST(BlurWithoutDisplay, SetupWithoutTexturesIsLoggedAndItsUpdateDoesNothing)
{
    cHeapLeakCheck leaks;
    cLogCapture log;
    cmatBlur* blur = QNEW cmatBlur();
    blur->SetName("Lonely");
    blur->Setup();
    blur->Update(0.02f);
    ASSERT_FALSE(log.Texts().empty());
    EXPECT_EQ(log.Texts().back(), "Cannot set up material 'Lonely'. Local textures could not be made.");
    EXPECT_EQ(blur->GetLocalTextures().GetCount(), 0);
    delete blur;
}

}  // namespace
