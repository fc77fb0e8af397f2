// What the resource manager makes at start-up: the fifteen "SYSTEM/" materials with their
// states, the water material's reflection stage, and the three brand logos.
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "tests/engine/graphics/ResourceFixture.h"
#include "tests/support/cTestImage.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

class BuiltinMaterialTest : public cResourceTest
{
protected:
    // A display reset: the next resource manager starts up with what the folder holds now.
    void Restart()
    {
        // The device goes before the log is emptied, so lines written while it is torn down are
        // dropped and the log holds just what the new start-up wrote.
        display.Renderer().ReleaseDevice();
        log.Clear();
        display.Renderer().CreateDevice("Mandibo", 640, 480, true);
    }
};

// One row of the table below. Of stage 0 only the colour operation is expected here; the other
// stages are compared with an untouched stage in the test itself.
struct Expected
{
    const char* name;
    RenderStateBlock states;
    MaterialColors colors;
    uint32_t stage0ColorOp;
    bool twoSided;
    bool excluded;
};

// Parameters follow the order of the table's columns, and as they share one type a swapped pair
// compiles without a word. Fields not named here keep RenderStateBlock's defaults, so a row
// expects those too, as far as == compares them.
RenderStateBlock States(uint32_t lighting, uint32_t zEnable, uint32_t zWrite, uint32_t alphaBlend, uint32_t destBlend,
                        uint32_t alphaRef, uint32_t textureFactor = 0xFFFFFFFF)
{
    RenderStateBlock states;
    states.lighting = lighting;
    states.zEnable = zEnable;
    states.zWrite = zWrite;
    states.alphaBlend = alphaBlend;
    states.destBlend = destBlend;
    states.alphaRef = alphaRef;
    states.textureFactor = textureFactor;
    return states;
}

MaterialColors Colors(uint32_t diffuse, uint32_t ambient, uint32_t emissive, float power)
{
    MaterialColors colors;
    colors.diffuse = diffuse;
    colors.ambient = ambient;
    colors.emissive = emissive;
    colors.specular = 0;
    colors.power = power;
    return colors;
}

const uint32_t kInv = kBlendInvSrcAlpha;
const uint32_t kMod = kTopModulate;
const uint32_t kMod2 = kTopModulate2x;
const MaterialColors kDefaultColors = Colors(0xFF808080, 0xFF404040, 0, 100.0f);
const MaterialColors kBright = Colors(0xFFFFFFFF, 0xFF404040, 0, 50.0f);
// Same as kBright but for a faint glow: emissive 0xFF040100 is red 4, green 1, blue 0 out of 255.
const MaterialColors kBrightRed = Colors(0xFFFFFFFF, 0xFF404040, 0xFF040100, 50.0f);

// Rules the rows share: an unlit material modulates, a lighted one modulates at 2x; unlit blended
// ones leave depth unwritten, while lighted blended ones write it and take alpha reference 64.
// Water is the exception, with no depth write, reference 1 and its own texture factor. A new
// material needs a row here as well as a higher count in the test.
const Expected kBuiltins[] = {
    {"SYSTEM/default", States(0, 1, 1, 0, kInv, 1), kDefaultColors, kMod, false, false},
    {"SYSTEM/blended", States(0, 1, 0, 1, kInv, 1), kDefaultColors, kMod, false, false},
    {"SYSTEM/blendedgui", States(0, 1, 0, 1, kInv, 1), kDefaultColors, kMod, false, true},
    {"SYSTEM/xblended", States(0, 1, 0, 1, kInv, 1), kDefaultColors, kMod, false, false},
    {"SYSTEM/zblended", States(0, 0, 0, 1, kInv, 1), kDefaultColors, kMod, false, false},
    {"SYSTEM/zbackplate", States(0, 0, 0, 1, kInv, 1), kDefaultColors, kMod, false, false},
    {"SYSTEM/zadditive", States(0, 1, 0, 1, kBlendOne, 1), kDefaultColors, kMod, true, false},
    {"SYSTEM/lighted", States(1, 1, 1, 0, kInv, 1), Colors(0xFF121212, 0xFF303030, 0, 100.0f), kMod2, false, false},
    {"SYSTEM/lightedbright", States(1, 1, 1, 0, kInv, 1), kBright, kMod2, false, false},
    {"SYSTEM/lightedbright_red", States(1, 1, 1, 0, kInv, 1), kBrightRed, kMod2, false, false},
    {"SYSTEM/blendedlighted", States(1, 1, 1, 1, kInv, 64), Colors(0xFFFFFFFF, 0xFF404040, 0, 100.0f), kMod2, true,
     false},
    {"SYSTEM/blendedlightedbright", States(1, 1, 1, 1, kInv, 64), kBright, kMod2, true, false},
    {"SYSTEM/blendedlightedbrightwater", States(1, 1, 0, 1, kInv, 1, 0xC0FFFFFF), kBright, kMod2, true, false},
    {"SYSTEM/blendedlightedbright_red", States(1, 1, 1, 1, kInv, 64), kBrightRed, kMod2, true, false},
    {"SYSTEM/blendedlightedambient", States(1, 1, 1, 1, kInv, 64), Colors(0xFF020202, 0xFF909090, 0, 100.0f), kMod2,
     true, false},
};

