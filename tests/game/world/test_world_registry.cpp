// The battle world's registry: spawning by class tag with the child list's unique names, the
// light list and the physics space kept in step with the entities, removal leaving no group or
// space membership behind, the properties as scripts read and write them, and the lifecycle
// from set-up to teardown without leaks.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/core/cConsole.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"

#include "engine/graphics/cLayer.h"
#include "engine/graphics/cParticleSystem.h"
#include "engine/graphics/cRenderer.h"
#include "engine/physics/cPhysicsSpace.h"
#include "game/entities/ceLight.h"
#include "game/world/cGameInterface.h"
#include "tests/game/world/WorldTestSupport.h"

namespace
{
class cWorldRegistryTest : public cWorldTest
{
};

TEST_F(cWorldRegistryTest, ASecondEntityOfATakenNameIsRenamedAndBothLeaveGroupsAndSpace)
{
    cBody* first = world->SpawnEntity("ant", "GAMEGIZMO");
    cBody* second = world->SpawnEntity("ant", "GAMEGIZMO");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), "ant");
    EXPECT_NE(second->GetName(), "ant");
    EXPECT_EQ(world->FindEntity("ant"), first);
    EXPECT_EQ(world->FindEntity(second->GetName()), second);
    EXPECT_EQ(Members("GameGizmos"), 2);
    EXPECT_EQ(Members("PhysicsEntities"), 2);
    EXPECT_EQ(world->GetPhysicsSpace()->GetEntityCount(), 2);

    // By name the renamed one goes, by identity the first.
    world->DespawnEntity(second->GetName());
    EXPECT_EQ(world->FindEntity("ant"), first);
    world->RemoveEntity(first);
    EXPECT_EQ(world->GetChildCount(), 0);
    EXPECT_EQ(Members("GameGizmos"), 0);
    EXPECT_EQ(Members("PhysicsEntities"), 0);
    EXPECT_EQ(world->GetPhysicsSpace()->GetEntityCount(), 0);
}

TEST_F(cWorldRegistryTest, ALightIsListedFromItsSpawnToItsRemovalOnly)
{
    auto* sun = static_cast<ceLight*>(world->SpawnEntity("Sun", "LIGHT"));
    auto* lamp = static_cast<ceLight*>(world->SpawnEntity("Lamp", "LIGHT"));
    ASSERT_EQ(world->GetLights().GetCount(), 2);
    EXPECT_TRUE(world->GetLights().Contains(&sun->GetLight()));
    EXPECT_TRUE(world->GetLights().Contains(&lamp->GetLight()));
    world->DespawnEntity("Sun");
    ASSERT_EQ(world->GetLights().GetCount(), 1);
    EXPECT_EQ(world->GetLights()[0], &lamp->GetLight());
    world->Clear();
    EXPECT_EQ(world->GetLights().GetCount(), 0);
}

TEST_F(cWorldRegistryTest, AnUnknownClassIsRefusedWithAWarning)
{
    EXPECT_EQ(world->SpawnEntity("rose", "FLOWERPOT"), nullptr);
    EXPECT_TRUE(Logged("Cannot spawn entity. Body class 'FLOWERPOT' not found.", 3));
    // The tag must match exactly.
    EXPECT_EQ(world->SpawnEntity("light", "light"), nullptr);
    EXPECT_EQ(world->GetChildCount(), 0);
    // Despawning a name nobody has changes nothing but the flag.
    world->ClearEntityListChanged();
    world->DespawnEntity("nobody");
    EXPECT_TRUE(world->HasEntityListChanged());
}

TEST_F(cWorldRegistryTest, SetUpMakesTheFifteenPrototypesEachNamedByItsTagAndOutsideTheWorld)
{
    const char* const tags[] = {"CAMERA", "PARTICLEHOLDER", "LIGHT",  "GRID",      "STATIC",     "MOUSERAYCAST",
                                "WAYPOINT", "START",        "FLOWER", "NECTAR",    "BUG",        "PLAYER",
                                "GAMEGIZMO", "PROJECTILE",  "ESSENCE"};
    // Beside the fixture's own two test classes.
    EXPECT_EQ(world->GetPrototypes().GetCount(), int(std::size(tags)) + 2);
    for (const char* tag : tags)
    {
        SCOPED_TRACE(tag);
        cBody* prototype = world->FindPrototype(tag);
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(prototype->GetTag(), tag);
        EXPECT_EQ(prototype->GetName(), tag);
        EXPECT_EQ(prototype->GetParent(), nullptr);
    }
    // A world script's grid loads without any editor.
    WriteData("Worlds/plain.qsc", {"SpawnEntity \"Lines\" \"GRID\""});
    interpreter->RunScript("Worlds/plain", world);
    ASSERT_NE(world->FindEntity("Lines"), nullptr);
    EXPECT_EQ(world->FindEntity("Lines")->GetTag(), "GRID");
    EXPECT_FALSE(Logged("Cannot spawn entity. Body class 'GRID' not found.", 3));
}

