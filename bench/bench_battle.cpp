// A battle's frame under load, on the tests' GoogleTest-free battle core and its fixed-step driver
// (tests/support/cBattleCore.h, cFixedStepDriver.h). The first table is the battle as the game
// loads it: the shipped classes (ants, little beetles, stag beetles, bees, militants) with their
// baked models and animations (tests/support/cShippedBattle.h), headless, one lane for every 25
// bugs; after a warm-up of 60 frames its timed frames give simulated time over wall time
// (min/median/max of rounds interleaved with the other sizes) and the hits, deaths, relaunches and
// projectiles in flight they saw, so a reader sees the crowd fight. The tables after it use
// generated bug classes (melee walkers, ranged walkers, melee flyers, gatherers), half of the bugs
// on each side, three lanes, 20 simulated seconds in frames of 1/60 s. The classes carry no content
// model: a generated one-triangle mesh with a one-second attack animation only times their hits and
// shots, since attacks land on animation times. Losses are replaced at the gates each frame
// (outside the timed parts). The frame runs the world's order and times its parts in wall time:
// behaviour (class loads, removals and every entity but projectiles), projectiles, physics (the
// space's steps) and transforms. The pass searches through the host's bug grid, as the world's
// does. Each size is one run, placed among all the other runs at random. The table after the run
// gives the milliseconds of each part per frame (the mean over the run), the peak number of
// projectiles, and the ratio of the frame to a 16.7 ms display frame (a budget, not a peer), at
// 100, 500 and 2,000 bugs, with the target: at most 0.2 at 500 bugs. A second table runs the same
// battles at 100 and 500 bugs with the grid idle (every search walks the whole group), one run
// each, shuffled in among the others; no ratio is taken between the two tables.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/InterleavedStart.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceStart.h"
#include "source/base/cRandom.h"
#include "tests/support/cBattleCore.h"
#include "tests/support/cShippedBattle.h"

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 1200;  // 20 simulated seconds
constexpr double kDisplayFrameMs = 16.7;
constexpr int kLanes = 3;
constexpr float kLaneSpacing = 300.0f;
constexpr float kLaneLength = 1200.0f;
constexpr float kLaneHalfWidth = 60.0f;
const int kCounts[] = {100, 500, 2000};

struct cBenchClass
{
    const char* name;
    std::vector<std::string> lines;
};

const cBenchClass kClasses[] = {
    {"benchmelee",
     {"sp Speed 20", "sp Radius 4", "sp InitialHealth 60", "sp MeleeDamage 8", "sp MeleeDistance 4",
      "sp AttackWaitMin 0.2", "sp AttackWaitMax 0.5"}},
    // The search's ranged reach is the RangedDamage it is handed: 40 units ahead.
    {"benchranged",
     {"sp Speed 15", "sp Radius 3", "sp InitialHealth 160", "sp RangedDamage 40", "sp RangedRange 0.5",
      "sp AttackWaitMin 0.3", "sp AttackWaitMax 0.8"}},
    {"benchflyer",
     {"sp CanFly 1", "sp Speed 30", "sp Radius 3", "sp InitialHealth 50", "sp MeleeDamage 6", "sp MeleeDistance 4",
      "sp WaveAmplitude 2"}},
    {"benchgatherer", {"sp CanGather 1", "sp Speed 25", "sp Radius 2", "sp InitialHealth 30", "sp MeleeDamage 2"}},
};

void WriteClasses(cBattleCore& battle)
{
    battle.WriteData("Models/benchbody.q3dt",
                     {"*MESH Body", "*PARENT Scene_Root", "*VERTICES 3", "0 0 0", "1 0 0", "0 1 0", "*INDICES 1",
                      "0 1 2"});
    // One second at 15 frames a second.
    battle.WriteData("Models/benchattack.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 15 1 0 0"});
    for (const cBenchClass& bugClass : kClasses)
    {
        std::string text = "sp Mass 1\r\nsp Model benchbody\r\nsp AnimNormalAttack benchattack\r\n"
                           "sp AnimHurt benchattack\r\nsp AttackHitFrame 0.5 -1 -1 -1\r\n";
        for (const std::string& line : bugClass.lines)
        {
            text += line + "\r\n";
        }
        battle.WriteDataText(std::string("Scripts/Bugs/") + bugClass.name + ".qsc", text);
    }
}

