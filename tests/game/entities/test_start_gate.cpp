// Waypoints and start gates: the properties and groups, the gate's launch glow and burning
// smoke timed with the frame's real time through the world's fixed-step rule, the effects'
// aim along the first link, and the side swap of reversed levels.
#include <gtest/gtest.h>

#include "engine/graphics/cParticle.h"
#include "engine/graphics/cpsDynamic.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceWayPoint.h"
#include "tests/game/entities/EntityTestSupport.h"
#include "tests/support/cFixedStepDriver.h"

namespace
{
// Follows a gate from its links to its effects: Launch and SetBurning start two timers, aim the
// glow and smoke emitters along the first link, and each frame lowers the timers and derives the
// emission rates from them. Most timing tests go through the fixed-step driver, because the timers
// must count a frame's real time and not its steps. The fixture links the gate to a waypoint 100
// units along +x, without which neither effect would start. The side swap is tested apart from
// this, through script lines and the level flags of the shared context.
int CountAlive(const cParticleSystem& system)
{
    int alive = 0;
    for (const cParticle& particle : system.GetParticles())
    {
        alive += particle.alive ? 1 : 0;
    }
    return alive;
}

class cGateTest : public cEntityTest
{
protected:
    cGateTest()
    {
        gate.SetName("start_a");
        gate.SetPositionXYZ(0.0f, 0.0f, 0.0f);
        next.SetName("wp_1");
        next.SetPositionXYZ(100.0f, 0.0f, 0.0f);
        // Makes the aim exactly (1, 0, 0), so the expected emitter vectors can be read straight
        // from the speeds.
        gate.Connect(&next, false);
    }

    ceWayPoint next;
    // Declared after the waypoint it links to, so the gate is destroyed first.
    ceStart gate;
    cFixedStepDriver driver;
};

TEST_F(cGateTest, WaypointsAndGatesJoinTheirGroupsOnlyInInit)
{
    ceWayPoint point;
    EXPECT_EQ(point.GetTag(), "WAYPOINT");
    EXPECT_EQ(gate.GetTag(), "START");
    EXPECT_FALSE(InGroup(point, "WayPoints"));
    EXPECT_FALSE(InGroup(gate, "Starts"));
    point.Init();
    gate.Init();
    EXPECT_TRUE(InGroup(point, "Nulls"));
    EXPECT_TRUE(InGroup(point, "WayPoints"));
    EXPECT_FALSE(InGroup(point, "Starts"));
    for (const char* group : {"Starts", "Nulls", "WayPoints"})
    {
        EXPECT_TRUE(InGroup(gate, group)) << group;
    }
    cBody* spawned = gate.Spawn("start_b");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetTag(), "START");
    EXPECT_EQ(spawned->GetName(), "start_b");
    // A spawned gate has its name but no groups until its own Init runs.
    EXPECT_EQ(spawned->GetGroups().GetCount(), 0);
    delete spawned;
}

TEST_F(cGateTest, PropertiesAreStoredAsFlagsAndTruncatedIntegers)
{
    // Any non-zero value counts as true and reads back as 1, not as the 0.5 written.
    gate.SetProperty("Water", 0.5f);
    EXPECT_TRUE(gate.IsWater());
    EXPECT_EQ(gate.GetProperty("Water"), 1.0f);
    gate.SetProperty("Water", 0.0f);
    EXPECT_FALSE(gate.IsWater());
    gate.SetProperty("Index", 2.9f);
    EXPECT_EQ(gate.GetIndex(), 2);
    EXPECT_EQ(gate.GetProperty("Index"), 2.0f);
    gate.SetProperty("SideID", 0.9f);
    // Truncated, not rounded: 0.9 becomes side 0, just as 2.9 became index 2.
    EXPECT_EQ(gate.GetSideID(), 0);
    // Out of range is kept: the world refuses it.
    gate.SetProperty("SideID", 7.0f);
    EXPECT_EQ(gate.GetSideID(), 7);
    EXPECT_EQ(gate.FindProperty("Water")->GetId(), 23);
    EXPECT_EQ(gate.FindProperty("SideID")->GetId(), 24);
    EXPECT_EQ(gate.FindProperty("Index")->GetId(), 25);
}

// One write of SideID: the level flags it happens under, the value written and the side expected
// afterwards.
struct cSideCase
{
    const char* what;
    bool level;
    bool reversed;
    bool savedGame;
    float written;
    int32_t stored;
};

