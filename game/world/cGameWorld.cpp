#include "game/world/cGameWorld.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cGroupHandle.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cParticleSystem.h"
#include "engine/graphics/cRenderer.h"
#include "engine/gui/cInterface.h"
#include "engine/physics/cPhysicsSpace.h"
#include "engine/platform/cClock.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceEssence.h"
#include "game/entities/ceFlower.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/ceGrid.h"
#include "game/entities/ceLight.h"
#include "game/entities/ceMouseRayCast.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceParticleHolder.h"
#include "game/entities/ceProjectile.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceStatic.h"
#include "game/entities/ceWayPoint.h"
#include "game/world/cGameInterface.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr cInterpreter::cPrototype kWorldCommands[] = {
    {cGameWorld::kSpawnEntity, "SpawnEntity entity class"},
    {cGameWorld::kDespawnEntity, "DespawnEntity entity"},
    {cGameWorld::kSaveFlowerRandom, "Save_FlowerRandom 0"},
    {cGameWorld::kSaveHashSection, "Save_HashSection 0 0 0 0"},
    {cGameWorld::kSaveHashOrder, "Save_HashOrder null \"\" \"\" \"\""},
};
// The body's own two, registered after the world's rows and constants.
constexpr cInterpreter::cPrototype kBodyCommands[] = {
    {0, "ConnectTo entity"},
    {1, "DisconnectFrom entity"},
};

struct cFogConstant
{
    int32_t value;
    const char* name;
};
constexpr cFogConstant kFogConstants[] = {{0, "fog_none"}, {1, "fog_linear"}, {2, "fog_exponential"}};

// The property values of the world's own fields as text: lower-case hexadecimal, no leading zeros.
cString HexText(uint32_t value)
{
    return cString::Format("%x", value);
}

uint32_t ParseHex(const cString& text)
{
    return uint32_t(std::strtoul(text.GetText(), nullptr, 16));
}

float FirstValue(const cProperty& property)
{
    return property.GetCount() > 0 ? property.GetValue(0) : 0.0f;
}

constexpr const char* kWindHolder = "ps_windobject0";
constexpr int kSleepWhileUpdatingMs = 100;
}  // namespace

cGameWorld::cGameWorld()
{
    SetName("GameWorld");
    SetTag("GAMEWORLD");
    random.state = cQorrin::GetTickCount();
    hud = QNEW cGameInterface();
    hud->SetWorld(this);
    hud->SetListener(this);
    hud->SetListenerId(0);
    hud->SetHidden(true);
    if (cInterface* gui = cQorrin::GetGUIRoot())
    {
        gui->AddWidget(hud);
    }
    RegisterWorldProperties();
    RegisterWorldCommands();
}

cGameWorld::~cGameWorld()
{
    if (setUp)
    {
        Teardown();
    }
    if (hud != nullptr)
    {
        if (cInterface* gui = cQorrin::GetGUIRoot())
        {
            gui->RemoveWidget(hud);
        }
        delete hud;
        hud = nullptr;
    }
    // Before the class-load inbox goes with the members: bugs leave it as they are deleted.
    RemoveAllEntities();
    prototypes.DeleteAll();
}

void cGameWorld::RegisterWorldProperties()
{
    RegisterProperty("FogType", kFogType, 0.0f, 0);
    RegisterStringProperty("FogColor", kFogColor, "0", 0);
    RegisterProperty("FogStart", kFogStart, 0.0f, 0);
    RegisterProperty("FogEnd", kFogEnd, 0.0f, 0);
    RegisterProperty("Offset", kOffset, 0.0f, 0);
    RegisterProperty("Width", kWidth, width, 0);
    RegisterProperty("Height", kHeight, height, 0);
    RegisterProperty("FlyHeight", kFlyHeight, flyHeight, 0);
    RegisterProperty("MaxCamDistance", kMaxCamDistance, maxCamDistance, 0);
    RegisterProperty("MinCamDistance", kMinCamDistance, minCamDistance, 0);
    RegisterProperty("MinAngle", kMinAngle, minAngle, 0);
    RegisterProperty("MaxYaw", kMaxYaw, maxYaw, 0);
    RegisterStringProperty("WindParticle", kWindParticle, "", 0);
    RegisterStringProperty("DustParticle", kDustParticle, "0", 0);
    RegisterProperty("DustType", kDustType, 0.0f, 0);
    RegisterStringProperty("AmbientSfx", kAmbientSfx, "sfx/ambient_field_01", 0);
}

