#pragma once
// What the main menu reads of the running battle and the one thing it asks of
// it: the HUD's screen state and SetScreen, whether the mission is won and
// which medals it won, the paused flag, a player's statistics, the running
// time, the mouse's world position and the current level's name. Without a
// battle every read gives the neutral value (state 0, nothing won, 0) and
// SetScreen does nothing. The application object implements it; the menu
// tests record the calls through a fake. Main thread only.
#include <cstdint>

#include "game/entities/LevelType.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

class cBattleView
{
public:
    virtual ~cBattleView() = default;

    virtual int32_t GetHudState() const = 0;
    virtual void SetScreen(int32_t state) = 0;
    virtual bool IsMissionWon() const = 0;
    virtual bool IsMedalWon(int32_t medal) const = 0;
    virtual bool IsPaused() const = 0;
    // A player's essence and nectar (side 0 or 1); 0 without that player.
    virtual int32_t GetEssence(int32_t side) const = 0;
    virtual int32_t GetNectar(int32_t side) const = 0;
    virtual float GetRunningTime() const = 0;
    virtual cVector GetMousePosition() const = 0;
    virtual cString GetCurrentLevelName() const = 0;

    // For the events.

    // For the pages and the menu's frame.
    // A battle world exists; a level is loaded (its name may be empty).
    virtual bool HasWorld() const = 0;
    virtual bool HasLevel() const = 0;
    // The current level's "Music" piece name (without "music/"); empty without a level.
    virtual cString GetLevelMusic() const = 0;
    // The world's paused flag: the world and the level script stand still while it is set.
    virtual void SetPaused(bool on) = 0;
    // The current level's battle has begun (its HUD reached the battle); false without a level.
    virtual bool IsBattleStarted() const = 0;

    // For the story map.

    // For the results and status pages.
    // A current level, and a battle world.
    virtual bool IsLevelLoaded() const = 0;
    virtual bool HasBattleWorld() const = 0;
    // The battle world has player 0 or 1.
    virtual bool HasBattlePlayer(int32_t side) const = 0;
    // A player's statistics of this battle; 0 without that player.
    virtual int32_t GetCollectedNectar(int32_t side) const = 0;
    virtual int32_t GetBugsCreated(int32_t side) const = 0;
    virtual int32_t GetBugsLost(int32_t side) const = 0;
    virtual int32_t GetBugsDefeated(int32_t side) const = 0;
    virtual float GetHiveHealth(int32_t side) const = 0;
    // A number or text property of the current level ("DefenseTime", "Type", "WinText" ...);
    // 0 or empty without a level.
    virtual float GetLevelNumber(const cString& property) const = 0;
    virtual cString GetLevelString(const cString& property) const = 0;
    // The current level's "Type" as the level read it; kNone without a level.
    virtual eLevelType GetLevelType() const = 0;
    // The HUD's serial of the battle shown (raised when a battle starts); 0 without a HUD.
    virtual int32_t GetBattleSerial() const = 0;
};
