// The battle world's frame: removal of killed entities, wind, camera, the fixed steps (physics,
// entities, start arrows, mouse-over), ambient gusts, the view and the live bug counts.
#include <cmath>
#include <cstring>

#include "engine/core/cGroup.h"
#include "engine/core/cGroupHandle.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundManager.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cParticleSystem.h"
#include "engine/graphics/cpsFlow.h"
#include "engine/graphics/cpsGrains.h"
#include "engine/gui/cInterface.h"
#include "engine/physics/cPhysicsSpace.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/ceMouseRayCast.h"
#include "game/entities/ceParticleHolder.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

namespace
{
constexpr float kHalfPi = 1.5707963267948966f;
constexpr const char* kWindHolder = "ps_windobject0";
constexpr uint32_t kHoverTop = 0xCFFFFFFF;
constexpr uint32_t kHoverBottom = 0x40C080FF;
constexpr uint32_t kWaitTop = 0x80C0C0C0;
constexpr uint32_t kWaitBottom = 0x40404040;
constexpr uint32_t kBurnTop = 0x80FFC0C0;
constexpr uint32_t kBurnBottom = 0x40FF4040;

// The arrow's gate when the entity is a start arrow attached to one.
ceStart* GateOfArrow(cBody* entity)
{
    if (entity == nullptr || entity->GetTag() != "GAMEGIZMO")
    {
        return nullptr;
    }
    return static_cast<ceGameGizmo*>(entity)->GetGate();
}

// A chosen type's arrow shows its gate's condition: burning, waiting, else ready unless it is
// highlighted under the mouse.
void ShowGateCondition(ceGameGizmo& arrow, const ceStart& gate, bool keepHighlight)
{
    if (gate.IsBurning())
    {
        arrow.SetState(ceGameGizmo::kArrowBurning);
    }
    else if (gate.IsWaiting())
    {
        arrow.SetState(ceGameGizmo::kArrowWaiting);
    }
    else if (!(keepHighlight && arrow.GetState() == ceGameGizmo::kArrowHighlighted))
    {
        arrow.SetState(ceGameGizmo::kArrowReady);
    }
}

// A crowd's entities no longer fit the nearer caches, and each update began by waiting for its
// entity's lines, then its child list, then its children. They are asked for in a pipeline
// instead, each stage reading only lines an earlier one asked for: the entity's first lines
// kAhead turns before its own, what its update reads half as far ahead, its children's lines a
// quarter as far. Every snapshot pointer is live through the pass (removal only kills), so
// reading an entity ahead is safe; a child is only asked for, never read.
// An entity's first two lines: its class, its flags and the fields its update reads first.
// Inlined by force: as a call of its own GCC finds it free of effects and drops it.
[[gnu::always_inline]] inline void AskForFirstLines(const cModule* module)
{
    __builtin_prefetch(module);
    __builtin_prefetch(reinterpret_cast<const char*>(module) + 64);
}

// What the entity's update reads next; only a body has more to ask for.
[[gnu::always_inline]] inline void AskForUpdate(cModule* module)
{
    if (const cBody* body = cBody::FromModule(module))
    {
        body->PrefetchUpdate();
    }
}

void PrefetchAhead(const cArray<cModule*>& snapshot, int i)
{
    constexpr int kAhead = 12;
    const int count = snapshot.GetCount();
    if (i == 0)
    {
        for (int at = 0; at < count && at < kAhead; at++)
        {
            AskForFirstLines(snapshot[at]);
        }
        for (int at = 0; at < count && at < kAhead / 2; at++)
        {
            AskForUpdate(snapshot[at]);
        }
    }
    if (i + kAhead < count)
    {
        AskForFirstLines(snapshot[i + kAhead]);
    }
    if (i + kAhead / 2 < count)
    {
        AskForUpdate(snapshot[i + kAhead / 2]);
    }
    if (i + kAhead / 4 < count)
    {
        if (const cBody* body = cBody::FromModule(snapshot[i + kAhead / 4]))
        {
            body->PrefetchChildrenForUpdate();
        }
    }
}
}  // namespace

