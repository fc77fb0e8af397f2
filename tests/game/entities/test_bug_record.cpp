// The bug's record as scripts see it: its property lines, their save order, the saved-world
// text and reading it back, the side, and lines a broken or hostile world file may carry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/cProperty.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cText.h"
#include "tests/support/cBattleFixture.h"

namespace
{
// Most tests here follow one route: spawn a bug, feed it text lines through the interpreter, then
// read the result back through getters, the log or a fresh save. The helpers keep that route
// short.
class ceBugRecordTest : public cBattleFixture
{
protected:
    // A bug whose class came from a saved world's line: ready, no script run.
    ceBug* SavedBug(const std::string& name, const std::string& bugClass = "ant")
    {
        // The spawn only gives the entity its name. The class arrives through the text line after
        // it, so a test can choose name and class separately, and a bug without that line is not
        // ready yet.
        ceBug* bug = battle.SpawnBug(name);
        Run(bug, {"SetBugClass " + bugClass});
        return bug;
    }
    // Joins the lines with CR LF and runs them as one text with the bug as its target. They take
    // effect in order, so a later line overwrites an earlier one: "sp CanFly 1" followed by "sp
    // CanFly" leaves the bug unable to fly.
    void Run(ceBug* bug, std::initializer_list<std::string> lines)
    {
        std::string text;
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        battle.interpreter->RunText(text.c_str(), bug);
    }
    // Cuts the text at each CR LF and drops the pair itself. "a\r\nb\r\n" gives "a" and "b" and
    // leaves start at 6, the size of the text.
    static std::vector<std::string> SplitLines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start))
        {
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        // A last line without its CR LF is not in the returned list, so start stays short of the
        // size and the test fails here instead of losing the line unseen.
        EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
        return lines;
    }
    // Gives the first line that begins with the prefix, or -1. Callers use -1 both ways: to prove
    // a line is there and to prove it is not.
    static int IndexOfLineStarting(const std::vector<std::string>& lines, const std::string& prefix)
    {
        for (size_t i = 0; i < lines.size(); i++)
        {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // starts-with test and text further along the line does not count.
            if (lines[i].rfind(prefix, 0) == 0)
            {
                return int(i);
            }
        }
        return -1;
    }
};

