#pragma once
// The battle world: the one scene body (name "GameWorld", class tag "GAMEWORLD") that owns
// every entity of a loaded world as its child bodies. It makes them by class tag from its
// prototypes ("SpawnEntity"), keeps the light list, the physics space and its render layer
// (priority 128) in step with them, and deletes them. The application makes one world at
// start-up and keeps it; every world script runs with the world as its context.
//
// Its frame (Update) removes what killed itself, steers the camera and runs the fixed 0.01 s
// steps of game/entities/cFixedStep.h: physics, then every entity, the start arrows and the
// mouse-over. Begin turns a freshly loaded world into a running battle; the HUD's events come
// to OnEvent, which launches the players' bugs (LaunchBug).
//
// Removal never leaves a dangling reference: during a pass RemoveEntity only kills; before an
// entity is deleted every entity holding a registered reference to it (cBodyRef.h), the world's
// own fields, the physics space, the HUD and the watcher (the editor) forget it, so a death
// costs what refers to it, not the crowd; a clear forgets only what outlives it. The camera, the flash lights, the players and the ray cast
// of a begun world are refused; Clear takes them. Everything runs on the main thread except
// a load's Setup, Clear, SpawnEntity and Begin on the job thread while the world is not shown.
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/cTextHandle.h"
#include "engine/graphics/cBody.h"
#include "engine/graphics/cpeField.h"
#include "engine/gui/cEventHandler.h"
#include "engine/physics/cHeldOrder.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cBugGrid.h"
#include "game/entities/cClassLoadInbox.h"
#include "game/entities/cFixedStep.h"
#include "source/base/cArray.h"
#include "source/base/cOrderedSet.h"
#include "source/base/cRandom.h"
#include "source/base/cSearchableList.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

class cGameInterface;
class cLayer;
class cLevel;
class cParticleSystem;
class cPhysicsSpace;
class cSoundChannel;
class ceBug;
class ceCamera;
class ceGameGizmo;
class ceLight;
class ceMouseRayCast;
class cePlayer;
class ceStart;
struct cLight;

class cGameWorld : public cBody, public cEventHandler, public cBattleHost
{
public:
    // Told before an entity is deleted (the editor); not owned.
    class cEntityWatcher
    {
    public:
        virtual void ForgetEntity(const cBody* gone) = 0;

    protected:
        ~cEntityWatcher() = default;
    };

    static constexpr int kLayerPriority = 128;
    // The entities a world takes: a shipped world holds a few hundred; a world file of a
    // hundred thousand is refused beyond this. Spawns beyond it are refused, the first one
    // logged.
    static constexpr int kMaxEntities = 10000;
    static constexpr int kWindFieldCount = 5;
    static constexpr float kMenuFlyHeight = 60.0f;

    enum eProperty
    {
        kFogType = 23,
        kFogColor = 24,
        kFogStart = 25,
        kFogEnd = 26,
        kOffset = 27,
        kWidth = 28,
        kHeight = 29,
        kFlyHeight = 30,
        kMaxCamDistance = 31,
        kMinCamDistance = 32,
        kMinAngle = 33,
        kMaxYaw = 34,
        kWindParticle = 35,
        kDustParticle = 36,
        kDustType = 37,
        kAmbientSfx = 38
    };

    enum eCommand
    {
        kSpawnEntity = 2,
        kDespawnEntity = 3,
        // A saved game's last line: the application's random state the flowers bloom by.
        kSaveFlowerRandom = 4,
        // A saved game's order of contacts (cHeldOrder.h): one line per finer cell, one per body.
        kSaveHashSection = 5,
        kSaveHashOrder = 6
    };

    // Name "GameWorld", tag "GAMEWORLD", the HUD made (suspended, in the GUI root when one
    // exists), properties and commands registered; not set up.
    cGameWorld();
    ~cGameWorld() override;