// Mended: a world file of a hundred thousand entities loaded whole, and its clear then took
// minutes (every removal asks every other entity to forget the one that goes), so quitting hung.
// Spawns beyond the world's limit are refused, the first refusal logged once per world.
TEST_F(cWorldRegistryTest, SpawnsBeyondTheWorldsLimitAreRefusedAndLoggedOnce)
{
    for (int i = 0; i < cGameWorld::kMaxEntities + 5; ++i)
    {
        world->SpawnEntity("w" + cString::FromInt(i, 1), "RECORDER");
    }
    EXPECT_EQ(world->GetChildCount(), cGameWorld::kMaxEntities);
    const std::string refusal = "Cannot spawn entity 'w" + std::to_string(cGameWorld::kMaxEntities) +
                                "'. The world holds " + std::to_string(cGameWorld::kMaxEntities) +
                                " entities, the most it takes; no more are spawned.";
    EXPECT_TRUE(Logged(refusal, 3));
    int refusals = 0;
    for (const cLoggedLine& line : log.Lines())
    {
        refusals += line.text.find("the most it takes") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(refusals, 1);
    // A new world starts counting anew.
    world->Clear();
    EXPECT_NE(world->SpawnEntity("again", "RECORDER"), nullptr);
}

TEST_F(cWorldRegistryTest, ScriptsSpawnAndDespawnThroughTheWorldsCommands)
{
    WriteData("Worlds/meadow.qsc", {"SpawnEntity \"Sun\" \"LIGHT\"", "SpawnEntity \"w1\" \"WAYPOINT\"",
                                    "SpawnEntity \"w2\" \"WAYPOINT\"", "DespawnEntity \"w2\"",
                                    "sp \"FogType\" fog_linear"});
    interpreter->RunScript("Worlds/meadow", world);
    EXPECT_NE(world->FindEntity("Sun"), nullptr);
    EXPECT_NE(world->FindEntity("w1"), nullptr);
    EXPECT_EQ(world->FindEntity("w2"), nullptr);
    EXPECT_EQ(world->GetProperty("FogType"), 1.0f);
}

TEST_F(cWorldRegistryTest, ColoursReadAndWriteAsHexadecimalText)
{
    const struct
    {
        const char* property;
        const char* written;
        uint32_t value;
        const char* read;
    } cases[] = {
        {"FogColor", "ff0000", 0x00FF0000u, "ff0000"},
        {"FogColor", "FF102030", 0xFF102030u, "ff102030"},
        {"FogColor", "0", 0u, "0"},
        {"DustParticle", "00c0ffee", 0x00C0FFEEu, "c0ffee"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::string(testCase.property) + " " + testCase.written);
        world->SetStringProperty(testCase.property, testCase.written);
        EXPECT_EQ(world->GetStringProperty(testCase.property), testCase.read);
        if (std::string(testCase.property) == "DustParticle")
        {
            EXPECT_EQ(world->GetDustColor(), testCase.value);
        }
    }
    // Through a saved world's line.
    world->Execute("sp \"FogColor\" \"ff0000\"");
    EXPECT_EQ(world->GetStringProperty("FogColor"), "ff0000");
}

TEST_F(cWorldRegistryTest, APropertyAWorldScriptLeavesOutKeepsThePreviousWorldsValue)
{
    WriteData("Worlds/first.qsc", {"sp \"Width\" 350", "sp \"FogType\" 1", "sp \"FogEnd\" 800"});
    WriteData("Worlds/second.qsc", {"sp \"Height\" 120"});
    interpreter->RunScript("Worlds/first", world);
    world->Clear();
    world->ResetFog();
    interpreter->RunScript("Worlds/second", world);
    EXPECT_EQ(world->GetProperty("Width"), 350.0f);
    EXPECT_EQ(world->GetProperty("Height"), 120.0f);
    // The fog starts from the reset values.
    EXPECT_EQ(world->GetProperty("FogType"), 0.0f);
    EXPECT_EQ(world->GetProperty("FogEnd"), 1000.0f);
    EXPECT_EQ(world->GetStringProperty("FogColor"), "ff000000");
    // A number without a value reads as 0.
    world->Execute("sp \"FlyHeight\"");
    EXPECT_EQ(world->GetFlyHeight(), 0.0f);
}

// The properties that are one number of the world each read back what a line set, and the world
// answers with it where it says it.
TEST_F(cWorldRegistryTest, APlainNumberPropertyIsTheWorldsOwnValue)
{
    const struct
    {
        const char* name;
        float (*answer)(const cGameWorld&);  // the world's own answer, or null
    } plain[] = {
        {"FogStart", nullptr},
        {"FogEnd", nullptr},
        {"Width", [](const cGameWorld& w) { return w.GetWidth(); }},
        {"Height", [](const cGameWorld& w) { return w.GetHeight(); }},
        {"FlyHeight", [](const cGameWorld& w) { return w.GetFlyHeight(); }},
        {"MaxCamDistance", nullptr},
        {"MinCamDistance", nullptr},
        {"MinAngle", nullptr},
        {"MaxYaw", nullptr},
    };
    float value = 7.5f;
    for (const auto& property : plain)
    {
        SCOPED_TRACE(property.name);
        world->Execute((std::string("sp \"") + property.name + "\" " + std::to_string(value)).c_str());
        EXPECT_EQ(world->GetProperty(property.name), value);
        if (property.answer != nullptr)
        {
            EXPECT_EQ(property.answer(*world), value);
        }
        value += 1.0f;
    }
    // The fog's pair is the world's own: a reset gives its values back.
    world->ResetFog();
    EXPECT_EQ(world->GetProperty("FogStart"), 0.0f);
    EXPECT_EQ(world->GetProperty("FogEnd"), 1000.0f);
}

TEST_F(cWorldRegistryTest, FlyHeightStartsAndSecondPlayerAndCountsAnswerByTheirRules)
{
    EXPECT_EQ(world->GetFlyHeight(), 60.0f);
    world->SetProperty("FlyHeight", 90.0f);
    EXPECT_EQ(world->GetFlyHeight(), 90.0f);
    level.SetMenuMode(true);
    world->Begin();
    EXPECT_TRUE(world->IsMenuMode());
    EXPECT_EQ(world->GetFlyHeight(), 60.0f);
    // Single play: no second player for any side; counts of other sides are 0.
    EXPECT_EQ(world->FindEntity("Player1"), nullptr);
    EXPECT_EQ(world->GetSecondPlayer(1), nullptr);
    EXPECT_EQ(world->GetBugCount(2), 0);
    EXPECT_EQ(world->GetBugCount(-1), 0);
}

TEST_F(cWorldRegistryTest, FindStartTakesTheFirstGateInNameOrderOfThatSideAndLane)
{
    ceStart* later = AddGate("Start_b", 1, 2);
    ceStart* earlier = AddGate("Start_a", 1, 2);
    AddGate("Start_c", 0, 2);
    EXPECT_EQ(world->FindStart(1, 2), earlier);
    world->RemoveEntity(earlier);
    EXPECT_EQ(world->FindStart(1, 2), later);
    EXPECT_EQ(world->FindStart(0, 2)->GetName(), "Start_c");
    // A gate a script took out of "Starts" is still a gate of the world.
    cInterpreter::Get()->GetGroup("Starts")->RemoveMember(later);
    EXPECT_EQ(world->FindStart(1, 2), later);
    EXPECT_EQ(world->FindStart(1, 3), nullptr);
}

TEST_F(cWorldRegistryTest, ParticleHoldersHoldTheSharedSystemsAndWindParticleSwitchesOne)
{
    // Before the systems exist the wind switch has nothing to act on.
    world->SetStringProperty("WindParticle", "particles/pe_dandelion");
    world->CreateParticleSystems();
    const char* names[] = {"ps_createglow0", "ps_createglow1",     "ps_holesmoke",
                           "ps_projectilesmoke", "ps_spark", "ps_windobject0"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        cParticleSystem* system = world->FindParticleHolder(name);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(world->FindEntity(name)->GetTag(), "PARTICLEHOLDER");
    }
    EXPECT_EQ(world->FindParticleHolder("ps_spark")->GetCapacity(), 200);
    cParticleSystem* wind = world->FindParticleHolder("ps_windobject0");
    EXPECT_FALSE(wind->IsActive());
    EXPECT_EQ(wind->GetDrawMode(), 2);
    world->SetStringProperty("WindParticle", "particles/pe_dandelion");
    EXPECT_TRUE(wind->IsActive());
    world->SetStringProperty("WindParticle", "0");
    EXPECT_FALSE(wind->IsActive());
    // Each system moves with its wind field.
    EXPECT_EQ(world->GetWindField(0).GetSystemCount(), 2);
    EXPECT_EQ(world->GetWindField(4).GetSystem(0), wind);
    // A holder that is no holder gives none.
    world->SpawnEntity("ps_fake", "WAYPOINT");
    EXPECT_EQ(world->FindParticleHolder("ps_fake"), nullptr);
}

TEST_F(cWorldRegistryTest, TheLayerIsListedWithTheRendererAtPriority128UntilTeardown)
{
    cLayer* layer = world->GetLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetPriority(), 128);
    EXPECT_TRUE(cRenderer::GetRenderer()->GetLayers().Contains(layer));
    world->Teardown();
    EXPECT_EQ(cRenderer::GetRenderer()->GetLayers().GetCount(), 0);
    EXPECT_FALSE(world->IsSetUp());
    EXPECT_TRUE(world->IsTornDown());
    EXPECT_EQ(world->GetHUD(), nullptr);
}

