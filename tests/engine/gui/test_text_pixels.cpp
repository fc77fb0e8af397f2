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
#include "engine/graphics/cBody.h"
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
#include "engine/platform/cDiskPath.h"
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
        ASSERT_TRUE(cDiskPath::SetWorkingFolder(QORRIN_SOURCE_DIR));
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
            cDiskPath::SetWorkingFolder(previousFolder);
        }
    }

    void Unavailable(const char* why) { SkipWithoutOpenGl(why, "OpenGL pixel tests"); }

    cTestImage Draw()
    {
        renderer->Frame(0.02f);
        return ReadBack(capture->GetLevelSurface(), kWidth, kHeight);
    }

    // The battle's world layer and camera (looking down at the ground, up is -z), added to the renderer.
    void AddWorldLayer(cLayer& world)
    {
        world.SetPriority(6000);  // over the GUI root's clear
        world.SetBodyTree(false);  // drawn by material, as the battle world is
        world.EnableBodyUpdates();
        world.GetProjection().SetPerspective(1.0471976f, float(kWidth) / float(kHeight), 1.0f, 1000.0f);
        // The battle camera's turn: a quarter over x, the pitch, then the yaw; 200 back from the origin.
        cMatrix quarter;
        quarter.RotateX(1.5707963f);
        cMatrix pitch;
        pitch.RotateX(0.9f - 1.5707963f);
        cMatrix yaw;
        yaw.RotateY(0.3f);
        const cMatrix turn = quarter * pitch * yaw;
        cMatrix inverse;
        MatrixInverse(turn, inverse);
        const cVector eye = TransformPoint(cVector{0.0f, 0.0f, -200.0f}, inverse);
        // The view's translation: a point x is seen at (x - eye) x turn.
        cMatrix view = turn;
        float translation[3];
        for (int column = 0; column < 3; ++column)
        {
            translation[column] = -(eye.x * turn.At(0, column) + eye.y * turn.At(1, column) + eye.z * turn.At(2, column));
        }
        view.SetRow(3, cVector{translation[0], translation[1], translation[2]});
        world.GetView() = view;
        renderer->AddLayer(&world);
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

// A camera-facing text of a bug's kind, not yet styled, on a new parent body.
cText* NewWorldText(cBody*& parent)
{
    parent = QNEW cBody();
    auto* text = QNEW cText();
    text->SetFont("menufont_02");
    text->SetRect(-60.0f, 20.0f, 120.0f, 20.0f);
    text->SetYDown(false);
    text->SetModelsFollowSize(true);
    text->SetFacesCamera(true);
    text->GetModel()->SetMaterialByName("SYSTEM/zblended");
    return text;
}

// A text in the world stands over its parent as the battle's camera sees it (looking down at the
// ground, up is -z) and reads the same however the parent turns: round, over, on its side.
TEST_F(cTextPixelTest, AWorldTextFacesTheCameraHoweverItsParentTurns)
{
    cLayer world;
    AddWorldLayer(world);

    cBody* parent = nullptr;
    cText* text = NewWorldText(parent);
    text->SetStyle(cText::kAlignCentre, 12.0f, 12.0f, 0.3f, 0xFFFFFF40, 0xFFFF8000, 0.0f);
    text->SetText("Crunch!");
    text->AddToParent(parent);
    world.AddBody(parent);

    struct cTurn
    {
        const char* name;
        float x, y, z;
    };
    const cTurn turns[] = {{"unturned", 0, 0, 0}, {"round", 0, 0, 3.1415927f}, {"over", 3.1415927f, 0, 0},
                           {"on its side", 0, 1.5707963f, 0.7f}, {"edge on", 1.5707963f, 0, 1.5707963f}};
    cTestImage unturned;
    for (const cTurn& t : turns)
    {
        SCOPED_TRACE(t.name);
        parent->GetLocalMatrix().SetRotation(t.x, t.y, t.z);
        parent->GetLocalMatrix().SetTranslation(cVector{10.0f, -20.0f, 0.0f});
        cTestImage image = Draw();
        if (t.x == 0 && t.y == 0 && t.z == 0)
        {
            EXPECT_TRUE(image.MatchesGolden(kGoldenFolder, kOutputFolder, "gui_world_text"));
            unturned = image;
            continue;
        }
        int differing = 0;
        for (uint32_t y = 0; y < uint32_t(kHeight); ++y)
        {
            for (uint32_t x = 0; x < uint32_t(kWidth); ++x)
            {
                differing += ColorDistance(image.GetPixel(x, y), unturned.GetPixel(x, y)) > 2 ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
        image.WritePng(std::string(kOutputFolder) + "/gui_world_text_" + std::to_string(&t - turns) + ".png");
    }
    renderer->GetLayers().RemoveValue(&world);
    world.RemoveBody(parent);
    delete parent;  // and its text
}

// A world text's plate is drawn behind its letters in the world's material order: the letters
// stay bright on it, and the ground behind the plate is darkened all round them.
TEST_F(cTextPixelTest, AWorldTextStandsOnItsDarkPlate)
{
    root->SetClearColor(0xFFFFFFFF);  // the brightest ground there is
    cLayer world;
    AddWorldLayer(world);
    cBody* parent = nullptr;
    cText* text = NewWorldText(parent);
    text->SetPlate(cText::kReadingPlate, 3.0f);
    text->SetStyle(cText::kAlignCentre, 12.0f, 12.0f, 0.3f, 0xFFFF8080, 0xFFC0C0C0, 0.0f);
    text->SetText("Danger! Your hive");
    text->AddToParent(parent);
    world.AddBody(parent);

    const cTestImage image = Draw();
    image.WritePng(std::string(kOutputFolder) + "/gui_world_text_plate.png");
    int dark = 0;
    int bright = 0;
    for (uint32_t y = 0; y < uint32_t(kHeight); ++y)
    {
        for (uint32_t x = 0; x < uint32_t(kWidth); ++x)
        {
            const uint32_t pixel = image.GetPixel(x, y);
            const int red = int((pixel >> 16) & 0xFF);
            const int green = int((pixel >> 8) & 0xFF);
            dark += red < 80 && green < 80 ? 1 : 0;
            // A letter (small here, so blended with the plate): reddish, unlike the white ground
            // and the grey plate.
            bright += red > 110 && red - green > 30 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 400) << "the plate darkens the ground behind the text";
    EXPECT_GT(bright, 20) << "the letters are drawn over the plate";
    renderer->GetLayers().RemoveValue(&world);
    world.RemoveBody(parent);
    delete parent;
}

}  // namespace