float LaneX(int lane)
{
    return kLaneSpacing * float(lane - 1);
}

// Gates at y = -600 (side 0) and 600 (side 1), three waypoints between, on each lane.
void BuildMap(cBattleCore& battle)
{
    for (int lane = 0; lane < kLanes; lane++)
    {
        const float x = LaneX(lane);
        const std::string name = std::to_string(lane);
        ceStart* home = battle.AddStart("Home" + name, 0, lane, {x, -kLaneLength / 2.0f, 0.0f});
        ceStart* enemy = battle.AddStart("Enemy" + name, 1, lane, {x, kLaneLength / 2.0f, 0.0f});
        enemy->SetDirection(cVector{0.0f, -1.0f, 0.0f});
        std::vector<cBody*> points = {home};
        for (int point = 1; point < 4; point++)
        {
            points.push_back(battle.AddWaypoint("Lane" + name + "_" + std::to_string(point),
                                                {x, -kLaneLength / 2.0f + kLaneLength / 4.0f * float(point), 0.0f}));
        }
        points.push_back(enemy);
        for (size_t i = 1; i < points.size(); i++)
        {
            points[i - 1]->Connect(points[i], false);
        }
    }
    battle.host.UpdateTransforms();
}

int CountBugs(cBattleCore& battle, int side)
{
    int count = 0;
    for (cBody* child : battle.host.SnapshotChildren())
    {
        if (child->GetTag().Equals("BUG") && !child->IsDead() && static_cast<ceBug*>(child)->GetSide() == side)
        {
            count++;
        }
    }
    return count;
}

// Each side back to its half, the classes and lanes in turn; at the start the bugs are set down
// along their lanes as a running battle spreads them.
void Refill(cBattleCore& battle, int count, bool spread, int& turn, cRandom& random)
{
    for (int side = 0; side < 2; side++)
    {
        for (int live = CountBugs(battle, side); live < count / 2; live++, turn++)
        {
            const int lane = turn % kLanes;
            const char* bugClass = kClasses[(turn / kLanes) % 4].name;
            ceBug* bug = battle.host.LaunchBug(bugClass, side, lane, false, false);
            if (bug != nullptr && spread)
            {
                bug->SetPosition(cVector{LaneX(lane) + random.Range(-kLaneHalfWidth, kLaneHalfWidth),
                                         random.Range(-kLaneLength / 2.0f, kLaneLength / 2.0f), 0.0f});
            }
        }
    }
}

struct cFigures
{
    double behaviourMs = 0.0;
    double projectilesMs = 0.0;
    double physicsMs = 0.0;
    double transformsMs = 0.0;
    int peakProjectiles = 0;
};
// Every run's figures per bug count: repeated runs print their median frame.
std::map<int, std::vector<cFigures>> figures;
std::map<int, std::vector<cFigures>> scanFigures;

using cClock = std::chrono::steady_clock;

double Since(cClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(cClock::now() - start).count();
}

