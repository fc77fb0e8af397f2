// The special attacks of state 7 and the spikes their classes hold, on the battle fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/ceBug.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceProjectile.h"
#include "tests/game/entities/SpecialTestSupport.h"

namespace
{

class ceBugSpecialTest : public cSpecialBugTest
{
protected:
    // A fired spike as it left: it may hit and be gone before the test looks again.
    struct cShot
    {
        float seen = -1.0f;  // the animation time the state step saw
        bool held = true;
        int32_t kind = -1;
        float speed = 0.0f;
        float seekRange = 0.0f;
        float lifetime = 0.0f;
        float damage = 0.0f;
        uint32_t burst = 0;
    };
    static cShot Snapshot(ceProjectile& spike, float seen)
    {
        return {seen,
                spike.IsHeld(),
                spike.GetKind(),
                spike.GetSpeed(),
                spike.GetSeekRange(),
                spike.GetLifetime(),
                spike.GetDamage(),
                spike.GetBurstEmitter().GetParticleBaseColor()};
    }
    // Frames of that length while the bug holds any of its first count spikes; each shot is
    // taken the frame it leaves.
    std::vector<cShot> Volley(ceBug& bug, int count, float frame, int limit)
    {
        std::vector<ceProjectile*> spikes;
        for (int slot = 0; slot < count; slot++)
        {
            spikes.push_back(bug.GetHeldSpike(slot));
        }
        std::vector<cShot> shots(static_cast<size_t>(count));
        for (int i = 0; i < limit; i++)
        {
            // The time the state step sees is the one before this frame's advance.
            const float seen = AnimationTime(bug);
            battle.Frame(frame);
            for (int slot = 0; slot < count; slot++)
            {
                if (shots[size_t(slot)].seen < 0.0f && bug.GetHeldSpike(slot) == nullptr)
                {
                    shots[size_t(slot)] = Snapshot(*spikes[size_t(slot)], seen);
                }
            }
        }
        return shots;
    }

    // Frames of kEighth until the predicate holds (at most limit frames); the frames run.
    template <class tDone>
    int FramesUntil(tDone done, int limit = 200)
    {
        for (int i = 1; i <= limit; i++)
        {
            battle.Frame(kEighth);
            if (done())
            {
                return i;
            }
        }
        return -1;
    }