TEST_F(cGateTest, AReversedLevelSwapsTheSidesUnlessItIsASavedGame)
{
    // Truncation comes before the swap: 0.9 becomes 0 and is then stored as 1. The swap turns 0
    // into 1 and anything else into 0, so 3 gives 0. In the last row the reversed flag is set, but
    // without a level it has no effect.
    const cSideCase cases[] = {
        {"reversed, 0", true, true, false, 0.0f, 1},
        {"reversed, 1", true, true, false, 1.0f, 0},
        {"reversed, 0.9", true, true, false, 0.9f, 1},
        {"reversed, other sides become 0", true, true, false, 3.0f, 0},
        {"reversed saved game, 0", true, true, true, 0.0f, 0},
        {"reversed saved game, 1", true, true, true, 1.0f, 1},
        {"plain level", true, false, false, 1.0f, 1},
        {"no level", false, true, false, 1.0f, 1},
    };
    cModule level;
    for (const cSideCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        context.level = testCase.level ? &level : nullptr;
        context.levelReversed = testCase.reversed;
        context.levelSavedGame = testCase.savedGame;
        // Written as a script line, the way a level file sets it, so the value passes through text
        // first.
        gate.Execute(cString("sp \"SideID\" ") + cString::FromFloat(testCase.written));
        EXPECT_EQ(gate.GetSideID(), testCase.stored);
    }
    // The level is a local of this test, so the longer-lived context must not keep its address.
    context.level = nullptr;
}

TEST_F(cGateTest, ALaunchGlowsAndWaitsForTwoSeconds)
{
    gate.Launch();
    EXPECT_TRUE(gate.IsWaiting());
    EXPECT_EQ(gate.GetGlowEmitter().GetRate(), 50.0f);
    // The glow starts at 0.7 of the gate and 0.3 of its link, aimed along the link.
    ExpectNear(gate.GetGlowEmitter().GetEmitPosition(), {30.0f, 0.0f, 0.0f});
    // 30 along the link's unit direction plus a fixed -8 on z; the distance to the waypoint plays
    // no part.
    ExpectNear(gate.GetGlowEmitter().GetEmitVelocity(), {30.0f, 0.0f, -8.0f});
    EXPECT_EQ(gate.GetGlowEmitter().GetPositionSpread(), 10.0f);
    EXPECT_EQ(gate.GetGlowEmitter().GetVelocitySpread(), 25.0f);

    // A frame of no length leaves the starting rate of 50 rather than working it out from the
    // timer, which would give 100.
    driver.Frame(gate, 0.0f);
    EXPECT_EQ(gate.GetGlowEmitter().GetRate(), 50.0f);
    driver.Frame(gate, 0.01f);
    // The rate is 50 times the seconds left: 2 - 0.01 = 1.99, which gives 99.5. With one second
    // left it is back at 50.
    EXPECT_NEAR(gate.GetGlowEmitter().GetRate(), 99.5f, 1e-3f);
    driver.Run(gate, 0.99f);
    EXPECT_NEAR(gate.GetGlowEmitter().GetRate(), 50.0f, 0.05f);
    EXPECT_TRUE(gate.IsWaiting());
    // Runs 0.01 past the end; the wait must stop at exactly 0 and not go negative.
    driver.Run(gate, 1.01f);
    EXPECT_FALSE(gate.IsWaiting());
    EXPECT_EQ(gate.GetGlowEmitter().GetRate(), 0.0f);
    EXPECT_EQ(gate.GetLaunchWait(), 0.0f);
}

TEST_F(cGateTest, TheTimersCountTheFrameOnceHoweverManyStepsItHas)
{
    gate.Launch();
    gate.SetBurning();
    driver.Frame(gate, 0.05f);
    // One frame of 0.05 takes 0.05 from each timer, 2 to 1.95 and 10 to 9.95, however many steps
    // the driver splits it into.
    EXPECT_NEAR(gate.GetLaunchWait(), 1.95f, 1e-5f);
    EXPECT_NEAR(gate.GetBurningTime(), 9.95f, 1e-5f);
    // A paused frame counts nothing; a stalled frame still counts its real time.
    driver.Frame(gate, 0.05f, true);
    EXPECT_NEAR(gate.GetLaunchWait(), 1.95f, 1e-5f);
    driver.Frame(gate, 0.5f);
    EXPECT_NEAR(gate.GetLaunchWait(), 1.45f, 1e-5f);
}

