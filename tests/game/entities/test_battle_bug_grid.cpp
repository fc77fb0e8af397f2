// A running battle gives the same result whether its searches go through the host's bug grid or
// walk the whole "Bugs" group: two lanes of melee walkers, ranged walkers (shots), flyers,
// gatherers, sprayers, blasters, bombers, spiders (webs), caterpillars and poisonpillars (spike
// seekers and clouds) and wasp heroes, refilled at the gates as they die, run twice from the same
// seed, and every bug's state, health and kills compared frame by frame. Then the searches the
// battle seldom reaches, through the grid, across their whole reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceProjectile.h"
#include "game/entities/ceStart.h"
#include "source/base/cRandom.h"
#include "tests/game/entities/SpecialTestSupport.h"
#include "tests/support/cBattleCore.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

namespace
{

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 420;
constexpr int kPerSide = 30;
constexpr float kLaneLength = 300.0f;

struct cTestClass
{
    const char* name;
    std::vector<std::string> lines;
};

const cTestClass kClasses[] = {
    {"gridmelee", {"sp Speed 20", "sp Radius 4", "sp InitialHealth 60", "sp MeleeDamage 8", "sp MeleeDistance 4"}},
    {"gridranged", {"sp Speed 15", "sp Radius 3", "sp InitialHealth 120", "sp RangedDamage 40", "sp RangedRange 0.5"}},
    {"gridflyer",
     {"sp CanFly 1", "sp Speed 30", "sp Radius 3", "sp InitialHealth 50", "sp MeleeDamage 6", "sp MeleeDistance 4"}},
    {"gridgatherer", {"sp CanGather 1", "sp Speed 25", "sp Radius 2", "sp InitialHealth 30", "sp MeleeDamage 2"}},
    {"toxicbug",
     {"sp Speed 15", "sp Radius 3", "sp InitialHealth 80", "sp RangedDamage 30", "sp RangedDistance 30",
      "sp RangedRange 0.7", "sp AttackHitFrame 0.25 0.6 -1 -1"}},
    {"bigbangbug",
     {"sp Speed 25", "sp Radius 2", "sp InitialHealth 40", "sp MeleeDistance 3", "sp RangedDamage 20",
      "sp RangedRange 0.5", "sp AirDistance 30", "sp SpecialDamage 25"}},
    {"spider",
     {"sp Speed 15", "sp Radius 3", "sp InitialHealth 90", "sp RangedDamage 50", "sp RangedRange -1",
      "sp SpecialDamage 40", "sp Reload 3", "sp AnimSpecialAttack gridweb"}},
};
// On the model with the spike and bomb parts: spike seekers, clouds and bombs.
const cTestClass kSpecialClasses[] = {
    {"bomberbee",
     {"sp CanFly 1", "sp Speed 30", "sp Radius 3", "sp InitialHealth 60", "sp MeleeDamage 5", "sp MeleeDistance 4",
      "sp AirDistance 60", "sp SpecialDamage 30", "sp Reload 2"}},
    {"caterpillar",
     {"sp Speed 15", "sp Radius 3", "sp InitialHealth 80", "sp MeleeDamage 4", "sp MeleeDistance 4",
      "sp RangedDamage 60", "sp RangedRange 0.5", "sp AirDistance 80", "sp SpecialDamage 10", "sp Reload 2"}},
    {"poisonpillar",
     {"sp Speed 15", "sp Radius 3", "sp InitialHealth 80", "sp MeleeDamage 4", "sp MeleeDistance 4",
      "sp RangedDamage 60", "sp RangedRange 0.5", "sp AirDistance 80", "sp SpecialDamage 10", "sp Reload 2"}},
    {"wasphero",
     {"sp CanFly 1", "sp Speed 30", "sp Radius 3", "sp InitialHealth 200", "sp MeleeDamage 5", "sp MeleeDistance 4",
      "sp AirDistance 70", "sp SpecialDamage 10", "sp Reload 1"}},
};
constexpr int kPlainCount = int(sizeof(kClasses) / sizeof(kClasses[0]));
constexpr int kClassCount = kPlainCount + int(sizeof(kSpecialClasses) / sizeof(kSpecialClasses[0]));

const char* ClassName(int index)
{
    return index < kPlainCount ? kClasses[index].name : kSpecialClasses[index - kPlainCount].name;
}

// What the comparison reads of one bug after a frame.
struct cBugRecord
{
    int launch;  // the bug's place in the order of launch: addresses differ from run to run
    int32_t state;
    uint32_t health;  // the bits, so that a rounding difference shows
    int32_t kills;

    bool operator==(const cBugRecord&) const = default;
};

struct cBattleTrace
{
    std::vector<std::vector<cBugRecord>> frames;
    int totalKills = 0;
    int peakProjectiles = 0;
    int poisonedFrames = 0;
    int compared = 0;
    int mismatches = 0;
};

class cGridBattle
{
public:
    explicit cGridBattle(bool withGrid)
    {
        battle.host.withBugGrid = withGrid;
        // The grid's own check runs every target and lane search both ways as well.
        battle.host.bugGrid.SetCrossCheck(withGrid);
        WriteClasses();
        BuildMap();
        random.state = 20261219u;
    }

