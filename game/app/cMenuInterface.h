#pragma once
// The main menu: every screen outside a battle and the overlay on a running
// one, one full-screen widget (class tag "MENUINTERFACE") that is its own
// listener. The application makes it once at start-up, adds it to the GUI
// root's top-level widgets and keeps it until shutdown.
//
// The constructor builds one fixed widget tree from the tables in
// cMenuInterfaceTree.cpp; afterwards only the profile buttons (rebuilt when a
// profile comes or goes) and the story map's mission buttons (added once per
// level) change. Draw and pick order is the children's name order: default
// names keep the construction order, the white fader ("Fader") sorts first
// and lies under everything, the mission marks ("xcomp_", "ztext_") after the
// mission buttons. Widgets are reached by their slot (eWidget); the arrays
// (profile, roster, medal and hero buttons) have their own accessors.
//
// The menu reaches the application only through cMenuHost and the running
// battle only through cBattleView; either may be null (a menu without an
// application, as in the construction tests), and then reads give the neutral
// value. Main thread only.
#include <cstdint>

#include "engine/gui/cEventHandler.h"
#include "engine/gui/cInterfaceObject.h"
#include "game/entities/LevelType.h"
#include "source/base/cArray.h"
#include "source/base/cString.h"

class cBattleView;
class cButton;
class cFader;
class cLevel;
class cMenuHost;
class cProfile;
class cSearchable;
class cText;
class ciBugButton;
class ciImagePanel;
struct cMenuRow;

class cMenuInterface : public cInterfaceObject, public cEventHandler
{
public:
    // The pages, by the numbers profiles, tests and the HUD use.
    enum ePage : int32_t
    {
        // Before the first splash page.
        kNoPage = 0,
        kBrandPage3 = 1,
        kBrandPage2 = 2,
        kBrandPage1 = 3,
        kTitlePage = 4,
        kReturnPage = 6,
        kMainPage = 7,
        kMapPage = 8,
        kResultsPage = 9,
        kStatusPage = 10,
        kHiddenPage = 12,
        kOptionsPage = 14,
        kChoosePlayerPage = 15,
        kCreatePlayerPage = 16,
        kBattlePage = 17,
        kPausePage = 18,
        kAbortQuestionPage = 19,
        kReplayQuestionPage = 20,
        kContinueQuestionPage = 21,
        kHeroPage = 22,
        kDeleteQuestionPage = 23,
        kHelpPage = 24,
        kLastPage = 24
    };
    static constexpr int kMaxProfileButtons = 8;
    static constexpr int kRosterCount = 20;
    static constexpr int kMedalCount = 10;
    static constexpr int kHeroCount = 3;
    static constexpr int kMainButtonCount = 5;
    // The largest texture size from which the story map is the high-resolution one.
    static constexpr uint32_t kHiresMapTextureSize = 2048;

