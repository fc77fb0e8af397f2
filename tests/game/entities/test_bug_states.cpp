// The bug's behaviour states, driven through the battle fixture's frames: leaving the spawn,
// a flyer's new destination, free flight and its arrival, the rescue guards, dying in the air
// and on the ground, and sinking away.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cSprite.h"
#include "source/base/cRandom.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{
// Puts single bugs by hand into a state, place and wait, runs one or more battle frames and checks
// the state, steering target, position and animation that come out. The bugs come from the
// fixture's MakeBug and Place, or from MakeFlyer when a test needs one already in the air. The
// cases of one test share a battle, so a case's bug has to be gone before the next case starts,
// either through RemoveEntity or through its own death. Height runs along negative z: the ground
// is at 0, a flyer at z -60 is 60 above it, and falling or sinking raises z.
class ceBugStatesTest : public cBugBehaviourTest
{
protected:
    // A flyer in free flight at (0, 0, -60).
    ceBug* MakeFlyer(std::initializer_list<std::string> lines = {"sp CanFly 1", "sp Speed 20", "sp Radius 2"})
    {
        // The CanFly line gives only the ability. Flight is switched on and path following off by
        // hand, and a landing turns both flags round again.
        ceBug* bug = MakeBug("wasp", 0, lines);
        bug->SetFlying(true);
        bug->SetFollowPathOn(false);
        bug->SetPosition(cVector{0.0f, 0.0f, -60.0f});
        return bug;
    }
};

TEST_F(ceBugStatesTest, ASpawnedBugStandsFacingAheadUntilItsWaitRunsOutThenMoves)
{
    struct cCase
    {
        float wait;
        int framesInState1;
    };
    // With no wait the very first frame already moves on. With 0.5 the bug is still standing after
    // three frames, and the fourth uses up the rest.
    const cCase cases[] = {{0.0f, 0}, {0.5f, 3}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.wait);
        ceBug* bug = MakeBug("ant", 0);
        bug->SetDirection(cVector{1.0f, 0.0f, 0.0f});
        bug->SetWait(c.wait);
        bug->SetActiveMode(1);
        for (int i = 0; i < c.framesInState1; i++)
        {
            battle.Frame(kEighth);
            EXPECT_EQ(bug->GetBugState(), ceBug::bs_spawned);
            EXPECT_EQ(bug->GetActiveMode(), ceActive::kModeSteered);
            // The steering target keeps the direction set before the wait, so the bug does not
            // turn while it stands.
            EXPECT_EQ(bug->GetTargetDirection(), (cVector{1.0f, 0.0f, 0.0f}));
        }
        battle.Frame(kEighth);
        EXPECT_EQ(bug->GetBugState(), ceBug::bs_move);
        // The spawn never sets a speed.
        EXPECT_EQ(bug->GetTargetSpeed(), 0.0f);
        battle.host.RemoveEntity(bug);
    }
}

// The wait is what holds a hovering flyer: while some is left it keeps its state at target speed
// 0, and once it is 0 the next frame draws a destination and switches to bs_move.
TEST_F(ceBugStatesTest, AHoveringFlyerPicksAnotherDestinationInTheMiddleOfTheFieldWhenItsWaitEnds)
{
    ceBug* bug = MakeFlyer();
    bug->SetBugState(ceBug::bs_decide);
    bug->SetWait(0.5f);
    battle.Frame(kEighth);
    EXPECT_EQ(bug->GetBugState(), ceBug::bs_decide);
    EXPECT_EQ(bug->GetActiveMode(), ceActive::kModeFree);
    EXPECT_EQ(bug->GetTargetSpeed(), 0.0f);

    // The generator was seeded with the tick count at the class load; y is drawn before x.
    cRandom expected;
    expected.state = cBattleCore::kTickCount;
    const cFakeBattleHost& host = battle.host;
    const float y = host.offset.y + expected.Range(-0.3f * host.height, 0.3f * host.height);
    const float x = host.offset.x + expected.Range(-0.2f * host.width, 0.15f * host.width);
    bug->SetWait(0.0f);
    battle.Frame(kStep);
    EXPECT_EQ(bug->GetBugState(), ceBug::bs_move);
    // The height is not drawn: every destination lies at the battle's flyHeight, negated because
    // up is negative z.
    EXPECT_EQ(bug->GetTargetPosition(), (cVector{x, y, -host.flyHeight}));

    // The replayed draw proves one point exactly; these 200 prove that the bounds hold for others
    // too. The x range is lopsided, from -0.2 to +0.15 of the width, so its two limits must not be
    // swapped.
    for (int i = 0; i < 200; i++)
    {
        // Each pick leaves the bug in bs_move, so state and wait are set back to force another
        // draw.
        bug->SetBugState(ceBug::bs_decide);
        bug->SetWait(0.0f);
        battle.Frame(kStep);
        const cVector target = bug->GetTargetPosition();
        ASSERT_GE(target.x, host.offset.x - 0.2f * host.width);
        ASSERT_LE(target.x, host.offset.x + 0.15f * host.width);
        ASSERT_GE(target.y, host.offset.y - 0.3f * host.height);
        ASSERT_LE(target.y, host.offset.y + 0.3f * host.height);
    }
}

