#pragma once
// The game's entities (game/entities): every body a battle world holds, from the bug unit below
// to waypoints, gates, players, lights, the camera and props. They sit above the physics layer
// and below the world; what they need of the world they ask through cBattleHost, what they need
// of the application through cGameContext, and sounds go through GameSound.h. Entities are made
// by class tag from the world's prototypes (Spawn), named, Init-ed once, updated with the
// (step, real time) pairs of cFixedStep.h, and deleted by the world at the start of the frame
// after they were killed, once every other entity forgot them (ForgetEntity). Main thread only,
// except for a bug's DoJob.
//
// ceBug (class tag "BUG"): the unit both sides breed and fight with, a steered sphere (ceActive)
// and a job receiver (cWorker). What kind of bug it is comes from its bug class: a name such as
// "ant" and the script "Scripts/Bugs/" + class + ".qsc" whose property lines set the model,
// animations, materials, speed, health, damages, reaches, timings and sounds. A deferred class
// load only reads that script on the job thread; the host's class-load inbox hands the text back
// to the main thread, where the lines run with the bug as context. Until its class has loaded
// the bug is not ready and its update does nothing. A saved world restores a bug from
// "SetBugClass", "Save_SetWaypoints", "Save_RideOn" and its property lines without running the
// class script.
#include <atomic>
#include <cstdint>
#include <limits>
#include <span>

#include "engine/core/cTextHandle.h"
#include "engine/core/cWorker.h"
#include "engine/graphics/cpeSimplePointEmitter.h"
#include "game/entities/GameSound.h"
#include "game/entities/cPartCache.h"
#include "game/entities/ceActive.h"
#include "source/base/cRandom.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

class cAnimatedObject;
class cBattleHost;
class cClassLoadInbox;
class cGroup;
class cJob;
class cSprite;
class cText;
class ceNectar;
class ceProjectile;
class ceStart;
class ceWayPoint;

class ceBug : public ceActive, public cWorker
{
public:
    // Behaviour states (the number is what "Save_BugState" stores); other values idle too.
    enum eBugState : int32_t
    {
        bs_idle = 0,
        bs_spawned = 1,
        bs_decide = 3,
        bs_move = 4,
        bs_melee = 5,
        bs_ranged = 6,
        bs_special = 7,
        bs_dying = 8,
        bs_dead = 9,
        bs_captive = 11,
        bs_riding = 12,
        bs_jumping = 13,
    };

    // The class names the common rules test, cached when the class name is set.
    enum class eBugKind : int32_t
    {
        kPlain = 0,
        kBee,
        kWildBee,
        kWasp,
        kBomberBee,
        kSpider,
        kToxicBug,
        kStinkBug,
        kCaterpillar,
        kPoisonPillar,
        kRhinoBeetle,
        kBigBangBug,
        kWaterBeetle,
        kGiantWaterBeetle,
        kTick,
        kWaspHero,
        kWaspHeroTick,
        kBeetleHero,
        kBeetleHeroTick,
        kToxicHero,
        kToxicHeroTick,
    };

    // Property ids, after ceActive's 26-30.
    enum eProperty : int
    {
        kScaleFactor = 31,
        kCanFly = 32,
        kCanGather = 33,
        kSpeed = 34,
        kModel = 35,
        kAnimWalk = 36,
        kAnimIdle = 37,
        kAnimNormalAttack = 38,
        kAnimSpecialAttack = 39,
        kAnimHurt = 40,
        kAnimSpecialMove = 41,
        kMaterial0 = 42,
        kMaterial1 = 43,
        kAnimBaseSpeed = 44,
        kAnimRatio = 45,
        kRadius = 46,
        kAttackSpeed = 47,
        kAttackWaitMin = 48,
        kAttackWaitMax = 49,
        kAttackHitFrame = 50,
        kInitialHealth = 51,
        kMeleeDamage = 52,
        kRangedDamage = 53,
        kSpecialDamage = 54,
        kMeleeDistance = 55,
        kRangedDistance = 56,
        kAirDistance = 57,
        kRangedRange = 58,
        kHiveDamage = 59,
        kReload = 60,
        kWaveAmplitude = 61,
        kWinText = 62,
        kBaseText = 63,
        kAttackSfx = 64,
        kAttackBSfx = 65,
        kProjectileSfx = 66,
        kAttackPitch = 67,
        kSavePlayerID = 68,
        kSaveFollowPathOn = 69,
        kSaveReturning = 70,
        kSaveFlying = 71,
        kSaveCurrentHealth = 72,
        kSaveWait = 73,
        kSaveInternalTimer = 74,
        kSaveTargetPosition = 75,
        kSaveWaypointPercent = 76,
        kSaveFreezeTimer = 77,
        kSavePoisonTimer = 78,
        kSaveKills = 79,
        kSaveHadConflict = 80,
        kSaveBugState = 81,
        kSaveReloadTimer = 82,
        kSaveFlyTime = 83,
        kSaveFlyCurrentTime = 84,
        kSaveLinearDamping = 85,
        kSaveMovingVelocity = 86,
    };