void cGameWorld::Update(float step, float frameTime)
{
    const bool running = setUp && begun;
    if (running)
    {
        updating = true;
    }
    // Class scripts read on the job thread run first, on this thread, each with its bug.
    if (setUp)
    {
        classLoads.Drain();
    }
    const bool frozen = paused || held || editorMode;
    // Mended: the camera follows the mouse while paused, so it gets the real time then.
    const float cameraTime = paused && !editorMode ? frameTime : step;
    float dt = step;
    if (frozen)
    {
        dt = 0.0f;
        if (begun && layer != nullptr)
        {
            layer->SetPaused(true);
        }
    }
    else if (begun)
    {
        runningTime += frameTime;
        if (layer != nullptr)
        {
            layer->SetPaused(false);
        }
    }
    if (!(dt <= cFixedStep::kLongestFrame))
    {
        dt = 0.0f;
    }
    if (running)
    {
        RemoveKilledEntities();
        mousePosition = ReadMousePosition();
        for (cpeField& field : windFields)
        {
            field.Apply(dt);
        }
        UpdateCamera(!(cameraTime <= cFixedStep::kLongestFrame) ? 0.0f : cameraTime);
    }
    lastFrameTime = dt;
    // A held battle's entities are not even refreshed: a frozen refresh still resolves contacts
    // and lets bugs decide, which a battle that never stood does not.
    if (running && !held)
    {
        fixedStep.Run(frameTime, frozen, [this, frozen](float fixed, float realTime) {
            if (fixed > 0.0f)
            {
                StepOnce(fixed, realTime);
            }
            else if (frozen)
            {
                // Everything refreshes without moving, and contacts are still resolved.
                UpdateBodies(0.0f, 0.0f);
                space->Step();
            }
            else
            {
                UpdateBodies(0.0f, realTime);
            }
        });
    }
    if (running)
    {
        UpdateAmbient(dt);
        AlignParticleBillboards(GetWorldMatrix());
        UpdateView();
        CountBugs();
        if (hud != nullptr)
        {
            hud->SetHidden(false);
        }
    }
    else if (setUp)
    {
        if (layer != nullptr)
        {
            layer->SetVisible(false);
        }
        if (hud != nullptr)
        {
            hud->SetHidden(true);
        }
    }
    updating = false;
}

void cGameWorld::StepOnce(float step, float realTime)
{
    space->Step();
    UpdateBodies(step, realTime);
    UpdateArrows();
    UpdateMouseOver();
}

void cGameWorld::UpdateBodies(float step, float realTime)
{
    // A snapshot: entities spawned during the pass update from the next one, and removal during
    // the pass only kills, so every pointer here stays valid. It copies the pointers only; each
    // child is first touched (is it a body, is it alive) when its turn comes. The outermost pass
    // keeps its list's room for the next step instead of making it anew; a pass inside it has a
    // list of its own.
    const bool wasInPass = inPass;
    cArray<cModule*> nestedSnapshot;
    cArray<cModule*>& snapshot = wasInPass ? nestedSnapshot : passSnapshot;
    const int count = GetChildCount();
    snapshot.SetCount(count);
    for (int i = 0; i < count; i++)
    {
        snapshot[i] = GetChild(i);
    }
    inPass = true;
    static cGroupHandle bugs("Bugs");
    bugGrid.BeginPass(bugs.Get());
    for (int i = 0; i < count; i++)
    {
        PrefetchAhead(snapshot, i);
        cBody* child = cBody::FromModule(snapshot[i]);
        if (child != nullptr && !child->IsDead())
        {
            child->Update(step, realTime);
            // A bug moves and changes waypoint only in its own update.
            bugGrid.Refresh(child);
        }
    }
    bugGrid.EndPass();
    inPass = wasInPass;
    nestedSnapshot.Free();
    snapshot.SetCount(0);
}