void RunBattle(benchmark::State& state, bool withGrid)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        cBattleCore battle;
        if (!battle.scratch.IsReady())
        {
            state.SkipWithError("no scratch folder");
            return;
        }
        battle.host.withBugGrid = withGrid;
        WriteClasses(battle);
        BuildMap(battle);
        cRandom random;
        random.state = 20261219u;
        int turn = 0;
        Refill(battle, count, true, turn, random);
        cFigures figure;
        std::vector<cBody*> entities;
        std::vector<cBody*> projectiles;
        for (int frame = 0; frame < kFrames; frame++)
        {
            Refill(battle, count, false, turn, random);
            battle.sounds.played.clear();
            auto start = cClock::now();
            battle.host.inbox.Drain();
            battle.host.RemoveKilled();
            figure.behaviourMs += Since(start);
            battle.driver.FrameEach(kFrame, false,
                                    [&](float step, float frameTime)
                                    {
                                        auto physics = cClock::now();
                                        if (step != 0.0f)
                                        {
                                            battle.host.space.Step();
                                        }
                                        figure.physicsMs += Since(physics);
                                        // The world's pass over a snapshot, projectiles timed apart.
                                        entities.clear();
                                        projectiles.clear();
                                        for (cBody* child : battle.host.SnapshotChildren())
                                        {
                                            (child->GetTag().Equals("PROJECTILE") ? projectiles : entities)
                                                .push_back(child);
                                        }
                                        auto behaviour = cClock::now();
                                        battle.host.BeginBodiesPass();
                                        for (cBody* child : entities)
                                        {
                                            if (!child->IsDead())
                                            {
                                                battle.host.UpdateInPass(child, step, frameTime);
                                            }
                                        }
                                        auto flight = cClock::now();
                                        figure.behaviourMs +=
                                            std::chrono::duration<double, std::milli>(flight - behaviour).count();
                                        for (cBody* child : projectiles)
                                        {
                                            if (!child->IsDead())
                                            {
                                                battle.host.UpdateInPass(child, step, frameTime);
                                            }
                                        }
                                        battle.host.EndBodiesPass();
                                        figure.projectilesMs += Since(flight);
                                    });
            auto transforms = cClock::now();
            battle.host.UpdateTransforms();
            figure.transformsMs += Since(transforms);
            int flying = 0;
            for (int i = 0; i < battle.host.world.GetChildCount(); i++)
            {
                flying += battle.host.world.GetChild(i)->GetTag().Equals("PROJECTILE") ? 1 : 0;
            }
            figure.peakProjectiles = std::max(figure.peakProjectiles, flying);
        }
        figure.behaviourMs /= kFrames;
        figure.projectilesMs /= kFrames;
        figure.physicsMs /= kFrames;
        figure.transformsMs /= kFrames;
        (withGrid ? figures : scanFigures)[count].push_back(figure);
        state.counters["frame ms"] =
            figure.behaviourMs + figure.projectilesMs + figure.physicsMs + figure.transformsMs;
        state.counters["peak projectiles"] = figure.peakProjectiles;
    }
}
void Battle(benchmark::State& state)
{
    RunBattle(state, true);
}

// The same battles with the grid idle: every search walks the whole group.
void BattleScan(benchmark::State& state)
{
    RunBattle(state, false);
}

// ---- The shipped classes ------------------------------------------------------------------

constexpr int kShippedWarmUp = 60;
constexpr int kShippedRounds = 3;

// 10 simulated seconds, 4 at 2,000 bugs (slower than real time there today).
int ShippedFrames(int count)
{
    return count >= 2000 ? 240 : 600;
}

struct cShippedRound
{
    double realTimeFactor = 0.0;
    cBattleTally tally;
};
std::map<int, std::vector<cShippedRound>> shippedRounds;

void ShippedBattle(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        cShippedBattle battle(count, std::max(3, count / 25));
        if (!battle.IsReady())
        {
            state.SkipWithError("no baked Data/ (build the content first)");
            return;
        }
        for (int frame = 0; frame < kShippedWarmUp; frame++)
        {
            battle.Frame();
        }
        battle.tally = cBattleTally{};
        const int frames = ShippedFrames(count);
        auto start = cClock::now();
        for (int frame = 0; frame < frames; frame++)
        {
            battle.Frame();
        }
        const double wall = std::chrono::duration<double>(cClock::now() - start).count();
        state.SetIterationTime(wall);
        cShippedRound round{double(frames) * cShippedBattle::kFrame / wall, battle.tally};
        shippedRounds[count].push_back(round);
        state.counters["x real time"] = round.realTimeFactor;
        state.counters["hits"] = double(round.tally.hits);
        state.counters["deaths"] = double(round.tally.deaths);
    }
}