    // A caterpillar holding its four spikes (its reload over), standing idle.
    ceBug* ArmedCaterpillar(std::initializer_list<std::string> lines)
    {
        ceBug* bug = MakeSpecial("caterpillar", 0, lines);
        bug->SetReloadTimer(0.0f);
        battle.Frame(kEighth);
        return bug;
    }
};

// ---- Held spikes -------------------------------------------------------------------------------

TEST_F(ceBugSpecialTest, HeldSpikesSitAtTheirPartsHeldAndFacingTheirAimPoints)
{
    ceBug* caterpillar = ArmedCaterpillar({"sp SpecialDamage 7", "sp ProjectileSfx sfx/spike"});
    ASSERT_EQ(HeldCount(*caterpillar), 4);
    const char* parts[] = {"Spike1", "Spike2", "Spike3", "Spike4"};
    for (int slot = 0; slot < 4; slot++)
    {
        SCOPED_TRACE(slot);
        ceProjectile* spike = caterpillar->GetHeldSpike(slot);
        const cVector at = PartPosition(*caterpillar, parts[slot]);
        ExpectNear(spike->GetPosition(), at);
        EXPECT_TRUE(spike->IsHeld());
        EXPECT_EQ(spike->GetKind(), ceProjectile::kStraight);
        EXPECT_FLOAT_EQ(spike->GetSpeed(), 65.0f);
        EXPECT_FLOAT_EQ(spike->GetDamage(), 7.0f);
        EXPECT_EQ(spike->GetOwner(), caterpillar);
        EXPECT_EQ(spike->GetTarget(), nullptr);
        EXPECT_EQ(spike->GetColor(), 0xFFCF9F6Fu);
        EXPECT_EQ(spike->GetBurstEmitter().GetParticleBaseColor(), 0x80000000u);
        ASSERT_NE(spike->GetMesh(), nullptr);
        EXPECT_GT(spike->GetMesh()->GetPartCount(), 0);
        // Spikes 1-3 aim above themselves, spike 4 away from the bug; both absolute points.
        const cVector aim = slot < 3 ? at - cVector{1.0f, 0.0f, 100.0f} : (at - caterpillar->GetPosition()) * 50.0f;
        ExpectNear(spike->GetDestination(), aim);
    }
    // Held, they neither fly nor age: a second later they are still there.
    battle.Run(1.0f, kEighth);
    EXPECT_EQ(HeldCount(*caterpillar), 4);
    ExpectNear(caterpillar->GetHeldSpike(0)->GetPosition(), PartPosition(*caterpillar, "Spike1"));

    // The poison caterpillar holds five, one below each part; the toxic hero's bomb has no mesh.
    ceBug* pillar = MakeSpecial("poisonpillar", 0, {}, {100.0f, 0.0f, 0.0f});
    ceBug* toxic = MakeSpecial("toxichero", 0, {}, {-100.0f, 0.0f, 0.0f});
    pillar->SetReloadTimer(0.0f);
    toxic->SetReloadTimer(0.0f);
    // The first frame shows them, so their parts follow them from the second on.
    battle.Frame(kEighth);
    battle.Frame(kEighth);
    ASSERT_EQ(HeldCount(*pillar), 5);
    ExpectNear(pillar->GetHeldSpike(4)->GetPosition(), PartPosition(*pillar, "spike_5") - cVector{0.0f, 0.0f, 1.0f});
    ASSERT_EQ(HeldCount(*toxic), 1);
    ExpectNear(toxic->GetHeldSpike(0)->GetPosition(), PartPosition(*toxic, "blow_2"));
    EXPECT_EQ(toxic->GetHeldSpike(0)->GetMesh(), nullptr);
}

TEST_F(ceBugSpecialTest, EveryHeldSpikeFacesItsAimPoint)
{
    const struct
    {
        const char* bugClass;
        int spikes;
    } cases[] = {{"caterpillar", 4}, {"poisonpillar", 5}, {"wasphero", 1}, {"toxichero", 1}};
    float x = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bugClass);
        ceBug* bug = MakeSpecial(c.bugClass, 0, {}, {x, 0.0f, 0.0f});
        x += 100.0f;
        bug->SetReloadTimer(0.0f);
        battle.Frame(kEighth);
        battle.Frame(kEighth);
        ASSERT_EQ(HeldCount(*bug), c.spikes);
        for (int slot = 0; slot < c.spikes; slot++)
        {
            SCOPED_TRACE(slot);
            const ceProjectile* spike = bug->GetHeldSpike(slot);
            ExpectNear(spike->GetDirection(), Normalized(spike->GetDestination() - spike->GetPosition()), 1e-4f);
        }
    }
}

TEST_F(ceBugSpecialTest, AClassWithoutTheSpikePartHoldsItThreeAboveItself)
{
    // A model without parts: every held position falls back to the bug's position - (0, 0, 3).
    battle.WriteData("Scripts/Bugs/wasphero.qsc", {"sp Mass 1", "sp Model bugbody"});
    ceBug* hero = battle.SpawnBug("hero");
    hero->SetBugClass("wasphero", false);
    hero->SetBugState(ceBug::bs_idle);
    hero->SetPosition(cVector{10.0f, 20.0f, 0.0f});
    hero->SetReloadTimer(0.0f);
    battle.Frame(kEighth);
    ASSERT_NE(hero->GetHeldSpike(0), nullptr);
    ExpectNear(hero->GetHeldSpike(0)->GetPosition(), hero->GetPosition() - cVector{0.0f, 0.0f, 3.0f}, 0.05f);
}

