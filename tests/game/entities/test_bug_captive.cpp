// Captives (state 11) and the tick that rides the heroes (states 12 and 13), on the battle
// fixture. The whole hero chain runs in test_battle_scenarios.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gui/cText.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceWayPoint.h"
#include "tests/game/entities/SpecialTestSupport.h"

namespace
{

// Steps small battles in eighths of a second and reads off what the bugs did from their state,
// timers, warning text and position. The captive tests put a bug in bs_captive with Captive() and
// then bring other bugs near it. Several of the tick tests launch a hero from gate 1, let a frame
// pass so that the rider can be found, and then kill, stop or remove the host to see where the
// tick goes. A class script has to be on disk before a bug of that class is launched, so the tick
// fixture writes its scripts in its constructor.
class ceBugCaptiveTest : public cSpecialBugTest
{
protected:
    ceBugCaptiveTest()
    {
        // This is a text key, not the text itself: the hint test below expects "Free the captive!"
        // in the captive's warning.
        battle.context.objectiveHint = "HINT_RESCUE";
        // The level and the context each hold the type, so both are set alike and code that reads
        // either one sees a rescue level.
        battle.level.SetStringProperty("Type", "rescue");
        battle.context.levelType = "rescue";
    }

    // Makes a side 0 bug and puts it in the captive state once it exists. A list passed in
    // replaces the default one rather than adding to it, so a test that needs other lines repeats
    // the radius.
    ceBug* Captive(const cVector& at, std::initializer_list<std::string> lines = {"sp Radius 2"})
    {
        ceBug* captive = MakeSpecial("ant", 0, lines, at);
        captive->SetBugState(ceBug::bs_captive);
        return captive;
    }
};

// ---- Captives ----------------------------------------------------------------------------------

struct cRescueCase
{
    const char* what;
    float distance;
    int32_t rescuerSide;
    bool rescuerReady;
    bool rescuerCaptive;
    bool rescued;
};

// In the 15, 3 is the rescuer's radius and 2 the captive's. The bound is strict: 14.9 frees the
// captive and 15.0 does not. The last three rows stand well inside at 5 and each break one other
// condition (side, readiness, own freedom), so a failing row points at its rule.
TEST_F(ceBugCaptiveTest, ACaptiveIsRescuedByAReadySideZeroBugWithinOneAndAHalfReaches)
{
    // 1.5 x (3 + 2 + 5) = 15.
    const cRescueCase cases[] = {
        {"just inside", 14.9f, 0, true, false, true},
        {"at the reach", 15.0f, 0, true, false, false},
        {"an enemy", 5.0f, 1, true, false, false},
        {"a bug whose class has not loaded", 5.0f, 0, false, false, false},
        {"another captive", 5.0f, 0, true, true, false},
    };
    for (const cRescueCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The host keeps its victories from case to case; without this the first row's "Rescued!"
        // would fail the rows that expect none.
        battle.host.victories.clear();
        ceBug* captive = Captive({0.0f, 0.0f, 0.0f});
        ceBug* rescuer = nullptr;
        if (c.rescuerReady)
        {
            rescuer = MakeSpecial("beetle", c.rescuerSide, {"sp Radius 3"}, {c.distance, 0.0f, 0.0f});
            if (c.rescuerCaptive)
            {
                rescuer->SetBugState(ceBug::bs_captive);
            }
        }
        else
        {
            // SpawnBug alone loads no class, so this bug is not ready. Side, radius and position
            // are set by hand to match a loaded rescuer, which leaves readiness as the difference
            // under test.
            rescuer = battle.SpawnBug("newcomer");
            rescuer->SetSide(c.rescuerSide);
            rescuer->SetRadius(3.0f);
            rescuer->SetPosition(cVector{c.distance, 0.0f, 0.0f});
        }
        battle.Frame(kEighth);
        if (c.rescued)
        {
            EXPECT_EQ(captive->GetBugState(), ceBug::bs_move);
            EXPECT_EQ(captive->GetNextWaypoint(), nullptr);
            // The full 10 seconds are still there: the frame that starts the timer takes nothing
            // off it.
            EXPECT_FLOAT_EQ(captive->GetWarningTimer(), 10.0f);
            EXPECT_EQ(std::string(captive->GetWarningText()->GetText().GetText()), "Rescued!");
            EXPECT_EQ(captive->GetWarningColor(), 0x0000FF00u);
            EXPECT_EQ(battle.host.victories, std::vector<std::string>{"Rescued!"});
            EXPECT_FLOAT_EQ(captive->GetTargetSpeed(), 0.0f);
        }
        else
        {
            EXPECT_EQ(captive->GetBugState(), ceBug::bs_captive);
            EXPECT_TRUE(battle.host.victories.empty());
        }
        // Each captive stands at the origin, so a rescuer left over from this case could free the
        // next one.
        battle.host.RemoveAllEntities();
    }
}

// Even a rescuer of radius 0 would reach 1.5 x (2 + 5) = 10.5, so both beetles at 8 are inside.
// The first rescue does not stop the second beetle from counting in the same frame.
TEST_F(ceBugCaptiveTest, TwoRescuersInOneFrameBothDeclareTheVictory)
{
    ceBug* captive = Captive({0.0f, 0.0f, 0.0f});
    MakeSpecial("beetle", 0, {}, {8.0f, 0.0f, 0.0f});
    MakeSpecial("beetle", 0, {}, {-8.0f, 0.0f, 0.0f});
    battle.Frame(kEighth);
    EXPECT_EQ(captive->GetBugState(), ceBug::bs_move);
    // The HUD records the result once; the captive asks twice.
    EXPECT_EQ(battle.host.victories.size(), 2u);
}

// Two captives of radius 2 reach 1.5 x (2 + 2 + 5) = 13.5, far more than the 4 between them, and
// they share a side. Their own captivity is what keeps them from freeing each other during this
// second.
TEST_F(ceBugCaptiveTest, TwoCaptivesSideBySideStayCaptive)
{
    ceBug* first = Captive({0.0f, 0.0f, 0.0f});
    ceBug* second = Captive({4.0f, 0.0f, 0.0f});
    Frames(8, kEighth);
    EXPECT_EQ(first->GetBugState(), ceBug::bs_captive);
    EXPECT_EQ(second->GetBugState(), ceBug::bs_captive);
    EXPECT_TRUE(battle.host.victories.empty());
}

TEST_F(ceBugCaptiveTest, ARescuedFlyerTakesOffStraightUpToTheFlyHeight)
{
    ceBug* captive = Captive({20.0f, 30.0f, 0.0f}, {"sp CanFly 1", "sp Speed 20", "sp Radius 2"});
    // Flying and returning start out opposite to what is expected below, so the checks pass only
    // if the rescue itself sets them.
    captive->SetFlying(false);
    captive->SetReturning(true);
    MakeSpecial("beetle", 0, {}, {20.0f, 40.0f, 0.0f});
    battle.Frame(kEighth);
    EXPECT_EQ(captive->GetBugState(), ceBug::bs_move);
    EXPECT_TRUE(captive->IsFlying());
    EXPECT_FALSE(captive->IsFollowPathOn());
    EXPECT_FALSE(captive->IsReturning());
    EXPECT_FLOAT_EQ(captive->GetWait(), 0.0f);
    // Up is negative z here: the target keeps the captive's x and y and differs in height alone.
    ExpectNear(captive->GetTargetPosition(), cVector{20.0f, 30.0f, -battle.host.flyHeight});
    // It rises towards the fly height.
    Frames(8, kEighth);
    EXPECT_LT(captive->GetPosition().z, -1.0f);
}

TEST_F(ceBugCaptiveTest, ACaptiveKeepsTheLevelsHintUpWhileItWaits)
{
    ceBug* captive = Captive({0.0f, 0.0f, 0.0f});
    // Starts above any value the timer should show, so the first frame replaces it. The minimum
    // over 160 x 0.125 = 20 seconds catches a short lapse that a look at the end would miss.
    float lowest = 100.0f;
    for (int i = 0; i < 160; i++)
    {
        battle.Frame(kEighth);
        lowest = std::min(lowest, captive->GetWarningTimer());
    }
    // The hint is renewed before its timer falls under 3 seconds, so it does not blink out between
    // two renewals.
    EXPECT_GE(lowest, 3.0f);
    EXPECT_EQ(std::string(captive->GetWarningText()->GetText().GetText()), "Free the captive!");
    EXPECT_EQ(captive->GetWarningColor(), 0x0000C0FFu);
    // Never a target, never hurt.
    ceBug* enemy = MakeSpecial("beetle", 1, {"sp MeleeDamage 5"}, {3.0f, 0.0f, 0.0f});
    // The captive is the one other bug in this battle and stands 3 away on the other side, so a
    // null answer means that it was passed over.
    EXPECT_EQ(enemy->FindTarget(5.0f, 0.0f, 0.0f, 100.0f), nullptr);
    captive->TakeDamage(1000.0f, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(captive->GetBugState(), ceBug::bs_captive);
    EXPECT_GT(captive->GetCurrentHealth(), 0.0f);
}

// ---- Ticks -------------------------------------------------------------------------------------

class ceBugTickTest : public cSpecialBugTest
{
protected:
    ceBugTickTest()
    {
        // Written up front because the chain launches its next hero by class name from inside a
        // frame, where a test has no chance to supply the script.
        WriteClass("tick", {"sp Radius 2"});
        WriteClass("wasphero_tick", {"sp CanFly 1", "sp Radius 6"});
        WriteClass("beetlehero_tick", {"sp Radius 6", "sp Speed 20"});
        WriteClass("toxichero_tick", {"sp Radius 6"});
        // The enemy's gates: lane 0 and lane 1, each leading somewhere.
        ceStart* lane0 = battle.AddStart("Enemy0", 1, 0, {-100.0f, 300.0f, 0.0f});
        gate = battle.AddStart("Enemy1", 1, 1, {100.0f, 300.0f, 0.0f});
        ceWayPoint* middle = battle.AddWaypoint("Middle", {0.0f, 0.0f, 0.0f});
        home = battle.AddStart("Home0", 0, 0, {0.0f, -300.0f, 0.0f});
        battle.Chain({home, middle, gate});
        battle.Chain({middle, lane0});
    }

    void WriteClass(const std::string& name, std::initializer_list<std::string> lines)
    {
        std::string text = "sp Mass 1\r\nsp Model specialbody\r\nsp AnimSpecialMove special5\r\n"
                           "sp AnimHurt special5\r\nsp AnimWalk special5\r\n";
        for (const std::string& line : lines)
        {
            // The caller's lines follow the shared ones and the script runs in order, so a
            // property given in both ends with the caller's value.
            text += line + "\r\n";
        }
        battle.WriteDataText("Scripts/Bugs/" + name + ".qsc", text);
    }

    // A hero of the chain launched from gate 1 (loaded at once), and the tick that rides it.
    ceBug* LaunchHero(const char* heroClass, ceBug*& tick)
    {
        ceBug* hero = battle.host.LaunchBug(heroClass, 1, 1, false, true);
        battle.Frame(kEighth);
        tick = FindBug("tick");
        return hero;
    }

    ceBug* FindBug(const std::string& bugClass)
    {
        for (cBody* child : battle.host.SnapshotChildren())
        {
            // The tag is tested before the cast, since static_cast does not check the type. Dead
            // bugs may still be among the children, and skipping them keeps a killed hero from
            // being taken for a live one.
            if (child->GetTag().Equals("BUG") && !child->IsDead() &&
                static_cast<ceBug*>(child)->GetClassName() == bugClass.c_str())
            {
                return static_cast<ceBug*>(child);
            }
        }
        return nullptr;
    }

    // Borrowed from the host, which can remove it: a test that does so sets this to null
    // afterwards.
    ceStart* gate = nullptr;
    ceStart* home = nullptr;
};

TEST_F(ceBugTickTest, AWaspHeroTickCarriesATickFromTheGateOfLaneOne)
{
    ceBug* tick = nullptr;
    ceBug* hero = LaunchHero("wasphero_tick", tick);
    ASSERT_NE(tick, nullptr);
    // The hero's launch and then its rider's, both from lane 1.
    ASSERT_EQ(battle.host.launches.size(), 2u);
    EXPECT_EQ(battle.host.launches[1].bugClass, "tick");
    EXPECT_EQ(battle.host.launches[1].side, 1);
    EXPECT_EQ(battle.host.launches[1].gateIndex, 1);
    EXPECT_FALSE(battle.host.launches[1].captive);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_riding);
    EXPECT_EQ(tick->GetRideHost(), hero);
    EXPECT_FALSE(tick->IsCollidable());
    // Held still, the hero carries the tick on its part "Tick".
    hero->SetBugState(ceBug::bs_idle);
    Frames(2, kEighth);
    ExpectNear(tick->GetPosition(), PartPosition(*hero, "Tick"), 0.5f);
    // It is nobody's target and takes no damage.
    ceBug* enemy = MakeSpecial("beetle", 0, {"sp MeleeDamage 5"}, tick->GetPosition());
    EXPECT_NE(enemy->FindTarget(5.0f, 0.0f, 0.0f, 1000.0f), tick);
    tick->TakeDamage(100.0f, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_riding);
}

TEST_F(ceBugTickTest, AJumpArcsOneHundredUpAtItsMiddleAndLandsOnTheNewHost)
{
    ceBug* tick = nullptr;
    ceBug* hero = LaunchHero("wasphero_tick", tick);
    ASSERT_NE(tick, nullptr);
    battle.Frame(kEighth);
    // Kills the host outright. In the next frame the tick finds it lost, has the next hero of the
    // chain launched and jumps towards it.
    hero->TakeDamage(10000.0f, 0.0f, 0.0f, nullptr);
    battle.Frame(kEighth);
    ceBug* next = FindBug("beetlehero_tick");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(tick->GetRideHost(), next);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_jumping);
    EXPECT_FLOAT_EQ(tick->GetFlyTime(), 5.0f);
    EXPECT_EQ(std::string(tick->GetWarningText()->GetText().GetText()), " ");
    EXPECT_EQ(tick->GetWarningColor(), 0x00C0A0B0u);
    // Hold the new host still so the straight line is known: 2.5 s in, 100 above it.
    const cVector start = tick->GetPosition();
    next->SetBugState(ceBug::bs_idle);
    for (int i = 0; i < 20; i++)
    {
        battle.Frame(kEighth);
    }
    // 20 x 0.125 = 2.5, so the jump's clock stood at zero when start was taken and start is the
    // take-off point. Half of the 5 seconds is the top of the arc.
    ASSERT_FLOAT_EQ(tick->GetFlyCurrentTime(), 2.5f);
    const cVector line = (start + next->GetMountPoint()) * 0.5f;
    EXPECT_NEAR(tick->GetPosition().z, line.z - 100.0f, 0.5f);
    EXPECT_NEAR(tick->GetPosition().x, line.x, 0.5f);
    // Twenty frames bring the clock to 5.0, and one more leaves room for the change from jumping
    // to riding.
    Frames(21, kEighth);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_riding);
    ExpectNear(tick->GetPosition(), next->GetMountPoint(), 0.5f);
}

