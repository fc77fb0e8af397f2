// The bug's targeting, its melee and ranged attacks, damage, death and kill bookkeeping, on the
// battle fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/cAnimatedObject.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceEssence.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceProjectile.h"
#include "game/entities/ceWayPoint.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{

using eCounter = cBattleHost::ePlayerCounter;

// Shared helpers for the tests below. MakeFromLines and Place build a bug whose class values come
// from script lines given by the test, while Counter, Orbs and Awarded read back what the battle
// host recorded. A test sets up bugs, calls a rule directly or runs frames, then checks health,
// states and records.
class ceBugCombatTest : public cBugBehaviourTest
{
protected:
    ceBugCombatTest()
    {
        // An attack animation of one second (15 frames a second).
        battle.WriteData("Models/bugattack.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 15 1 0 0"});
    }

    // An idle bug of those class lines.
    ceBug* MakeFromLines(const std::string& bugClass, int32_t side, const std::vector<std::string>& lines)
    {
        // The class script has to be on disk before SetBugClass below, because the bug takes its
        // values from it. Writing it anew per call lets two bugs of one class, such as a ranged
        // ant and a plain ant, differ.
        std::string text = "sp Mass 1\r\n";
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        battle.WriteDataText("Scripts/Bugs/" + bugClass + ".qsc", text);
        ceBug* bug = battle.SpawnBug(bugClass);
        bug->SetSide(side);
        bug->SetBugClass(bugClass.c_str(), false);
        // A bug left in its spawned state is not on the field and cannot be targeted, so it is
        // moved to idle here.
        bug->SetBugState(ceBug::bs_idle);
        return bug;
    }

    // An idle bug at the place, facing +y.
    ceBug* Place(const std::string& bugClass, int32_t side, const cVector& at, std::initializer_list<std::string> lines)
    {
        ceBug* bug = MakeIdleBug(bugClass, side, lines);
        bug->SetPosition(at);
        bug->SetDirection(cVector{0.0f, 1.0f, 0.0f});
        // CanFly comes from the class lines, so this has to follow the class setup. A flying class
        // starts in the air; a test that wants it landed must say so itself.
        bug->SetFlying(bug->CanFly());
        return bug;
    }

    int Counter(int32_t player, eCounter counter) const
    {
        return battle.host.players[player].counters[int(counter)];
    }

    // The orbs still alive among the world's direct children. The tag is compared first, so the
    // casts are reached only for essence, and dead orbs still in the child list are left out.
    std::vector<ceEssence*> Orbs() const
    {
        std::vector<ceEssence*> orbs;
        for (int i = 0; i < battle.host.world.GetChildCount(); i++)
        {
            cModule* child = battle.host.world.GetChild(i);
            if (child->GetTag().Equals("ESSENCE") && !static_cast<cBody*>(child)->IsDead())
            {
                orbs.push_back(static_cast<ceEssence*>(child));
            }
        }
        return orbs;
    }

    // True if the medal is anywhere in the host's list; it does not tell how often or when it was
    // awarded.
    bool Awarded(int32_t medal) const
    {
        const std::vector<int32_t>& awarded = battle.host.medalsAwarded;
        return std::find(awarded.begin(), awarded.end(), medal) != awarded.end();
    }
};

// ---- Targeting ---------------------------------------------------------------------------------

struct cTargetCase
{
    const char* what;
    const char* finderClass;
    std::vector<std::string> finderLines;
    const char* targetClass;
    std::vector<std::string> targetLines;
    // The finder stands at the origin facing +y, so y is the distance straight ahead and x is
    // sideways.
    cVector targetAt;
    bool targetLanded;    // a flyer on the ground
    int32_t targetState;  // 0 leaves it idle
    bool found;
};

