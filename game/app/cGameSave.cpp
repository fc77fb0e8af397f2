// The application's world files and saved games. A world file is a command
// script that rebuilds the world when run with the world as the current module:
// the world's own property lines, one "SpawnEntity" line per saved entity, then
// one block per entity that enters it, sets its properties and leaves it. Every
// file is written whole through the file system's safe rewrite, so a failed
// write leaves the old file; nothing is written into a read-only target. Main
// thread only, never during a load (SaveGame checks).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cJobHandler.h"
#include "engine/platform/cClock.h"
#include "engine/platform/cDiskFile.h"
#include "game/app/cGame.h"
#include "game/app/cProfile.h"
#include "game/entities/GameNames.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceLight.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

namespace
{
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kWorldFolder = "Worlds/";
constexpr const char* kBackupPrefix = "Worlds/#";
constexpr const char* kSavedFolder = cProfile::kFolder;
constexpr const char* kScriptExtension = ".qsc";
constexpr const char* kLevelSuffix = cProfile::kSavedLevelSuffix;
constexpr const char* kWorldSuffix = cProfile::kSavedWorldSuffix;

// Made again by the world's Begin, or not part of a world at all.
constexpr const char* kUnsavedTags[] = {"PARTICLEHOLDER", "CAMERA", "PLAYER", "PROJECTILE", "ESSENCE"};
constexpr const char* kUnsavedGroups[] = {"Helpers", "GameGizmos"};

bool IsSavedEntity(const cGameWorld& world, cModule* entity, bool savedGame)
{
    if (!entity->IsSaveable() || entity == world.GetExplosionLight() || entity == world.GetProjectileLight())
    {
        return false;
    }
    // Mended: a killed entity, gone at the start of the next frame, came back at a continue.
    const cBody* body = cBody::FromModule(entity);
    if (body != nullptr && body->IsDead())
    {
        return false;
    }
    for (const char* tag : kUnsavedTags)
    {
        if (entity->GetTag().Equals(tag))
        {
            return false;
        }
    }
    for (const char* group : kUnsavedGroups)
    {
        if (entity->IsInGroup(group) != nullptr)
        {
            return false;
        }
    }
    // Nectar lying on the map belongs to a running mission, not to the edited world.
    return savedGame || !entity->GetTag().Equals("NECTAR");
}

// An edited world's entities in name order. A saved game's in the order the world made them,
// the order a continue makes them again in: the physics space resolves contacts and the groups
// list their members in that order, and in name order a continued fight parted from the saved
// one where a bug pushed two others at once. Saved games in name order still load.
std::vector<cModule*> SavedEntities(const cGameWorld& world, bool savedGame)
{
    std::vector<cModule*> saved;
    for (int i = 0; i < world.GetChildCount(); ++i)
    {
        if (IsSavedEntity(world, world.GetChild(i), savedGame))
        {
            saved.push_back(world.GetChild(i));
        }
    }
    if (savedGame)
    {
        // A child that is no body (none the world spawns) keeps its name order, after the bodies.
        auto serial = [](cModule* module) {
            const cBody* body = cBody::FromModule(module);
            return body != nullptr ? body->GetCreationSerial() : UINT64_MAX;
        };
        std::stable_sort(saved.begin(), saved.end(),
                         [&serial](cModule* a, cModule* b) { return serial(a) < serial(b); });
    }
    return saved;
}

cString UserFile(const cString& name)
{
    return cQorrin::GetAppDataPath() + "/" + cQorrin::kUserFolder + "/" + name + kScriptExtension;
}

constexpr uint32_t kClassReadPollMs = 10;

bool IsReadingClass(const cGameWorld& world)
{
    for (int i = 0; i < world.GetChildCount(); ++i)
    {
        auto* bug = dynamic_cast<ceBug*>(world.GetChild(i));
        if (bug != nullptr && bug->GetPendingJobs() > 0)
        {
            return true;
        }
    }
    return false;
}

// A bug whose class is still being read would be saved without it: the job thread's reads end
// first (it never waits for this thread), then their scripts run here. A quit ends the wait.
void FinishClassLoads(cGameWorld& world, const cGame& game)
{
    const cJobHandler* jobs = cJobHandler::Get();
    while (jobs != nullptr && jobs->HasThread() && !jobs->IsStopping() && !game.IsQuitRequested() &&
           IsReadingClass(world))
    {
        cClock::Sleep(kClassReadPollMs);
    }
    world.GetClassLoadInbox()->Drain();
}

bool IsReadOnlyUserFile(const cString& name)
{
    const cString path = UserFile(name);
    return cDiskFile::Exists(path.GetText()) && cDiskFile::IsReadOnly(path.GetText());
}
}  // namespace