// Three passes: the numeric properties from the table, the text properties by position in their
// list, then the two facts neither pass covers, the priority of Model and the id of
// Save_TargetPosition.
TEST_F(ceBugRecordTest, EveryPropertyHasItsIdDefaultAndSavePriority)
{
    struct cRow
    {
        const char* name;
        int id;
        float value;
        int priority;
    };
    // The save format's contract: ids and priorities are what world files and their readers
    // agree on; the defaults are what a class without the line gets.
    const cRow rows[] = {
        {"ScaleFactor", 31, 1, 110},  {"CanFly", 32, 0, 0},          {"CanGather", 33, 0, 0},
        {"Speed", 34, 10, 0},         {"AnimBaseSpeed", 44, 0, 0},   {"AnimRatio", 45, 1, 0},
        {"Radius", 46, 1, 0},         {"AttackSpeed", 47, 1, 0},     {"AttackWaitMin", 48, 0, 0},
        {"AttackWaitMax", 49, 0, 0},  {"InitialHealth", 51, 100, 0}, {"MeleeDamage", 52, 0, 0},
        {"RangedDamage", 53, 0, 0},   {"SpecialDamage", 54, 0, 0},   {"MeleeDistance", 55, 0, 0},
        {"RangedDistance", 56, 0, 0}, {"AirDistance", 57, 0, 0},     {"RangedRange", 58, 0, 0},
        {"HiveDamage", 59, 1, 0},     {"Reload", 60, 0, 0},          {"WaveAmplitude", 61, 0, 0},
        {"AttackPitch", 67, 1, 0},    {"Save_PlayerID", 68, 0, 120}, {"Save_FollowPathOn", 69, 0, 0},
        {"Save_Returning", 70, 0, 0}, {"Save_Flying", 71, 0, 0},     {"Save_CurrentHealth", 72, 0, 0},
        {"Save_Wait", 73, 0, 0},      {"Save_InternalTimer", 74, 0, 0}, {"Save_WaypointPercent", 76, 0, 0},
        {"Save_FreezeTimer", 77, 0, 0}, {"Save_PoisonTimer", 78, 0, 0}, {"Save_Kills", 79, 0, 0},
        {"Save_HadConflict", 80, 0, 0}, {"Save_BugState", 81, 1, 0},   {"Save_ReloadTimer", 82, 0, 0},
        {"Save_FlyTime", 83, 0, 0},   {"Save_FlyCurrentTime", 84, 0, 0}, {"Save_LinearDamping", 85, 0, 0},
        {"Save_MovingVelocity", 86, 0, 0},
    };
    // No class line is run on this bug, so what the getters return below are the defaults and not
    // values a class has set.
    ceBug* bug = battle.SpawnBug("ant");
    for (const cRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        cProperty* property = bug->FindProperty(row.name);
        // The pointer is used on the next lines, so a missing property has to end the test here.
        // The trace names the row that failed.
        ASSERT_NE(property, nullptr);
        EXPECT_FALSE(property->IsString());
        EXPECT_EQ(property->GetId(), row.id);
        EXPECT_EQ(property->GetPriority(), row.priority);
        EXPECT_EQ(bug->GetProperty(row.name), row.value);
    }
    const char* texts[] = {"Model", "AnimWalk", "AnimIdle", "AnimNormalAttack", "AnimSpecialAttack", "AnimHurt",
                           "AnimSpecialMove", "Material0", "Material1", "WinText", "BaseText", "AttackSfx",
                           "AttackBSfx", "ProjectileSfx"};
    for (int i = 0; i < 14; i++)
    {
        SCOPED_TRACE(texts[i]);
        ASSERT_TRUE(bug->HasStringProperty(texts[i]));
        // The text ids fill two gaps between the numeric ones. Positions 0 to 8 give 35 to 43,
        // between Speed at 34 and AnimBaseSpeed at 44; positions 9 to 13 give 62 to 66, between
        // WaveAmplitude at 61 and AttackPitch at 67. WinText, at position 9, gets 62. Inserting a
        // name in the middle of the list shifts the expected id of those after it.
        const int expectedId = i < 9 ? 35 + i : (i < 12 ? 62 + (i - 9) : 65 + (i - 12));
        EXPECT_EQ(bug->FindProperty(texts[i])->GetId(), expectedId);
        EXPECT_EQ(bug->GetStringProperty(texts[i]), "");
    }
    // Higher priorities are written first: 120 for the side, 110 for the scale, 100 for the model,
    // and then the lines with 0. The save order test below sees this sequence in real text.
    EXPECT_EQ(bug->FindProperty("Model")->GetPriority(), 100);
    // It takes three numbers instead of one, so it has no row in the table. Its id fills the gap
    // between 74 and 76.
    EXPECT_EQ(bug->FindProperty("Save_TargetPosition")->GetId(), 75);
}

