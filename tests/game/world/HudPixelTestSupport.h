#pragma once
// Shared by the HUD's pixel tests on the OpenGL device (Mesa's llvmpipe under SDL's offscreen
// driver) at 640 x 480, 2.5 virtual units a pixel: the renderer with an invisible grabbing layer,
// the GUI root over a flat background, a battle level with both hives standing, texture files of
// flat colours by role, and the world torn down again. Without an OpenGL driver the test skips,
// except in CI (CI set), where it must run.
//
//   class cMyPixelTest : public cHudPixelFixture
//   {
//       void SetUp() override { WriteBattleTextures(); fileSystem->Init(); OpenHud("mine"); }
//   };
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "game/entities/ceBugInfo.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestImage.h"

class cHudPixelFixture : public cWorkFolderTest
{
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr float kFrame = 1.0f / 64.0f;
    static constexpr uint32_t kBackground = 0xFF102030;

    void TearDown() override
    {
        if (root != nullptr && world != nullptr)
        {
            root->RemoveWidget(world->GetHUD());
        }
        delete world;
        delete root;
        delete renderer;
        delete fileSystem;
        delete interpreter;
    }

    // The renderer, its grabbing layer and the root over the background; the level a battle.
    // Skips (or fails in CI) without an OpenGL device, which also skips the test's body.
    void OpenHud(const char* name)
    {
        if (!OpenRenderer(renderer, name, kWidth, kHeight))
        {
            return SkipWithoutOpenGl("no OpenGL device", "OpenGL pixel tests");
        }
        capture = AddCaptureLayer(*renderer, captureLayer, kWidth, kHeight);
        ASSERT_NE(capture, nullptr);
        root = QNEW cInterface();
        root->Init();
        root->SetMouseMax(1600, 1200);
        root->GetTopFader()->FadeOut(0.0f);
        root->GetBottomFader()->SetColor(kBackground);
        root->GetBottomFader()->Cover();
        context.level = &level;
        level.SetStringProperty("Type", "battle");
        context.levelType = "battle";
        // Both hives standing, so that the mission rules keep the battle going.
        level.SetProperty("PlayerBaseSize", 10.0f);
        level.SetProperty("Save_CurrentEnemyHP", 10.0f);
        level.SetProperty("DefenseTime", 100.0f);
    }

    void WriteTexture(const std::string& name, uint32_t usedWidth, uint32_t usedHeight, uint32_t argb)
    {
        WriteDataFile("Data/Textures/" + name + ".qtx", QtxBytes(4, 4, usedWidth, usedHeight, argb));
    }
    void WriteDataFile(const std::string& relativePath, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path path(folder / relativePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The battle's frame: counter bar, hive panels, slots and gauges, particles.
    void WriteBattleTextures()
    {
        WriteTexture("GUI/main/maingui_black", 16, 16, 0xFF000000);
        WriteTexture("GUI/Main/maingui_top", 512, 80, 0xFF3050A0);
        WriteTexture("GUI/Main/maingui_top_right", 512, 80, 0xFF3050A0);
        WriteTexture("GUI/Main/maingui_base_small", 348, 128, 0xFF606060);
        WriteTexture("GUI/Main/maingui_base_small_right", 348, 128, 0xFF606060);
        WriteTexture("GUI/Main/maingui_basebar_small", 238, 26, 0xFFFFFFFF);
        WriteTexture("GUI/main/bug_01", 64, 64, 0xFFFFFFFF);
        WriteTexture("GUI/main/maingui_circle", 120, 120, 0xFFFFFFFF);
        WriteTexture("GUI/main/maingui_bar", 90, 28, 0xFF202020);
        WriteTexture("GUI/Gizmos/glow_star_01", 128, 128, 0x00000000);
        WriteTexture("Particles/nectar_01", 64, 64, 0xFFFFFF00);
        WriteTexture("Particles/essence_01", 64, 64, 0xFF00FFFF);
    }

    // The application offers the type (its card file written) and profile slot 0 unlocked it.
    void OfferCard(const std::string& type, const std::string& script)
    {
        WriteDataFile("Data/Scripts/BugInfos/" + type + ".qsc", std::vector<uint8_t>(script.begin(), script.end()));
        auto* card = QNEW ceBugInfo();
        card->SetName(type.c_str());
        context.bugInfos.Add(card);
        auto* entry = QNEW cSearchable();
        entry->SetName(type.c_str());
        context.unlocked[0].Add(entry);
    }
    // A set-up world begun with its HUD shown under the root.
    cGameInterface* BeginWorld()
    {
        world = QNEW cGameWorld();
        world->Setup();
        cGameInterface* hud = world->GetHUD();
        root->AddWidget(hud);
        world->Clear();
        world->Begin();
        hud->SetHidden(false);
        return hud;
    }
    // Frames until the HUD shows that screen, for twelve seconds at most.
    void RunUntilScreen(const cGameInterface* hud, int32_t screenState)
    {
        for (int frame = 0; frame < 64 * 12 && hud->GetScreenState() != screenState; ++frame)
        {
            root->Update(kFrame);
        }
    }

    cLogCapture log;
    cFakeTimeSource time;
    cQorrin application;  // for its time source
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem* fileSystem = QNEW cFileSystem();
    cRenderer* renderer = nullptr;
    cInterface* root = nullptr;
    cTexture* capture = nullptr;
    cLayer captureLayer;
    cFakeGameContext context;
    cLevel level;
    cGameWorld* world = nullptr;
};

inline uint32_t Channel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFFu;
}

// Pixel centres of virtual points: 2.5 virtual units a pixel.
inline uint32_t At(const cTestImage& image, float virtualX, float virtualY)
{
    return image.GetPixel(uint32_t(virtualX / 2.5f), uint32_t(virtualY / 2.5f));
}
