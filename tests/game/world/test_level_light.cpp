// The level's light on the scene: setlight's blend as the world's fog, its
// "Light" entity and the renderer's ambient modulation, the end of a blend on
// the exact target, and the cases that show nothing or jump back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/graphics/cRenderer.h"
#include "game/entities/ceLight.h"
#include "game/world/cLevel.h"
#include "source/base/cMatrix.h"
#include "tests/game/world/LevelWorldTestSupport.h"

namespace
{
// The blend rule the level documents: k = t x 255 truncated, each channel
// (from x (255 - k) + to x k) / 255 rounded.
uint32_t BlendByRule(uint32_t from, uint32_t to, float t)
{
    const uint32_t k = uint32_t(t * 255.0f);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t a = (from >> shift) & 0xFF;
        const uint32_t b = (to >> shift) & 0xFF;
        result |= ((a * (255 - k) + b * k + 127) / 255) << shift;
    }
    return result;
}

class cLevelLightTest : public cLevelWorldTest
{
protected:
    cLevelLightTest()
    {
        AddGates(1, 1);
        StartBattle();
    }

    uint32_t FogColor() { return uint32_t(std::strtoul(world->GetStringProperty("FogColor").GetText(), nullptr, 16)); }
    float FogStart() { return world->GetProperty("FogStart"); }
    static uint32_t Ambient() { return cRenderer::GetRenderer()->GetAmbientModulation(); }

    void Frames(int count, float dt)
    {
        for (int frame = 0; frame < count; frame++)
        {
            Frame(dt);
        }
    }

    static void ExpectRotation(const cMatrix& actual, float x, float y, float z)
    {
        constexpr float kDegrees = 0.01745329238474369f;
        cMatrix expected;
        expected.SetRotation(x * kDegrees, y * kDegrees, z * kDegrees);
        for (int row = 0; row < 3; row++)
        {
            for (int column = 0; column < 3; column++)
            {
                EXPECT_NEAR(actual.m[row * 4 + column], expected.m[row * 4 + column], 1e-5f) << row << ", " << column;
            }
        }
    }
};

TEST_F(cLevelLightTest, HalfWayThroughABlendTheSceneShowsTheMixedLight)
{
    auto* sun = static_cast<ceLight*>(world->SpawnEntity("Light", "LIGHT"));
    ASSERT_NE(sun, nullptr);
    level.Execute("setlight 5 ff5090a0 20202020 ffffffff 1 30 0 180 200");
    Frames(10, 0.25f);
    EXPECT_EQ(level.GetTransitionElapsed(), 2.5f);
    EXPECT_EQ(FogStart(), 100.0f);
    EXPECT_EQ(FogColor(), BlendByRule(0xFF000000, 0xFF5090A0, 0.5f));
    EXPECT_EQ(FogColor(), 0xFF284850u);
    EXPECT_EQ(Ambient(), BlendByRule(0x80808080, 0x20202020, 0.5f));
    // White to white stays white all the way.
    EXPECT_EQ(sun->GetLight().color, 0xFFFFFFFFu);
    EXPECT_EQ(sun->GetLight().intensity, 1.0f);
    ExpectRotation(sun->GetLocalMatrix(), 45.0f, 0.0f, 105.0f);
    EXPECT_EQ(sun->GetPosition().z, -1.0f);
}

// Past its time the blend lands on the target itself, once; after that the
// level no longer writes the scene every frame.
TEST_F(cLevelLightTest, TheBlendEndsExactlyOnTheTargetAndStopsApplying)
{
    auto* sun = static_cast<ceLight*>(world->SpawnEntity("Light", "LIGHT"));
    level.Execute("setlight 2 ff5090a0 20202020 ff8040c0 3 30 10 180 200");
    Frames(8, 0.25f);
    EXPECT_EQ(level.GetTransitionDuration(), 2.0f);
    Frame(0.25f);
    EXPECT_EQ(level.GetTransitionDuration(), 0.0f);
    EXPECT_EQ(level.GetTransitionElapsed(), 0.0f);
    EXPECT_EQ(FogColor(), 0xFF5090A0u);
    EXPECT_EQ(Ambient(), 0x20202020u);
    EXPECT_EQ(sun->GetLight().color, 0xFF8040C0u);
    EXPECT_EQ(sun->GetLight().intensity, 3.0f);
    EXPECT_EQ(FogStart(), 200.0f);
    ExpectRotation(sun->GetLocalMatrix(), 30.0f, 10.0f, 180.0f);
    const cLightSetting& current = level.GetCurrentLight();
    EXPECT_EQ(current.angleZ, 180.0f);
    EXPECT_EQ(current.fogColor, 0xFF5090A0u);

    world->SetFogColor(0xFF112233);
    cRenderer::GetRenderer()->SetAmbientModulation(0x10101010);
    Frames(4, 0.25f);
    EXPECT_EQ(FogColor(), 0xFF112233u);
    EXPECT_EQ(Ambient(), 0x10101010u);
}

// A setlight of time 0 in battle changes the current light but shows it only
// at the next apply: the world's begin or a later blend.
TEST_F(cLevelLightTest, ASetlightOfTimeZeroShowsNothingUntilTheNextApply)
{
    const uint32_t fogBefore = FogColor();
    const uint32_t ambientBefore = Ambient();
    level.Execute("setlight 0 ff5090a0 20202020 ffffffff 1 30 0 180 200");
    Frames(4, 0.25f);
    EXPECT_EQ(FogColor(), fogBefore);
    EXPECT_EQ(Ambient(), ambientBefore);
    EXPECT_EQ(level.GetCurrentLight().fogColor, 0xFF5090A0u);
    level.PlaceStartObjects();
    EXPECT_EQ(FogColor(), 0xFF5090A0u);
    EXPECT_EQ(Ambient(), 0x20202020u);
    EXPECT_EQ(FogStart(), 200.0f);
}

// A new blend starts from the old blend's starting light, not from what is
// on display: the light jumps back.
TEST_F(cLevelLightTest, ASecondSetlightDuringABlendStartsFromTheOldStart)
{
    level.Execute("setlight 4 ff000000 80808080 ffffffff 1 60 0 30 200");
    Frames(8, 0.25f);
    EXPECT_EQ(FogStart(), 100.0f);
    level.Execute("setlight 4 ff000000 80808080 ffffffff 1 60 0 30 400");
    Frame(0.25f);
    // From 0 toward 400 by 1/16.
    EXPECT_EQ(FogStart(), 25.0f);
}

TEST_F(cLevelLightTest, AWorldWithoutALightStillGetsFogAndAmbient)
{
    ASSERT_EQ(world->FindChild("Light"), nullptr);
    level.Execute("setlight 1 ff5090a0 20202020 ff00ff00 1 30 0 180 200");
    Frames(5, 0.25f);
    EXPECT_EQ(FogColor(), 0xFF5090A0u);
    EXPECT_EQ(Ambient(), 0x20202020u);
    EXPECT_EQ(FogStart(), 200.0f);
}

// The light runs in every frame of a world, whatever the HUD shows.
TEST_F(cLevelLightTest, TheBlendRunsOutsideTheBattleState)
{
    Hud()->SetScreen(cGameInterface::kScreenChoice);
    level.Execute("setlight 1 ff5090a0 20202020 ff00ff00 1 30 0 180 200");
    Frames(2, 0.25f);
    EXPECT_EQ(FogStart(), 100.0f);
}
}  // namespace
