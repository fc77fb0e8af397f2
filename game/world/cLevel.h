#pragma once
// The mission module (class tag "LEVEL"): everything a level script says about
// a battle, read by running "Scripts/Levels/" + name + ".qsc" with the level as
// the context, and the running state of that script. The application makes
// one per level script at start-up (for the story map) and owns one as the
// current level. This is its first form: the properties the application and
// the menu read ("World", "NameText", "MapX", "MapY", "Type", "OriginalName"),
// the load of a new level or a saved one, its random state seeded from the
// tick count, the "UnlockLevel" prerequisites the profile's unlock pass reads,
// and an empty per-frame step. The other level commands, the timed script,
// waves, hints, lighting and saving come with the level Parts.
#include <vector>

#include "engine/core/cModule.h"
#include "source/base/cRandom.h"
#include "source/base/cString.h"

class cLevel : public cModule
{
public:
    static constexpr const char* kFolder = "Scripts/Levels/";
    static constexpr const char* kUserFolder = "@TovrelGames\\Mandibo\\";

    enum eProperty
    {
        kPropertyWorld = 1,
        kPropertyNameText = 2,
        kPropertyMapX = 4,
        kPropertyMapY = 5,
        kPropertyType = 6,
        kPropertyRescueBug = 8,
        kPropertyOriginalName = 22,
        kLastProperty = 51
    };

    enum eCommand
    {
        kUnlockLevel = 0
    };

    // Tag "LEVEL", name "Level"; the level commands on the first construction.
    cLevel();

    void ExecuteCommand(const cCommand& command) override;
    // Level properties (ids 1-51) live in the property store; the rest is the module's.
    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;

    // A new level runs "Scripts/Levels/" + name and records the name as
    // "OriginalName"; a saved game runs the user-folder script of that name and
    // takes its name from "OriginalName". A name the name check refuses is
    // logged and nothing runs.
    void Load(const cString& name, bool savedGame);
    // The level script's frame with the time step in seconds.
    virtual void Update(float dt);

    const cString& GetLevelName() const { return levelName; }
    bool IsSavedGame() const { return savedGame; }
    const cRandom& GetRandom() const { return random; }
    // The level names of the script's "UnlockLevel" lines, in script order
    // (duplicates kept): completing all of them unlocks this level.
    const std::vector<cString>& GetPrerequisites() const { return prerequisites; }

    // What the battle world asks of the level; the level's battle code fills these in.
    // The "menumode" flag: the level runs behind the main menu.
    bool IsMenuMode() const { return menuMode; }
    void SetMenuMode(bool on) { menuMode = on; }
    // The enemy hive's value on the 0..10 scale (25 when no script set it).
    float GetEnemyBase() const { return enemyBase; }
    void SetEnemyBase(float value) { enemyBase = value; }
    // Places the level's start objects into the begun world.
    virtual void PlaceStartObjects() {}
    // A player launched a bug.
    virtual void NotifyInteraction() {}

private:
    bool menuMode = false;
    float enemyBase = 25.0f;

    void Reset();

    cString levelName;
    bool savedGame = false;
    cRandom random;
    std::vector<cString> prerequisites;
};