void cGameWorld::RegisterWorldCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kWorldCommands);
    for (const cFogConstant& constant : kFogConstants)
    {
        interpreter->AddConstant(this, constant.value, constant.name);
    }
    interpreter->AddCommands(this, kBodyCommands);
}

void cGameWorld::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kSpawnEntity:
        SpawnEntity(command.GetArg(0).GetText(), command.GetArg(1).GetText());
        break;
    case kDespawnEntity:
        DespawnEntity(command.GetArg(0).GetText());
        break;
    case kSaveFlowerRandom:
        if (cQorrin* application = cQorrin::Get())
        {
            application->GetRandom()->state = command.GetArg(0).GetUnsigned();
        }
        break;
    case kSaveHashSection:
        ReadHashSection(command);
        break;
    case kSaveHashOrder:
        ReadHashOrder(command);
        break;
    default:
        cBody::ExecuteCommand(command);
        break;
    }
}

float* cGameWorld::PlainFloat(int propertyId)
{
    switch (propertyId)
    {
    case kFogStart:
        return &fogStart;
    case kFogEnd:
        return &fogEnd;
    case kWidth:
        return &width;
    case kHeight:
        return &height;
    case kFlyHeight:
        return &flyHeight;
    case kMaxCamDistance:
        return &maxCamDistance;
    case kMinCamDistance:
        return &minCamDistance;
    case kMinAngle:
        return &minAngle;
    case kMaxYaw:
        return &maxYaw;
    default:
        return nullptr;
    }
}

void cGameWorld::UpdateProperty(cProperty& property)
{
    if (const float* value = PlainFloat(property.GetId()))
    {
        property.SetValue(0, *value);
        return;
    }
    switch (property.GetId())
    {
    case kFogType:
        property.SetValue(0, float(fogType));
        return;
    case kFogColor:
        property.SetText(HexText(fogColor));
        return;
    case kOffset:
        property.SetVector(offset);
        return;
    case kDustParticle:
        property.SetText(HexText(dustColor));
        return;
    case kWindParticle:
    case kDustType:
    case kAmbientSfx:
        // These live in the property alone.
        return;
    default:
        cBody::UpdateProperty(property);
        return;
    }
}

void cGameWorld::CommitProperty(cProperty& property)
{
    if (float* plain = PlainFloat(property.GetId()))
    {
        *plain = FirstValue(property);
    }
    else
    {
        switch (property.GetId())
        {
        case kFogType:
            fogType = TruncateToInt(FirstValue(property));
            break;
        case kFogColor:
            fogColor = ParseHex(property.GetText());
            break;
        case kOffset:
            offset = property.GetVector();
            break;
        case kWindParticle:
            SetWindParticle(property.GetText());
            break;
        case kDustParticle:
            dustColor = ParseHex(property.GetText());
            break;
        case kDustType:
        case kAmbientSfx:
            break;
        default:
            cBody::CommitProperty(property);
            break;
        }
    }
    if (begun)
    {
        Begin();
    }
}

void cGameWorld::SetWindParticle(const cString& texture)
{
    // Mended: a world without the wind holder (before its particle systems exist) has nothing to switch.
    cParticleSystem* system = FindParticleHolder(kWindHolder);
    if (system == nullptr)
    {
        return;
    }
    if (texture.IsEmpty() || texture == "0")
    {
        system->SetActive(false);
        return;
    }
    system->SetActive(true);
    system->SetTextureByName(texture, 0);
}

