/*
 * Turns content scripts into name-to-value maps and holds them against fixed rules. ReadProperties
 * comes first; the checks take its result and keep no state between calls. A breach adds a message
 * and the check mostly carries on, so one run lists many problems, and an empty list means that
 * check found none. Whether a text, music piece or texture exists is asked through the functions
 * passed in.
 */
#include "tools/contentbake/cContentRules.h"
#include "game/entities/ContentNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>

namespace
{
const std::set<std::string> kLevelTypes = {"gather", "battle", "defense", "rescue", "challenge",
                                           "multibattle", "multirandom", "menu"};
// CheckCards uses the list both ways: each of these must be set, and a name outside it is
// reported.
const char* const kCardProperties[] = {"ButtonImage", "NameText", "StatText", "DescText", "Price", "ReloadTime", "Priority"};
// An entry here has effect only if kLevelTypes lists it too, since CheckLevel returns early on an
// unknown type.
const std::set<std::string> kTimedTypes = {"defense", "rescue", "challenge", "multibattle", "multirandom"};

std::string Lower(std::string text)
{
    for (char& c : text)
    {
        // The cast matters: std::tolower is undefined for negative values, which a plain char
        // holding a non-ASCII byte can have.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// False when the property is missing or its value does not begin with a number. A missing property
// leaves value as it was, while unreadable text sets it to 0.
bool Number(const cScriptProperties& script, const std::string& name, double& value)
{
    const auto found = script.values.find(name);
    if (found == script.values.end())
    {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(found->second.c_str(), &end);
    return end != found->second.c_str();
}

std::string Value(const cScriptProperties& script, const std::string& name)
{
    const auto found = script.values.find(name);
    return found == script.values.end() ? std::string() : found->second;
}

// The card's name as the application lists it: its file name without folder and extension.
std::string StemOf(const cScriptProperties& card)
{
    std::string name = card.file;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
    {
        name = name.substr(slash + 1);
    }
    // The folder is already cut off, so a dot in its name cannot be taken for the extension:
    // 'Scripts/BugInfos/ant.qsc' became 'ant.qsc' and now gives 'ant'.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Lower case, to find the ant's card however its file is spelt; CheckCardTypes uses StemOf because
// there the case counts.
std::string TypeOf(const cScriptProperties& card)
{
    return Lower(StemOf(card));
}
}

// The line 'sp "Price" "50"' stores 50 under Price. Lines with another command or no name are
// skipped without a message, and a property set twice keeps its later value.
cScriptProperties cContentRules::ReadProperties(const std::string& file, const std::string& script)
{
    cScriptProperties properties;
    properties.file = file;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line))
    {
        // getline leaves the carriage return of a Windows line end, which would end up in the
        // value and hide its closing quote.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string command;
        std::string name;
        words >> command >> name;
        // Saved scripts quote the property's name; hand-written ones may not.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        {
            name = name.substr(1, name.size() - 2);
        }
        if (Lower(command) != "sp" || name.empty())
        {
            continue;
        }
        std::string value;
        // Takes the rest of the line, so a value may hold spaces. With nothing after the name the
        // value is empty, and the property is still stored.
        std::getline(words >> std::ws, value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        {
            value = value.substr(1, value.size() - 2);
        }
        properties.values[name] = value;
    }
    return properties;
}

std::vector<std::string> cContentRules::CheckLevel(const cScriptProperties& level, const cExists& textExists,
                                                   const cExists& musicExists)
{
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(level.file + ": " + text); };
    const std::string type = Value(level, "Type");
    if (kLevelTypes.count(type) == 0)
    {
        problem(type.empty() ? "Type is not set" : "Type '" + type + "' is not a level type");
        return problems;
    }
    if (type == "menu")
    {
        return problems;  // the menu's background battle shows no texts and keeps no score
    }
    for (const char* property : {"NameText", "Description", "WinText", "LoseText", "Music"})
    {
        if (Value(level, property).empty())
        {
            problem(std::string(property) + " is not set");
        }
    }
    // Objective and ObjectiveHint are only in this list: a level may leave them out, but an id
    // that is given must exist. Empty ids are passed over, as the loop above has reported the
    // required ones.
    for (const char* property : {"NameText", "Description", "WinText", "LoseText", "Objective", "ObjectiveHint"})
    {
        const std::string id = Value(level, property);
        if (!id.empty() && !textExists(id))
        {
            problem(std::string(property) + " names the text id '" + id + "', which the language table lacks");
        }
    }
    const std::string music = Value(level, "Music");
    // musicExists gets the bare name from the script; the 'music/' folder is added only in the
    // message.
    if (!music.empty() && !musicExists(music))
    {
        problem("Music names 'music/" + music + "', which is not baked");
    }
    double value = 0.0;
    if (kTimedTypes.count(type) != 0 && !(Number(level, "DefenseTime", value) && value > 0.0))
    {
        problem("a " + type + " level needs DefenseTime above 0");
    }
    if (type == "gather" && !(Number(level, "GoalNectar", value) && value > 0.0))
    {
        problem("a gather level needs GoalNectar above 0");
    }
    if (!(Number(level, "PlayerBaseSize", value) && value == 10.0))
    {
        problem("PlayerBaseSize must be 10");
    }
    return problems;
}

// The first loop asks only whether a property is present, so an empty value passes it; CheckLevel
// reports empty texts and music. A missing number brings two messages, one from the loop and one
// from its range rule.
std::vector<std::string> cContentRules::CheckLevelSettings(const cScriptProperties& level)
{
    static const char* const kSetByScripts[] = {
        "World",          "NameText",       "Objective",     "IsReversed",     "MapX",           "MapY",
        "Type",           "GoalNectar",     "RescueBug",     "DefenseTime",    "PlayerBaseSize", "EnemyBaseSize",
        "InitialNectar",  "NectarOnPaths",  "AirDefenseLevel", "TravelDistance", "ObjectiveHint", "Description",
        "WinText",        "LoseText",       "Music"};
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(level.file + ": " + text); };
    for (const char* property : kSetByScripts)
    {
        if (level.values.count(property) == 0)
        {
            problem(std::string(property) + " is not set");
        }
    }
    double value = 0.0;
    if (!(Number(level, "PlayerBaseSize", value) && value > 0.0))
    {
        problem("PlayerBaseSize must be above 0");
    }
    // A hive's bar shows its counter out of 10, so a hive starts at 10 at most (a small one
    // below it); 25 is a hive that cannot be damaged.
    if (!(Number(level, "EnemyBaseSize", value) && ((value >= 1.0 && value <= 10.0) || value == 25.0)))
    {
        problem("EnemyBaseSize must be from 1 to 10 (an enemy hive) or 25 (none)");
    }
    // The range is tested before the cast to int, which is undefined for a double that does not
    // fit. The cast drops the fraction, so 3.5 becomes 3, differs and is reported.
    if (!(Number(level, "AirDefenseLevel", value) && value >= 1.0 && value <= 8.0 && value == double(int(value))))
    {
        problem("AirDefenseLevel must be a whole number from 1 to 8");
    }
    if (!(Number(level, "TravelDistance", value) && value >= 3.0))
    {
        problem("TravelDistance must be at least 3");
    }
    return problems;
}

