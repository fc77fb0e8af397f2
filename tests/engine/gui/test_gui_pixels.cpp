// What the GUI draws, on the OpenGL device (Mesa's llvmpipe under SDL's
// offscreen driver): the GUI root's layer over a 640 x 480 back buffer (the
// virtual screen 1600 x 1200, 2.5 units a pixel) with a covering fader as the
// background, a gradient panel with a lit border and a soft shadow, a
// triangle panel, an image panel, the drawn arrow of a pointer and the GUI
// root's own pointer with a cursor image. An invisible grabbing layer copies
// the frame into a texture that is read back and compared with the reference
// image golden/gui_panels.png; what was drawn goes to the build folder's
// test-output/engine/gui. Without an OpenGL driver the test skips, except in
// CI (CI set), where it must run.
#include <gtest/gtest.h>

#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cMousePointer.h"
#include "engine/gui/cPanel.h"
#include "engine/gui/ciImagePanel.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/cTestImage.h"

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
const char* const kGuiOutputFolder = QORRIN_TEST_OUTPUT_DIR "/engine/gui";

// Square textures of four colour cells (top left, top right, bottom left, bottom right) as
// ".qtx" files: rows top first, texels blue, green, red, alpha.
std::vector<uint8_t> QuadrantQtx(uint32_t size, const uint32_t (&cells)[4])
{
    std::vector<uint8_t> bytes = QtxBytes(size, size, size, size);
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            uint32_t argb = cells[(y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0)];
            uint8_t* texel = bytes.data() + 16 + 4 * (size_t(y) * size + x);
            for (int shift = 0; shift < 32; shift += 8)
            {
                texel[shift / 8] = uint8_t(argb >> shift);
            }
        }
    }
    return bytes;
}

class cGuiPixelTest : public cWorkFolderTest
{
protected:
    void SetUp() override
    {
        fileSystem->Init();
        if (!OpenRenderer(renderer, "gui", kWidth, kHeight))
        {
            return SkipWithoutOpenGl("no OpenGL device", "OpenGL pixel tests");
        }
        capture = AddCaptureLayer(*renderer, captureLayer, kWidth, kHeight);
        ASSERT_NE(capture, nullptr);
    }

    void TearDown() override
    {
        delete root;
        delete renderer;
        delete fileSystem;
    }

    void WriteDataFile(const std::string& relativePath, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path path(folder / relativePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    cTestImage Draw()
    {
        renderer->Frame(0.02f);
        return ReadBack(capture->GetLevelSurface(), kWidth, kHeight);
    }

    cLogCapture log;
    cFileSystem* fileSystem = QNEW cFileSystem();
    cRenderer* renderer = nullptr;
    cInterface* root = nullptr;
    cTexture* capture = nullptr;
    cLayer captureLayer;
};

TEST_F(cGuiPixelTest, PanelsImagesAndPointers)
{
    const uint32_t cursorCells[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF2020, 0x00000000};
    WriteDataFile("Data/Textures/GUI/gizmos/cursor_v1_a.qtx", QuadrantQtx(64, cursorCells));
    const uint32_t imageCells[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    WriteDataFile("Data/Textures/TEST/quadrants.qtx", QuadrantQtx(8, imageCells));

    root = QNEW cInterface();
    root->Init();
    ASSERT_EQ(cInterfaceObject::GetVirtualWidth(), 1600);
    root->GetTopFader()->FadeOut(0.0f);
    // The bottom fader, full, is the background.
    root->GetBottomFader()->SetColor(0xFF283848);
    root->GetBottomFader()->Cover();

    auto* gradient = QNEW cPanel();
    gradient->SetRect(100, 100, 600, 400);
    gradient->SetStyle(0xFF2040C0, 0xFF20C040, cPanel::kBorderRaised, 0xFFC0C0C0, 20);
    gradient->shadowColor = 0xC0000000;
    gradient->shadowOffset = cVector{40, 40, 0};
    gradient->shadowEdgeWidth = 30;
    root->AddWidget(gradient);

    auto* triangle = QNEW cPanel();
    triangle->SetIPosition(900, 150);
    triangle->SetPoint(0, cVector{0, 0, 0});
    triangle->SetPoint(1, cVector{550, 100, 0});
    triangle->SetPoint(2, cVector{200, 450, 0});
    triangle->SetStyle(0xFFFF9020, 0xFFFF9020, cPanel::kBorderPlain, 0xFF000000, 15);
    root->AddWidget(triangle);

    auto* image = QNEW ciImagePanel();
    image->SetImage("TEST/quadrants");
    image->SetRect(150, 650, 400, 400);
    root->AddWidget(image);

    auto* arrow = QNEW cMousePointer();
    arrow->CreateGraphics();
    arrow->SetIPosition(1000, 750);
    arrow->SetSize(0, 0);
    root->AddWidget(arrow);

    root->SetMousePosition(1300, 750);

    cTestImage frame = Draw();
    EXPECT_TRUE(frame.MatchesGolden(kGoldenFolder, kGuiOutputFolder, "gui_panels"));
}
}  // namespace