// The parts a bug asks for every step are found once per model: a model line that loads another
// model gives the new parts (not the first model's, which the load deleted), and "0", which only
// clears the model, gives the fallbacks.
TEST_F(ceBugSpecialTest, AModelLoadedAgainGivesTheNewPartsAndAClearedOneTheFallbacks)
{
    battle.WriteDataText("Models/specialmoved.q3dt", SpecialModelText(10.0f));
    ceBug* caterpillar = ArmedCaterpillar({});
    ceBug* hero = MakeSpecial("wasphero", 0, {}, {100.0f, 0.0f, 0.0f});
    battle.Frame(kEighth);
    ASSERT_EQ(HeldCount(*caterpillar), 4);
    const cVector spikeBefore = caterpillar->GetHeldSpike(3)->GetPosition();
    const cVector mountBefore = hero->GetMountPoint();
    ExpectNear(spikeBefore, PartPosition(*caterpillar, "Spike4"));
    ExpectNear(mountBefore, PartPosition(*hero, "Tick"));

    for (ceBug* bug : {caterpillar, hero})
    {
        bug->SetStringProperty("Model", "specialmoved");
    }
    battle.Frame(kEighth);
    battle.Frame(kEighth);
    ExpectNear(caterpillar->GetHeldSpike(3)->GetPosition(), PartPosition(*caterpillar, "Spike4"));
    ExpectNear(hero->GetMountPoint(), PartPosition(*hero, "Tick"));
    // The new parts stand 10 further along the bug's side than the old ones did.
    EXPECT_NEAR((caterpillar->GetHeldSpike(3)->GetPosition() - spikeBefore).Length(), 10.0f, 0.05f);
    EXPECT_NEAR((hero->GetMountPoint() - mountBefore).Length(), 10.0f, 0.05f);

    for (ceBug* bug : {caterpillar, hero})
    {
        bug->SetStringProperty("Model", "0");
    }
    battle.Frame(kEighth);
    ASSERT_EQ(caterpillar->GetModel()->GetPartCount(), 0);
    ExpectNear(caterpillar->GetHeldSpike(3)->GetPosition(), caterpillar->GetPosition() - cVector{0.0f, 0.0f, 3.0f},
               0.05f);
    ExpectNear(hero->GetMountPoint(), hero->GetPosition() - cVector{0.0f, 0.0f, 3.0f}, 0.05f);
}

TEST_F(ceBugSpecialTest, ACaterpillarCarriesNoSpikesForItsReloadAfterAVolleyThenAllFourAtOnce)
{
    ceBug* caterpillar = ArmedCaterpillar({"sp Reload 10", "sp AttackBSfx sfx/throw"});
    caterpillar->SetBugState(ceBug::bs_special);
    // Spike 4 leaves at 1.1, the last moment.
    const int volley = FramesUntil([&] { return HeldCount(*caterpillar) == 0; });
    ASSERT_GT(volley, 0);
    EXPECT_EQ(battle.sounds.Count("sfx/throw"), 4);
    EXPECT_FLOAT_EQ(caterpillar->GetReloadTimer(), 10.0f);
    caterpillar->SetBugState(ceBug::bs_idle);
    int empty = 0;
    while (HeldCount(*caterpillar) == 0 && empty < 200)
    {
        battle.Frame(kEighth);
        empty++;
        EXPECT_TRUE(HeldCount(*caterpillar) == 0 || HeldCount(*caterpillar) == 4);
    }
    // Ten seconds of frames of an eighth: the reload reaches 0 on the 80th.
    EXPECT_EQ(empty, 80);
    EXPECT_EQ(HeldCount(*caterpillar), 4);
}