    void ExecuteCommand(const cCommand& command) override;
    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // The frame: the application passes the frame time as both.
    void Update(float step, float frameTime) override;
    // The HUD's events (listener id 0).
    void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c) override;

    // Lifecycle.
    // Once: the layer (listed with the renderer), the physics space, the prototypes.
    void Setup();
    // Before every load: every entity goes, the layer is switched off, the HUD reset.
    void Clear();
    // Clear, then the HUD, the prototypes, the layer (unlisted first) and the space go.
    void Teardown();
    // The shared particle systems of a new world, before its script runs.
    void CreateParticleSystems();
    // A loaded world becomes a running battle; on a begun world only the fog, the light
    // list, the counts and the accumulator are refreshed.
    void Begin();
    // A prototype the world does not make itself; owned from here on. A tag that has one
    // already is refused.
    void AddPrototype(cBody* prototype);

    // Registry.
    cBody* SpawnEntity(const cString& name, const cString& classTag) override;
    void RemoveEntity(cBody* entity);
    void DespawnEntity(const cString& name);
    cBody* FindEntity(const cString& name) const override;
    ceStart* FindStart(int32_t side, int32_t index) const;
    cParticleSystem* FindParticleHolder(const cString& name) const override;
    void AddParticleHolder(cParticleSystem* system, const cString& name);
    cBody* FindPrototype(const cString& classTag) const;

    // Launching: a bug of that class leaves the side's gate of that Index; null when the gate
    // is missing or burning.
    ceBug* LaunchBug(const cString& bugClass, int32_t side, int32_t gateIndex, bool captive,
                     bool immediate) override;

    // Camera, once per frame and once by Begin.
    void UpdateCamera(float time);
    void AlignParticleBillboards(const cMatrix& view);

    // Queries.
    float GetFlyHeight() const override;
    int32_t GetBugCount(int32_t side) const;
    cePlayer* GetPlayer(int32_t side) const;
    cePlayer* GetSecondPlayer(int32_t side) const;
    void SetFollowedBug(ceBug* bug) override;
    ceBug* GetFollowedBug() const { return followedBug; }
    cBody* GetHoveredEntity() const { return hoveredEntity; }
    // The frame sets it from the picking ray each step; a child or null.
    void SetHoveredEntity(cBody* entity)
    {
        hoveredEntity = entity != nullptr && entity->GetParent() == this ? entity : nullptr;
    }

    // Accessors.
    cGameInterface* GetHUD() const { return hud; }
    ceCamera* GetCamera() const override { return camera; }
    ceLight* GetExplosionLight() const { return explosionLight; }
    ceLight* GetProjectileLight() const { return projectileLight; }
    ceMouseRayCast* GetRayCast() const { return rayCast; }
    cLayer* GetLayer() const { return layer; }
    cPhysicsSpace* GetPhysicsSpace() const { return space; }
    const cArray<cLight*>& GetLights() const { return lights; }
    const cSearchableList& GetPrototypes() const { return prototypes; }
    cpeField& GetWindField(int index) { return windFields[index]; }
    bool IsPaused() const { return paused; }
    void SetPaused(bool on) { paused = on; }
    // A continued battle stands still through its intro, as its level's clock does; unlike a
    // pause the HUD's screens go on meanwhile.
    bool IsHeld() const { return held; }
    void SetHeld(bool on) { held = on; }
    // Set by the editor module; the application's screen switches then take 0.01 s.
    bool IsEditorMode() const { return editorMode; }
    void SetEditorMode(bool on) { editorMode = on; }
    bool IsSetUp() const { return setUp; }
    bool IsTornDown() const { return tornDown; }
    bool IsBegun() const { return begun; }
    bool IsUpdating() const { return updating.load(); }
    bool IsMenuMode() const { return menuMode; }
    bool IsLooking() const { return looking; }
    bool HasEntityListChanged() const { return entityListChanged; }
    void ClearEntityListChanged() { entityListChanged = false; }
    float GetRunningTime() const { return runningTime; }
    float GetLastFrameTime() const { return lastFrameTime; }
    float GetAccumulator() const { return fixedStep.GetAccumulator(); }
    const cVector& GetMousePosition() const { return mousePosition; }
    // Without a GUI root the frame keeps the position set here (tests, benchmarks).
    void SetMousePosition(const cVector& position) { mousePosition = position; }
    uint32_t GetDustColor() const override { return dustColor; }
    void SetFogColor(uint32_t color) { fogColor = color; }
    void SetFogStart(float start) { fogStart = start; }
    void ResetFog();
    const cString& GetWorldName() const { return worldName; }
    void SetWorldName(const cString& name) { worldName = name; }
    float GetCameraDistance() const { return cameraDistance; }
    float GetTargetDistance() const { return targetDistance; }
    float GetCameraYaw() const { return cameraYaw; }
    float GetTargetYaw() const { return targetYaw; }
    float GetGustLevel() const { return gustLevel; }
    float GetGustTarget() const { return gustTarget; }
    float GetGustRate() const { return gustRate; }
    cSoundChannel* GetAmbientChannel() const { return ambientChannel; }
    const cRandom& GetRandom() const { return random; }
    void SetWatcher(cEntityWatcher* newWatcher) { watcher = newWatcher; }
    // The pause menu reads it: the mission can no longer be saved (cleared by Clear).
    bool IsSaveQuitHidden() const { return saveQuitHidden; }

    // The battle host: what the entities ask of the world.
    int32_t GetHudState() const override;
    bool IsMedalWon(int32_t medal) const override;
    void SetMedalWon(int32_t medal) override;
    void AwardMedal(int32_t medal) override;
    void ShowVictory(const cString& reason) override;
    void HideSaveQuitButton() override { saveQuitHidden = true; }
    cClassLoadInbox* GetClassLoadInbox() override { return &classLoads; }
    cVector GetOffset() const override { return offset; }
    float GetWidth() const override { return width; }
    float GetHeight() const override { return height; }
    void FlashLight(const cVector& position, uint32_t color, float intensity, float range,
                    float duration) override;
    bool HasPlayer(int32_t player) const override { return GetPlayer(player) != nullptr; }
    int32_t GetPlayerCounter(int32_t player, ePlayerCounter counter) const override;
    void SetPlayerCounter(int32_t player, ePlayerCounter counter, int32_t value) override;
    int32_t AddPlayerCounter(int32_t player, ePlayerCounter counter, int32_t amount) override;
    void AddCollectedNectar(int32_t player, int32_t amount) override;
    void DamageHive(int32_t player, float amount) override;
    void BurnGate(ceStart& gate) override;
    int32_t CountGateHit(ceStart& gate) override;

    // The saved game's lines of the physics order: the bodies of the space that a continue has
    // again (those saved, given in any order, and the world's own, which its Begin makes again),
    // in the space's order. The world that reads them takes the order once it has begun.
    cString GetContactOrderScript(std::span<cModule* const> saved) const;

    // For the battle's cost per bug.
    // The grid the bugs' searches use during the bodies pass (tests cross-check it).
    cBugGrid& GetBugGrid() { return bugGrid; }
    // The frame's first part: deletes every child that killed itself, as one batch. Public for
    // the benchmark of deaths.
    void RemoveKilledEntities();