// Looks at a bug straight after its spawn, before any class is set, so all that is checked here
// must exist without a class script.
TEST_F(ceBugRecordTest, InitBuildsTheVisualsJoinsTheGroupsAndFeedsTheSharedParticleSystems)
{
    ceBug* bug = battle.SpawnBug("ant");
    EXPECT_EQ(bug->GetTag(), "BUG");
    EXPECT_EQ(bug->GetBugState(), ceBug::bs_spawned);
    EXPECT_FALSE(bug->IsReady());
    EXPECT_NE(bug->IsInGroup("Bugs"), nullptr);
    EXPECT_NE(bug->IsInGroup("PhysicsEntities"), nullptr);
    EXPECT_EQ(bug->GetWorld(), &battle.host);
    ASSERT_NE(bug->GetModel(), nullptr);
    EXPECT_EQ(bug->GetModel()->GetParent(), bug);
    // The model object is there from the start but holds no parts yet, in line with the empty
    // default text of the Model property.
    EXPECT_EQ(bug->GetModel()->GetPartCount(), 0);

    struct cSpriteRow
    {
        const char* what;
        cSprite* sprite;
        const char* material;
        uint32_t color;
        float size;
        float offsetZ;
        bool shown;
    };
    // The ring and glow colours are those of side 0; the side test below starts from the same two
    // values and sees them change. The shown column is compared with FollowsTransform, and only
    // the shadow has it set at the start.
    const cSpriteRow sprites[] = {
        {"ring", bug->GetRingSprite(), "SYSTEM/xblended", 0xFF4040FF, 10, -16, false},
        {"glow", bug->GetGlowSprite(), "SYSTEM/xblended", 0xFF8080FF, 21, -16, false},
        {"flash glow", bug->GetFlashGlowSprite(), "SYSTEM/zadditive", 0xFFFFFF80, 1, -3, false},
        {"shadow", bug->GetShadowSprite(), "SYSTEM/blended", 0xC0000000, 20, -1, true},
        {"warning marker", bug->GetWarningMarker(), "SYSTEM/zblended", 0x00FF4020, 500, -2, false},
    };
    for (const cSpriteRow& row : sprites)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.sprite, nullptr);
        // With a std::string on one side the comparison is by characters; two plain character
        // pointers would be compared by address.
        EXPECT_EQ(std::string(row.sprite->GetSubsetMaterialName(0).GetText()), row.material);
        EXPECT_EQ(row.sprite->GetColor(), row.color);
        EXPECT_EQ(row.sprite->GetWidth(), row.size);
        EXPECT_EQ(row.sprite->GetHeight(), row.size);
        EXPECT_EQ(row.sprite->GetLocalMatrix().GetRow(3).z, row.offsetZ);
        EXPECT_EQ(row.sprite->FollowsTransform(), row.shown);
    }
    for (cText* text : {bug->GetFloatingText(), bug->GetWarningText()})
    {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetParent(), bug);
        EXPECT_TRUE(text->IsHidden());
        // The bug makes these texts itself when it spawns, so they must stay out of the saved
        // text. The save order test checks the outcome by finding no line that starts with ">".
        EXPECT_FALSE(text->IsSaveable());
    }
    EXPECT_EQ(bug->GetFloatingText()->GetTopColor(), 0u);

    // The emitters feed the world's shared systems; the two smoke feeds start at rate 0.
    EXPECT_EQ(bug->GetHoleSmokeEmitter().GetSystem(0), battle.host.FindParticleHolder("ps_holesmoke"));
    EXPECT_EQ(bug->GetSparkEmitter().GetSystem(0), battle.host.FindParticleHolder("ps_spark"));
    EXPECT_EQ(bug->GetPoisonCloudEmitter().GetSystem(0), battle.host.FindParticleHolder("ps_projectilesmoke"));
    // The poison cloud and the trail feed the same shared system, so the cloud's colour has to sit
    // on its emitter and not on the system.
    EXPECT_EQ(bug->GetPoisonCloudEmitter().GetParticleBaseColor(), 0xFFFF00FFu);
    EXPECT_EQ(bug->GetTrailEmitter().GetSystem(0), battle.host.FindParticleHolder("ps_projectilesmoke"));
    EXPECT_EQ(bug->GetTrailEmitter().GetRate(), 0.0f);
}

TEST_F(ceBugRecordTest, HitFramesTakeUpToFourValuesAndTheMissingOnesBecomeZero)
{
    ceBug* bug = SavedBug("ant");
    EXPECT_EQ(bug->GetAttackHitFrame(0), 0.5f);
    // An untouched second frame is -1, while a frame left out of a line becomes 0. The two cases
    // can be told apart, and the next step relies on it.
    EXPECT_EQ(bug->GetAttackHitFrame(1), -1.0f);

    Run(bug, {"sp AttackHitFrame 0.25 0.75"});
    // A line replaces all four frames, not just those it names. After two values the last two read
    // 0, so nothing of the earlier frames is left.
    const float two[] = {0.25f, 0.75f, 0.0f, 0.0f};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(bug->GetAttackHitFrame(i), two[i]) << i;
    }

    // Six values: the fifth and sixth are not frames, and the property shows four.
    Run(bug, {"sp AttackHitFrame 0.1 0.2 0.3 0.4 0.5 0.6"});
    EXPECT_EQ(bug->GetAttackHitFrame(3), 0.4f);
    cProperty* frames = bug->FindProperty("AttackHitFrame");
    // Brings the property up to date from the bug's own fields, so that the next line reads the
    // value a save would show.
    bug->UpdateProperty(*frames);
    EXPECT_EQ(frames->GetValue(3), 0.4f);
}

