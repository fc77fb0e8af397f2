// The bug class scripts in the content check: the rules catch the mistakes a hand-written
// class makes, every class the game names has a script that keeps them, and the numbers give
// each class its role (the ant is the weakest fighter, flyers outrun walkers, heroes lead).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/entities/ContentNames.h"
#include "game/entities/GameNames.h"
#include "tools/contentbake/cBugClassRules.h"
#include "tools/modelbake/BugPlans.h"

namespace fs = std::filesystem;

namespace
{
const fs::path kData = fs::path(QORRIN_SOURCE_DIR) / "Data";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TextIdExists(const std::string& id)
{
    static const std::set<std::string> ids = [] {
        // The language table: NUL-terminated id and text, in turn.
        const std::string bytes = ReadAll(kData / "Scripts/lang0.qln");
        std::set<std::string> found;
        size_t at = 0;
        bool isId = true;
        while (at < bytes.size())
        {
            const size_t end = bytes.find('\0', at);
            if (end == std::string::npos)
            {
                break;
            }
            if (isId)
            {
                found.insert(bytes.substr(at, end - at));
            }
            isId = !isId;
            at = end + 1;
        }
        return found;
    }();
    return ids.count(id) != 0;
}

bool DataFileExists(const std::string& path) { return fs::is_regular_file(kData / path); }

std::vector<cScriptProperties> ClassScripts()
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(kData / "Scripts/Bugs"))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".qsc")
        {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<cScriptProperties> scripts;
    for (const fs::path& file : files)
    {
        scripts.push_back(cContentRules::ReadProperties(file.string(), ReadAll(file)));
    }
    return scripts;
}

std::string StemOf(const std::string& file) { return fs::path(file).stem().string(); }

double Number(const cScriptProperties& script, const std::string& name)
{
    const auto found = script.values.find(name);
    return found == script.values.end() ? 0.0 : std::atof(found->second.c_str());
}

// A class that keeps every rule, in memory, naming files the fake file check knows.
cScriptProperties GoodClass()
{
    cScriptProperties script;
    script.file = "Scripts/Bugs/fake.qsc";
    for (const std::string& property : cBugClassRules::Properties())
    {
        script.values[property] = "1";
    }
    script.values["Model"] = "Bugs/fake";
    script.values["AnimWalk"] = "Bugs/fake_walk";
    for (const char* unused : {"AnimIdle", "AnimNormalAttack", "AnimSpecialAttack", "AnimHurt", "AnimSpecialMove",
                               "Material1"})
    {
        script.values[unused] = "0";
    }
    script.values["AttackBSfx"] = "";
    script.values["ProjectileSfx"] = "sfx/bite";
    script.values["Material0"] = "Bugs/fake";
    script.values["AttackSfx"] = "sfx/bite";
    script.values["WinText"] = "BUG_WIN";
    script.values["BaseText"] = "BUG_BASE";
    script.values["CanFly"] = "0";
    script.values["RangedRange"] = "0.7";
    script.values["AttackHitFrame"] = "0.4 -1 -1 -1";
    script.values["AttackWaitMin"] = "0.3";
    script.values["AttackWaitMax"] = "0.8";
    return script;
}

const std::set<std::string> kFakeFiles = {"Models/Bugs/fake.q3d", "Models/Bugs/fake_walk.qan", "Materials/Bugs/fake.qsc",
                                          "Materials/Bugs/fake_red.qsc", "Audio/sfx/bite.ogg"};
bool FakeFileExists(const std::string& path) { return kFakeFiles.count(path) != 0; }
bool FakeTextExists(const std::string& id) { return id == "BUG_WIN" || id == "BUG_BASE"; }
}