TEST_F(BuiltinMaterialTest, StartUpMakesTheFifteenMaterialsWithTheirStates)
{
    ASSERT_TRUE(Manager().IsInitialized());
    EXPECT_EQ(Manager().GetMaterials().GetCount(), 15);
    // Drawn by name: the world texts' plates before the world texts.
    const cSearchableList& materials = Manager().GetMaterials();
    EXPECT_LT(materials.FindIndex("SYSTEM/zbackplate"), materials.FindIndex("SYSTEM/zblended"));
    for (const Expected& expected : kBuiltins)
    {
        cMaterial* material = Manager().GetMaterial(expected.name, false);
        ASSERT_NE(material, nullptr) << expected.name;
        EXPECT_TRUE(material->IsManaged()) << expected.name;
        // Looking a material up does not count as holding it, and nothing else uses it yet.
        EXPECT_EQ(material->GetHolderCount(), 0) << expected.name;
        EXPECT_EQ(material->GetParent(), &Manager()) << expected.name;
        EXPECT_TRUE(material->GetRenderStates() == expected.states) << expected.name;
        EXPECT_TRUE(material->GetColors() == expected.colors) << expected.name;
        EXPECT_EQ(material->GetStage(0).colorOp, expected.stage0ColorOp) << expected.name;
        EXPECT_EQ(material->IsTwoSided(), expected.twoSided) << expected.name;
        EXPECT_EQ(material->IsExcludedFromMaterialOrder(), expected.excluded) << expected.name;
        for (int stage = 1; stage < cMaterial::kStageCount; ++stage)
        {
            // Stage 1 of the water material carries the reflection and has its own test below.
            if (std::string(expected.name) == "SYSTEM/blendedlightedbrightwater" && stage == 1)
            {
                continue;
            }
            EXPECT_TRUE(material->GetStage(stage) == cMaterialStage{}) << expected.name << " stage " << stage;
            EXPECT_EQ(material->GetStageTexture(stage), nullptr) << expected.name << " stage " << stage;
        }
    }
    // A second start-up adds nothing.
    log.Clear();
    // Start-up logs its three logo lines and "Initialized.", so a log still empty after this call
    // shows that this work was not repeated.
    Manager().Initialize();
    EXPECT_EQ(Manager().GetMaterials().GetCount(), 15);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(BuiltinMaterialTest, WaterReflectsASphereMappedTextureOnStageOne)
{
    cMaterial* water = Manager().GetMaterial("SYSTEM/blendedlightedbrightwater", false);
    ASSERT_NE(water, nullptr);
    cTexture* reflection = Manager().GetTexture("water_reflection_01", false);
    ASSERT_NE(reflection, nullptr);
    EXPECT_TRUE(reflection->IsManaged());
    EXPECT_EQ(water->GetStageTexture(1), reflection);
    // The link is kept on both sides: the stage points at the texture, and the texture lists the
    // material and stage that use it. This hold is what carries the texture through a purge.
    ASSERT_EQ(reflection->GetStageHolders().GetCount(), 1);
    EXPECT_EQ(reflection->GetStageHolders()[0].material, water);
    EXPECT_EQ(reflection->GetStageHolders()[0].stage, 1);
    const cMaterialStage& stage = water->GetStage(1);
    // This operation mixes by the texture factor's alpha: argument 1 x alpha + argument 2 x (1 -
    // alpha). Water's factor 0xC0FFFFFF has alpha 192 / 255, about 0.75, so three quarters of the
    // current colour remain and a quarter comes from the reflection.
    EXPECT_EQ(stage.colorOp, uint32_t(kTopBlendFactorAlpha));
    EXPECT_EQ(stage.colorArg1, uint32_t(kTaCurrent));
    EXPECT_EQ(stage.colorArg2, uint32_t(kTaTexture));
    // Alpha passes through from stage 0, so the reflection image cannot change how transparent the
    // water is.
    EXPECT_EQ(stage.alphaOp, uint32_t(kTopSelectArg1));
    EXPECT_EQ(stage.alphaArg1, uint32_t(kTaCurrent));
    // The device works out sphere-map coordinates itself, so the mesh needs no second set.
    EXPECT_EQ(stage.texCoordIndex, uint32_t(kTciSphereMap));
}

TEST_F(BuiltinMaterialTest, MissingReflectionFileStillLeavesATextureOnTheStage)
{
    Restart();
    std::vector<cLoggedLine> lines = log.Lines();
    // Without this flag the loop would pass just as well when nothing about the texture was
    // logged.
    bool reported = false;
    for (const cLoggedLine& line : lines)
    {
        if (line.name == "water_reflection_01")
        {
            EXPECT_EQ(line.text, "Texture cannot be prepared for rendering.");
            EXPECT_EQ(line.tag, "TEXTURE");
            reported = true;
        }
    }
    EXPECT_TRUE(reported);
    cTexture* reflection = Manager().GetTexture("water_reflection_01", false);
    ASSERT_NE(reflection, nullptr);
    EXPECT_EQ(reflection->GetD3DTexture(), nullptr);
    EXPECT_EQ(Manager().GetMaterial("SYSTEM/blendedlightedbrightwater", false)->GetStageTexture(1), reflection);

    // With the file, the texture is made at once.
    ::mkdir((folder / "Data/Textures").c_str(), 0755);
    WriteFile("Data/Textures/water_reflection_01.qtx", QtxBytes(2, 2, 2, 2, std::vector<uint8_t>(16, 200)));
    Restart();
    // Looked up again: the pointer from before belongs to the earlier start-up.
    reflection = Manager().GetTexture("water_reflection_01", false);
    ASSERT_NE(reflection->GetD3DTexture(), nullptr);
    EXPECT_EQ(reflection->GetUsage(), kTextureMipmapped);
    EXPECT_EQ(reflection->GetWidth(), 2u);
}

TEST_F(BuiltinMaterialTest, WithoutImagesNoLogoIsRegistered)
{
    Restart();
    // An attempt is logged whether or not its file exists, so the three lines appear although
    // there is no image.
    EXPECT_EQ(ManagerLines(),
              (Lines{"Loading brand logo 1.", "Loading brand logo 2.", "Loading brand logo 3.", "Initialized."}));
    for (const char* name : {"brandlogo1", "brandlogo2", "brandlogo3"})
    {
        EXPECT_EQ(Manager().GetTexture(name, false), nullptr) << name;
    }
}

TEST_F(BuiltinMaterialTest, LogosAreRegisteredOnlyAndGoWithTheFirstPurge)
{
    ::mkdir((folder / "screenbranding").c_str(), 0755);
    cTestImage image(16, 8);
    ASSERT_TRUE(image.WritePng(folder / "screenbranding/loading.jpg"));  // the decoder reads the content
    // The second logo gets no file, to show that a gap does not stop the third.
    ASSERT_TRUE(image.WritePng(folder / "screenbranding/loading3.jpg"));
    Restart();
    EXPECT_EQ(ManagerLines(),
              (Lines{"Loading brand logo 1.", "Loading brand logo 2.", "Loading brand logo 3.", "Initialized."}));
    cTexture* first = Manager().GetTexture("brandlogo1", false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Manager().GetTexture("brandlogo2", false), nullptr);
    ASSERT_NE(Manager().GetTexture("brandlogo3", false), nullptr);
    // The picture sits in a larger texture: 1024 is the texture's width, 16 the part the image
    // fills.
    EXPECT_EQ(first->GetWidth(), 1024u);
    EXPECT_EQ(first->GetUsedWidth(), 16u);
    EXPECT_EQ(first->GetUsage(), kTextureMipmapped);
    EXPECT_FALSE(first->IsManaged());
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(Manager().FindChild("brandlogo1"), nullptr);

    // The logos have no holder and are not managed, so both go; first must not be used after this
    // line.
    Manager().PurgeUnused();
    EXPECT_EQ(Manager().GetTexture("brandlogo1", false), nullptr);
    EXPECT_EQ(Manager().GetTexture("brandlogo3", false), nullptr);
    EXPECT_NE(Manager().GetTexture("water_reflection_01", false), nullptr);  // held by the water stage
    // The materials have no holders either, yet stay, being managed.
    EXPECT_EQ(Manager().GetMaterials().GetCount(), 15);
}
}  // namespace
