// Whole battles on the battle core, through the shared fixed-step driver: the hero chain that
// carries the tick to the end of the campaign (and its variants), a rescue mission, and a mixed
// battle of every special class. Each scenario runs twice on fresh cores with the one tick
// count, and the two transcripts (sounds, medals, victories, launches, credits, and the bugs'
// states and places every half second) must agree line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/cText.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceProjectile.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceWayPoint.h"
#include "tests/game/entities/SpecialTestSupport.h"
#include "tests/support/cBattleCore.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

namespace
{

constexpr float kFrame = 0.125f;

// What a battle did, as text lines in the order it did it.
class cTranscript
{
public:
    explicit cTranscript(cBattleCore& battle) : battle(battle) {}

    // Everything new since the last call; the bugs every fourth call.
    void Record()
    {
        frames++;
        const cFakeBattleHost& host = battle.host;
        for (; sounds < battle.sounds.played.size(); sounds++)
        {
            const cSoundRecorder::cPlayed& sound = battle.sounds.played[sounds];
            Line("sound %s %.4f %.4f %.4f", sound.name.c_str(), sound.volume, sound.pan, sound.pitch);
        }
        for (; medals < host.medalsAwarded.size(); medals++)
        {
            Line("medal %d", host.medalsAwarded[medals]);
        }
        for (; victories < host.victories.size(); victories++)
        {
            Line("victory %s", host.victories[victories].c_str());
        }
        for (; launches < host.launches.size(); launches++)
        {
            const cFakeBattleHost::cLaunch& launch = host.launches[launches];
            Line("launch %s side %d gate %d", launch.bugClass.c_str(), launch.side, launch.gateIndex);
        }
        if (battle.context.creditsStarted != credits || host.saveQuitHidden != saveQuit)
        {
            credits = battle.context.creditsStarted;
            saveQuit = host.saveQuitHidden;
            Line("credits %d save-quit hidden %d", credits, saveQuit);
        }
        if (frames % 4 != 0)
        {
            return;
        }
        for (cBody* child : host.SnapshotChildren())
        {
            if (child->GetTag().Equals("BUG"))
            {
                const auto* bug = static_cast<const ceBug*>(child);
                const cVector at = bug->GetPosition();
                Line("bug %s side %d state %d at %.3f %.3f %.3f health %.3f", bug->GetClassName().GetText(),
                     bug->GetSide(), bug->GetBugState(), at.x, at.y, at.z, bug->GetCurrentHealth());
            }
        }
    }

    std::vector<std::string> lines;

private:
    template <class... tArgs>
    void Line(const char* format, tArgs... args)
    {
        char text[256];
        std::snprintf(text, sizeof(text), format, args...);
        lines.push_back(std::to_string(frames) + ": " + text);
    }

    cBattleCore& battle;
    int frames = 0;
    size_t sounds = 0;
    size_t medals = 0;
    size_t victories = 0;
    size_t launches = 0;
    int credits = 0;
    int saveQuit = 0;
};

// Remembers when each projectile was released and forgets it when the world deletes it, so a
// battle can tell whether one outlived its lifetime. A child of the world, like the entities,
// with a registered reference to each projectile it remembers, so the world tells it.
class cProjectileWatch : public cBody
{
public:
    void Look(float now)
    {
        for (int i = 0; i < GetParent()->GetChildCount(); i++)
        {
            cModule* child = GetParent()->GetChild(i);
            if (!child->GetTag().Equals("PROJECTILE"))
            {
                continue;
            }
            auto* projectile = static_cast<ceProjectile*>(child);
            if (!projectile->IsHeld() && released.find(projectile) == released.end())
            {
                released.try_emplace(projectile, this, projectile, now, projectile->GetLifetime());
                count++;
            }
        }
        for (const auto& [projectile, since] : released)
        {
            // Gone within its lifetime: the frame it expires in and the next, which removes it.
            if (now - since.at > since.lifetime + 2.0f * kFrame)
            {
                overdue++;
            }
        }
    }
    void ForgetEntity(const cBody* gone) override { released.erase(gone); }