TEST_F(ceBugRecordTest, ANumericLineWithoutAValueStoresZero)
{
    ceBug* bug = SavedBug("ant");
    // Each value is other than 0 before its bare line runs: CanFly, Save_Returning and
    // Save_PlayerID are set to 1 first, while Speed and InitialHealth start from defaults of 10
    // and 100. A zero afterwards therefore proves that the bare line stored it.
    Run(bug, {"sp CanFly 1", "sp Save_Returning 1", "sp Speed", "sp CanFly", "sp Save_Returning", "sp InitialHealth",
              "sp Save_PlayerID 1", "sp Save_PlayerID"});
    EXPECT_EQ(bug->GetSpeed(), 0.0f);
    EXPECT_FALSE(bug->CanFly());
    EXPECT_FALSE(bug->IsReturning());
    EXPECT_EQ(bug->GetInitialHealth(), 0.0f);
    EXPECT_EQ(bug->GetSide(), 0);
}

TEST_F(ceBugRecordTest, AClassLoadAfterASaveDoesNotKeepTheOldClassesLaterHitFrames)
{
    // The first class fills all four frames and the second only one, so anything the second load
    // fails to replace shows up in frames 1 to 3.
    battle.WriteData("Scripts/Bugs/wasp.qsc", {"sp AttackHitFrame 0.1 0.2 0.3 0.4"});
    battle.WriteData("Scripts/Bugs/ant.qsc", {"sp AttackHitFrame 0.3"});
    ceBug* bug = battle.SpawnBug("wasp");
    bug->SetBugClass("wasp", false);
    (void)bug->Save("", false);  // the property now shows all four frames
    bug->SetBugClass("ant", false);
    // If the values the save put into the property leaked into the next load, the last three would
    // read 0.2, 0.3 and 0.4 here.
    const float expected[] = {0.3f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(bug->GetAttackHitFrame(i), expected[i]) << i;
    }
}

TEST_F(ceBugRecordTest, SavedTextIsTheClassTheWaypointsTheHostThenTheBodyInPriorityOrder)
{
    ceBug* bug = SavedBug("ant");
    // The first argument is put in front of every line as indentation. The tests that read the
    // text back pass an empty one.
    const std::string saved = bug->Save("\t", false).GetText();
    std::vector<std::string> lines = SplitLines(saved);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "\tSetBugClass ant");
    // An absent waypoint or host is written as the word null, and a space follows each name, the
    // last one included. Comparisons of saved text have to keep that trailing space.
    EXPECT_EQ(lines[1], "\tSave_SetWaypoints null null ");
    EXPECT_EQ(lines[2], "\tSave_RideOn null ");
    // The random state is written as eight hex digits with leading zeros, the same form the reload
    // test feeds in as 89abcdef.
    EXPECT_EQ(lines[3], "\tSave_Random " + std::string(cString::Format("%08x", bug->GetRandomState()).GetText()));
    // The side first, then the scale, then the model: the model loads with the right tint and size.
    EXPECT_EQ(lines[4], "\tsp \"Save_PlayerID\" 0.0000000000");
    EXPECT_EQ(lines[5], "\tsp \"ScaleFactor\" 1.0000000000");
    EXPECT_EQ(lines[6], "\tsp \"Model\" \"\"");
    EXPECT_NE(IndexOfLineStarting(lines, "\tsp \"Save_BugState\" 1.0"), -1) << saved;
    EXPECT_EQ(IndexOfLineStarting(lines, "\t>"), -1) << "the model and texts are not saved: " << saved;
}

