// Nectar drops, driven through the battle fixture's frames: who picks a drop up, how it grows
// in, where a thrown drop lands and which waypoint it is linked to, the order of its own draws,
// and that a drop forgets what goes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "game/entities/ceFlower.h"
#include "game/entities/ceNectar.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{
// Spawns nectar drops into a simulated battle, steps its frames and reads back the drop and the
// bugs or waypoints around it. A drop lies still, flies for two seconds or rides on a bug, and the
// tests follow it between these states, also through text written by Save and run by the
// interpreter. The battle is shared within a test, so loops remove what they spawned before the
// next pass. Frames are counted in kStep, a hundredth of a second, so 201 of them just pass the
// end of a flight.
class ceNectarTest : public cBugBehaviourTest
{
protected:
    // The cast is unchecked, so the host has to build a ceNectar for this tag. Each drop gets the
    // same name, "nectar", and a saved carrier finds its load by name, so a test that restores a
    // carrier should keep a single drop.
    ceNectar* Drop(const cVector& at)
    {
        auto* drop = static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR"));
        drop->SetPosition(at);
        return drop;
    }
    // A bug standing idle at a point, its radius 3.
    ceBug* Standing(const std::string& bugClass, const cVector& at, bool gatherer)
    {
        // Gathering is set explicitly in both cases, so the result does not lean on what the bug
        // class has by default.
        ceBug* bug = MakeIdleBug(bugClass, 0, {"sp Radius 3", gatherer ? "sp CanGather 1" : "sp CanGather 0"});
        bug->SetPosition(at);
        return bug;
    }
    // The generator's step, written out: x = x * 69069 + 1.
    static uint32_t Step(uint32_t& x)
    {
        // Unsigned arithmetic wraps at 2^32, as the sequence needs: 3 becomes 207208, then
        // 1426747465. An odd factor plus 1 flips the lowest bit at each step, which is why
        // whole-number draws are taken from x >> 1.
        x = x * 69069u + 1u;
        return x;
    }
};

// Three bugs within reach each fail one condition: one has a load, one is dead, one cannot gather.
// Only when an ant that meets them all arrives may the drop be taken.
TEST_F(ceNectarTest, TheFirstLiveGathererWithoutALoadThatTouchesItTakesIt)
{
    ceNectar* drop = Drop(cVector{0.0f, 0.0f, 0.0f});
    ceBug* loadedBee = Standing("bee", cVector{2.0f, 0.0f, 0.0f}, true);
    // The load lies 500 away, out of reach of the other bugs, so picking it up by hand does not
    // disturb the contest for the first drop.
    ceNectar* load = Drop(cVector{500.0f, 0.0f, 0.0f});
    loadedBee->PickUpNectar(load);
    ceBug* deadBee = Standing("bee", cVector{0.0f, 2.0f, 0.0f}, true);
    // The dead bee is read again three frames later, so the test relies on the battle keeping a
    // bug with no health at least that long.
    deadBee->SetCurrentHealth(0.0f);
    ceBug* fighter = Standing("wasp", cVector{0.0f, -2.0f, 0.0f}, false);
    battle.Frame(kStep);
    EXPECT_EQ(drop->GetCarrier(), nullptr);
    ceBug* ant = Standing("ant", cVector{-2.0f, 0.0f, 0.0f}, true);
    battle.Frame(kStep);
    battle.Frame(kStep);
    EXPECT_EQ(drop->GetCarrier(), ant);
    EXPECT_EQ(ant->GetCarriedNectar(), drop);
    EXPECT_TRUE(ant->IsReturning());
    EXPECT_EQ(deadBee->GetCarriedNectar(), nullptr);
    EXPECT_EQ(fighter->GetCarriedNectar(), nullptr);
    EXPECT_EQ(loadedBee->GetCarriedNectar(), load);
    // Carried, it slides onto the bug's back: radius 3 above it.
    Frames(60, kStep);
    EXPECT_NEAR((drop->GetPosition() - (ant->GetPosition() - cVector{0.0f, 0.0f, 3.0f})).Length(), 0.0f, 0.01f);
}