void cGameWorld::UpdateArrows()
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr)
    {
        return;
    }
    const bool twoPlayer = IsTwoPlayerPlay();
    static cGroupHandle arrowGroup("GameGizmos");
    cGroup* arrows = arrowGroup.Get();
    for (int i = 0; i < arrows->GetMemberCount(); i++)
    {
        cModule* member = arrows->GetMember(i);
        if (member->GetParent() != this || member->GetTag() != "GAMEGIZMO")
        {
            continue;
        }
        auto* arrow = static_cast<ceGameGizmo*>(member);
        ceStart* gate = arrow->GetGate();
        if (gate == nullptr)
        {
            continue;
        }
        const int32_t side = gate->GetSideID();
        if (side == 0 || twoPlayer)
        {
            cePlayer* player = players[side == 0 ? 0 : 1];
            if (player == nullptr)
            {
                continue;
            }
            if (player->GetHiveHealth() <= 0.0f && !gate->IsBurning())
            {
                gate->SetBurning();
            }
        }
        else
        {
            cLevel* level = CurrentLevel();
            if (level != nullptr && level->GetEnemyBase() <= 0.0f && !gate->IsBurning())
            {
                gate->SetBurning();
            }
        }
        ShowArrowLook(*arrow, *gate, twoPlayer);
    }
}

void cGameWorld::ShowArrowLook(ceGameGizmo& arrow, const ceStart& gate, bool twoPlayer) const
{
    const int32_t side = gate.GetSideID();
    if (side != 0 && !twoPlayer)
    {
        arrow.SetState(ceGameGizmo::kArrowSwitchedOff);
        return;
    }
    const cePlayer* player = players[side == 0 ? 0 : 1];
    if (player == nullptr)
    {
        return;
    }
    if (player->GetSelectedCard() != nullptr)
    {
        ShowGateCondition(arrow, gate, true);
    }
    else
    {
        arrow.SetState(ceGameGizmo::kArrowSwitchedOff);
    }
}

void cGameWorld::UpdateMouseOver()
{
    if (rayCast == nullptr || hud == nullptr)
    {
        return;
    }
    cBody* hit = rayCast->GetHit();
    if (hit != nullptr)
    {
        hud->SetHintColors(0, kHoverTop, kHoverBottom);
        if (hit->GetTag() == "BUG")
        {
            ShowBugTooltip(static_cast<ceBug*>(hit));
        }
        else if (ceStart* gate = GateOfArrow(hit))
        {
            ShowArrowTooltip(static_cast<ceGameGizmo*>(hit), gate);
        }
    }
    else if (hoveredEntity != nullptr)
    {
        hud->SetHintText(0, "");
        if (ceStart* gate = GateOfArrow(hoveredEntity))
        {
            for (cePlayer* player : players)
            {
                if (player != nullptr && player->GetSelectedCard() != nullptr)
                {
                    ShowGateCondition(*static_cast<ceGameGizmo*>(hoveredEntity), *gate, false);
                }
            }
        }
    }
    hoveredEntity = hit;
    rayCast->SetScreenPosition(mousePosition);
}

void cGameWorld::ShowArrowTooltip(ceGameGizmo* arrow, ceStart* gate)
{
    const bool twoPlayer = IsTwoPlayerPlay();
    cePlayer* player = players[twoPlayer ? 1 : 0];
    if (player == nullptr || player->GetSelectedCard() == nullptr)
    {
        return;
    }
    const bool ownGate = twoPlayer ? gate->GetSideID() != 0 : gate->GetSideID() == 0;
    if (!ownGate)
    {
        arrow->SetState(ceGameGizmo::kArrowSwitchedOff);
        return;
    }
    cInterpreter* interpreter = cInterpreter::Get();
    auto text = [interpreter](const char* id) { return interpreter != nullptr ? interpreter->GetText(id) : cString(id); };
    if (gate->IsWaiting())
    {
        arrow->SetState(ceGameGizmo::kArrowWaiting);
        hud->SetHintText(0, text("GUI_WAIT"));
        hud->SetHintColors(0, kWaitTop, kWaitBottom);
    }
    else if (gate->IsBurning())
    {
        arrow->SetState(ceGameGizmo::kArrowBurning);
        hud->SetHintText(0, text("GUI_BURNING"));
        hud->SetHintColors(0, kBurnTop, kBurnBottom);
    }
    else
    {
        arrow->SetState(ceGameGizmo::kArrowHighlighted);
        hud->SetHintText(0, text("GUI_STARTHERE"));
    }
}