// A full round trip: set state through setters and lines, save, remove the bug, run the text on a
// new one, compare field by field and at last compare the whole text.
TEST_F(ceBugRecordTest, AReloadedBugKeepsItsPathItsHostItsSideAndItsState)
{
    ceWayPoint* from = battle.AddWaypoint("WayPointA", {0, 0, 0});
    ceWayPoint* to = battle.AddWaypoint("WayPointB", {0, 100, 0});
    ceBug* host = SavedBug("beetlehero_tick", "beetlehero_tick");
    ceBug* bug = SavedBug("tick", "tick");
    // The side has to be set before the path. SetSide clears the next waypoint and the returning
    // flag, so calling it later would wipe what the following lines set up.
    bug->SetSide(1);
    bug->SetCurrentWaypoint(from);
    bug->SetNextWaypoint(to);
    bug->SetRideHost(host);
    bug->SetReturning(true);
    bug->SetFollowPathOn(true);
    bug->Connect(to, false);
    Run(bug, {"sp Save_CurrentHealth 42.5", "sp Save_BugState 12", "sp Save_Wait 1.25", "sp Save_Kills 3",
              "sp Save_WaypointPercent 0.4", "sp Save_TargetPosition 1 2 -3", "sp Speed 17", "sp AttackHitFrame 0.2 0.6",
              "sp Save_FlyTime 5", "sp Save_LinearDamping 1", "sp Save_MovingVelocity 1.5 -2 0.25"});
    Run(bug, {"Save_Random 89abcdef"});
    const std::string saved = bug->Save("", false).GetText();
    // The old bug leaves before its successor takes the same name. The waypoints and the host
    // stay, because the saved text refers to them by name.
    battle.host.RemoveEntity(bug);

    ceBug* reloaded = battle.SpawnBug("tick");
    battle.interpreter->RunText(saved.c_str(), reloaded);
    EXPECT_EQ(reloaded->GetClassName(), "tick");
    EXPECT_TRUE(reloaded->IsReady());
    EXPECT_EQ(reloaded->GetKind(), ceBug::eBugKind::kTick);
    EXPECT_EQ(reloaded->GetCurrentWaypoint(), from);
    // The side's line comes after the waypoints' and must not drop the next one.
    EXPECT_EQ(reloaded->GetNextWaypoint(), to);
    EXPECT_EQ(reloaded->GetRideHost(), host);
    EXPECT_EQ(reloaded->GetSide(), 1);
    EXPECT_TRUE(reloaded->TravelsReversed());
    EXPECT_TRUE(reloaded->IsReturning());
    EXPECT_TRUE(reloaded->IsFollowPathOn());
    EXPECT_EQ(reloaded->GetCurrentHealth(), 42.5f);
    EXPECT_EQ(reloaded->GetBugState(), ceBug::bs_riding);
    EXPECT_EQ(reloaded->GetWait(), 1.25f);
    EXPECT_EQ(reloaded->GetKills(), 3);
    // Exact equality holds because ten decimals are enough here: 0.4f is written as 0.4000000060,
    // and neighbouring floats at that size lie about 0.00000003 apart, so reading it gives the
    // same float.
    EXPECT_EQ(reloaded->GetWaypointPercent(), 0.4f);
    EXPECT_EQ(reloaded->GetTargetPosition().z, -3.0f);
    EXPECT_EQ(reloaded->GetSpeed(), 17.0f);
    EXPECT_EQ(reloaded->GetAttackHitFrame(1), 0.6f);
    EXPECT_EQ(reloaded->GetAttackHitFrame(2), 0.0f);
    EXPECT_EQ(reloaded->GetFlyTime(), 5.0f);
    // Mended: a continued bug drew other numbers than the saved one.
    EXPECT_EQ(reloaded->GetRandomState(), 0x89abcdefu);
    // Mended: the damping its last steering left and the velocity it shows a shot's lead.
    EXPECT_EQ(reloaded->GetLinearDamping(), 1.0f);
    EXPECT_EQ(reloaded->GetMovingVelocity(), (cVector{1.5f, -2.0f, 0.25f}));
    EXPECT_TRUE(reloaded->IsConnectedTo(to));
    // Reading back is writing the same text again.
    EXPECT_EQ(std::string(reloaded->Save("", false).GetText()), saved);
}