    // The menu's single widgets, in no particular order (the tables give the order they are made).
    enum eWidget : int32_t
    {
        kLegalText,
        kCompanyLogo,
        kBrandPanel1,
        kBrandPanel2,
        kBrandPanel3,
        kPartnerLogo,
        kMapBackground,
        kMapMenuButton,
        kMapStatusButton,
        kVersusText,
        kFader,
        kDecorationStory,
        kDecorationTwo,
        kDecorationOptions,
        kDecorationStatus,
        kDecorationQuit,
        kStoryButton,
        kTwoPlayerButton,
        kOptionsButton,
        kStatusButton,
        kQuitButton,
        kChangePlayerButton,
        kInfoText,
        kWelcomeText,
        kGameLogo,
        kProfilePanel,
        kProfileTitle,
        kProfileBackButton,
        kNameWarning,
        kCreatePanel,
        kCreateTitle,
        kNameField,
        kCreateOkButton,
        kCreateBackButton,
        kPausePanel,
        kPauseTitle,
        kContinueButton,
        kAbortButton,
        kSaveQuitButton,
        // Slider parts: bar, fill, label of index 0 (sound effects), then of index 1 (music).
        kPauseSliders,
        kOptionsPanel = kPauseSliders + 6,
        kOptionsTitle,
        kOptionsOkButton,
        kOptionsSliders,
        // Check boxes: box, then its label.
        kFullScreenBox = kOptionsSliders + 6,
        kFullScreenLabel,
        kHighResolutionBox,
        kHighResolutionLabel,
        kCustomCursorBox,
        kCustomCursorLabel,
        kPopupPanel,
        kPopupTitle,
        kPopupMessage,
        kYesButton,
        kNoButton,
        kInGameMenuButton,
        kInGameHelpButton,
        kHelpPanel,
        kHelpTitle,
        kHelpPageText,
        kHelpPageTitle,
        kHelpImage,
        kHelpOkButton,
        kHelpPrevButton,
        kHelpNextButton,
        kStatusPanel,
        kStatusTitle,
        kLeftColumn,
        kRightColumn,
        kScoreText,
        kStatusOkButton,
        kTryAgainButton,
        kBriefingPanel,
        kBriefingTitle,
        kBriefingText,
        kEssenceText,
        kEssenceIcon,
        kEssenceGlow,
        kWidgetCount,
        kNoWidget = -1
    };
    // Offsets inside a slider's three slots.
    enum : int32_t { kSliderBar = 0, kSliderFill = 1, kSliderLabel = 2, kSliderParts = 3 };

    // Kind, tag and name "MenuInterface" ("MENUINTERFACE"), priority 3010, not
    // mouse-transparent, its own listener, page 0; the whole widget tree. The welcome text
    // greets host's slot-0 profile when there is one.
    explicit cMenuInterface(cMenuHost* host = nullptr, cBattleView* battle = nullptr);
    ~cMenuInterface() override;