TEST_F(ceBugSpecialTest, AVolleyFiresEachSpikeAtItsMomentAsAnAirSeeker)
{
    ceBug* caterpillar =
        ArmedCaterpillar({"sp Reload 10", "sp AirDistance 90", "sp SpecialDamage 12", "sp ProjectileSfx sfx/spike"});
    caterpillar->SetBugState(ceBug::bs_special);
    const std::vector<cShot> shots = Volley(*caterpillar, 4, kEighth, 20);
    // 0.5, 0.7, 0.9 and 1.1, each on the first frame that reaches it.
    const float expected[] = {0.5f, 0.75f, 1.0f, 1.125f};
    for (int slot = 0; slot < 4; slot++)
    {
        SCOPED_TRACE(slot);
        const cShot& shot = shots[size_t(slot)];
        EXPECT_FLOAT_EQ(shot.seen, expected[slot]);
        // Flying on, and seeking flyers within AirDistance.
        EXPECT_FALSE(shot.held);
        EXPECT_EQ(shot.kind, ceProjectile::kAirSeeker);
        EXPECT_FLOAT_EQ(shot.speed, 60.0f);
        EXPECT_FLOAT_EQ(shot.seekRange, 90.0f);
        EXPECT_FLOAT_EQ(shot.lifetime, float(slot) * 0.5f + 3.0f);
        EXPECT_FLOAT_EQ(shot.damage, 12.0f);
        EXPECT_EQ(shot.burst, 0x80000000u);
    }
}

TEST_F(ceBugSpecialTest, AVolleyThatStartsLateFiresOnlyTheSpikesStillAhead)
{
    ceBug* caterpillar = ArmedCaterpillar({"sp Reload 10"});
    // The special animation has run past 0.6 when state 7 begins (the last frame's step saw
    // 0.625): 0.5 is behind it.
    caterpillar->GetModel()->SetAnimation(ceBug::kSlotSpecialAttack);
    Frames(6, kEighth);
    ASSERT_FLOAT_EQ(AnimationTime(*caterpillar), 0.75f);
    caterpillar->SetBugState(ceBug::bs_special);
    Frames(6, kEighth);
    EXPECT_NE(caterpillar->GetHeldSpike(0), nullptr);
    EXPECT_TRUE(caterpillar->GetHeldSpike(0)->IsHeld());
    for (int slot = 1; slot < 4; slot++)
    {
        EXPECT_EQ(caterpillar->GetHeldSpike(slot), nullptr) << slot;
    }
}

TEST_F(ceBugSpecialTest, APoisonCaterpillarFiresFiveAirCloudsAtItsOwnMoments)
{
    ceBug* pillar = MakeSpecial("poisonpillar", 0, {"sp Reload 10", "sp AirDistance 70"});
    pillar->SetReloadTimer(0.0f);
    battle.Frame(0.01f);
    ASSERT_EQ(HeldCount(*pillar), 5);
    pillar->SetBugState(ceBug::bs_special);
    const std::vector<cShot> shots = Volley(*pillar, 5, 0.01f, 400);
    const float moments[] = {2.0f, 2.33f, 2.67f, 3.0f, 3.6f};
    for (int slot = 0; slot < 5; slot++)
    {
        SCOPED_TRACE(slot);
        const cShot& shot = shots[size_t(slot)];
        // The first frame at or past the moment (float sums of 0.01 may land a hair early).
        EXPECT_GE(shot.seen, moments[slot] - 1e-3f);
        EXPECT_LT(shot.seen, moments[slot] + 0.01f + 1e-3f);
        EXPECT_EQ(shot.kind, ceProjectile::kAirCloud);
        EXPECT_FLOAT_EQ(shot.lifetime, float(slot) * 0.5f + 3.0f);
        EXPECT_EQ(shot.burst, 0x406F209Fu);
    }
}

// ---- The heroes and the bomber -------------------------------------------------------------

