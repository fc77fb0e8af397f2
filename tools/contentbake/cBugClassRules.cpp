/*
 * Checks bug class scripts and collects every problem as a message instead of stopping at the
 * first. The name tables below drive both the list of required properties and the checks on their
 * values, so a name added to one of them is covered by both. Whether a file or text exists is
 * asked through callbacks, which keeps disk access out of the rules. A property that is not set is
 * reported once, because the later checks pass over missing values.
 */
#include "tools/contentbake/cBugClassRules.h"
#include "game/entities/ContentNames.h"

#include <cstdlib>
#include <set>
#include <sstream>

namespace
{
// A missing property and an empty one look the same here; callers that must tell them apart ask
// values.count as well.
std::string Value(const cScriptProperties& script, const std::string& name)
{
    const auto found = script.values.find(name);
    return found == script.values.end() ? std::string() : found->second;
}

// The numbers of a value ("0.4 -1 -1 -1"); false when a word is not a number.
bool Numbers(const std::string& value, std::vector<double>& numbers)
{
    std::istringstream words(value);
    std::string word;
    numbers.clear();
    while (words >> word)
    {
        char* end = nullptr;
        numbers.push_back(std::strtod(word.c_str(), &end));
        // The whole word has to be used up, so "1.5x" fails although strtod reads 1.5 from it.
        if (end == word.c_str() || *end != '\0')
        {
            return false;
        }
    }
    // An empty value is false too, so after a true result callers can read numbers[0] without
    // checking the size.
    return !numbers.empty();
}

// "Scripts/Bugs/ant.qsc" gives "ant". The folder is cut first so that a dot in a folder name is
// not taken for the extension, and only the last extension goes.
std::string StemOf(const std::string& file)
{
    std::string name = file;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
    {
        name = name.substr(slash + 1);
    }
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Empty and "0" name nothing: the bug ignores them.
bool Names(const std::string& value) { return !value.empty() && value != "0"; }

// Each of these must hold exactly one number. AttackHitFrame is kept out because it may hold up to
// four.
const char* const kNumbers[] = {"ScaleFactor", "AnimBaseSpeed", "AnimRatio", "Mass", "Radius", "Speed",
                                "InitialHealth", "MeleeDamage", "RangedDamage", "SpecialDamage", "MeleeDistance",
                                "RangedDistance", "RangedRange", "AirDistance", "HiveDamage", "AttackSpeed",
                                "AttackWaitMin", "AttackWaitMax", "Reload", "WaveAmplitude", "AttackPitch"};
// These names are all in kNumbers too, so text that is not a number is reported there and the
// check for above 0 can skip it.
const char* const kPositive[] = {"ScaleFactor", "Mass", "Radius", "Speed", "InitialHealth", "AttackSpeed"};
const char* const kAnimations[] = {"AnimWalk", "AnimIdle", "AnimNormalAttack", "AnimSpecialAttack", "AnimHurt",
                                   "AnimSpecialMove"};
const char* const kSounds[] = {"AttackSfx", "AttackBSfx", "ProjectileSfx"};
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<std::string>& cBugClassRules::SpecialClasses()
{
    static const std::vector<std::string> classes = {
        ContentNames::kAnt, ContentNames::kBee, ContentNames::kWildBee, ContentNames::kWasp, ContentNames::kBomberBee,
        ContentNames::kSpider, ContentNames::kToxicBug, ContentNames::kStinkBug, ContentNames::kCaterpillar,
        ContentNames::kPoisonPillar, ContentNames::kRhinoBeetle, ContentNames::kBigBangBug, ContentNames::kWaterBeetle,
        ContentNames::kGiantWaterBeetle, ContentNames::kTick, ContentNames::kWaspHero, ContentNames::kWaspHeroTick,
        ContentNames::kBeetleHero, ContentNames::kBeetleHeroTick, ContentNames::kToxicHero, ContentNames::kToxicHeroTick};
    return classes;
}

const std::vector<std::string>& cBugClassRules::Properties()
{
    // The lambda runs once, on the first call, and joins the tables to the names listed here, most
    // of which have a rule of their own in CheckClass.
    static const std::vector<std::string> properties = [] {
        std::vector<std::string> names = {"Model", "Material0", "Material1", "CanFly", "CanGather", "AttackHitFrame",
                                          "WinText", "BaseText"};
        names.insert(names.end(), std::begin(kNumbers), std::end(kNumbers));
        names.insert(names.end(), std::begin(kAnimations), std::end(kAnimations));
        names.insert(names.end(), std::begin(kSounds), std::end(kSounds));
        return names;
    }();
    return properties;
}

std::vector<std::string> cBugClassRules::CheckClass(const cScriptProperties& script,
                                                    const cContentRules::cExists& fileExists,
                                                    const cContentRules::cExists& textExists)
{
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(script.file + ": " + text); };
    // Only presence counts here: a property set to an empty value passes, and the checks below
    // decide whether empty is allowed.
    for (const std::string& property : Properties())
    {
        if (script.values.count(property) == 0)
        {
            problem(property + " is not set");
        }
    }
    std::vector<double> numbers;
    for (const char* property : kNumbers)
    {
        // Asks for presence first so that a missing property gets no second message. One that is
        // set but empty does fail here, as does "0.4 1" with its two numbers.
        if (script.values.count(property) != 0 && (!Numbers(Value(script, property), numbers) || numbers.size() != 1))
        {
            problem(std::string(property) + " '" + Value(script, property) + "' is not a number");
        }
    }
    for (const char* property : kPositive)
    {
        // Values that do not parse are skipped, since the loop above has reported them.
        if (Numbers(Value(script, property), numbers) && numbers[0] <= 0.0)
        {
            problem(std::string(property) + " " + Value(script, property) + " is not above 0");
        }
    }
    // Becomes true only for a CanFly of exactly "1", so a malformed flag brings its own message
    // and not the flyer rule as well.
    bool flies = false;
    for (const char* flag : {"CanFly", "CanGather"})
    {
        const std::string value = Value(script, flag);
        if (script.values.count(flag) != 0 && value != "0" && value != "1")
        {
            problem(std::string(flag) + " '" + value + "' is not 0 or 1");
        }
        flies = flies || (std::string(flag) == "CanFly" && value == "1");
    }
    // Both ends are allowed: -1 and 1 pass, 1.5 is reported.
    if (Numbers(Value(script, "RangedRange"), numbers) && (numbers[0] < -1.0 || numbers[0] > 1.0))
    {
        problem("RangedRange " + Value(script, "RangedRange") + " is not a cosine");
    }
    // WaveAmplitude is not in kPositive because 0 is accepted for a bug that does not fly.
    if (flies && Numbers(Value(script, "WaveAmplitude"), numbers) && numbers[0] <= 0.0)
    {
        problem("WaveAmplitude is not above 0 for a flyer");
    }
    // A second vector is needed because Numbers clears the one it fills, and both waits must be
    // held to compare them. Equal waits pass.
    std::vector<double> waits;
    if (Numbers(Value(script, "AttackWaitMin"), numbers) && Numbers(Value(script, "AttackWaitMax"), waits) &&
        numbers[0] > waits[0])
    {
        problem("AttackWaitMin is above AttackWaitMax");
    }
    // Numbers already refuses an empty value, so only the upper limit is tested here; "0.4 -1 -1
    // -1" passes with four.
    if (script.values.count("AttackHitFrame") != 0 &&
        (!Numbers(Value(script, "AttackHitFrame"), numbers) || numbers.size() > 4))
    {
        problem("AttackHitFrame '" + Value(script, "AttackHitFrame") + "' is not one to four numbers");
    }

    const std::string model = Value(script, "Model");
    // Either extension is enough; the message comes only when both are missing.
    if (Names(model) && !fileExists("Models/" + model + ".q3d") && !fileExists("Models/" + model + ".q3dt"))
    {
        problem("Model '" + model + "' does not exist");
    }
    for (const char* property : kAnimations)
    {
        const std::string name = Value(script, property);
        if (Names(name) && !fileExists("Models/" + name + ".qan") && !fileExists("Models/" + name + ".qant"))
        {
            problem(std::string(property) + " '" + name + "' does not exist");
        }
    }
    for (const char* property : {"Material0", "Material1"})
    {
        const std::string name = Value(script, property);
        // "Bugs/ant" needs both "Materials/Bugs/ant.qsc" and "Materials/Bugs/ant_red.qsc", and
        // each missing one gets its own message.
        for (const std::string& material : {name, name + "_red"})
        {
            // Tests name and not material, because an empty name with "_red" added would look like
            // a real one.
            if (Names(name) && !fileExists("Materials/" + material + ".qsc"))
            {
                problem(std::string(property) + " '" + material + "' does not exist");
            }
        }
    }
    for (const char* property : kSounds)
    {
        // Unlike a model or a material, a sound of "0" is played: as a missing sound.
        const std::string name = Value(script, property);
        // This has to come before the Names test, which treats "0" as naming nothing and would let
        // it pass.
        if (name == "0")
        {
            problem(std::string(property) + " '0' is not a sound (empty plays none)");
        }
        else if (Names(name) && !fileExists("Audio/" + name + ".ogg"))
        {
            problem(std::string(property) + " '" + name + "' does not exist");
        }
    }
    for (const char* property : {"WinText", "BaseText"})
    {
        const std::string id = Value(script, property);
        // The value is an id handed to textExists, not a path, so no folder or extension is added.
        if (Names(id) && !textExists(id))
        {
            problem(std::string(property) + " '" + id + "' is not in the language table");
        }
    }
    return problems;
}

// Works in one direction only: a listed class without a script is reported, while a script whose
// class is not listed is ignored.
std::vector<std::string> cBugClassRules::CheckClassList(const std::vector<cScriptProperties>& scripts,
                                                        const std::vector<std::string>& classes)
{
    std::set<std::string> have;
    for (const cScriptProperties& script : scripts)
    {
        // Reduced to the bare file name so it compares with class names. The match is exact,
        // including upper and lower case.
        have.insert(StemOf(script.file));
    }
    std::vector<std::string> problems;
    for (const std::string& name : classes)
    {
        if (have.count(name) == 0)
        {
            problems.push_back("Scripts/Bugs/" + name + ".qsc: the bug class '" + name + "' has no script");
        }
    }
    return problems;
}