TEST(BugClassRules, EachMistakeIsNamedWithItsFileAndProperty)
{
    EXPECT_EQ(cBugClassRules::CheckClass(GoodClass(), FakeFileExists, FakeTextExists), std::vector<std::string>{});

    struct cCase
    {
        const char* property;
        const char* value;  // nullptr: the line is missing
        const char* problem;
    };
    const cCase cases[] = {
        {"Mass", "0", "Mass 0 is not above 0"},
        {"Mass", nullptr, "Mass is not set"},
        {"Speed", "-5", "Speed -5 is not above 0"},
        {"InitialHealth", "lots", "InitialHealth 'lots' is not a number"},
        {"CanFly", "2", "CanFly '2' is not 0 or 1"},
        {"RangedRange", "30", "RangedRange 30 is not a cosine"},
        {"AttackWaitMin", "2", "AttackWaitMin is above AttackWaitMax"},
        {"AttackHitFrame", "0.1 0.2 0.3 0.4 0.5", "AttackHitFrame '0.1 0.2 0.3 0.4 0.5' is not one to four numbers"},
        {"Model", "Bugs/missing", "Model 'Bugs/missing' does not exist"},
        {"AnimHurt", "Bugs/fake_death", "AnimHurt 'Bugs/fake_death' does not exist"},
        {"AttackBSfx", "sfx/none", "AttackBSfx 'sfx/none' does not exist"},
        {"ProjectileSfx", "0", "ProjectileSfx '0' is not a sound (empty plays none)"},
        {"WinText", "BUG_NOWHERE", "WinText 'BUG_NOWHERE' is not in the language table"},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.property) + " " + (c.value != nullptr ? c.value : "(missing)"));
        cScriptProperties script = GoodClass();
        if (c.value == nullptr)
        {
            script.values.erase(c.property);
        }
        else
        {
            script.values[c.property] = c.value;
        }
        EXPECT_EQ(cBugClassRules::CheckClass(script, FakeFileExists, FakeTextExists),
                  std::vector<std::string>{"Scripts/Bugs/fake.qsc: " + std::string(c.problem)});
    }

    // A material that is not there at all, one without its side-1 twin, and a flyer that does
    // not bob.
    cScriptProperties script = GoodClass();
    script.values["Material1"] = "Bugs/other";
    EXPECT_EQ(cBugClassRules::CheckClass(script, FakeFileExists, FakeTextExists),
              (std::vector<std::string>{"Scripts/Bugs/fake.qsc: Material1 'Bugs/other' does not exist",
                                        "Scripts/Bugs/fake.qsc: Material1 'Bugs/other_red' does not exist"}));
    script.values["Material1"] = "0";
    std::set<std::string> files = kFakeFiles;
    files.erase("Materials/Bugs/fake_red.qsc");
    EXPECT_EQ(cBugClassRules::CheckClass(script, [&](const std::string& path) { return files.count(path) != 0; },
                                         FakeTextExists),
              std::vector<std::string>{"Scripts/Bugs/fake.qsc: Material0 'Bugs/fake_red' does not exist"});
    script.values["CanFly"] = "1";
    script.values["WaveAmplitude"] = "0";
    EXPECT_EQ(cBugClassRules::CheckClass(script, FakeFileExists, FakeTextExists),
              std::vector<std::string>{"Scripts/Bugs/fake.qsc: WaveAmplitude is not above 0 for a flyer"});
}

TEST(BugClassRules, AClassWithoutAScriptIsNamed)
{
    const std::vector<cScriptProperties> scripts = {GoodClass()};
    EXPECT_EQ(cBugClassRules::CheckClassList(scripts, {"fake", "ghost"}),
              std::vector<std::string>{"Scripts/Bugs/ghost.qsc: the bug class 'ghost' has no script"});
}

TEST(ContentCheck, EveryBugClassHasAScriptThatKeepsTheRules)
{
    const std::vector<cScriptProperties> scripts = ClassScripts();
    std::vector<std::string> classes = cBugClassRules::SpecialClasses();
    classes.insert(classes.end(), std::begin(ContentNames::kBugTypeCards), std::end(ContentNames::kBugTypeCards));
    for (const fs::directory_entry& card : fs::directory_iterator(kData / "Scripts/BugInfos"))
    {
        classes.push_back(card.path().stem().string());
    }
    for (const std::string& problem : cBugClassRules::CheckClassList(scripts, classes))
    {
        ADD_FAILURE() << problem;
    }
    for (const cScriptProperties& script : scripts)
    {
        for (const std::string& problem : cBugClassRules::CheckClass(script, DataFileExists, TextIdExists))
        {
            ADD_FAILURE() << problem;
        }
        // The game refuses a class whose name could not be a file name, and the names a class
        // gives become paths below Data/.
        EXPECT_TRUE(IsGameNameAllowed(StemOf(script.file).c_str(), eGameName::kFile)) << script.file;
        for (const char* property : {"Model", "AnimWalk", "AnimIdle", "AnimNormalAttack", "AnimSpecialAttack",
                                     "AnimHurt", "AnimSpecialMove", "Material0", "Material1"})
        {
            EXPECT_TRUE(IsGameNameAllowed(script.values.at(property).c_str(), eGameName::kFolders))
                << script.file << ": " << property << " '" << script.values.at(property) << "'";
        }
    }
}

