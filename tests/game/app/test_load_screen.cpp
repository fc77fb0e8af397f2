// The loading screen on the headless display: its layer's place among the
// renderer's layers and its settings, the full-screen rectangle for several
// back-buffer shapes, the ant without its model files, and display resets that
// build it anew under the same material name.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cmatBlur.h"
#include "game/app/cGame.h"
#include "game/app/cLoadScreen.h"
#include "game/world/cGameWorld.h"
#include "tests/game/app/GameTestSupport.h"
#include "tests/support/cLogCapture.h"

namespace
{
class cLoadScreenTest : public cGameTest
{
protected:
    // The loading screen's layer sits between the world's and the GUI root's.
    static void ExpectLayerOrder(cGame& game)
    {
        cArray<cLayer*>& layers = game.GetRenderer()->GetLayers();
        int own = -1;
        int gui = -1;
        int count = 0;
        for (int i = 0; i < layers.GetCount(); ++i)
        {
            if (layers[i] == game.GetLoadScreen()->GetLayer())
            {
                own = i;
                count++;
            }
            if (layers[i] == cInterface::GetCurrent())
            {
                gui = i;
            }
        }
        EXPECT_EQ(count, 1);
        ASSERT_GE(own, 0);
        EXPECT_LT(own, gui);
        // Sorted: ascending priorities.
        for (int i = 1; i < layers.GetCount(); ++i)
        {
            EXPECT_LE(layers[i - 1]->GetPriority(), layers[i]->GetPriority()) << i;
        }
    }

    // The rectangle's body is in the GUI root's list, once.
    static int RectangleBodies(cGame& game)
    {
        int found = 0;
        cInterface* gui = cInterface::GetCurrent();
        for (int i = 0; i < gui->GetBodyCount(); ++i)
        {
            cBody* body = gui->GetBody(i);
            if (body->GetModelCount() > 0 && body->GetModel(0) == game.GetLoadScreen()->GetRectangle())
            {
                found++;
            }
        }
        return found;
    }

    // The GUI root's body that wraps the rectangle; null without one.
    static cBody* RectangleBody(cGame& game)
    {
        cInterface* gui = cInterface::GetCurrent();
        for (int i = 0; i < gui->GetBodyCount(); ++i)
        {
            cBody* body = gui->GetBody(i);
            if (body->GetModelCount() > 0 && body->GetModel(0) == game.GetLoadScreen()->GetRectangle())
            {
                return body;
            }
        }
        return nullptr;
    }
};

TEST_F(cLoadScreenTest, TheRectangleCoversTheVirtualScreenOfEveryShape)
{
    struct cCase
    {
        int width;
        int height;
        float expected;
    } cases[] = {{1680, 1050, 1920.0f},
                 {1024, 640, 1920.0f},
                 {800, 600, 1600.0f},
                 {900, 720, 1500.0f},
                 // Truncated, not rounded: 2134.375.
                 {1366, 768, 2134.0f}};
    for (const cCase& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.width) + " x " + std::to_string(testCase.height));
        cGame game;
        game.width = testCase.width;
        game.height = testCase.height;
        // A window stays within 3/4 of the work area: one that holds 1680 x 1050.
        display.workWidth = 2240;
        display.workHeight = 1400;
        Prepare(game);
        game.Start();
        ASSERT_EQ(game.GetRenderer()->GetScreenWidth(), testCase.width);
        ASSERT_EQ(game.GetRenderer()->GetScreenHeight(), testCase.height);
        cRectangle* rectangle = game.GetLoadScreen()->GetRectangle();
        ASSERT_NE(rectangle, nullptr);
        EXPECT_EQ(rectangle->GetWidth(), testCase.expected);
        EXPECT_EQ(rectangle->GetHeight(), 1200.0f);
        for (int corner = 0; corner < 4; ++corner)
        {
            EXPECT_EQ(rectangle->GetCornerColor(corner), 0xFFFFFFFFu);
        }
    }
}