protected:
    void OnChildKilled(cBody* child) override;
    void OnChildRemoved(cModule* child) override;

private:
    // The member a property that is one float as it is reads and writes, else null.
    float* PlainFloat(int propertyId);
    void RegisterWorldCommands();
    void RegisterWorldProperties();
    // The application's answers, false or null without a game context.
    static bool IsTwoPlayerPlay();
    static cLevel* CurrentLevel();
    // The registry's removal without the pass and core-entity rules.
    void DeleteEntity(cBody* entity);
    // The same for a batch: each one's referrers forget it, one removal from the physics space.
    void DeleteEntities(std::span<cBody* const> doomed);
    void ForgetEverywhere(std::span<cBody* const> doomed);
    // The killed children for the sweep, in the child list's order.
    void CollectKilled(cArray<cBody*>& killed);
    // The world's own fields, the HUD and the watcher.
    void ForgetInWorld(cBody* entity);
    bool IsCoreEntity(const cBody* entity) const;
    void RemoveAllEntities();
    void SetWindParticle(const cString& texture);
    void HandLayerFogAndLights();

    // The frame's parts.
    void StepOnce(float step, float realTime);
    void UpdateBodies(float step, float realTime);
    void UpdateArrows();
    // The look the step gives an arrow from its gate's condition and its player's chosen type
    // (switched off, so not collidable, without a choice or on the enemy's gates).
    void ShowArrowLook(ceGameGizmo& arrow, const ceStart& gate, bool twoPlayer) const;
    void UpdateMouseOver();
    void ShowBugTooltip(ceBug* bug);
    void ShowArrowTooltip(ceGameGizmo* arrow, ceStart* gate);
    // The followed bug's floating text has less than 3 s left.
    bool IsFollowedTextEnding() const;
    void UpdateAmbient(float dt);
    void NewGust();
    void UpdateView();
    void CountBugs();
    float NextDraw();
    cVector ReadMousePosition() const;

    // Begin's parts.
    void BindGates();
    void MakeCoreEntities();
    void MakeArrows();
    void SetPlayersFromLevel(cModule& level);
    void PlaceCamera();
    // The order of contacts a saved game's lines described, once every body is in the space.
    void TakeSavedOrder();
    void ReadHashOrder(const cCommand& command);
    void ReadHashSection(const cCommand& command);

    // Input's parts.
    cePlayer* GetActingPlayer() const;
    void ClickArrow(cBody* arrow);
    void PressGateKey(int32_t character);
    void TryLaunch(cePlayer* player, int32_t side, ceStart* gate);
    void LaunchFor(cePlayer* player, int32_t side, int32_t gateIndex);
    void AwardLaunchMedal(const cString& bugClass);

    // Read from a saved game's lines, taken (and emptied) at the end of Begin.
    struct cSavedOrder
    {
        std::vector<cString> names;
        std::vector<cHeldPlace> places;
        std::vector<cSectionKey> finer;
    };
    cSavedOrder savedOrder;

    cRandom random;
    cLayer* layer = nullptr;
    cPhysicsSpace* space = nullptr;
    cGameInterface* hud = nullptr;
    cFixedStep fixedStep;
    cString worldName;
    int32_t fogType = 0;
    uint32_t fogColor = 0;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    cVector offset{0.0f, -50.0f, 0.0f};
    float width = 280.0f;
    float height = 200.0f;
    float flyHeight = 60.0f;
    float maxCamDistance = 300.0f;
    float minCamDistance = 150.0f;
    float minAngle = 0.897598f;
    float maxYaw = 1.5f;
    uint32_t dustColor = 0;
    bool setUp = false;
    bool tornDown = false;
    float lastFrameTime = 0.0f;
    float runningTime = 0.0f;
    // The view the particle billboards were last faced to, and their axes: inverted again only
    // when it changed.
    cMatrix billboardView;
    cVector billboardAxes[3];  // right, up, normal
    bool billboardValid = false;
    bool billboardKnown = false;
    // Polled by a load's Clear on the job thread.
    std::atomic<bool> updating{false};
    bool begun = false;
    bool paused = false;
    bool held = false;
    bool editorMode = false;
    bool entityListChanged = false;
    float cameraYaw = 0.0f;
    float targetYaw = 0.0f;
    float cameraDistance = 0.0f;
    float targetDistance = 0.0f;
    bool looking = false;
    bool menuMode = false;
    float gustLevel = 0.0f;
    float gustTarget = 0.0f;
    float gustRate = 0.5f;
    cArray<cLight*> lights;
    ceCamera* camera = nullptr;
    ceLight* explosionLight = nullptr;
    ceLight* projectileLight = nullptr;
    cePlayer* players[2] = {nullptr, nullptr};
    ceMouseRayCast* rayCast = nullptr;
    cSearchableList prototypes;
    cSoundChannel* ambientChannel = nullptr;
    // A missing ambient file is tried again at the next Begin only.
    bool ambientMissing = false;
    ceBug* followedBug = nullptr;
    cClassLoadInbox classLoads;
    bool saveQuitHidden = false;
    // A spawn beyond kMaxEntities was refused and logged since the last Clear.
    bool entityCapLogged = false;
    int32_t liveBugs[2] = {0, 0};
    cVector mousePosition;
    cBody* hoveredEntity = nullptr;
    // The hovered bug's type name as the tooltip shows it: its card is found when the class
    // under the pointer changes, its text again when the language changes.
    cString tooltipClass;
    bool tooltipHasCard = false;
    cTextHandle tooltipName;
    cpeField windFields[kWindFieldCount];
    cEntityWatcher* watcher = nullptr;
    // Inside a pass over the children: removal only kills.
    bool inPass = false;
    cArray<cModule*> passSnapshot;  // the outermost pass's list, kept for its room
    // Clear takes the core entities that removal otherwise refuses.
    bool clearing = false;
    // The children killed since the last sweep, in the order they died: the sweep walks these,
    // not the crowd. A child that leaves the list leaves this too.
    cOrderedSet<cModule> killedChildren;
    // For the battle's cost per bug.
    // Where the bugs are during the bodies pass: their searches ask it.
    cBugGrid bugGrid;
};