    // Command ids; the body's "ConnectTo" and "DisconnectFrom" follow in the same table.
    enum eCommand : int
    {
        kSetBugClass = 2,
        kSaveSetWaypoints = 3,
        kSaveRideOn = 4,
        kSaveRandom = 5,
        kSaveAnimation = 6,
        kSaveCarry = 7,
        kSaveGlow = 8,
        kSaveAlert = 9,
    };

    // Animation slots.
    enum eAnimSlot : int
    {
        kSlotWalk = 0,
        kSlotIdle = 1,
        kSlotNormalAttack = 2,
        kSlotSpecialAttack = 3,
        kSlotHurt = 4,
        kSlotSpecialMove = 5,
    };

    static constexpr int kHitFrames = 4;
    static constexpr int kHeldSpikes = 5;
    static constexpr uint32_t kRedModelTint = 0xFFFF7060;
    static constexpr uint32_t kPlainModelTint = 0xFFFFFFFF;
    static constexpr const char* kScriptFolder = "Scripts/Bugs/";

    // Tag "BUG", the defaults of a bug without a class, the properties in their order and the
    // command table; seeded from the application's tick count.
    ceBug();
    // Cancels its class-load job first, then leaves the host's inbox and detaches the emitters.
    ~ceBug() override;

    void ExecuteCommand(const cCommand& command) override;
    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // "SetBugClass", "Save_SetWaypoints", "Save_RideOn", then the body's connections and
    // property lines in priority order.
    cString Save(const cString& indent, bool recursive) override;
    // The visuals, the groups, the world and the emitters; state 1.
    void Init() override;
    // The frame update: nothing before the class has loaded.
    void Update(float step, float frameTime) override;
    // The update reads most of the bug: the whole object, and the child list.
    void PrefetchUpdate() const override;
    // The children's first lines, and the texts' own fields and the model's step fields through
    // the bug's own pointers.
    void PrefetchChildrenForUpdate() const override;
    cBody* Spawn(const cString& spawnName) override;
    void RegisterCommands() override;
    // Drops every reference to the entity that is about to go.
    void ForgetEntity(const cBody* gone) override;

    // Job 0 "SetBugClass <class>": reads the class script for the main thread. Job thread.
    void DoJob(cJob* job) override;

    // Side 0 or 1 (any other value counts as 1), the reversed-travel flag, Returning and the
    // next waypoint cleared, the ring and glow recoloured.
    void SetSide(int32_t side);
    // Deferred (and called off the job thread): the class script is read on the job thread and
    // run at the host's next drain; otherwise loaded at once.
    void SetBugClass(const cString& className, bool deferred);
    // The main thread's half of a class load: steps from the reset to ready. text is the class
    // script, or null when it was not found. Called by the class-load inbox's drain.
    void LoadClass(const cString& className, const cString* scriptText);
    // The class script's text; false when it does not exist. Any thread.
    static bool ReadClassScript(const cString& className, cString& text);

