// The headless device and graphics system: what tests of the screen and renderer rely on.
#include "engine/platform/cDeviceBuffer.h"
#include "engine/platform/cDeviceTexture.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/platform/cHeadlessDevice.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"
#include "engine/platform/cHeadlessWindow.h"
#include "tests/support/DevicePrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Drives the headless device and its graphics system through their public calls and checks
// answers, recorded calls, states and pixels. Fixture tests start from a fresh 64 x 32 window and
// device, while tests of the system itself build their own, and Windowed supplies the parameters
// for both creation and Reset. Work flows from a call on the device to what can be observed
// afterwards: a result code, the call list, a state getter, or pixels fetched through the back
// buffer or a system-memory copy. Results can be queued and losses scripted, so failure paths run
// in a fixed order. Tests that compare the whole call list clear it first.
PresentParameters Windowed(uint32_t width, uint32_t height)
{
    // Value-initialised, so any field not assigned below is zero rather than whatever was on the
    // stack.
    PresentParameters parameters{};
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = DeviceFormat::A8R8G8B8;
    parameters.backBufferCount = 1;
    parameters.windowed = true;
    parameters.autoDepthStencil = true;
    parameters.depthStencilFormat = DeviceFormat::D24X8;
    return parameters;
}

// GoogleTest builds a new fixture object for each test, so states, recorded calls and queued
// results never carry over from one test to the next.
class HeadlessDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.reset(system.CreateWindow("test", 64, 32, false));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // window and device without checking them.
        ASSERT_TRUE(window);
        // CreateDevice hands the device out through a raw base pointer. The caller owns it, and
        // the unique_ptr below takes it over.
        cDevice* created = nullptr;
        ASSERT_EQ(system.CreateDevice(window.get(), kCreateHardwareVertexProcessing | kCreateMultithreaded,
                                      Windowed(64, 32), &created),
                  DeviceResult::Ok);
        // The cast is unchecked and holds only because this system makes headless devices. Tests
        // need the derived type for calls such as ClearCalls, LoseDevice and QueueResetResults.
        device.reset(static_cast<cHeadlessDevice*>(created));
    }

    // Members are destroyed in reverse order: the device goes first, then its window, then the
    // system that made both. Keep this order when adding members.
    cHeadlessGraphicsSystem system;
    std::unique_ptr<cDeviceWindow> window;
    std::unique_ptr<cHeadlessDevice> device;
};

// Field order and size must match kColorVertexFvf: three position floats, then a packed colour, 16
// bytes with no padding. The draws pass sizeof(ColorVertex) as the stride.
struct ColorVertex
{
    float x, y, z;
    uint32_t color;
};
// Comes to 0x42, the value the recorded SetFVF call shows in RecordsAFrameInOrder.
constexpr uint32_t kColorVertexFvf = kFvfXyz | kFvfDiffuse;

// The states are read before anything has set them, so the values come from device creation alone.
// The state's name is added to a failure message because the table row would not show otherwise.
TEST_F(HeadlessDeviceTest, StartsWithDirect3DDefaults)
{
    struct Case
    {
        RenderState state;
        uint32_t value;
    };
    // Render states are 32-bit integers, so a float state such as FogEnd is compared by its bit
    // pattern: 1.0f is 0x3F800000, not 1.
    const Case cases[] = {
        {RenderState::ZEnable, kZBufferTrue},
        {RenderState::ZWriteEnable, 1},
        {RenderState::Lighting, 1},
        {RenderState::CullMode, kCullCounterClockwise},
        {RenderState::SrcBlend, kBlendOne},
        {RenderState::DestBlend, kBlendZero},
        {RenderState::AlphaFunc, kCmpAlways},
        {RenderState::ZFunc, kCmpLessEqual},
        {RenderState::FillMode, kFillSolid},
        {RenderState::TextureFactor, 0xFFFFFFFF},
        {RenderState::FogEnd, DeviceFloatBits(1.0f)},
        {RenderState::DiffuseMaterialSource, kMaterialSourceColor1},
        {RenderState::ColorVertex, 1},
        {RenderState::ScissorTestEnable, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(device->GetRenderState(c.state), c.value) << RenderStateName(c.state);
    }
    // Stage 0 starts out active and stage 1 disabled, so their defaults cannot come from one
    // shared value. TexCoordIndex differs by stage too: stage 3 starts with coordinate set 3.
    EXPECT_EQ(device->GetTextureStageState(0, TextureStageState::ColorOp), kTopModulate);
    EXPECT_EQ(device->GetTextureStageState(0, TextureStageState::AlphaOp), kTopSelectArg1);
    EXPECT_EQ(device->GetTextureStageState(1, TextureStageState::ColorOp), kTopDisable);
    EXPECT_EQ(device->GetTextureStageState(3, TextureStageState::TexCoordIndex), 3u);
    EXPECT_EQ(device->GetSamplerState(5, SamplerState::MinFilter), kTexfPoint);
    EXPECT_EQ(device->GetSamplerState(5, SamplerState::MipFilter), kTexfNone);
    // No one has called SetViewport, so this shows that creation makes the viewport cover the
    // whole back buffer.
    DeviceViewport viewport = device->GetViewport();
    EXPECT_EQ(viewport.width, 64u);
    EXPECT_EQ(viewport.height, 32u);
    EXPECT_EQ(device->GetTransform(TransformType::World), DeviceMatrix::Identity());
}

TEST_F(HeadlessDeviceTest, RecordsEveryStateCallEvenWhenUnchanged)
{
    // The renderer's caches are what keep repeats away; the device must show each one that came.
    device->ClearCalls();
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetSamplerState(1, SamplerState::MagFilter, kTexfLinear);
    device->SetTextureStageState(0, TextureStageState::TexCoordIndex, kTciSphereMap);
    device->SetRenderState(RenderState::FogColor, 0xFF302000);
    // The value travels as float bits but is described as 100 below, so the description has to
    // know which states hold floats. Colours and the sphere map flag come out in hexadecimal.
    device->SetRenderState(RenderState::FogStart, DeviceFloatBits(100.0f));
    EXPECT_EQ(device->CountRenderStateCalls(RenderState::Lighting), 2u);
    // Two Lighting calls plus FogColor and FogStart make 4. Sampler and texture stage calls are
    // recorded under kinds of their own and do not count here.
    EXPECT_EQ(device->CountCalls(DeviceCallKind::SetRenderState), 4u);
    EXPECT_EQ(device->GetRenderState(RenderState::Lighting), 0u);
    EXPECT_EQ(device->DescribeCalls(), (std::vector<std::string>{
                                           "SetRenderState(Lighting, 0)",
                                           "SetRenderState(Lighting, 0)",
                                           "SetSamplerState(1, MagFilter, 2)",
                                           "SetTextureStageState(0, TexCoordIndex, 0x40000)",
                                           "SetRenderState(FogColor, 0xFF302000)",
                                           "SetRenderState(FogStart, 100)",
                                       }));
}

TEST_F(HeadlessDeviceTest, RecordsAFrameInOrder)
{
    std::unique_ptr<cDeviceTexture> texture(
        device->CreateTexture(8, 8, DeviceFormat::A8R8G8B8, DeviceTextureUsage::Managed));
    ASSERT_TRUE(texture);
    const ColorVertex vertices[3] = {{0, 0, 0, 0xFFFFFFFF}, {1, 0, 0, 0xFFFFFFFF}, {0, 1, 0, 0xFFFFFFFF}};
    const uint16_t indices[3] = {0, 1, 2};
    // Creating a texture is itself recorded, so the list is cleared after the setup. Otherwise the
    // creation would stand ahead of BeginScene in the expected list.
    device->ClearCalls();
    device->BeginScene();
    // The two flags combine to the 3 seen in the description, which leaves out the stencil
    // argument.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, texture.get());
    device->SetFVF(kColorVertexFvf);
    // Indices and vertices come straight from the caller's arrays, so no buffer has to be created
    // or bound. One triangle uses all three vertices.
    device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 3, 1, indices, DeviceFormat::Index16, vertices,
                                   sizeof(ColorVertex));
    device->EndScene();
    device->Present();
    // The device hands out resource ids at run time, so the expected text is built from the
    // texture's own id rather than a fixed number.
    std::string textureName = "#" + std::to_string(texture->GetId());
    EXPECT_EQ(device->DescribeCalls(), (std::vector<std::string>{
                                           "BeginScene",
                                           "Clear(3, 0xFF000000, 1)",
                                           "SetTexture(0, " + textureName + ")",
                                           "SetFVF(0x42)",
                                           "DrawIndexedPrimitiveUP(TriangleList, 0, 3, 1, 16)",
                                           "EndScene",
                                           "Present",
                                       }));
    EXPECT_EQ(device->GetPresentCount(), 1u);
}

