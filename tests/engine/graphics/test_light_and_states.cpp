// The light record's operations and the draw-state records' defaults and comparisons.
#include "engine/graphics/RenderStates.h"
#include "engine/graphics/cLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// Flips the low bit of the n-th 32-bit field of a record whose leading fields are 32-bit values.
template <typename Record> void FlipField(Record& record, int field)
{
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(&record) + field * 4, 4);
    value ^= 1;
    std::memcpy(reinterpret_cast<char*>(&record) + field * 4, &value, 4);
}

TEST(LightTest, ANewLightIsOff)
{
    cLight light;
    EXPECT_EQ(light.type, cLight::kNone);
    EXPECT_FLOAT_EQ(light.GetIntensity(cVector{}, cVector{0.0f, 0.0f, 1.0f}), 1.0f) << "only directional lights shade";
}

TEST(LightTest, DirectionalLightsStoreANormalisedDirection)
{
    struct Case
    {
        cVector given, stored;
    };
    const Case cases[] = {{{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}},
                          {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
                          {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}};
    for (const Case& c : cases)
    {
        cLight light;
        light.SetDirectional(c.given, 0xFF102030, 0.75f);
        EXPECT_EQ(light.type, cLight::kDirectional);
        EXPECT_NEAR(light.direction.x, c.stored.x, 1e-6f);
        EXPECT_NEAR(light.direction.y, c.stored.y, 1e-6f);
        EXPECT_NEAR(light.direction.z, c.stored.z, 1e-6f);
        EXPECT_EQ(light.color, 0xFF102030u);
        EXPECT_FLOAT_EQ(light.intensity, 0.75f);
    }
}

TEST(LightTest, IntensityOfADirectionalLightNeverGoesNegative)
{
    struct Case
    {
        const char* name;
        cVector normal;
        float intensity;
    };
    const float half = std::sqrt(0.5f);
    const Case cases[] = {{"along the light", {0.0f, 0.0f, 1.0f}, 2.0f},
                          {"at 45 degrees", {0.0f, half, half}, 2.0f * half},
                          {"across", {1.0f, 0.0f, 0.0f}, 0.0f},
                          {"facing away", {0.0f, 0.0f, -1.0f}, 0.0f}};
    cLight light;
    light.SetDirectional(cVector{0.0f, 0.0f, 1.0f}, 0xFFFFFFFF, 2.0f);
    for (const Case& c : cases)
    {
        EXPECT_NEAR(light.GetIntensity(cVector{}, c.normal), c.intensity, 1e-6f) << c.name;
    }
}

TEST(LightTest, PointLightsKeepTheirValues)
{
    cLight light;
    light.SetPoint(cVector{1.0f, 2.0f, 3.0f}, 0.5f, 40.0f, 0xFFFF8000);
    EXPECT_EQ(light.type, cLight::kPoint);
    EXPECT_EQ(light.position, (cVector{1.0f, 2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(light.intensity, 0.5f);
    EXPECT_FLOAT_EQ(light.range, 40.0f);
    EXPECT_EQ(light.color, 0xFFFF8000u);
    EXPECT_FLOAT_EQ(light.GetIntensity(cVector{}, cVector{0.0f, 0.0f, -1.0f}), 1.0f);
}

TEST(RenderStatesTest, DefaultsAreThoseEveryMaterialAndLayerStartFrom)
{
    RenderStateBlock block;
    EXPECT_EQ(block.lighting, 0u);
    EXPECT_EQ(block.zEnable, 1u);
    EXPECT_EQ(block.zWrite, 1u);
    EXPECT_EQ(block.alphaBlend, 0u);
    EXPECT_EQ(block.srcBlend, uint32_t(kBlendSrcAlpha));
    EXPECT_EQ(block.destBlend, uint32_t(kBlendInvSrcAlpha));
    EXPECT_EQ(block.alphaFunc, uint32_t(kCmpGreaterEqual));
    EXPECT_EQ(block.alphaRef, 1u);
    EXPECT_EQ(block.alphaTest, 1u);
    EXPECT_EQ(block.magFilter, uint32_t(kTexfLinear));
    EXPECT_EQ(block.minFilter, uint32_t(kTexfLinear));
    EXPECT_EQ(block.mipFilter, uint32_t(kTexfLinear));
    EXPECT_EQ(block.textureFactor, 0xFFFFFFFFu);

    cMaterialStage stage;
    EXPECT_EQ(stage.colorOp, uint32_t(kTopModulate));
    EXPECT_EQ(stage.colorArg1, uint32_t(kTaDiffuse));
    EXPECT_EQ(stage.colorArg2, uint32_t(kTaTexture));
    EXPECT_EQ(stage.alphaOp, uint32_t(kTopModulate));
    EXPECT_EQ(stage.texCoordIndex, 0u);
    EXPECT_EQ(stage.textureTransformFlags, 0u);
    EXPECT_TRUE(stage.textureMatrix.m[0] == 1.0f && stage.textureMatrix.m[15] == 1.0f && stage.textureMatrix.m[1] == 0.0f);
}

TEST(RenderStatesTest, EveryFieldTakesPartInTheComparison)
{
    for (int field = 0; field < 13; ++field)
    {
        RenderStateBlock a, b;
        FlipField(b, field);
        EXPECT_FALSE(a == b) << "field " << field;
    }
    for (int field = 0; field < 8 + 16; ++field)
    {
        cMaterialStage a, b;
        if (field < 8)
        {
            FlipField(b, field);
        }
        else
        {
            b.textureMatrix.m[field - 8] += 0.5f;
        }
        EXPECT_FALSE(a == b) << "field " << field;
    }
    MaterialColors colors{1, 2, 3, 4, 5.0f};
    for (int field = 0; field < 5; ++field)
    {
        MaterialColors other = colors;
        if (field < 4)
        {
            FlipField(other, field);
        }
        else
        {
            other.power = 5.5f;
        }
        EXPECT_FALSE(colors == other) << "field " << field;
        EXPECT_TRUE(colors == colors);
    }
}

TEST(RenderStatesTest, ATextureMatrixComparesByItsBits)
{
    // The cache must send a change of sign even where the values compare equal.
    cMaterialStage a, b;
    b.textureMatrix.m[1] = -0.0f;
    EXPECT_FALSE(a == b);
}

}  // namespace