    // Dropped while a world loads (state 3); typed characters go to the name entry of the
    // create page (each logged with its glyph), keys pause and resume the battle and erase on
    // the create page.
    void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c) override;
    // The name being typed on the create page: glyph indexes, 0xFF opening a three-byte one.
    const cString& GetTypedName() const { return typedName; }
    // The number of the next new profile: the smallest n for which "profile" + n is neither in
    // the application's profile list (by name) nor a file in the user folder.
    int NextProfileNumber() const;

    // Switches pages: the steps every page shares, then the page's own (the hidden page 12
    // parks the main-menu set and the profile panels). A request for the page shown does
    // nothing; the main menu without a profile becomes the create or choose page.
    void SetPage(int page);
    int GetPage() const { return currentPage; }
    // Where the widget rests while its page is not shown; false for a widget without one
    // (or the partner logo when there is none).
    bool GetParkingPlace(eWidget which, float& x, float& y) const;
    // The widget glides to its parking place and is suspended on arrival.
    void Park(eWidget which, float duration = 1.0f, float delay = 0.0f);
    float GetMapZoomRate() const { return mapZoomRate; }
    int GetFollowUpPage() const { return followUpPage; }
    float GetFollowUpDelay() const { return followUpDelay; }

    // A mission button on the story map (a child of the map background named as the level),
    // its completed mark "xcomp_" + name and its label "ztext_" + name; type "menu" gets
    // nothing, an unknown type a button without an image.
    void AddMapButton(const cString& levelName, float mapX, float mapY, eLevelType missionType);
    // The same from a level's name, "MapX", "MapY" and "Type".
    void AddMapButton(cLevel* level);
    // A button for the profile, or with null the new-player button, in the next slot of the
    // profile panel. A ninth profile button is refused and logged.
    void AddProfileButton(cProfile* profile);
    // Deletes every profile button (with its delete button) and the new-player button.
    void RemoveProfileButtons();
    // Saves the profiles or the mission in progress as the page allows.
    void SaveBeforeQuit();
    // Disables the save-and-quit button (it stays visible, greyed).
    void HideSaveQuitButton();

    // Widgets.
    cInterfaceObject* GetWidget(eWidget which) const { return widgets[which]; }
    cText* GetText(eWidget which) const;
    cButton* GetButton(eWidget which) const;
    ciImagePanel* GetImagePanel(eWidget which) const;
    cFader* GetFader() const;
    // Null when both partner textures were not loaded before the menu was made.
    ciImagePanel* GetPartnerLogo() const { return GetImagePanel(kPartnerLogo); }
    cButton* GetMainButton(int index) const { return GetButton(eWidget(kStoryButton + index)); }
    ciImagePanel* GetDecoration(int index) const { return GetImagePanel(eWidget(kDecorationStory + index)); }
    cInterfaceObject* GetSliderPart(bool options, int index, int part) const
    {
        return widgets[(options ? kOptionsSliders : kPauseSliders) + index * kSliderParts + part];
    }

    int GetProfileButtonCount() const { return profileButtonCount; }
    // Slot 0..7: a profile's button, or in the slot after the last one the new-player button.
    cButton* GetProfileButton(int slot) const { return profileButtons[slot]; }
    cButton* GetDeleteButton(int slot) const { return deleteButtons[slot]; }
    const cString& GetProfileFileName(int slot) const { return profileFileNames[slot]; }
    bool HasNewPlayerButton() const;
    // The mission buttons in the order they were added.
    const cArray<cButton*>& GetMapButtons() const { return mapButtons; }
    ciBugButton* GetRosterButton(int index) const { return rosterButtons[index]; }
    ciImagePanel* GetMedalImage(int index) const { return medalImages[index]; }
    cText* GetMedalCount(int index) const { return medalCounts[index]; }
    ciBugButton* GetHeroButton(int index) const { return heroButtons[index]; }

    cMenuHost* GetHost() const { return host; }
    cBattleView* GetBattle() const { return battle; }

    // For the events.
    bool IsPartnerLogoHovered() const { return partnerLogoHovered; }
    const cString& GetChosenMissionName() const { return chosenMissionName; }
    bool IsStatusFromMainMenu() const { return statusFromMainMenu; }

    // For the pages and the menu's frame.
    // The menu's frame: timers, the page's work, the story map, the follow-ups, the name
    // entry's cursor and the tooltip panel, then the widget update.
    void Update(float t, float u) override;
    // The help page shown on page 24, 0 to 5 (others are clamped).
    void SetHelpPage(int page);
    int GetHelpPage() const { return helpPage; }
    // Where the title music resumes when it comes back after a battle.
    int32_t GetTitleMusicPosition() const { return titleMusicPosition; }
    float GetWobbleAmplitude(int index) const { return wobbleAmplitudes[index]; }
    float GetMenuClock() const { return menuClock; }
    float GetTooltipHold() const { return tooltipHold; }
    // The essence glow's turn, 0 to 2π.
    float GetGlowAngle() const { return glowAngle; }
    // A challenge high-score row as the tooltip shows it: minutes, seconds and hundredths
    // ("1:23.45" for 83.456 s).
    static cString FormatChallengeTime(float score);

    // For the story map.
    // A click on page 8: a mission button chooses its mission, which starts at once or, when
    // slot 0's player has completed it, asks first (page 20); other senders are left alone.
    void OnMapClick(cInterfaceObject* sender);
    float GetMapFadeLevel() const { return mapFadeLevel; }
    float GetMapFadeRate() const { return mapFadeRate; }
    float GetMapZoomLevel() const { return mapZoomLevel; }

    // For the results and status pages.
    // The serial of the last battle written into the profile, and the challenge place it took.
    int32_t GetRecordedBattleSerial() const { return recordedSerial; }
    int32_t GetMedalRevealStep() const { return medalRevealStep; }
    int32_t GetMedalRevealTick() const { return medalRevealTick; }
    int32_t GetEssenceShown() const { return essenceShown; }