TEST_F(ceBugTickTest, AHostForgottenBeforeTheNextCouldLeaveStillHandsTheTickOn)
{
    ceBug* tick = nullptr;
    ceBug* hero = LaunchHero("wasphero_tick", tick);
    ASSERT_NE(tick, nullptr);
    // Gate 1 burns: no next host yet.
    gate->SetBurning();
    // With the gate burning, the hero's death brings no new host, and the tick stays in the riding
    // state instead of jumping at nothing.
    hero->TakeDamage(10000.0f, 0.0f, 0.0f, nullptr);
    battle.Frame(kEighth);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_riding);
    // The host goes without the tick seeing it (removed at once): it forgets it but not the chain.
    battle.host.RemoveEntity(hero);
    EXPECT_EQ(tick->GetRideHost(), nullptr);
    EXPECT_EQ(tick->GetLostHostKind(), ceBug::eBugKind::kWaspHeroTick);
    // The host records refused launches as well, so the growth of this list counts how often the
    // tick asked.
    const size_t launches = battle.host.launches.size();
    Frames(4, kEighth);
    // Every frame it asked again and was refused.
    EXPECT_EQ(battle.host.launches.size(), launches + 4);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_riding);
    while (gate->IsBurning())
    {
        battle.Frame(kEighth);
    }
    // The fire may go out after the tick has had its turn in that frame, so it gets one more to
    // ask again.
    battle.Frame(kEighth);
    ceBug* next = FindBug("beetlehero_tick");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(tick->GetRideHost(), next);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_jumping);
    // With a new host found the remembered kind is cleared; it is kept just to tell the tick which
    // hero follows the lost one.
    EXPECT_EQ(tick->GetLostHostKind(), ceBug::eBugKind::kPlain);
}