// The commands each class registers once and the materials and textures the resource manager
// keeps are caches: a first battle warms them before the mark.
void RunBattle(int frames)
{
    cGameWorld battle;
    battle.Setup();
    battle.CreateParticleSystems();
    battle.SpawnEntity("Sun", "LIGHT");
    battle.SpawnEntity("rock", "STATIC");
    battle.SpawnEntity("Start0", "START");
    battle.Begin();
    for (int frame = 0; frame < frames; frame++)
    {
        battle.Update(0.016f, 0.016f);
    }
    battle.Teardown();
    EXPECT_EQ(battle.GetChildCount(), 0);
}

TEST_F(cWorldRegistryTest, TeardownOfARunningBattleLeavesNothingBehind)
{
    world->Teardown();
    RunBattle(1);
    cHeapLeakCheck leaks;
    // The HUD logs the text ids this Data lacks, and the capture's console keeps its lines in a
    // ring that each battle fills further (a cache): the measured battle logs nowhere.
    cConsole* logTarget = cConsole::GetLogTarget();
    cConsole::SetLogTarget(nullptr);
    RunBattle(5);
    cConsole::SetLogTarget(logTarget);
    EXPECT_EQ(Members("PhysicsEntities"), 0);
    EXPECT_EQ(Members("ParticleHolders"), 0);
    EXPECT_EQ(Members("Starts"), 0);
    EXPECT_TRUE(leaks.NothingLeft());
    leaks.Dismiss();
}