    struct cReleased
    {
        cReleased(cBody* holder, ceProjectile* projectile, float releasedAt, float life)
            : reference(holder), at(releasedAt), lifetime(life)
        {
            reference = projectile;
        }
        cBodyRef<ceProjectile> reference;
        float at;
        float lifetime;
    };
    std::map<const cBody*, cReleased> released;
    int count = 0;
    int overdue = 0;
};

class cBattleScenarioTest : public cHeapCheckedTest
{
protected:
    // The lines of both runs agree, reported at the first that does not.
    static void ExpectSame(const std::vector<std::string>& first, const std::vector<std::string>& second)
    {
        EXPECT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size() && i < second.size(); i++)
        {
            if (first[i] != second[i])
            {
                ADD_FAILURE() << "line " << i << ":\n  " << first[i] << "\n  " << second[i];
                return;
            }
        }
    }

    cLogCapture log;
};

// ---- The hero chain ----------------------------------------------------------------------------

enum class eChain
{
    kPlain,       // three heroes killed on the lane, then the tick's jump home
    kHostAtHive,  // the first host walks into the enemy hive and dies there
    kGateBurns,   // gate 1 burns when the first host dies: the next one waits for it
};

// The map: the player's gate at y = -400, the enemy's lane-1 gate at y = 400, the lane between
// and a side branch B -> S -> C beside it.
struct cChainMap
{
    ceStart* home = nullptr;
    ceStart* gate = nullptr;
    ceWayPoint* side = nullptr;
};

cChainMap BuildChainMap(cBattleCore& battle)
{
    cChainMap map;
    map.home = battle.AddStart("Home0", 0, 0, {0.0f, -400.0f, 0.0f});
    ceWayPoint* a = battle.AddWaypoint("A", {0.0f, -200.0f, 0.0f});
    ceWayPoint* b = battle.AddWaypoint("B", {0.0f, 0.0f, 0.0f});
    map.side = battle.AddWaypoint("S", {60.0f, 100.0f, 0.0f});
    ceWayPoint* c = battle.AddWaypoint("C", {0.0f, 200.0f, 0.0f});
    map.gate = battle.AddStart("Enemy1", 1, 1, {0.0f, 400.0f, 0.0f});
    // The enemy's gates face down their lanes (a bug steered straight back never turns).
    map.gate->SetDirection(cVector{0.0f, -1.0f, 0.0f});
    cBattleCore::Chain({map.home, a, b, c, map.gate});
    cBattleCore::Chain({b, map.side, c});
    // Launches read the gates' world facing.
    battle.host.UpdateTransforms();
    return map;
}

void WriteChainClasses(cBattleCore& battle, float firstHostSpeed)
{
    WriteSpecialContent(battle);
    WriteSpecialClass(battle, "tick", {"sp Radius 2", "sp Speed 20"});
    WriteSpecialClass(battle, "wasphero_tick",
                      {"sp Radius 6", "sp InitialHealth 5000", "sp Speed " + std::to_string(firstHostSpeed)});
    WriteSpecialClass(battle, "beetlehero_tick", {"sp Radius 6", "sp InitialHealth 5000", "sp Speed 12"});
    WriteSpecialClass(battle, "toxichero_tick", {"sp Radius 6", "sp InitialHealth 5000", "sp Speed 12"});
    WriteSpecialClass(battle, "ant", {"sp Radius 2"});
}

ceBug* FindBugOfClass(cBattleCore& battle, const char* bugClass)
{
    for (cBody* child : battle.host.SnapshotChildren())
    {
        if (child->GetTag().Equals("BUG") && !child->IsDead() &&
            static_cast<ceBug*>(child)->GetClassName() == bugClass)
        {
            return static_cast<ceBug*>(child);
        }
    }
    return nullptr;
}