private:
    // Construction, in the tables' order (cMenuInterfaceTree.cpp).
    void BuildTree();
    void BuildRows(const cMenuRow* rows, int count);
    void BuildRow(const cMenuRow& row);
    void BuildSlider(const cMenuRow& row, cInterfaceObject* parent);
    void BuildCheckBox(const cMenuRow& row, cInterfaceObject* parent);
    void BuildFader();
    void BuildBrandPanel(const cMenuRow& row, int virtualWidth);
    void BuildPartnerLogo();
    void BuildStatusArrays();
    void BuildHeroButtons();
    // Welcomes slot 0's player back, or greets newPlayer, whose profile was just made.
    void SetWelcomeText(cProfile* newPlayer = nullptr);
    cInterfaceObject* ParentOf(eWidget parent);
    // The background battle "mainmenu_01" is the current level.
    bool IsMenuLevelLoaded() const;
    // A page's own steps (SetPage step 8), one function per page.
    void EnterPageSteps(int page);
    void EnterHiddenPage();
    // Input (cMenuInterfaceInput.cpp).
    void OnCharacter(int code);
    void OnKey(int key);
    void TypeNameCharacter(int code, int glyph);
    void EraseNameCharacter();
    // The warning and the create OK button for the typed name.
    void CheckTypedName();
    bool IsTakenName(const cString& name) const;

    // For the events (cMenuInterfaceMouse.cpp: the pages' mouse events; cMenuInterfaceOptions.cpp:
    // the volume sliders, the check boxes and the display settings; cMenuInterfaceProfiles.cpp:
    // choosing, creating and deleting profiles; cMenuInterfacePartner.cpp: the partner logo).
    void OnPageEvent(cInterfaceObject* sender, int event, float a);
    void OnMainPageEvent(cInterfaceObject* sender, int event);
    void OnMapPageClick(cInterfaceObject* sender);
    void OnResultsPageClick(cInterfaceObject* sender);
    void SaveResultProfiles();
    void OnBattlePageClick(cInterfaceObject* sender);
    void OnPausePageEvent(cInterfaceObject* sender, int event, float a);
    void OnQuestionPageClick(cInterfaceObject* sender);
    void OnHelpPageClick(cInterfaceObject* sender);
    void SaveAndQuit();
    // Back into the battle from the pause or help page, with the volumes set on the pause panel
    // written first.
    void ResumeBattle();
    void OnOptionsPageEvent(cInterfaceObject* sender, int event, float a);
    // Mouse move and button down on a volume slider of the options (or else the pause) panel.
    void OnSliderEvent(bool options, cInterfaceObject* sender, int event, float a);
    void OnCheckBoxClick(cButton* box);
    void ApplyDisplaySettings();
    void OnChoosePlayerPageClick(cInterfaceObject* sender);
    void OnCreatePlayerPageClick(cInterfaceObject* sender);
    void OnDeleteQuestionPageClick(cInterfaceObject* sender);
    // The typed name may become a profile: not empty, not only blanks, no player's name.
    bool CanCreateProfile() const;
    void CreateProfile();
    void DeleteChosenProfile();
    // The saved-game files of that profile, when any are on disk; a failure is logged.
    void DeleteSavedGame(const cString& fileName);
    bool IsOtherPlayersProfile(const cString& fileName) const;
    // One button per listed profile in list order, and the new-player button below 8.
    void RebuildProfileButtons();
    void OnPartnerLogoEvent(int event);
    void ResizePartnerLogo();
    void OpenPartnerLink();

    // For the pages and the menu's frame (cMenuInterfacePagesMain.cpp: 1-4, 6, 7;
    // cMenuInterfacePagesProfile.cpp: 14-16, 23; cMenuInterfacePagesBattle.cpp: 17-19, 24;
    // cMenuInterfaceFrame.cpp: Update).
    void EnterBrandPage(int page);
    void EnterTitlePage();
    void EnterReturnPage();
    void EnterMainPage();
    void EnterOptionsPage();
    void EnterChoosePlayerPage();
    void EnterCreatePlayerPage();
    void EnterDeleteQuestionPage();
    void EnterBattlePage();
    void EnterPausePage();
    void HoldSaveQuitUntilTheBattle();
    void EnterAbortQuestionPage();
    void EnterHelpPage();
    // Shared by the page steps: a glide to (x, y) shown at once, a jump, the mouse flag of
    // the five main buttons and the change-player button, groups of parks.
    void Show(eWidget which, float x, float y, float delay = 0.0f, float duration = 1.0f);
    void Place(eWidget which, float x, float y);
    void SetMainButtonsMouseTransparent(bool on);
    void ParkAll(const eWidget* which, int count);
    void ParkMainButtons();
    void FadeInLegalText();
    void HideMapButtons();
    // The music channel, only while there is sound.
    void PlayMusic(const char* name, int mode, float fadeTime, int32_t startOffset);
    bool IsBrandPresent(int page) const;
    // The first splash page after this one whose logo is loaded, else the title page.
    int NextSplashPage(int page) const;
    void SetCheckBox(eWidget box, bool checked);
    void EndTwoPlayerRun();
    // The frame's steps (cMenuInterfaceFrame.cpp, cMenuInterfaceTooltip.cpp).
    void UpdateTimers(float t, int& halfSeconds, int& countUps);
    void UpdateWobble(float t);
    void UpdateHelpPage();
    void UpdateSliders(bool options);
    void UpdateSlider(bool options, int index, float value, cInterfaceObject* hovered);
    void UpdateReturnFollowUp();
    void UpdateNameField();
    void UpdateTooltip(float t);
    void ChooseTooltip(cInterfaceObject* hovered);
    void ShowMissionTooltip(cInterfaceObject* hovered);
    void ShowLockedTooltip();
    void ShowTooltip();
    void FadeOutTooltip();
    void PlaceTooltip();
    cString HighScoreRows(const cString& levelName) const;

    // For the story map (cMenuInterfaceMap.cpp: 8, 20-22; cMenuInterfaceMapFrame.cpp: the
    // map's animation and the hand-over from a finished battle, every frame).
    void EnterMapPage();
    void EnterReplayQuestionPage();
    void EnterContinueQuestionPage();
    void EnterHeroPage();
    void UpdateStoryMap(float t);
    // The parts of the map's frame (cMenuInterfaceMapFrame.cpp).
    void HandOverFinishedBattle();
    void FadeStoryMap(float t, float parallax);
    void ZoomStoryMap(float t);
    void UpdateVersusText(cProfile& first, int alpha);
    void UpdateMission(int index, cProfile& first);
    void UpdateLockedMission(int index, int alpha);
    void UpdateUnlockedMission(int index, int alpha);
    void UpdateMissionMark(int index, cProfile& first, int alpha);
    void ShowMissionMarker(int index, uint32_t rgb, int alpha);
    void ShowMissionLabel(int index, int text, uint32_t rgb, int alpha);
    void FindMapMissions();
    const cString& MapText(int text);

    // For the results and status pages (cMenuInterfaceResults.cpp: the preparation of
    // SetPage step 6 and pages 9, 10; cMenuInterfaceResultsFrame.cpp: the page work of the
    // frame with its h half-second and c count-up ticks).
    void PrepareResults(int page);
    void EnterResultsPage();
    void EnterStatusPage();
    void UpdateResults(int halfSeconds, int countUps);
    // Preparation (cMenuInterfaceResults.cpp, cMenuInterfaceResultsTexts.cpp,
    // cMenuInterfaceResultsMedals.cpp).
    void AssignResultsBugTypes();
    void PrepareResultsButtons(int page);
    cString BuildStatusLines(cProfile* profile) const;
    void BuildResultsTexts(cProfile* profile, cString& left, cString& right);
    int TakeChallengePlace(float defenseTime);
    void AppendHighScoreRows(int place, cString& left, cString& right) const;
    void AppendBattleLines(int side, const char* firstBreak, cString& text) const;
    void PrepareMedals(int page, cProfile* profile);
    // The frame's page work (cMenuInterfaceResultsFrame.cpp, cMenuInterfaceResultsMedals.cpp).
    bool CountUpEssence(int countUps);
    int CountOwnedHeroes(cProfile* profile) const;
    void ShowEssenceText();
    void RevealRoster(int countUps);
    void RunMedalStep();
    void RevealMedal(int medal, cProfile* profile);
    void RunClosingFade();
    // When page 9 opens: the battle with its won medals goes into the profiles, once.
    void RecordBattle();
    void RecordTwoPlayerBattle();
    void CountWonMedals();
    void SetTwoPlayerScore();

    cMenuHost* host = nullptr;
    cBattleView* battle = nullptr;
    cInterfaceObject* widgets[kWidgetCount] = {};
    ciBugButton* rosterButtons[kRosterCount] = {};
    ciImagePanel* medalImages[kMedalCount] = {};
    cText* medalCounts[kMedalCount] = {};
    ciBugButton* heroButtons[kHeroCount] = {};
    cButton* profileButtons[kMaxProfileButtons] = {};
    cButton* deleteButtons[kMaxProfileButtons] = {};
    cString profileFileNames[kMaxProfileButtons];
    cArray<cButton*> mapButtons;
    float wobbleAmplitudes[kMainButtonCount] = {};
    float wobblePhases[kMainButtonCount] = {};
    cString typedName;
    cString chosenMissionName;
    // The delete question loads the profile it asks about into the choosing slot: the file name
    // the slot held before (empty: none), for No to bring back.
    bool deleteQuestionTookSlot = false;
    cString profileBeforeQuestion;
    int32_t currentPage = kNoPage;
    int32_t followUpPage = kTitlePage;
    float followUpDelay = 0.1f;
    int32_t profileButtonCount = 0;
    bool partnerLogoHovered = false;
    float tooltipHold = 0.0f;
    float mapFadeLevel = 0.0f;
    float mapFadeRate = 0.0f;
    float mapZoomLevel = 0.0f;
    float mapZoomRate = 0.0f;
    float blinkPhase = 0.0f;
    float menuClock = 0.0f;
    float soundTestDelay = 0.0f;
    float halfSecondAccumulator = 0.0f;
    float countUpAccumulator = 0.0f;
    int32_t helpPage = 0;
    int32_t essenceShown = 0;
    int32_t medalRevealStep = 0;
    int32_t medalRevealTick = 0;
    int32_t titleMusicPosition = 0;
    bool statusFromMainMenu = false;

    // For the events.

    // For the pages and the menu's frame.
    float glowAngle = 0.0f;
    // The save-and-quit button is greyed only until the battle has begun (not for good).
    bool saveQuitHeld = false;
    // The help page the help panel's texts show; -1 refreshes them at the next frame.
    int32_t helpPageShown = -1;
    // What the tooltip panel's colours fade to: 0 out, 1 shown, 2 locked.
    int32_t tooltipLook = 0;

    // For the story map.
    // A mission button's facts found once (its level's type, its mark and label) and what was
    // last given to it, so that images and texts are set only when they change.
    struct cMapMission
    {
        cButton* button;
        ciImagePanel* mark;
        cText* label;
        int32_t type;
        const char* image;
        const char* markImage;
        int32_t tooltip;
        int32_t labelText;
    };
    // A mission label's place below its button, its plate's margin, and how far its plate keeps
    // from the screen's edges.
    static constexpr float kLabelOffsetX = -77.0f;
    static constexpr float kLabelOffsetY = 128.0f;
    static constexpr float kLabelPlateMargin = 8.0f;
    static constexpr float kLabelScreenMargin = 16.0f;
    void KeepMissionLabelOnScreen(const cMapMission& mission);
    static constexpr int kMapTextCount = 8;
    cArray<cMapMission> mapMissions;
    cString mapTexts[kMapTextCount];
    bool mapTextsLoaded = false;
    // What the banner was last given (reset by page 8).
    int32_t versusShown = -1;

    // For the results and status pages.
    // A battle goes into the profile once: its serial when recorded, and when its challenge
    // place was taken (with the place, shown again when page 9 comes back after a hero choice).
    int32_t recordedSerial = 0;
    int32_t placedSerial = 0;
    int32_t placedRank = 5;
    bool closingFadeRun = false;
    // The essence value the essence text was last built for.
    int32_t essenceTextValue = -1;
};