TEST_F(HeadlessDeviceTest, SceneBracketsMustPair)
{
    EXPECT_EQ(device->EndScene(), DeviceResult::InvalidCall);
    EXPECT_EQ(device->BeginScene(), DeviceResult::Ok);
    // The refused second BeginScene must leave the first scene open, which is why the EndScene
    // after it still succeeds.
    EXPECT_EQ(device->BeginScene(), DeviceResult::InvalidCall);
    EXPECT_EQ(device->EndScene(), DeviceResult::Ok);
}

TEST(HeadlessGraphicsSystem, CreationTriesFailAsScripted)
{
    cHeadlessGraphicsSystem system;
    std::unique_ptr<cDeviceWindow> window(system.CreateWindow("tries", 800, 600, false));
    // Each CreateDevice call takes one queued result. Two are queued, so the third attempt finds
    // the queue empty and succeeds.
    system.QueueCreateResults({DeviceResult::NotAvailable, DeviceResult::InvalidCall});
    PresentParameters parameters = Windowed(0, 0);
    const uint32_t flags[3] = {0x44, 0x44, 0x24};
    const DeviceResult expected[3] = {DeviceResult::NotAvailable, DeviceResult::InvalidCall, DeviceResult::Ok};
    cDevice* created = nullptr;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // Only the middle attempt changes the format, which lets the checks below tell whether
        // each logged attempt kept its own parameters.
        parameters.backBufferFormat = attempt == 1 ? DeviceFormat::X8R8G8B8 : DeviceFormat::A8R8G8B8;
        EXPECT_EQ(system.CreateDevice(window.get(), flags[attempt], parameters, &created), expected[attempt]);
        // The pointer starts as null and must still be null after both failures. Only attempt 2,
        // the third, may set it.
        EXPECT_EQ(created != nullptr, attempt == 2);
    }
    std::unique_ptr<cDevice> device(created);
    // Failed attempts are logged as well as the successful one, hence 3. This is an ASSERT because
    // the next lines index into the list.
    ASSERT_EQ(system.GetCreateAttempts().size(), 3u);
    EXPECT_EQ(system.GetCreateAttempts()[1].parameters.backBufferFormat, DeviceFormat::X8R8G8B8);
    EXPECT_EQ(system.GetCreateAttempts()[2].flags, 0x24u);
    // A windowed back buffer of 0 x 0 takes the window's client size.
    EXPECT_EQ(device->GetPresentParameters().backBufferWidth, 800u);
    EXPECT_EQ(device->GetPresentParameters().backBufferHeight, 600u);
    // The system knows its device without owning it. Destroying the device must clear the system's
    // pointer, or GetDevice would return a dangling one.
    EXPECT_EQ(system.GetDevice(), device.get());
    device.reset();
    EXPECT_EQ(system.GetDevice(), nullptr);
}

TEST(HeadlessGraphicsSystem, FullScreenNeedsADisplayModeOfThatSize)
{
    cHeadlessGraphicsSystem system;
    // Replaces the mode list with a single 800 x 600 entry, so the outcome does not depend on what
    // modes the system offers by default.
    system.SetModes({DisplayMode{800, 600, 60, DeviceFormat::X8R8G8B8}});
    std::unique_ptr<cDeviceWindow> window(system.CreateWindow("modes", 960, 600, true));
    PresentParameters parameters = Windowed(960, 600);
    // The mode check applies to full screen only: the other tests create windowed devices of 64 x
    // 32 and 32 x 32 without listing such modes.
    parameters.windowed = false;
    cDevice* created = nullptr;
    EXPECT_EQ(system.CreateDevice(window.get(), 0x44, parameters, &created), DeviceResult::NotAvailable);
    EXPECT_EQ(created, nullptr);
    // The window is still 960 wide, so it is the back buffer size in the parameters that must
    // match a mode. The A8R8G8B8 back buffer is accepted although the mode is X8R8G8B8.
    parameters.backBufferWidth = 800;
    EXPECT_EQ(system.CreateDevice(window.get(), 0x44, parameters, &created), DeviceResult::Ok);
    delete created;
    EXPECT_EQ(system.GetModeCount(DeviceFormat::X8R8G8B8), 1u);
    // Modes are counted by exact format, so the X8R8G8B8 entry does not count for A8R8G8B8 even
    // though both use 32 bits a pixel.
    EXPECT_EQ(system.GetModeCount(DeviceFormat::A8R8G8B8), 0u);
}