    // The one way a bug is hurt; ignored while dying, dead, captive, not ready or a "tick".
    void TakeDamage(float damage, float freeze, float poison, ceBug* poisoner);
    // Death, once: state 9, the blast or explosion, the lost bug and the essence orbs.
    void Die(bool atBase);
    // The bug credited with a kill.
    void OnKill(ceBug* victim);
    // A floating text above the bug for duration seconds after delay; pause holds the bug in
    // state 3 once the text has faded in.
    void ShowText(const cString& text, float duration, float delay, float pause);
    // Position x / 1000, negated in a reversed level.
    float GetSoundPan() const;
    // Not killed, not dying, dead or captive, and not the class "tick".
    bool IsAttackable() const;
    // CurrentHealth / InitialHealth, 0 when InitialHealth is 0.
    float GetHealthRatio() const;
    float DistanceTo(const ceBug& other) const;

    // Path following (ceBugPath.cpp).
    void PickUpNectar(ceNectar* nectar);
    void ReleaseNectar();
    void AdvanceOnPath(int32_t count);
    // A bug just spawned leaves the gate: on the side (a captive on the player's), at the gate's
    // place and facing, at the start of its path, the gate glowing; a captive walks it back.
    void LeaveGate(ceStart& gate, int side, bool captive);
    void ArriveAtWaypoint();
    bool UseIncomingLinks() const;
    // Targeting: linear scans of "Bugs", ready bugs only.
    ceBug* FindTarget(float meleeReach, float rangedReach, float rangedCosine, float airReach);
    ceBug* FindStrongestGroundEnemy(float range);
    void FindLaneNeighbours(ceBug*& ahead, ceBug*& oncoming);
    // The searches above over the candidates the battle's bug grid gives (cBugGrid).
    ceBug* SearchTarget(float meleeReach, float rangedReach, float rangedCosine, float airReach);
    void SearchLaneNeighbours(ceBug*& ahead, ceBug*& oncoming);
    std::span<cModule* const> NearbyBugs(const cVector& point, float reach) const;
    std::span<cModule* const> BugsOnWaypoint(const ceWayPoint* waypoint) const;
    // Those of one side, where the grid can tell (cBugGrid::At); else all.
    std::span<cModule* const> BugsOnWaypoint(const ceWayPoint* waypoint, int32_t onSide) const;
    // Counts every change of any bug's side: the grid's side lists hold while it stays.
    static uint32_t GetSideChanges() { return sideChanges.load(std::memory_order_relaxed); }

    // --- Reading and setting the record ---
    const cString& GetClassName() const { return className; }
    eBugKind GetKind() const { return kind; }
    bool IsReady() const { return ready.load(std::memory_order_acquire); }
    uint32_t GetRandomState() const { return random.state; }
    int32_t GetSide() const { return side; }
    bool TravelsReversed() const { return travelsReversed; }
    int32_t GetBugState() const { return bugState; }
    void SetBugState(int32_t state) { bugState = state; }
    float GetWait() const { return wait; }
    void SetWait(float seconds) { wait = seconds; }
    float GetCurrentHealth() const { return currentHealth; }
    void SetCurrentHealth(float health) { currentHealth = health; }
    float GetInitialHealth() const { return initialHealth; }
    float GetSpeed() const { return speed; }
    bool CanFly() const { return canFly; }
    bool CanGather() const { return canGather; }
    bool IsFlying() const { return flying; }
    void SetFlying(bool on) { flying = on; }
    bool IsFollowPathOn() const { return followPathOn; }
    void SetFollowPathOn(bool on) { followPathOn = on; }
    bool IsReturning() const { return returning; }
    void SetReturning(bool on) { returning = on; }
    bool HadConflict() const { return hadConflict; }
    void SetHadConflict(bool on) { hadConflict = on; }
    int32_t GetKills() const { return kills; }
    float GetMeleeDamage() const { return meleeDamage; }
    float GetRangedDamage() const { return rangedDamage; }
    float GetSpecialDamage() const { return specialDamage; }
    float GetHiveDamage() const { return hiveDamage; }
    float GetAirDistance() const { return airDistance; }
    float GetReloadTimer() const { return reloadTimer; }
    void SetReloadTimer(float seconds) { reloadTimer = seconds; }
    float GetFreezeTimer() const { return freezeTimer; }
    void SetFreezeTimer(float seconds) { freezeTimer = seconds; }
    float GetPoisonTimer() const { return poisonTimer; }
    void SetPoisonTimer(float seconds) { poisonTimer = seconds; }
    float GetInternalTimer() const { return internalTimer; }
    float GetAge() const { return age; }
    void SetAge(float seconds) { age = seconds; }
    const cVector& GetTargetPosition() const { return targetPosition; }
    void SetTargetPosition(const cVector& position) { targetPosition = position; }
    float GetWaypointPercent() const { return waypointPercent; }
    void SetWaypointPercent(float percent) { waypointPercent = percent; }
    float GetAttackHitFrame(int index) const { return attackHitFrame[index]; }
    float GetScaleFactor() const { return scaleFactor; }
    float GetFlyTime() const { return flyTime; }
    float GetFlyCurrentTime() const { return flyCurrentTime; }
    float GetWarningTimer() const { return warningTimer; }
    uint32_t GetWarningColor() const { return warningColor; }
    float GetTextDuration() const { return textDuration; }
    float GetTextTime() const { return textTime; }
    float GetTextPause() const { return textPause; }
    float GetRingTimer() const { return ringTimer; }
    void SetRingTimer(float seconds) { ringTimer = seconds; }
    float GetExplosionGlowTimer() const { return explosionGlowTimer; }
    void SetExplosionGlowTimer(float seconds) { explosionGlowTimer = seconds; }
    bool IsCharging() const { return charging; }

