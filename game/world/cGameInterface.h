#pragma once
// The in-battle HUD (class tag "GAMEINTERFACE"): one full-screen widget that the battle world
// makes in its constructor, makes itself the listener of (id 0), keeps suspended until a battle
// shows and deletes at its teardown. Everything else reaches it through the world. It holds
// every panel a battle shows (counters, hive panels, the bug slots and pick lists of the bug
// choice, briefing panels, start buttons, objective, hint, result, title and medal texts, the
// tooltip box, the letterbox bars), built once by the constructor in drawing order (children
// keep their default names, so the child list's name order is construction order), and a
// machine of screen states that stages a mission: SetScreen moves and fades the widgets and may
// name a follow-up state that Update enters after a delay, while the world is not paused.
// Update fills the slots on the first battle frame and keeps the selection marks, key labels
// and mouse reach. OnEvent plays the bug choice's keys and start buttons. Reset and SetScreen(1)
// run on the job thread during a load (the HUD is then hidden and not updated); everything else
// runs on the main thread. HUD input does nothing unless the application runs a world with no
// load pending, since suspended widgets are still hit by the mouse.
#include <cstdint>

#include "engine/core/cTextHandle.h"
#include "engine/gui/cEventHandler.h"
#include "engine/gui/cInterfaceObject.h"
#include "game/entities/GameSound.h"
#include "game/entities/LevelType.h"
#include "source/base/cRandom.h"
#include "source/base/cString.h"

class cButton;
class cGameWorld;
class cLevel;
class cModule;
class cText;
class ceBugInfo;
class cePlayer;
class ciBugButton;
class ciImagePanel;

class cGameInterface : public cInterfaceObject, public cEventHandler
{
public:
    static constexpr int kMedalCount = 10;
    static constexpr int kSides = 2;
    static constexpr int kSlotCount = 8;
    static constexpr int kPickCount = 24;
    // Pick-list entries the choice grid shows (4 columns, the start button in the 20th cell).
    static constexpr int kPickShown = 19;
    // Types a multirandom duel draws beside the ants, and the draws it may take before it gives up.
    static constexpr int kRandomDraws = 7;
    static constexpr int kMaxRandomDraws = 10000;

    // Screen states (HudScreenState).
    enum eScreen : int32_t
    {
        kScreenIdle = 0,
        kScreenIntro = 1,
        kScreenLevelTitle = 2,
        kScreenObjective = 3,
        kScreenBattle = 4,
        kScreenChoiceArriving = 5,
        kScreenChoice = 6,
        kScreenResultDone = 7,
        kScreenResultShown = 8
    };

    // Tag "GAMEINTERFACE", name and kind "GameInterface", priority 10, takes the mouse; the
    // widget tree (needs the renderer for W and the textures, the GUI root for the fonts).
    cGameInterface();
    // Reset first, then the widgets go with the children.
    ~cGameInterface() override;

    // The world whose players, bug counts and paused flag the HUD uses (not owned).
    void SetWorld(cGameWorld* newWorld) { world = newWorld; }
    cGameWorld* GetWorld() const { return world; }