TEST(HeadlessGraphicsSystem, FactoryInstallsAndRestores)
{
    cHeadlessGraphicsSystem* made = nullptr;
    // The lambda notes the pointer it returns, so the test can prove that Create went through this
    // factory. It captures a local by reference and must not stay installed after the test.
    cGraphicsSystem::SetFactory([&] { return made = new cHeadlessGraphicsSystem(); });
    std::unique_ptr<cGraphicsSystem> system(cGraphicsSystem::Create());
    EXPECT_EQ(system.get(), made);
    // The factory is static and shared by the whole process. Leaving it in place would let a later
    // Create write through a reference to a dead local.
    cGraphicsSystem::SetFactory(nullptr);
    DeviceCaps caps{};
    EXPECT_TRUE(system->GetCaps(caps));
    EXPECT_EQ(caps.maxTextureWidth, 4096u);
}

// Device loss: what the renderer's CheckDevice walks through.
TEST_F(HeadlessDeviceTest, LossWaitsThenNeedsAReset)
{
    // The argument counts the TestCooperativeLevel calls that still answer DeviceLost. With 2, the
    // first and second say DeviceLost and the third says DeviceNotReset. The Present and Reset
    // calls in between do not use up the count.
    device->LoseDevice(2);
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::DeviceLost);
    EXPECT_EQ(device->Present(), DeviceResult::DeviceLost);
    EXPECT_EQ(device->Reset(Windowed(64, 32)), DeviceResult::DeviceLost);  // cannot reset while lost
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::DeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::DeviceNotReset);
    // Asking again changes nothing: the device stays in DeviceNotReset until a Reset succeeds.
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::DeviceNotReset);
    EXPECT_EQ(device->Reset(Windowed(64, 32)), DeviceResult::Ok);
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::Ok);
    EXPECT_EQ(device->Present(), DeviceResult::Ok);
}

TEST_F(HeadlessDeviceTest, ResetAnswersAsScripted)
{
    // One Reset and the cooperative level queried right after it. The steps run in order on one
    // device, so each starts from the state the previous one left.
    struct Step
    {
        DeviceResult reset;        // what Reset answers
        DeviceResult cooperative;  // what TestCooperativeLevel says next
    };
    const Step steps[] = {
        {DeviceResult::DeviceNotReset, DeviceResult::DeviceNotReset},
        {DeviceResult::OutOfVideoMemory, DeviceResult::DeviceNotReset},
        {DeviceResult::DeviceLost, DeviceResult::DeviceNotReset},  // lost again, at once resettable
        {DeviceResult::DriverInternalError, DeviceResult::DeviceNotReset},
        {DeviceResult::Ok, DeviceResult::Ok},
    };
    // A wait of 0 skips the DeviceLost phase, so Reset can be tried at once.
    device->LoseDevice(0);
    // Four results for five steps: the last Reset finds the queue empty and succeeds for real,
    // which also brings the cooperative level back to Ok.
    device->QueueResetResults({DeviceResult::DeviceNotReset, DeviceResult::OutOfVideoMemory, DeviceResult::DeviceLost,
                               DeviceResult::DriverInternalError});
    for (const Step& step : steps)
    {
        EXPECT_EQ(device->Reset(Windowed(64, 32)), step.reset);
        EXPECT_EQ(device->TestCooperativeLevel(), step.cooperative) << DeviceResultName(step.reset);
    }
}

// Render target and dynamic textures block a Reset while they exist; managed ones do not. Code
// that recovers a lost device therefore has to release the first two kinds before calling Reset.
TEST_F(HeadlessDeviceTest, ResetRefusesWhileDefaultPoolTexturesLive)
{
    std::unique_ptr<cDeviceTexture> target(
        device->CreateTexture(16, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget));
    std::unique_ptr<cDeviceTexture> dynamic(
        device->CreateTexture(16, 16, DeviceFormat::A8, DeviceTextureUsage::Dynamic));
    std::unique_ptr<cDeviceTexture> managed(
        device->CreateTexture(16, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::Managed));
    device->LoseDevice(0);
    // Counts the render target and the dynamic texture. The managed one is alive too but is not
    // included.
    EXPECT_EQ(device->GetDefaultPoolTextureCount(), 2u);
    EXPECT_EQ(device->Reset(Windowed(64, 32)), DeviceResult::InvalidCall);
    target.reset();
    // One of the two blocking textures is still alive, so releasing only some of them is not
    // enough. A refusal leaves the device resettable, as the later success shows.
    EXPECT_EQ(device->Reset(Windowed(64, 32)), DeviceResult::InvalidCall);
    dynamic.reset();
    EXPECT_EQ(device->Reset(Windowed(64, 32)), DeviceResult::Ok);
    // Managed textures survive the loss with their pixels.
    LockedRect locked;
    EXPECT_EQ(managed->Lock(locked, true), DeviceResult::Ok);
    managed->Unlock();
}