void cGameWorld::ResetFog()
{
    fogType = 0;
    fogColor = 0xFF000000;
    fogStart = 0.0f;
    fogEnd = 1000.0f;
    dustColor = 0;
}

void cGameWorld::Setup()
{
    if (setUp)
    {
        return;
    }
    // A world (re)loaded reads its bug classes, models and animations afresh from the disk.
    if (cFileSystem* files = cFileSystem::Get())
    {
        files->ForgetSharedImages();
    }
    layer = QNEW cLayer();
    layer->SetName("GameWorld");
    layer->SetPriority(kLayerPriority);
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        renderer->AddLayer(layer);
        renderer->SortLayers();
    }
    space = QNEW cPhysicsSpace();

    // In their fixed order. Mended: the grid is among them, so a world script with a grid loads
    // in normal play too, not only once edit mode was on.
    cBody* made[] = {QNEW ceCamera(),    QNEW ceParticleHolder(), QNEW ceLight(),       QNEW ceGrid(),
                     QNEW ceStatic(),    QNEW ceMouseRayCast(),   QNEW ceWayPoint(),    QNEW ceStart(),
                     QNEW ceFlower(),    QNEW ceNectar(),         QNEW ceBug(),         QNEW cePlayer(),
                     QNEW ceGameGizmo(), QNEW ceProjectile(),     QNEW ceEssence()};
    for (cBody* prototype : made)
    {
        prototype->SetName(prototype->GetTag());
        prototypes.Add(prototype);
    }
    setUp = true;
    entityListChanged = true;
    LockProperty("Position");
    LockProperty("Direction");
}

void cGameWorld::AddPrototype(cBody* prototype)
{
    if (prototype == nullptr)
    {
        return;
    }
    if (prototypes.Find(prototype->GetTag()) != nullptr)
    {
        Log("Cannot add prototype '" + prototype->GetTag() + "'. Class already exists.", 3);
        delete prototype;
        return;
    }
    prototype->SetName(prototype->GetTag());
    prototypes.Add(prototype);
}

cBody* cGameWorld::FindPrototype(const cString& classTag) const
{
    return static_cast<cBody*>(prototypes.Find(classTag));
}

void cGameWorld::Clear()
{
    begun = false;
    while (updating.load())
    {
        cClock::Sleep(kSleepWhileUpdatingMs);
    }
    if (layer != nullptr)
    {
        layer->RemoveBody(this);
    }
    followedBug = nullptr;
    hoveredEntity = nullptr;
    if (hud != nullptr)
    {
        hud->Reset();
    }
    for (cpeField& field : windFields)
    {
        field.ClearSystems();
    }
    // Written only when they change: during a load they were hidden on the main thread, which
    // still reads them while this runs on the job thread.
    if (layer != nullptr && layer->IsVisible())
    {
        layer->SetVisible(false);
    }
    if (hud != nullptr && !hud->IsHidden())
    {
        hud->SetHidden(true);
    }
    camera = nullptr;
    explosionLight = nullptr;
    projectileLight = nullptr;
    players[0] = nullptr;
    players[1] = nullptr;
    rayCast = nullptr;
    RemoveAllEntities();
    if (layer != nullptr)
    {
        layer->ClearBodies();
    }
    lights.SetCount(0);
    if (space != nullptr)
    {
        space->Clear();
    }
    bugGrid.ForgetWaypoints();
    if (GetChildCount() > 0)
    {
        Log("Warning! Some world object were not cleared!", 0);
    }
    paused = false;
    held = false;
    saveQuitHidden = false;
    entityCapLogged = false;
    savedOrder = cSavedOrder();
}

void cGameWorld::Teardown()
{
    if (!setUp)
    {
        return;
    }
    // Out of the renderer's list first: no frame draws a world being taken apart.
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        renderer->GetLayers().RemoveValue(layer);
    }
    Clear();
    if (hud != nullptr)
    {
        if (cInterface* gui = cQorrin::GetGUIRoot())
        {
            gui->RemoveWidget(hud);
        }
        delete hud;
        hud = nullptr;
    }
    RemoveAllEntities();
    prototypes.DeleteAll();
    delete layer;
    layer = nullptr;
    delete space;
    space = nullptr;
    setUp = false;
    tornDown = true;
}