// Builds a finder on side 0 and one enemy per row, then hands FindTarget the finder's own class
// values. The four arguments set the reach, so a row changes a rule through its script lines.
TEST_F(ceBugCombatTest, FindTargetFollowsTheReachRules)
{
    const std::vector<std::string> walker = {"sp Radius 2"};
    const std::vector<std::string> flyer = {"sp Radius 2", "sp CanFly 1"};
    // Two radii of 2 touch within 4, so 3.9 is found and 4.1 is not. In the ranged rows
    // RangedDamage 100 serves as the reach and RangedRange 0.7 as the limit on direction: a target
    // dead ahead has a cosine of 1 and passes, one at 90 degrees has 0 and fails. A landed flyer
    // is refused even at distance 1, well inside touching reach.
    const cTargetCase cases[] = {
        {"touching walkers at MeleeDamage 0", "ant", walker, "ant", walker, {0, 3.9f, 0}, false, 0, true},
        {"walkers just apart", "ant", walker, "ant", walker, {0, 4.1f, 0}, false, 0, false},
        {"a landed flyer, even to a flyer", "wasp", flyer, "wasp", flyer, {0, 1, 0}, true, 0, false},
        {"a landed flyer to a walker with air reach", "ant", {"sp Radius 2", "sp AirDistance 100"}, "wasp", flyer,
         {0, 10, 0}, true, 0, false},
        {"a flyer by air reach", "ant", {"sp Radius 2", "sp AirDistance 100"}, "wasp", flyer, {0, 50, 0}, false, 0,
         true},
        {"ranged ahead", "ant", {"sp Radius 2", "sp RangedDamage 100", "sp RangedRange 0.7"}, "ant", walker,
         {0, 50, 0}, false, 0, true},
        {"ranged at 90 degrees", "ant", {"sp Radius 2", "sp RangedDamage 100", "sp RangedRange 0.7"}, "ant", walker,
         {50, 0, 0}, false, 0, false},
        {"ranged but not attackable", "ant", {"sp Radius 2", "sp RangedDamage 100", "sp RangedRange 0.7"}, "ant",
         walker, {0, 50, 0}, false, ceBug::bs_dying, false},
        {"a wasp hero's air reach on walkers", "wasphero", {"sp Radius 2", "sp CanFly 1", "sp AirDistance 50"}, "ant",
         walker, {0, 40, 0}, false, 0, true},
        {"a wasp hero's air reach on flyers", "wasphero", {"sp Radius 2", "sp CanFly 1", "sp AirDistance 50"},
         "wasp", flyer, {0, 40, 0}, false, 0, true},
        {"a toxic hero without air reach, far", "toxichero", {"sp Radius 2", "sp AirDistance 0"}, "ant", walker,
         {0, 40, 0}, false, 0, false},
        {"a toxic hero without air reach, touching", "toxichero", {"sp Radius 2", "sp AirDistance 0"}, "ant", walker,
         {0, 3, 0}, false, 0, true},
        {"a toxic hero's air reach on walkers", "toxichero", {"sp Radius 2", "sp AirDistance 50"}, "ant", walker,
         {0, 40, 0}, false, 0, true},
        {"a captive", "ant", walker, "ant", walker, {0, 3, 0}, false, ceBug::bs_captive, false},
        {"a tick", "ant", walker, "tick", walker, {0, 3, 0}, false, 0, false},
    };
    for (const cTargetCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Bugs from the row before would still be candidates for the search, so the world is
        // emptied first.
        battle.host.RemoveAllEntities();
        ceBug* finder = MakeFromLines(c.finderClass, 0, c.finderLines);
        finder->SetPosition(cVector{0, 0, 0});
        finder->SetDirection(cVector{0, 1, 0});
        finder->SetFlying(finder->CanFly());
        ceBug* target = MakeFromLines(c.targetClass, 1, c.targetLines);
        target->SetPosition(c.targetAt);
        target->SetFlying(target->CanFly() && !c.targetLanded);
        // Set last, since MakeFromLines has already made the target idle; a row can thus turn it
        // into a captive or a dying bug.
        target->SetBugState(c.targetState);
        ceBug* found = finder->FindTarget(finder->GetMeleeDamage(), finder->GetRangedDamage(),
                                          finder->GetRangedRange(), finder->GetAirDistance());
        EXPECT_EQ(found, c.found ? target : nullptr);
    }
}

// The candidates are an unready enemy and a friend at distance 1, then two enemies at 3 on
// opposite sides. Distance alone would pick one of the closest two, so the result shows that side
// and readiness are checked too.
TEST_F(ceBugCombatTest, FindTargetTakesTheNearestReadyEnemyAndTiesGoToTheFirst)
{
    ceBug* finder = Place("ant", 0, {0, 0, 0}, {"sp Radius 2", "sp AirDistance 100"});
    // A bug whose class has not loaded stands closest: it is not on the field yet.
    ceBug* unready = battle.SpawnBug("ant");
    unready->SetSide(1);
    unready->SetPosition(cVector{0, 1, 0});
    ceBug* friendly = Place("ant", 0, {0, 1, 0}, {"sp Radius 2"});
    ceBug* first = Place("ant", 1, {0, 3, 0}, {"sp Radius 2"});
    ceBug* second = Place("ant", 1, {0, -3, 0}, {"sp Radius 2"});
    (void)friendly;
    (void)second;
    // With four zeros just the touching reach of 2 + 2 = 4 is left. The finder's own AirDistance
    // of 100 plays no part, because the search uses its arguments.
    EXPECT_EQ(finder->FindTarget(0, 0, 0, 0), first);
    // A nearer one wins over the first.
    ceBug* nearer = Place("ant", 1, {0, 2.5f, 0}, {"sp Radius 2"});
    // 2.5 beats 3 although this bug was placed last, so order decides nothing but ties.
    EXPECT_EQ(finder->FindTarget(0, 0, 0, 0), nearer);
    // Nor is the unready bug hurt.
    unready->TakeDamage(50, 0, 0, nullptr);
    EXPECT_FALSE(unready->IsAttackable());
    EXPECT_EQ(unready->GetBugState(), ceBug::bs_spawned);
}

