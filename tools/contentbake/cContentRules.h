#pragma once
// The rules hand-written content scripts must keep, for the content check:
// level scripts ("Scripts/Levels/<name>.qsc") and bug type cards
// ("Scripts/BugInfos/<name>.qsc"), both read as "sp <property> <value>"
// lines. Each problem is one message naming the file and the property or
// text id that is missing or wrong.
#include <functional>
#include <map>
#include <string>
#include <vector>

struct cScriptProperties
{
    std::string file;
    std::map<std::string, std::string> values;  // property name -> value, quotes removed
};

class cContentRules
{
public:
    // What is known: a text id, a music name, a texture name.
    using cExists = std::function<bool(const std::string& name)>;

    static cScriptProperties ReadProperties(const std::string& file, const std::string& script);

    static std::vector<std::string> CheckLevel(const cScriptProperties& level, const cExists& textExists,
                                               const cExists& musicExists);
    // A shipped level's settings: it sets every level property a script sets (all but
    // OriginalName and the saved-game values), PlayerBaseSize above 0, EnemyBaseSize 10
    // (an enemy hive) or 25 (none), AirDefenseLevel a whole number 1 to 8, TravelDistance
    // at least 3.
    static std::vector<std::string> CheckLevelSettings(const cScriptProperties& level);
    // The cards together: each card sets its seven properties and nothing else, with known
    // texts and images; distinct Priorities, "ant" lowest.
    static std::vector<std::string> CheckCards(const std::vector<cScriptProperties>& cards,
                                               const cExists& textExists, const cExists& textureExists);
    // Every bug type that code names has a card; the card's type is its file name.
    static std::vector<std::string> CheckCardTypes(const std::vector<cScriptProperties>& cards,
                                                   const std::vector<std::string>& types);
};