void PrintShippedTable()
{
    std::printf("\nShipped classes with their models and animations, headless: timed frames of 1/60 s\n");
    std::printf("%8s %7s | %22s | %8s %8s %11s %12s %6s\n", "bugs", "frames", "x real time min/med/max",
                "hits", "deaths", "relaunches", "projectiles", "peak");
    for (auto& [count, rounds] : shippedRounds)
    {
        std::sort(rounds.begin(), rounds.end(),
                  [](const cShippedRound& a, const cShippedRound& b) { return a.realTimeFactor < b.realTimeFactor; });
        const cShippedRound& middle = rounds[(rounds.size() - 1) / 2];
        const int frames = ShippedFrames(count);
        std::printf("%8d %7d | %6.2f %6.2f %6.2f        | %8lld %8lld %11lld %12.1f %6d\n", count, frames,
                    rounds.front().realTimeFactor, middle.realTimeFactor, rounds.back().realTimeFactor,
                    (long long)middle.tally.hits, (long long)middle.tally.deaths,
                    (long long)middle.tally.relaunches, double(middle.tally.projectileFrames) / frames,
                    middle.tally.peakProjectiles);
    }
    std::printf("(hits, deaths, relaunches: of the median round's timed frames; projectiles: mean in flight)\n");
}

double FrameMs(const cFigures& figure)
{
    return figure.behaviourMs + figure.projectilesMs + figure.physicsMs + figure.transformsMs;
}

// The run whose frame is the median of the repeated runs (the lower middle of an even count).
cFigures MedianRun(std::vector<cFigures> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const cFigures& a, const cFigures& b) { return FrameMs(a) < FrameMs(b); });
    return runs[(runs.size() - 1) / 2];
}

void PrintTable(const char* title, const std::map<int, std::vector<cFigures>>& table)
{
    std::printf("\n%s: ms per frame (1/60 s), 20 simulated seconds\n", title);
    std::printf("%8s | %10s %12s %10s %11s %10s | %17s %12s\n", "bugs", "behaviour", "projectiles", "physics",
                "transforms", "frame", "peak projectiles", "x 16.7 ms");
    for (const auto& [count, runs] : table)
    {
        const cFigures figure = MedianRun(runs);
        std::printf("%8d | %10.3f %12.3f %10.3f %11.3f %10.3f | %17d %12.3f\n", count, figure.behaviourMs,
                    figure.projectilesMs, figure.physicsMs, figure.transformsMs, FrameMs(figure),
                    figure.peakProjectiles, FrameMs(figure) / kDisplayFrameMs);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    if (!InitializeInterleaved(argc, argv))
    {
        return 1;
    }
    for (int count : kCounts)
    {
        benchmark::RegisterBenchmark("ShippedBattle", ShippedBattle)
            ->Arg(count)
            ->Iterations(1)
            ->Repetitions(kShippedRounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (int count : kCounts)
    {
        benchmark::RegisterBenchmark("Battle", Battle)->Arg(count)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    // The plain scan for comparison; at 2,000 bugs it would take minutes.
    for (int count : {100, 500})
    {
        auto* scan = benchmark::RegisterBenchmark("BattleScan", BattleScan);
        scan->Arg(count)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    PrintShippedTable();
    PrintTable("Generated classes (one-triangle model), bug grid", figures);
    if (!scanFigures.empty())
    {
        PrintTable("Generated classes, plain scan", scanFigures);
    }
    if (figures.count(500) != 0)
    {
        const cFigures figure = MedianRun(figures[500]);
        const double ratio = FrameMs(figure) / kDisplayFrameMs;
        std::printf("target: 500 bugs at most 0.2 of a 16.7 ms frame: %.3f (%s)\n", ratio,
                    ratio <= 0.2 ? "met" : "missed");
    }
    return 0;
}