// Frames until the condition holds, at most seconds; the frames are recorded.
template <class tDone>
bool RunUntil(cBattleCore& battle, cTranscript& transcript, float seconds, tDone done)
{
    const int limit = int(seconds / kFrame + 0.5f);
    for (int i = 0; i < limit; i++)
    {
        if (done())
        {
            return true;
        }
        battle.Frame(kFrame);
        transcript.Record();
    }
    return done();
}

void RunFor(cBattleCore& battle, cTranscript& transcript, float seconds)
{
    RunUntil(battle, transcript, seconds, [] { return false; });
}

// The tick jumps from the host that starts dying to the next one, which is launched at once,
// and lands on it 5 s later wherever it walked, 100 up at half time.
void ExpectJumpToNextHost(cBattleCore& battle, cTranscript& transcript, ceBug& tick, const char* nextClass)
{
    ceBug* next = FindBugOfClass(battle, nextClass);
    ASSERT_NE(next, nullptr) << nextClass;
    EXPECT_EQ(tick.GetRideHost(), next);
    EXPECT_EQ(tick.GetBugState(), ceBug::bs_jumping);
    const cVector start = tick.GetPosition();
    const cVector gateAt = next->GetPosition();
    RunUntil(battle, transcript, 3.0f, [&] { return tick.GetFlyCurrentTime() >= 2.5f; });
    EXPECT_FLOAT_EQ(tick.GetFlyCurrentTime(), 2.5f);
    // Walkers keep z 0: the line's middle is at the mean of the two heights.
    EXPECT_NEAR(tick.GetPosition().z, (start.z + next->GetMountPoint().z) * 0.5f - 100.0f, 1.0f);
    RunUntil(battle, transcript, 3.0f, [&] { return tick.GetBugState() != ceBug::bs_jumping; });
    EXPECT_FLOAT_EQ(tick.GetFlyCurrentTime(), 0.0f);
    EXPECT_EQ(tick.GetBugState(), ceBug::bs_riding);
    EXPECT_EQ(tick.GetRideHost(), next);
    // It walked on meanwhile (queueing behind the last host's remains for a while), and the
    // tick came down on its back.
    EXPECT_GT((next->GetPosition() - gateAt).Length(), 10.0f);
    EXPECT_LT((tick.GetPosition() - next->GetMountPoint()).Length(), 2.5f);
}

