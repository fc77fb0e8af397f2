#include "game/app/cGame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/core/cJob.h"
#include "engine/core/NameLookups.h"
#include "engine/graphics/cRenderer.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "engine/platform/cClock.h"
#include "engine/platform/cDiskFile.h"
#include "engine/platform/cDiskFolder.h"
#include "engine/platform/cFrameParts.h"
#include "game/app/cLoadScreen.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/GameNames.h"
#include "game/entities/cFixedStep.h"
#include "game/entities/ceBugInfo.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/cMatrix.h"

namespace
{
// Registered in this order after the engine's; ExecuteCommand's switch follows it.
constexpr cInterpreter::cPrototype kGameCommands[] = {
    {cGame::kLoadWorld, "LoadWorld default"},
    {cGame::kLoadWorldSave, "LoadWorldSave default"},
    {cGame::kSaveWorld, "SaveWorld default"},
    {cGame::kLoadLevel, "LoadLevel default"},
    {cGame::kLastProfile, "LastProfile null"},
    {cGame::kHighScore, "HighScore null null 0"},
};

constexpr const char* kBugInfoPattern = "Data/Scripts/BugInfos/*.qsc";
constexpr const char* kLevelPattern = "Data/Scripts/Levels/*.qsc";
constexpr const char* kProfilePattern = "/profile?.qsc";
constexpr size_t kExtensionLength = 4;  // ".qsc"

// The names of the files matching the pattern, without their extension, in byte
// order (the order the name-sorted lists keep); folders are skipped.
std::vector<std::string> ListScriptNames(const std::string& pattern)
{
    std::vector<std::string> names;
    for (const cDiskEntry& entry : cDiskFolder::List(pattern.c_str()))
    {
        if (!entry.folder && entry.name.size() > kExtensionLength)
        {
            names.push_back(entry.name.substr(0, entry.name.size() - kExtensionLength));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

cString UserFolder()
{
    return cQorrin::GetAppDataPath() + "/" + cQorrin::kUserFolder;
}
}  // namespace

cGame::cGame()
{
    SetName("Game");
    SetTag("GAME");
    SetApplicationName("Mandibo");
}

cGame::~cGame()
{
    // DoJob will use the game's own members: no job may run past them, and one
    // waiting for a loading screen that no frame will show gives up.
    loadsCancelled.store(true);
    CancelJobs();
    // Runs our ShutdownApplication while we still are a cGame.
    Shutdown();
    // What the configuration made on a game that never started.
    DeleteContent();
}

void cGame::InitApplication()
{
    LoadLastProfile();
    applicationStarted = true;
    loadScreen = QNEW cLoadScreen();

    // The game opens from black, as the GUI root's own start does.
    if (cFader* fader = TopFader())
    {
        fader->SetColor(kBlack);
        fader->SetLevel(1.0f);
        fader->FadeOut(kStartSeconds);
    }

    world = QNEW cGameWorld();
    world->AddToParent(this);

    CreateMenu();
    CreateEditor();

    ListBugInfos();
    ListLevels();
    ListProfiles();

    (sleepFunction != nullptr ? sleepFunction : &cClock::Sleep)(kStartPauseMs);

    if (cInterpreter* interpreter = GetInterpreter())
    {
        interpreter->RunScript(IsEditorRunning() ? kInitEditorScript : kInitScript, nullptr);
    }
}

void cGame::CreateMenu()
{
    menu = QNEW cMenuInterface(this, this);
    menu->SetActive(true);
    if (cInterface* gui = GetGUIRoot())
    {
        gui->AddWidget(menu);
    }
    // The external editor shows the world alone.
    if (IsEditorRunning())
    {
        menu->SetPage(cMenuInterface::kHiddenPage);
        menu->SetActive(false);
    }
}

void cGame::CreateEditor()
{
    editor = editorFactory != nullptr ? editorFactory() : nullptr;
    if (editor == nullptr)
    {
        editor = QNEW cEditorModule();
    }
    editor->SetWorld(world);
    editor->RefreshHelpers();
    editor->AddToParent(this);
    if (cInterface* gui = GetGUIRoot())
    {
        gui->SortWidgets();
    }
}

void cGame::ListBugInfos()
{
    for (const std::string& name : ListScriptNames(kBugInfoPattern))
    {
        if (!CheckGameName(name.c_str(), eGameName::kFile, "bug type", this))
        {
            continue;
        }
        auto* card = QNEW ceBugInfo();
        card->Load(name.c_str());
        card->SetName(name.c_str());
        bugInfos.Add(card);
    }
}

void cGame::ListLevels()
{
    for (const std::string& name : ListScriptNames(kLevelPattern))
    {
        if (!CheckGameName(name.c_str(), eGameName::kFile, "level", this))
        {
            continue;
        }
        auto* mission = QNEW cLevel();
        mission->Load(name.c_str(), false);
        mission->SetName(name.c_str());
        levels.Add(mission);
        menu->AddMapButton(mission);
    }
}

void cGame::ListProfiles()
{
    // Mended: the menu has buttons for 8 profiles; further files are left alone.
    std::vector<std::string> names = ListScriptNames(std::string(UserFolder().GetText()) + kProfilePattern);
    int loaded = 0;
    for (const std::string& name : names)
    {
        if (!CheckGameName(name.c_str(), eGameName::kFile, "profile", this))
        {
            continue;
        }
        if (loaded == kMaxProfiles)
        {
            Log(cString("Cannot load profile '") + name.c_str() + "'. No more than 8 profiles.", 2);
            continue;
        }
        auto* profile = QNEW cProfile();
        profile->Load(name.c_str());
        profile->SetName(name.c_str());
        ReportUnknownLevels(*profile);
        profiles.Add(profile);
        menu->AddProfileButton(profile);
        loaded++;
    }
    if (profiles.GetCount() < kMaxProfiles)
    {
        menu->AddProfileButton(nullptr);
    }
}

void cGame::ReportUnknownLevels(const cProfile& profile)
{
    // The names stay in the profile (a level may come back with its file); an author sees the slip.
    for (const cSearchableList* list : {&profile.GetUnlockedLevels(), &profile.GetCompletedLevels()})
    {
        for (const cSearchable* entry : *list)
        {
            if (levels.Find(entry->GetName()) == nullptr)
            {
                Log("Profile '" + profile.GetFileName() + "' names level '" + entry->GetName() +
                        "'. No such level; the name is kept.",
                    2);
            }
        }
    }
}

void cGame::ShutdownApplication()
{
    // The mirror of InitApplication (and of the configuration's profile and scores).
    applicationStarted = false;
    pendingLastProfile = cString();
    DeleteContent();
    DeleteMenu();
    DeleteEditor();
    DeleteWorld();
    delete loadScreen;
    loadScreen = nullptr;
}

void cGame::DeleteContent()
{
    delete level;
    level = nullptr;
    for (cProfile*& profile : profileSlots)
    {
        delete profile;
        profile = nullptr;
    }
    highScores.DeleteAll();
    bugInfos.DeleteAll();
    levels.DeleteAll();
    profiles.DeleteAll();
}

void cGame::DeleteMenu()
{
    if (menu == nullptr)
    {
        return;
    }
    if (cInterface* gui = GetGUIRoot())
    {
        gui->RemoveWidget(menu);
    }
    delete menu;
    menu = nullptr;
}

void cGame::DeleteEditor()
{
    if (editor == nullptr)
    {
        return;
    }
    // Mended: its markers leave the world before the editor that tracks them goes.
    editor->ClearEditorObjects();
    editor->SetWorld(nullptr);
    RemoveChild(editor);
    delete editor;
    editor = nullptr;
}

void cGame::DeleteWorld()
{
    if (world == nullptr)
    {
        return;
    }
    world->Teardown();
    RemoveChild(world);
    delete world;
    world = nullptr;
}

void cGame::SetState(int32_t state)
{
    // Only these are ever reached; another request would stay pending for good.
    if (state != kStateWorldRunning && state != kStateLoading && state != kStateQuitting)
    {
        Log("Cannot request state " + cString::FromInt(state, 1) + ". No such state.", 2);
        return;
    }
    // A second quit does not wait for the fade.
    if (requestedState.load() == kStateQuitting)
    {
        SetQuit();
        return;
    }
    // Cleared first: the main loop must not take the new request for one whose fade started.
    fadeStarted.store(false);
    requestedState.store(state);
    if (state != kStateQuitting)
    {
        return;
    }
    if (menu != nullptr)
    {
        menu->SetPage(cMenuInterface::kHiddenPage);
    }
    // Mended: without a device no frame runs the fade (the engine updates the
    // application only while it holds a back buffer), so the quit would never end.
    cRenderer* renderer = GetRenderer();
    if (renderer != nullptr && !renderer->IsDeviceCreated())
    {
        SetQuit();
    }
}

void cGame::StepState()
{
    int32_t requested = requestedState.load();
    int32_t current = currentState.load();
    if (requested == current)
    {
        // Mended: a request taken back during its cover (back to the present state)
        // left the screen covered for good; the cover is lifted again.
        if (switchCovered)
        {
            switchCovered = false;
            if (cFader* fader = MiddleFader())
            {
                fader->FadeOut(SwitchSeconds());
            }
        }
        return;
    }
    switch (requested)
    {
    case kStateWorldRunning:
    case kStateLoading:
        StepSwitch(requested, current);
        break;
    case kStateQuitting:
        StepQuit();
        break;
    default:
        break;
    }
}

void cGame::StepSwitch(int32_t requested, int32_t current)
{
    cFader* fader = MiddleFader();
    if (!fadeStarted.load())
    {
        if (fader != nullptr)
        {
            fader->SetColor(kSwitchColor);
            // From the start there is nothing to hide: the switch comes at the next step.
            if (current != kStateStart)
            {
                fader->FadeIn(SwitchSeconds());
                switchCovered = true;
            }
        }
        fadeStarted.store(true);
        return;
    }
    if (fader != nullptr && fader->GetState() == cFader::kFadingIn)
    {
        return;
    }
    currentState.store(requested);
    fadeStarted.store(false);
    switchCovered = false;
    if (fader != nullptr)
    {
        fader->FadeOut(SwitchSeconds());
    }
    EnterState(requested);
}

void cGame::StepQuit()
{
    cFader* fader = TopFader();
    if (!fadeStarted.load())
    {
        if (fader != nullptr)
        {
            fader->SetColor(kBlack);
            fader->FadeIn(kQuitSeconds);
        }
        fadeStarted.store(true);
        return;
    }
    if (fader != nullptr && fader->GetState() == cFader::kFadingIn)
    {
        return;
    }
    fadeStarted.store(false);
    currentState.store(kStateQuitting);
    SetQuit();
}

float cGame::SwitchSeconds() const
{
    return world != nullptr && world->IsEditorMode() ? kEditorSwitchSeconds : kSwitchSeconds;
}

cFader* cGame::MiddleFader()
{
    cInterface* gui = GetGUIRoot();
    return gui != nullptr ? gui->GetMiddleFader() : nullptr;
}

cFader* cGame::TopFader()
{
    cInterface* gui = GetGUIRoot();
    return gui != nullptr ? gui->GetTopFader() : nullptr;
}

void cGame::UpdateApplication(float dt)
{
    inUpdate.store(true);
    StepState();
    if (currentState.load() == kStateWorldRunning)
    {
        if (editor != nullptr)
        {
            editor->Update(dt);
        }
        // Mended: while a load is pending the level already holds the next mission, and its
        // clock and script ran against the world the cover was about to replace.
        if (level != nullptr && world != nullptr && !world->IsPaused() && !IsLoadPending())
        {
            // Mended: a frame above the longest the battle steps (a stall) steps no battle, so the
            // level's clock, waves and script stand with it; counted on, a stalled game met more
            // waves than its bugs had time to answer.
            level->Update(dt <= cFixedStep::kLongestFrame ? dt : 0.0f);
        }
        if (world != nullptr)
        {
            const cFrameParts::cScope timed(cFrameParts::kWorld);
            world->Update(dt, dt);
            world->UpdateTransform(cMatrix(), true);
        }
    }
    frameTimeSum += dt;
    frameCount += 1.0f;
    inUpdate.store(false);
    if (frameTimeSum > 1.0f)
    {
        framesPerSecond = frameCount / frameTimeSum;
        frameTimeSum = 0.0f;
        frameCount = 0.0f;
    }
}

void cGame::RequestQuit()
{
    if (menu != nullptr)
    {
        menu->SaveBeforeQuit();
    }
    SetState(kStateQuitting);
}

void cGame::RegisterCommands()
{
    cQorrin::RegisterCommands();
    cInterpreter* interpreter = GetInterpreter();
    if (interpreter == nullptr)
    {
        return;
    }
    interpreter->AddCommands(this, kGameCommands);
}

void cGame::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kLoadWorld:
        LoadWorld(command.GetArg(0).GetText(), false);
        break;
    case kLoadWorldSave:
        LoadWorld(command.GetArg(0).GetText(), true);
        break;
    case kSaveWorld:
        SaveWorld(command.GetArg(0).GetText());
        break;
    case kLoadLevel:
        LoadLevelFromCommand(command.GetArg(0).GetText());
        break;
    case kLastProfile:
        LastProfile(command.GetArg(0).GetText());
        break;
    case kHighScore:
        AddHighScore(command.GetArg(0).GetText(), command.GetArg(1).GetText(), command.GetArg(2).GetFloat());
        break;
    case kQuit:
        // Nothing is saved.
        SetState(kStateQuitting);
        break;
    default:
        cQorrin::ExecuteCommand(command);
        break;
    }
}

void cGame::LastProfile(const cString& name)
{
    // Mended: the name becomes a path, so it is checked first.
    if (!CheckGameName(name, eGameName::kFile, "profile", this))
    {
        return;
    }
    // Mended: while the configuration runs the profile waits for its end, so the rewrite its
    // loading makes cannot drop the high scores of lines below a hand-moved "LastProfile".
    if (!applicationStarted)
    {
        pendingLastProfile = name;
        return;
    }
    SetProfileIfPresent(name);
}

void cGame::LoadLastProfile()
{
    const cString name = pendingLastProfile;
    pendingLastProfile = cString();
    if (!name.IsEmpty())
    {
        SetProfileIfPresent(name);
    }
}

void cGame::SetProfileIfPresent(const cString& name)
{
    // Asked of the disk without reading; a missing file is skipped silently.
    cString path = UserFolder() + "/" + name + ".qsc";
    if (cDiskFile::Exists(path.GetText()))
    {
        SetProfile(0, name);
    }
}

void cGame::AdoptLevel(cLevel* newLevel)
{
    if (newLevel == level)
    {
        return;
    }
    delete level;
    level = newLevel;
}

cProfile* cGame::GetProfile(int slot) const
{
    return slot == 0 || slot == 1 ? profileSlots[slot] : nullptr;
}

const cSearchableList& cGame::GetUnlockedBugs(int slot) const
{
    // Never filled: the answer for a slot without a profile.
    static const cSearchableList kNone;
    cProfile* profile = GetProfile(slot);
    return profile != nullptr ? profile->GetUnlockedBugs() : kNone;
}

cModule* cGame::GetLevelModule() const
{
    return level;
}

bool cGame::IsLevelReversed() const
{
    return level != nullptr && level->IsReversed();
}

bool cGame::IsLevelSavedGame() const
{
    return level != nullptr && level->IsSavedGame();
}

bool cGame::IsLoadPending() const
{
    // The loads are this worker's only jobs.
    return requestedState.load() != currentState.load() || GetPendingJobs() > 0;
}

bool cGame::IsMenuLevel() const
{
    return level != nullptr && currentState.load() != kStateLoading && level->GetType() == eLevelType::kMenu;
}

bool cGame::IsLevelMenuMode() const
{
    return level != nullptr && level->IsMenuMode();
}

ceBugInfo* cGame::FindBugInfo(const cString& name) const
{
    NameLookups::Count(eNameLookup::kClass, name);
    return static_cast<ceBugInfo*>(bugInfos.Find(name));
}

bool cGame::CanAwardMedal() const
{
    return !twoPlayer && currentState.load() == kStateWorldRunning && !IsMenuLevel();
}

eLevelType cGame::GetLevelType() const
{
    return level != nullptr ? level->GetType() : eLevelType::kNone;
}

cString cGame::GetLevelObjectiveHint() const
{
    return level != nullptr && level->HasStringProperty("ObjectiveHint") ? level->GetStringProperty("ObjectiveHint")
                                                                         : cString();
}

bool cGame::IsCreditsRunning() const
{
    return level != nullptr && level->IsCreditsRunning();
}

void cGame::StartCredits()
{
    // Mended as DamageEnemyBase below: under a load's cover the level is the next mission's.
    if (level != nullptr && !IsLoadPending())
    {
        level->StartCredits();
    }
}

void cGame::DamageEnemyBase(float amount)
{
    // Mended: while a load is pending the level already holds the next mission (a continued
    // one read back from its file), and a bug of the old world still running under the cover
    // that reached its hive took a point off it.
    if (level != nullptr && !IsLoadPending())
    {
        level->DamageEnemyBase(amount);
    }
}

cString cGame::GetPlayerName(int slot) const
{
    cProfile* profile = GetProfile(slot);
    return profile != nullptr ? profile->GetStringProperty("PlayerName") : cString();
}

void cGame::UnlockBugInFirstProfile(const cString& name)
{
    if (cProfile* profile = GetProfile(0))
    {
        profile->UnlockBug(name);
    }
}

void cGame::ShowMenuPage(int page)
{
    static_assert(cGameContext::kMenuResultsPage == cMenuInterface::kResultsPage,
                  "the battle's name for the results page agrees with the menu's");
    if (menu != nullptr)
    {
        menu->SetPage(page);
    }
}
