// Beginning a loaded world: fog and lights to the layer, the gates bound to the shared particle
// systems, the camera, flash lights, players and picking ray made when missing, an arrow over
// every gate, the players' starting values, the level's start objects, the HUD's intro or the
// menu mode, and the camera placed.
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "engine/gui/cText.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/ceLight.h"
#include "game/entities/ceMouseRayCast.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
// Turns a loaded world into one that can run. Each call to Begin clears the live counts, hands the
// layer its fog and lights and renews the fixed step; the rest runs only while begun is false.
// Order matters there: the script's camera is looked for before MakeCoreEntities fills the gaps,
// the players exist before SetPlayersFromLevel gives them values, and menuMode is settled before
// PlaceCamera reads it. BindGates and MakeArrows both take their gates from WorldGates. Layer,
// camera and players are shared members that may be null, so the steps test them before use.
struct cWindSetting
{
    cVector acceleration;
    cVector wind;
    float drag;
};

// Fields 2 to 5; field 1 keeps the constructor's values.
constexpr cWindSetting kWindSettings[] = {
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -40.0f}, 0.4f},
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.9f},
    {{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, 0.8f},
    {{0.0f, 0.0f, 1.0f}, {-20.0f, -10.0f, 0.0f}, 0.1f},
};

// A level property, 0 when the level has none (without the property-read warning).
float LevelValue(cModule& level, const char* name)
{
    // A missing property reads as 0, so a level without PlayerBaseSize passes 0 to SetHiveHealth.
    return level.HasProperty(name) ? level.GetProperty(name) : 0.0f;
}

void AddStartingNectar(cePlayer& player, int32_t amount)
{
    // The amount goes on top of what the player already holds; zero or less never reaches the
    // collected total.
    player.SetNectarCount(player.GetNectarCount() + amount);
    if (amount > 0)
    {
        player.AddCollectedNectar(amount);
    }
}

// The gates of "Starts" that belong to this world, in the group's order.
cArray<ceStart*> WorldGates(const cGameWorld& world)
{
    // Stays empty without an interpreter. The callers free the array when they are done with it.
    cArray<ceStart*> gates;
    if (cInterpreter* interpreter = cInterpreter::Get())
    {
        cGroup* starts = interpreter->GetGroup("Starts");
        for (int i = 0; i < starts->GetMemberCount(); i++)
        {
            cModule* member = starts->GetMember(i);
            // The group can hold gates of other worlds, hence the parent test; the cast below
            // relies on the START tag.
            if (member->GetParent() == &world && member->GetTag() == "START")
            {
                gates.Add(static_cast<ceStart*>(member));
            }
        }
    }
    return gates;
}
}  // namespace

void cGameWorld::HandLayerFogAndLights()
{
    if (layer == nullptr)
    {
        return;
    }
    layer->SetClearColor(fogColor);
    // Only type 1 means linear fog; with any other value it is switched off. UpdateCamera later
    // sets the fog again, shifted by the zoom, from the same fogStart and fogEnd.
    if (fogType == 1)
    {
        layer->SetLinearFog(fogStart, fogEnd, fogColor);
    }
    else
    {
        layer->DisableFog();
    }
    layer->SetLights(&lights);
}

void cGameWorld::Begin()
{
    // CountBugs recounts both sides at the end of every running frame.
    liveBugs[0] = 0;
    liveBugs[1] = 0;
    HandLayerFogAndLights();
    if (!begun)
    {
        gustLevel = 0.0f;
        gustTarget = 1.0f;
        gustRate = 0.3f;
        // The last camera in child order, when the script made any.
        camera = nullptr;
        // Counting down and stopping at the first match finds that last camera. With none the
        // pointer stays null and MakeCoreEntities spawns one.
        for (int i = GetChildCount() - 1; i >= 0 && camera == nullptr; i--)
        {
            if (GetChild(i)->GetTag() == "CAMERA")
            {
                camera = static_cast<ceCamera*>(GetChild(i));
            }
        }
        BindGates();
        MakeCoreEntities();
        MakeArrows();

        const cGameContext* context = cGameContext::Get();
        cModule* levelModule = context != nullptr ? context->GetLevelModule() : nullptr;
        // Null when the level module is of another class: its properties still set up the players,
        // but no start objects are placed and menuMode becomes false.
        auto* level = dynamic_cast<cLevel*>(levelModule);
        if (levelModule != nullptr)
        {
            SetPlayersFromLevel(*levelModule);
            if (level != nullptr)
            {
                level->PlaceStartObjects();
            }
        }
        // Row i goes to field i + 1: the gate smoke in field 1 gets a wind of -40 along z, which
        // is upward as up is -z, and the grains in field 4 get the last row. The table needs
        // kWindFieldCount - 1 rows, or the loop reads past its end.
        for (int i = 0; i < kWindFieldCount - 1; i++)
        {
            windFields[i + 1].SetAcceleration(kWindSettings[i].acceleration);
            windFields[i + 1].SetWind(kWindSettings[i].wind, kWindSettings[i].drag);
        }
        if (levelModule != nullptr)
        {
            menuMode = level != nullptr && level->IsMenuMode();
            if (!menuMode && hud != nullptr)
            {
                hud->SetScreen(cGameInterface::kScreenIntro);
            }
        }
        PlaceCamera();
        TakeSavedOrder();
        if (layer != nullptr)
        {
            // Emptied first so that the world is not listed twice: CreateParticleSystems may
            // already have added it.
            layer->ClearBodies();
            layer->AddBody(this);
            // Under the loading screen the application shows the layer once the world runs;
            // written only when it changes, since the renderer reads it meanwhile.
            const cGameContext* shower = cGameContext::Get();
            const bool shown = shower == nullptr || shower->GetState() != cGameContext::kStateLoading;
            if (layer->IsVisible() != shown)
            {
                layer->SetVisible(shown);
            }
        }
        runningTime = 0.0f;
        // A missing ambient sound is looked for again once per world.
        ambientMissing = false;
    }
    begun = true;
    fixedStep = cFixedStep();
}