void cGameWorld::UpdateAmbient(float dt)
{
    cSoundManager* sound = cSoundManager::Get();
    if (sound == nullptr)
    {
        return;
    }
    if (ambientChannel == nullptr)
    {
        if (ambientMissing)
        {
            return;
        }
        cString name = GetStringProperty("AmbientSfx");
        if (name.IsEmpty() || sound->GetFreeChannel() == nullptr)
        {
            // Every channel busy: next frame.
            return;
        }
        cSoundChannel* channel = sound->PlaySound(name, 0.0f, 0.0f, 1.0f, true);
        // Mended: a channel is kept only when it plays; a missing file waits for the next Begin.
        if (channel == nullptr || channel->IsIdle())
        {
            ambientMissing = true;
            Log("Cannot play ambient sound '" + name + "'. Sound not found.", 2);
            return;
        }
        ambientChannel = channel;
        return;
    }
    const float change = gustRate * dt;
    if (gustTarget > gustLevel)
    {
        gustLevel += change;
        if (gustLevel >= gustTarget)
        {
            gustLevel = gustTarget;
            NewGust();
        }
    }
    else
    {
        gustLevel -= change;
        if (gustLevel <= gustTarget)
        {
            gustLevel = gustTarget;
            NewGust();
        }
    }
    // The channel's level is the gust, applied at once through the engine's volume law.
    ambientChannel->SetOwnVolume(gustLevel);
}

void cGameWorld::NewGust()
{
    gustTarget = 0.2f + 0.8f * NextDraw();
    gustRate = 0.05f + 0.25f * NextDraw();
}

float cGameWorld::NextDraw()
{
    return random.Range(0.0f, 1.0f);
}

void cGameWorld::AlignParticleBillboards(const cMatrix& view)
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr)
    {
        return;
    }
    static cGroupHandle holderGroup("ParticleHolders");
    cGroup* holders = holderGroup.Get();
    // One inverse of the view while it stays (compared bit for bit): every holder's system faces
    // the same camera.
    if (!billboardKnown || std::memcmp(&billboardView, &view, sizeof view) != 0)
    {
        const cParticleSystem::cBillboard faced = cParticleSystem::BillboardFromView(view);
        billboardAxes[0] = faced.right;
        billboardAxes[1] = faced.up;
        billboardAxes[2] = faced.normal;
        billboardValid = faced.valid;
        billboardView = view;
        billboardKnown = true;
    }
    cParticleSystem::cBillboard billboard{billboardAxes[0], billboardAxes[1], billboardAxes[2]};
    billboard.valid = billboardValid;
    for (int i = 0; i < holders->GetMemberCount(); i++)
    {
        cModule* member = holders->GetMember(i);
        if (member->GetTag() != "PARTICLEHOLDER")
        {
            continue;
        }
        if (cParticleSystem* system = static_cast<ceParticleHolder*>(member)->GetParticleSystem())
        {
            system->SetBillboard(billboard);
        }
    }
}

void cGameWorld::UpdateView()
{
    if (layer == nullptr || camera == nullptr)
    {
        return;
    }
    // The camera's rows C with the translation -position x C: a point x is seen at (x - position) x C.
    cMatrix view = camera->GetLocalMatrix();
    const cVector position = camera->GetPosition();
    float translation[3];
    for (int column = 0; column < 3; column++)
    {
        translation[column] = -(position.x * view.At(0, column) + position.y * view.At(1, column) +
                                position.z * view.At(2, column));
    }
    view.SetRow(3, cVector{translation[0], translation[1], translation[2]});
    layer->GetView() = view;
    layer->SetEyePosition(position);
}

cVector cGameWorld::ReadMousePosition() const
{
    cInterface* gui = cQorrin::GetGUIRoot();
    if (gui == nullptr || gui->GetMouseMaxX() <= 0 || gui->GetMouseMaxY() <= 0)
    {
        return mousePosition;
    }
    cVector position = gui->ToVirtual();
    position.z = 0.0f;
    return position;
}

namespace
{
struct cCurveKey
{
    float position;
    uint32_t color;
};
struct cSizeKey
{
    float position;
    float size;
};
}  // namespace