std::vector<std::string> RunHeroChain(eChain variant)
{
    cBattleCore battle;
    cTranscript transcript(battle);
    WriteChainClasses(battle, variant == eChain::kHostAtHive ? 60.0f : 12.0f);
    const cChainMap map = BuildChainMap(battle);
    // Bystanders of both sides, away from the lane.
    for (int i = 0; i < 2; i++)
    {
        ceBug* friendly = battle.host.LaunchBug("ant", 0, 0, false, true);
        friendly->SetPosition(cVector{-200.0f - 30.0f * float(i), -300.0f, 0.0f});
        friendly->SetBugState(ceBug::bs_idle);
    }

    ceBug* wasp = battle.host.LaunchBug("wasphero_tick", 1, 1, false, false);
    EXPECT_NE(wasp, nullptr);
    battle.Frame(kFrame);
    transcript.Record();
    ceBug* tick = FindBugOfClass(battle, "tick");
    if (wasp == nullptr || tick == nullptr)
    {
        ADD_FAILURE() << "no hero or no tick";
        return transcript.lines;
    }
    EXPECT_EQ(battle.host.launches[3].bugClass, "tick");
    EXPECT_EQ(battle.host.launches[3].gateIndex, 1);
    RunFor(battle, transcript, 3.0f);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_riding);
    // A frame behind its host at most.
    EXPECT_LT((tick->GetPosition() - wasp->GetMountPoint()).Length(), 2.5f + wasp->GetSpeed() * kFrame);

    if (variant == eChain::kHostAtHive)
    {
        // It goes from the lane straight to state 9 at the hive: the tick moves on all the same.
        EXPECT_TRUE(RunUntil(battle, transcript, 30.0f, [&] { return wasp->GetBugState() == ceBug::bs_dead; }));
        battle.Frame(kFrame);
        transcript.Record();
        ExpectJumpToNextHost(battle, transcript, *tick, "beetlehero_tick");
        RunFor(battle, transcript, 5.0f);
        EXPECT_EQ(tick->GetBugState(), ceBug::bs_riding);
        return transcript.lines;
    }

    if (variant == eChain::kGateBurns)
    {
        map.gate->SetBurning();
        wasp->TakeDamage(1e6f, 0.0f, 0.0f, nullptr);
        // The launch is refused while the gate burns; the host dies and is removed meanwhile.
        RunUntil(battle, transcript, 12.0f, [&] { return FindBugOfClass(battle, "beetlehero_tick") != nullptr; });
        EXPECT_FALSE(map.gate->IsBurning());
        EXPECT_EQ(FindBugOfClass(battle, "wasphero_tick"), nullptr);
        EXPECT_EQ(battle.context.creditsStarted, 0);
        EXPECT_EQ(battle.host.saveQuitHidden, 0);
        ExpectJumpToNextHost(battle, transcript, *tick, "beetlehero_tick");
        return transcript.lines;
    }

    wasp->TakeDamage(1e6f, 0.0f, 0.0f, nullptr);
    battle.Frame(kFrame);
    transcript.Record();
    ExpectJumpToNextHost(battle, transcript, *tick, "beetlehero_tick");
    RunFor(battle, transcript, 2.0f);
    ceBug* beetle = tick->GetRideHost();
    beetle->TakeDamage(1e6f, 0.0f, 0.0f, nullptr);
    battle.Frame(kFrame);
    transcript.Record();
    ExpectJumpToNextHost(battle, transcript, *tick, "toxichero_tick");

    // The last host walks down the lane; it dies once it is nearest the side branch.
    ceBug* toxic = tick->GetRideHost();
    EXPECT_TRUE(RunUntil(battle, transcript, 60.0f, [&] { return toxic->GetPosition().y < 120.0f; }));
    toxic->TakeDamage(1e6f, 0.0f, 0.0f, nullptr);
    battle.Frame(kFrame);
    transcript.Record();
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_jumping);
    EXPECT_EQ(tick->GetRideHost(), nullptr);
    EXPECT_FLOAT_EQ(tick->GetFlyTime(), 3.5f);
    EXPECT_EQ(tick->GetCurrentWaypoint(), map.side);
    EXPECT_EQ(battle.host.saveQuitHidden, 1);
    EXPECT_EQ(battle.context.creditsStarted, 0);

    // Its blast kills every bug, its own side too; the tick lands on the waypoint 3.5 s on.
    EXPECT_TRUE(RunUntil(battle, transcript, 4.0f, [&] { return tick->GetBugState() != ceBug::bs_jumping; }));
    EXPECT_EQ(battle.sounds.Count("sfx/explosion_06"), 1);
    for (cBody* child : battle.host.SnapshotChildren())
    {
        if (child->GetTag().Equals("BUG") && child != tick)
        {
            EXPECT_GE(static_cast<ceBug*>(child)->GetBugState(), ceBug::bs_dying) << child->GetName().GetText();
        }
    }
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_move);
    EXPECT_LT((tick->GetPosition() - map.side->GetPosition()).Length(), 1.0f);
    EXPECT_TRUE(tick->IsReturning());
    EXPECT_EQ(battle.host.followedBug, tick);
    EXPECT_EQ(battle.context.creditsStarted, 1);
    // "GUI_ENDMONO" after 2 s, for 25 s.
    EXPECT_FLOAT_EQ(tick->GetTextDuration(), 25.0f);
    EXPECT_FLOAT_EQ(tick->GetTextTime(), -2.0f);
    RunFor(battle, transcript, 2.5f);
    EXPECT_FALSE(tick->GetFloatingText()->IsHidden());
    EXPECT_EQ(std::string(tick->GetFloatingText()->GetText().GetText()), "The end.");

    // It walks home and is removed there (the camera forgets it).
    EXPECT_TRUE(RunUntil(battle, transcript, 60.0f, [&] { return battle.host.followedBug == nullptr; }));
    EXPECT_EQ(FindBugOfClass(battle, "tick"), nullptr);
    return transcript.lines;
}