    ceWayPoint* GetCurrentWaypoint() const { return currentWaypoint; }
    // The fields another bug's lane search reads (side, state, waypoint and how far along it).
    void PrefetchLaneFields() const
    {
        __builtin_prefetch(&side);
        __builtin_prefetch(&currentWaypoint);
    }
    // The fields the bug grid's rebuild reads of every bug each step besides its tag (place,
    // radius, waypoint): three lines spread over the object, asked for a few members ahead.
    void PrefetchGridFields() const
    {
        __builtin_prefetch(&GetLocalMatrix().m[12]);
        PrefetchRadius();
        __builtin_prefetch(&currentWaypoint);
    }
    ceWayPoint* GetNextWaypoint() const { return nextWaypoint; }
    // The launcher's placement at a gate: current := waypoint, next none, percent 0.
    void SetCurrentWaypoint(ceWayPoint* waypoint);
    void SetNextWaypoint(ceWayPoint* waypoint);
    ceBug* GetRideHost() const { return rideHost; }
    void SetRideHost(ceBug* host) { rideHost = host; }
    ceBug* GetPoisoner() const { return poisoner; }
    ceNectar* GetCarriedNectar() const { return carriedNectar; }
    cBattleHost* GetWorld() const { return world; }

    cAnimatedObject* GetModel() const { return model; }
    cSprite* GetRingSprite() const { return ringSprite; }
    cSprite* GetGlowSprite() const { return glowSprite; }
    cSprite* GetFlashGlowSprite() const { return flashGlowSprite; }
    cSprite* GetShadowSprite() const { return shadowSprite; }
    cSprite* GetWarningMarker() const { return warningMarker; }
    cText* GetFloatingText() const { return floatingText; }
    cText* GetWarningText() const { return warningText; }
    cpeSimplePointEmitter& GetTrailEmitter() { return trailEmitter; }
    cpeSimplePointEmitter& GetPoisonCloudEmitter() { return poisonCloudEmitter; }
    cpeSimplePointEmitter& GetHoleSmokeEmitter() { return holeSmokeEmitter; }
    cpeSimplePointEmitter& GetSparkEmitter() { return sparkEmitter; }

