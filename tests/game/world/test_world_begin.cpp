// Beginning a loaded world: the core entities made once, the script's own camera kept, arrows
// over the gates with the keyboard player's letters, the gates bound to the shared particle
// systems, the players' starting values from a new or a saved level, the HUD's intro, and a
// second Begin that only refreshes the layer.
#include <gtest/gtest.h>

#include "engine/graphics/cLayer.h"
#include "engine/gui/cText.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/ceLight.h"
#include "game/entities/ceMouseRayCast.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/support/GateArrows.h"

namespace
{
class cWorldBeginTest : public cWorldTest
{
protected:
    ceGameGizmo* ArrowOf(const ceStart* gate) { return GateArrowOf(*interpreter, gate); }
};

TEST_F(cWorldBeginTest, BeginMakesTheCoreEntitiesAndOpensTheIntro)
{
    world->Begin();
    EXPECT_TRUE(world->IsBegun());
    EXPECT_EQ(world->FindEntity("Camera"), static_cast<cBody*>(world->GetCamera()));
    EXPECT_EQ(world->FindEntity("Player0"), static_cast<cBody*>(world->GetPlayer(0)));
    EXPECT_EQ(world->FindEntity("Player1"), nullptr);
    EXPECT_EQ(world->FindEntity("GameRayCast"), static_cast<cBody*>(world->GetRayCast()));
    ASSERT_NE(world->GetExplosionLight(), nullptr);
    EXPECT_EQ(world->GetExplosionLight()->GetLight().type, 0);
    ExpectNear(world->GetProjectileLight()->GetPosition(), cVector{0.0f, 0.0f, -10.0f});
    EXPECT_EQ(world->GetLights().GetCount(), 2);
    EXPECT_EQ(world->GetHUD()->GetScreenState(), cGameInterface::kScreenIntro);
    EXPECT_FALSE(world->IsMenuMode());
    EXPECT_EQ(world->GetLayer()->GetBodyCount(), 1);
    EXPECT_EQ(world->GetLayer()->GetBody(0), world);
    EXPECT_TRUE(world->GetLayer()->IsVisible());
    EXPECT_EQ(world->GetGustTarget(), 1.0f);
    EXPECT_EQ(world->GetWindField(1).GetWind().z, -40.0f);
    EXPECT_EQ(world->GetWindField(4).GetDrag(), 0.1f);
}

TEST_F(cWorldBeginTest, AScriptsOwnCameraIsKeptTheLastInNameOrder)
{
    world->SpawnEntity("Cam_a", "CAMERA");
    cBody* last = world->SpawnEntity("Cam_b", "CAMERA");
    world->Begin();
    EXPECT_EQ(static_cast<cBody*>(world->GetCamera()), last);
    EXPECT_EQ(world->FindEntity("Camera"), nullptr);
}

TEST_F(cWorldBeginTest, AReversedTwoPlayerLevelRenumbersTheKeyboardPlayersGatesAndLettersThem)
{
    context.twoPlayer = true;
    ceStart* gates[] = {AddGate("Start_a", 0, 0), AddGate("Start_b", 0, 1), AddGate("Start_c", 0, 2)};
    ceStart* enemy = AddGate("Start_e", 1, 0);
    // Reversed after the gates were read, which swap their sides themselves.
    context.levelReversed = true;
    world->Begin();
    const int32_t indexes[] = {2, 1, 0};
    const char* letters[] = {"C", "B", "A"};
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(gates[i]->GetIndex(), indexes[i]);
        ceGameGizmo* arrow = ArrowOf(gates[i]);
        ASSERT_NE(arrow, nullptr);
        EXPECT_STREQ(arrow->GetLabel()->GetText().GetText(), letters[i]);
    }
    // The mouse player's gates keep their numbers and get no letter.
    EXPECT_EQ(enemy->GetIndex(), 0);
    EXPECT_STREQ(ArrowOf(enemy)->GetLabel()->GetText().GetText(), "");
    EXPECT_NE(world->GetSecondPlayer(1), nullptr);
}

// Mended: new arrows stood ready, and collidable, until the end of the first step, which pushed
// whatever lay under them (a continued battle's bugs beside their gates).
TEST_F(cWorldBeginTest, ArrowsBeginAsTheStepsShowThemSoTheFirstStepPushesNothingUnderThem)
{
    ceStart* own = AddGate("Start_a", 0, 0);
    ceStart* enemy = AddGate("Start_e", 1, 0, cVector{0.0f, 300.0f, 0.0f});
    world->Begin();
    for (const ceStart* gate : {own, enemy})
    {
        SCOPED_TRACE(gate->GetName().GetText());
        ceGameGizmo* arrow = ArrowOf(gate);
        ASSERT_NE(arrow, nullptr);
        // No bug type chosen yet: switched off, as every step shows it.
        EXPECT_EQ(arrow->GetState(), ceGameGizmo::kArrowSwitchedOff);
        EXPECT_FALSE(arrow->IsCollidable());
    }
    cBody* ball = world->SpawnEntity("ball", "BALL");
    const cVector under = ArrowOf(own)->GetPosition() + cVector{4.0f, 0.0f, 0.0f};
    ball->SetPosition(under);
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(ball->GetPosition(), under);
}