TEST_F(ceBugTickTest, ASideWithoutAGateOfLaneOneTakesTheLastJumpAtOnce)
{
    ceBug* tick = nullptr;
    ceBug* hero = LaunchHero("wasphero_tick", tick);
    ASSERT_NE(tick, nullptr);
    // The gate goes: the next host can never come.
    battle.host.RemoveEntity(gate);
    gate = nullptr;
    hero->TakeDamage(10000.0f, 0.0f, 0.0f, nullptr);
    battle.Frame(kEighth);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_jumping);
    EXPECT_EQ(tick->GetRideHost(), nullptr);
    // The 3.5 seconds mark the last jump, to the ground; a jump from host to host takes 5. A
    // burning gate makes the tick wait, a gate that is gone does not.
    EXPECT_FLOAT_EQ(tick->GetFlyTime(), 3.5f);
    EXPECT_EQ(battle.host.saveQuitHidden, 1);
    EXPECT_EQ(FindBug("beetlehero_tick"), nullptr);
}

TEST_F(ceBugTickTest, ATickFarFromEveryWaypointLandsWhereItStands)
{
    ceBug* tick = MakeSpecial("tick", 1, {}, {20000.0f, 0.0f, 0.0f});
    ceBug* host = MakeSpecial("toxichero_tick", 1, {}, {20000.0f, 0.0f, 0.0f});
    // The host is set before the state, so that the tick is never riding without one.
    tick->SetRideHost(host);
    tick->SetBugState(ceBug::bs_riding);
    battle.Frame(kEighth);
    host->SetBugState(ceBug::bs_dying);
    battle.Frame(kEighth);
    ASSERT_EQ(tick->GetBugState(), ceBug::bs_jumping);
    EXPECT_EQ(tick->GetCurrentWaypoint(), nullptr);
    const cVector at = tick->GetPosition();
    // 30 x 0.125 = 3.75 seconds, a little more than the 3.5 of a last jump.
    Frames(30, kEighth);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_move);
    EXPECT_NEAR(tick->GetPosition().x, at.x, 1.0f);
    EXPECT_EQ(battle.context.creditsStarted, 1);
}