// Each decoy has more health than the expected 80 and fails for one reason of its own: distance,
// flight, class or side. If one of those checks went missing, its decoy would win.
TEST_F(ceBugCombatTest, StrongestGroundEnemyIsTheHealthiestWalkerInRange)
{
    ceBug* bomber = Place("bomberbee", 0, {0, 0, 0}, {"sp CanFly 1"});
    Place("ant", 1, {0, 10, 0}, {"sp InitialHealth 20"});
    ceBug* strong = Place("ant", 1, {0, 20, 0}, {"sp InitialHealth 80"});
    Place("ant", 1, {0, 90, 0}, {"sp InitialHealth 500"});                 // out of range
    Place("wasp", 1, {0, 5, 0}, {"sp CanFly 1", "sp InitialHealth 900"});  // flies
    Place("tick", 1, {0, 5, 0}, {"sp InitialHealth 900"});
    Place("ant", 0, {0, 5, 0}, {"sp InitialHealth 900"});                  // own side
    EXPECT_EQ(bomber->FindStrongestGroundEnemy(50), strong);
    // At range 5 the nearest enemy walker, at 10, is too far, and the three bugs standing at 5 are
    // a flyer, a tick and a friend, so nothing is found.
    EXPECT_EQ(bomber->FindStrongestGroundEnemy(5), nullptr);
}

// ---- Damage ------------------------------------------------------------------------------------

TEST_F(ceBugCombatTest, FreezeAndPoisonKeepTheLargerAndTheNewPoisonerIsCredited)
{
    ceBug* bug = Place("ant", 0, {0, 0, 0}, {"sp InitialHealth 100"});
    ceBug* first = Place("ant", 1, {0, 50, 0}, {});
    ceBug* second = Place("ant", 1, {0, 60, 0}, {});
    // Starts the freeze above the coming 6, so the first hit has to leave it at 8. No frame runs
    // in this test, so the timers do not count down between the hits.
    bug->SetFreezeTimer(8);
    bug->TakeDamage(1, 6, 3, first);
    EXPECT_FLOAT_EQ(bug->GetFreezeTimer(), 8);
    EXPECT_FLOAT_EQ(bug->GetPoisonTimer(), 3);
    EXPECT_EQ(bug->GetPoisoner(), first);
    // A smaller poison keeps the poisoner, a larger one replaces it.
    bug->TakeDamage(1, 0, 2, second);
    EXPECT_EQ(bug->GetPoisoner(), first);
    // Both timers rise here, freeze from 8 to 9 and poison from 3 to 10, and the larger poison
    // brings its own source along as the poisoner.
    bug->TakeDamage(1, 9, 10, second);
    EXPECT_FLOAT_EQ(bug->GetFreezeTimer(), 9);
    EXPECT_FLOAT_EQ(bug->GetPoisonTimer(), 10);
    EXPECT_EQ(bug->GetPoisoner(), second);
    // Three hits of 1 from 100. The poison has cost nothing yet, because it works over frames and
    // none has run.
    EXPECT_FLOAT_EQ(bug->GetCurrentHealth(), 97);
    EXPECT_TRUE(bug->HadConflict());
}

// Immunity covers just the poison: the hit that carries it still costs its 1 health, leaving 99.
TEST_F(ceBugCombatTest, PoisonImmuneClassesShakeItOff)
{
    for (const char* bugClass : {"toxicbug", "stinkbug", "toxichero", "toxichero_tick"})
    {
        SCOPED_TRACE(bugClass);
        ceBug* bug = Place(bugClass, 0, {0, 0, 0}, {"sp InitialHealth 100"});
        bug->TakeDamage(1, 0, 10, nullptr);
        EXPECT_FLOAT_EQ(bug->GetPoisonTimer(), 0);
        EXPECT_FLOAT_EQ(bug->GetCurrentHealth(), 99);
    }
}

struct cDamageCase
{
    const char* what;
    const char* bugClass;
    // The state the bug is put in before the hit; 0 keeps it idle.
    int32_t state;
    float damage;
    float health;       // expected after
    int32_t stateAfter;
};

TEST_F(ceBugCombatTest, DamageLowersHealthAndStartsTheDeath)
{
    // A bug starts each row with 100 health, so 30 leaves 70 and 130 stops at 0 rather than -30.
    // The bigbangbug loses all 100 to a hit of 0.1. The last four rows expect both health and
    // state to stay as they were.
    const cDamageCase cases[] = {
        {"a plain hit", "ant", 0, 30, 70, 0},
        {"a killing hit clamps at 0", "ant", 0, 130, 0, ceBug::bs_dying},
        {"a hostile hit makes no more sparks than the systems hold", "ant", 0, 1e9f, 0, ceBug::bs_dying},
        {"a bigbangbug dies of any hit", "bigbangbug", 0, 0.1f, 0, ceBug::bs_dying},
        {"a dying bug is not hurt", "ant", ceBug::bs_dying, 30, 100, ceBug::bs_dying},
        {"nor a dead one", "ant", ceBug::bs_dead, 30, 100, ceBug::bs_dead},
        {"nor a captive", "ant", ceBug::bs_captive, 30, 100, ceBug::bs_captive},
        {"nor a tick", "tick", 0, 30, 100, 0},
    };
    for (const cDamageCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ceBug* bug = Place(c.bugClass, 0, {0, 0, 0}, {"sp InitialHealth 100"});
        // Placed bugs are idle, so the state of the row is set just before the hit.
        bug->SetBugState(c.state);
        bug->TakeDamage(c.damage, 0, 0, nullptr);
        EXPECT_FLOAT_EQ(bug->GetCurrentHealth(), c.health);
        EXPECT_EQ(bug->GetBugState(), c.stateAfter);
    }
}

