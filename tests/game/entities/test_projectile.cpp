// Projectiles on the battle fixture: arrival by distance for each kind, seeking, area hits, the
// web's freeze, hold and leave, expiry, the pan, and targets or owners that go in flight.
#include <gtest/gtest.h>

#include <string>

#include "game/entities/ceBug.h"
#include "game/entities/ceProjectile.h"
#include "tests/game/entities/BugBehaviourSupport.h"
#include "tests/game/entities/EntityTestSupport.h"

namespace
{

// Launches projectiles at placed bugs, steps the battle and checks flight, arrival, damage, sounds
// and removal. Launch fixes the kind, target, owner and first destination; frames then move the
// projectile until it arrives or its lifetime ends, and a finished one is marked dead before the
// host removes it. A web instead changes its kind as it goes, from flying to holding to leaving.
// Speeds are per second, so a step of kStep covers a hundredth of the speed. Loops clear all
// entities first, which leaves earlier bug pointers invalid.
class ceProjectileTest : public cBugBehaviourTest
{
protected:
    // The offset is added to the target's position to give the aim point. The position is set
    // before Launch, so the projectile is already at its start when launched.
    ceProjectile* Shoot(const cVector& from, ceBug* target, ceBug* owner, float speed, int32_t kind, float lifetime,
                        const cVector& offset, float damage, float seekRange = 0.0f,
                        const char* sound = "sfx/shot_hit")
    {
        auto* projectile = static_cast<ceProjectile*>(battle.host.SpawnEntity("Projectile", "PROJECTILE"));
        projectile->SetPosition(from);
        projectile->Launch(target, owner, speed, sound, kind, lifetime, offset, 0xFF9F30FF, damage, false, seekRange);
        return projectile;
    }

    // Looks up by name and compares addresses without touching the projectile, so it may be called
    // after the host has deleted it. It needs at most one projectile in the battle, since the
    // lookup gives back a single one.
    bool Gone(const ceProjectile* projectile) const { return battle.host.FindEntity("Projectile") != projectile; }
};

TEST_F(ceProjectileTest, AStraightShotTwoOffHitsInItsFirstStepAndCreditsTheKill)
{
    ceBug* owner = Place("ant", 0, {0, -100, 0}, {"sp WinText GUI_WASP"});
    ceBug* target = Place("ant", 1, {0, 0, 0}, {"sp InitialHealth 10"});
    // At speed 55 a step covers 0.55, less than the distance of 2. The hit therefore comes from
    // being close enough, not from reaching the point.
    ceProjectile* shot = Shoot({0, 0, 2}, target, owner, 55, ceProjectile::kStraight, 60, {0, 0, 0}, 10);
    battle.Frame(kStep);
    EXPECT_TRUE(shot->IsDead());
    EXPECT_FLOAT_EQ(target->GetCurrentHealth(), 0);
    EXPECT_EQ(owner->GetKills(), 1);
    EXPECT_EQ(battle.sounds.Count("sfx/shot_hit"), 1);
    battle.Frame(kStep);
    // Dead after the first frame, removed by the second. Tests that read a projectile after its
    // hit rely on that gap.
    EXPECT_TRUE(Gone(shot));
}

TEST_F(ceProjectileTest, ExpiryOnTheArrivalStepHitsOnce)
{
    ceBug* owner = Place("ant", 0, {0, -100, 0}, {});
    ceBug* target = Place("ant", 1, {0, 0, 0}, {"sp InitialHealth 100"});
    // A lifetime of 0.005 s is shorter than one step, so expiry and arrival fall into the same
    // frame.
    Shoot({0, 0, 2}, target, owner, 55, ceProjectile::kStraight, 0.005f, {0, 0, 0}, 10);
    battle.Frame(kStep);
    // Expiry drops the target first: the burst comes once, the damage not at all.
    EXPECT_FLOAT_EQ(target->GetCurrentHealth(), 100);
    EXPECT_EQ(battle.sounds.Count("sfx/shot_hit"), 0);
    Frames(3, kStep);
}

// A starting distance just inside or just outside a kind's arrival distance, and whether the first
// step should hit.
struct cArrivalCase
{
    int32_t kind;
    float distance;
    bool hits;
};

TEST_F(ceProjectileTest, SeekersArriveAtTheirKindsDistance)
{
    // The limits are 20 for the air cloud, 16 for the air seeker and 8 for both ground kinds, each
    // tried 0.1 to either side.
    const cArrivalCase cases[] = {
        {ceProjectile::kAirCloud, 19.9f, true},      {ceProjectile::kAirCloud, 20.1f, false},
        {ceProjectile::kAirSeeker, 15.9f, true},     {ceProjectile::kAirSeeker, 16.1f, false},
        {ceProjectile::kGroundCloud, 7.9f, true},    {ceProjectile::kGroundCloud, 8.1f, false},
        {ceProjectile::kGroundSeeker, 7.9f, true},   {ceProjectile::kGroundSeeker, 8.1f, false},
    };
    for (const cArrivalCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.distance));
        battle.host.RemoveAllEntities();
        const bool air = c.kind == ceProjectile::kAirCloud || c.kind == ceProjectile::kAirSeeker;
        ceBug* owner = Place("ant", 0, {0, -300, 0}, {});
        // Air kinds get a flyer and ground kinds a walker, so that the distance alone decides the
        // outcome.
        ceBug* target = Place(air ? "wasp" : "ant", 1, {0, 0, 0}, {air ? "sp CanFly 1" : "sp CanFly 0"});
        // Almost no speed: the distance stays what it was.
        ceProjectile* seeker = Shoot({0, c.distance, -3}, target, owner, 0.01f, c.kind, 60, {0, 0, -3}, 1);
        battle.Frame(kStep);
        EXPECT_EQ(seeker->IsDead(), c.hits);
    }
}

