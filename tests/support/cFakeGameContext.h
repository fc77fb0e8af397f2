#pragma once
// A game context for tests of entities and the world: every answer is a public
// field the test sets. Installed while it lives (the newest context wins), so
// make it before the objects under test and let it go after them.
//
//   cFakeGameContext context;
//   context.twoPlayer = true;
//   context.unlocked[0].Add(...);   // owned: deleted with the fake
#include <cstdint>
#include <vector>

#include "game/entities/LevelType.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBugInfo.h"
#include "source/base/cSearchableList.h"
#include "source/base/cString.h"

// The level's "Type" text, read into its enumeration when it is set, as a level reads its own:
// the bugs ask for the type every frame.
class cFakeLevelType
{
public:
    cFakeLevelType& operator=(const cString& newText)
    {
        text = newText;
        type = LevelTypeFromText(text);
        return *this;
    }
    cFakeLevelType& operator=(const char* newText) { return *this = cString(newText); }
    operator const cString&() const { return text; }  // NOLINT: reads as the text it holds
    eLevelType GetType() const { return type; }

private:
    cString text;
    eLevelType type = eLevelType::kNone;
};

class cFakeGameContext : public cGameContext
{
public:
    cFakeGameContext() = default;
    ~cFakeGameContext() override
    {
        unlocked[0].DeleteAll();
        unlocked[1].DeleteAll();
        bugInfos.DeleteAll();
    }

    bool IsTwoPlayer() const override { return twoPlayer; }
    const cSearchableList& GetUnlockedBugs(int slot) const override { return unlocked[slot == 1 ? 1 : 0]; }
    cModule* GetLevelModule() const override { return level; }
    bool IsLevelReversed() const override { return levelReversed; }
    bool IsLevelSavedGame() const override { return levelSavedGame; }
    int32_t GetState() const override { return state; }
    bool IsLoadPending() const override { return loadPending; }
    bool IsMenuLevel() const override { return menuLevel; }
    bool IsLevelMenuMode() const override { return levelMenuMode; }
    ceBugInfo* FindBugInfo(const cString& name) const override
    {
        return static_cast<ceBugInfo*>(bugInfos.Find(name));
    }
    bool CanAwardMedal() const override { return canAwardMedal; }
    eLevelType GetLevelType() const override { return levelType.GetType(); }
    cString GetLevelObjectiveHint() const override { return objectiveHint; }
    bool IsCreditsRunning() const override { return creditsRunning; }
    void DamageEnemyBase(float amount) override { enemyBaseDamage += amount; }
    cString GetPlayerName(int slot) const override { return playerNames[slot == 1 ? 1 : 0]; }
    void UnlockBugInFirstProfile(const cString& name) override
    {
        if (hasFirstProfile)
        {
            unlockedInFirstProfile.push_back(name);
        }
    }
    void ShowMenuPage(int page) override { menuPages.push_back(page); }
    void StartCredits() override
    {
        creditsStarted++;
        creditsRunning = true;
    }

    bool twoPlayer = false;
    cSearchableList unlocked[2];  // owned entries
    cModule* level = nullptr;     // not owned
    bool levelReversed = false;
    bool levelSavedGame = false;
    int32_t state = kStateWorldRunning;
    bool loadPending = false;
    bool menuLevel = false;
    bool levelMenuMode = false;
    cSearchableList bugInfos;  // owned cards
    bool canAwardMedal = true;
    cFakeLevelType levelType;
    cString objectiveHint;
    bool creditsRunning = false;
    float enemyBaseDamage = 0.0f;  // the sum of DamageEnemyBase calls
    cString playerNames[2];
    bool hasFirstProfile = true;
    std::vector<cString> unlockedInFirstProfile;  // UnlockBugInFirstProfile calls with a profile
    std::vector<int> menuPages;                   // ShowMenuPage calls, in order
    int creditsStarted = 0;                       // StartCredits calls
};
