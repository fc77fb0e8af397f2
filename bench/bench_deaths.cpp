// Deaths in a battle crowd, headless: the lanes map of bench/BattleLanes.h (gates and waypoints,
// one lane for every 25 bugs), bugs of a generated melee class launched through
// cGameWorld::LaunchBug and spread along their lanes, at 250, 1,000 and 2,000 bugs. Each
// iteration kills a few seeded live bugs (untimed), times in wall time the frame's sweep that
// deletes them, cGameWorld::RemoveKilledEntities (the referrers' forgetting, the world's fields,
// the HUD and editor, the physics space's batch removal, the child list, the groups and the
// bugs' own deletion), then, untimed, launches as many again and runs one frame of 1/60 s, so
// the crowd keeps its size and the next frame closes the holes the deaths left in the space's
// and the groups' lists (one pass each, however many died). Two death rates: 4 deaths a frame
// at every size, and one death a frame for every 50 bugs (5 at 250, 40 at 2,000), as a battle's
// deaths grow with its crowd. Each size's rounds run five times, shuffled together in one
// process. The table gives the wall time of one death (sweep time over deaths) as min / median /
// max of the rounds, and the ratio of the medians, 2,000 over 250: flat is 1. The machine's load
// (uptime's averages) is printed before and after, as the figures move with it.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/BattleLanes.h"
#include "bench/BenchScratch.h"
#include "bench/InterleavedStart.h"
#include "bench/Spread.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/ceBug.h"
#include "game/world/cGameWorld.h"
#include "source/base/cRandom.h"
#include "tests/support/cFakeGameContext.h"

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 30;
constexpr int kIterations = 200;
constexpr int kRounds = 5;
constexpr int kSmall = 250;
constexpr int kLarge = 2000;
const int kCounts[] = {kSmall, 1000, kLarge};
constexpr const char* kClass = kBenchMelee;

void Refill(cGameWorld& world, int count, int& lane, cRandom& random)
{
    const int lanes = LaneCount(count);
    for (int side = 0; side < 2; side++)
    {
        for (int live = world.GetBugCount(side); live < count / 2; live++)
        {
            if (ceBug* bug = world.LaunchBug(kClass, side, lane, false, false))
            {
                bug->SetPosition(cVector{LaneX(lane, lanes) + random.Range(-kLaneHalfWidth, kLaneHalfWidth),
                                         random.Range(-kLaneLength / 2.0f, kLaneLength / 2.0f), 0.0f});
            }
            lane = (lane + 1) % lanes;
        }
    }
}

// Kills that many distinct live bugs, picked from the "Bugs" group by the seeded source.
int KillSome(int deaths, cRandom& random)
{
    const cGroup* bugs = cInterpreter::Get()->GetGroup("Bugs");
    std::vector<ceBug*> live;
    for (cModule* member : bugs->GetMembers())
    {
        if (ceBug::IsBug(member) && !static_cast<ceBug*>(member)->IsDead())
        {
            live.push_back(static_cast<ceBug*>(member));
        }
    }
    int killed = 0;
    for (; killed < deaths && !live.empty(); killed++)
    {
        const size_t pick = size_t(random.Index(int(live.size())));
        live[pick]->Kill();
        live[pick] = live.back();
        live.pop_back();
    }
    return killed;
}

std::map<std::string, std::vector<double>> rounds;  // "Deaths/fixed/2000" -> each round

void Deaths(benchmark::State& state, int count, int deathsPerFrame)
{
    cBenchScratch data("qorrin-deaths-bench", false);
    if (!data.IsReady())
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    cInterpreter interpreter;
    cFileSystem files;
    files.Init();
    cFakeGameContext context;
    cModule level;
    level.RegisterProperty("PlayerBaseSize", 1, 10.0f, 0);
    context.level = &level;
    int64_t deaths = 0;
    {
        cGameWorld world;
        world.Setup();
        BuildMap(world, LaneCount(count));
        world.Begin();
        int lane = 0;
        cRandom random;
        random.state = 20261220u;
        for (int frame = 0; frame < kWarmUpFrames; frame++)
        {
            Refill(world, count, lane, random);
            world.Update(kFrame, kFrame);
        }
        for (auto _ : state)
        {
            const int killed = KillSome(deathsPerFrame, random);
            const auto start = std::chrono::steady_clock::now();
            world.RemoveKilledEntities();
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            deaths += killed;
            Refill(world, count, lane, random);
            world.Update(kFrame, kFrame);
        }
        world.Teardown();
    }
    files.Shutdown();
    state.counters["deaths"] = double(deaths);
}

class cDeathsReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.counters.count("deaths") == 0)
            {
                continue;
            }
            // "Deaths/fixed/2000/iterations:200/manual_time/repeats:5" -> "Deaths/fixed/2000"
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/iterations"));
            const double deaths = run.counters.at("deaths").value;
            const double seconds = run.real_accumulated_time;
            rounds[name].push_back(deaths > 0.0 ? seconds * 1e9 / deaths : 0.0);
        }
    }
};

// The load averages of the last 1, 5 and 15 minutes, as uptime prints them.
std::string LoadLine()
{
    double load[3] = {0.0, 0.0, 0.0};
    if (::getloadavg(load, 3) != 3)
    {
        return "load average: unknown";
    }
    char line[96];
    std::snprintf(line, sizeof(line), "load average: %.2f, %.2f, %.2f", load[0], load[1], load[2]);
    return line;
}
}  // namespace

int main(int argc, char** argv)
{
    if (!InitializeInterleaved(argc, argv))
    {
        return 1;
    }
    struct cRate
    {
        const char* name;
        int fixed;  // deaths a frame at every size; 0: one for every 50 bugs
    };
    const cRate rates[] = {{"fixed", 4}, {"crowd", 0}};
    for (const cRate& rate : rates)
    {
        for (int count : kCounts)
        {
            const int deaths = rate.fixed > 0 ? rate.fixed : count / 50;
            const std::string name = std::string("Deaths/") + rate.name + "/" + std::to_string(count);
            benchmark::RegisterBenchmark(name.c_str(), [count, deaths](benchmark::State& state) {
                Deaths(state, count, deaths);
            })
                ->Iterations(kIterations)
                ->Repetitions(kRounds)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    const std::string loadBefore = LoadLine();
    const auto start = std::chrono::steady_clock::now();
    cDeathsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("\nwall time of one death (ns), min / median / max of %d interleaved rounds\n", kRounds);
    std::printf("%8s |", "deaths");
    for (int count : kCounts)
    {
        std::printf(" %29d bugs |", count);
    }
    std::printf(" %11s\n", "2,000 / 250");
    for (const cRate& rate : rates)
    {
        std::printf("%8s |", rate.name);
        double smallMedian = 0.0;
        double largeMedian = 0.0;
        for (int count : kCounts)
        {
            const cSpread spread = SpreadOf(rounds[std::string("Deaths/") + rate.name + "/" + std::to_string(count)]);
            std::printf(" %9.0f %9.0f %9.0f      |", spread.min, spread.median, spread.max);
            smallMedian = count == kSmall ? spread.median : smallMedian;
            largeMedian = count == kLarge ? spread.median : largeMedian;
        }
        std::printf(" %11.2f\n", smallMedian > 0.0 ? largeMedian / smallMedian : 0.0);
    }
    std::printf("(fixed: 4 deaths a frame at every size; crowd: one a frame for every 50 bugs)\n");
    std::printf("wall time of the run: %.1f s; before it %s; after it %s\n", wall, loadBefore.c_str(),
                LoadLine().c_str());
    return 0;
}
