// Materials: their defaults and names, their two script commands, stage textures with the
// stage-holder records they leave on the textures, local textures, what a purge spares for
// the layers that render into them, and the per-frame upload.
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cTexture.h"
#include "tests/engine/graphics/ResourceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

class MaterialTest : public cResourceTest
{
protected:
    cTexture* MakeTexture(const char* name, uint32_t size = 4)
    {
        return Manager().CreateTexture(name, int(size), int(size), kTextureFormatArgb32, kTextureNormal, false);
    }
    static std::vector<int> StagesHeldBy(cTexture* texture, cMaterial* material)
    {
        std::vector<int> stages;
        for (const TextureStageHolder& holder : texture->GetStageHolders())
        {
            if (holder.material == material)
            {
                stages.push_back(holder.stage);
            }
        }
        return stages;
    }
};

TEST_F(MaterialTest, NewMaterialHasTheDefaults)
{
    cMaterial material;
    EXPECT_EQ(std::string(material.GetTag().GetText()), "MATERIAL");
    const RenderStateBlock& states = material.GetRenderStates();
    EXPECT_EQ(states.lighting, 0u);
    EXPECT_EQ(states.zEnable, 1u);
    EXPECT_EQ(states.zWrite, 1u);
    EXPECT_EQ(states.alphaBlend, 0u);
    EXPECT_EQ(states.srcBlend, 5u);
    EXPECT_EQ(states.destBlend, 6u);
    EXPECT_EQ(states.alphaFunc, 7u);
    EXPECT_EQ(states.alphaRef, 1u);
    EXPECT_EQ(states.alphaTest, 1u);
    EXPECT_EQ(states.magFilter, 2u);
    EXPECT_EQ(states.minFilter, 2u);
    EXPECT_EQ(states.mipFilter, 2u);
    EXPECT_EQ(states.textureFactor, 0xFFFFFFFFu);
    const MaterialColors& colors = material.GetColors();
    EXPECT_EQ(colors.diffuse, 0xFF808080u);
    EXPECT_EQ(colors.ambient, 0xFF404040u);
    EXPECT_EQ(colors.emissive, 0u);
    EXPECT_EQ(colors.specular, 0u);
    EXPECT_EQ(colors.power, 100.0f);
    for (int stage = 0; stage < cMaterial::kStageCount; ++stage)
    {
        const cMaterialStage& record = material.GetStage(stage);
        EXPECT_EQ(record.colorOp, uint32_t(kTopModulate));
        EXPECT_EQ(record.colorArg1, uint32_t(kTaDiffuse));
        EXPECT_EQ(record.colorArg2, uint32_t(kTaTexture));
        EXPECT_EQ(record.alphaOp, uint32_t(kTopModulate));
        EXPECT_EQ(record.texCoordIndex, 0u);
        EXPECT_EQ(record.textureTransformFlags, 0u);
        EXPECT_EQ(std::memcmp(record.textureMatrix.m, cMatrix().m, sizeof(cMatrix().m)), 0);
        EXPECT_EQ(material.GetStageTexture(stage), nullptr);
    }
    EXPECT_FALSE(material.IsTwoSided());
    EXPECT_FALSE(material.IsManaged());
    EXPECT_FALSE(material.IsExcludedFromMaterialOrder());
}

TEST_F(MaterialTest, MaterialsAreNumberedInTheOrderTheyAreMade)
{
    cMaterial first;
    cMaterial second;
    std::string firstName = first.GetName().GetText();
    ASSERT_EQ(firstName.rfind("mat", 0), 0u);
    int number = std::stoi(firstName.substr(3));
    EXPECT_EQ(std::string(second.GetName().GetText()), "mat" + std::to_string(number + 1));
    first.SetName("renamed");
    cMaterial third;
    EXPECT_EQ(std::string(third.GetName().GetText()), "mat" + std::to_string(number + 2));
}