    // Class names ending in "tick" are never tinted red.
    static bool EndsInTick(const cString& name);
    static eBugKind KindOf(const cString& name);

private:
    // --- Record upkeep ---
    void RegisterProperties();
    // A class load's reset before its script, and its steps after it.
    void BeginClassLoad(const cString& name);
    void FinishClassLoad();
    // A "wasphero_tick" carries a tick from the moment its class has loaded.
    void LaunchTickRider();
    // The class name and its cached kind.
    void SetClassName(const cString& name);
    // Model colour and material suffix for the side and class.
    bool IsRedTinted() const;
    void LoadModel(const cString& name);
    void LoadAnimation(int slot, const cString& name);
    void ApplyMaterial(const cString& name);
    void UpdateShadow();
    void ColorSideSprites();
    void SetWaypointsFromSave(const cString& current, const cString& next);
    void SetRideHostFromSave(const cString& hostName);
    // The model's playback and the attack clock as saved; a text that does not fit is logged.
    void RestoreAnimation(uint32_t previousTimeBits, const cString& playback);
    // The drop the saved bug carried, and how far its pick-up had slid it; one that is not a
    // drop of this world is logged.
    void RestoreCarry(const cString& nectarName, float pickUpAt, float pickUpLength);
    // The direct child of the world of that name when it is a "WAYPOINT" or "START", else null
    // (a refused one is logged).
    ceWayPoint* FindSavedWaypoint(const cString& name);
    // Init's visuals.
    void BuildVisuals();
    void AttachEmitters();
    void DetachEmitters();
    cSprite* AddSprite(const char* material, const char* texture, uint32_t color, float size, float offsetZ,
                       bool shown);
    cText* AddText(const char* font, float x, float y);
    void StandFloatingTextAbove();

    // --- The frame update, in its order ---
    // Timers, warnings, text and effects that run only with dt; false when the frame ends there.
    bool UpdateTimedEffects(float dt);
    void UpdateDangerWarning(float dt);
    void UpdateWarningDisplay(float dt);
    void CountDownTimers(float dt);
    void UpdateHealthRing(float dt);
    // false when a frozen living bug does nothing else this frame.
    bool UpdateFreeze(float dt);
    void UpdatePoison(float dt);
    void UpdateExplosionGlow(float dt);
    void UpdateFloatingText(float dt);
    void UpdateCarriedNectar(float dt);
    void UpdateHeldSpikes(float dt);
    void UpdateSpark(float dt);
    // The state step and the stored next state.
    void RunStateStep(float dt);
    // Every step, with or without dt.
    void ApplyFlightForces();
    void UpdateSkinInterval();
    void UpdatePathHeightAndTrail(float step);

    // --- Behaviour states ---
    void StepSpawned(float dt);
    void StepDecide(float dt);
    void StepDecideFlying(float dt);
    void StepDecideGround(float dt);
    void StepMove(float dt);
    void StepMovePath(float dt);
    void StepMoveFlight(float dt);
    void StepMelee(float dt);
    void StepRanged(float dt);
    void StepSpecial(float dt);
    void StepDying(float dt);
    void StepDead(float dt);
    void StepCaptive(float dt);
    void StepRiding(float dt);
    void StepJumping(float dt);
    // Next state 3 and Wait := Range(AttackWaitMin, AttackWaitMax) + 0.1.
    void AttackPause();
    void SetWalkAnimationSpeed();

    // --- Combat: targeting, attacks, damage, death and kills (ceBugCombat.cpp) ---
public:
    float GetAlertTimer() const { return alertTimer; }
    float GetRingTargetSize() const { return ringTargetSize; }
    float GetRangedRange() const { return rangedRange; }
    float GetRangedDistance() const { return rangedDistance; }

private:
    // The spider's web volley leaves at this time of its attack animation.
    static constexpr float kWebVolleyFrame = 1.15f;
    static constexpr int kWebsPerVolley = 20;
    static constexpr float kShotSpeed = 55.0f;
    static constexpr float kProjectileLifetime = 60.0f;
    // The direction from the current to the next waypoint, else the facing.
    cVector GetHeading() const;
    // The property's sound at the volume, pitch drawn from AttackPitch .. 1.4 x AttackPitch.
    // The class's kAttackSfx or kAttackBSfx sound, at a pitch drawn from AttackPitch.
    void PlayAttackSound(eProperty sound, float volume);
    // The class's ProjectileSfx, the hit sound of what it launches.
    const cString& GetProjectileSound() const;
    // true when the slot is already playing; else it starts (blend 0.5, AttackSpeed).
    bool StartAttackAnimation(int slot);
    // The attack animation went past the frame in this step.
    bool CrossedHitFrame(float frame) const;
    // The model part's world position, or 3 above the bug without it; the name is a literal
    // (the parts are kept by its address).
    cVector GetPartPosition(const char* part) const;
    void Spray(float dt);
    // A new projectile at the model part "blow", or null without a world.
    ceProjectile* SpawnProjectile();
    void LaunchShot(ceBug& target);
    void LaunchWebVolley(ceBug& target);
    void ReleaseHeldSpikes();
    float ExplosionPitch() const;
    void DieKilled();
    // The two blast classes' damage to the field.
    void Blast();
    void LeaveEssence();