TEST_F(cBattleScenarioTest, TheHeroChainCarriesTheTickToTheEndOfTheCampaign)
{
    const std::vector<std::string> first = RunHeroChain(eChain::kPlain);
    const std::vector<std::string> second = RunHeroChain(eChain::kPlain);
    ExpectSame(first, second);
}

TEST_F(cBattleScenarioTest, AHostThatDiesAtTheHiveStillHandsTheTickOn)
{
    const std::vector<std::string> first = RunHeroChain(eChain::kHostAtHive);
    const std::vector<std::string> second = RunHeroChain(eChain::kHostAtHive);
    ExpectSame(first, second);
}

TEST_F(cBattleScenarioTest, ABurningGateOneHoldsTheNextHostBackAndTheTickWaitsForIt)
{
    const std::vector<std::string> first = RunHeroChain(eChain::kGateBurns);
    const std::vector<std::string> second = RunHeroChain(eChain::kGateBurns);
    ExpectSame(first, second);
}

// ---- A rescue mission --------------------------------------------------------------------------

std::vector<std::string> RunRescueMission()
{
    cBattleCore battle;
    cTranscript transcript(battle);
    WriteSpecialContent(battle);
    battle.level.SetStringProperty("Type", "rescue");
    battle.context.levelType = "rescue";
    battle.context.objectiveHint = "HINT_RESCUE";
    WriteSpecialClass(battle, "ant", {"sp Radius 2", "sp Speed 15"});
    WriteSpecialClass(battle, "guard", {"sp Radius 3", "sp MeleeDamage 2", "sp MeleeDistance 2", "sp Speed 10"});
    WriteSpecialClass(battle, "beetle",
                      {"sp Radius 3", "sp MeleeDamage 30", "sp MeleeDistance 2", "sp Speed 20", "sp InitialHealth 900"});
    ceStart* home = battle.AddStart("Home0", 0, 0, {0.0f, -400.0f, 0.0f});
    ceWayPoint* w1 = battle.AddWaypoint("W1", {0.0f, -200.0f, 0.0f});
    ceWayPoint* w2 = battle.AddWaypoint("W2", {0.0f, 0.0f, 0.0f});
    ceWayPoint* w3 = battle.AddWaypoint("W3", {0.0f, 200.0f, 0.0f});
    ceStart* enemy = battle.AddStart("Enemy0", 1, 0, {0.0f, 400.0f, 0.0f});
    enemy->SetDirection(cVector{0.0f, -1.0f, 0.0f});
    cBattleCore::Chain({home, w1, w2, w3, enemy});
    battle.host.UpdateTransforms();

    // The captive: side 0, two waypoints along the enemy's lane.
    ceBug* captive = battle.host.LaunchBug("ant", 1, 0, true, true);
    EXPECT_EQ(captive->GetSide(), 0);
    EXPECT_EQ(captive->GetBugState(), ceBug::bs_captive);
    EXPECT_EQ(captive->GetCurrentWaypoint(), w2);
    // Two guards beside it stand still until something comes near.
    std::vector<ceBug*> guards;
    for (int i = 0; i < 2; i++)
    {
        ceBug* guard = battle.host.LaunchBug("guard", 1, 0, false, true);
        guard->SetPosition(cVector{20.0f * float(2 * i - 1), 40.0f, 0.0f});
        guard->SetCurrentWaypoint(w2);
        guard->SetNextWaypoint(w1);
        guards.push_back(guard);
    }
    RunFor(battle, transcript, 3.0f);
    for (ceBug* guard : guards)
    {
        EXPECT_EQ(guard->GetBugState(), ceBug::bs_decide);
        EXPECT_LT((guard->GetPosition() - cVector{0.0f, 40.0f, 0.0f}).Length(), 25.0f);
    }
    EXPECT_GE(captive->GetWarningTimer(), 3.0f);

    // A walker of the player's comes up the lane and frees it.
    ceBug* rescuer = battle.host.LaunchBug("beetle", 0, 0, false, true);
    EXPECT_TRUE(RunUntil(battle, transcript, 60.0f, [&] { return captive->GetBugState() != ceBug::bs_captive; }));
    EXPECT_EQ(captive->GetBugState(), ceBug::bs_move);
    EXPECT_EQ(battle.host.victories, std::vector<std::string>{"Rescued!"});
    EXPECT_LT(captive->DistanceTo(*rescuer), 1.5f * (3.0f + 2.0f + 5.0f));
    // It walks home.
    EXPECT_TRUE(RunUntil(battle, transcript, 60.0f, [&] { return captive->GetCurrentWaypoint() == home; }));
    EXPECT_LT((captive->GetPosition() - home->GetPosition()).Length(), 25.0f);
    return transcript.lines;
}