void cGameWorld::BindGates()
{
    cArray<ceStart*> gates = WorldGates(*this);
    for (ceStart* gate : gates)
    {
        // The side picks the glow by name: side 0 takes ps_createglow0, side 1 ps_createglow1.
        // Gates of one side share a system, and the smoke below is shared by both sides.
        if (cParticleSystem* glow = FindParticleHolder("ps_createglow" + cString::FromInt(gate->GetSideID())))
        {
            gate->GetGlowEmitter().AddSystem(glow);
        }
        if (cParticleSystem* smoke = FindParticleHolder("ps_holesmoke"))
        {
            gate->GetSmokeEmitter().AddSystem(smoke);
        }
    }
    gates.Free();
}

void cGameWorld::MakeCoreEntities()
{
    if (camera == nullptr)
    {
        camera = static_cast<ceCamera*>(SpawnEntity("Camera", "CAMERA"));
    }
    // Addresses of the members, so that one loop can test and fill either light.
    ceLight** flashLights[] = {&explosionLight, &projectileLight};
    const char* flashNames[] = {"ExplosionLight", "ProjectileLight"};
    for (int i = 0; i < 2; i++)
    {
        if (*flashLights[i] != nullptr)
        {
            continue;
        }
        auto* light = static_cast<ceLight*>(SpawnEntity(flashNames[i], "LIGHT"));
        if (light != nullptr)
        {
            light->SetPositionXYZ(0.0f, 0.0f, -10.0f);
            // The light exists from the start but has no type until other code gives it one.
            light->GetLight().type = cLight::kNone;
        }
        *flashLights[i] = light;
        if (layer != nullptr)
        {
            layer->SetLights(&lights);
        }
    }
    const cGameContext* context = cGameContext::Get();
    if (players[0] == nullptr)
    {
        players[0] = static_cast<cePlayer*>(SpawnEntity("Player0", "PLAYER"));
    }
    // In a one-player game this slot is not filled here, so users of players[1] must allow for
    // null.
    if (context != nullptr && context->IsTwoPlayer() && players[1] == nullptr)
    {
        players[1] = static_cast<cePlayer*>(SpawnEntity("Player1", "PLAYER"));
    }
    if (rayCast == nullptr)
    {
        rayCast = static_cast<ceMouseRayCast*>(SpawnEntity("GameRayCast", "MOUSERAYCAST"));
        if (rayCast != nullptr)
        {
            rayCast->SetLayer(layer);
            // These two groups hold what UpdateMouseOver can show a tooltip for: bugs and start
            // arrows.
            rayCast->AddPickGroup("Bugs");
            rayCast->AddPickGroup("GameGizmos");
        }
    }
}

