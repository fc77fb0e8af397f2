// The application's world loading: the job that builds a world behind the
// loading screen, and the level loads that start one.
//
// The main thread and the job thread meet only here and in the state fields. A
// request posts its job at once and asks for state 3, both under loadLock, so
// the job queue is not empty from the request on (the editor link and the
// console run no line meanwhile). The job waits until the loading screen is
// current and no update runs: from then on the main loop runs only the state
// machine and draws the loading screen, so nothing else touches the world. The
// build ends by asking for state 1 under the same lock, unless another load
// was posted meanwhile. Jobs run one at a time in posting order.
#include <mutex>

#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cJob.h"
#include "engine/core/cJobHandler.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/platform/cClock.h"
#include "game/app/cGame.h"
#include "game/app/cLoadScreen.h"
#include "game/app/cMenuInterface.h"
#include "game/entities/GameNames.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

namespace
{
constexpr const char* kWorldFolder = "Worlds/";
constexpr const char* kSavedFolder = "@TovrelGames\\Mandibo\\";
constexpr const char* kScriptExtension = ".qsc";

cString JobText(const cString& name, bool savedGame)
{
    return cString(savedGame ? "LoadWorldSave \"" : "LoadWorld \"") + name + "\"";
}

// Mended: an empty name (a level that names no "World") loads the empty world, as a missing
// world file does, instead of being refused and keeping the old world.
bool IsLoadableWorldName(const cString& name, const cModule* reporter)
{
    return name.IsEmpty() || CheckGameName(name, eGameName::kFolders, "world", reporter);
}
}  // namespace

void cGame::LoadWorld(const cString& name, bool savedGame)
{
    if (!IsLoadableWorldName(name, this))
    {
        return;
    }
    // The renderer's layer list is the main thread's: the first load lists the
    // world's layer here. A request from the job thread finds the world set up.
    if (world != nullptr && !world->IsSetUp())
    {
        cJobHandler* jobs = GetJobHandler();
        if (jobs == nullptr || !jobs->IsJobThread())
        {
            world->Setup();
        }
    }
    // Mended: the job was posted only once the 0.7 s cover had ended, and lines from the
    // editor link ran meanwhile against the old world (a "SaveWorld" wrote it under the new
    // name). Posted now, the job itself waits for the loading screen.
    std::lock_guard<std::mutex> guard(loadLock);
    if (cJobHandler* jobs = GetJobHandler())
    {
        jobs->AddJob(this, savedGame ? kLoadWorldSave : kLoadWorld, JobText(name, savedGame));
    }
    SetState(kStateLoading);
}

void cGame::WaitForLoadingScreen()
{
    while (!IsStopping() && (currentState.load() != kStateLoading || requestedState.load() != kStateLoading ||
                             inUpdate.load()))
    {
        cClock::Sleep(kLoadSliceMs);
    }
}

void cGame::DoJob(cJob* job)
{
    if (job == nullptr || (job->GetId() != kLoadWorld && job->GetId() != kLoadWorldSave))
    {
        return;
    }
    // Checked again: a job's text is a command line anybody could have posted.
    cString name = job->GetArg(0).GetText();
    WaitForLoadingScreen();
    if (IsLoadableWorldName(name, this))
    {
        BuildWorld(name, job->GetId() == kLoadWorldSave);
    }
    std::lock_guard<std::mutex> guard(loadLock);
    // This job still counts: another means a load posted meanwhile, which keeps the screen.
    if (GetPendingJobs() <= 1 && !IsStopping())
    {
        SetState(kStateWorldRunning);
    }
}

void cGame::BuildWorld(const cString& name, bool savedGame)
{
    cFileSystem* files = GetFileSystem();
    cString scriptName = cString(savedGame ? kSavedFolder : kWorldFolder) + name;
    cFS_File* file = files != nullptr && !name.IsEmpty() ? files->Open(scriptName + kScriptExtension) : nullptr;
    if (world != nullptr && !IsStopping())
    {
        // Only when no main-thread request could: the layer list is then not being drawn.
        world->Setup();
        if (editor != nullptr)
        {
            editor->ClearEditorObjects();
        }
        world->Clear();
        world->ResetFog();
        world->CreateParticleSystems();
        cInterpreter* interpreter = GetInterpreter();
        if (file != nullptr && file->Exists() && interpreter != nullptr)
        {
            cModule* previous = interpreter->GetCurrentModule();
            interpreter->RunScript(scriptName, world);
            interpreter->SetCurrentModule(previous != nullptr ? previous : this);
        }
        else if (file == nullptr || !file->Exists())
        {
            // The empty world runs instead; the player, or the level's author, is told why.
            Log("Cannot load world '" + name + "'. File not found.", 2);
        }
        world->SetWorldName(name);
        world->Begin();
        if (cResourceManager* resources = cResourceManager::Get())
        {
            resources->PurgeUnused();
        }
        PauseAfterBuild();
    }
    if (file != nullptr)
    {
        files->Close(file);
    }
}

void cGame::PauseAfterBuild()
{
    const uint32_t start = GetTickCount();
    while (GetTickCount() - start < kLoadPauseMs && !IsStopping())
    {
        cClock::Sleep(kLoadSliceMs);
    }
}

bool cGame::IsStopping() const
{
    cJobHandler* jobs = GetJobHandler();
    return IsQuitRequested() || loadsCancelled.load() || (jobs != nullptr && jobs->IsStopping());
}

void cGame::EnterState(int32_t state)
{
    const bool loading = state == kStateLoading;
    if (loadScreen != nullptr)
    {
        loadScreen->SetShown(loading);
    }
    if (world == nullptr)
    {
        return;
    }
    // The build owns the world while the loading screen shows: nothing draws it or
    // sends it input, and it is shown again only once it runs.
    if (cLayer* layer = world->GetLayer())
    {
        layer->SetVisible(!loading && world->IsBegun());
    }
    if (cGameInterface* hud = world->GetHUD())
    {
        hud->SetHidden(loading);
        hud->SetActive(!loading);
    }
}

void cGame::LoadLevel(const cString& name)
{
    if (!CheckGameName(name, eGameName::kFolders, "level", this))
    {
        return;
    }
    if (level == nullptr)
    {
        level = QNEW cLevel();
    }
    level->Load(name, false);
    const cString worldName = level->GetWorldName();
    // A level that does not exist (reported by the script runner) leaves the world as it is.
    if (worldName.IsEmpty() && !IsLevelScriptPresent(name))
    {
        return;
    }
    LoadWorld(worldName, false);
}

bool cGame::IsLevelScriptPresent(const cString& name) const
{
    cFileSystem* files = GetFileSystem();
    cFS_File* file = files != nullptr ? files->Open(cString(cLevel::kFolder) + name + kScriptExtension) : nullptr;
    if (file == nullptr)
    {
        return false;
    }
    const bool present = file->Exists();
    files->Close(file);
    return present;
}

void cGame::LoadLevelFromCommand(const cString& name)
{
    LoadLevel(name);
    // Mended: a level typed in the console on the main menu ran under the whole menu, which
    // and Escape did not pause it.
    if (menu == nullptr || levels.Find(name) == nullptr || level == nullptr || level->GetLevelName() != name ||
        GetLevelType() == eLevelType::kMenu)
    {
        return;
    }
    const int page = menu->GetPage();
    if (page != cMenuInterface::kHiddenPage && page != cMenuInterface::kBattlePage)
    {
        menu->SetPage(cMenuInterface::kBattlePage);
    }
}