TEST_F(ceBugTickTest, AJumpReadBackFromASaveGoesOnFromWhereTheTickIs)
{
    // A saved tick in mid-jump towards the middle waypoint: FlyTime and its progress only.
    ceBug* tick = MakeSpecial("tick", 1, {}, {0.0f, 200.0f, -50.0f});
    tick->SetProperty("Save_FlyTime", 3.5f);
    tick->SetProperty("Save_FlyCurrentTime", 1.0f);
    tick->SetCurrentWaypoint(static_cast<ceWayPoint*>(battle.host.FindEntity("Middle")));
    tick->SetBugState(ceBug::bs_jumping);
    // The clock goes from 1.0 to 1.125, which puts y at 200 x (1 - 0.321) = about 135.7. A jump
    // that started from the origin would have y near 0, as the target's y is 0 too.
    battle.Frame(kEighth);
    // On the line from where it was (a third of the way at t = 0.32), not from the origin.
    EXPECT_NEAR(tick->GetPosition().y, 200.0f * (1.0f - 1.125f / 3.5f), 1.0f);
    // The jump has 2.375 seconds left, which is 19 frames; the limit of 40 ends the loop if it
    // never lands.
    for (int i = 0; i < 40 && tick->GetBugState() == ceBug::bs_jumping; i++)
    {
        battle.Frame(kEighth);
    }
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_move);
    ExpectNear(tick->GetPosition(), cVector{0.0f, 0.0f, 0.0f}, 2.0f);
}

}  // namespace