    bool IsReady() const { return battle.scratch.IsReady(); }

    cBattleTrace Run()
    {
        cBattleTrace trace;
        Refill(true);
        for (int frame = 0; frame < kFrames; frame++)
        {
            Refill(false);
            battle.sounds.played.clear();
            battle.Frame(kFrame);
            Record(trace);
        }
        trace.compared = battle.host.bugGrid.GetComparedCount();
        trace.mismatches = battle.host.bugGrid.GetMismatchCount();
        return trace;
    }

private:
    void WriteClasses()
    {
        battle.WriteData("Models/gridbody.q3dt", {"*MESH Body", "*PARENT Scene_Root", "*VERTICES 3", "0 0 0", "1 0 0",
                                                  "0 1 0", "*INDICES 1", "0 1 2"});
        // One second and two seconds (a spider's volley leaves at 1.15), 15 frames a second.
        battle.WriteData("Models/gridattack.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 15 1 0 0"});
        battle.WriteData("Models/gridweb.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 30 1 0 0"});
        for (const cTestClass& bugClass : kClasses)
        {
            std::string text =
                "sp Mass 1\r\nsp Model gridbody\r\nsp AnimNormalAttack gridattack\r\n"
                "sp AnimHurt gridattack\r\nsp AttackHitFrame 0.5 -1 -1 -1\r\n"
                "sp AttackWaitMin 0.2\r\nsp AttackWaitMax 0.5\r\nsp AttackSfx 0\r\n";
            for (const std::string& line : bugClass.lines)
            {
                text += line + "\r\n";
            }
            battle.WriteDataText(std::string("Scripts/Bugs/") + bugClass.name + ".qsc", text);
        }
        WriteSpecialContent(battle);
        for (const cTestClass& bugClass : kSpecialClasses)
        {
            WriteSpecialClass(battle, bugClass.name, bugClass.lines);
        }
    }

    // Two lanes along y, 80 apart, so that bugs of both lanes meet in the middle too.
    void BuildMap()
    {
        for (int lane = 0; lane < 2; lane++)
        {
            const float x = 80.0f * float(lane);
            const std::string name = std::to_string(lane);
            ceStart* home = battle.AddStart("Home" + name, 0, lane, {x, -kLaneLength / 2.0f, 0.0f});
            ceStart* enemy = battle.AddStart("Enemy" + name, 1, lane, {x, kLaneLength / 2.0f, 0.0f});
            enemy->SetDirection(cVector{0.0f, -1.0f, 0.0f});
            cBody* middle = battle.AddWaypoint("Middle" + name, {x, 0.0f, 0.0f});
            cBattleCore::Chain({home, middle, enemy});
        }
        battle.host.UpdateTransforms();
    }

    int CountLive(int side)
    {
        int count = 0;
        for (cBody* child : battle.host.SnapshotChildren())
        {
            if (ceBug::IsBug(child) && !child->IsDead() && static_cast<ceBug*>(child)->GetSide() == side)
            {
                count++;
            }
        }
        return count;
    }

    // Each side back to its number, the classes and lanes in turn; at the start the bugs are set
    // down along their lanes.
    void Refill(bool spread)
    {
        for (int side = 0; side < 2; side++)
        {
            for (int live = CountLive(side); live < kPerSide; live++, turn++)
            {
                const int lane = turn % 2;
                const char* bugClass = ClassName((turn / 2) % kClassCount);
                ceBug* bug = battle.host.LaunchBug(bugClass, side, lane, false, false);
                if (bug == nullptr)
                {
                    continue;
                }
                launchOf[bug] = int(launchOf.size());
                if (spread)
                {
                    bug->SetPosition(cVector{80.0f * float(lane) + random.Range(-30.0f, 30.0f),
                                             random.Range(-kLaneLength / 2.0f, kLaneLength / 2.0f), 0.0f});
                }
            }
        }
    }

    void Record(cBattleTrace& trace)
    {
        std::vector<cBugRecord> records;
        int projectiles = 0;
        for (cBody* child : battle.host.SnapshotChildren())
        {
            if (child->GetTag().Equals("PROJECTILE"))
            {
                projectiles++;
            }
            if (!ceBug::IsBug(child))
            {
                continue;
            }
            const auto* bug = static_cast<const ceBug*>(child);
            const float health = bug->GetCurrentHealth();
            uint32_t bits = 0;
            std::memcpy(&bits, &health, sizeof bits);
            records.push_back({launchOf.at(bug), bug->GetBugState(), bits, bug->GetKills()});
            trace.poisonedFrames += bug->GetPoisonTimer() > 0.0f ? 1 : 0;
        }
        int kills = 0;
        for (const cBugRecord& record : records)
        {
            kills += record.kills;
        }
        trace.totalKills = std::max(trace.totalKills, kills);
        trace.peakProjectiles = std::max(trace.peakProjectiles, projectiles);
        trace.frames.push_back(std::move(records));
    }

    cBattleCore battle;
    cRandom random;
    int turn = 0;
    std::unordered_map<const ceBug*, int> launchOf;
};