void cGameWorld::MakeArrows()
{
    const cGameContext* context = cGameContext::Get();
    const bool twoPlayer = context != nullptr && context->IsTwoPlayer();
    const bool reversed = context != nullptr && context->IsLevelReversed();
    cArray<ceStart*> gates = WorldGates(*this);
    int32_t sideZeroCount = 0;
    for (ceStart* gate : gates)
    {
        // Counted before the main loop because mirroring an index needs the total.
        if (gate->GetSideID() == 0)
        {
            sideZeroCount++;
        }
    }
    for (ceStart* gate : gates)
    {
        auto* arrow = static_cast<ceGameGizmo*>(SpawnEntity("StartArrow", "GAMEGIZMO"));
        if (arrow == nullptr)
        {
            continue;
        }
        arrow->AttachToStart(gate);
        // Mended: a new arrow stood ready, and collidable, until the end of the battle's first
        // step, so that step pushed the bugs under it (a continued battle's bugs near its gates).
        ShowArrowLook(*arrow, *gate, IsTwoPlayerPlay());
        if (!twoPlayer || gate->GetSideID() != 0)
        {
            continue;
        }
        // The keyboard player's letters run A, B, C, D in the order the gates stand on screen.
        if (reversed)
        {
            // With four gates, index 0 becomes 3 and index 1 becomes 2. The index is read again
            // below, so the letter follows the mirrored order. A second pass would turn it back.
            gate->SetProperty("Index", float(sideZeroCount - 1 - gate->GetIndex()));
        }
        if (cText* label = arrow->GetLabel())
        {
            const int32_t index = gate->GetIndex();
            // Keeps the letter within A to Z: index 2 gives C. Outside the range the label keeps
            // its text.
            if (index >= 0 && index < 26)
            {
                cString letter;
                letter.Append(char('A' + index));
                label->SetText(letter);
            }
        }
    }
    gates.Free();
}

void cGameWorld::SetPlayersFromLevel(cModule& level)
{
    const cGameContext* context = cGameContext::Get();
    cePlayer* first = players[0];
    // A saved game restores the first player only and returns before the ordinary starting values,
    // which would overwrite the saved ones.
    if (context != nullptr && context->IsLevelSavedGame())
    {
        if (first == nullptr)
        {
            return;
        }
        first->SetHiveHealth(LevelValue(level, "Save_PlayerHP"));
        AddStartingNectar(*first, TruncateToInt(LevelValue(level, "Save_PlayerNectar")));
        first->AddEssence(TruncateToInt(LevelValue(level, "Save_PlayerEssence")));
        // Set after AddStartingNectar, so the saved total stands whatever that call added.
        first->collectedNectar = TruncateToInt(LevelValue(level, "Save_TotalGatheredNectar"));
        first->battlesWon = TruncateToInt(LevelValue(level, "Save_TotalBattlesWon"));
        first->airBattlesWon = TruncateToInt(LevelValue(level, "Save_AirBattlesWon"));
        first->bombed = TruncateToInt(LevelValue(level, "Save_Bombed"));
        first->winsInRow = TruncateToInt(LevelValue(level, "Save_WinsInRow"));
        first->reachedWithoutBattle = TruncateToInt(LevelValue(level, "Save_ReachedWithoutBattle"));
        first->bugsCreated = TruncateToInt(LevelValue(level, "Save_BugsCreated"));
        first->bugsLost = TruncateToInt(LevelValue(level, "Save_BugsLost"));
        return;
    }
    for (cePlayer* player : players)
    {
        if (player == nullptr)
        {
            continue;
        }
        player->SetHiveHealth(LevelValue(level, "PlayerBaseSize"));
        AddStartingNectar(*player, TruncateToInt(LevelValue(level, "InitialNectar")));
        // Starting nectar does not count as gathered, so this must follow AddStartingNectar.
        player->collectedNectar = 0;
    }
}

void cGameWorld::PlaceCamera()
{
    const cRenderer* renderer = cRenderer::GetRenderer();
    const int virtualWidth = renderer != nullptr ? renderer->GetVirtualWidth() : 0;
    // The width test also keeps the division below from dividing by zero.
    if (menuMode || virtualWidth <= 0)
    {
        cameraDistance = minCamDistance;
    }
    else
    {
        // The same far distance as in UpdateCamera: a virtual width of 1600 gives 1.2 times
        // maxCamDistance, 3840 gives half of it.
        cameraDistance = maxCamDistance * 1920.0f / float(virtualWidth);
    }
    targetDistance = cameraDistance;
    cameraYaw = 0.0f;
    targetYaw = 0.0f;
    // One step sets the camera's mode, target and distance; in menu mode nothing more is needed.
    UpdateCamera(cFixedStep::kStep);
    if (menuMode || camera == nullptr)
    {
        return;
    }
    // Replaces the centre that UpdateCamera had only eased part of the way, so the view starts at
    // the world's offset.
    camera->SetCentre(offset);
    camera->Update(cFixedStep::kStep, cFixedStep::kStep);
    camera->UpdateTransform(GetWorldMatrix(), false);
    // Puts the camera straight at its goal, so the battle does not open with a flight towards it.
    // The updates above must come first, as they work out that goal.
    camera->SetPosition(camera->GetGoal());
}
