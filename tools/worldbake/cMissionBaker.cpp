#include "tools/worldbake/cMissionBaker.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "tools/contentbake/cMapTrail.h"
#include "tools/fontbake/cDataWriter.h"

namespace
{
const char* const kLights[] = {
    "setlight 0 ff405060 30303030 ffffffff 0.85 60 0 30 300", "setlight 0 ff486070 30303030 fffff8e8 0.85 60 0 30 300",
    "setlight 0 ff504848 30303030 ffffe8d0 0.85 55 0 30 300", "setlight 0 ff384850 2c2c2c2c ffd8e8e0 0.85 65 0 40 250",
    "setlight 0 ff605040 30303030 fffff0c8 0.85 45 0 30 300", "setlight 0 ff383850 2c2c2c2c ffffe0d0 0.85 50 0 40 250",
};

std::string Upper(std::string text)
{
    for (char& c : text)
    {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class cScript
{
public:
    void Text(const std::string& name, const std::string& value) { Line("sp " + Quoted(name) + " " + Quoted(value)); }
    void Value(const std::string& name, float value) { Line("sp " + Quoted(name) + " " + Number(value)); }
    void Line(const std::string& line) { text += line + "\r\n"; }
    // A line the level runs in the battle, one a frame, in order.
    void Later(const std::string& line) { Line("Script " + Quoted(line)); }
    const std::string& Get() const { return text; }

private:
    std::string text;
};

// The text ids shared by the missions of a kind.
std::string KindId(const std::string& type)
{
    if (type == "multibattle" || type == "multirandom")
    {
        return "MISSION_MULTI";
    }
    return "MISSION_" + Upper(type);
}

float EnemyWeight(const std::string& enemy);

void Properties(const cMissionPlan& plan, cScript& script)
{
    const std::string id = Upper(plan.name);
    const std::string kind = KindId(plan.type);
    const bool twoPlayer = plan.type == "multibattle" || plan.type == "multirandom";
    float mapX = 0.0f;
    float mapY = 0.0f;
    cMissionBaker::Place(plan, mapX, mapY);
    const float s = plan.strength;
    float defenseTime = 0.0f;
    if (plan.type == "defense")
    {
        defenseTime = 180.0f + 10.0f * float(int(s * 6.0f));
    }
    else if (plan.type == "rescue")
    {
        defenseTime = 240.0f;
    }
    else if (plan.type == "challenge")
    {
        defenseTime = 1.0f;
    }
    else if (twoPlayer)
    {
        defenseTime = 300.0f;
    }
    float initialNectar = 300.0f;
    if (plan.type == "battle" && EnemyWeight(plan.enemy) < 1.0f)
    {
        // Each of the strongest walkers takes several fighters: against them the player starts
        // with the nectar for the first of those fights.
        initialNectar = 450.0f;
    }
    else if (plan.type == "gather")
    {
        initialNectar = 80.0f;
    }
    else if (plan.type == "rescue")
    {
        initialNectar = 300.0f;
    }
    else if (plan.type == "defense" || plan.type == "challenge")
    {
        initialNectar = 250.0f;
    }
    else if (twoPlayer)
    {
        initialNectar = 30.0f;
    }
    script.Text("World", plan.world);
    script.Text("NameText", id + "_NAME");
    script.Text("Objective", kind + "_OBJECTIVE");
    script.Value("IsReversed", 0.0f);
    script.Value("MapX", mapX);
    script.Value("MapY", mapY);
    script.Text("Type", plan.type);
    script.Value("GoalNectar", plan.type == "gather" ? 100.0f + 10.0f * float(int(s * 5.0f)) : 0.0f);
    script.Text("RescueBug", plan.rescue);
    script.Value("DefenseTime", defenseTime);
    script.Value("PlayerBaseSize", 10.0f);
    // A defense's enemy hive is a small one that can be broken (a counter of 11 or more cannot):
    // the player who strikes back ends the assault sooner.
    script.Value("EnemyBaseSize", plan.type == "battle" ? 10.0f : plan.type == "defense" ? 6.0f : 25.0f);
    script.Value("InitialNectar", initialNectar);
    script.Value("NectarOnPaths", plan.type == "gather" || twoPlayer ? 10.0f : 6.0f);
    script.Value("AirDefenseLevel", plan.type == "battle" ? 2.0f : 1.0f);
    script.Value("TravelDistance", plan.type == "rescue" ? 6.0f : 15.0f);
    script.Text("ObjectiveHint", kind + "_OBJHINT");
    script.Text("Description", id + "_DESC");
    script.Text("WinText", kind + "_WIN");
    script.Text("LoseText", kind + "_LOSE");
    script.Text("Music", plan.music);
    script.Line("UnlockLevel " + Quoted(plan.unlock));
}

// The strongest walkers come fewer to a wave.
float EnemyWeight(const std::string& enemy)
{
    return enemy == "rhinobeetle" || enemy == "stagbeetle" || enemy == "giantwaterbeetle" ? 0.5f : 1.0f;
}

// Wave 0 on every lane: the enemy's ants (thieves more than fighters), militants as many as
// the mission asks, and the enemy's own kind among them.
void MainWave(const cMissionPlan& plan, float ants, float militants, float interval, float pause, cScript& script)
{
    script.Line("BugSetup 0 ant " + Number(ants));
    if (militants > 0.0f)
    {
        script.Line("BugSetup 0 militant " + Number(militants));
    }
    if (!plan.enemy.empty())
    {
        script.Line("BugSetup 0 " + plan.enemy + " " + Number(EnemyWeight(plan.enemy)));
    }
    for (int lane = 0; lane < 3; ++lane)
    {
        script.Line("SetLanes 0 " + std::to_string(lane));
    }
    script.Line("setflow 0 " + Number(interval) + " 30 " + Number(pause));
}

// The enemy's kind shown once with a label, and its hint.
void Introduce(const cMissionPlan& plan, float after, cScript& script)
{
    if (plan.enemy.empty())
    {
        return;
    }
    script.Line("addhint " + Quoted("HINT_BUG_" + Upper(plan.enemy)));
    script.Later("wait " + Number(after));
    script.Later("sendenemy " + plan.enemy + " 1 LABEL_NEWCOMER 3");
}

void Battle(const cMissionPlan& plan, cScript& script)
{
    MainWave(plan, 3.0f, 0.0f, 28.0f - 6.0f * plan.strength, 30.0f, script);
    // Held back until the battle has gone on too long: fighters only, on every lane.
    script.Line("BugSetup 1 militant 2");
    script.Line("BugSetup 1 littlebeetle 1");
    if (!plan.enemy.empty())
    {
        script.Line("BugSetup 1 " + plan.enemy + " " + Number(EnemyWeight(plan.enemy)));
    }
    for (int lane = 0; lane < 3; ++lane)
    {
        script.Line("SetLanes 1 " + std::to_string(lane));
    }
    script.Line("addhint \"HINT_BATTLE_LANES\"");
    Introduce(plan, 40.0f, script);
    // A battle that stands still is decided: the enemy's fighters come, ever thicker, and the
    // level says so.
    script.Later("wait 240");
    script.Later("addhint HINT_WAVES_GROW");
    script.Later("setflow 1 18 40 15");
    script.Later("wait 120");
    script.Later("setflow 1 9 60 5");
}

void Gather(const cMissionPlan& plan, cScript& script)
{
    (void)plan;
    script.Line("addhint \"HINT_LEVEL_02_FLYERS\"");
    script.Line("addhint \"HINT_GATHER_GUARD\"");
    script.Later("wait 50");
    script.Later("sendenemy ant 0 LABEL_LEVEL_02_THIEF 4");
    script.Later("wait 60");
    script.Later("sendenemy ant 2 null 6");
}

void Defense(const cMissionPlan& plan, cScript& script)
{
    // Steady waves: militants beside the enemy's flyers, none beside its strong walkers.
    const bool flyers = plan.enemy == "wildbee" || plan.enemy == "wasp" || plan.enemy == "bomberbee";
    const bool walkers = plan.enemy == "spider" || plan.enemy == "stinkbug" || plan.enemy == "toxicbug" ||
                         plan.enemy == "giantwaterbeetle" || plan.enemy == "rhinobeetle" || plan.enemy == "stagbeetle";
    MainWave(plan, walkers ? 3.0f : 2.0f, flyers || !walkers ? 1.0f : 0.0f, 18.0f, 20.0f, script);
    // The assault: militants on every lane from two minutes in, enough that a hive nobody
    // guards falls before the clock runs out.
    script.Line("BugSetup 1 militant 1");
    for (int lane = 0; lane < 3; ++lane)
    {
        script.Line("SetLanes 1 " + std::to_string(lane));
    }
    script.Line("addhint \"HINT_LEVEL_03_HOLD\"");
    Introduce(plan, 30.0f, script);
    script.Later("wait 30");
    script.Later("addhint HINT_LEVEL_03_LATE");
    script.Later("wait 60");
    script.Later("setflow 1 16 30 10");
}

void Rescue(const cMissionPlan& plan, cScript& script)
{
    // The captive and two guards on the middle lane; the enemy's own kind on the outer ones,
    // sent again from the second wave once the player has had time to set out.
    script.Line("BugSetup 0 trapped 1");
    script.Line("BugSetup 0 ant 2");
    script.Line("SetLanes 0 1");
    script.Line("BugSetup 1 " + (plan.enemy.empty() ? std::string("ant") : plan.enemy) + " 1");
    script.Line("SetLanes 1 0");
    script.Line("SetLanes 1 2");
    script.Line("addhint \"HINT_LEVEL_04_FREE\"");
    script.Line("addhint " + Quoted("HINT_RESCUE_" + Upper(plan.rescue)));
    if (!plan.enemy.empty())
    {
        script.Line("addhint " + Quoted("HINT_BUG_" + Upper(plan.enemy)));
    }
    script.Later("wait 45");
    script.Later("setflow 1 30 30 30");
}

void Challenge(const cMissionPlan& plan, cScript& script)
{
    MainWave(plan, 3.0f, 0.0f, 30.0f - 6.0f * plan.strength, 30.0f, script);
    script.Line("BugSetup 1 militant 1");
    script.Line("SetLanes 1 1");
    script.Later("wait 90");
    script.Later("setflow 1 30 60 20");
    script.Later("wait 90");
    script.Later("setflow 0 15 60 10");
    script.Later("wait 90");
    script.Later("setflow 1 12 60 10");
    script.Line("addhint \"HINT_CHALLENGE_01_LONG\"");
    script.Line("addhint \"HINT_CHALLENGE_01_SCORE\"");
}
}  // namespace

void cMissionBaker::Place(const cMissionPlan& plan, float& mapX, float& mapY)
{
    if (!cMapTrail::PlaceOf(plan.name, mapX, mapY))
    {
        mapX = plan.mapX;
        mapY = plan.mapY;
    }
}

std::string cMissionBaker::LevelText(const cMissionPlan& plan)
{
    cScript script;
    Properties(plan, script);
    if (plan.type == "battle")
    {
        Battle(plan, script);
    }
    else if (plan.type == "gather")
    {
        Gather(plan, script);
    }
    else if (plan.type == "defense")
    {
        Defense(plan, script);
    }
    else if (plan.type == "rescue")
    {
        Rescue(plan, script);
    }
    else if (plan.type == "challenge")
    {
        Challenge(plan, script);
    }
    else
    {
        script.Line(plan.type == "multirandom" ? "addhint \"HINT_MULTIRANDOM_01_CARDS\"" : "addhint \"HINT_MULTI_01_KEYS\"");
    }
    script.Line("sethintfreq 20");
    script.Line(kLights[size_t(plan.light) % std::size(kLights)]);
    return script.Get();
}

bool cMissionBaker::BakeAll(const std::string& projectFolder, int& count, std::string& error)
{
    const std::filesystem::path folder = std::filesystem::absolute(projectFolder) / "Data" / "Scripts" / "Levels";
    count = 0;
    for (const cMissionPlan& plan : MissionPlans())
    {
        const std::string text = LevelText(plan);
        if (!cDataWriter::WriteFile((folder / (plan.name + ".qsc")).string(), text.data(), text.size(), error))
        {
            return false;
        }
        ++count;
    }
    return true;
}
