// The combat rules a walking bug meets on the path: the rhinobeetle's charge and its hit, the
// bigbangbug's blast, and poison's half speed, on the battle fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/cText.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceWayPoint.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{

class ceBugCombatMovesTest : public cBugBehaviourTest
{
protected:
    ceBugCombatMovesTest()
    {
        from = battle.AddWaypoint("From", {0.0f, 0.0f, 0.0f});
        to = battle.AddWaypoint("To", {0.0f, 500.0f, 0.0f});
        beyond = battle.AddWaypoint("Beyond", {0.0f, 1000.0f, 0.0f});
        cBattleCore::Chain({from, to, beyond});
    }

    // A bug walking the segment From -> To, facing it.
    ceBug* Walker(const std::string& bugClass, std::initializer_list<std::string> lines)
    {
        ceBug* bug = MakeBug(bugClass, 0, lines);
        bug->SetCurrentWaypoint(from);
        bug->SetNextWaypoint(to);
        bug->SetDirection(cVector{0.0f, 1.0f, 0.0f});
        bug->SetBugState(ceBug::bs_move);
        return bug;
    }
    // An enemy standing idle on the path.
    ceBug* Standing(const std::string& bugClass, const cVector& at, std::initializer_list<std::string> lines)
    {
        ceBug* bug = MakeIdleBug(bugClass, 1, lines);
        bug->SetPosition(at);
        bug->SetFlying(bug->CanFly());
        return bug;
    }

    ceWayPoint* from = nullptr;
    ceWayPoint* to = nullptr;
    ceWayPoint* beyond = nullptr;
};

TEST_F(ceBugCombatMovesTest, ARhinobeetleSaysItsChargeTextOncePerChargeAndItsHitEndsIt)
{
    // Found within R + MeleeDamage + tR = 34, in melee reach only within R + tR + 1 = 5.
    ceBug* rhino = Walker("rhinobeetle", {"sp Radius 2", "sp Speed 10", "sp MeleeDamage 30", "sp MeleeDistance 1",
                                          "sp SpecialDamage 40", "sp AttackSfx sfx/ram"});
    ceBug* victim = Standing("beetle", {0.0f, 32.0f, 0.0f}, {"sp Radius 2", "sp InitialHealth 1000"});
    int texts = 0;
    float lastTime = 1e9f;
    int charging = 0;
    for (int i = 0; i < 40 && rhino->GetBugState() != ceBug::bs_melee; i++)
    {
        battle.Frame(kEighth);
        // A text shown anew starts over at time 0.
        if (rhino->GetTextDuration() == 4.0f && rhino->GetTextTime() < lastTime)
        {
            texts++;
        }
        lastTime = rhino->GetTextTime();
        charging += rhino->IsCharging() ? 1 : 0;
    }
    ASSERT_EQ(rhino->GetBugState(), ceBug::bs_melee);
    EXPECT_EQ(texts, 1);
    EXPECT_GT(charging, 3);
    EXPECT_EQ(std::string(rhino->GetFloatingText()->GetText().GetText()), "Charge!");
    // The charge hit: SpecialDamage x |v| / (4 x Speed), then it walks on.
    const float speed = rhino->GetVelocity().Length();
    EXPECT_GT(speed, 20.0f);
    battle.Frame(kEighth);
    EXPECT_FALSE(rhino->IsCharging());
    EXPECT_EQ(rhino->GetBugState(), ceBug::bs_move);
    EXPECT_NEAR(1000.0f - victim->GetCurrentHealth(), 40.0f * speed / 40.0f, 1.0f);
    EXPECT_EQ(battle.sounds.Count("sfx/ram"), 1);
    EXPECT_FLOAT_EQ(battle.sounds.Last("sfx/ram")->volume, 0.8f);
}

TEST_F(ceBugCombatMovesTest, ABigbangbugBlowsItselfUpInTheFrameAWalkerComesInReach)
{
    // Found ahead by the ranged rule (whose reach is the RangedDamage the search is handed), in
    // reach within R + tR + MeleeDistance = 7.
    ceBug* bomb = Walker("bigbangbug", {"sp Radius 2", "sp MeleeDistance 3", "sp RangedDamage 20",
                                        "sp RangedRange 0.5", "sp WinText GUI_CHARGE"});
    Standing("beetle", {0.0f, 6.0f, 0.0f}, {"sp Radius 2"});
    battle.Frame(kEighth);
    // Dying in the same frame: its own damage emptied its health and the step stored state 8.
    EXPECT_EQ(bomb->GetBugState(), ceBug::bs_dying);
    EXPECT_FLOAT_EQ(bomb->GetCurrentHealth(), 0.0f);
    EXPECT_FLOAT_EQ(bomb->GetTextDuration(), 8.0f);
    EXPECT_EQ(std::string(bomb->GetFloatingText()->GetText().GetText()), "\nCharge!");
}

TEST_F(ceBugCombatMovesTest, ABigbangbugLetsAFlyerInReachPass)
{
    // Found by its air reach, in reach, but a flyer.
    ceBug* bomb = Walker("bigbangbug", {"sp Radius 2", "sp MeleeDistance 3", "sp AirDistance 20"});
    Standing("wasp", {0.0f, 5.0f, -3.0f}, {"sp Radius 2", "sp CanFly 1"});
    battle.Frame(kEighth);
    EXPECT_EQ(bomb->GetBugState(), ceBug::bs_move);
    EXPECT_GT(bomb->GetCurrentHealth(), 0.0f);
}

struct cPathSpeedCase
{
    const char* what;
    std::vector<std::string> lines;
    bool flyingClassOnFoot;
    float poison;
    float expected;
};

TEST_F(ceBugCombatMovesTest, PoisonedWalkersGoAtHalfSpeed)
{
    const cPathSpeedCase cases[] = {
        {"a walker", {"sp Speed 20"}, false, 0.0f, 20.0f},
        {"a poisoned walker", {"sp Speed 20"}, false, 5.0f, 10.0f},
        {"a flyer walking", {"sp Speed 20", "sp CanFly 1"}, true, 0.0f, 16.0f},
        {"a poisoned flyer walking", {"sp Speed 20", "sp CanFly 1"}, true, 5.0f, 8.0f},
    };
    for (const cPathSpeedCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string text = "sp Mass 1\r\n";
        for (const std::string& line : c.lines)
        {
            text += line + "\r\n";
        }
        battle.WriteDataText("Scripts/Bugs/walker.qsc", text);
        ceBug* bug = battle.SpawnBug("walker");
        bug->SetBugClass("walker", false);
        bug->SetCurrentWaypoint(from);
        bug->SetNextWaypoint(to);
        bug->SetBugState(ceBug::bs_move);
        // It walks, also when it can fly.
        bug->SetFlying(false);
        bug->SetPoisonTimer(c.poison);
        battle.Frame(kEighth);
        EXPECT_FLOAT_EQ(bug->GetTargetSpeed(), c.expected);
        battle.host.RemoveAllEntities();
        from = battle.AddWaypoint("From", {0.0f, 0.0f, 0.0f});
        to = battle.AddWaypoint("To", {0.0f, 500.0f, 0.0f});
        cBattleCore::Chain({from, to});
    }
}

}  // namespace
