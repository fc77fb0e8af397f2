// Light entities: the flash fades a point light linearly with the real time and then turns it
// off, a pause keeps its brightness, and a directional light follows its body's turn.
#include <gtest/gtest.h>

#include <cmath>

#include "game/entities/ceLight.h"
#include "tests/game/entities/EntityTestSupport.h"
#include "tests/support/cFixedStepDriver.h"

namespace
{
class cLightTest : public cEntityTest
{
};

TEST_F(cLightTest, ANewLightShinesWhiteStraightDownFromAboveTheGround)
{
    ceLight light;
    EXPECT_EQ(light.GetTag(), "LIGHT");
    ExpectNear(light.GetPosition(), {0.0f, 0.0f, -1.0f});
    EXPECT_EQ(light.GetLight().type, cLight::kDirectional);
    ExpectNear(light.GetLight().direction, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(light.GetLight().color, 0xFFFFFFFFu);
    EXPECT_EQ(light.GetLight().intensity, 1.0f);
    cBody* spawned = light.Spawn("ExplosionLight");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetName(), "ExplosionLight");
    EXPECT_EQ(spawned->GetTag(), "LIGHT");
    delete spawned;
}

TEST_F(cLightTest, AFlashFadesLinearlyAndGoesOffAtItsEnd)
{
    ceLight light;
    light.SetPositionXYZ(10.0f, 20.0f, -5.0f);
    light.Flash(0xFFFF8040, 4.0f, 80.0f, 0.3f);
    EXPECT_EQ(light.GetLight().type, cLight::kPoint);
    ExpectNear(light.GetLight().position, {10.0f, 20.0f, -5.0f});
    EXPECT_EQ(light.GetLight().intensity, 4.0f);
    EXPECT_EQ(light.GetLight().range, 80.0f);
    EXPECT_EQ(light.GetLight().color, 0xFFFF8040u);

    // The flash follows the body while it fades.
    light.SetPositionXYZ(30.0f, 20.0f, -5.0f);
    light.Update(0.01f, 0.15f);
    EXPECT_EQ(light.GetLight().type, cLight::kPoint);
    EXPECT_NEAR(light.GetLight().intensity, 2.0f, 1e-5f);
    EXPECT_NEAR(light.GetLight().range, 40.0f, 1e-4f);
    ExpectNear(light.GetLight().position, {30.0f, 20.0f, -5.0f});

    light.Update(0.01f, 0.15f);
    EXPECT_EQ(light.GetLight().type, cLight::kNone);
    EXPECT_EQ(light.GetFlashTimeLeft(), 0.0f);
    // Off stays off, whatever the time does.
    light.Update(0.01f, 1.0f);
    EXPECT_EQ(light.GetLight().type, cLight::kNone);
}

TEST_F(cLightTest, ASecondFlashRestartsTheFadeWithItsOwnValues)
{
    ceLight light;
    light.Flash(0xFFFFFFFF, 4.0f, 80.0f, 0.3f);
    light.Update(0.01f, 0.2f);
    light.Flash(0xFF00FF00, 3.0f, 50.0f, 0.4f);
    light.Update(0.01f, 0.1f);
    EXPECT_EQ(light.GetLight().type, cLight::kPoint);
    EXPECT_NEAR(light.GetLight().intensity, 3.0f * 0.75f, 1e-5f);
    EXPECT_NEAR(light.GetLight().range, 50.0f * 0.75f, 1e-4f);
    EXPECT_EQ(light.GetLight().color, 0xFF00FF00u);
}

TEST_F(cLightTest, APausedWorldKeepsAFlashAtItsBrightness)
{
    ceLight light;
    cFixedStepDriver driver;
    light.Flash(0xFFFFFFFF, 4.0f, 80.0f, 0.3f);
    driver.Frame(light, 0.1f);
    float before = light.GetLight().intensity;
    EXPECT_NEAR(before, 4.0f * 2.0f / 3.0f, 1e-5f);
    for (int i = 0; i < 100; i++)
    {
        driver.Frame(light, 0.1f, true);
    }
    EXPECT_EQ(light.GetLight().intensity, before);
    EXPECT_EQ(light.GetLight().type, cLight::kPoint);
}

TEST_F(cLightTest, AFlashedSunEndsOffAndAZeroLengthFlashStaysOn)
{
    ceLight sun;
    sun.Flash(0xFFFFFFFF, 4.0f, 80.0f, 0.3f);
    sun.Update(0.01f, 0.5f);
    EXPECT_EQ(sun.GetLight().type, cLight::kNone);

    // Callers flash for 0.3 s and more; a zero duration never runs down and leaves the light on.
    ceLight flash;
    flash.Flash(0xFFFFFFFF, 3.0f, 50.0f, 0.0f);
    flash.Update(0.01f, 1.0f);
    EXPECT_EQ(flash.GetLight().type, cLight::kPoint);
    EXPECT_EQ(flash.GetLight().intensity, 3.0f);
}

TEST_F(cLightTest, ADirectionalLightTakesItsBodysYAxisAtItsNextUpdate)
{
    ceLight sun;
    sun.SetDirection({3.0f, 4.0f, 0.0f});
    // Not before the update.
    ExpectNear(sun.GetLight().direction, {0.0f, 0.0f, 1.0f});
    sun.Update(0.0f, 0.0f);
    ExpectNear(sun.GetLight().direction, {0.6f, 0.8f, 0.0f});
    // A body axis of zero length leaves the direction as it is rather than NaN.
    sun.GetLocalMatrix().SetRow(1, {0.0f, 0.0f, 0.0f});
    sun.Update(0.0f, 0.0f);
    EXPECT_FALSE(std::isnan(sun.GetLight().direction.x));
}
}  // namespace