TEST_F(ceBugRecordTest, TheSideRecoloursTheRingAndGlowAndOnlyTheLauncherClearsThePathAhead)
{
    ceWayPoint* ahead = battle.AddWaypoint("WayPointA", {0, 0, 0});
    ceBug* bug = SavedBug("ant");
    ASSERT_NE(bug->GetRingSprite(), nullptr);
    EXPECT_EQ(bug->GetRingSprite()->GetColor(), 0xFF4040FFu);
    EXPECT_EQ(bug->GetGlowSprite()->GetColor(), 0xFF8080FFu);

    bug->SetNextWaypoint(ahead);
    bug->SetReturning(true);
    // The setter changes the side as a launch does: new colours, and the next waypoint and
    // returning flag set just before are dropped.
    bug->SetSide(1);
    EXPECT_EQ(bug->GetRingSprite()->GetColor(), 0xFFFF4040u);
    EXPECT_EQ(bug->GetGlowSprite()->GetColor(), 0xFFFF8080u);
    EXPECT_EQ(bug->GetNextWaypoint(), nullptr);
    EXPECT_FALSE(bug->IsReturning());

    bug->SetNextWaypoint(ahead);
    bug->SetReturning(true);
    // The same change through a saved line recolours the sprites but leaves the path alone. A
    // saved world lists the waypoints before the side, so clearing here would lose the next
    // waypoint on each load.
    Run(bug, {"sp Save_PlayerID 0"});
    EXPECT_EQ(bug->GetSide(), 0);
    EXPECT_FALSE(bug->TravelsReversed());
    EXPECT_EQ(bug->GetRingSprite()->GetColor(), 0xFF4040FFu);
    EXPECT_EQ(bug->GetNextWaypoint(), ahead);
    EXPECT_TRUE(bug->IsReturning());
}

// A class may mean a bug that stands: the speed is kept, and said. A radius of 0 is said by
// nothing: an exploded bug's remains have it, and a saved game holds them so.
TEST_F(ceBugRecordTest, ZeroSpeedIsKeptAndSaidAndZeroRadiusKept)
{
    ceBug* bug = SavedBug("ant");
    log.Clear();
    Run(bug, {"sp Speed 0", "sp Radius 0"});
    // The whole log is compared, so this proves two things at once: the speed is reported once,
    // and the radius of 0 adds no message.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Bug 'ant' has speed 0; it never leaves its gate."}));
    EXPECT_EQ(bug->GetProperty("Speed"), 0.0f);
    EXPECT_EQ(bug->GetRadius(), 0.0f);
    log.Clear();
    Run(bug, {"sp Speed 12", "sp Radius 3"});
    EXPECT_TRUE(log.Lines().empty());
    battle.host.RemoveEntity(bug);
}