cBody* cGameWorld::SpawnEntity(const cString& name, const cString& classTag)
{
    cBody* prototype = FindPrototype(classTag);
    if (prototype == nullptr)
    {
        Log("Cannot spawn entity. Body class '" + classTag + "' not found.", 3);
        return nullptr;
    }
    if (GetChildCount() >= kMaxEntities)
    {
        if (!entityCapLogged)
        {
            Log("Cannot spawn entity '" + name + "'. The world holds " + cString::FromInt(kMaxEntities, 1) +
                    " entities, the most it takes; no more are spawned.",
                3);
            entityCapLogged = true;
        }
        return nullptr;
    }
    // The child list's unique name is taken before the entity is made, so that its Init and
    // the groups it joins see the name it keeps.
    const cString uniqueName = UniqueChildName(name);
    cBody* entity = prototype->Spawn(uniqueName);
    if (entity == nullptr)
    {
        return nullptr;
    }
    entity->Init();
    entity->AddToParent(this);
    // Killed before it joined: the next sweep takes it all the same.
    if (entity->IsDead())
    {
        killedChildren.Add(entity);
    }
    if (entity->GetTag() == "LIGHT")
    {
        lights.Add(&static_cast<ceLight*>(entity)->GetLight());
    }
    // A physics entity joined "PhysicsEntities" in its Init.
    static cGroupHandle physicsEntities("PhysicsEntities");
    if (space != nullptr && physicsEntities.IsJoinedBy(*entity))
    {
        if (auto* physics = dynamic_cast<cPhysicsEntity*>(entity))
        {
            space->AddEntity(physics);
        }
    }
    entityListChanged = true;
    return entity;
}

bool cGameWorld::IsCoreEntity(const cBody* entity) const
{
    return entity == camera || entity == explosionLight || entity == projectileLight || entity == players[0] ||
           entity == players[1] || entity == rayCast;
}

void cGameWorld::RemoveEntity(cBody* entity)
{
    entityListChanged = true;
    if (entity == nullptr || entity->GetParent() != this)
    {
        return;
    }
    // Mended: the battle's own entities stay while it runs; the next Clear takes them.
    if (begun && !clearing && IsCoreEntity(entity))
    {
        Log("Cannot remove entity '" + entity->GetName() + "'. The battle needs it.", 2);
        return;
    }
    // Mended: a pass over the children never loses one under its feet; the next frame deletes it.
    if (inPass)
    {
        entity->Kill();
        return;
    }
    DeleteEntity(entity);
}

void cGameWorld::DespawnEntity(const cString& name)
{
    cBody* entity = FindEntity(name);
    if (entity != nullptr && entity == followedBug)
    {
        followedBug = nullptr;
    }
    RemoveEntity(entity);
    entityListChanged = true;
}

void cGameWorld::ForgetEverywhere(std::span<cBody* const> doomed)
{
    // Each doomed entity tells only the entities that hold a reference to it (cBodyRef.h), the
    // doomed ones too, before any is deleted: a death costs what names it, not the crowd.
    for (cBody* entity : doomed)
    {
        entity->TellReferrers();
    }
    for (cBody* entity : doomed)
    {
        ForgetInWorld(entity);
    }
}

void cGameWorld::ForgetInWorld(cBody* entity)
{
    if (followedBug == entity)
    {
        followedBug = nullptr;
    }
    if (entity->GetTag() == "BUG")
    {
        classLoads.Forget(static_cast<ceBug*>(entity));
    }
    if (hoveredEntity == entity)
    {
        hoveredEntity = nullptr;
        if (hud != nullptr)
        {
            hud->SetHintText(0, "");
        }
    }
    if (camera == entity)
    {
        camera = nullptr;
    }
    if (explosionLight == entity)
    {
        explosionLight = nullptr;
    }
    if (projectileLight == entity)
    {
        projectileLight = nullptr;
    }
    for (cePlayer*& player : players)
    {
        if (player == entity)
        {
            player = nullptr;
        }
    }
    if (rayCast == entity)
    {
        rayCast = nullptr;
    }
    if (hud != nullptr)
    {
        hud->ForgetEntity(entity);
    }
    if (watcher != nullptr)
    {
        watcher->ForgetEntity(entity);
    }
}