TEST_F(HeadlessDeviceTest, ResetRestoresDefaultStatesAndResizes)
{
    // Both values differ from their defaults (Lighting 1, stage 2 ColorOp disabled), so finding
    // the defaults afterwards proves that Reset put them back.
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetTextureStageState(2, TextureStageState::ColorOp, kTopModulate);
    device->LoseDevice(0);
    ASSERT_EQ(device->Reset(Windowed(128, 96)), DeviceResult::Ok);
    EXPECT_EQ(device->GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(device->GetTextureStageState(2, TextureStageState::ColorOp), kTopDisable);
    EXPECT_EQ(device->GetPresentParameters().backBufferWidth, 128u);
    // The viewport follows the new back buffer size without a SetViewport call.
    EXPECT_EQ(device->GetViewport().height, 96u);
    // Rows are packed at 4 bytes a pixel without padding: 128 x 96 x 4 is 49152 bytes.
    EXPECT_EQ(device->GetBackBuffer().size(), 128u * 96u * 4u);
}

TEST_F(HeadlessDeviceTest, TextureLocksGiveTheProcessorCopy)
{
    // Pitch is the bytes in one row of the 10-texel-wide texture: 10 x 4 = 40 for the 32-bit
    // formats and 10 x 1 = 10 for A8. A refused lock must report pitch 0 and no bits.
    struct Case
    {
        DeviceFormat format;
        DeviceTextureUsage usage;
        DeviceResult lock;
        uint32_t pitch;
    };
    const Case cases[] = {
        {DeviceFormat::A8R8G8B8, DeviceTextureUsage::Managed, DeviceResult::Ok, 40},
        {DeviceFormat::A8R8G8B8, DeviceTextureUsage::AutoMipmap, DeviceResult::Ok, 40},
        {DeviceFormat::X8R8G8B8, DeviceTextureUsage::Dynamic, DeviceResult::Ok, 40},
        {DeviceFormat::A8, DeviceTextureUsage::Managed, DeviceResult::Ok, 10},
        {DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory, DeviceResult::Ok, 40},
        {DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget, DeviceResult::InvalidCall, 0},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<cDeviceTexture> texture(device->CreateTexture(10, 6, c.format, c.usage));
        ASSERT_TRUE(texture);
        LockedRect locked;
        EXPECT_EQ(texture->Lock(locked, false), c.lock) << static_cast<int>(c.usage);
        EXPECT_EQ(locked.pitch, c.pitch);
        // A render target cannot be locked, so the write and read steps below do not apply to it.
        if (c.lock != DeviceResult::Ok)
        {
            EXPECT_EQ(locked.bits, nullptr);
            continue;
        }
        LockedRect again;
        // Only one lock may be held at a time, even if the second is read-only. The refusal must
        // not disturb the first lock, which is written through next.
        EXPECT_EQ(texture->Lock(again, true), DeviceResult::InvalidCall) << "second lock";
        // Row 5 is the last of 6, so this reaches near the end of the storage: byte 201 of 240 for
        // 32-bit formats, byte 51 of 60 for A8.
        locked.bits[locked.pitch * 5 + 1] = 77;  // last row
        EXPECT_EQ(texture->Unlock(), DeviceResult::Ok);
        EXPECT_EQ(texture->Unlock(), DeviceResult::InvalidCall);
        ASSERT_EQ(texture->Lock(again, true), DeviceResult::Ok);
        // The byte is still there after unlocking and locking again, so a lock exposes lasting
        // storage rather than a scratch copy.
        EXPECT_EQ(again.bits[again.pitch * 5 + 1], 77);
        texture->Unlock();
    }
}

TEST_F(HeadlessDeviceTest, WritingLocksMarkForUploadReadOnlyLocksDoNot)
{
    std::unique_ptr<cDeviceTexture> texture(
        device->CreateTexture(4, 4, DeviceFormat::A8R8G8B8, DeviceTextureUsage::Managed));
    // UploadIfChanged returns whether there was a change to hand to the callback, and a true
    // answer clears the mark. The callback does nothing because only that answer matters here.
    auto upload = [&] { return texture->UploadIfChanged([](const uint8_t*) {}); };
    EXPECT_TRUE(upload());  // a new texture uploads once
    EXPECT_FALSE(upload());
    LockedRect locked;
    // The second argument of Lock is the read-only flag. With true, the unlock leaves the texture
    // unmarked.
    texture->Lock(locked, true);
    texture->Unlock();
    EXPECT_FALSE(upload());
    texture->Lock(locked, false);
    EXPECT_FALSE(upload()) << "never uploads while locked";
    texture->Unlock();
    // The refused upload during the lock did not use up the mark, so the change is still delivered
    // once the lock ends.
    EXPECT_TRUE(upload());
}

TEST_F(HeadlessDeviceTest, RefusesTexturesOutsideTheLimits)
{
    struct Case
    {
        uint32_t width, height;
        DeviceFormat format;
    };
    // Zero in either dimension is refused, and 4097 is one past the 4096 that the caps report. The
    // other rows have a valid size, so only their format can be the reason: depth, unknown and
    // index formats are not texture formats.
    const Case cases[] = {
        {0, 8, DeviceFormat::A8R8G8B8}, {8, 0, DeviceFormat::A8R8G8B8}, {4097, 8, DeviceFormat::A8R8G8B8},
        {8, 8, DeviceFormat::D24X8},    {8, 8, DeviceFormat::Unknown},  {8, 8, DeviceFormat::Index16},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(device->CreateTexture(c.width, c.height, c.format, DeviceTextureUsage::Managed), nullptr)
            << c.width << "x" << c.height;
    }
    // The size and format are fine, so the refusal can only come from the usage value.
    EXPECT_EQ(device->CreateTexture(8, 8, DeviceFormat::A8R8G8B8, static_cast<DeviceTextureUsage>(5)), nullptr);
}

TEST_F(HeadlessDeviceTest, BufferLocksStayInRange)
{
    // 96 bytes is the limit that the offsets and sizes in the table are measured against.
    std::unique_ptr<cDeviceBuffer> buffer(device->CreateVertexBuffer(96, 0x152));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->GetSize(), 96u);
    EXPECT_EQ(buffer->GetFvf(), 0x152u);
    struct Case
    {
        uint32_t offset, size;
        DeviceResult result;
    };
    // A range may end exactly at the buffer's end (90 + 6 = 96) but not pass it (90 + 7 = 97).
    // Offset 96 with size 0 is still allowed, 97 is not. In the last row the 32-bit sum 4 +
    // 0xFFFFFFFF wraps round to 3, so a check that simply adds the two would wrongly accept it.
    const Case cases[] = {{0, 0, DeviceResult::Ok},
                          {0, 96, DeviceResult::Ok},
                          {90, 6, DeviceResult::Ok},
                          {96, 0, DeviceResult::Ok},
                          {90, 7, DeviceResult::InvalidCall},
                          {97, 0, DeviceResult::InvalidCall},
                          {4, 0xFFFFFFFF, DeviceResult::InvalidCall}};
    for (const Case& c : cases)
    {
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(c.offset, c.size, &data), c.result) << c.offset << "+" << c.size;
        if (c.result == DeviceResult::Ok)
        {
            void* again = nullptr;
            // The buffer is still locked, so even a range that is valid by itself is refused. The
            // Unlock below must come before the next row, or that row would fail for this reason
            // instead.
            EXPECT_EQ(buffer->Lock(0, 0, &again), DeviceResult::InvalidCall);
            buffer->Unlock();
        }
        else
        {
            EXPECT_EQ(data, nullptr);
        }
    }
    // Index buffers take only index formats, and a buffer of zero bytes cannot be made.
    EXPECT_EQ(device->CreateIndexBuffer(12, DeviceFormat::A8R8G8B8), nullptr);
    EXPECT_EQ(device->CreateVertexBuffer(0, 0x42), nullptr);
    std::unique_ptr<cDeviceBuffer> indices(device->CreateIndexBuffer(12, DeviceFormat::Index32));
    ASSERT_TRUE(indices);
    EXPECT_EQ(indices->GetIndexFormat(), DeviceFormat::Index32);
    // The two kinds of buffer cannot stand in for each other: an index buffer is refused as a
    // vertex stream, and a vertex buffer as indices.
    EXPECT_EQ(device->SetStreamSource(indices.get(), 0, 16), DeviceResult::InvalidCall);
    EXPECT_EQ(device->SetIndices(buffer.get()), DeviceResult::InvalidCall);
}