TEST_F(ceNectarTest, ANewDropGrowsInAboutSixtyThreePercentInHalfASecond)
{
    ceNectar* drop = Drop(cVector{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(drop->GetSize(), 0.0f);
    Frames(50, kStep);
    // Growth follows 1 - exp(-t / 0.5). At t = 0.5 that is 1 - 1/e, about 0.632 of the full size,
    // and 0.02 leaves room for stepping in frames.
    EXPECT_NEAR(drop->GetSize() / ceNectar::kGrownSize, 1.0f - std::exp(-1.0f), 0.02f);
    EXPECT_TRUE(drop->IsInGroup("Nectars") != nullptr);
}

TEST_F(ceNectarTest, AThrownDropLandsOnADryWaypointNearByOrFarWhenNoneIsNear)
{
    // One layout of water and the landing expected from it. The waypoint at 50 counts as near,
    // those at 1000 and 2000 as far, and a waypoint in water is no place to land.
    struct cCase
    {
        const char* what;
        bool nearWater;
        bool farWater;
        const char* lands;  // null: no jump
    };
    const cCase cases[] = {
        {"near and dry", false, false, "near"},
        {"only far ones are dry", true, false, "far"},
        {"all water", true, true, nullptr},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ceWayPoint* nearWaypoint = battle.AddWaypoint("near", cVector{50.0f, 0.0f, 0.0f}, c.nearWater);
        ceWayPoint* farA = battle.AddWaypoint("far", cVector{1000.0f, 0.0f, 0.0f}, c.farWater);
        ceWayPoint* farB = battle.AddWaypoint("far2", cVector{2000.0f, 0.0f, 0.0f}, c.farWater);
        ceNectar* drop = Drop(cVector{0.0f, 0.0f, 0.0f});
        drop->JumpToPath();
        EXPECT_EQ(drop->IsJumping(), c.lands != nullptr);
        if (c.lands != nullptr)
        {
            ceWayPoint* landed = drop->GetWaypoint();
            // Which far waypoint is picked depends on a draw, so either one is accepted.
            const bool isFar = landed == farA || landed == farB;
            EXPECT_TRUE(std::string(c.lands) == "near" ? landed == nearWaypoint : isFar);
        }
        else
        {
            // A throw that finds no dry waypoint must leave the drop unlinked as well as lying
            // still.
            EXPECT_EQ(drop->GetWaypoint(), nullptr);
        }
        // The waypoints have to go along with the drop. Left behind, they would be landing places
        // for the next case, and the check after the loop needs a battle with none at all.
        for (cBody* body : {static_cast<cBody*>(drop), static_cast<cBody*>(nearWaypoint), static_cast<cBody*>(farA),
                            static_cast<cBody*>(farB)})
        {
            battle.host.RemoveEntity(body);
        }
    }
    // Without waypoints nothing happens.
    ceNectar* drop = Drop(cVector{0.0f, 0.0f, 0.0f});
    drop->JumpToPath();
    EXPECT_FALSE(drop->IsJumping());
}

TEST_F(ceNectarTest, AThrownDropRestsBelowItsSegmentAfterTwoSecondsLinkedToTheNearerEnd)
{
    // Both ends have x = 0 and z = -4, so a landing anywhere between them differs only in y. Both
    // are also near enough to the drop to be chosen: b, the farther, is about 75 away.
    ceWayPoint* a = battle.AddWaypoint("a", cVector{0.0f, 0.0f, -4.0f});
    ceWayPoint* b = battle.AddWaypoint("b", cVector{0.0f, 80.0f, -4.0f});
    cBattleCore::Chain({a, b});
    for (uint32_t seed : {1u, 7u, 123456u, 99999u, 31337u, 4242u})
    {
        SCOPED_TRACE(seed);
        // The tick seeds the drop's draws, so it is set before the spawn and the jump. Each seed
        // then gives a repeatable landing point.
        battle.time.tick = seed;
        ceNectar* drop = Drop(cVector{10.0f, 10.0f, -30.0f});
        drop->JumpToPath();
        ASSERT_TRUE(drop->IsJumping());
        Frames(100, kStep);
        EXPECT_TRUE(drop->IsJumping());
        // 100 and 101 frames make 2.01 s. The extra frame keeps rounding in the summed time from
        // deciding whether the flight has ended.
        Frames(101, kStep);
        EXPECT_FALSE(drop->IsJumping());
        const cVector at = drop->GetPosition();
        EXPECT_NEAR(at.z, -4.0f - ceNectar::kRestDepth, 1e-4f);
        EXPECT_NEAR(at.x, 0.0f, 1e-4f);
        EXPECT_GE(at.y, 0.0f);
        EXPECT_LE(at.y, 80.0f);
        // The middle of the segment is y = 40, and a landing exactly there belongs to b: the far
        // end wins from one half on.
        ceWayPoint* nearer = at.y >= 40.0f ? b : a;
        EXPECT_EQ(drop->GetWaypoint(), nearer);
        battle.host.RemoveEntity(drop);
    }
}

// Mended: a drop saved in the air hung there after a continue, and one lying on a path no longer
// counted for the path's branch score.
TEST_F(ceNectarTest, ASavedDropGoesOnFlyingAndKeepsThePathItLiesOn)
{
    ceWayPoint* a = battle.AddWaypoint("a", cVector{0.0f, 0.0f, -4.0f});
    ceWayPoint* b = battle.AddWaypoint("b", cVector{0.0f, 80.0f, -4.0f});
    cBattleCore::Chain({a, b});
    ceNectar* saved = Drop(cVector{10.0f, 10.0f, -30.0f});
    saved->JumpToPath();
    // 0.37 s into a flight of two, so the text has to hold the elapsed time as well as both ends.
    Frames(37, kStep);
    // Copied into a string of its own, because it is run and then compared after further calls to
    // Save.
    const std::string text = saved->Save("", false).GetText();
    ASSERT_NE(text.find("Save_Jump "), std::string::npos) << text;
    ceNectar* continued = static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR"));
    battle.interpreter->RunText(text.c_str(), continued);
    EXPECT_TRUE(continued->IsJumping());
    EXPECT_EQ(continued->GetWaypoint(), saved->GetWaypoint());
    EXPECT_EQ(std::string(continued->Save("", false).GetText()), text) << "reading back is writing the same";
    // The copies are stepped side by side and compared exactly, not within a tolerance. A number
    // that lost digits in the text would show up here as a drift.
    for (int frame = 0; frame < 200; ++frame)
    {
        battle.Frame(kStep);
        ASSERT_EQ(continued->GetPosition(), saved->GetPosition()) << "frame " << frame;
    }
    EXPECT_FALSE(continued->IsJumping());
    // Landed, it keeps its waypoint through a save.
    ceNectar* landed = static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR"));
    // By now the saved drop has landed too, so this text describes one at rest with a waypoint and
    // no flight.
    battle.interpreter->RunText(saved->Save("", false).GetText(), landed);
    EXPECT_NE(saved->GetWaypoint(), nullptr);
    EXPECT_EQ(landed->GetWaypoint(), saved->GetWaypoint());
    EXPECT_FALSE(landed->IsJumping());
}

// Mended: a continued gatherer left its load hanging where it was saved.
TEST_F(ceNectarTest, ASavedCarrierGoesOnCarryingItsDropMidwayThroughItsPickUp)
{
    ceNectar* drop = Drop(cVector{0.0f, 0.0f, 0.0f});
    ceBug* saved = Standing("ant", cVector{-2.0f, 0.0f, 0.0f}, true);
    Frames(2, kStep);
    ASSERT_EQ(saved->GetCarriedNectar(), drop);
    Frames(10, kStep);
    const std::string text = saved->Save("", false).GetText();
    // Ten frames after the pick-up the slide has run for about 0.1 s. The search stops at that
    // digit, so later digits are free to differ.
    ASSERT_NE(text.find("Save_Carry nectar 0.1"), std::string::npos) << text;
    battle.host.RemoveEntity(saved);
    battle.Frame(kStep);
    // With its carrier removed and no other gatherer about, the drop stays free for the restored
    // ant to claim.
    ASSERT_EQ(drop->GetCarrier(), nullptr);

    ceBug* continued = battle.SpawnBug("ant");
    battle.interpreter->RunText(text.c_str(), continued);
    EXPECT_EQ(continued->GetCarriedNectar(), drop);
    EXPECT_EQ(drop->GetCarrier(), continued);
    EXPECT_EQ(std::string(continued->Save("", false).GetText()), text) << "reading back is writing the same";
    continued->SetBugState(ceBug::bs_idle);
    Frames(60, kStep);
    EXPECT_NEAR((drop->GetPosition() - (continued->GetPosition() - cVector{0.0f, 0.0f, 3.0f})).Length(), 0.0f, 0.01f);
    log.Clear();
    // A name that finds no drop is logged, and the load the bug already has must stay in place.
    battle.interpreter->RunText("Save_Carry nowhere 0 0.5\r\n", continued);
    EXPECT_TRUE(Logged("Cannot carry nectar 'nowhere'. Nectar not found."));
    EXPECT_EQ(continued->GetCarriedNectar(), drop);
}

TEST_F(ceNectarTest, SavedFlightsAndPathsThatAreNoneAreLoggedAndLeftOut)
{
    battle.AddWaypoint("a", cVector{0.0f, 0.0f, -4.0f});
    // A flight is written as its two end points, its length in time and the time already flown.
    // The elapsed time may be neither negative nor beyond the length, and 1e39 does not fit in a
    // float, whose largest value is about 3.4e38.
    const char* const lines[] = {
        "Save_Jump 0 0 0 1 1 1 0 0",     // no length
        "Save_Jump 0 0 0 1 1 1 2 3",     // further than its length
        "Save_Jump 0 0 1e39 1 1 1 2 1",  // an end out of range
        "Save_Jump 0 0 0 1 1 1 2 -1",
        "Save_Waypoint nowhere",
    };
    for (const char* line : lines)
    {
        SCOPED_TRACE(line);
        ceNectar* drop = Drop(cVector{5.0f, 5.0f, -1.0f});
        // Cleared after the spawn, so the single line counted below can only come from running the
        // text.
        log.Clear();
        battle.interpreter->RunText((std::string(line) + "\r\n").c_str(), drop);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_FALSE(drop->IsJumping());
        EXPECT_EQ(drop->GetWaypoint(), nullptr);
        battle.host.RemoveEntity(drop);
    }
}

TEST_F(ceNectarTest, ItsDrawsComeInOrderSkipRollNeighbourAndPoint)
{
    // w0 and w1 dry and near, both linked to far; the drop sits at the origin.
    ceWayPoint* w0 = battle.AddWaypoint("w0", cVector{10.0f, 0.0f, 0.0f});
    ceWayPoint* w1 = battle.AddWaypoint("w1", cVector{-10.0f, 0.0f, 0.0f});
    // The outer two are about 300 from the drop, too far for the first pick while near ones are
    // dry. They can be reached only as neighbours of w0 or w1.
    ceWayPoint* out0 = battle.AddWaypoint("out0", cVector{10.0f, 300.0f, 0.0f}, false);
    ceWayPoint* out1 = battle.AddWaypoint("out1", cVector{10.0f, -300.0f, 0.0f}, false);
    w0->Connect(out0, false);
    w0->Connect(out1, false);
    w1->Connect(out0, false);
    w1->Connect(out1, false);
    for (uint32_t seed : {3u, 10u, 2024u, 77777u})
    {
        SCOPED_TRACE(seed);
        battle.time.tick = seed;
        ceNectar* drop = Drop(cVector{0.0f, 0.0f, 0.0f});
        drop->JumpToPath();
        // The same draws by hand: skip among 4 waypoints, the roll, the neighbour, then u.
        uint32_t x = seed;
        // The skip runs from 1 to 4 and wraps over the two near waypoints, so odd values end on w0
        // and even ones on w1. Seed 3 draws 103604, which is 0 modulo 4, giving skip 1 and w0.
        const int skip = int((Step(x) >> 1) % 4u) + 1;
        // About half the rolls stay at the chosen waypoint, and those use no further draws. Seed 3
        // rolls 32 and stays, while seed 2024 rolls 63 and goes on to a neighbour.
        const bool outgoing = (Step(x) >> 1) % 100u >= 50u;
        // Only w0 and w1 lie within 100 and are walked in order w0, w1, w0, ...
        ceWayPoint* chosen = (skip % 2 == 1) ? w0 : w1;
        cVector end = chosen->GetPosition();
        ceWayPoint* link = chosen;
        if (outgoing)
        {
            ceWayPoint* neighbour = (Step(x) >> 1) % 2u == 0u ? out0 : out1;
            // This draw uses all 32 bits and is the share of the way to the neighbour. Seed 2024
            // picks w0, then out1, then u of about 0.564, so the drop ends near y = -169 and is
            // linked to out1.
            const float u = float(Step(x)) / 4294967296.0f;
            end = neighbour->GetPosition() * u + chosen->GetPosition() * (1.0f - u);
            link = u >= 0.5f ? neighbour : chosen;
        }
        end.z -= ceNectar::kRestDepth;
        EXPECT_EQ(drop->GetWaypoint(), link);
        Frames(201, kStep);
        EXPECT_NEAR((drop->GetPosition() - end).Length(), 0.0f, 1e-3f);
        battle.host.RemoveEntity(drop);
    }
}

TEST_F(ceNectarTest, APickUpEndsTheJumpAndTheDropForgetsWhatGoes)
{
    ceWayPoint* w = battle.AddWaypoint("w", cVector{50.0f, 0.0f, 0.0f});
    ceNectar* drop = Drop(cVector{0.0f, 0.0f, 0.0f});
    drop->JumpToPath();
    ASSERT_TRUE(drop->IsJumping());
    ASSERT_EQ(drop->GetWaypoint(), w);
    ceBug* bee = Standing("bee", cVector{0.0f, 0.0f, 0.0f}, true);
    // Handed over directly, without a frame in between, so the changes checked next come from the
    // call itself.
    drop->GiveToBug(bee);
    EXPECT_FALSE(drop->IsJumping());
    EXPECT_EQ(drop->GetWaypoint(), nullptr);
    EXPECT_EQ(bee->GetCarriedNectar(), drop);
    // The carrier goes without dying: the drop keeps no link to it.
    battle.host.RemoveEntity(bee);
    EXPECT_EQ(drop->GetCarrier(), nullptr);
    drop->SetWaypoint(w);
    battle.host.RemoveEntity(w);
    EXPECT_EQ(drop->GetWaypoint(), nullptr);
    // The frames run after both carrier and waypoint are gone, so a pointer kept anywhere in the
    // drop would be used here.
    Frames(3, kStep);
}
}  // namespace
