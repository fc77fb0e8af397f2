// Pixel test of the text widgets on the OpenGL device (Mesa's llvmpipe under
// SDL's offscreen driver): a line of text in the baked menu font, a panel, a
// text button and the open console view, drawn by the GUI root through
// cRenderer::Frame and compared with a reference image. The fonts come from
// the source folder's Data/, where the build bakes them. Without an OpenGL
// driver the test skips, except in CI (CI set), where it must run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/core/cConsole.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cConsoleView.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cPanel.h"
#include "engine/gui/cText.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestImage.h"

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;  // a virtual screen of 1600 x 1200: 5 units a pixel

class cGameModule : public cModule
{
public:
    cGameModule()
    {
        SetTag("GAME");
        SetName("Game");
    }
};

class cTextPixelTest : public cHeapCheckedTest
{
protected:
    void SetUp() override
    {
        char* previous = ::getcwd(nullptr, 0);
        if (previous != nullptr)
        {
            previousFolder = previous;
            std::free(previous);
        }
        // "Data" is read relative to the working folder.
        ASSERT_EQ(::chdir(QORRIN_SOURCE_DIR), 0);
        if (::access("Data/Textures/Fonts/menufont_01.qtx", R_OK) != 0)
        {
            return Unavailable("the fonts were not baked (FreeType or the DejaVu faces missing)");
        }
        if (!OpenRenderer(renderer, "text", kWidth, kHeight))
        {
            return Unavailable("no OpenGL device");
        }
        files = QNEW cFileSystem();
        interpreter = QNEW cInterpreter();
        capture = AddCaptureLayer(*renderer, captureLayer, kWidth, kHeight);
        ASSERT_NE(capture, nullptr);

        root = QNEW cInterface();
        root->Init();
        root->SetClearColor(0xFF203040);
        root->GetTopFader()->FadeOut(0.0f);  // no black start-up screen
        root->SetMousePosition(-1000.0f, -1000.0f);  // the pointer off the screen
    }

    void TearDown() override
    {
        delete root;
        if (renderer != nullptr)
        {
            renderer->GetLayers().RemoveValue(&captureLayer);
        }
        delete interpreter;
        delete files;
        delete renderer;
        if (!previousFolder.empty())
        {
            [[maybe_unused]] int ignored = ::chdir(previousFolder.c_str());
        }
    }

    void Unavailable(const char* why) { SkipWithoutOpenGl(why, "OpenGL pixel tests"); }

    cTestImage Draw()
    {
        renderer->Frame(0.02f);
        return ReadBack(capture->GetLevelSurface(), kWidth, kHeight);
    }

    cLogCapture log;
    std::string previousFolder;
    cRenderer* renderer = nullptr;
    cFileSystem* files = nullptr;
    cInterpreter* interpreter = nullptr;
    cInterface* root = nullptr;
    cTexture* capture = nullptr;
    cLayer captureLayer;
};

TEST_F(cTextPixelTest, TextPanelButtonAndConsoleInTheBakedFonts)
{
    auto* panel = QNEW cPanel();
    panel->SetRect(60, 60, 1480, 330);
    panel->SetStyle(0xFF406080, 0xFF102030, cPanel::kBorderRaised, 0xFFC0C0C0, 10.0f);
    root->AddWidget(panel);

    auto* text = QNEW cText();
    text->SetFont("menufont_01");
    text->SetStyle(cText::kAlignCentre, 110.0f, 110.0f, 0.0f, 0xFFFFFFFF, 0xFFFFC040, 0.0f);
    text->SetRect(60, 90, 1480, 300);
    text->SetText("Mandibo #Cr12#C0 #O2ants");
    text->SetPriority(1001);  // over the panel
    root->AddWidget(text);

    auto* button = QNEW cButton();
    button->Setup("Play", "menufont_01", 90.0f, cButton::kStyleText, cButton::kTypePlain, 0xFF40A0FF, 0xFFFFFFFF,
                  0.0f);
    button->SetRect(100, 450, 700, 160);
    root->AddWidget(button);

    cGameModule game;
    interpreter->SetCurrentModule(&game);
    cConsole console;
    console.Init();
    console.Print(4, "no water", "Map", "MAP");
    console.Open();
    auto* view = QNEW cConsoleView();
    view->CreateGraphics();
    view->SetConsole(&console);
    view->SetCharacterSize(50.0f, 60.0f);
    view->SetColors(0xFFFFFFFF, 0xFF80FF80);
    root->AddWidget(view);
    root->SortWidgets();

    ASSERT_NE(view->GetModel()->GetSubsetTexture(0, 0), nullptr);
    EXPECT_GT(view->GetModel()->GetSubsetTexture(0, 0)->GetUsedWidth(), 0u) << "fonts/system found on disk";

    cTestImage image = Draw();
    EXPECT_GT(text->GetGlyphCount(), 10);
    EXPECT_TRUE(image.MatchesGolden(kGoldenFolder, kOutputFolder, "gui_text_widgets"));

    interpreter->SetCurrentModule(nullptr);
    console.Close();
}

}  // namespace