TEST_F(ceBugRecordTest, HostileLinesAreContained)
{
    battle.AddWaypoint("WayPointA", {0, 0, 0});
    ceBug* other = SavedBug("wasp", "wasp");
    (void)other;
    struct cCase
    {
        const char* line;
        const char* logged;  // "" for nothing logged
    };
    // Some rows name a thing that exists but is of the wrong kind: wasp is a bug and not a
    // waypoint, WayPointA is no bug. "Save_RideOn ant" makes the bug name itself as its host. The
    // last two rows hold path characters, which matter because a class name becomes part of a
    // script path such as Scripts/Bugs/ant.qsc.
    const cCase cases[] = {
        {"sp Save_BugState 4.9", ""},
        {"sp Save_Kills nan", ""},
        {"sp Save_BugState 1e30", ""},
        {"sp Save_PlayerID 7", ""},
        {"sp Radius -1", "Cannot set radius of bug 'ant'. Radius not a finite size."},
        // Scripts cannot spell a NaN ("nan" reads 0), but an overflowing number reads infinite.
        {"sp Radius 1e39", "Cannot set radius of bug 'ant'. Radius not a finite size."},
        {"sp Speed -25", "Cannot set speed of bug 'ant'. Speed not a finite size."},
        {"sp Speed 1e39", "Cannot set speed of bug 'ant'. Speed not a finite size."},
        {"sp InitialHealth 0", "Bug 'ant' has no health above 0; it dies at the first hit."},
        {"sp InitialHealth -5", "Bug 'ant' has no health above 0; it dies at the first hit."},
        {"Save_SetWaypoints wasp wasp", "Cannot set waypoint 'wasp'. Waypoint not found."},
        {"Save_SetWaypoints WayPointA Nowhere", "Cannot set waypoint 'Nowhere'. Waypoint not found."},
        {"Save_RideOn ant", "Cannot ride on 'ant'. Bug not found."},
        {"Save_RideOn WayPointA", "Cannot ride on 'WayPointA'. Bug not found."},
        {"SetBugClass ../evil", "Cannot use bug class name '../evil'. Name not allowed."},
        {"SetBugClass a:b", "Cannot use bug class name 'a:b'. Name not allowed."},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Each row gets its own bug, removed at the end of the pass, so one line's effect cannot
        // reach the next row.
        ceBug* bug = SavedBug("ant");
        log.Clear();
        Run(bug, {c.line});
        if (*c.logged != 0)
        {
            EXPECT_TRUE(Logged(c.logged));
        }
        EXPECT_EQ(bug->GetClassName(), "ant");
        // Still the default of 1: a refused radius leaves the old value in place instead of
        // storing a corrected one.
        EXPECT_EQ(bug->GetRadius(), 1.0f);
        EXPECT_GE(bug->GetProperty("Speed"), 0.0f);
        EXPECT_EQ(bug->GetRideHost(), nullptr);
        EXPECT_EQ(bug->GetNextWaypoint(), nullptr);
        EXPECT_TRUE(bug->GetSide() == 0 || bug->GetSide() == 1);
        battle.host.RemoveEntity(bug);
    }

    ceBug* bug = SavedBug("ant");
    // Fractions are cut off, not rounded, so 2.99 kills become 2. A side of 7 ends up as 1.
    Run(bug, {"sp Save_BugState 4.9", "sp Save_Kills 2.99", "sp Save_PlayerID 7"});
    EXPECT_EQ(bug->GetBugState(), ceBug::bs_move);
    EXPECT_EQ(bug->GetKills(), 2);
    EXPECT_EQ(bug->GetSide(), 1);
    // Numbers beyond the 32-bit range stop at its nearest end. A plain cast from such a float to
    // an integer would be undefined in C++.
    Run(bug, {"sp Save_BugState 1e30", "sp Save_Kills -1e30"});
    EXPECT_EQ(bug->GetBugState(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(bug->GetKills(), std::numeric_limits<int32_t>::min());
    Run(bug, {"sp Save_BugState nan"});
    EXPECT_EQ(bug->GetBugState(), ceBug::bs_idle);
    // 1e39 is above the largest float, about 3.4e38, and so reads as infinite. One such component
    // is enough to keep the whole velocity at zero; the valid 1 in front of it is not taken over.
    Run(bug, {"sp Save_LinearDamping 1e39", "sp Save_MovingVelocity 1 1e39 0"});
    EXPECT_EQ(bug->GetLinearDamping(), 0.0f);
    EXPECT_EQ(bug->GetMovingVelocity(), cVector{});
    // A null next waypoint is a normal value and not an error, so the current one beside it is
    // still set.
    Run(bug, {"Save_SetWaypoints WayPointA null"});
    EXPECT_NE(bug->GetCurrentWaypoint(), nullptr);
}

TEST_F(ceBugRecordTest, AnEntityAboutToGoIsForgottenEverywhereTheBugHoldsIt)
{
    ceWayPoint* from = battle.AddWaypoint("WayPointA", {0, 0, 0});
    ceWayPoint* to = battle.AddWaypoint("WayPointB", {0, 10, 0});
    ceBug* host = SavedBug("wasphero", "wasphero");
    ceBug* bug = SavedBug("tick", "tick");
    bug->SetCurrentWaypoint(from);
    bug->SetNextWaypoint(to);
    bug->SetRideHost(host);
    // One waypoint and the host go while the other waypoint stays, which shows that only the
    // references to the removed entities are cleared.
    battle.host.RemoveEntity(from);
    battle.host.RemoveEntity(host);
    EXPECT_EQ(bug->GetCurrentWaypoint(), nullptr);
    EXPECT_EQ(bug->GetNextWaypoint(), to);
    EXPECT_EQ(bug->GetRideHost(), nullptr);
    // The first three lines make up exactly 72 characters with their CR LF pairs: 18 for the
    // class, 35 for the waypoints and 19 for the host. A longer class or waypoint name in this
    // test means changing that number as well.
    EXPECT_EQ(std::string(bug->Save("", false).GetText()).substr(0, 72),
              "SetBugClass tick\r\nSave_SetWaypoints null WayPointB \r\nSave_RideOn null \r\n");
}
}  // namespace