// The model of each class is the baked plan of its name, or of its hero for the "_tick" forms,
// and what the plan's body can do agrees with the script: wings fly, the ground walks.
TEST(ContentCheck, EveryBugClassWearsItsOwnBakedBody)
{
    for (const cScriptProperties& script : ClassScripts())
    {
        const std::string name = StemOf(script.file);
        SCOPED_TRACE(name);
        std::string plan = name;
        if (plan.size() > 5 && plan.compare(plan.size() - 5, 5, "_tick") == 0)
        {
            plan = plan.substr(0, plan.size() - 5);
        }
        const cBugPlan* body = FindBugPlan(plan);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(script.values.at("Model"), "Bugs/" + plan);
        EXPECT_EQ(script.values.at("CanFly") == "1", body->body == eBodyPlan::Flyer);
        // Swimmers and riders name their special move; the others have none.
        EXPECT_EQ(script.values.at("AnimSpecialMove") != "0", body->specialMove != eSpecialMove::None);
        if (body->body != eBodyPlan::Flyer)
        {
            // The walk plays one cycle per stride walked, so the feet do not slide.
            cBugPlan copy = *body;
            BuildBug(copy);
            EXPECT_NEAR(Number(script, "AnimRatio") * copy.stride * Number(script, "ScaleFactor"), 1.0, 0.01);
        }
    }
}

// The balance the README's table describes, as relations between the classes.
TEST(ContentCheck, EveryBugClassHasARole)
{
    std::map<std::string, cScriptProperties> classes;
    for (const cScriptProperties& script : ClassScripts())
    {
        classes[StemOf(script.file)] = script;
    }
    ASSERT_TRUE(classes.count("ant"));
    auto flies = [&](const std::string& name) { return classes[name].values["CanFly"] == "1"; };
    auto hero = [](const std::string& name) { return name.find("hero") != std::string::npos; };
    // Health times hits a second: how long a bug lasts times how fast it hurts.
    auto strength = [&](const std::string& name) {
        cScriptProperties& s = classes[name];
        const cBugPlan* plan = FindBugPlan(name);
        const double attack = plan != nullptr ? plan->attackLength : 0.8;
        const double loop = attack / Number(s, "AttackSpeed") + 0.5 * (Number(s, "AttackWaitMin") + Number(s, "AttackWaitMax"));
        return Number(s, "InitialHealth") * Number(s, "MeleeDamage") / loop;
    };

    double fastestWalker = 0.0;
    double slowestFlyer = 1e9;
    double strongestOther = 0.0;
    double weakestHero = 1e9;
    for (auto& [name, script] : classes)
    {
        SCOPED_TRACE(name);
        const double speed = Number(script, "Speed");
        const double health = Number(script, "InitialHealth");
        if (flies(name))
            slowestFlyer = std::min(slowestFlyer, speed);
        else
            fastestWalker = std::max(fastestWalker, speed);
        if (hero(name))
            weakestHero = std::min(weakestHero, health);
        else
            strongestOther = std::max(strongestOther, health);
        // The ant gathers on the paths and the bee from the flowers, which only flyers reach;
        // every other class that bites in melee on the ground wins a duel with the ant clearly,
        // lasting longer than it needs to kill the ant (the tick rides and the big bang bug
        // explodes instead).
        EXPECT_EQ(script.values["CanGather"] == "1", name == "ant" || name == "bee");
        if (name != "ant" && name != "tick" && !flies(name) && Number(script, "MeleeDamage") > 0.0)
        {
            EXPECT_GT(strength(name), strength("ant") * 1.2);
        }
        // Flyers reach walkers from the fly height; walkers without anti-air reach none.
        if (flies(name))
        {
            EXPECT_GE(Number(script, "AirDistance"), 80.0);
        }
    }
    EXPECT_GT(slowestFlyer, fastestWalker);
    EXPECT_GT(weakestHero, 1.4 * strongestOther);
    // The spike throwers see flyers from the ground.
    for (const char* antiAir : {"caterpillar", "poisonpillar"})
    {
        EXPECT_GE(Number(classes[antiAir], "AirDistance"), 100.0) << antiAir;
    }
}