void cGameWorld::DeleteEntity(cBody* entity)
{
    DeleteEntities(std::span<cBody* const>(&entity, 1));
}

void cGameWorld::DeleteEntities(std::span<cBody* const> doomed)
{
    ForgetEverywhere(doomed);
    // Out of the physics space in one batch, in the batch's order.
    std::vector<cPhysicsEntity*> leaving;
    for (cBody* entity : doomed)
    {
        if (entity->GetTag() == "LIGHT")
        {
            lights.RemoveValue(&static_cast<ceLight*>(entity)->GetLight());
        }
        if (space != nullptr)
        {
            if (auto* physics = dynamic_cast<cPhysicsEntity*>(entity); physics != nullptr && space->Contains(physics))
            {
                leaving.push_back(physics);
            }
        }
    }
    if (space != nullptr)
    {
        space->RemoveEntities(leaving);
    }
    for (cBody* entity : doomed)
    {
        RemoveChild(entity);
        delete entity;
    }
    entityListChanged = true;
}

void cGameWorld::RemoveAllEntities()
{
    bool wasClearing = clearing;
    clearing = true;
    // Everything goes, so no entity forgets another (a reference still naming a deleted one is
    // cleared by that deletion); only what outlives the clear forgets each one: the world's own
    // fields, the HUD and the watcher. Linear in the children, where a forget pass for each
    // child cost their square.
    std::vector<cBody*> leaving;
    std::vector<cPhysicsEntity*> leavingSpace;
    for (int i = 0; i < GetChildCount(); i++)
    {
        if (cBody* body = cBody::FromModule(GetChild(i)))
        {
            leaving.push_back(body);
            if (space != nullptr)
            {
                if (auto* physics = dynamic_cast<cPhysicsEntity*>(body); physics != nullptr && space->Contains(physics))
                {
                    leavingSpace.push_back(physics);
                }
            }
        }
    }
    for (cBody* body : leaving)
    {
        ForgetInWorld(body);
        if (body->GetTag() == "LIGHT")
        {
            lights.RemoveValue(&static_cast<ceLight*>(body)->GetLight());
        }
    }
    if (space != nullptr)
    {
        space->RemoveEntities(leavingSpace);
    }
    // The last first, as the list gives them.
    while (GetChildCount() > 0)
    {
        cModule* last = GetChild(GetChildCount() - 1);
        RemoveChild(last);
        delete last;
    }
    entityListChanged = true;
    clearing = wasClearing;
}

void cGameWorld::OnChildKilled(cBody* child)
{
    killedChildren.Add(child);
}

void cGameWorld::OnChildRemoved(cModule* child)
{
    killedChildren.Remove(child);
}

void cGameWorld::CollectKilled(cArray<cBody*>& killed)
{
    // In the child list's order, as a walk of the children found them: the batch is forgotten,
    // leaves the space and is deleted in that order.
    std::vector<std::pair<int, cBody*>> placed;
    for (cModule* child : killedChildren)
    {
        const int index = GetChildren().FindIndex(child->GetName());
        if (index < 0 || index >= GetChildCount() || GetChild(index) != child)
        {
            // Renamed behind the list's back, so out of its order: the walk finds them all.
            placed.clear();
            break;
        }
        placed.emplace_back(index, static_cast<cBody*>(child));
    }
    if (placed.size() == size_t(killedChildren.GetCount()))
    {
        std::sort(placed.begin(), placed.end());
        for (const auto& [index, child] : placed)
        {
            killed.Add(child);
        }
        return;
    }
    for (int i = 0; i < GetChildCount(); i++)
    {
        cBody* child = cBody::FromModule(GetChild(i));
        if (child != nullptr && child->IsDead())
        {
            killed.Add(child);
        }
    }
}