TEST_F(ceBugCombatTest, TheRingFollowsHealthAndAZeroHitOnlyAlerts)
{
    ceBug* bug = Place("ant", 0, {0, 0, 0}, {"sp InitialHealth 100"});
    // Lowers health without a hit, so that the hit of 0 that follows has a changed value to bring
    // the ring in line with.
    bug->SetCurrentHealth(50);
    bug->TakeDamage(0, 0, 0, nullptr);
    // The expected sizes fit 0.2 + 15 x health / InitialHealth: 50 of 100 gives 7.7, and 25 of 100
    // gives 3.95 below.
    EXPECT_FLOAT_EQ(bug->GetRingTargetSize(), 7.7f);
    EXPECT_FLOAT_EQ(bug->GetAlertTimer(), 2);
    EXPECT_FLOAT_EQ(bug->GetRingTimer(), 0);
    bug->TakeDamage(25, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(bug->GetRingTargetSize(), 3.95f);
    // A hit that costs health raises the alert from 2 to 6 and also starts the ring timer, which
    // the hit of 0 left at 0.
    EXPECT_FLOAT_EQ(bug->GetAlertTimer(), 6);
    EXPECT_FLOAT_EQ(bug->GetRingTimer(), 5);
    // A class of no health does not divide by it.
    ceBug* hollow = Place("ant", 0, {0, 0, 0}, {"sp InitialHealth 0"});
    hollow->TakeDamage(0, 0, 0, nullptr);
    // With InitialHealth 0 the health share counts as 0, so just the base size of 0.2 is left.
    EXPECT_FLOAT_EQ(hollow->GetRingTargetSize(), 0.2f);
}

// The two hits close in on the switch point: with 6 of 20 health left the bee still has its
// MeleeDamage of 2, with 5 left it has its SpecialDamage of 9.
TEST_F(ceBugCombatTest, AWoundedBeeStingsWithItsSpecialDamage)
{
    ceBug* bee = Place("bee", 0, {0, 0, 0}, {"sp InitialHealth 20", "sp MeleeDamage 2", "sp SpecialDamage 9"});
    bee->TakeDamage(14, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(bee->GetMeleeDamage(), 2);
    bee->TakeDamage(1, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(bee->GetMeleeDamage(), 9);
}

// ---- Melee and spray ---------------------------------------------------------------------------

TEST_F(ceBugCombatTest, AMeleeHitFrameLandsOncePerLoop)
{
    // The one hit time is 0.5, halfway through the one-second animation. Both waits are 0, so the
    // attack starts over without a pause and the loops follow each other.
    ceBug* attacker = Place("ant", 0, {0, 0, 0},
                            {"sp Radius 2", "sp Model bugbody", "sp AnimNormalAttack bugattack", "sp MeleeDamage 10",
                             "sp MeleeDistance 5", "sp AttackHitFrame 0.5 -1 -1 -1", "sp AttackWaitMin 0",
                             "sp AttackWaitMax 0", "sp AttackSfx sfx/bite"});
    ceBug* victim = Place("ant", 1, {0, 4, 0}, {"sp Radius 2", "sp InitialHealth 100"});
    attacker->SetBugState(ceBug::bs_melee);
    // The state step has to run once to start the attack animation; before that there is no attack
    // time to read.
    battle.Frame(kStep);
    ASSERT_EQ(attacker->GetModel()->GetAnimation(), ceBug::kSlotNormalAttack);
    // Step by step over two loops: each hit lands on the step whose animation time first
    // reaches 0.5, and only then.
    // The state step reads the time the previous frame's animation update reached.
    int hits = 0;
    float earlier = attacker->GetModel()->GetAnimationTime();
    for (int i = 0; i < 250; i++)
    {
        const float now = attacker->GetModel()->GetAnimationTime();
        const float health = victim->GetCurrentHealth();
        battle.Frame(kStep);
        // When the animation wraps, the time drops, say from 0.99 to 0, and earlier is then above
        // 0.5, so a new loop does not count as a crossing by itself.
        const bool crossed = earlier < 0.5f && now >= 0.5f;
        // Compares in both directions: a hit on any other step fails just as a missing hit on the
        // crossing step does.
        EXPECT_EQ(victim->GetCurrentHealth() != health, crossed) << earlier << " " << now;
        hits += victim->GetCurrentHealth() != health ? 1 : 0;
        EXPECT_FLOAT_EQ(victim->GetCurrentHealth(), crossed ? health - 10 : health);
        earlier = now;
    }
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(battle.sounds.Count("sfx/bite"), 2);
    EXPECT_TRUE(victim->HadConflict());
}

// The sting of 50 exceeds the victim's 40 health, so one hit kills. The same hit empties the bee's
// own 10 health, though no one attacks it.
TEST_F(ceBugCombatTest, ABeeDiesOfItsStingAndTheKillIsCredited)
{
    ceBug* bee = Place("bee", 0, {0, 0, 0},
                       {"sp Radius 2", "sp Model bugbody", "sp AnimNormalAttack bugattack", "sp MeleeDamage 50",
                        "sp AttackHitFrame 0.125 -1 -1 -1", "sp InitialHealth 10", "sp WinText GUI_WASP"});
    ceBug* victim = Place("ant", 1, {0, 3, 0}, {"sp Radius 2", "sp InitialHealth 40"});
    bee->SetBugState(ceBug::bs_melee);
    // The hit time of 0.125 is one frame of an eighth second. Three frames leave room for the
    // frame that starts the animation and for the state step reading the time of the frame before.
    Frames(3, kEighth);
    EXPECT_FLOAT_EQ(victim->GetCurrentHealth(), 0);
    // The victim may already have moved on from dying within these frames, so any state numbered
    // from dying upwards is accepted.
    EXPECT_GE(victim->GetBugState(), ceBug::bs_dying);
    EXPECT_EQ(bee->GetKills(), 1);
    EXPECT_EQ(Counter(0, eCounter::kTotalBattlesWon), 1);
    EXPECT_FLOAT_EQ(bee->GetCurrentHealth(), 0);
    EXPECT_NE(bee->GetBugState(), ceBug::bs_melee);
    EXPECT_TRUE(bee->GetBugState() == ceBug::bs_dying || bee->GetBugState() == ceBug::bs_dead);
}

// Four ants stand around one sprayer, and three of them each break a single condition: direction,
// distance or side. The fourth is watched step by step, so that its health loss can be matched
// with the animation time.
TEST_F(ceBugCombatTest, TheSprayPoisonsOnlyInsideItsConeBetweenTheFirstTwoHitFrames)
{
    // The first two hit times open and close the spray, here from 0.25 to 0.5. RangedDamage is a
    // rate of 60 a second, RangedDistance the reach, and RangedRange 0.9 the narrow cone.
    ceBug* sprayer = Place("toxicbug", 0, {0, 0, 0},
                           {"sp Radius 2", "sp Model bugbody", "sp AnimNormalAttack bugattack", "sp RangedDamage 60",
                            "sp RangedDistance 100", "sp RangedRange 0.9", "sp AttackHitFrame 0.25 0.5 -1 -1",
                            "sp AttackWaitMin 100", "sp AttackWaitMax 100"});
    ceBug* ahead = Place("ant", 1, {0, 50, 0}, {"sp InitialHealth 100"});
    // Its direction has a cosine of about 5 / 50.2 = 0.1, far below 0.9, while its distance is
    // well inside the reach of 100.
    ceBug* aside = Place("ant", 1, {50, 5, 0}, {"sp InitialHealth 100"});
    // Dead ahead, but 1 beyond the RangedDistance of 100.
    ceBug* far = Place("ant", 1, {0, 101, 0}, {"sp InitialHealth 100"});
    ceBug* friendly = Place("ant", 0, {0, 40, 0}, {"sp InitialHealth 100"});
    sprayer->SetBugState(ceBug::bs_ranged);
    battle.Frame(kStep);
    ASSERT_EQ(sprayer->GetModel()->GetAnimation(), ceBug::kSlotNormalAttack);
    float sprayed = 0.0f;
    while (sprayer->GetBugState() == ceBug::bs_ranged)
    {
        // The state step reads the time the previous frame's animation update reached.
        const float time = sprayer->GetModel()->GetAnimationTime();
        const float health = ahead->GetCurrentHealth();
        battle.Frame(kStep);
        const bool inWindow = time > 0.25f && time < 0.5f;
        // 0.6 a step from the spray, 0.02 from the poison once it runs.
        EXPECT_EQ(health - ahead->GetCurrentHealth() > 0.3f, inWindow) << time;
        // The cloud's emission follows the same window as the damage, so what is seen matches what
        // hurts.
        EXPECT_FLOAT_EQ(sprayer->GetPoisonCloudEmitter().GetRate(), inWindow ? 150.0f : 0.0f) << time;
        sprayed += health - ahead->GetCurrentHealth();
    }
    // A quarter second of spray at 60 a second, then the poison's 2 a second.
    EXPECT_GT(sprayed, 15.0f);
    // The spray stops at 0.5 and the animation ends at 1, so the poison has been running down for
    // a while by now; the check leaves room for that.
    EXPECT_GT(ahead->GetPoisonTimer(), 9.0f);
    EXPECT_EQ(ahead->GetPoisoner(), sprayer);
    EXPECT_FLOAT_EQ(aside->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(far->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(friendly->GetCurrentHealth(), 100);
    EXPECT_EQ(aside->GetPoisoner(), nullptr);
}

// Poison costs 2 health a second. A bug of 30 is left with 10 after ten seconds, while one of 19
// dies at 9.5 seconds, shortly before its poison would have run out.
TEST_F(ceBugCombatTest, PoisonTakesTwentyHealthOverTenSecondsAndCreditsThePoisoner)
{
    // Stands 300 or more from both ants, so their loss comes from the poison alone.
    ceBug* poisoner = Place("toxicbug", 0, {0, 500, 0}, {"sp WinText GUI_WASP"});
    ceBug* survivor = Place("ant", 1, {0, 0, 0}, {"sp InitialHealth 30"});
    ceBug* victim = Place("ant", 1, {0, 200, 0}, {"sp InitialHealth 19"});
    survivor->TakeDamage(0, 0, 10, poisoner);
    victim->TakeDamage(0, 0, 10, poisoner);
    // At 9.25 seconds the victim has lost about 18.5 of its 19, so no kill may be counted yet.
    Frames(74, kEighth);  // 9.25 s
    EXPECT_EQ(poisoner->GetKills(), 0);
    // 81 frames make 10.125 seconds, past both the death at 9.5 and the end of the poison at 10.
    Frames(7, kEighth);
    EXPECT_FLOAT_EQ(victim->GetCurrentHealth(), 0);
    EXPECT_EQ(poisoner->GetKills(), 1);
    EXPECT_EQ(Counter(0, eCounter::kTotalBattlesWon), 1);
    // The fixed steps of eighth-second frames round the ten seconds to a step or so.
    EXPECT_NEAR(survivor->GetCurrentHealth(), 10.0f, 0.3f);
    EXPECT_FLOAT_EQ(survivor->GetPoisonTimer(), 0);
}

TEST_F(ceBugCombatTest, ASpiderVolleySendsTwentyWebsAndReloads)
{
    // Two seconds: the volley leaves at 1.15.
    battle.WriteData("Models/bugweb.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 30 1 0 0"});
    // RangedRange -1 admits every direction, as no cosine is lower. The long waits keep a second
    // volley from starting, and the two sounds differ so that the check tells which one the volley
    // plays.
    ceBug* spider = Place("spider", 0, {0, 0, 0},
                          {"sp Radius 2", "sp Model bugbody", "sp AnimSpecialAttack bugweb", "sp RangedDamage 100",
                           "sp RangedRange -1", "sp SpecialDamage 40", "sp Reload 7", "sp AttackSfx 0",
                           "sp AttackBSfx sfx/volley", "sp AttackWaitMin 100", "sp AttackWaitMax 100"});
    ceBug* target = Place("ant", 1, {0, 60, 0}, {"sp Radius 4"});
    spider->SetBugState(ceBug::bs_ranged);
    std::vector<ceProjectile*> webs;
    // The loop stops after the first frame that shows a web, but that frame's children are gone
    // through to the end, so a volley released at once is counted whole.
    for (int i = 0; i < 250 && webs.empty(); i++)
    {
        battle.Frame(kStep);
        for (int c = 0; c < battle.host.world.GetChildCount(); c++)
        {
            cModule* child = battle.host.world.GetChild(c);
            if (child->GetTag().Equals("PROJECTILE"))
            {
                webs.push_back(static_cast<ceProjectile*>(child));
            }
        }
    }
    // Has to stop the test on failure, because webs[0] is read below.
    ASSERT_EQ(webs.size(), 20u);
    EXPECT_GE(spider->GetModel()->GetAnimationTime(), 1.15f);
    EXPECT_EQ(battle.sounds.Count("sfx/volley"), 1);
    EXPECT_NEAR(spider->GetReloadTimer(), 7, 0.02f);
    bool speedsDiffer = false;
    for (ceProjectile* web : webs)
    {
        EXPECT_GE(web->GetSpeed(), 40);
        EXPECT_LT(web->GetSpeed(), 70);
        speedsDiffer = speedsDiffer || web->GetSpeed() != webs[0]->GetSpeed();
        // The spread scales with the target's radius of 4: up to 2.8 to either side in x and y,
        // and from 0 to 4.2 upwards, where up is negative z.
        const cVector offset = web->GetAimOffset();
        EXPECT_LE(std::fabs(offset.x), 0.7f * 4);
        EXPECT_LE(std::fabs(offset.y), 0.7f * 4);
        EXPECT_LE(offset.z, 0);
        EXPECT_GE(offset.z, -1.5f * 4 * 0.7f);
        EXPECT_EQ(web->GetTarget(), target);
        EXPECT_EQ(web->GetOwner(), spider);
        // The SpecialDamage of 40 is shared among the 20 webs, which makes 2 for each.
        EXPECT_FLOAT_EQ(web->GetDamage(), 2);
        EXPECT_FALSE(web->IsHeld());
    }
    EXPECT_TRUE(speedsDiffer);
}

// ---- Death -------------------------------------------------------------------------------------

TEST_F(ceBugCombatTest, AKilledEnemyLeavesOrbsAboveAheadAndBehind)
{
    ceBug* enemy = Place("ant", 1, {10, 20, 0}, {"sp HiveDamage 3"});
    enemy->Die(false);
    const std::vector<ceEssence*> orbs = Orbs();
    ASSERT_EQ(orbs.size(), 3u);
    // The essence is counted as soon as the bug dies, while the orbs are still on their way.
    EXPECT_EQ(Counter(0, eCounter::kEssence), 3);
    // Worked from the death at (10, 20, 0) with the bug facing +y: all three rise to z -100, one
    // straight up, one 50 ahead at y 70, one 50 behind at y -30.
    const cVector destinations[] = {{10, 20, -100}, {10, 70, -100}, {10, -30, -100}};
    for (const cVector& expected : destinations)
    {
        bool met = false;
        for (ceEssence* orb : orbs)
        {
            // The orbs may come in any order, so each expected place is looked for among all of
            // them, with a small tolerance for rounding.
            met = met || (orb->GetDestination() - expected).Length() < 1e-3f;
            EXPECT_TRUE(orb->IsFlying());
        }
        EXPECT_TRUE(met) << expected.x << " " << expected.y << " " << expected.z;
    }
    EXPECT_EQ(Counter(1, eCounter::kBugsLost), 0);  // no second player in a one-player battle
}

struct cEssenceCase
{
    const char* what;
    // Sets the number of orbs; the rows show halves going up, 0.5 to 1 and 2.5 to 3, and a limit
    // of 50.
    float hiveDamage;
    int32_t side;
    bool twoPlayer;
    const char* levelType;
    int orbs;
};

// The rows with 3 points differ from a battle that would give three orbs in just one thing, the
// side, the player count or the level type, and that alone brings the count to 0.
TEST_F(ceBugCombatTest, OrbsOnlyForEnemiesInAOnePlayerBattle)
{
    const cEssenceCase cases[] = {
        {"half a point", 0.5f, 1, false, "battle", 1},
        {"two and a half", 2.5f, 1, false, "battle", 3},
        {"none", 0.0f, 1, false, "battle", 0},
        {"a friendly bug", 3.0f, 0, false, "battle", 0},
        {"two players", 3.0f, 1, true, "battle", 0},
        {"the menu level", 3.0f, 1, false, "menu", 0},
        {"a hostile value is bounded", 1e9f, 1, false, "battle", 50},
    };
    for (const cEssenceCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        battle.host.RemoveAllEntities();
        // The counter belongs to the player and not to an entity, so clearing the world does not
        // reset it between rows.
        battle.host.players[0].counters[int(eCounter::kEssence)] = 0;
        battle.context.twoPlayer = c.twoPlayer;
        battle.context.levelType = c.levelType;
        ceBug* bug = Place("ant", c.side, {0, 0, 0}, {"sp HiveDamage " + std::to_string(c.hiveDamage)});
        bug->Die(false);
        EXPECT_EQ(static_cast<int>(Orbs().size()), c.orbs);
        EXPECT_EQ(Counter(0, eCounter::kEssence), c.orbs);
    }
    // std::to_string writes six decimals, which is why the logged value of 1e9 ends in .000000.
    EXPECT_TRUE(Logged("HiveDamage 1000000000.000000 leaves too many essence orbs: 50 are left."));
}

// Two blasts with different rules. The tick's death reaches both sides, flyers and bugs 500 away,
// and earns no kills. The bigbangbug's death costs its SpecialDamage of 30 within its AirDistance
// of 40, and spares flyers and its own side.
TEST_F(ceBugCombatTest, AToxicHeroTickKillsEveryoneAndABigbangbugOnlyNearbyEnemyWalkers)
{
    // HiveDamage 0 keeps essence orbs out of the scene.
    ceBug* tick = Place("toxichero_tick", 1, {0, 0, 0}, {"sp HiveDamage 0"});
    ceBug* friendly = Place("ant", 1, {0, 500, 0}, {"sp InitialHealth 50"});
    ceBug* enemy = Place("wasp", 0, {0, -500, 0}, {"sp CanFly 1", "sp InitialHealth 50"});
    tick->Die(false);
    EXPECT_EQ(friendly->GetBugState(), ceBug::bs_dying);
    EXPECT_EQ(enemy->GetBugState(), ceBug::bs_dying);
    EXPECT_EQ(tick->GetKills(), 0);
    EXPECT_EQ(Counter(0, eCounter::kTotalBattlesWon), 0);
    EXPECT_FLOAT_EQ(battle.host.camera.GetShakeDuration(), 2);

    battle.host.RemoveAllEntities();
    ceBug* bomb = Place("bigbangbug", 1, {0, 0, 0}, {"sp AirDistance 40", "sp SpecialDamage 30", "sp HiveDamage 0"});
    // At 30 it is inside the reach of 40 and falls from 100 to 70; the next ant, at 50, is
    // outside.
    ceBug* near = Place("ant", 0, {0, 30, 0}, {"sp InitialHealth 100"});
    ceBug* far = Place("ant", 0, {0, 50, 0}, {"sp InitialHealth 100"});
    ceBug* flyer = Place("wasp", 0, {0, 10, 0}, {"sp CanFly 1", "sp InitialHealth 100"});
    ceBug* own = Place("ant", 1, {0, 10, 0}, {"sp InitialHealth 100"});
    bomb->Die(false);
    EXPECT_FLOAT_EQ(near->GetCurrentHealth(), 70);
    EXPECT_FLOAT_EQ(far->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(flyer->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(own->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(bomb->GetExplosionGlowTimer(), 1.5f);
}

// With 1 health and a loss of 2 a second the bug dies after about half a second; the 8 frames make
// one second, enough to get from dying to dead. There is no poisoner to credit, but the loss still
// counts and ends the row of 4 wins.
TEST_F(ceBugCombatTest, APoisonDeathOfAFriendlyBugResetsTheWinsInARow)
{
    battle.host.players[0].counters[int(eCounter::kWinsInRow)] = 4;
    ceBug* victim = Place("ant", 0, {0, 0, 0}, {"sp InitialHealth 1"});
    victim->TakeDamage(0, 0, 10, nullptr);
    Frames(8, kEighth);
    EXPECT_EQ(victim->GetBugState(), ceBug::bs_dead);
    EXPECT_EQ(Counter(0, eCounter::kWinsInRow), 0);
    EXPECT_EQ(Counter(0, eCounter::kBugsLost), 1);
}

TEST_F(ceBugCombatTest, KillsAwardTheirMedalsAtTheirThresholds)
{
    ceBug* flyer = Place("wasp", 0, {0, 0, 0}, {"sp CanFly 1"});
    ceBug* enemyFlyer = Place("wasp", 1, {0, 100, 0}, {"sp CanFly 1"});
    ceBug* enemyWalker = Place("ant", 1, {0, 100, 0}, {});
    // OnKill is called directly and does just the bookkeeping, so the same living bug can serve as
    // the victim again and again.
    flyer->OnKill(enemyFlyer);
    flyer->OnKill(enemyFlyer);
    EXPECT_FALSE(Awarded(4));
    flyer->OnKill(enemyFlyer);
    EXPECT_TRUE(Awarded(4));
    EXPECT_EQ(Counter(0, eCounter::kAirBattlesWon), 3);
    // Four walkers bring this bug to seven kills, past the five that medals 6 and 7 ask for, but
    // one short of the fifth walker that medal 5 needs.
    for (int i = 0; i < 4; i++)
    {
        flyer->OnKill(enemyWalker);
    }
    EXPECT_FALSE(Awarded(5));
    EXPECT_TRUE(Awarded(6));  // five in a row
    EXPECT_TRUE(Awarded(7));  // this bug's fifth kill
    flyer->OnKill(enemyWalker);
    EXPECT_TRUE(Awarded(5));
    EXPECT_EQ(Counter(0, eCounter::kBombed), 5);
    // Three flyers and five walkers: the total takes in both kinds, while the air and bombed
    // counters split them.
    EXPECT_EQ(Counter(0, eCounter::kTotalBattlesWon), 8);
    // An enemy killer counts for the second player only.
    ceBug* enemy = Place("ant", 1, {0, 0, 0}, {});
    enemy->OnKill(flyer);
    EXPECT_EQ(Counter(0, eCounter::kTotalBattlesWon), 8);
    EXPECT_EQ(enemy->GetKills(), 1);

    // Medal 8: the third friendly bug at the hive without a fight.
    for (int i = 0; i < 3; i++)
    {
        EXPECT_FALSE(Awarded(8));
        // Die(true) is the death at the hive. These bugs have taken no hit and fought no one, so
        // they count towards the medal and, as checked below, not as losses.
        Place("ant", 0, {0, 0, 0}, {})->Die(true);
    }
    EXPECT_TRUE(Awarded(8));
    EXPECT_EQ(Counter(0, eCounter::kBugsLost), 0);
}

// The pitch goes against the size, and both rows fit 3 / radius: radius 1 gives 3 and radius 3
// gives 1. The flash goes with the size, at ten times the radius.
TEST_F(ceBugCombatTest, SmallBugsExplodeHigherAtTheHive)
{
    const struct
    {
        float radius;
        float pitch;
    } cases[] = {{1, 3}, {3, 1}};
    for (const auto& c : cases)
    {
        // Clears the sounds of the row before, so that the count of one explosion_03 holds per
        // bug.
        battle.sounds.played.clear();
        Place("ant", 1, {0, 0, 0}, {"sp Radius " + std::to_string(c.radius)})->Die(true);
        const cSoundRecorder::cPlayed* played = battle.sounds.Last("sfx/explosion_01");
        ASSERT_NE(played, nullptr);
        EXPECT_FLOAT_EQ(played->pitch, c.pitch);
        EXPECT_EQ(battle.sounds.Count("sfx/explosion_03"), 1);
        ASSERT_FALSE(battle.host.flashes.empty());
        EXPECT_FLOAT_EQ(battle.host.flashes.back().range, 10 * c.radius);
    }
    EXPECT_TRUE(Orbs().empty());
}

TEST_F(ceBugCombatTest, ACarriersDropIsThrownOntoThePath)
{
    ceWayPoint* a = battle.AddWaypoint("a", {0, 0, 0});
    ceWayPoint* b = battle.AddWaypoint("b", {0, 60, 0});
    cBattleCore::Chain({a, b});
    // The carrier dies 40 to the side of the path, which runs along x = 0 from y 0 to 60, so the
    // drop has a real distance to cover.
    ceBug* carrier = Place("bee", 1, {40, 30, 0}, {"sp CanGather 1", "sp HiveDamage 0"});
    auto* drop = static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR"));
    carrier->PickUpNectar(drop);
    ASSERT_EQ(carrier->GetCarriedNectar(), drop);
    carrier->Die(false);
    // The link is kept at both ends, and the death has to clear the carrier's as well as the
    // nectar's.
    EXPECT_EQ(carrier->GetCarriedNectar(), nullptr);
    EXPECT_EQ(drop->GetCarrier(), nullptr);
    EXPECT_TRUE(drop->IsJumping());
    EXPECT_NE(drop->GetWaypoint(), nullptr);
}

}  // namespace