    // Follow-up machine, slot filling, selection marks and key labels, then the widget update.
    void Update(float step, float frameTime) override;
    // Start buttons' clicks and, from the world, the HUD widget's events (characters).
    void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c) override;
    // A player about to go: the buttons showing its cards become empty.
    void ForgetEntity(const cBody* gone) override;

    // State 0, every slot and pick-list entry without a card, medal and slots-built flags cleared.
    void Reset();
    // The state's moves and fades; nothing for the current state; a value outside 0-8 is stored.
    void SetScreen(int32_t state);
    int32_t GetScreenState() const { return screenState; }
    // Raised for every battle this process stages, on entering state 1; 0 before the first.
    // The results page records a battle once by it.
    int32_t GetBattleSerial() const { return battleSerial; }
    int32_t GetFollowUpState() const { return followUpState; }
    float GetFollowUpDelay() const { return followUpDelay; }
    bool AreSlotsBuilt() const { return slotsBuilt; }

    // Medals of this battle.
    bool IsMedalWon(int32_t medal) const;
    bool IsMedalShown(int32_t medal) const;
    // The won flag alone, no popup.
    void SetMedalWon(int32_t medal);
    // Won when not yet, in single play, in the battle state, in a level that is not "menu".
    void AwardMedal(int32_t medal);
    float GetPopupTimer() const { return popupTimer; }

    // The letterbox bars and the HUD slots slide away while the camera follows a bug.
    void SetCinematic(bool on);
    bool IsSlidOut() const { return slidOut; }

    // The essence a won mission of the story pays at once in single play (the campaign's
    // kills alone pay a few hundred, too little for the heroes offered at 1000, 2000, 3000).
    static constexpr int32_t kWinEssence = 80;

    // The mission ends with that (translated) reason: result texts, sound, state 8; a won story
    // mission also pays kWinEssence.
    void ShowVictory(const cString& reason);
    void ShowDefeat(const cString& reason);
    bool IsWon() const { return won; }

    // The bug choice. Slots keep ascending Priority; the button now showing the card, or none.
    ciBugButton* AddToSlots(ceBugInfo* card, int side);
    ciBugButton* AddToPickList(ceBugInfo* card, int side);
    // The first slot without a card gets it; none when all 8 hold one.
    ciBugButton* AssignSlot(ceBugInfo* card, int side);
    // The pick-list entry showing the card's type, searched from the last; none when absent.
    ciBugButton* FindPickButton(int side, const ceBugInfo* card) const;

    // --- For saved games ---
    // The bug type card in side 0's slot i, null for an empty slot or an index out of range.
    ceBugInfo* GetSlotCard(int slot) const;
    // --- end of saved games ---

    // What the buttons read of the world: side 0 or 1's player, its live bugs (0 without).
    cePlayer* GetPlayer(int side) const;
    int32_t GetLiveBugCount(int side) const;

    // Widgets, for the world, the menu and tests.
    ciBugButton* GetSlot(int side, int index) const { return slots[side][index]; }
    ciBugButton* GetPickEntry(int side, int index) const { return pickList[side][index]; }
    cButton* GetStartButton(int side) const { return startButtons[side]; }
    cInterfaceObject* GetBriefingContainer() const { return briefingContainer; }
    ciImagePanel* GetBriefingPanel(int side) const { return briefingPanels[side]; }
    cText* GetBriefingTitle(int side) const { return briefingTitles[side]; }
    ciImagePanel* GetCounterBar(int side) const { return counterBars[side]; }
    ciImagePanel* GetHivePanel() const { return hivePanel; }
    ciImagePanel* GetEnemyHivePanel() const { return enemyHivePanel; }
    ciImagePanel* GetLetterbox(int index) const { return letterbox[index]; }
    ciImagePanel* GetStar(int side, int index) const { return index == 0 ? nectarStars[side] : essenceStars[side]; }
    ciImagePanel* GetBugIcon(int side) const { return bugIcons[side]; }
    cText* GetPlayerLabel(int side) const { return playerLabels[side]; }
    cText* GetSpaceHint() const { return spaceHint; }
    cText* GetObjectiveText() const { return objectiveText; }
    cText* GetTitleText() const { return titleText; }
    cText* GetResultText() const { return resultText; }
    cText* GetHintTextWidget() const { return hintText; }
    ciImagePanel* GetMedalImage() const { return medalImage; }
    const cRandom& GetRandom() const { return random; }