    // --- Special attacks, held spikes, captives and ticks (ceBugSpecial.cpp, ceBugSpikes.cpp,
    // ceBugCaptive.cpp, ceBugTick.cpp) ---
public:
    // Where a spike's flight aims without a target: an absolute point made from the spike's
    // held position (and the bug's position and facing).
    enum class eSpikeAim : int32_t
    {
        kAbove,    // spike position - (1, 0, 100)
        kFromBug,  // (spike position - bug position) x scale
        kAhead,    // ((spike position - bug position) + facing x 20) x scale
    };
    struct cSpikeAim
    {
        eSpikeAim rule;
        float scale;
    };
    // One launch of a spike, a bomb or a shot: the projectile's parameters, with the lifetime
    // growing by lifetimePerSlot for each slot and the seek range AirDistance x seekScale +
    // seekAdd; the burst colour is set after the launch unless keepsBurst.
    struct cSpikeShot
    {
        float speed;
        int32_t kind;
        float lifetime;
        float lifetimePerSlot;
        cSpikeAim aim;
        uint32_t color;
        bool held;
        float seekScale;
        float seekAdd;
        bool keepsBurst;
        uint32_t burst;
    };

    // The module is a bug (tag "BUG"). The scans of "Bugs" ask this of every member every
    // frame: the short tag compares as a word, without reading the tag's text.
    static bool IsBug(const cModule* module)
    {
        return module != nullptr && module->HasShortTag(cModule::ShortTag("BUG"));
    }

    ceProjectile* GetHeldSpike(int slot) const { return heldSpikes[slot]; }
    // The class keeps spikes on its back (caterpillars, the wasp and toxic heroes).
    bool HoldsSpikes() const;
    // The host's mount point: its model part "Tick", or 3 above it.
    cVector GetMountPoint() const;
    // The chain host whose loss the tick still has to act on (the host went before its next
    // one could be launched); kPlain for none.
    eBugKind GetLostHostKind() const { return lostHostKind; }

private:
    // Every filled slot: a held spike is spawned when empty and the reload is over, then placed
    // and re-launched in place.
    void KeepHeldSpikes();
    // The slot's spike flies with the shot's values (held, then released): the bug forgets it.
    void FireSpike(int slot, const cSpikeShot& shot);
    cVector SpikeAimPoint(const cSpikeAim& aim, const cVector& spikePosition) const;
    // The bug went without a death that scattered its spikes: they go with it.
    void KillHeldSpikes();
    // A projectile placed there, or null without a world.
    ceProjectile* SpawnProjectileAt(const cVector& position);
    // State 7, by class.
    void StepSpikeVolley();
    void StepWaspHeroShot();
    void StepToxicBomb();
    void StepBombing();
    void DropBomb(ceBug& target);
    // The captive's rescue by a side-0 bug.
    void BeRescued();
    // The tick: a dying host hands it on to the next host of the chain, or it jumps home.
    static bool IsHostDying(const ceBug& host);
    void LeaveHost(eBugKind hostKind);
    // false while the side's gate 1 refuses the launch: the tick stays and tries again.
    bool JumpToNextHost(const char* nextClass);
    void JumpToPath();
    void LandFromJump(const cVector& destination);
    bool HasGateOfIndexOne() const;
    ceWayPoint* FindNearestWaypoint() const;

