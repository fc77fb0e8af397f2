#pragma once
// The mission module (class tag "LEVEL"): everything a level script says about
// a battle, read by running "Scripts/Levels/" + name + ".qsc" with the level as
// the context, and the running state of that script. The application makes
// one per level script at start-up (for the story map; no world is set up then,
// so launches find no gate and launch nothing) and owns one as the current
// level, reused and reset for every load.
//
// At load the script sets the level's properties and runs its commands: the
// prerequisites, the enemy waves (BugSetup, SetLanes, setflow), hints, the
// light, and the timed lines it queues with Script. Each frame of a running,
// unpaused world the application calls Update: the light's blend first, then,
// while the HUD shows the running battle, the mission clock, the hints, the
// waves and one step of the script machine, which runs the queued lines one a
// frame and waits for time, nectar or the player's first launch.
//
// The level draws every random number from its own cRandom, seeded from the
// application's tick count at construction and at every Reset. Main thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/cModule.h"
#include "game/entities/LevelType.h"
#include "game/world/cLightSetting.h"
#include "game/world/cWaveSetup.h"
#include "source/base/cRandom.h"
#include "source/base/cSearchableList.h"
#include "source/base/cString.h"

class ceBug;
class cGameWorld;

class cLevel : public cModule
{
public:
    static constexpr const char* kFolder = "Scripts/Levels/";
    static constexpr const char* kUserFolder = "@TovrelGames\\Mandibo\\";
    // Wave numbers a script may use; the rest would allocate without bound.
    static constexpr int kMaxWave = 255;
    // The most drops NectarOnPaths places; a typo would spawn without end.
    static constexpr int kMaxPathNectar = 100;
    // The enemy's live bugs beyond which no wave spawns (a player's cap too).
    static constexpr int kEnemyBugCap = 20;
    // A side's live bugs beyond which the script's sends launch nothing: thousands sent in one
    // frame from one gate would pile up in one spot of the spatial hash for minutes.
    static constexpr int kScriptedSendCap = 100;
    static constexpr float kDefaultHintFrequency = 20.0f;
    // A new hint is shown within this many seconds.
    static constexpr float kNewHintDelay = 5.0f;
    // An unchanged hint pick tries again after this.
    static constexpr float kHintRetry = 1.0f;
    // The mission clock warns once when it passes below this.
    static constexpr float kWarningTime = 31.0f;
    static constexpr const char* kWarningSound = "sfx/timerunsout";
    // Shown while the player's field is full and every bug on it gathers: no fighter can hatch,
    // and gatherers rarely fall, so the battle would stand still without the player knowing why.
    static constexpr const char* kFieldFullHint = "HINT_FIELD_FULL";
    // The scale on which 10 is a full enemy hive; 11 and more cannot be damaged.
    static constexpr float kFullBase = 10.0f;
    static constexpr float kUndamagedBase = 11.0f;
    static constexpr int kMedalCount = 10;

    enum eProperty
    {
        kPropertyWorld = 1,
        kPropertyNameText = 2,
        kPropertyIsReversed = 3,
        kPropertyMapX = 4,
        kPropertyMapY = 5,
        kPropertyType = 6,
        kPropertyGoalNectar = 7,
        kPropertyRescueBug = 8,
        kPropertyDefenseTime = 9,
        kPropertyPlayerBaseSize = 10,
        kPropertyEnemyBaseSize = 11,
        kPropertyInitialNectar = 12,
        kPropertyNectarOnPaths = 13,
        kPropertyObjective = 14,
        kPropertyAirDefenseLevel = 15,
        kPropertyTravelDistance = 16,
        kPropertyObjectiveHint = 17,
        kPropertyDescription = 18,
        kPropertyWinText = 19,
        kPropertyLoseText = 20,
        kPropertyMusic = 21,
        kPropertyOriginalName = 22,
        kPropertySaveCurrentEnemyHP = 23,
        kPropertySavePlayerNectar = 24,
        kPropertySaveBug0 = 35,
        kPropertySaveBugTime0 = 43,
        kPropertySaveMedalState = 51,
        kLastProperty = 51
    };

    // Ids as the level's command table lists them.
    enum eCommand
    {
        kUnlockLevel = 0,
        kBugSetup = 1,
        kScript = 2,
        kSetLanes = 3,
        kWait = 4,
        kWaitUntilNectar = 5,
        kWaitUntilInteraction = 6,
        kSendPlayer = 7,
        kSendEnemy = 8,
        kSetFlow = 9,
        kAddHint = 10,
        kRemoveHint = 11,
        kSetHintFreq = 12,
        kMenuMode = 13,
        kSetLight = 14,
        // A saved game's own lines: a wave's running timers, the random state (hexadecimal).
        kSaveWaveTimers = 15,
        kSaveRandom = 16,
        // The hint on display (its id, or null) and the time until the next.
        kSaveHint = 17,
        // The medal popup running at the save (its medal, or -1) and its time left.
        kSaveMedalPopup = 18
    };