// One frame from the same starting point (0, 0, -60) decides each case, so the distance to the
// destination and the returning flag alone choose between pausing, flying on and landing.
TEST_F(ceBugStatesTest, FreeFlightHeadsForItsDestinationAndPausesOrLandsOnArrival)
{
    struct cCase
    {
        const char* what;
        bool returning;
        cVector destination;
        cVector waypoint;  // the current waypoint of a returning bug
        int32_t state;
        bool landed;
        float speedFactor;  // of Speed; -1: not checked
        float z;            // after the frame
    };
    // Worked for the second case: the offset is 20 on each axis, so the speed is 20 x (34.64 / 50
    // + 0.2) = 17.86, and the height gains 0.8 x 20 x 0.01 = 0.16, from -60 to -59.84. In the
    // third the same formula would give a factor above 2, but the speed stops at 20, a factor of
    // 1.
    const cCase cases[] = {
        {"arrived", false, {1, 0, -60}, {}, ceBug::bs_decide, false, -1.0f, -60.0f},
        // 34.64 units away: Speed x (distance / 50 + 0.2), and its height follows at 0.8 x dz a second.
        {"on its way", false, {20, 20, -40}, {}, ceBug::bs_move, false, 34.641016f / 50.0f + 0.2f, -59.84f},
        // A bug flying home makes its waypoint the destination and keeps its height while far.
        {"far from home", true, {}, {100, 0, 0}, ceBug::bs_move, false, 1.0f, -60.0f},
        {"home", true, {}, {1, 0, -60}, ceBug::bs_move, true, -1.0f, -60.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ceBug* bug = MakeFlyer();
        bug->SetBugState(ceBug::bs_move);
        bug->SetReturning(c.returning);
        bug->SetTargetPosition(c.destination);
        // No destination of its own is set for a returning bug: the zero vector it starts with
        // must be replaced by the waypoint's position during the frame.
        if (c.returning)
        {
            bug->SetCurrentWaypoint(battle.AddWaypoint("home", c.waypoint));
        }
        battle.Frame(kStep);
        EXPECT_EQ(bug->GetBugState(), c.state);
        EXPECT_EQ(bug->IsFollowPathOn(), c.landed);
        // Landing flips both flags in the same frame. The height is still -60 then, so the bug has
        // not come down yet.
        EXPECT_EQ(bug->IsFlying(), !c.landed);
        EXPECT_NEAR(bug->GetPosition().z, c.z, 1e-3f);
        if (c.speedFactor >= 0.0f)
        {
            EXPECT_NEAR(bug->GetTargetSpeed(), 20.0f * c.speedFactor, 1e-3f);
            // The heading is level and of unit length even when the destination is higher or
            // lower, because the height is changed apart from the steering.
            cVector heading = bug->GetTargetDirection();
            EXPECT_EQ(heading.z, 0.0f);
            EXPECT_NEAR(heading.Length(), 1.0f, 1e-5f);
        }
        if (c.returning)
        {
            EXPECT_EQ(bug->GetTargetPosition(), c.waypoint);
        }
        // The pause is drawn at random, so only its range can be checked.
        if (c.state == ceBug::bs_decide)
        {
            EXPECT_GE(bug->GetWait(), 0.2f);
            EXPECT_LE(bug->GetWait(), 2.0f);
        }
        battle.host.RemoveEntity(bug);
    }
}

// A flyer with a melee chases and fights an enemy flyer in its air reach, but flies on past a
// walker there, which its melee could never strike.
TEST_F(ceBugStatesTest, AFlyerChasesOnlyAnEnemyItsMeleeCanStrike)
{
    struct cCase
    {
        const char* what;
        bool enemyFlies;
        int32_t state;
        bool chases;
    };
    // The enemy stands 6 units to the side in both cases. The flying one shares the flyer's
    // height, while the walker is 10 lower, at z -50, and must be ignored although AirDistance is
    // 85.
    const cCase cases[] = {
        {"a flyer in reach", true, ceBug::bs_melee, true},
        {"a walker below it", false, ceBug::bs_move, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ceBug* flyer = MakeFlyer({"sp CanFly 1", "sp Speed 20", "sp Radius 2", "sp MeleeDamage 5",
                                  "sp MeleeDistance 5", "sp AirDistance 85"});
        flyer->SetBugState(ceBug::bs_move);
        // The destination is 300 units off, so the flyer cannot arrive within the frame, and a
        // target y other than 300 can only come from the chase.
        flyer->SetTargetPosition(cVector{0.0f, 300.0f, -60.0f});
        ceBug* enemy = Place("ant", 1, cVector{0.0f, 6.0f, c.enemyFlies ? -60.0f : -50.0f},
                             {c.enemyFlies ? "sp CanFly 1" : "sp CanFly 0", "sp Radius 2"});
        battle.Frame(kStep);
        EXPECT_EQ(flyer->GetBugState(), c.state);
        EXPECT_EQ(flyer->GetTargetPosition().y, c.chases ? enemy->GetPosition().y : 300.0f);
        // Both bugs must go, or the next case's flyer could pick the enemy left over from this
        // one.
        battle.host.RemoveEntity(flyer);
        battle.host.RemoveEntity(enemy);
    }
}

// No other bug is near in these cases, so they show only the staying put. A bug holds its place
// when three things meet: a rescue level, side 1 and no ability to fly.
TEST_F(ceBugStatesTest, EnemyWalkersInARescueLevelStayPutUntilSomethingComesNear)
{
    struct cCase
    {
        const char* what;
        const char* levelType;
        int32_t side;
        bool canFly;
        int32_t state;
        int32_t stateThen;
    };
    // The second guard starts out moving and must fall back to bs_decide. The last three rows each
    // break one of the conditions, and those bugs walk off. The flyer on foot is never set flying,
    // so it is the ability that counts and not the present flight.
    const cCase cases[] = {
        {"guard waits", "rescue", 1, false, ceBug::bs_decide, ceBug::bs_decide},
        {"guard stops", "rescue", 1, false, ceBug::bs_move, ceBug::bs_decide},
        {"player's bug", "rescue", 0, false, ceBug::bs_decide, ceBug::bs_move},
        {"a flyer on foot", "rescue", 1, true, ceBug::bs_decide, ceBug::bs_move},
        {"other levels", "battle", 1, false, ceBug::bs_decide, ceBug::bs_move},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        battle.context.levelType = c.levelType;
        ceBug* bug = MakeBug("ant", c.side, {c.canFly ? "sp CanFly 1" : "sp CanFly 0"});
        bug->SetBugState(c.state);
        for (int i = 0; i < 5; i++)
        {
            battle.Frame(kEighth);
        }
        EXPECT_EQ(bug->GetBugState(), c.stateThen);
        battle.host.RemoveEntity(bug);
    }
}

// The two deaths end on different signals: the flyer's on its height, the walker's on its
// animation. They also differ in movement mode, smoke rate and the wait they leave for the
// sinking.
TEST_F(ceBugStatesTest, ADyingFlyerFallsToTheGroundAndAWalkerPlaysItsDeathOnceBeforeDying)
{
    // The flyer: nothing but the fall's pull moves it; it dies once lower than 5 above the ground.
    ceBug* flyer = MakeFlyer({"sp CanFly 1"});
    flyer->SetBugState(ceBug::bs_dying);
    flyer->SetCurrentHealth(0.0f);
    flyer->SetPosition(cVector{0.0f, 0.0f, -40.0f});
    // The state step looks at where the frame found the bug.
    float earlierZ = -40.0f;
    float lastZ = -40.0f;
    int frames = 0;
    // The frame limit ends the loop if the flyer never reaches the ground; the state check after
    // it then fails instead of the test hanging.
    while (flyer->GetBugState() == ceBug::bs_dying && frames < 1000)
    {
        // After the loop lastZ is the height the final frame started from, and earlierZ the height
        // the frame before it started from.
        earlierZ = lastZ;
        lastZ = flyer->GetPosition().z;
        battle.Frame(kStep);
        frames++;
        if (flyer->GetBugState() == ceBug::bs_dying)
        {
            ASSERT_EQ(flyer->GetActiveMode(), ceActive::kModeFree);
            ASSERT_EQ(flyer->GetRingTimer(), 5.0f);
            ASSERT_EQ(flyer->GetHoleSmokeEmitter().GetRate(), 10.0f);
        }
    }
    EXPECT_EQ(flyer->GetBugState(), ceBug::bs_dead);
    // Together these two pin the switch to a single frame: the frame before the last still found
    // the bug at -5 or higher up, the last one found it below that.
    EXPECT_LE(earlierZ, -5.0f);
    EXPECT_GT(lastZ, -5.0f);
    // More than 50 frames of 0.01 s for a drop of 35 units rules out a flyer that is simply put on
    // the ground.
    EXPECT_GT(frames, 50);
    // The flyer gets 0.1 where the walker gets 2, and the sinking lasts as long as this wait.
    EXPECT_FLOAT_EQ(flyer->GetWait(), 0.1f);

    // The walker: its 0.4 s death animation at speed 1.5 ends in the sixth frame of 0.05 s; the
    // seventh frame's state step sees the loop.
    ceBug* walker = MakeBug("ant", 0, {"sp Model bugbody", "sp AnimHurt bugdeath"});
    walker->SetBugState(ceBug::bs_dying);
    walker->SetCurrentHealth(0.0f);
    // Five frames play 5 x 0.05 x 1.5 = 0.375 s of the animation, short of its 0.4 s; the sixth
    // brings it to 0.45 s. The state step of that frame has already run by then, so the bug is
    // still dying.
    Frames(6, 0.05f);
    EXPECT_EQ(walker->GetBugState(), ceBug::bs_dying);
    EXPECT_EQ(walker->GetModel()->GetAnimation(), ceBug::kSlotHurt);
    EXPECT_EQ(walker->GetActiveMode(), ceActive::kModeSteered);
    EXPECT_EQ(walker->GetHoleSmokeEmitter().GetRate(), 3.0f);
    battle.Frame(0.05f);
    EXPECT_EQ(walker->GetBugState(), ceBug::bs_dead);
    EXPECT_EQ(walker->GetWait(), 2.0f);
    EXPECT_EQ(walker->GetCurrentHealth(), 0.0f);
}

// Health is looked at when the death is over, not when it starts, so a bug healed in the meantime
// goes back to bs_decide with its health untouched.
TEST_F(ceBugStatesTest, ADyingBugWhoseHealthCameBackPausesInsteadOfDying)
{
    // Equal limits take the chance out of the pause: a draw between 1 and 1 is 1, and the wait
    // comes out as 1.1.
    ceBug* bug = MakeBug("ant", 0, {"sp AttackWaitMin 1", "sp AttackWaitMax 1"});
    bug->SetBugState(ceBug::bs_dying);
    bug->SetCurrentHealth(5.0f);
    // Without a death animation the walker's animation counts as over at once.
    battle.Frame(kStep);
    EXPECT_EQ(bug->GetBugState(), ceBug::bs_decide);
    EXPECT_FLOAT_EQ(bug->GetWait(), 1.1f);
    EXPECT_EQ(bug->GetCurrentHealth(), 5.0f);
}

TEST_F(ceBugStatesTest, ADeadBugSinksTenUnitsASecondUntilItsWaitEndsAndIsGoneTheFrameAfter)
{
    struct cCase
    {
        bool flying;
        float sink;  // 10 x Wait, short of the frame that ends it
    };
    // A walker's wait after death is 2 s and a flyer's 0.1 s, which gives 10 x 2 = 20 and 10 x 0.1
    // = 1 unit.
    const cCase cases[] = {{false, 20.0f}, {true, 1.0f}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.flying ? "flyer" : "walker");
        ceBug* bug = c.flying ? MakeFlyer({"sp CanFly 1"}) : MakeBug("ant", 0);
        // The name is copied while the bug exists, so the final check can ask the battle for it
        // without touching the bug's pointer.
        const std::string name = bug->GetName().GetText();
        bug->SetBugState(ceBug::bs_dying);
        bug->Die(false);
        const float startZ = bug->GetPosition().z;
        const float glowZ = bug->GetFlashGlowSprite()->GetLocalMatrix().At(3, 2);
        int frames = 0;
        while (!bug->IsDead() && frames < 1000)
        {
            battle.Frame(kStep);
            frames++;
            // This holds for the frame that marks the bug dead as well: marking and removing are
            // two separate frames.
            ASSERT_TRUE(Exists(name.c_str()));
        }
        ASSERT_TRUE(bug->IsDead());
        const float sunk = bug->GetPosition().z - startZ;
        // One frame sinks 10 x 0.01 = 0.1 units, so the tolerance allows for one frame more or
        // less.
        EXPECT_NEAR(sunk, c.sink, 0.15f);
        // The flash glow stays where it was.
        EXPECT_NEAR(bug->GetFlashGlowSprite()->GetLocalMatrix().At(3, 2), glowZ - sunk, 1e-3f);
        EXPECT_EQ(bug->GetTargetSpeed(), 0.0f);
        battle.Frame(kStep);
        EXPECT_FALSE(Exists(name.c_str()));
    }
}

TEST_F(ceBugStatesTest, ATickTurnsBackTowardsTheWaypointBehindIt)
{
    ceWayPoint* first = battle.AddWaypoint("first", {0, 0, 0});
    ceWayPoint* middle = battle.AddWaypoint("middle", {0, 50, 0});
    ceWayPoint* last = battle.AddWaypoint("last", {0, 100, 0});
    // In this chain a bug on its way out would go from middle to last, and one going home goes to
    // first.
    cBattleCore::Chain({first, middle, last});
    // The turn must come from either state, whether the tick is pausing or already walking.
    for (int32_t state : {ceBug::bs_decide, ceBug::bs_move})
    {
        SCOPED_TRACE(state);
        ceBug* tick = MakeBug("tick", 0);
        tick->SetBugState(state);
        tick->SetCurrentWaypoint(middle);
        // It stands at its waypoint: the walk then heads for the one behind, 50 units off.
        tick->SetPosition(middle->GetPosition());
        battle.Frame(kStep);
        EXPECT_TRUE(tick->IsReturning());
        // Going home a side-0 bug walks the incoming links.
        EXPECT_EQ(tick->GetNextWaypoint(), first);
        battle.host.RemoveEntity(tick);
    }
}

// Swimming needs water at both ends of the stretch; one dry waypoint, in front or behind, is
// enough for the walk.
TEST_F(ceBugStatesTest, AMovingBugSwimsBetweenTwoWaterWaypointsAndWalksElsewhere)
{
    struct cCase
    {
        bool fromWater;
        bool toWater;
        int slot;
    };
    const cCase cases[] = {{true, true, ceBug::kSlotSpecialMove}, {true, false, ceBug::kSlotWalk},
                           {false, true, ceBug::kSlotWalk}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fromWater) + std::to_string(c.toWater));
        // Both slots play the same animation, so the slot number is the only thing that tells
        // swimming from walking.
        ceBug* bug = MakeBug("ant", 0,
                             {"sp Model bugbody", "sp AnimWalk bugdeath", "sp AnimSpecialMove bugdeath",
                              "sp AnimRatio 2", "sp AnimBaseSpeed 0.5"});
        bug->SetBugState(ceBug::bs_move);
        bug->SetCurrentWaypoint(battle.AddWaypoint("from", {0, 0, 0}, c.fromWater));
        bug->SetNextWaypoint(battle.AddWaypoint("to", {0, 100, 0}, c.toWater));
        // The pace is taken from the velocity, so it is set by hand: a length of 3 gives 3 x 2 +
        // 0.5 = 6.5.
        bug->SetVelocity(cVector{0.0f, 3.0f, 0.0f});
        battle.Frame(kStep);
        EXPECT_EQ(bug->GetModel()->GetAnimation(), c.slot);
        // The walk animation keeps pace: |velocity| x AnimRatio + AnimBaseSpeed.
        cAnimTrack* walk = bug->GetModel()->GetPart(0)->FindTrack(ceBug::kSlotWalk);
        ASSERT_NE(walk, nullptr);
        // This is checked in the swimming case too: the walk track gets its speed even while
        // another slot is playing.
        EXPECT_FLOAT_EQ(walk->GetSpeed(), 3.0f * 2.0f + 0.5f);
        battle.host.RemoveEntity(bug);
    }
}

TEST_F(ceBugStatesTest, StatesWithoutAStepLeaveTheBugAsItWas)
{
    // None of these numbers has behaviour of its own, and 99 shows that a state number far out of
    // the range is put up with as well.
    for (int32_t state : {0, 2, 10, 14, 99})
    {
        SCOPED_TRACE(state);
        ceBug* bug = MakeBug("ant", 0);
        bug->SetBugState(state);
        // A target speed of 3 serves as a marker: a state that makes the bug stand, such as
        // bs_decide, would have set it to 0.
        bug->SetTargetSpeed(3.0f);
        Frames(4, kEighth);
        EXPECT_EQ(bug->GetBugState(), state);
        EXPECT_EQ(bug->GetTargetSpeed(), 3.0f);
        battle.host.RemoveEntity(bug);
    }
}
}  // namespace
