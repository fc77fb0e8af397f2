#pragma once
// The game's application object: the one cQorrin of the program, a module
// named "Game" with class tag "GAME", under which the engine's and the game's
// script commands are registered, and the game context (cGameContext) through
// which entities and the world reach it. The entry point makes it, hands it
// the editor's factory (once there is an editor), starts the engine and
// deletes it after the shutdown.
//
// It owns the battle world, the main menu, the loading screen, the editor
// module, the current level, the two profile slots and four name-sorted lists
// (bug type cards, levels and profiles found at start-up, high-score tables).
// InitApplication builds them and ShutdownApplication takes them down in the
// reverse order; a display reset runs both again, so both run any number of
// times: the state fields survive, the lists are rebuilt.
//
// The configuration file "config.qsc" runs before InitApplication and again in
// every display reset, after ShutdownApplication emptied the tables and slots:
// its "HighScore" lines rebuild the tables and its last line, "LastProfile",
// names slot 0's profile, loaded once the file has run (InitApplication's first
// step), which rewrites the file with the same text. WriteConfig
// rewrites it whole through the file system's safe rewrite and then saves
// slot 0's profile; neither needs the world, the menu or the sound manager.
// A profile slot's object is replaced by every SetProfile: read it through
// GetProfile each time.
//
// Each frame UpdateApplication steps the top-level state machine (0 start,
// 1 world running, 3 loading screen, 4 quitting), whose switches hide behind
// the GUI root's middle fader (quitting behind the top fader), and while a
// world runs drives the editor, the level and the world in that order. A
// request (SetState) may come from the job thread: the state fields, the
// fade-started flag and the in-update flag are atomic. Everything else runs on
// the main thread.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/core/cQorrin.h"
#include "game/app/cBattleView.h"
#include "game/app/cEditorModule.h"
#include "game/app/cMenuHost.h"
#include "game/entities/cGameContext.h"
#include "source/base/cSearchableList.h"
#include "source/base/cString.h"

class cFader;
class cGameWorld;
class cLevel;
class cLoadScreen;
class cMenuInterface;
class cProfile;
class ceBugInfo;

class cGame : public cQorrin, public cGameContext, public cMenuHost, public cBattleView
{
public:
    // One level's high-score table, named after the level: five rows, best
    // first, in descending order of score; unused rows are ("-", 0).
    class cHighScores : public cSearchable
    {
    public:
        static constexpr int kRows = 5;
        static constexpr const char* kNoPlayer = "-";

        cHighScores();
        // The rank the score takes (equal scores go below), kRows when not placed.
        int RankOf(float score) const;
        // Places the row at its rank, the last row dropping out; the rank.
        int Add(const cString& player, float score);
        const cString& GetPlayer(int rank) const { return players[rank]; }
        float GetScore(int rank) const { return scores[rank]; }

    private:
        cString players[kRows];
        float scores[kRows] = {};
    };

    // Game command ids, beside the engine's 101 to 109.
    enum eGameCommand
    {
        kLoadWorld = 0,
        kLoadWorldSave = 1,
        kSaveWorld = 2,
        kLoadLevel = 3,
        kLastProfile = 4,
        kHighScore = 5
    };

    // The top-level states are cGameContext's (kStateStart ... kStateQuitting).

    static constexpr const char* kInitScript = "scripts/init";
    static constexpr const char* kInitEditorScript = "scripts/initeditor";
    static constexpr int kMaxProfiles = 8;
    static constexpr uint32_t kStartPauseMs = 500;

    // Fades of the state machine: screen switches behind the middle fader, the quit
    // behind the top fader, the start from black on the top fader.
    static constexpr uint32_t kSwitchColor = 0xFF302000;
    static constexpr uint32_t kBlack = 0xFF000000;
    static constexpr float kSwitchSeconds = 0.7f;
    static constexpr float kEditorSwitchSeconds = 0.01f;
    static constexpr float kQuitSeconds = 1.0f;
    static constexpr float kStartSeconds = 2.0f;

    using SleepFunction = void (*)(uint32_t milliseconds);

    cGame();
    ~cGame() override;

    // Before Start: the editor's factory (null: the do-nothing module) and the
    // pause of the start-up (null: cClock::Sleep).
    void SetEditorFactory(cEditorModule::Factory factory) { editorFactory = factory; }
    void SetSleepFunction(SleepFunction function) { sleepFunction = function; }

    void InitApplication() override;
    void ShutdownApplication() override;
    void UpdateApplication(float dt) override;
    // The window close: the menu's save-before-quit, then the request for state 4.
    void RequestQuit() override;
    void RegisterCommands() override;
    void ExecuteCommand(const cCommand& command) override;
    void DoJob(cJob* job) override;

    // A request for state 1, 3 or 4 (others are logged and ignored); while 4 is
    // already requested it ends the program after this frame instead. Any thread.
    void SetState(int32_t state) override;