private:
    // Construction, in drawing order.
    void BuildLetterbox(int virtualWidth);
    void BuildCounterBar(int side, int virtualWidth);
    void BuildHivePanels(int virtualWidth);
    void BuildBriefing(int virtualWidth);
    void BuildBugChoice(int virtualWidth);
    void BuildTexts(int virtualWidth);
    ciImagePanel* MakeImage(cInterfaceObject* parent, const char* texture, float x, float y);
    cText* MakeText(cInterfaceObject* parent, const char* font, const cString& text, float x, float y, float textWidth,
                    float textHeight);
    void GiveTooltip(cInterfaceObject* widget, const char* title, const char* details);

    // The states' steps.
    void EnterIdle();
    void EnterIntro();
    void EnterBattle();
    void EnterChoiceArriving();
    void EnterChoice();
    void EnterResult();
    void ShowCounterBars(float y);
    void ParkSlots(float duration);
    void ParkBugChoice(int side, float startDuration);
    // The objective's glide to its place at the top, where the running battle shows it.
    void PlaceObjectiveAtTop(float delay, float duration);
    void ShowHivePanels(float delay);
    void SetBriefingTitles();
    void RestoreLetterbox();

    // Update's parts.
    void RunFollowUp(float step);
    void FillSlots();
    void FillSide(int side);
    void FillSavedSlots();
    void FillMultirandom();
    void FillChoice(int side);
    void KeepSelectionMarks();
    void SetKeyLabels();
    void EmptyButton(ciBugButton* button);

    // Simulated left click of a button, as the GUI root gives it.
    static void Press(cButton* button);
    void PlayWrongKey() const;
    void OnCharacter(int character);
    // Input counts only in a running world with no load pending.
    static bool IsInputLive();
    bool IsPaused() const;
    void SetWorldPaused(bool on);
    void SetWorldHeld(bool on);
    cString ProfileLabel(const char* textId, int slot) const;
    float EnemyBaseCounter() const;
    static cModule* Level();
    // The same as the level class; null for a plain module standing in for one.
    static cLevel* CurrentLevel();
    // A level value the frame reads: the level's own field, or the property of a plain module.
    static float LevelDefenseTime(cModule* level);
    // The current level's "Type", empty without a level.
    static eLevelType LevelType();
    // One player in a mission of the story's kinds (no challenge, duel or menu).
    static bool IsStoryMission();

    // Displayed values (read by the per-frame display).
    int32_t shownEssence[kSides] = {};
    int32_t shownNectar[kSides] = {};
    float nectarPulse[kSides] = {32.0f, 32.0f};
    float essencePulse[kSides] = {32.0f, 32.0f};
    float shownHiveRatio[kSides] = {};
    float popupTimer = 0.0f;
    float hintTimer = 0.0f;
    float tooltipTimer = 0.0f;
    int32_t screenState = kScreenIdle;
    int32_t battleSerial = 0;
    int32_t followUpState = kScreenIdle;
    float followUpDelay = 0.0f;
    bool slotsBuilt = false;
    float hudClock = 0.0f;
    bool medalWon[kMedalCount] = {};
    bool medalShown[kMedalCount] = {};
    float countTick = 0.0f;
    bool won = false;
    bool slidOut = false;
    cRandom random;

    cGameWorld* world = nullptr;

    ciImagePanel* letterbox[2] = {};
    ciImagePanel* counterBars[kSides] = {};
    cText* nectarCounters[kSides] = {};
    ciImagePanel* nectarIcons[kSides] = {};
    ciImagePanel* nectarStars[kSides] = {};
    cText* essenceCounters[kSides] = {};
    ciImagePanel* essenceIcons[kSides] = {};
    ciImagePanel* essenceStars[kSides] = {};
    ciImagePanel* bugIcons[kSides] = {};
    cText* bugCounters[kSides] = {};
    ciImagePanel* hivePanel = nullptr;
    ciImagePanel* hiveBarBackgrounds[kSides] = {};
    ciImagePanel* hiveBars[kSides] = {};
    ciImagePanel* enemyHivePanel = nullptr;
    cInterfaceObject* briefingContainer = nullptr;
    ciImagePanel* briefingPanels[kSides] = {};
    cText* briefingTitles[kSides] = {};
    cText* playerLabels[kSides] = {};
    ciBugButton* slots[kSides][kSlotCount] = {};
    ciBugButton* pickList[kSides][kPickCount] = {};
    cButton* startButtons[kSides] = {};
    cText* spaceHint = nullptr;
    cText* objectiveText = nullptr;
    cText* hintText = nullptr;
    cText* hiveTexts[kSides] = {};
    cText* resultText = nullptr;
    ciImagePanel* cursorImage = nullptr;
    cText* titleText = nullptr;
    // The level's name and objective as shown, resolved when their ids or the language change.
    cTextHandle levelNameText;
    cTextHandle levelObjectiveText;
    // The counters' ticks, played many times a second while they count.
    cGameSoundHandle nectarTick{"sfx/nectarcount_03"};
    cGameSoundHandle essenceTick{"sfx/essencecount_01"};
    cText* medalNameText = nullptr;
    cText* medalCauseText = nullptr;
    ciImagePanel* medalImage = nullptr;
    ciImagePanel* tooltipBox = nullptr;
    cText* tooltipTitle = nullptr;
    cText* tooltipText = nullptr;

    // ---- Mission rules, medal popup and per-frame display ------------------------------