    // What the script machine does each battle frame.
    enum eScriptState : int32_t
    {
        kScriptStart = 0,       // becomes running, no line this frame
        kScriptTimedWait = 1,   // counts the wait value down (exactly 0: halted for good)
        kScriptNectarWait = 2,  // until Player0 has the wait value in nectar
        kScriptLaunchWait = 3,  // until NotifyInteraction
        kScriptRunning = 4      // one queued line a frame
    };

    // Tag "LEVEL", name "Level"; the level commands on the first construction.
    cLevel();
    ~cLevel() override;

    void ExecuteCommand(const cCommand& command) override;
    // DefenseTime reads the live mission timer and Save_CurrentEnemyHP the live
    // enemy-base counter; the other level properties are their stored values.
    void UpdateProperty(cProperty& property) override;
    // DefenseTime sets the mission timer to the value + 0.5; EnemyBaseSize and
    // Save_CurrentEnemyHP set the enemy-base counter.
    void CommitProperty(cProperty& property) override;

    // Reset, then a new level runs "Scripts/Levels/" + name and records the name
    // as "OriginalName"; a saved game runs the user-folder script of that name and
    // takes its name from "OriginalName". In two-player play IsReversed is then
    // drawn. A name the name check refuses is logged and nothing runs; a missing
    // script leaves the properties as they were.
    void Load(const cString& name, bool savedGame);
    // Empties the waves, prerequisites, queue and hints and puts the script
    // machine, clocks and flags back to their start; reseeds. The properties,
    // both light settings, the enemy-base counter and the menu spawn timer stay.
    void Reset();
    // The level's frame with the frame's raw time step in seconds.
    virtual void Update(float dt);

    // The light as it stands (blended during a transition) on the world's fog,
    // its "Light" entity and the renderer's ambient modulation.
    void ApplyLight();

    // A side-0 bug reached the enemy hive (single play).
    void DamageEnemyBase(float amount);
    // The enemy hive bar: -1 without one (EnemyBaseSize 0), else counter / 10.
    float GetEnemyBaseRatio();
    // "IsReversed" as last set: every sound's pan and every gate asks, each frame.
    bool IsReversed() const;
    // A player launched a bug: ends a launch wait.
    virtual void NotifyInteraction();
    // --- Saving and start objects (cLevelSave.cpp) ---
    // The level's state as a command script (light, pending wait and queue,
    // prerequisites, hints, waves, then the property lines after the Save_*
    // values were filled in from the world). Lines end in CR LF.
    cString Save(const cString& indent, bool recursive) override;
    // The begun world gets the level's light and, unless this is a saved game,
    // the mission's start objects: a rescue level's bugs, bonus nectar and
    // captive, then NectarOnPaths drops. Runs on the job thread inside Begin.
    virtual void PlaceStartObjects();
    // --- end of saving and start objects ---
    bool IsCreditsRunning() const { return creditsTimer != 0.0f; }
    void StartCredits()
    {
        creditsTimer = 0.01f;
        creditsEndPending = false;
    }

    const cString& GetLevelName() const { return levelName; }
    cString GetWorldName() { return GetStringProperty("World"); }
    const cString& GetHintText() const { return hintText; }
    float GetEnemyBase() const { return enemyBase; }
    void SetEnemyBase(float value) { enemyBase = value; }
    // Stored values the HUD reads every frame, through the level's own properties found once
    // when they were registered.
    const cString& GetNameTextId() const { return nameTextProperty->GetText(); }
    const cString& GetObjectiveId() const { return objectiveProperty->GetText(); }
    float GetGoalNectar() const { return goalNectarProperty->GetValue(0); }
    float GetEnemyBaseSize() const { return enemyBaseSizeProperty->GetValue(0); }
    // The "Type" as read when its text was last set.
    eLevelType GetType() const { return type; }
    bool IsMenuMode() const { return menuMode; }
    void SetMenuMode(bool on) { menuMode = on; }
    bool IsBattleStarted() const { return battleStarted; }
    bool IsSavedGame() const { return savedGame; }
    const cRandom& GetRandom() const { return random; }
    // The level names of the script's "UnlockLevel" lines, in script order
    // (duplicates kept): completing all of them unlocks this level.
    const std::vector<cString>& GetPrerequisites() const { return prerequisites; }