bool cGame::SaveWorld(const cString& name, bool savedGame)
{
    if (!CheckGameName(name, savedGame ? eGameName::kFile : eGameName::kFolders, "world", this))
    {
        return false;
    }
    cFileSystem* files = GetFileSystem();
    if (world == nullptr || files == nullptr)
    {
        return false;
    }
    cFS_File* file = files->Open(cString(savedGame ? kSavedFolder : kWorldFolder) + name + kScriptExtension);
    if (file == nullptr)
    {
        return false;
    }
    if (file->Exists() && !file->IsWritable())
    {
        Log("Cannot save world. World '" + name + "' is read only.", 2);
        files->Close(file);
        return false;
    }
    if (file->Exists() && !savedGame)
    {
        char stamp[32];
        cClock::FormatStamp(cClock::GetUniversalTime(), stamp, sizeof stamp);
        cFS_File* backup = files->Open(cString(kBackupPrefix) + name + stamp + kScriptExtension);
        // Mended: without its backup the edited world is not replaced.
        bool backedUp = backup != nullptr && backup->Empty() && backup->WriteFrom(file);
        if (backup != nullptr)
        {
            backedUp = files->Close(backup) && backedUp;
        }
        if (!backedUp)
        {
            Log("Cannot save world. The backup of world '" + name + "' could not be written.", 2);
            files->Close(file);
            return false;
        }
    }

    cString text = world->Save(cString(), false);
    text += kLineEnd;
    cString blocks;
    const std::vector<cModule*> saved = SavedEntities(*world, savedGame);
    for (cModule* entity : saved)
    {
        text += "SpawnEntity " + Quoted(entity->GetName()) + " " + Quoted(entity->GetTag()) + kLineEnd;
        blocks += "> " + Quoted(entity->GetName()) + kLineEnd;
        blocks += entity->Save("\t", true);
        blocks += cString("\t<") + kLineEnd;
        blocks += kLineEnd;
    }
    text += blocks;
    // Mended: the flowers draw their bloom times from the application's random, which a
    // continue did not restore, so a continued battle's flowers bloomed at other times. Last,
    // so that it holds once every saved flower has drawn its first time while being read back.
    if (savedGame)
    {
        text += world->GetContactOrderScript(saved);
        text += "Save_FlowerRandom " + cString::Format("%08x", GetRandom()->state) + kLineEnd;
    }
    bool written = file->Empty() && file->Write(text.GetText(), text.GetLength());
    written = files->Close(file) && written;
    if (!written)
    {
        Log("Cannot save world. World '" + name + "' did not reach the disk.", 2);
        return false;
    }
    world->SetWorldName(name);
    return true;
}

void cGame::SaveGame()
{
    cProfile* profile = GetProfile(0);
    cFileSystem* files = GetFileSystem();
    if (profile == nullptr || level == nullptr || files == nullptr)
    {
        return;
    }
    // Mended: the world is being replaced; the old saved game stays as it is.
    if (IsLoadPending())
    {
        profile->SaveFile(profile->IsMissionInProgress());
        return;
    }
    if (!level->IsBattleStarted())
    {
        profile->SaveFile(false);
        return;
    }
    if (world != nullptr)
    {
        FinishClassLoads(*world, *this);
        // The bodies killed in the last frame go now, as the next frame's start would take them
        // after its class loads: a list they leave fills their places with its last entries, so
        // the saved order is the one the battle goes on with, which a continue without them
        // could not make otherwise.
        world->RemoveKilledEntities();
    }
    const cString levelName = profile->GetFileName() + kLevelSuffix;
    const cString worldName = profile->GetFileName() + kWorldSuffix;
    // Mended: both targets are checked before either is written, and a save that cannot be
    // made still writes the profile's progress; its flag stays, as the old files do.
    if (IsReadOnlyUserFile(levelName))
    {
        Log("Cannot save level. World '" + levelName + "' is read only.", 2);
        profile->SaveFile(profile->IsMissionInProgress());
        return;
    }
    if (IsReadOnlyUserFile(worldName))
    {
        Log("Cannot save world. World '" + worldName + "' is read only.", 2);
        profile->SaveFile(profile->IsMissionInProgress());
        return;
    }
    cFS_File* file = files->Open(cString(kSavedFolder) + levelName + kScriptExtension);
    if (file == nullptr)
    {
        profile->SaveFile(profile->IsMissionInProgress());
        return;
    }
    // Every number as it is, so that the continued battle starts from the same ones.
    const cModule::cExactNumbers exact;
    cString text = level->Save(cString(), false) + kLineEnd;
    bool written = file->Empty() && file->Write(text.GetText(), text.GetLength());
    written = files->Close(file) && written;
    // Mended: the flag is set last and "Game saved." only logged when both files reached the disk.
    // The profile is written either way: with its flag when the old level file stands, without
    // it when only the new level file did (the two files no longer match).
    if (!written || !SaveWorld(worldName, true))
    {
        Log("Cannot save game. The saved game of profile '" + profile->GetFileName() + "' did not reach the disk.", 2);
        profile->SaveFile(written ? false : profile->IsMissionInProgress());
        return;
    }
    if (!profile->SaveFile(true))
    {
        return;
    }
    Log("Game saved.", 0);
}

void cGame::ContinueSavedGame()
{
    cProfile* profile = GetProfile(0);
    if (profile == nullptr || level == nullptr)
    {
        return;
    }
    const cString levelName = profile->GetFileName() + kLevelSuffix;
    const cString worldName = profile->GetFileName() + kWorldSuffix;
    // Mended: half a saved game is not continued; the menu stops offering it.
    if (!cDiskFile::Exists(UserFile(levelName).GetText()) || !cDiskFile::Exists(UserFile(worldName).GetText()))
    {
        Log("Cannot continue saved game of profile '" + profile->GetFileName() + "'. Its level or world file is missing.",
            2);
        profile->SaveFile(false);
        return;
    }
    level->Load(levelName, true);
    LoadWorld(worldName, true);
}
