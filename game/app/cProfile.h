#pragma once
// One player's progress and settings (class tag "PROFILE"), kept in the
// profile file "profile" + number + ".qsc" in the user folder. The application
// makes one per profile file at start-up for the menu's profile buttons and
// keeps up to two in its profile slots; a profile is always made fresh and
// then loaded, and nobody keeps a pointer to one across a SetProfile.
//
// Its settings are module properties (ids 0-10 live in the property store
// alone); its progress is restored by running the profile file, a script of
// the "PROFILE" commands, with the profile as the context. SaveFile rewrites
// the file whole through the file system's safe rewrite: a failed write keeps
// the old file, logs "Cannot save ..." and returns false. Main thread only.
#include <cstdint>

#include "engine/core/cModule.h"
#include "game/entities/GameNames.h"
#include "source/base/cSearchableList.h"
#include "source/base/cString.h"

class cProfile : public cModule
{
public:
    enum eCommand
    {
        kUnlockLevelCommand = 0,
        kUnlockBugCommand = 1,
        kCompleteLevelCommand = 2,
        kMissionInProgressCommand = 3,
        kAddMedalCommand = 4
    };

    enum eProperty
    {
        kPlayerName = 0,
        kTotalEssence = 1,
        kTotalWins = 2,
        kTotalLosses = 3,
        kTotalWinsMulti = 4,
        kTotalLossesMulti = 5,
        kCurrentWinsMulti = 6,
        kPlayTime = 7,
        kSFXVolume = 8,
        kMusicVolume = 9,
        kCustomCursors = 10
    };

    static constexpr int kMedalCount = 10;
    static constexpr const char* kFolder = "@TovrelGames\\Mandibo\\";
    // A profile's saved game: its file name with these, in the same folder.
    static constexpr const char* kSavedLevelSuffix = "_level";
    static constexpr const char* kSavedWorldSuffix = "_world";

    // Tag "PROFILE", name "Profile", the eleven properties, the commands (first
    // construction with an interpreter): a new profile is as Reset leaves one.
    cProfile();
    ~cProfile() override;

    void ExecuteCommand(const cCommand& command) override;
    // Nothing for ids 0-10: those values live in the property store alone.
    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // The volumes read as the configuration's volume lines do (see cQorrin::VolumeFromArgument).
    float ReadPropertyNumber(const cString& propertyName, int index, const cCommandArg& argument) const override;

    // Fills this profile from the file of that name (without folder and
    // extension); a missing file gives the starter unlocks and is written at
    // once. A name the name check refuses is logged and nothing is read or written.
    void Load(const cString& name);
    // Sets the mission-in-progress flag and rewrites the file; false (logged,
    // old file kept) when the data did not reach the disk.
    bool SaveFile(bool inProgress);

    // Each name is added once; an empty name is ignored.
    void UnlockBug(const cString& name);
    // Also into the new levels when it was not unlocked yet.
    void UnlockLevel(const cString& name);
    // With the unlock pass: unlocks the levels whose prerequisites are all
    // completed, the current rescue level's bug, and saves the file.
    void CompleteLevel(const cString& name, bool unlockPass);
    // Saturating; an index outside 0-9 is ignored.
    void AddMedal(int index, int count);
    void ClearNewUnlocks();
    // Clears progress, totals and medals; keeps the player name, the volumes,
    // the cursor setting and the last completed level.
    void Reset();
    void SetStarterUnlocks();

    bool IsMissionInProgress() const { return missionInProgress; }
    const cString& GetFileName() const { return fileName; }
    // Name-sorted lists of owned bare entries.
    const cSearchableList& GetUnlockedBugs() const { return unlockedBugs; }
    const cSearchableList& GetUnlockedLevels() const { return unlockedLevels; }
    const cSearchableList& GetCompletedLevels() const { return completedLevels; }
    const cSearchableList& GetNewLevels() const { return newLevels; }
    const cString& GetLastCompletedLevel() const { return lastCompletedLevel; }
    // 0 for an index outside 0-9.
    int32_t GetMedal(int index) const;

private:
    // The level and bug lists emptied, their entries deleted.
    void DeleteLists();
    // The player's name without the bytes a profile file cannot hold between quotes.
    void KeepWritableName(cProperty& property);
    // A medal count as the file spells it.
    static int32_t ReadCount(const cCommandArg& argument);
    // Totals and medal counts no play makes (below 0, infinite) read as 0, said once each.
    void KeepSoundCounts();
    // The name of a line of the profile file passes the game's name check (refusals logged).
    bool IsNameFromFile(const cString& name, eGameName kind, const char* what) const;
    // Adds a bare entry of that name unless one is there; true when added.
    static bool AddName(cSearchableList& list, const cString& name);
    // Levels of the application's list whose prerequisites are all completed.
    void RunUnlockPass();
    cString BuildFileText();

    cString fileName;
    cSearchableList unlockedBugs;
    cSearchableList unlockedLevels;
    cSearchableList completedLevels;
    cSearchableList newLevels;
    cString lastCompletedLevel;
    bool missionInProgress = false;
    int32_t medals[kMedalCount] = {};
};