TEST_F(ceBugSpecialTest, AWaspHeroWithoutATargetPlaysItsAirShotAndStillFiresAtThree)
{
    ceBug* hero = MakeSpecial("wasphero", 0,
                              {"sp CanFly 1", "sp Reload 6", "sp AirDistance 80", "sp AttackBSfx sfx/sting"},
                              {0.0f, 0.0f, -60.0f});
    hero->SetReloadTimer(0.0f);
    battle.Frame(kEighth);
    ceProjectile* spike = hero->GetHeldSpike(0);
    ASSERT_NE(spike, nullptr);
    ExpectNear(spike->GetDestination(), (spike->GetPosition() - hero->GetPosition()) * 50.0f);
    hero->SetBugState(ceBug::bs_special);
    float firedAt = -1.0f;
    for (int i = 0; i < 40 && firedAt < 0.0f; i++)
    {
        const float seen = AnimationTime(*hero);
        battle.Frame(kEighth);
        EXPECT_EQ(hero->GetModel()->GetAnimation(), ceBug::kSlotSpecialAttack);
        if (hero->GetHeldSpike(0) == nullptr)
        {
            firedAt = seen;
        }
    }
    EXPECT_FLOAT_EQ(firedAt, 3.0f);
    EXPECT_FALSE(spike->IsHeld());
    EXPECT_EQ(spike->GetKind(), ceProjectile::kAirSeeker);
    EXPECT_FLOAT_EQ(spike->GetSpeed(), 100.0f);
    EXPECT_FLOAT_EQ(spike->GetLifetime(), 4.0f);
    EXPECT_FLOAT_EQ(spike->GetSeekRange(), 160.0f);
    EXPECT_EQ(battle.sounds.Count("sfx/sting"), 1);
    EXPECT_FLOAT_EQ(hero->GetReloadTimer(), 6.0f);
}

TEST_F(ceBugSpecialTest, AWaspHeroClosesOnAWalkerAndShootsAGroundSeekerAtFourPointOne)
{
    ceBug* hero = MakeSpecial("wasphero", 0, {"sp CanFly 1", "sp Reload 6", "sp AirDistance 80", "sp Speed 30"},
                              {0.0f, 0.0f, -60.0f});
    MakeSpecial("ant", 1, {}, {30.0f, 40.0f, 0.0f});
    hero->SetReloadTimer(0.0f);
    battle.Frame(kEighth);
    ceProjectile* spike = hero->GetHeldSpike(0);
    hero->SetBugState(ceBug::bs_special);
    battle.Frame(kEighth);
    EXPECT_EQ(hero->GetModel()->GetAnimation(), ceBug::kSlotNormalAttack);
    battle.Frame(kEighth);
    // Towards the walker, level, at half speed.
    const cVector to = Normalized(cVector{30.0f - hero->GetPosition().x, 40.0f - hero->GetPosition().y, 0.0f});
    ExpectNear(hero->GetTargetDirection(), to, 0.05f);
    EXPECT_FLOAT_EQ(hero->GetTargetSpeed(), 15.0f);
    const int frames = FramesUntil([&] { return hero->GetHeldSpike(0) == nullptr; }, 60);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(spike->GetKind(), ceProjectile::kGroundSeeker);
    EXPECT_FLOAT_EQ(spike->GetLifetime(), 3.0f);
    EXPECT_GE(AnimationTime(*hero), 4.1f);
}

TEST_F(ceBugSpecialTest, AWaspHeroRestartsItsReloadEvenWithAnEmptySlot)
{
    ceBug* hero = MakeSpecial("wasphero", 0, {"sp CanFly 1", "sp Reload 6"}, {0.0f, 0.0f, -60.0f});
    // Still reloading: the slot stays empty, yet the shot's moment restarts the reload.
    hero->SetReloadTimer(100.0f);
    hero->SetBugState(ceBug::bs_special);
    FramesUntil([&] { return AnimationTime(*hero) >= 3.0f; }, 60);
    battle.Frame(kEighth);
    EXPECT_EQ(hero->GetHeldSpike(0), nullptr);
    EXPECT_LT(hero->GetReloadTimer(), 6.0f + 1e-4f);
    EXPECT_GT(hero->GetReloadTimer(), 5.0f);
    EXPECT_TRUE(Projectiles().empty());
}