    // Loading and saving; each refuses a name the name check refuses.
    // LoadWorld, from any thread: the job is posted at once (job 0 "LoadWorld", 1
    // "LoadWorldSave") and state 3 is requested; the job waits for the loading
    // screen, builds the world and requests state 1 when no other load is
    // posted. A request made by a world script is posted behind its own build.
    void LoadWorld(const cString& name, bool savedGame) override;
    void LoadLevel(const cString& name) override;
    // The "LoadLevel" command: the load, then, for a listed level that is no menu level, the
    // menu leaves its pages for the battle as a mission button does (unless it is hidden or
    // already there).
    void LoadLevelFromCommand(const cString& name);
    // --- World files and saved games (cGameSave.cpp) ---
    // Writes the world as a script: "Worlds/" + name in the data folder (an
    // existing file is first copied to "Worlds/#" + name + UTC stamp), or for a
    // saved game name in the user folder. True when it reached the disk; a
    // read-only target or a failed backup writes nothing (logged).
    bool SaveWorld(const cString& name, bool savedGame = false);
    // The running mission of slot 0's profile into its "_level" and "_world"
    // files; the profile's mission flag is set only when both reached the disk.
    // Before the battle, only the profile (flag false); during a load, only the
    // profile (flag kept).
    void SaveGame();
    // Slot 0's saved mission: its level, then its world behind the loading
    // screen. A missing file loads nothing and clears the profile's flag.
    void ContinueSavedGame();
    // --- end of world files and saved games ---
    // Loads the profile file of that name into a fresh profile in slot 0 or 1
    // (the old one is deleted); slot 0's volumes and cursor setting apply; then
    // the configuration is rewritten.
    void SetProfile(int slot, const cString& name) override;
    // The rank of the new row in the level's table (made when missing), 5 when
    // not placed. A negative or non-finite score is refused and logged.
    int AddHighScore(const cString& level, const cString& player, float score);
    // AddHighScore with the current level's name and slot 0's "PlayerName".
    int AddHighScoreForProfile(float score) override;
    // Rewrites "config.qsc" (display, high scores, volumes, last profile), then
    // copies the settings into slot 0's profile and saves it. False, logged and
    // the old files kept, when a write did not reach the disk.
    bool WriteConfig() override;
    // The current level becomes level (owned; the previous one is deleted).
    void AdoptLevel(cLevel* level);

    // Accessors.
    cGameWorld* GetWorld() const { return world; }
    cMenuInterface* GetMenu() const { return menu; }
    cLevel* GetLevel() const { return level; }
    cLoadScreen* GetLoadScreen() const { return loadScreen; }
    cEditorModule* GetEditor() const { return editor; }
    // The profile in slot 0 or 1, or null.
    cProfile* GetProfile(int slot) const override;
    int32_t GetRequestedState() const { return requestedState.load(); }
    bool IsFadeStarted() const { return fadeStarted.load(); }
    bool IsInUpdate() const { return inUpdate.load(); }
    void SetTwoPlayer(bool on) override { twoPlayer = on; }
    float GetFramesPerSecond() const { return framesPerSecond; }
    const cSearchableList& GetBugInfos() const override { return bugInfos; }
    const cSearchableList& GetLevels() const override { return levels; }
    const cSearchableList& GetProfiles() const override { return profiles; }
    const cSearchableList& GetHighScores() const override { return highScores; }

    // The game context.
    bool IsTwoPlayer() const override { return twoPlayer; }
    const cSearchableList& GetUnlockedBugs(int slot) const override;
    cModule* GetLevelModule() const override;
    bool IsLevelReversed() const override;
    bool IsLevelSavedGame() const override;
    int32_t GetState() const override { return currentState.load(); }
    // Requested differs from current, or a load is posted or running.
    bool IsLoadPending() const override;
    // A current level whose "Type" is "menu", outside the loading screen.
    bool IsMenuLevel() const override;
    bool IsLevelMenuMode() const override;
    ceBugInfo* FindBugInfo(const cString& name) const override;
    bool CanAwardMedal() const override;
    eLevelType GetLevelType() const override;
    cString GetLevelObjectiveHint() const override;
    bool IsCreditsRunning() const override;
    void DamageEnemyBase(float amount) override;
    cString GetPlayerName(int slot) const override;
    void UnlockBugInFirstProfile(const cString& name) override;
    void ShowMenuPage(int page) override;
    // For the ticks.
    void StartCredits() override;

    // --- What the menu asks (cGameBattleView.cpp); the rest of cMenuHost is the members above ---
    // Stand-ins until the saved games come: the running mission is saved and continued there.
    void SaveMission() override;
    void ContinueMission() override;
    void PlayMusic(const cString& name, float volume, int mode, float fadeTime, int32_t startOffset) override;
    bool IsNoSound() const override;
    // The battle view: the world's HUD and players, neutral without a world.
    int32_t GetHudState() const override;
    void SetScreen(int32_t state) override;
    bool IsMissionWon() const override;
    bool IsMedalWon(int32_t medal) const override;
    bool IsPaused() const override;
    int32_t GetEssence(int32_t side) const override;
    int32_t GetNectar(int32_t side) const override;
    float GetRunningTime() const override;
    cVector GetMousePosition() const override;
    cString GetCurrentLevelName() const override;
    // For the menu's events (cGameMenuHost.cpp).
    void AddProfile(cProfile* profile) override;
    void RemoveProfile(const cString& fileName) override;
    void ClearProfile(int slot) override;
    // Through the sound manager; without one the values wait for the next one.
    void SetSoundVolume(float volume) override;
    void SetMusicVolume(float volume) override;