void cGameWorld::CreateParticleSystems()
{
    if (layer != nullptr && !layer->GetBodyCount())
    {
        layer->AddBody(this);
    }
    auto makeFlow = [this](const char* name, int capacity, const char* texture, int field) {
        auto* flow = QNEW cpsFlow();
        flow->SetCapacity(capacity);
        flow->SetMaterialByName("SYSTEM/xblended");
        flow->SetTextureByName(texture, 0);
        windFields[field].AddSystem(flow);
        AddParticleHolder(flow, name);
        return FindParticleHolder(name) == flow ? flow : nullptr;
    };
    // Keys marked "set" go into the default curve; "replaced" curves are emptied first.
    if (cpsFlow* glow = makeFlow("ps_createglow0", 500, "particles/blob_01", 0))
    {
        glow->GetColorCurve().AddColor(0x7F4080FF, 0.0f);
        glow->GetColorCurve().AddColor(0x3F0000FF, 1.0f);
    }
    if (cpsFlow* glow = makeFlow("ps_createglow1", 500, "particles/blob_01", 0))
    {
        glow->GetColorCurve().AddColor(0x7FFF8040, 0.0f);
        glow->GetColorCurve().AddColor(0x3FFF0000, 1.0f);
    }
    if (cpsFlow* smoke = makeFlow("ps_holesmoke", 1500, "GUI/gizmos/glow_star_01", 1))
    {
        smoke->GetColorCurve().Clear();
        for (const cCurveKey& key : {cCurveKey{0.0f, 0xFFFF8000}, cCurveKey{0.1f, 0xFF800000},
                                     cCurveKey{0.3f, 0x5F000000}, cCurveKey{1.0f, 0x2FC0C0C0}})
        {
            smoke->GetColorCurve().AddColor(key.color, key.position);
        }
        smoke->GetSizeCurve().Clear();
        for (const cSizeKey& key : {cSizeKey{0.0f, 10.0f}, cSizeKey{0.4f, 20.0f}, cSizeKey{1.0f, 40.0f}})
        {
            smoke->GetSizeCurve().AddValue(key.position, key.size);
        }
        smoke->SetTemplateLife(3.0f);
        smoke->SetTemplateSpin(kHalfPi);
    }
    if (cpsFlow* smoke = makeFlow("ps_projectilesmoke", 1000, "GUI/gizmos/glow_star_01", 2))
    {
        smoke->GetSizeCurve().Clear();
        for (const cSizeKey& key : {cSizeKey{0.0f, 10.0f}, cSizeKey{0.2f, 15.0f}, cSizeKey{1.0f, 40.0f}})
        {
            smoke->GetSizeCurve().AddValue(key.position, key.size);
        }
        smoke->SetFadeTimes(0.1f, 2.5f);
        smoke->SetTemplateLife(3.0f);
        smoke->SetTemplateSpin(kHalfPi);
    }
    if (cpsFlow* spark = makeFlow("ps_spark", 200, "GUI/gizmos/glow_star_01", 3))
    {
        spark->GetColorCurve().Clear();
        for (const cCurveKey& key : {cCurveKey{0.0f, 0x4FFF6000}, cCurveKey{0.4f, 0x4FFF6000},
                                     cCurveKey{0.5f, 0xCFFFFF00}, cCurveKey{1.0f, 0x2FFFFFFF}})
        {
            spark->GetColorCurve().AddColor(key.color, key.position);
        }
        spark->GetSizeCurve().Clear();
        for (const cSizeKey& key : {cSizeKey{0.0f, 2.0f}, cSizeKey{0.3f, 5.0f}, cSizeKey{1.0f, 0.0f}})
        {
            spark->GetSizeCurve().AddValue(key.position, key.size);
        }
        spark->SetTemplateLife(2.5f);
    }
    auto* grains = QNEW cpsGrains();
    grains->SetMaterialByName("SYSTEM/xblended");
    grains->SetTextureByName("particles/pe_dandelion", 0);
    grains->SetDrawMode(2);
    // Growing the pool places all 80 grains at once.
    grains->SetCapacity(80);
    windFields[4].AddSystem(grains);
    AddParticleHolder(grains, kWindHolder);
    if (cParticleSystem* wind = FindParticleHolder(kWindHolder))
    {
        wind->SetActive(false);
    }
}