TEST_F(cBattleScenarioTest, ARescueMissionEndsWhenAWalkerFreesTheCaptiveWhoWalksHome)
{
    const std::vector<std::string> first = RunRescueMission();
    const std::vector<std::string> second = RunRescueMission();
    ExpectSame(first, second);
}

// ---- A mixed battle ----------------------------------------------------------------------------

struct cMixedClass
{
    const char* name;
    std::vector<std::string> lines;
};

const std::vector<cMixedClass>& MixedClasses()
{
    static const std::vector<cMixedClass> classes = {
        {"caterpillar", {"sp AirDistance 120", "sp Reload 4", "sp SpecialDamage 10", "sp Speed 15", "sp Radius 3"}},
        {"poisonpillar", {"sp AirDistance 120", "sp Reload 5", "sp SpecialDamage 8", "sp Speed 12", "sp Radius 3"}},
        {"wasphero",
         {"sp CanFly 1", "sp AirDistance 100", "sp Reload 3", "sp SpecialDamage 20", "sp Speed 30", "sp Radius 5",
          "sp InitialHealth 200", "sp WaveAmplitude 2"}},
        {"wasphero_tick",
         {"sp CanFly 1", "sp AirDistance 100", "sp Reload 3", "sp SpecialDamage 20", "sp Speed 30", "sp Radius 5",
          "sp InitialHealth 200"}},
        {"toxichero",
         {"sp AirDistance 60", "sp Reload 4", "sp SpecialDamage 15", "sp RangedDamage 5", "sp RangedDistance 60",
          "sp RangedRange 0.5", "sp AttackHitFrame 0.5 1.5", "sp Speed 10", "sp Radius 5", "sp InitialHealth 300"}},
        {"toxichero_tick",
         {"sp AirDistance 60", "sp Reload 4", "sp SpecialDamage 15", "sp Speed 10", "sp Radius 5",
          "sp InitialHealth 300"}},
        {"beetlehero_tick", {"sp MeleeDamage 10", "sp MeleeDistance 3", "sp Speed 12", "sp Radius 5"}},
        {"bomberbee",
         {"sp CanFly 1", "sp AirDistance 90", "sp Reload 3", "sp SpecialDamage 15", "sp Speed 25", "sp Radius 3",
          "sp AttackHitFrame 0.5 1.5"}},
        {"bigbangbug", {"sp AirDistance 40", "sp SpecialDamage 30", "sp Speed 15", "sp Radius 3"}},
        {"spider",
         {"sp SpecialDamage 20", "sp Reload 5", "sp RangedDamage 2", "sp RangedDistance 70", "sp RangedRange 0.3",
          "sp Speed 12", "sp Radius 3"}},
        {"toxicbug",
         {"sp RangedDamage 10", "sp RangedDistance 50", "sp RangedRange 0.5", "sp AttackHitFrame 0.5 1.5",
          "sp Speed 12", "sp Radius 3"}},
        {"rhinobeetle",
         {"sp MeleeDamage 5", "sp SpecialDamage 20", "sp MeleeDistance 3", "sp Speed 15", "sp Radius 4"}},
        {"bee", {"sp CanFly 1", "sp MeleeDamage 4", "sp SpecialDamage 8", "sp MeleeDistance 3", "sp Speed 25"}},
        {"ant", {"sp MeleeDamage 3", "sp MeleeDistance 2", "sp Speed 15", "sp Radius 2", "sp RangedDamage 3",
                 "sp RangedDistance 40", "sp RangedRange 0.7"}},
    };
    return classes;
}