// Every vertex a draw reaches must lie inside the data it was given.
TEST_F(HeadlessDeviceTest, DrawsReachingPastTheirDataAreRefused)
{
    // Room for exactly four vertices, numbered 0 to 3, so one step too far in any draw below goes
    // past the end.
    std::unique_ptr<cDeviceBuffer> vertices(device->CreateVertexBuffer(4 * sizeof(ColorVertex), kColorVertexFvf));
    std::unique_ptr<cDeviceBuffer> indices(device->CreateIndexBuffer(6 * 2, DeviceFormat::Index16));
    uint16_t* index = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&index)), DeviceResult::Ok);
    // Two triangles sharing the edge between vertices 1 and 2. Index 3 appears only in the second
    // triangle and names the last vertex.
    const uint16_t values[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(index, values, sizeof(values));
    indices->Unlock();
    device->SetFVF(kColorVertexFvf);
    device->SetStreamSource(vertices.get(), 0, sizeof(ColorVertex));
    device->SetIndices(indices.get());
    struct Case
    {
        const char* what;
        int32_t baseVertex;
        uint32_t startIndex, triangles;
        DeviceResult result;
    };
    // Six indices and four vertices set the limits. Starting at index 3, one triangle ends at 6
    // and fits, but two would need 9. Base vertex 1 turns index 3 into vertex 4, which does not
    // exist, and base vertex -1 turns index 0 into -1.
    const Case cases[] = {
        {"both triangles", 0, 0, 2, DeviceResult::Ok},
        {"second triangle only", 0, 3, 1, DeviceResult::Ok},
        {"indices past the buffer", 0, 3, 2, DeviceResult::InvalidCall},
        {"base vertex pushes index 3 out", 1, 0, 2, DeviceResult::InvalidCall},
        {"base vertex before the buffer", -1, 0, 1, DeviceResult::InvalidCall},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(
            device->DrawIndexedPrimitive(PrimitiveType::TriangleList, c.baseVertex, 0, 4, c.startIndex, c.triangles),
            c.result)
            << c.what;
    }
    // A strip of 2 triangles uses 2 + 2 = 4 vertices. From vertex 0 that is the whole buffer; from
    // vertex 1 it would need vertex 4.
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), DeviceResult::Ok);
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 1, 2), DeviceResult::InvalidCall);
    // A draw of zero primitives is refused rather than treated as a draw that does nothing.
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 0), DeviceResult::InvalidCall);

    const ColorVertex client[3] = {};
    // Index 3 is one past the three client vertices, so the range check covers data passed by
    // pointer as well as bound buffers.
    const uint32_t outOfRange[3] = {0, 1, 3};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 3, 1, outOfRange, DeviceFormat::Index32,
                                             client, sizeof(ColorVertex)),
              DeviceResult::InvalidCall);
    device->SetFVF(0x004);  // pre-transformed positions are not drawn
    EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, client, sizeof(ColorVertex)),
              DeviceResult::InvalidCall);
    // Position, normal and colour take 12 + 12 + 4 = 28 bytes, more than the 16-byte stride, so
    // each vertex would run into the next.
    device->SetFVF(kFvfXyz | kFvfNormal | kFvfDiffuse);
    EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, client, sizeof(ColorVertex)),
              DeviceResult::InvalidCall)
        << "stride smaller than the format";
}

TEST_F(HeadlessDeviceTest, ClearFillsTheViewportWithinTheScissorRectangle)
{
    // The viewport still covers everything, so this gives all pixels a known background that later
    // clears can be told apart from.
    device->Clear(kClearTarget, 0xFF102030, 1.0f, 0);
    // Covers columns 8 to 23 and rows 4 to 11.
    device->SetViewport(DeviceViewport{8, 4, 16, 8, 0.0f, 1.0f});
    device->Clear(kClearTarget, 0xFFFF0000, 1.0f, 0);
    device->SetRenderState(RenderState::ScissorTestEnable, 1);
    // The edges are left, top, right and bottom, with right and bottom exclusive, so only columns
    // 12 and 13 are inside. A bottom of 64 lies beyond the 32 rows and is accepted.
    device->SetScissorRect(DeviceRect{12, 0, 14, 64});
    // Reaches only the overlap of viewport and scissor: columns 12 and 13, rows 4 to 11. The 0x80
    // alpha is stored as given, not blended.
    device->Clear(kClearTarget | kClearZBuffer, 0x8000FF00, 1.0f, 0);
    struct Case
    {
        uint32_t x, y, argb;
    };
    // Pixels on both sides of each border. (23, 11) is the last one inside the viewport and (24,
    // 11) the first outside. (14, 5) lies in the viewport but right of the scissor and stays red;
    // (12, 12) is within the scissor but below the viewport and keeps the background.
    const Case cases[] = {{0, 0, 0xFF102030},  {8, 4, 0xFFFF0000},   {23, 11, 0xFFFF0000}, {24, 11, 0xFF102030},
                          {12, 4, 0x8000FF00}, {13, 11, 0x8000FF00}, {12, 12, 0xFF102030}, {14, 5, 0xFFFF0000}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(device->GetBackBufferPixel(c.x, c.y), c.argb) << c.x << ", " << c.y;
    }
    // The fixture's depth format, D24X8, has no stencil bits, so there is nothing for this clear
    // to act on.
    EXPECT_EQ(device->Clear(kClearStencil, 0, 1.0f, 0), DeviceResult::InvalidCall);
}