TEST_F(ceBugSpecialTest, AToxicHeroLobsItsBombAtOneAndRestartsItsReloadEitherWay)
{
    ceBug* hero = MakeSpecial("toxichero", 0, {"sp Reload 8", "sp AirDistance 40", "sp SpecialDamage 9"});
    hero->SetReloadTimer(0.0f);
    battle.Frame(kEighth);
    ceProjectile* bomb = hero->GetHeldSpike(0);
    ASSERT_NE(bomb, nullptr);
    hero->SetBugState(ceBug::bs_special);
    float firedAt = -1.0f;
    for (int i = 0; i < 20 && firedAt < 0.0f; i++)
    {
        const float seen = AnimationTime(*hero);
        battle.Frame(kEighth);
        EXPECT_FLOAT_EQ(hero->GetTargetSpeed(), 0.0f);
        if (hero->GetHeldSpike(0) == nullptr)
        {
            firedAt = seen;
        }
    }
    EXPECT_FLOAT_EQ(firedAt, 1.0f);
    EXPECT_EQ(bomb->GetKind(), ceProjectile::kGroundCloud);
    EXPECT_FLOAT_EQ(bomb->GetSeekRange(), 90.0f);
    EXPECT_FLOAT_EQ(bomb->GetLifetime(), 5.0f);
    EXPECT_EQ(bomb->GetBurstEmitter().GetParticleBaseColor(), 0x406F209Fu);
    EXPECT_FLOAT_EQ(hero->GetReloadTimer(), 8.0f);
}

TEST_F(ceBugSpecialTest, ABomberWhoseStrongestEnemyGathersTurnsBackWithoutABomb)
{
    ceBug* bomber = MakeSpecial("bomberbee", 0, {"sp CanFly 1", "sp AirDistance 100"}, {0.0f, 0.0f, -60.0f});
    MakeSpecial("ant", 1, {"sp CanGather 1", "sp InitialHealth 500"}, {0.0f, 10.0f, 0.0f});
    MakeSpecial("beetle", 1, {"sp InitialHealth 100"}, {0.0f, -10.0f, 0.0f});
    bomber->SetBugState(ceBug::bs_special);
    battle.Frame(kEighth);
    EXPECT_EQ(bomber->GetBugState(), ceBug::bs_move);
    EXPECT_TRUE(Projectiles().empty());
}

TEST_F(ceBugSpecialTest, ABomberDropsABombOnEachHitFrameAndRestartsItsReloadEachTime)
{
    ceBug* fighter = MakeSpecial("beetle", 1, {"sp InitialHealth 500"}, {0.0f, 30.0f, -2.0f});
    ceBug* bomber = MakeSpecial("bomberbee", 0,
                                {"sp CanFly 1", "sp AirDistance 100", "sp Reload 7", "sp AttackHitFrame 0.5 1.5",
                                 "sp AttackSfx sfx/bombdrop", "sp SpecialDamage 0"},
                                {0.0f, 0.0f, -60.0f});
    bomber->SetBugState(ceBug::bs_special);
    battle.Frame(kEighth);
    // It heads for the walker, its height taken as the walker's own.
    ExpectNear(bomber->GetTargetDirection(), Normalized(cVector{0.0f, 30.0f, -2.0f}), 0.02f);
    std::vector<float> reloads;
    int bombs = 0;
    for (int i = 0; i < 60 && bomber->GetBugState() == ceBug::bs_special; i++)
    {
        battle.Frame(kEighth);
        if (battle.sounds.Count("sfx/bombdrop") > bombs)
        {
            bombs = battle.sounds.Count("sfx/bombdrop");
            reloads.push_back(bomber->GetReloadTimer());
            bool aimed = false;
            for (ceProjectile* bomb : Projectiles())
            {
                aimed = aimed || (bomb->GetTarget() == fighter && bomb->GetOwner() == bomber &&
                                  bomb->GetKind() == ceProjectile::kStraight && !bomb->IsHeld() &&
                                  bomb->GetBurstEmitter().GetParticleBaseColor() == 0x80CF6000u);
            }
            EXPECT_TRUE(aimed);
        }
    }
    // One loop of the five-second animation: two bombs, each restarting the reload.
    EXPECT_EQ(bombs, 2);
    ASSERT_EQ(reloads.size(), 2u);
    EXPECT_FLOAT_EQ(reloads[0], 7.0f);
    EXPECT_FLOAT_EQ(reloads[1], 7.0f);
    EXPECT_EQ(bomber->GetBugState(), ceBug::bs_move);
}