TEST_F(cWorldRegistryTest, ABegunWorldKeepsItsCoreEntitiesUntilClear)
{
    world->Begin();
    const struct
    {
        const char* name;
        cBody* held;
    } cores[] = {{"Camera", (cBody*)world->GetCamera()},
                 {"ExplosionLight", (cBody*)world->GetExplosionLight()},
                 {"ProjectileLight", (cBody*)world->GetProjectileLight()},
                 {"Player0", (cBody*)world->GetPlayer(0)},
                 {"GameRayCast", (cBody*)world->GetRayCast()}};
    for (const auto& core : cores)
    {
        SCOPED_TRACE(core.name);
        ASSERT_NE(core.held, nullptr);
        EXPECT_EQ(world->FindEntity(core.name), core.held);
        world->DespawnEntity(core.name);
        world->RemoveEntity(core.held);
        EXPECT_EQ(world->FindEntity(core.name), core.held);
        EXPECT_TRUE(Logged("Cannot remove entity '" + std::string(core.name) + "'. The battle needs it.", 2));
    }
    world->Clear();
    EXPECT_EQ(world->GetChildCount(), 0);
    EXPECT_EQ(world->GetCamera(), nullptr);
    EXPECT_EQ(world->GetPlayer(0), nullptr);
    EXPECT_EQ(world->GetRayCast(), nullptr);
}
}  // namespace