TEST_F(cLoadScreenTest, ItsLayerDrawsIntoTheBlurBetweenTheWorldAndTheGuiAndStartsHidden)
{
    cGame game;
    Prepare(game);
    game.Start();
    cLoadScreen* screen = game.GetLoadScreen();
    cLayer* layer = screen->GetLayer();
    EXPECT_EQ(layer->GetPriority(), cLoadScreen::kPriority);
    EXPECT_FALSE(screen->IsShown());
    EXPECT_FALSE(layer->IsVisible());
    EXPECT_EQ(layer->GetClearColor(), 0xFF302000u);
    EXPECT_EQ(layer->GetFogType(), cLayer::kFogLinear);
    EXPECT_EQ(layer->GetFogStart(), 100.0f);
    EXPECT_EQ(layer->GetFogEnd(), 400.0f);
    EXPECT_TRUE(layer->UpdatesBodies());
    ExpectLayerOrder(game);

    cmatBlur* blur = screen->GetBlur();
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(cResourceManager::Get()->GetMaterial("GAME/Blur", false), blur);
    ASSERT_NE(layer->GetRenderTarget(), nullptr);
    EXPECT_EQ(layer->GetRenderTarget(), blur->FindLocalTexture("rt"));
    EXPECT_TRUE(layer->IsGrabbing());
    EXPECT_EQ(RectangleBodies(game), 1);
    // The hidden layer still grabs the battle's picture: the rectangle would add it over the
    // screen, so it shows only with the loading screen.
    cBody* rectangle = RectangleBody(game);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_TRUE(rectangle->IsHidden());

    // The ant stands in the layer even without its model files (its loader logged them).
    cAnimatedObject* ant = screen->GetAnt();
    ASSERT_NE(ant, nullptr);
    ASSERT_EQ(layer->GetBodyCount(), 1);
    EXPECT_EQ(layer->GetBody(0), ant);
    EXPECT_EQ(ant->GetPosition().z, 50.0f);
    EXPECT_EQ(ant->GetLocalMatrix().GetRow(0).z, -1.0f);
    EXPECT_EQ(ant->GetLocalMatrix().GetRow(2).x, 1.0f);

    // Shown and hidden with the state; frames draw it in both without trouble.
    game.SetState(cGame::kStateLoading);
    Tick(game, 10);
    Tick(game, 10);
    EXPECT_TRUE(screen->IsShown());
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_FALSE(rectangle->IsHidden());
    Tick(game, 10);
    game.SetState(cGame::kStateWorldRunning);
    for (int i = 0; i < 200 && game.GetState() != cGame::kStateWorldRunning; ++i)
    {
        Tick(game, 10);
    }
    EXPECT_FALSE(screen->IsShown());
    EXPECT_FALSE(layer->IsVisible());
    EXPECT_TRUE(rectangle->IsHidden());
    EXPECT_EQ(RectangleBodies(game), 1) << "hidden, never removed";
}

TEST_F(cLoadScreenTest, DisplayResetsBuildItAnewUnderTheSameMaterialName)
{
    cLogCapture log;
    cGame game;
    Prepare(game);
    game.Start();
    for (int reset = 1; reset <= 3; ++reset)
    {
        SCOPED_TRACE(reset);
        game.Execute("reset");
        Tick(game, 10);
        cLoadScreen* screen = game.GetLoadScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->GetBlur(), nullptr);
        EXPECT_EQ(cResourceManager::Get()->GetMaterial("GAME/Blur", false), screen->GetBlur());
        EXPECT_EQ(screen->GetLayer()->GetRenderTarget(), screen->GetBlur()->FindLocalTexture("rt"));
        EXPECT_EQ(RectangleBodies(game), 1);
        ExpectLayerOrder(game);
    }
    for (const cLoggedLine& line : log.Lines())
    {
        EXPECT_EQ(line.text.find("Name already exists"), std::string::npos) << line.text;
    }
}
}  // namespace