    // For the menu's pages and frame (cGameMenuPages.cpp).
    bool GetMusicPosition(int32_t& position) const override;
    void GetVolumes(float& effects, float& music) const override;
    bool HasWorld() const override { return world != nullptr; }
    bool HasLevel() const override { return level != nullptr; }
    cString GetLevelMusic() const override;
    void SetPaused(bool on) override;
    bool IsBattleStarted() const override;

    // For the story map.

    // For the results and status pages (cGameBattleResults.cpp).
    bool IsLevelLoaded() const override;
    bool HasBattleWorld() const override;
    bool HasBattlePlayer(int32_t side) const override;
    int32_t GetCollectedNectar(int32_t side) const override;
    int32_t GetBugsCreated(int32_t side) const override;
    int32_t GetBugsLost(int32_t side) const override;
    int32_t GetBugsDefeated(int32_t side) const override;
    float GetHiveHealth(int32_t side) const override;
    float GetLevelNumber(const cString& property) const override;
    cString GetLevelString(const cString& property) const override;
    int32_t GetBattleSerial() const override;
    bool GetHighScoreRow(const cString& level, int rank, cString& player, float& score) const override;
    // --- end of what the menu asks ---

private:
    // --- World loading (cGameLoad.cpp) ---
    static constexpr uint32_t kLoadPauseMs = 500;
    static constexpr uint32_t kLoadSliceMs = 10;
    // The step that made the state current: the loading screen, the world layer and the HUD.
    void EnterState(int32_t state);
    // On the job thread, in slices: until 3 is current and requested outside an update,
    // or the program stops.
    void WaitForLoadingScreen();
    // On the job thread: the world is cleared, built from its script and begun.
    void BuildWorld(const cString& name, bool savedGame);
    // The level's script is in the data folder's levels.
    bool IsLevelScriptPresent(const cString& name) const;
    // The pause after a build, in slices on the application's clock; ends on quit.
    void PauseAfterBuild();
    bool IsStopping() const;
    // A posted load and its request for state 3, or a build's end and its request for 1.
    std::mutex loadLock;
    // Set by the destructor: a load waiting for the loading screen gives up.
    std::atomic<bool> loadsCancelled{false};
    // --- end of world loading ---

    // One step of the state machine, from UpdateApplication only.
    void StepState();
    void StepSwitch(int32_t requested, int32_t current);
    void StepQuit();
    float SwitchSeconds() const;
    static cFader* MiddleFader();
    static cFader* TopFader();

    void CreateMenu();
    void CreateEditor();
    void ListBugInfos();
    void ListLevels();
    void ListProfiles();
    // Logs each unlocked or completed level of the profile that no level file has.
    void ReportUnknownLevels(const cProfile& profile);
    void DeleteMenu();
    void DeleteEditor();
    void DeleteWorld();
    // The owned objects and list entries (also for the destructor).
    void DeleteContent();
    void LastProfile(const cString& name);
    // The profile "LastProfile" named while the configuration ran, loaded by InitApplication.
    void LoadLastProfile();
    // Slot 0 loads the named profile when its file exists.
    void SetProfileIfPresent(const cString& name);
    cString BuildConfigText() const;
    // The volumes as they are now: the sound manager's, else the stored ones.
    void CurrentVolumes(float& effects, float& music) const;
    // Slot 0's volumes and cursor setting take effect.
    void ApplyProfileSettings(cProfile& profile);

    cSearchableList highScores;
    cSearchableList levels;
    cSearchableList profiles;
    cSearchableList bugInfos;
    cGameWorld* world = nullptr;
    cMenuInterface* menu = nullptr;
    cLoadScreen* loadScreen = nullptr;
    cEditorModule* editor = nullptr;
    cLevel* level = nullptr;
    cProfile* profileSlots[2] = {nullptr, nullptr};
    // Between InitApplication and ShutdownApplication; before, the configuration runs.
    bool applicationStarted = false;
    cString pendingLastProfile;
    // Written by the main thread and by a loader on the job thread.
    std::atomic<int32_t> currentState{kStateStart};
    std::atomic<int32_t> requestedState{kStateStart};
    std::atomic<bool> fadeStarted{false};
    std::atomic<bool> inUpdate{false};
    // A switch's cover is on the middle fader (cleared when it uncovers).
    bool switchCovered = false;
    bool twoPlayer = false;
    float frameTimeSum = 0.0f;
    float frameCount = 0.0f;
    float framesPerSecond = 0.0f;

    cEditorModule::Factory editorFactory = nullptr;
    SleepFunction sleepFunction = nullptr;
};
