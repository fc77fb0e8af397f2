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
    // The cards together: each card's own rules, distinct Priorities, "ant" lowest.
    static std::vector<std::string> CheckCards(const std::vector<cScriptProperties>& cards,
                                               const cExists& textExists, const cExists& textureExists);
};
