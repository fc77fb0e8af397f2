// What the top-level states put on the screen, drawn by the OpenGL device:
// the game opens on black, a switch uncovers from the brown of the middle
// fader, and the quit ends on black. The frames are read back through an
// invisible grabbing layer and written as PNGs into the build folder's
// test-output/game/app for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cInterface.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/game/app/GameTestSupport.h"
#include "tests/game/app/cCapturingDisplay.h"

namespace
{
constexpr int kWidth = 160;
constexpr int kHeight = 120;
const std::string kPixelFolder = QORRIN_TEST_OUTPUT_DIR "/game/app";

class cGamePixelTest : public cGameTest
{
protected:
    // The centre pixel of the frame, its image kept as name.png.
    uint32_t Centre(const char* name)
    {
        cTestImage image = screen.Grab();
        std::filesystem::create_directories(kPixelFolder);
        image.WritePng(kPixelFolder + "/" + name + ".png");
        return image.GetPixel(kWidth / 2, kHeight / 2);
    }

    cCapturingDisplay screen{kWidth, kHeight};
};

TEST_F(cGamePixelTest, OpensOnBlackUncoversFromBrownAndQuitsOnBlack)
{
    cGame game;
    game.SetDisplay(&screen);
    game.SetTimeSource(&time);
    game.SetWindowStatus(&status);
    game.SetSleepFunction(&RecordSleep);
    game.Start();
    if (screen.capture == nullptr)
    {
        return SkipWithoutOpenGl("no OpenGL device", "game pixel tests");
    }
    // The state machine's faders alone: the menu's white cover holds until its title page
    // fades it, which no page does here.
    game.GetMenu()->SetActive(false);
    Tick(game, 10);
    EXPECT_LE(ColorDistance(Centre("game-start"), 0xFF000000), 2);

    // Past the 2 s from black; a first switch then uncovers from full brown over 0.7 s.
    for (int tick = 0; tick < 210; ++tick)
    {
        Tick(game, 10);
    }
    game.SetState(cGame::kStateWorldRunning);
    Tick(game, 10);
    Tick(game, 10);
    ASSERT_EQ(game.GetState(), cGame::kStateWorldRunning);
    EXPECT_LE(ColorDistance(Centre("game-switch-brown"), 0xFF2F1F00), 2);
    for (int tick = 0; tick < 34; ++tick)
    {
        Tick(game, 10);
    }
    EXPECT_LE(ColorDistance(Centre("game-switch-half"), 0xFF181000), 3);
    for (int tick = 0; tick < 40; ++tick)
    {
        Tick(game, 10);
    }
    EXPECT_LE(ColorDistance(Centre("game-world"), 0xFF000000), 2);

    game.Execute("quit");
    int ticks = 0;
    while (!Tick(game, 10) && ticks < 300)
    {
        ticks++;
    }
    EXPECT_LE(ColorDistance(Centre("game-quit"), 0xFF000000), 2);
}
}  // namespace