    // The chain host lost before the tick could act on its death.
    eBugKind lostHostKind = eBugKind::kPlain;
    // The jump's start point is known (false for a jump read back from a saved world).
    bool jumpStartKnown = false;

    // --- Frame update and states: their own helpers ---
    // The waypoint's first onward link in the bug's travel direction (incoming or outgoing
    // connections), when it is a waypoint or a gate; else null.
    ceWayPoint* GetFirstOnwardLink(const ceWayPoint* waypoint) const;

    // --- Path following (ceBugPath.cpp) ---
public:
    // The score of the branch that starts at that waypoint (strictly greater wins at a fork).
    float ScoreBranch(const ceWayPoint* waypoint) const;

private:
    float ScoreBranchAt(const ceWayPoint* waypoint, int recursion) const;
    float ScoreWaypoint(const ceWayPoint* waypoint, int depth) const;
    // The onward links that are waypoints or gates, in their order.
    int CountOnwardLinks(const ceWayPoint* waypoint) const;
    // The same count for a known direction, and the first such link, in one walk of the links.
    static int CountOnwardLinks(const ceWayPoint* waypoint, bool incoming, ceWayPoint*& first);
    // UseIncomingLinks for a known level direction: a search asks it of many bugs.
    bool UseIncomingLinks(bool reversedLevel) const { return ((side != 0) != returning) != reversedLevel; }
    static bool IsLevelReversed();
    ceWayPoint* GetOnwardLink(const ceWayPoint* waypoint, int index) const;
    // The best-scored onward link of the current waypoint, or null at an end.
    ceWayPoint* ChooseBranch() const;
    // A walk along first links takes at most this many steps (a cycle ends there).
    int GetWalkLimit() const;
    // State 4 without a next waypoint: the choice or an end; false when the state step ends.
    bool StepPathChoice();
    void WarnOfEnemyHive();
    bool ReachEnemyEnd();
    bool ReachHomeEnd();
    void WalkSegment();
    float GetPathSpeed() const;
    void TakeOffFromPath();
    void KeepPathHeight(float step);
    void FlyHomeFromGate();
    // A gatherer that is not going home aims at the nearest drop held by a flower.
    void HeadForNearestFlowerNectar();
    // The carried drop at ratio of its slide from where it was onto the bug's back.
    void CarryNectar(float ratio);