// ---- Reload rules ------------------------------------------------------------------------------

TEST_F(ceBugSpecialTest, ACaterpillarWaitsForItsReloadToBeExactlyOverBeforeItsVolley)
{
    // On the path with a flyer overhead: state 4 sends it to 7 only once the reload is 0.
    ceWayPoint* from = battle.AddWaypoint("From", {0.0f, -200.0f, 0.0f});
    ceWayPoint* to = battle.AddWaypoint("To", {0.0f, 400.0f, 0.0f});
    battle.Chain({from, to});
    ceBug* caterpillar = MakeSpecial("caterpillar", 0, {"sp AirDistance 100", "sp Reload 5"});
    caterpillar->SetCurrentWaypoint(from);
    caterpillar->SetNextWaypoint(to);
    caterpillar->SetBugState(ceBug::bs_move);
    MakeSpecial("wasp", 1, {"sp CanFly 1"}, {0.0f, 30.0f, -40.0f});
    caterpillar->SetReloadTimer(0.13f);
    battle.Frame(kEighth);
    // 0.005 left: no spikes yet, no volley.
    EXPECT_EQ(HeldCount(*caterpillar), 0);
    EXPECT_EQ(caterpillar->GetBugState(), ceBug::bs_move);
    battle.Frame(kEighth);
    EXPECT_EQ(HeldCount(*caterpillar), 4);
    EXPECT_EQ(caterpillar->GetBugState(), ceBug::bs_special);
}

// ---- Releasing ---------------------------------------------------------------------------------