TEST_F(cWorldBeginTest, GatesEmitIntoTheirSidesSharedSystems)
{
    world->CreateParticleSystems();
    ceStart* own = AddGate("Start_0", 0, 0);
    ceStart* enemy = AddGate("Start_1", 1, 0);
    world->Begin();
    ASSERT_EQ(own->GetGlowEmitter().GetSystemCount(), 1);
    EXPECT_EQ(own->GetGlowEmitter().GetSystem(0), world->FindParticleHolder("ps_createglow0"));
    EXPECT_EQ(enemy->GetGlowEmitter().GetSystem(0), world->FindParticleHolder("ps_createglow1"));
    EXPECT_EQ(enemy->GetSmokeEmitter().GetSystem(0), world->FindParticleHolder("ps_holesmoke"));
}

TEST_F(cWorldBeginTest, ANewLevelStartsBothPlayersASavedGameRestoresPlayerZeroOnly)
{
    cModule saved;
    const struct
    {
        const char* name;
        float value;
    } values[] = {{"Save_PlayerHP", 7.0f},          {"Save_PlayerNectar", 40.0f},     {"Save_PlayerEssence", 12.0f},
                  {"Save_TotalGatheredNectar", 90}, {"Save_TotalBattlesWon", 3},      {"Save_AirBattlesWon", 2},
                  {"Save_Bombed", 1},               {"Save_WinsInRow", 4},            {"Save_ReachedWithoutBattle", 5},
                  {"Save_BugsCreated", 31},         {"Save_BugsLost", 9.9f},          {"PlayerBaseSize", 10},
                  {"InitialNectar", 25}};
    for (const auto& value : values)
    {
        saved.RegisterProperty(cString(value.name), 1, value.value, 0);
    }
    context.level = &saved;
    context.twoPlayer = true;

    context.levelSavedGame = true;
    world->Begin();
    cePlayer* first = world->GetPlayer(0);
    cePlayer* second = world->GetPlayer(1);
    EXPECT_EQ(first->GetHiveHealth(), 7.0f);
    EXPECT_EQ(first->GetNectarCount(), 40);
    EXPECT_EQ(first->GetEssenceCount(), 12);
    EXPECT_EQ(first->collectedNectar, 90);
    EXPECT_EQ(first->battlesWon, 3);
    EXPECT_EQ(first->airBattlesWon, 2);
    EXPECT_EQ(first->bombed, 1);
    EXPECT_EQ(first->winsInRow, 4);
    EXPECT_EQ(first->reachedWithoutBattle, 5);
    EXPECT_EQ(first->bugsCreated, 31);
    EXPECT_EQ(first->bugsLost, 9);
    // The second player keeps what it was made with.
    EXPECT_EQ(second->GetHiveHealth(), 25.0f);
    EXPECT_EQ(second->GetNectarCount(), 0);

    world->Clear();
    context.levelSavedGame = false;
    world->Begin();
    for (int side = 0; side < 2; side++)
    {
        SCOPED_TRACE(side);
        cePlayer* player = world->GetPlayer(side);
        EXPECT_EQ(player->GetHiveHealth(), 10.0f);
        EXPECT_EQ(player->GetNectarCount(), 25);
        EXPECT_EQ(player->collectedNectar, 0);
    }
    // A level without the values starts the hives at 0.
    cModule bare;
    context.level = &bare;
    world->Clear();
    world->Begin();
    EXPECT_EQ(world->GetPlayer(0)->GetHiveHealth(), 0.0f);
    context.level = &level;
}

TEST_F(cWorldBeginTest, ASecondBeginOnlyRefreshesTheLayerTheCountsAndTheAccumulator)
{
    AddGate("Start_0", 0, 0);
    world->Begin();
    world->Update(0.005f, 0.005f);
    world->Update(0.02f, 0.02f);
    const int children = world->GetChildCount();
    const float runningTime = world->GetRunningTime();
    ceCamera* camera = world->GetCamera();
    world->GetHUD()->SetScreen(cGameInterface::kScreenBattle);
    EXPECT_GT(world->GetAccumulator(), 0.0f);

    // A property commit on a begun world begins it again.
    world->SetProperty("FogEnd", 900.0f);
    world->SetStringProperty("FogColor", "ff203040");
    world->SetProperty("FogType", 1.0f);
    EXPECT_EQ(world->GetAccumulator(), 0.0f);
    EXPECT_EQ(world->GetLayer()->GetFogType(), 1);
    EXPECT_EQ(world->GetLayer()->GetFogEnd(), 900.0f);
    EXPECT_EQ(world->GetLayer()->GetClearColor(), 0xFF203040u);
    EXPECT_EQ(world->GetChildCount(), children);
    EXPECT_EQ(world->GetCamera(), camera);
    EXPECT_EQ(world->GetRunningTime(), runningTime);
    EXPECT_EQ(world->GetHUD()->GetScreenState(), cGameInterface::kScreenBattle);
}

TEST_F(cWorldBeginTest, AMenuLevelSetsMenuModeAndLeavesTheHudIdle)
{
    level.SetMenuMode(true);
    world->Begin();
    EXPECT_TRUE(world->IsMenuMode());
    EXPECT_EQ(world->GetHUD()->GetScreenState(), cGameInterface::kScreenIdle);
    // Without a level the menu mode is kept.
    world->Clear();
    context.level = nullptr;
    world->Begin();
    EXPECT_TRUE(world->IsMenuMode());
    context.level = &level;
}
}  // namespace