TEST_F(HeadlessDeviceTest, TargetsResetViewportAndScissor)
{
    std::unique_ptr<cDeviceTexture> target(
        device->CreateTexture(16, 8, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget));
    std::unique_ptr<cDeviceTexture> managed(
        device->CreateTexture(16, 8, DeviceFormat::A8R8G8B8, DeviceTextureUsage::Managed));
    // Differs from the full size of both the back buffer and the target, so a reset of the
    // viewport is visible.
    device->SetViewport(DeviceViewport{1, 1, 2, 2, 0.0f, 1.0f});
    EXPECT_EQ(device->SetRenderTarget(managed.get()), DeviceResult::InvalidCall);
    EXPECT_EQ(device->GetViewport().width, 2u) << "a refused target changes nothing";
    EXPECT_EQ(device->SetRenderTarget(target.get()), DeviceResult::Ok);
    // A new target sets the viewport and scissor to its own full size, 16 x 8. Code that wants a
    // smaller area must set it after SetRenderTarget, not before.
    EXPECT_EQ(device->GetViewport().width, 16u);
    EXPECT_EQ(device->GetState().scissor.bottom, 8);
    // Null means the back buffer, and viewport and scissor return to its 64 x 32 rather than to
    // the values in force before the switch.
    EXPECT_EQ(device->SetRenderTarget(nullptr), DeviceResult::Ok);
    EXPECT_EQ(device->GetViewport().width, 64u);
    EXPECT_EQ(device->GetState().scissor.right, 64);
}