struct cMixedResult
{
    std::vector<std::string> lines;
    int released = 0;
    int overdue = 0;
};

cMixedResult RunMixedBattle()
{
    cBattleCore battle;
    cTranscript transcript(battle);
    WriteSpecialContent(battle);
    WriteSpecialClass(battle, "tick", {"sp Radius 2", "sp Speed 20"});
    for (const cMixedClass& mixed : MixedClasses())
    {
        std::vector<std::string> lines = mixed.lines;
        lines.push_back("sp InitialHealth 120");
        lines.push_back("sp AttackWaitMin 0.2");
        lines.push_back("sp AttackWaitMax 0.6");
        lines.push_back("sp ProjectileSfx sfx/hit_" + std::string(mixed.name));
        lines.push_back("sp AttackBSfx sfx/special_" + std::string(mixed.name));
        WriteSpecialClass(battle, mixed.name, lines);
    }
    // Three lanes, a gate of each index on each side.
    for (int lane = 0; lane < 3; lane++)
    {
        const float x = 200.0f * float(lane - 1);
        const std::string name = std::to_string(lane);
        ceStart* home = battle.AddStart("Home" + name, 0, lane, {x, -300.0f, 0.0f});
        ceWayPoint* a = battle.AddWaypoint("A" + name, {x, -100.0f, 0.0f});
        ceWayPoint* b = battle.AddWaypoint("B" + name, {x, 100.0f, 0.0f});
        ceStart* enemy = battle.AddStart("Enemy" + name, 1, lane, {x, 300.0f, 0.0f});
        enemy->SetDirection(cVector{0.0f, -1.0f, 0.0f});
        cBattleCore::Chain({home, a, b, enemy});
    }
    battle.host.UpdateTransforms();
    auto* watch = QNEW cProjectileWatch();
    watch->SetName("Watch");
    watch->AddToParent(&battle.host.world);

    const std::vector<cMixedClass>& classes = MixedClasses();
    size_t next = 0;
    float now = 0.0f;
    constexpr int kFramesPerLaunch = 4;
    constexpr int kMostBugs = 40;
    const int frames = int(60.0f / kFrame);
    for (int frame = 0; frame < frames; frame++)
    {
        if (frame % kFramesPerLaunch == 0)
        {
            int living = 0;
            for (cBody* child : battle.host.SnapshotChildren())
            {
                living += child->GetTag().Equals("BUG") && !child->IsDead() ? 1 : 0;
            }
            if (living < kMostBugs)
            {
                const int turn = frame / kFramesPerLaunch;
                // A refused launch (a burning gate) is simply skipped.
                battle.host.LaunchBug(classes[next % classes.size()].name, turn % 2, (turn / 2) % 3, false, false);
                next++;
            }
        }
        battle.Frame(kFrame);
        now += kFrame;
        transcript.Record();
        watch->Look(now);
    }
    cMixedResult result;
    result.lines = transcript.lines;
    result.released = watch->count;
    result.overdue = watch->overdue;
    return result;
}

TEST_F(cBattleScenarioTest, AMixedBattleOfEverySpecialClassRunsAMinuteCleanlyAndAlike)
{
    const cMixedResult first = RunMixedBattle();
    // Spikes, bombs, shots and webs flew, and none outlived its lifetime.
    EXPECT_GT(first.released, 20);
    EXPECT_EQ(first.overdue, 0);
    const cMixedResult second = RunMixedBattle();
    ExpectSame(first.lines, second.lines);
}

}  // namespace