    // The running state, read by the HUD, the saved game and tests.
    int32_t GetScriptState() const { return scriptState; }
    float GetWaitValue() const { return waitValue; }
    float GetMissionTimer() const { return missionTimer; }
    float GetHintTimer() const { return hintTimer; }
    // A saved game's running medal popup, for the HUD to go on with: -1 when none ran.
    int32_t GetSavedPopupMedal() const { return savedPopupMedal; }
    float GetSavedPopupTime() const { return savedPopupTime; }
    float GetHintFrequency() const { return hintFrequency; }
    float GetCreditsTimer() const { return creditsTimer; }
    float GetMenuSpawnTimer() const { return menuSpawnTimer; }
    const std::deque<cString>& GetScriptQueue() const { return scriptQueue; }
    const std::vector<cWaveSetup>& GetWaves() const { return waves; }
    const cSearchableList& GetHints() const { return hints; }
    const cLightSetting& GetCurrentLight() const { return currentLight; }
    const cLightSetting& GetTargetLight() const { return targetLight; }
    float GetTransitionElapsed() const { return transitionElapsed; }
    float GetTransitionDuration() const { return transitionDuration; }

private:
    // --- Saving and start objects (cLevelSave.cpp) ---
    // The Save_* properties from Player0 and the HUD, when a world exists.
    void FillSaveValues();
    void PlaceRescueObjects(cGameWorld& world);
    void PlaceRescueObject(cGameWorld& world, const cWaveSetup& wave, const cWaveEntry& entry);
    void PlaceBonusNectar(cGameWorld& world, int32_t lane);
    void AdvanceUntilFree(cGameWorld& world, ceBug& bug);
    void PlacePathNectar(cGameWorld& world);
    // --- end of saving and start objects ---

    void RegisterLevelProperties();

    // Commands.
    // The wave of that number, made with those before it when missing; null
    // (logged) for a number outside 0..kMaxWave.
    cWaveSetup* WaveForSetup(const cCommandArg& number, const char* operation);
    void SetFlow(const cCommand& command);
    void Send(const cCommand& command, int32_t side);
    void AddHint(const cString& id);
    void RemoveHint(const cString& id);
    void SetLight(const cCommand& command);

    // Random draws, each stepping the level's generator first.
    // (x >> 1) mod n; n below 2 gives 0 without a draw.
    int DrawIndex(int n);
    // (x >> 1) mod 100.
    int DrawPercent();
    // x / 2^32 in float.
    float DrawUnit();

    // The frame's parts, in Update's order.
    void StepLight(float dt);
    // The menu's background battle (cLevelMenuBattle.cpp) and the credits (cLevelCredits.cpp).
    void StepMenuBattle(float dt);
    void LaunchMenuBug(int32_t side, int32_t flyers);
    void StepCredits(float dt);
    // The credits' row of that index: its actions, then its labelled launch.
    void RunCreditEvent(int index);
    void StepMissionTimer(float dt);
    void StepHints(float dt);
    void StepFieldFullHint();
    void StepWaves(float dt);
    void StepScript(float dt);

    // Enemy waves.
    void SpawnForWave(const cWaveSetup& wave);
    // A launch through the world; the bug or null when nothing was launched.
    ceBug* Launch(const cString& type, int32_t side, int32_t lane);

    // The application's battle world, or null.
    static cGameWorld* FindWorld();

    cString levelName;
    cRandom random;
    cLightSetting currentLight;
    cLightSetting targetLight;
    float transitionElapsed = 0.0f;
    float transitionDuration = 0.0f;
    // Set when a world's build applied the light on the job thread: the renderer's ambient
    // colour follows at the level's next frame on the main thread, which draws.
    std::atomic<bool> ambientPending{false};
    float enemyBase = 25.0f;
    // Counted by the menu's background battle; survives Reset.
    float menuSpawnTimer = 1.0f;
    float missionTimer = 0.0f;
    cString hintText;
    float hintTimer = 0.0f;
    int32_t savedPopupMedal = -1;
    float savedPopupTime = 0.0f;
    float waitValue = 0.0f;
    int32_t scriptState = kScriptStart;
    float hintFrequency = kDefaultHintFrequency;
    bool menuMode = false;
    eLevelType type = eLevelType::kNone;
    bool reversed = false;
    cProperty* nameTextProperty = nullptr;
    cProperty* objectiveProperty = nullptr;
    cProperty* goalNectarProperty = nullptr;
    cProperty* enemyBaseSizeProperty = nullptr;
    bool battleStarted = false;
    bool sendCapLogged = false;  // said once per level load
    // The script's launches since the world last counted its bugs (it counts once a frame).
    int32_t sentThisFrame[2] = {0, 0};
    bool savedGame = false;
    // A continued mission stands, light and all, until its HUD shows the battle again.
    bool resuming = false;
    float creditsTimer = 0.0f;
    // The end of the credits was crossed with an earlier event in one frame: it comes next frame.
    bool creditsEndPending = false;
    std::deque<cString> scriptQueue;
    std::vector<cWaveSetup> waves;
    // The active hint text ids, each a cSearchable named by its id (owned).
    cSearchableList hints;
    std::vector<cString> prerequisites;
};