TEST_F(HeadlessDeviceTest, GrabAndReadBackMovePixels)
{
    std::unique_ptr<cDeviceTexture> target(
        device->CreateTexture(32, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget));
    std::unique_ptr<cDeviceTexture> input(
        device->CreateTexture(32, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
    device->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    device->SetViewport(DeviceViewport{0, 0, 32, 32, 0.0f, 1.0f});  // the left half
    device->Clear(kClearTarget, 0xFFFF0000, 1.0f, 0);
    // A null source is the back buffer. Going from 64 x 32 to 32 x 16 halves both axes, so the
    // colour border moves from column 32 to column 16.
    ASSERT_EQ(device->StretchRect(nullptr, target.get(), kTexfPoint), DeviceResult::Ok);
    // Render targets refuse locks, so their pixels have to be copied into a system-memory texture
    // of the same size before they can be read.
    ASSERT_EQ(device->GetRenderTargetData(target.get(), input.get()), DeviceResult::Ok);
    LockedRect locked;
    ASSERT_EQ(input->Lock(locked, true), DeviceResult::Ok);
    // Builds the ARGB value byte by byte, lowest byte first, so the result does not depend on the
    // machine's byte order. Rows are found by pitch, not by width.
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = locked.bits + y * locked.pitch + x * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    // Columns 15 and 16 are the two sides of the border: they sample source columns 30 (red) and
    // 32 (blue).
    EXPECT_EQ(pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(pixel(16, 0), 0xFF0000FFu);
    EXPECT_EQ(locked.bits[0], 0x00) << "blue byte first";
    EXPECT_EQ(locked.bits[2], 0xFF) << "red third";
    input->Unlock();

    std::unique_ptr<cDeviceTexture> small(
        device->CreateTexture(16, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
    EXPECT_EQ(device->GetRenderTargetData(target.get(), small.get()), DeviceResult::InvalidCall) << "sizes differ";
    EXPECT_EQ(device->GetRenderTargetData(target.get(), target.get()), DeviceResult::InvalidCall)
        << "the destination lives in system memory";
    EXPECT_EQ(device->StretchRect(nullptr, input.get(), kTexfLinear), DeviceResult::InvalidCall)
        << "the destination is a render target";
    EXPECT_EQ(device->SetTexture(0, input.get()), DeviceResult::InvalidCall) << "system memory is never drawn";
}

// Scaling the back buffer onto a target of another size gives, texel for texel, what the
// plain definition gives: the nearest texel, or the bilinear mix of the four around the
// sample's centre (edges clamped), rounded.
struct ScaleCase
{
    const char* name;
    uint32_t width, height;
    uint32_t filter;
};

uint8_t ScaledTexel(const std::vector<uint8_t>& from, uint32_t fromWidth, uint32_t fromHeight, uint32_t toWidth,
                    uint32_t toHeight, uint32_t x, uint32_t y, int channel, bool linear)
{
    // Coordinates are signed because the bilinear case asks for texel -1 at the left and top
    // edges. Clamping then repeats the edge texel.
    auto texel = [&](int64_t tx, int64_t ty) -> float {
        tx = std::clamp<int64_t>(tx, 0, fromWidth - 1);
        ty = std::clamp<int64_t>(ty, 0, fromHeight - 1);
        return from[(size_t(ty) * fromWidth + size_t(tx)) * 4 + size_t(channel)];
    };
    if (!linear)
    {
        // Integer division rounds down to the nearest texel's index. From 64 to 23 columns, x = 22
        // gives 22 * 64 / 23 = 61.
        return uint8_t(texel(int64_t(x) * fromWidth / toWidth, int64_t(y) * fromHeight / toHeight));
    }
    // The half added and subtracted aligns texel centres rather than corners. Halving 64 to 32, x
    // = 0 gives u = 0.5, an equal mix of texels 0 and 1. At equal sizes u is x itself, so the copy
    // is exact.
    const float u = (x + 0.5f) * fromWidth / toWidth - 0.5f;
    const float v = (y + 0.5f) * fromHeight / toHeight - 0.5f;
    // Floor matters for negative positions. Enlarging 64 to 100, x = 0 gives u = -0.18, so x0 is
    // -1 and fx is 0.82. A plain cast would give 0 and a negative weight.
    const int64_t x0 = int64_t(std::floor(u)), y0 = int64_t(std::floor(v));
    const float fx = u - x0, fy = v - y0;
    const float top = texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx;
    const float bottom = texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx;
    return uint8_t(std::lround(std::clamp(top * (1 - fy) + bottom * fy, 0.0f, 255.0f)));
}

TEST_F(HeadlessDeviceTest, ScaledCopiesSampleTheBackBufferAsDefined)
{
    // A back buffer of 4 x 4 cells, each its own colour and alpha, so every channel varies.
    for (uint32_t cy = 0; cy < 8; ++cy)
    {
        for (uint32_t cx = 0; cx < 16; ++cx)
        {
            // A clear limited to a small viewport paints one cell. 16 by 8 cells of 4 x 4 pixels
            // cover the 64 x 32 back buffer exactly.
            device->SetViewport(DeviceViewport{cx * 4, cy * 4, 4, 4, 0.0f, 1.0f});
            // Each channel has to fit in its byte or it would spill into the next one. The largest
            // values are alpha 16 + 7 * 29 = 219, red 240, green 224 and blue 15 * 7 * 2 = 210.
            device->Clear(kClearTarget, (0x10u + cy * 29u) << 24 | (cx * 16u) << 16 | (cy * 32u) << 8 | (cx * cy * 2u),
                          1.0f, 0);
        }
    }
    const std::vector<uint8_t> from = device->GetBackBuffer();
    // The sizes cover whole ratios, ratios that do not divide evenly in either direction, and an
    // unscaled copy, which must come out identical even with the smooth filter.
    const ScaleCase cases[] = {{"halved, smooth", 32, 16, kTexfLinear},    {"odd, smooth", 23, 7, kTexfLinear},
                               {"enlarged, smooth", 100, 45, kTexfLinear}, {"halved, nearest", 32, 16, kTexfPoint},
                               {"odd, nearest", 23, 7, kTexfPoint},        {"same size, smooth", 64, 32, kTexfLinear},
                               {"enlarged, nearest", 100, 45, kTexfPoint}};
    for (const ScaleCase& c : cases)
    {
        std::unique_ptr<cDeviceTexture> target(
            device->CreateTexture(c.width, c.height, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget));
        std::unique_ptr<cDeviceTexture> copy(
            device->CreateTexture(c.width, c.height, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
        // The viewport is still the last 4 x 4 cell, yet the whole back buffer must be copied: the
        // expected texels are worked out from all of it.
        ASSERT_EQ(device->StretchRect(nullptr, target.get(), c.filter), DeviceResult::Ok) << c.name;
        ASSERT_EQ(device->GetRenderTargetData(target.get(), copy.get()), DeviceResult::Ok) << c.name;
        LockedRect locked;
        ASSERT_EQ(copy->Lock(locked, true), DeviceResult::Ok) << c.name;
        int wrong = 0;
        for (uint32_t y = 0; y < c.height; ++y)
        {
            for (uint32_t x = 0; x < c.width; ++x)
            {
                for (int channel = 0; channel < 4; ++channel)
                {
                    const uint8_t expected =
                        ScaledTexel(from, 64, 32, c.width, c.height, x, y, channel, c.filter == kTexfLinear);
                    const uint8_t got = locked.bits[y * locked.pitch + x * 4 + uint32_t(channel)];
                    // Counts every mismatch but reports only the first four, so a broken filter
                    // does not flood the log. The increment runs only when the bytes differ, and
                    // the check after the loops gives the total.
                    if (got != expected && wrong++ < 4)
                    {
                        ADD_FAILURE() << c.name << ": texel (" << x << ", " << y << ") channel " << channel << " is "
                                      << int(got) << " instead of " << int(expected);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
        copy->Unlock();
    }
}

// Told to leave its images alone, the device answers and records every clear, copy and
// read-back as it does with them, and marks what they write for upload, but no pixel changes.
TEST_F(HeadlessDeviceTest, WithoutImageWritesCallsAnswerAndRecordAsEverAndNoPixelChanges)
{
    cDevice* created = nullptr;
    // A second device on the same system and window, created with the same flags and parameters as
    // the fixture's, so the only difference is the switch set below.
    ASSERT_EQ(system.CreateDevice(window.get(), kCreateHardwareVertexProcessing | kCreateMultithreaded,
                                  Windowed(64, 32), &created),
              DeviceResult::Ok);
    std::unique_ptr<cHeadlessDevice> still(static_cast<cHeadlessDevice*>(created));
    still->SetImagesWritten(false);
    const std::vector<uint8_t> untouched = still->GetBackBuffer();

    // What one run of the script can be compared by: each call's answer, the upload marks, and the
    // final bytes of the read-back texture.
    struct Run
    {
        std::vector<DeviceResult> results;
        std::vector<bool> marked;  // whether the texture had a change to upload after each step
        std::vector<uint8_t> input;
    };
    // Runs the same sequence, valid and refused calls alike, on whichever device it is given. The
    // textures are released when it returns, so those releases enter the recorded calls as well.
    auto script = [](cHeadlessDevice& on) {
        Run run;
        std::unique_ptr<cDeviceTexture> target(
            on.CreateTexture(32, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget));
        std::unique_ptr<cDeviceTexture> input(
            on.CreateTexture(32, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
        std::unique_ptr<cDeviceTexture> small(
            on.CreateTexture(16, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
        auto changed = [](cDeviceTexture* texture) { return texture->UploadIfChanged([](const uint8_t*) {}); };
        // A new texture counts as changed. Using up that first upload here means the marks noted
        // later come only from the read-backs.
        changed(input.get());
        run.results.push_back(on.Clear(kClearTarget, 0xFF0000FF, 1.0f, 0));
        run.results.push_back(on.StretchRect(nullptr, target.get(), kTexfLinear));
        // The destination is a system-memory texture, not a render target, so this call is there
        // to compare a refusal.
        run.results.push_back(on.StretchRect(nullptr, input.get(), kTexfPoint));
        run.results.push_back(on.GetRenderTargetData(target.get(), input.get()));
        run.marked.push_back(changed(input.get()));
        run.results.push_back(on.GetRenderTargetData(target.get(), small.get()));
        LockedRect locked;
        run.results.push_back(input->Lock(locked, false));
        // A read-back into a texture that is locked. The test does not fix the answer, only that
        // both devices give the same one.
        run.results.push_back(on.GetRenderTargetData(target.get(), input.get()));
        run.results.push_back(input->Unlock());
        // Drops any mark left by the writing lock, so the second noted mark belongs to the last
        // read-back alone.
        changed(input.get());
        run.results.push_back(on.SetRenderTarget(target.get()));
        run.results.push_back(on.Clear(kClearTarget, 0xFF00FF00, 1.0f, 0));
        run.results.push_back(on.SetRenderTarget(nullptr));
        run.results.push_back(on.GetRenderTargetData(target.get(), input.get()));
        run.marked.push_back(changed(input.get()));
        // The image is copied out because the texture dies when the script returns. 32 x 16 texels
        // of 4 bytes make 2048 bytes.
        input->ReadImage([&](const uint8_t* pixels) { run.input.assign(pixels, pixels + 32 * 16 * 4); });
        return run;
    };
    const Run written = script(*device);
    const Run left = script(*still);
    EXPECT_EQ(left.results, written.results);
    EXPECT_EQ(left.marked, written.marked);
    // Reduces each recorded call to its kind and result. Arguments are left out of the comparison.
    auto kinds = [](cHeadlessDevice& on) {
        std::vector<std::pair<DeviceCallKind, DeviceResult>> recorded;
        for (const DeviceCall& call : on.GetCalls())
        {
            recorded.emplace_back(call.kind, call.result);
        }
        return recorded;
    };
    EXPECT_EQ(kinds(*still), kinds(*device));
    std::vector<uint8_t> green;
    for (int texel = 0; texel < 32 * 16; ++texel)
    {
        // The clear colour 0xFF00FF00 in memory order: blue 0, green 255, red 0, alpha 255.
        green.insert(green.end(), {0x00, 0xFF, 0x00, 0xFF});
    }
    EXPECT_EQ(written.input, green) << "the target's green, read back";
    EXPECT_EQ(left.input, std::vector<uint8_t>(32 * 16 * 4, 0)) << "the image stays as it was made";
    // The first clear changed the ordinary device's back buffer, which shows that the script does
    // write pixels and that the next check means something.
    EXPECT_NE(device->GetBackBuffer(), untouched);
    EXPECT_EQ(still->GetBackBuffer(), untouched);
}

TEST_F(HeadlessDeviceTest, DestroyedResourcesLeaveTheState)
{
    // Raw pointers, because the test deletes both textures itself while they are still bound.
    cDeviceTexture* texture = device->CreateTexture(8, 8, DeviceFormat::A8R8G8B8, DeviceTextureUsage::Managed);
    cDeviceTexture* target = device->CreateTexture(8, 8, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget);
    device->SetTexture(3, texture);
    device->SetRenderTarget(target);
    // The id is read before the delete, since the release entry is looked up by it afterwards.
    uint32_t textureId = texture->GetId();
    delete texture;
    delete target;
    // Deleting a bound texture empties its stage, and deleting the current target falls back to
    // null, the back buffer. Without this the device would keep pointers to freed objects.
    EXPECT_EQ(device->GetTexture(3), nullptr);
    EXPECT_EQ(device->GetRenderTarget(), nullptr);
    std::vector<std::string> calls = device->DescribeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ReleaseResource(#" + std::to_string(textureId) + ")"),
              calls.end());
    EXPECT_EQ(device->GetResourceCount(), 0u);
}

TEST(HeadlessGraphicsSystem, ResourcesMayOutliveTheirDevice)
{
    cHeadlessGraphicsSystem system;
    std::unique_ptr<cDeviceWindow> window(system.CreateWindow("order", 32, 32, false));
    cDevice* device = nullptr;
    ASSERT_EQ(system.CreateDevice(window.get(), 0x44, Windowed(32, 32), &device), DeviceResult::Ok);
    std::unique_ptr<cDeviceTexture> texture(device->CreateTexture(4, 4, DeviceFormat::A8, DeviceTextureUsage::Managed));
    // The device goes first on purpose, and the texture is destroyed only at the end of the test.
    // Its storage, lock state and destructor must therefore all work without a living device.
    delete device;
    LockedRect locked;
    EXPECT_EQ(texture->Lock(locked, false), DeviceResult::Ok);
    EXPECT_EQ(texture->Unlock(), DeviceResult::Ok);
}

// The job thread makes and fills textures and buffers while the main thread draws.
TEST_F(HeadlessDeviceTest, ResourcesComeFromAnyThread)
{
    constexpr int kEach = 50;
    // Sized before the thread starts, so the loader only fills existing slots and the vector never
    // reallocates. The main thread reads no slot until after the join.
    std::vector<cDeviceTexture*> made(kEach);
    std::thread loader([&] {
        for (int i = 0; i < kEach; ++i)
        {
            made[i] = device->CreateTexture(16, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::AutoMipmap);
            LockedRect locked;
            if (made[i]->Lock(locked, false) == DeviceResult::Ok)
            {
                // Fills all 16 rows with the loop index, which stays below 50 and so fits a byte,
                // giving each texture contents that identify it.
                std::memset(locked.bits, i, locked.pitch * 16);
                made[i]->Unlock();
            }
        }
    });
    for (int i = 0; i < kEach; ++i)
    {
        // These calls go into the same call list that the loader's creations are recorded in, so
        // the two threads compete for it during the loop.
        device->SetRenderState(RenderState::AlphaRef, static_cast<uint32_t>(i));
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    }
    // Must come before the slots are read and before any ASSERT that could return early:
    // destroying a thread that is still joinable ends the program.
    loader.join();
    // Exactly 50 creations must be recorded. A lost or doubled entry would point to unguarded
    // access to the list.
    EXPECT_EQ(device->CountCalls(DeviceCallKind::CreateTexture), static_cast<size_t>(kEach));
    for (int i = 0; i < kEach; ++i)
    {
        LockedRect locked;
        ASSERT_EQ(made[i]->Lock(locked, true), DeviceResult::Ok);
        EXPECT_EQ(locked.bits[100], static_cast<uint8_t>(i));
        made[i]->Unlock();
        // The slots are plain pointers, so each texture is freed by hand, before the fixture
        // destroys the device.
        delete made[i];
    }
}

TEST_F(HeadlessDeviceTest, LightsAndStagesBeyondTheTablesAreRefused)
{
    DeviceLight light{};
    light.type = kLightPoint;
    // The light has a valid type, so the refusal comes from the index 8 alone.
    EXPECT_EQ(device->SetLight(8, light), DeviceResult::InvalidCall);
    EXPECT_EQ(device->LightEnable(8, true), DeviceResult::InvalidCall);
    // Here the index is valid and the type is not, so the two checks are tested apart.
    light.type = 7;
    EXPECT_EQ(device->SetLight(0, light), DeviceResult::InvalidCall);
    // Enabling a slot that was never set gives the default white directional light.
    EXPECT_EQ(device->LightEnable(2, true), DeviceResult::Ok);
    EXPECT_EQ(device->GetState().lights[2].type, kLightDirectional);
    EXPECT_EQ(device->GetState().lights[2].direction.z, 1.0f);
    device->SetTextureStageState(8, TextureStageState::ColorOp, kTopModulate);  // ignored
    // No texture is passed, so its usage cannot be the cause: the stage number alone is refused.
    EXPECT_EQ(device->SetTexture(8, nullptr), DeviceResult::InvalidCall);
}

}  // namespace
