#pragma once
// What the main menu asks of the application, and nothing else: loading and
// continuing, saving, the top-level state and whether a load is pending, the
// two-player flag, the two profile slots, the configuration and high scores,
// the lists found at start-up (profiles, levels, bug type cards, high-score
// tables) and the music. The application object implements it; the menu tests
// record the calls through a fake. Main thread only.
#include <cstdint>

#include "source/base/cSearchableList.h"
#include "source/base/cString.h"

class cProfile;

class cMenuHost
{
public:
    // The rows of a level's high-score table.
    static constexpr int kHighScoreRows = 5;

    virtual ~cMenuHost() = default;

    virtual void LoadLevel(const cString& name) = 0;
    // A saved game ("savedGame" true) or a world file.
    virtual void LoadWorld(const cString& name, bool savedGame) = 0;
    // The saved-game writer: the running mission of slot 0's profile.
    virtual void SaveMission() = 0;
    // Slot 0's saved mission, loaded behind the loading screen.
    virtual void ContinueMission() = 0;
    virtual int32_t GetState() const = 0;
    virtual void SetState(int32_t state) = 0;
    virtual bool IsLoadPending() const = 0;

    virtual bool IsTwoPlayer() const = 0;
    virtual void SetTwoPlayer(bool on) = 0;
    // The profile in slot 0 or 1, or null; SetProfile loads the named file into the slot.
    virtual cProfile* GetProfile(int slot) const = 0;
    virtual void SetProfile(int slot, const cString& name) = 0;
    // The slot holds no profile any more (its profile is deleted, not saved).
    virtual void ClearProfile(int slot) = 0;

    virtual bool WriteConfig() = 0;
    virtual int AddHighScoreForProfile(float score) = 0;
    virtual const cSearchableList& GetProfiles() const = 0;
    virtual const cSearchableList& GetLevels() const = 0;
    virtual const cSearchableList& GetBugInfos() const = 0;
    virtual const cSearchableList& GetHighScores() const = 0;

    // The music channel; nothing without a sound manager.
    virtual void PlayMusic(const cString& name, float volume, int mode, float fadeTime, int32_t startOffset) = 0;
    // No sound device: the sound options are shown but do nothing.
    virtual bool IsNoSound() const = 0;

    // For the events.
    // The profile list takes a new profile (owned from then on).
    virtual void AddProfile(cProfile* profile) = 0;
    // The entry with that file name leaves the profile list and is deleted.
    virtual void RemoveProfile(const cString& fileName) = 0;
    // The master volumes of the effects and of the music, 0 to 1.
    virtual void SetSoundVolume(float volume) = 0;
    virtual void SetMusicVolume(float volume) = 0;

    // For the pages and the menu's frame.
    // The music channel's play position (a start offset for PlayMusic); false without a
    // music channel.
    virtual bool GetMusicPosition(int32_t& position) const = 0;
    // The volumes as the sound manager reads them back (the last ones set, also without a
    // device): what the volume sliders show.
    virtual void GetVolumes(float& effects, float& music) const = 0;

    // For the story map.

    // For the results and status pages.
    // Row rank (0-4) of the level's high-score table, score in seconds; false (player "-",
    // score 0) without a table or row.
    virtual bool GetHighScoreRow(const cString& level, int rank, cString& player, float& score) const = 0;
};