TEST_F(ceBugSpecialTest, ADyingCaterpillarScattersOnlyTheSpikesItStillHolds)
{
    ceBug* caterpillar = ArmedCaterpillar({"sp Reload 10", "sp AirDistance 50"});
    std::vector<ceProjectile*> spikes;
    for (int slot = 0; slot < 4; slot++)
    {
        spikes.push_back(caterpillar->GetHeldSpike(slot));
    }
    caterpillar->SetBugState(ceBug::bs_special);
    // Spikes 1 and 2 leave at 0.5 and 0.7.
    FramesUntil([&] { return HeldCount(*caterpillar) == 2; });
    ASSERT_EQ(HeldCount(*caterpillar), 2);
    const size_t before = Projectiles().size();
    caterpillar->TakeDamage(1000.0f, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(HeldCount(*caterpillar), 0);
    // Nothing new: the two it held now fly as seekers, with the scatter's own lifetimes.
    EXPECT_EQ(Projectiles().size(), before);
    for (int slot = 2; slot < 4; slot++)
    {
        SCOPED_TRACE(slot);
        ceProjectile* spike = spikes[size_t(slot)];
        EXPECT_FALSE(spike->IsHeld());
        EXPECT_EQ(spike->GetKind(), ceProjectile::kAirSeeker);
        EXPECT_FLOAT_EQ(spike->GetSpeed(), 65.0f);
        EXPECT_FLOAT_EQ(spike->GetLifetime(), float(slot) * 0.5f + 3.5f);
        EXPECT_FLOAT_EQ(spike->GetSeekRange(), 50.0f);
    }
    // The death itself has nothing left to scatter.
    caterpillar->Die(false);
    EXPECT_EQ(Projectiles().size(), before);
}

TEST_F(ceBugSpecialTest, AToxicHeroKilledWithItsBombDropsItAsAGroundCloud)
{
    ceBug* hero = MakeSpecial("toxichero", 1, {"sp AirDistance 40", "sp InitialHealth 10"});
    hero->SetReloadTimer(0.0f);
    battle.Frame(kEighth);
    ceProjectile* bomb = hero->GetHeldSpike(0);
    ASSERT_NE(bomb, nullptr);
    const cVector spikeAt = bomb->GetPosition();
    hero->TakeDamage(50.0f, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(hero->GetHeldSpike(0), nullptr);
    EXPECT_FALSE(bomb->IsHeld());
    EXPECT_EQ(bomb->GetKind(), ceProjectile::kGroundCloud);
    EXPECT_FLOAT_EQ(bomb->GetSeekRange(), 90.0f);
    EXPECT_FLOAT_EQ(bomb->GetSpeed(), 100.0f);
    ExpectNear(bomb->GetDestination(),
               ((spikeAt - hero->GetPosition()) + hero->GetDirection() * 20.0f) * 15.0f, 1e-3f);
    EXPECT_EQ(bomb->GetBurstEmitter().GetParticleBaseColor(), 0x406F209Fu);
}

TEST_F(ceBugSpecialTest, ACarrierRemovedWithoutDyingTakesItsHeldSpikesWithIt)
{
    ceBug* caterpillar = ArmedCaterpillar({});
    ASSERT_EQ(Projectiles().size(), 4u);
    // Removed as the credits or the editor remove a bug: no death, no scatter.
    caterpillar->Kill();
    battle.Frame(kEighth);
    battle.Frame(kEighth);
    EXPECT_TRUE(Projectiles().empty());
    EXPECT_EQ(battle.host.world.GetChildCount(), 0);
}

TEST_F(ceBugSpecialTest, ASpikeRemovedFirstIsForgottenByItsCarrier)
{
    ceBug* caterpillar = ArmedCaterpillar({"sp Reload 10"});
    ceProjectile* spike = caterpillar->GetHeldSpike(2);
    spike->Kill();
    battle.Frame(kEighth);
    // The reload is over: the emptied slot fills again, and the other three stayed.
    EXPECT_NE(caterpillar->GetHeldSpike(2), nullptr);
    EXPECT_EQ(HeldCount(*caterpillar), 4);
    battle.host.RemoveEntity(caterpillar);
    battle.Frame(kEighth);
    EXPECT_TRUE(Projectiles().empty());
}

// ---- A loaded flyer --------------------------------------------------------------------------

TEST_F(ceBugSpecialTest, AFlyerFightsAnEnemyInReachWhetherOrNotItCarriesNectar)
{
    for (bool loaded : {false, true})
    {
        SCOPED_TRACE(loaded);
        ceBug* bee = MakeSpecial("bee", 0, {"sp CanFly 1", "sp CanGather 1", "sp MeleeDamage 5", "sp MeleeDistance 5"},
                                 {0.0f, 0.0f, -60.0f});
        MakeSpecial("wasp", 1, {"sp CanFly 1"}, {0.0f, 6.0f, -60.0f});
        bee->SetFollowPathOn(false);
        bee->SetTargetPosition(cVector{0.0f, -300.0f, -60.0f});
        bee->SetBugState(ceBug::bs_move);
        if (loaded)
        {
            auto* drop = static_cast<ceNectar*>(battle.host.SpawnEntity("Nectar", "NECTAR"));
            bee->PickUpNectar(drop);
        }
        battle.Frame(kEighth);
        EXPECT_EQ(bee->GetBugState(), ceBug::bs_melee);
        EXPECT_EQ(bee->GetTargetPosition().y, 6.0f);
        battle.host.RemoveAllEntities();
    }
}

}  // namespace