// The ant may come anywhere in the list, so Priorities are collected in the pass over the cards
// and compared with the ant's only afterwards.
std::vector<std::string> cContentRules::CheckCards(const std::vector<cScriptProperties>& cards,
                                                   const cExists& textExists, const cExists& textureExists)
{
    std::vector<std::string> problems;
    std::map<double, std::string> priorities;
    double antPriority = 0.0;
    bool haveAnt = false;
    for (const cScriptProperties& card : cards)
    {
        auto problem = [&](const std::string& text) { problems.push_back(card.file + ": " + text); };
        // A card left to a default shows the player an empty name or the bare circle, and a
        // misspelt property only reaches the log when the card loads.
        for (const char* property : kCardProperties)
        {
            if (Value(card, property).empty())
            {
                problem(std::string(property) + " is not set");
            }
        }
        // Case counts: 'price' brings two messages, that Price is not set and that 'price' is not
        // a property.
        for (const auto& [name, ignored] : card.values)
        {
            if (std::find(std::begin(kCardProperties), std::end(kCardProperties), name) == std::end(kCardProperties))
            {
                problem("'" + name + "' is not a property of a card");
            }
        }
        double value = 0.0;
        if (card.values.count("Price") != 0 && !(Number(card, "Price", value) && value >= 0.0))
        {
            problem("Price must be a number of 0 or more");
        }
        if (card.values.count("ReloadTime") != 0 && !(Number(card, "ReloadTime", value) && value > 0.0))
        {
            problem("ReloadTime must be above 0");
        }
        // Stays 0 when the Priority is missing or unreadable, and the card still takes part in the
        // comparisons below with that 0.
        double priority = 0.0;
        if (card.values.count("Priority") != 0 && !Number(card, "Priority", priority))
        {
            problem("Priority must be a number");
        }
        // emplace does not replace an entry, so of three cards at 4 the second and third are both
        // reported against the first.
        const auto [slot, fresh] = priorities.emplace(priority, card.file);
        if (!fresh)
        {
            problem("Priority " + std::to_string(int(priority)) + " is also the Priority of " + slot->second);
        }
        if (TypeOf(card) == ContentNames::kAnt)
        {
            haveAnt = true;
            antPriority = priority;
        }
        for (const char* property : {"NameText", "StatText", "DescText"})
        {
            const std::string id = Value(card, property);
            if (!id.empty() && !textExists(id))
            {
                problem(std::string(property) + " names the text id '" + id + "', which the language table lacks");
            }
        }
        const std::string image = Value(card, "ButtonImage");
        if (!image.empty() && !textureExists(image))
        {
            problem("ButtonImage names the texture '" + image + "', which is not baked");
        }
    }
    if (haveAnt)
    {
        for (const auto& [priority, file] : priorities)
        {
            // Strictly lower, so the ant's own entry passes: with the ant at 1, a card at 0 is
            // reported.
            if (priority < antPriority)
            {
                problems.push_back(file + ": Priority " + std::to_string(int(priority)) + " is below the ant's");
            }
        }
    }
    return problems;
}

std::vector<std::string> cContentRules::CheckCardTypes(const std::vector<cScriptProperties>& cards,
                                                       const std::vector<std::string>& types)
{
    // Exact spelling: the application finds a card by its file name, case and all.
    std::set<std::string> present;
    for (const cScriptProperties& card : cards)
    {
        present.insert(StemOf(card));
    }
    std::vector<std::string> problems;
    // Looks only for types without a card; a card whose type is not in the list brings no message.
    for (const std::string& type : types)
    {
        if (present.count(type) == 0)
        {
            problems.push_back("Scripts/BugInfos/" + type + ".qsc: missing, so the bug type '" + type + "' has no card");
        }
    }
    return problems;
}