void cGameWorld::RemoveKilledEntities()
{
    if (killedChildren.GetCount() == 0)
    {
        return;
    }
    // Taken first: what dies during the sweep goes at the next one, and two killed neighbours
    // go in the same frame.
    cArray<cBody*> killed;
    CollectKilled(killed);
    killedChildren.Clear();
    bool wasClearing = clearing;
    clearing = true;
    if (killed.GetCount() > 0)
    {
        DeleteEntities(std::span<cBody* const>(killed.begin(), killed.end()));
    }
    clearing = wasClearing;
    killed.Free();
}

cBody* cGameWorld::FindEntity(const cString& name) const
{
    return cBody::FromModule(FindChild(name));
}

ceStart* cGameWorld::FindStart(int32_t side, int32_t index) const
{
    // Every launch asks this: the gates' group is short where the children are the whole
    // crowd. Every gate joins "Starts" at Init, so a gate found there once is the one the walk
    // below finds; none, or a (side, index) two gates share, takes the walk in child order.
    ceStart* single = nullptr;
    int matches = 0;
    static cGroupHandle startGroup("Starts");
    const cGroup* starts = startGroup.Get();
    for (int i = 0; starts != nullptr && i < starts->GetMemberCount() && matches < 2; i++)
    {
        cModule* member = starts->GetMember(i);
        if (member->GetParent() == this && member->GetTag() == "START")
        {
            auto* gate = static_cast<ceStart*>(member);
            if (gate->GetSideID() == side && gate->GetIndex() == index)
            {
                single = gate;
                matches++;
            }
        }
    }
    if (matches == 1)
    {
        return single;
    }
    for (int i = 0; i < GetChildCount(); i++)
    {
        cModule* child = GetChild(i);
        if (child->GetTag() != "START")
        {
            continue;
        }
        auto* gate = static_cast<ceStart*>(child);
        if (gate->GetSideID() == side && gate->GetIndex() == index)
        {
            return gate;
        }
    }
    return nullptr;
}

cParticleSystem* cGameWorld::FindParticleHolder(const cString& name) const
{
    cModule* child = FindChild(name);
    if (child == nullptr || child->GetTag() != "PARTICLEHOLDER")
    {
        return nullptr;
    }
    return static_cast<ceParticleHolder*>(child)->GetParticleSystem();
}

void cGameWorld::AddParticleHolder(cParticleSystem* system, const cString& name)
{
    auto* holder = static_cast<ceParticleHolder*>(SpawnEntity(name, "PARTICLEHOLDER"));
    if (holder == nullptr)
    {
        delete system;
        return;
    }
    holder->SetParticleSystem(system);
}

float cGameWorld::GetFlyHeight() const
{
    return menuMode ? kMenuFlyHeight : flyHeight;
}

int32_t cGameWorld::GetBugCount(int32_t side) const
{
    return side == 0 || side == 1 ? liveBugs[side] : 0;
}

cePlayer* cGameWorld::GetPlayer(int32_t side) const
{
    return side == 0 || side == 1 ? players[side] : nullptr;
}

cePlayer* cGameWorld::GetSecondPlayer(int32_t side) const
{
    return side == 1 ? players[1] : nullptr;
}

void cGameWorld::SetFollowedBug(ceBug* bug)
{
    for (int side = 1; side >= 0; side--)
    {
        if (players[side] != nullptr)
        {
            players[side]->SetSelectedCard(nullptr);
        }
    }
    followedBug = bug;
}

bool cGameWorld::IsTwoPlayerPlay()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->IsTwoPlayer();
}

cLevel* cGameWorld::CurrentLevel()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr ? dynamic_cast<cLevel*>(context->GetLevelModule()) : nullptr;
}