cBattleTrace RunBattle(bool withGrid)
{
    cGridBattle battle(withGrid);
    EXPECT_TRUE(battle.IsReady());
    return battle.Run();
}

class cBattleBugGridTest : public cHeapCheckedTest
{
protected:
    cLogCapture log;
};

TEST_F(cBattleBugGridTest, TheSameBattleWithAndWithoutTheGridGoesAlikeFrameByFrame)
{
    const cBattleTrace scanned = RunBattle(false);
    const cBattleTrace gridded = RunBattle(true);
    ASSERT_EQ(scanned.frames.size(), size_t(kFrames));
    ASSERT_EQ(gridded.frames.size(), scanned.frames.size());
    for (size_t frame = 0; frame < scanned.frames.size(); frame++)
    {
        ASSERT_EQ(gridded.frames[frame].size(), scanned.frames[frame].size()) << "frame " << frame;
        for (size_t i = 0; i < scanned.frames[frame].size(); i++)
        {
            const cBugRecord& a = scanned.frames[frame][i];
            const cBugRecord& b = gridded.frames[frame][i];
            ASSERT_TRUE(a == b) << "frame " << frame << ", bug " << a.launch << ": state " << a.state << " / "
                                << b.state << ", health bits " << a.health << " / " << b.health << ", kills " << a.kills
                                << " / " << b.kills;
        }
    }
    // The battle fought: bugs died and were replaced, shots and webs flew, sprays poisoned.
    EXPECT_GT(scanned.totalKills, 5);
    EXPECT_GT(scanned.peakProjectiles, 0);
    EXPECT_GT(scanned.poisonedFrames, 0);
    // The grid answered the searches, and its own check agrees.
    EXPECT_GT(gridded.compared, 1000);
    EXPECT_EQ(gridded.mismatches, 0);
    EXPECT_EQ(scanned.compared, 0);
}

// The searches the live battle above seldom reaches: each reach spans several grid cells, the bug
// to find stands just inside it (across cell corners), a better one just outside.
class cBugGridReachTest : public cBugBehaviourTest, public ::testing::WithParamInterface<float>
{
protected:
    // Bugs far off (never ready, so never found): with fewer bugs than cells in reach the grid
    // would hand out the whole group.
    void Crowd()
    {
        for (int i = 0; i < 300; i++)
        {
            battle.SpawnBug("filler")->SetPosition(
                cVector{-2000.0f + 10.0f * float(i % 20), -2000.0f - 10.0f * float(i / 20), 0.0f});
        }
    }
    // Along the diagonal, so that the square of cells is crossed at its corner.
    static cVector At(float distance) { return cVector{distance * 0.7071068f, distance * 0.7071068f, 0.0f}; }
};

TEST_P(cBugGridReachTest, TheStrongestGroundEnemyIsFoundAcrossTheWholeRange)
{
    const float range = GetParam();
    Crowd();
    ceBug* bomber = Place("bomber", 0, {0, 0, 0}, {"sp CanFly 1", "sp Radius 0.5"});
    Place("weak", 1, At(0.2f * range), {"sp InitialHealth 10", "sp Radius 0.5"});
    ceBug* strong = Place("strong", 1, At(0.97f * range), {"sp InitialHealth 50", "sp Radius 0.5"});
    Place("stronger", 1, At(1.03f * range), {"sp InitialHealth 90", "sp Radius 0.5"});
    battle.host.BeginBodiesPass();
    ASSERT_TRUE(battle.host.bugGrid.IsLive());
    EXPECT_EQ(bomber->FindStrongestGroundEnemy(range), strong);
    battle.host.EndBodiesPass();
    EXPECT_EQ(bomber->FindStrongestGroundEnemy(range), strong);
}

TEST_P(cBugGridReachTest, ASeekerFindsItsTargetAcrossTheWholeSeekRange)
{
    const float range = GetParam();
    Crowd();
    ceBug* owner = Place("owner", 0, {0, -500, 0}, {});
    ceBug* inside = Place("inside", 1, At(0.97f * range), {"sp Radius 0.5"});
    Place("outside", 1, At(-1.03f * range), {"sp Radius 0.5"});
    auto* seeker = static_cast<ceProjectile*>(battle.host.SpawnEntity("Projectile", "PROJECTILE"));
    seeker->Launch(nullptr, owner, 1.0f, "sfx/shot_hit", ceProjectile::kGroundSeeker, 60.0f, {0, 0, 0}, 0xFF9F30FF,
                   1.0f, false, range);
    battle.Frame(kStep);
    EXPECT_EQ(seeker->GetTarget(), inside);
}

INSTANTIATE_TEST_SUITE_P(Reaches, cBugGridReachTest, ::testing::Values(20.0f, 45.0f, 100.0f));

}  // namespace