TEST_F(MaterialTest, StageTextureIsPreparedAndRecorded)
{
    cMaterial* material = Manager().CreateMaterial("m");
    cTexture* first = MakeTexture("first");
    cTexture* second = MakeTexture("second");
    material->SetStageTexture(2, first);
    EXPECT_NE(first->GetD3DTexture(), nullptr);
    EXPECT_EQ(material->GetStageTexture(2), first);
    EXPECT_EQ(StagesHeldBy(first, material), (std::vector<int>{2}));

    material->SetStageTexture(3, first);
    EXPECT_EQ(StagesHeldBy(first, material), (std::vector<int>{2, 3}));
    // Replacing a stage's texture takes the old one's record of that stage away.
    material->SetStageTexture(2, second);
    EXPECT_EQ(StagesHeldBy(first, material), (std::vector<int>{3}));
    EXPECT_EQ(StagesHeldBy(second, material), (std::vector<int>{2}));

    material->ClearStage(3);
    EXPECT_EQ(material->GetStageTexture(3), nullptr);
    EXPECT_TRUE(StagesHeldBy(first, material).empty());

    // Out of range changes nothing.
    material->SetStageTexture(8, first);
    material->SetStageTexture(-1, first);
    EXPECT_TRUE(StagesHeldBy(first, material).empty());
    EXPECT_EQ(material->GetStageTexture(8), nullptr);
}

TEST_F(MaterialTest, DestroyedMaterialLeavesNoRecordOnItsTextures)
{
    cMaterial* material = Manager().CreateMaterial("m");
    cTexture* texture = MakeTexture("shared");
    material->SetStageTexture(0, texture);
    material->SetStageTexture(5, texture);
    ASSERT_TRUE(Manager().DestroyMaterial(material, false));
    EXPECT_EQ(texture->GetStageHolders().GetCount(), 0);
    // A plain material, never registered, cleans up the same way.
    {
        cMaterial local;
        local.SetStageTexture(1, texture);
        EXPECT_EQ(texture->GetStageHolders().GetCount(), 1);
    }
    EXPECT_EQ(texture->GetStageHolders().GetCount(), 0);
}

TEST_F(MaterialTest, ScriptCommandsTakeWholeStagesAndRefuseOthers)
{
    cMaterial* material = Manager().CreateMaterial("cmd");
    cTexture* local = material->CreateLocalTexture("input", kTextureNormal);
    ASSERT_NE(local, nullptr);
    log.Clear();

    struct Case
    {
        const char* line;
        int stageWithTexture;  // -1: none
        size_t messages;
    };
    const Case cases[] = {
        {"AssignLocalToStage null 0", -1, 0},  // no local texture "null"
        {"AssignLocalToStage input 8", -1, 1},
        {"AssignLocalToStage input -1", -1, 1},
        {"AssignLocalToStage input 2.9", 2, 0},  // truncated
        {"ClearStage 9", 2, 1},
        {"ClearStage -3", 2, 1},
        {"ClearStage 2.5", -1, 0},
        {"AssignLocalToStage input 1e20", -1, 1},
        {"AssignLocalToStage input -0.9", 0, 0},  // towards zero
        {"ClearStage -1e20", 0, 1},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        interpreter->Execute(material, c.line);
        for (int stage = 0; stage < cMaterial::kStageCount; ++stage)
        {
            EXPECT_EQ(material->GetStageTexture(stage), stage == c.stageWithTexture ? local : nullptr)
                << c.line << " stage " << stage;
        }
        EXPECT_EQ(TextsOf("MATERIAL").size(), c.messages) << c.line;
    }
    log.Clear();
    interpreter->Execute(material, "ClearStage 12");
    EXPECT_EQ(TextsOf("MATERIAL"), (Lines{"Cannot clear stage 12. Invalid stage."}));
    log.Clear();
    interpreter->Execute(material, "AssignLocalToStage input 8");
    EXPECT_EQ(TextsOf("MATERIAL"), (Lines{"Cannot assign local texture 'input'. Invalid stage 8."}));
}