// Mended: a gate's glow, smoke and hit count were lost in a saved game, so a burning gate took
// the player's launches again at once after a continue.
TEST_F(cGateTest, ASavedGateGoesOnWaitingAndBurningAndAnIdleOneWritesNothingMore)
{
    const std::string idle = gate.Save("", false).GetText();
    EXPECT_EQ(idle.find("Save_Gate"), std::string::npos);

    gate.Launch();
    gate.SetBurning();
    gate.AddHit();
    // Runs the timers to uneven values, so that a copy which merely restarted them would not
    // match.
    driver.Frame(gate, 0.37f);
    const std::string text = gate.Save("", false).GetText();
    ASSERT_NE(text.find("Save_Gate"), std::string::npos);

    ceStart copy;
    copy.SetName("start_a");
    // The link is made before the text is replayed, as the smoke velocity compared below is aimed
    // along it.
    copy.Connect(&next, false);
    for (size_t start = 0; start < text.size();)
    {
        // Replays the save one line at a time. The last line has to end in a line break too: end +
        // 2 is then the text's size and the loop stops.
        const size_t end = text.find("\r\n", start);
        copy.Execute(text.substr(start, end - start).c_str());
        start = end + 2;
    }
    // Exact equality on purpose: the saved text must carry the timer without losing a digit.
    EXPECT_EQ(copy.GetLaunchWait(), gate.GetLaunchWait());
    EXPECT_EQ(copy.GetBurningTime(), gate.GetBurningTime());
    EXPECT_EQ(copy.GetHitCount(), 1);
    EXPECT_TRUE(copy.IsBurning());
    ExpectNear(copy.GetSmokeEmitter().GetEmitVelocity(), gate.GetSmokeEmitter().GetEmitVelocity());
    // Rates are worked out during a frame, so both gates run the same one before their rates are
    // compared.
    driver.Frame(gate, 0.01f);
    driver.Frame(copy, 0.01f);
    EXPECT_EQ(copy.GetGlowEmitter().GetRate(), gate.GetGlowEmitter().GetRate());
    EXPECT_EQ(copy.GetSmokeEmitter().GetRate(), gate.GetSmokeEmitter().GetRate());
}

TEST_F(cGateTest, BurningSmokesForTenSecondsAndTheHitCountLastsWhileItBurns)
{
    cpsDynamic smoke;
    smoke.SetCapacity(400);
    gate.GetSmokeEmitter().AddSystem(&smoke);

    gate.SetBurning();
    gate.AddHit();
    EXPECT_TRUE(gate.IsBurning());
    // SetBurning emits 100 particles at once, before any frame has run.
    EXPECT_EQ(CountAlive(smoke), 100);
    ExpectNear(gate.GetSmokeEmitter().GetEmitVelocity(), {35.0f, 0.0f, -4.0f});
    EXPECT_EQ(gate.GetSmokeEmitter().GetVelocitySpread(), 5.0f);
    for (int hit = 2; hit <= 3; hit++)
    {
        driver.Run(gate, 4.0f);
        EXPECT_TRUE(gate.IsBurning());
        // Sets the timer back to ten seconds while four have gone, so the gate never goes out
        // between hits and the count keeps adding up.
        gate.SetBurning();
        gate.AddHit();
    }
    EXPECT_EQ(gate.GetHitCount(), 3);
    driver.Run(gate, 4.0f);
    // Six seconds are left. Ten per second left would be 60, but the rate is held at 50; with
    // three seconds left it falls to 30.
    EXPECT_EQ(gate.GetSmokeEmitter().GetRate(), 50.0f);
    driver.Run(gate, 3.0f);
    EXPECT_NEAR(gate.GetSmokeEmitter().GetRate(), 30.0f, 0.1f);
    EXPECT_EQ(gate.GetHitCount(), 3);
    // Passes the last three seconds, and the hit count is cleared together with the fire.
    driver.Run(gate, 3.1f);
    EXPECT_FALSE(gate.IsBurning());
    EXPECT_EQ(gate.GetHitCount(), 0);
    EXPECT_EQ(gate.GetSmokeEmitter().GetRate(), 0.0f);
    // The smoke system is a local while the gate belongs to the fixture and outlives it, so the
    // emitter must let go of it here.
    gate.GetSmokeEmitter().ClearSystems();
}

TEST_F(cGateTest, AGateWithoutLinksNeverWaitsNorBurnsAndAnIncomingLinkAims)
{
    ceStart lone;
    // With no link there is nothing to aim along, so both calls leave the timers at rest.
    lone.Launch();
    lone.SetBurning();
    EXPECT_FALSE(lone.IsWaiting());
    EXPECT_FALSE(lone.IsBurning());
    EXPECT_EQ(lone.GetGlowEmitter().GetRate(), 0.0f);

    // Only an incoming link: it is the first link.
    ceWayPoint before;
    before.SetName("wp_0");
    before.SetPositionXYZ(0.0f, -50.0f, 0.0f);
    before.Connect(&lone, false);
    lone.Launch();
    EXPECT_TRUE(lone.IsWaiting());
    // 0.3 of the way from the gate at the origin to the waypoint at y = -50 is y = -15.
    ExpectNear(lone.GetGlowEmitter().GetEmitPosition(), {0.0f, -15.0f, 0.0f});
    ExpectNear(lone.GetGlowEmitter().GetEmitVelocity(), {0.0f, -30.0f, -8.0f});

    // A link at the gate's own place: the direction stays zero, nothing is NaN.
    ceStart stacked;
    ceWayPoint same;
    stacked.Connect(&same, false);
    stacked.SetBurning();
    ExpectNear(stacked.GetSmokeEmitter().GetEmitVelocity(), {0.0f, 0.0f, -4.0f});
}
}  // namespace