    // --- The record, in its order ---
    cString className;
    float speed = 10.0f;
    float initialHealth = 100.0f;
    float meleeDamage = 0.0f;
    float rangedDamage = 0.0f;
    float specialDamage = 0.0f;
    float rangedDistance = 0.0f;
    float meleeDistance = 0.0f;
    float rangedRange = 0.0f;
    float airDistance = 0.0f;
    float hiveDamage = 1.0f;
    float attackSpeed = 1.0f;
    float attackWaitMin = 0.0f;
    float attackWaitMax = 0.0f;
    float attackHitFrame[kHitFrames] = {0.5f, -1.0f, -1.0f, -1.0f};
    float reload = 0.0f;
    float waveAmplitude = 0.0f;
    // The searches read these of many other bugs every step (side, flight, state, kind,
    // readiness, waypoint and its percent): kept together, they share a cache line or two.
    int32_t side = 0;
    eBugKind kind = eBugKind::kPlain;
    // Written by the main thread's class load; read by the update and by other threads' tests.
    std::atomic<bool> ready{false};
    bool travelsReversed = false;
    bool followPathOn = false;
    bool returning = false;
    bool flying = false;
    bool canFly = false;
    bool canGather = false;
    int32_t bugState = bs_idle;
    float waypointPercent = 0.0f;
    cBodyRef<ceWayPoint> currentWaypoint{this};
    float currentHealth = 0.0f;
    float wait = 0.0f;
    float internalTimer = 0.0f;
    cVector targetPosition{0.0f, 0.0f, 0.0f};
    bool sidestepping = false;
    float previousAnimationTime = 0.0f;
    float ringSize = 15.0f;
    float ringTargetSize = 15.0f;
    float ringTimer = 0.0f;
    float alertTimer = 0.0f;
    float pickUpTime = 0.0f;
    float pickUpDuration = 0.0f;
    float explosionGlowTimer = 0.0f;
    float textDuration = 0.0f;
    float textTime = 0.0f;
    float textPause = 0.0f;
    bool charging = false;
    float reloadTimer = 0.0f;
    float freezeTimer = 0.0f;
    float poisonTimer = 0.0f;
    float age = 0.0f;
    float warningTimer = 0.0f;
    uint32_t warningColor = 0x00FF8040;
    int32_t kills = 0;
    bool hadConflict = false;
    cVector jumpStart{0.0f, 0.0f, 0.0f};
    float flyTime = 0.0f;
    float flyCurrentTime = 0.0f;
    // The references to other entities register with them (cBodyRef.h): a death tells only
    // the bugs that name the dying entity.
    cBodyRef<ceNectar> carriedNectar{this};
    cBodyRef<ceWayPoint> nextWaypoint{this};
    cGroup* bugList = nullptr;
    cGroup* waypointList = nullptr;  // "WayPoints", found once: every walk's limit is its count
    cBattleHost* world = nullptr;
    cBodyRef<ceProjectile> heldSpikes[kHeldSpikes] = {cBodyRef<ceProjectile>(this), cBodyRef<ceProjectile>(this),
                                                      cBodyRef<ceProjectile>(this), cBodyRef<ceProjectile>(this),
                                                      cBodyRef<ceProjectile>(this)};
    cBodyRef<ceBug> poisoner{this};
    cBodyRef<ceBug> rideHost{this};
    cpeSimplePointEmitter trailEmitter;
    cpeSimplePointEmitter poisonCloudEmitter;
    float scaleFactor = 1.0f;
    cAnimatedObject* model = nullptr;  // a child body
    // The parts of the model the steps ask for; filled by the const lookups, hence mutable.
    mutable cPartCache modelParts;
    cSprite* ringSprite = nullptr;     // the sprites are the bug's models
    cSprite* glowSprite = nullptr;
    cSprite* flashGlowSprite = nullptr;
    cSprite* shadowSprite = nullptr;
    cText* floatingText = nullptr;  // child bodies
    cText* warningText = nullptr;
    // The gatherer's word on turning home with nectar, resolved again when the language changes.
    cTextHandle yummieText{cString("GUI_YUMMIE")};
    // The attack sounds' own properties, found once at construction, and their sounds.
    cProperty* attackSfxProperty = nullptr;
    cProperty* attackBSfxProperty = nullptr;
    cProperty* attackPitchProperty = nullptr;
    // The projectiles' hit sound, read by the held spikes every frame.
    cProperty* projectileSfxProperty = nullptr;
    cGameSoundHandle attackSound;
    cGameSoundHandle attackBSound;
    cSprite* warningMarker = nullptr;
    float animBaseSpeed = 0.0f;
    float animRatio = 1.0f;
    cRandom random;
    cpeSimplePointEmitter holeSmokeEmitter;
    cpeSimplePointEmitter sparkEmitter;

    // --- Beyond the record ---
    // The state the state step moves to, stored after it.
    int32_t nextState = bs_idle;
    // What the frame update last gave the ring, glow and flash sprites (NaN, -1: nothing yet).
    // A frame that changes neither a size nor a visibility leaves the sprite alone: in a large
    // crowd each sprite written is a miss every frame.
    float ringSizeShown = std::numeric_limits<float>::quiet_NaN();
    float glowSizeShown = std::numeric_limits<float>::quiet_NaN();
    float flashSizeShown = std::numeric_limits<float>::quiet_NaN();
    int8_t ringFollowsShown = -1;
    int8_t glowFollowsShown = -1;
    int8_t flashFollowsShown = -1;
    // The inbox the deferred load was posted to (taken on the main thread); null without one.
    std::atomic<cClassLoadInbox*> inbox{nullptr};
    // Changes of side by any bug (a save's loader may set them on the job thread).
    static std::atomic<uint32_t> sideChanges;
    void AssignSide(int32_t newSide);
};