TEST_F(ceProjectileTest, AFlyingProjectileFacesTheWayItHeadedBeforeItsMove)
{
    // Each flies one step; it faces along destination - position as they were before the
    // move, not as the move (past the point, or towards a re-aimed destination) left them.
    const struct
    {
        const char* name;
        int32_t kind;
        bool withTarget;
        float speed;
        cVector offset;
    } cases[] = {
        {"a straight shot overshooting its point", ceProjectile::kStraight, false, 500.0f, {0, 4, 0}},
        {"a straight shot re-aimed at its target", ceProjectile::kStraight, true, 50.0f, {0, 0, 0}},
        {"a ground seeker closing on a walker", ceProjectile::kGroundSeeker, true, 100.0f, {0, 0, -3}},
        {"an air seeker sinking without a target", ceProjectile::kAirSeeker, false, 300.0f, {0, 100, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        battle.host.RemoveAllEntities();
        ceBug* owner = Place("ant", 0, {0, -300, 0}, {});
        ceBug* target = c.withTarget ? Place("ant", 1, {80, 60, 0}, {}) : nullptr;
        ceProjectile* shot = Shoot({0, 0, 0}, target, owner, c.speed, c.kind, 60, c.offset, 1, 500);
        // Launched at the target where it was, then the target steps aside.
        if (target != nullptr)
        {
            // The destination still holds the old place until the next step. The straight shot
            // must face (0.8, 0.6, 0), although the target now lies on the other side.
            target->SetPosition(cVector{-80.0f, 60.0f, 0.0f});
        }
        // Read before the frame, because the step changes both the position and the destination.
        const cVector heading = Normalized(shot->GetDestination() - shot->GetPosition());
        battle.Frame(kStep);
        ASSERT_FALSE(shot->IsDead());
        ExpectNear(shot->GetDirection(), heading, 1e-4f);
    }
}

TEST_F(ceProjectileTest, ASeekerKeepsItsTargetBeyondRangeAndWithoutOneSinksAndMisses)
{
    ceBug* owner = Place("ant", 0, {0, -300, 0}, {});
    ceBug* chosen = Place("wasp", 1, {0, 200, 0}, {"sp CanFly 1"});
    Place("wasp", 1, {0, 30, 0}, {"sp CanFly 1"});  // nearer, but beyond the seek range
    // The seek range is 10, yet the chosen target is 200 away. The range limits the search for a
    // new target and does not make the seeker drop the one it was given.
    ceProjectile* seeker = Shoot({0, 0, 0}, chosen, owner, 10, ceProjectile::kAirSeeker, 60, {0, 0, -3}, 1, 10);
    Frames(5, kStep);
    EXPECT_EQ(seeker->GetTarget(), chosen);

    battle.host.RemoveAllEntities();
    // Placed again, because clearing the battle removed the earlier owner.
    owner = Place("ant", 0, {0, -300, 0}, {});
    ceProjectile* lost = Shoot({0, 0, 0}, nullptr, owner, 1, ceProjectile::kAirSeeker, 0.5f, {0, 500, 0}, 1, 10,
                               "sfx/attack_antiairhit");
    Frames(25, kStep);
    // Without a target the destination's z grows from 0 to 10 in a quarter of a second, so the
    // seeker's path bends as it flies.
    EXPECT_NEAR(lost->GetDestination().z, 10.0f, 0.01f);
    EXPECT_EQ(battle.sounds.Count("sfx/attack_antiairmiss"), 0);
    // 51 frames make 0.51 s, just past the lifetime of 0.5 s. Running out replaces the hit sound
    // given at launch with the miss sound.
    Frames(26, kStep);
    EXPECT_TRUE(lost->IsDead() || Gone(lost));
    EXPECT_EQ(battle.sounds.Count("sfx/attack_antiairmiss"), 1);
    EXPECT_EQ(battle.sounds.Count("sfx/attack_antiairhit"), 0);
}

TEST_F(ceProjectileTest, AnAreaHitHurtsTheOtherSidesBugsOfItsKindWithin35)
{
    for (const int32_t kind : {ceProjectile::kGroundCloud, ceProjectile::kAirCloud})
    {
        SCOPED_TRACE(kind);
        battle.host.RemoveAllEntities();
        const bool air = kind == ceProjectile::kAirCloud;
        ceBug* owner = Place("ant", 0, {0, -300, 0}, {"sp WinText GUI_WASP"});
        ceBug* walker = Place("ant", 1, {0, 20, 0}, {"sp InitialHealth 100"});
        ceBug* flyer = Place("wasp", 1, {20, 0, 0}, {"sp CanFly 1", "sp InitialHealth 100"});
        // Of the cloud's own kind and on the other side, so only its distance of 36, just over 35,
        // can spare it.
        ceBug* far = Place(air ? "wasp" : "ant", 1, {0, 36, 0}, {air ? "sp CanFly 1" : "sp CanFly 0"});
        ceBug* own = Place(air ? "wasp" : "ant", 0, {0, 5, 0}, {air ? "sp CanFly 1" : "sp CanFly 0"});
        // About 7 away with 5 health against 10 damage: it ends at 0, not at -5, and is the one
        // kill the owner is credited with.
        ceBug* weak = Place(air ? "wasp" : "ant", 1, {5, 5, 0}, {air ? "sp CanFly 1" : "sp CanFly 0",
                                                                 "sp InitialHealth 5"});
        // Launched without a target onto its own position, so it bursts in the first step and the
        // damage comes from the area alone.
        ceProjectile* cloud = Shoot({0, 0, 0}, nullptr, owner, 1, kind, 60, {0, 0, 0}, 10);
        battle.Frame(kStep);
        ASSERT_TRUE(cloud->IsDead());
        ceBug* hit = air ? flyer : walker;
        ceBug* spared = air ? walker : flyer;
        // The bug's own step of the same frame has started the poison already.
        EXPECT_NEAR(hit->GetCurrentHealth(), 90, 0.05f);
        EXPECT_NEAR(hit->GetPoisonTimer(), 10, 0.05f);
        EXPECT_EQ(hit->GetPoisoner(), owner);
        EXPECT_FLOAT_EQ(spared->GetCurrentHealth(), 100);
        EXPECT_FLOAT_EQ(far->GetCurrentHealth(), far->GetInitialHealth());
        EXPECT_FLOAT_EQ(own->GetCurrentHealth(), own->GetInitialHealth());
        EXPECT_EQ(weak->GetCurrentHealth(), 0);
        EXPECT_EQ(owner->GetKills(), 1);
    }
}

TEST_F(ceProjectileTest, AWebFreezesHoldsLeavesAndGoesWithoutDamageOnLeaving)
{
    ceBug* owner = Place("spider", 0, {0, -300, 0}, {});
    ceBug* target = Place("ant", 1, {0, 0, 0}, {"sp InitialHealth 100"});
    // The aim point is 5 beside the target and the web starts 0.5 from it, exactly one step at
    // speed 50.
    ceProjectile* web = Shoot({5.5f, 0, 0}, target, owner, 50, ceProjectile::kWebFlying, 60, {5, 0, 0}, 5);
    battle.Frame(kStep);
    EXPECT_EQ(web->GetKind(), ceProjectile::kWebHolding);
    EXPECT_FLOAT_EQ(target->GetCurrentHealth(), 95);
    // The target's own step of the same frame has counted its freeze down once.
    EXPECT_NEAR(target->GetFreezeTimer(), 6, 0.011f);
    // The hold starts at 6 s on arrival and is not counted down in that frame, unlike the freeze.
    EXPECT_FLOAT_EQ(web->GetHoldTimer(), 6);
    const cVector held = web->GetPosition();
    Frames(40, kEighth);  // 5 s
    EXPECT_EQ(web->GetKind(), ceProjectile::kWebHolding);
    EXPECT_FLOAT_EQ(web->GetPosition().x, held.x);
    int steps = 0;
    // 5 s have passed, so the remaining second takes about 100 steps. The limit of 200 ends the
    // loop should the web never leave.
    while (web->GetKind() == ceProjectile::kWebHolding && steps < 200)
    {
        battle.Frame(kStep);
        steps++;
    }
    EXPECT_NEAR(steps, 100, 2);
    EXPECT_EQ(web->GetKind(), ceProjectile::kWebLeaving);
    // Off to three times its offset from the target.
    EXPECT_NEAR(web->GetDestination().x, 15.0f, 1e-3f);
    battle.Frame(kStep);
    EXPECT_FLOAT_EQ(web->GetTargetSize(), 0);  // shrinking
    Frames(4, kEighth);
    EXPECT_TRUE(Gone(web));
    // Still 95: the 5 damage was dealt on arrival, and neither leaving nor vanishing hurts again
    // or plays the hit sound.
    EXPECT_FLOAT_EQ(target->GetCurrentHealth(), 95);
    EXPECT_EQ(battle.sounds.Count("sfx/shot_hit"), 0);
}

TEST_F(ceProjectileTest, AWebWithoutATargetVanishesRightAfterArriving)
{
    ceBug* owner = Place("spider", 0, {0, -300, 0}, {});
    ceProjectile* web = Shoot({0, 0, 0}, nullptr, owner, 50, ceProjectile::kWebFlying, 60, {0.5f, 0, 0}, 5);
    battle.Frame(kStep);
    EXPECT_EQ(web->GetKind(), ceProjectile::kWebHolding);
    // With no one to hold, the timer stays at 0, so the next frame already turns the web to
    // leaving and the one after ends it.
    EXPECT_FLOAT_EQ(web->GetHoldTimer(), 0);
    battle.Frame(kStep);
    EXPECT_EQ(web->GetKind(), ceProjectile::kWebLeaving);
    battle.Frame(kStep);
    EXPECT_TRUE(web->IsDead());
}

TEST_F(ceProjectileTest, TheHitPanIsNegatedInAReversedLevel)
{
    ceBug* owner = Place("ant", 0, {0, -300, 0}, {});
    // The pan is x / 1000, so 250 gives 0.25. Speed 0 keeps the shot in place.
    ceProjectile* shot = Shoot({250, 0, 0}, nullptr, owner, 0, ceProjectile::kStraight, 60, {250, 0, 0}, 1);
    EXPECT_FLOAT_EQ(shot->GetPan(), 0.25f);
    battle.context.twoPlayer = true;
    battle.context.levelReversed = true;
    // The same shot changes its sign without a new launch, so the pan is worked out when asked for
    // and not stored.
    EXPECT_FLOAT_EQ(shot->GetPan(), -0.25f);
}

TEST_F(ceProjectileTest, ATargetOrOwnerRemovedInFlightIsForgotten)
{
    ceBug* owner = Place("ant", 0, {0, -300, 0}, {});
    ceBug* target = Place("ant", 1, {0, 100, 0}, {});
    ceProjectile* shot = Shoot({0, 0, 0}, target, owner, 55, ceProjectile::kStraight, 60, {0, 0, 0}, 1);
    battle.Frame(kStep);
    battle.host.RemoveEntity(target);
    EXPECT_EQ(shot->GetTarget(), nullptr);
    EXPECT_EQ(shot->GetOwner(), owner);
    // 16 eighths are 2 s, enough for 110 units at speed 55.
    Frames(16, kEighth);  // flies on to the last destination, 100 away
    EXPECT_TRUE(Gone(shot));

    // The owner goes, the target stays: the kill is credited to no one.
    ceBug* victim = Place("ant", 1, {0, 0, 0}, {"sp InitialHealth 1"});
    ceBug* shooter = Place("ant", 0, {0, -300, 0}, {});
    ceProjectile* late = Shoot({0, 50, 0}, victim, shooter, 55, ceProjectile::kStraight, 60, {0, 0, 0}, 5);
    // Removed before the shot's first step, so the whole flight and the kill have to work without
    // an owner.
    battle.host.RemoveEntity(shooter);
    EXPECT_EQ(late->GetOwner(), nullptr);
    EXPECT_EQ(late->GetTarget(), victim);
    // 1.25 s at speed 55 covers about 69, more than the 50 to the victim.
    Frames(10, kEighth);
    EXPECT_FLOAT_EQ(victim->GetCurrentHealth(), 0);
    EXPECT_TRUE(Gone(late));
}

}  // namespace