TEST_F(MaterialTest, LocalTexturesAreNamedAfterTheMaterialAndGoWithIt)
{
    cMaterial* material = Manager().CreateMaterial("GAME/Blur");
    cTexture* target = material->CreateLocalTexture("rt", kTextureRenderTarget);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(std::string(target->GetName().GetText()), "GAME/Blur/rt");
    EXPECT_EQ(target->GetWidth(), 128u);
    EXPECT_EQ(target->GetHeight(), 128u);
    EXPECT_EQ(target->GetFormat(), kTextureFormatArgb32);
    EXPECT_EQ(target->GetUsage(), kTextureRenderTarget);
    EXPECT_FALSE(target->HasChannelData());
    EXPECT_FALSE(target->IsManaged());
    EXPECT_EQ(StagesHeldBy(target, material), (std::vector<int>{-1}));
    EXPECT_EQ(Manager().GetTexture("GAME/Blur/rt", false), target);
    EXPECT_EQ(material->FindLocalTexture("rt"), target);
    EXPECT_EQ(material->FindLocalTexture("missing"), nullptr);

    cTexture* input = material->CreateLocalTexture("input", kTextureNormal);
    material->AssignLocalToStage("input", 0);
    EXPECT_EQ(material->GetStageTexture(0), input);
    // The purge spares a held material and what it holds.
    {
        cModel model;
        model.SetSubsetMaterial(0, material);
        Manager().PurgeUnused();
        EXPECT_EQ(Manager().GetMaterial("GAME/Blur", false), material);
        EXPECT_EQ(Manager().GetTexture("GAME/Blur/input", false), input);
    }

    // Destroying a local texture behind the material's back takes it off the stage.
    Manager().DestroyTexture("GAME/Blur/input");
    EXPECT_EQ(material->GetStageTexture(0), nullptr);
    EXPECT_EQ(material->GetLocalTextures().GetCount(), 1);

    Manager().DestroyMaterial(material, true);
    EXPECT_EQ(Manager().GetTexture("GAME/Blur/rt", false), nullptr);
}

TEST_F(MaterialTest, APurgeSparesWhatALayerRendersIntoAndTheMaterialThatMadeItUntilTheLayerLetsGo)
{
    cTexture* loose = Manager().CreateTexture("loose_rt", 8, 8, kTextureFormatArgb32, kTextureRenderTarget, false);
    cMaterial* screen = Manager().CreateMaterial("GAME/Screen");
    cTexture* local = screen->CreateLocalTexture("rt", kTextureRenderTarget);
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(local, nullptr);
    cLayer first;
    cLayer second;
    first.SetRenderTarget(loose);
    second.SetRenderTarget(local);
    cRenderer& renderer = display.Renderer();
    renderer.AddLayer(&first);
    renderer.AddLayer(&second);
    Manager().PurgeUnused();
    EXPECT_EQ(Manager().GetTexture("loose_rt", false), loose);
    EXPECT_EQ(Manager().GetMaterial("GAME/Screen", false), screen);
    EXPECT_EQ(Manager().GetTexture("GAME/Screen/rt", false), local);

    first.SetRenderTarget(nullptr);
    second.SetRenderTarget(nullptr);
    Manager().PurgeUnused();
    EXPECT_EQ(Manager().GetTexture("loose_rt", false), nullptr);
    EXPECT_EQ(Manager().GetMaterial("GAME/Screen", false), nullptr);
    EXPECT_EQ(Manager().GetTexture("GAME/Screen/rt", false), nullptr);
    renderer.GetLayers().RemoveValue(&first);
    renderer.GetLayers().RemoveValue(&second);
}

TEST_F(MaterialTest, UpdateWritesBackTheDirtyPlanesOfStageTextures)
{
    cMaterial* material = Manager().CreateMaterial("upload");
    cTexture* onStage = Manager().CreateTexture("onstage", 2, 2, kTextureFormatA8, kTextureNormal, true);
    cTexture* offStage = Manager().CreateTexture("offstage", 2, 2, kTextureFormatA8, kTextureNormal, true);
    material->SetStageTexture(4, onStage);
    onStage->ClearChannel(kChannelAlpha, 0.5f);
    offStage->ClearChannel(kChannelAlpha, 0.5f);
    material->Update(0.1f);
    EXPECT_FALSE(onStage->AreChannelsDirty());
    EXPECT_EQ(BytesOf(*onStage), (std::vector<uint8_t>{128, 128, 128, 128}));
    EXPECT_TRUE(offStage->AreChannelsDirty());
}

TEST_F(MaterialTest, SetBlendedMovesToTheSecondPass)
{
    cMaterial material;
    material.SetBlended(true);
    EXPECT_EQ(material.GetRenderStates().alphaBlend, 1u);
    EXPECT_EQ(material.GetRenderStates().zWrite, 0u);
    EXPECT_TRUE(material.IsTwoSided());
    material.SetBlended(false);
    EXPECT_FALSE(material.IsTwoSided());
}
}  // namespace