public:
    // The one medal test: not won yet, single play, the battle state, a level not of Type "menu".
    bool CanAwardMedal(int32_t medal) const;
    // What a saved game keeps of a medal: 2 shown (the running popup only once its essence is
    // paid), 1 won and still to show, 0 not won.
    int32_t GetMedalSaveState(int32_t medal) const;
    // The medal the popup shows, -1 when none runs.
    int32_t GetPopupMedal() const { return popupMedal; }
    // The popup a saved game keeps: the running one, or before a continued battle is entered
    // the one it will go on with; false when there is none.
    bool GetKeptPopup(int32_t& medal, float& timeLeft) const;
    float GetShownHiveRatio(int side) const { return shownHiveRatio[side == 1 ? 1 : 0]; }
    int32_t GetShownNectar(int side) const { return shownNectar[side == 1 ? 1 : 0]; }
    int32_t GetShownEssence(int side) const { return shownEssence[side == 1 ? 1 : 0]; }
    cText* GetMedalNameText() const { return medalNameText; }
    cText* GetMedalCauseText() const { return medalCauseText; }
    cText* GetHiveText(int side) const { return hiveTexts[side == 1 ? 1 : 0]; }
    ciImagePanel* GetHiveBar(int side) const { return hiveBars[side == 1 ? 1 : 0]; }
    ciImagePanel* GetHiveBarBackground(int side) const { return hiveBarBackgrounds[side == 1 ? 1 : 0]; }
    cText* GetNectarCounter(int side) const { return nectarCounters[side == 1 ? 1 : 0]; }
    cText* GetEssenceCounter(int side) const { return essenceCounters[side == 1 ? 1 : 0]; }
    cText* GetBugCounter(int side) const { return bugCounters[side == 1 ? 1 : 0]; }
    ciImagePanel* GetCursorImage() const { return cursorImage; }
    cText* GetTooltipTitle() const { return tooltipTitle; }
    cText* GetTooltipText() const { return tooltipText; }
    ciImagePanel* GetTooltipBox() const { return tooltipBox; }
    ciImagePanel* GetNectarIcon(int side) const { return nectarIcons[side == 1 ? 1 : 0]; }
    ciImagePanel* GetEssenceIcon(int side) const { return essenceIcons[side == 1 ? 1 : 0]; }

private:
    // The rules of the level's Type or of the duel, in the battle state.
    void JudgeMission();
    void JudgeSinglePlay(cePlayer* player0);
    void JudgeDuel(cePlayer* player0, cePlayer* player1);
    cString DuelWinner(int slot) const;
    void RunMedalPopup(float step);
    void StartMedalPopup();
    void ShowMedalPopup(int32_t medal, float timeLeft);
    void PlaceMedalPopup(float t);
    // A popup cut short (the battle left) pays nothing and shows no more.
    void StopMedalPopup();
    // Display steps before the slot filling and after it.
    void ShowEssenceDisplays();
    void UpdateDisplayBefore(float step);
    void UpdateDisplayAfter(float step);
    void UpdateObjective();
    void UpdateHint(float step);
    void UpdateCounters(float step);
    void UpdatePulses(float step);
    void UpdateHiveBars(float step);
    void UpdateCursorImage();
    void TurnStars(float step);
    void UpdateTooltip(float step);
    void FadeTooltipOut();
    void ShowTooltipOf(const cInterfaceObject* widget);
    void PlaceTooltip();
    bool OffersTooltip(const cInterfaceObject* widget) const;

    int32_t popupMedal = -1;
    // The popup a continued battle goes on with once it is entered, -1 for none, and its time.
    int32_t resumedPopupMedal = -1;
    float resumedPopupTime = 0.0f;
    // The card whose picture the cursor shows: the texture is looked up only when it changes.
    const ceBugInfo* cursorCard = nullptr;
    // Star angles modulo a full turn: essence, nectar (turning the matrix each frame drifts).
    float starAngle[2] = {};
};
