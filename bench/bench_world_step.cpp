// The battle world's frame under load, headless: a generated map (lanes of start gates on each
// side, joined by waypoints), bugs of the shipped classes (ants, little beetles, stag beetles,
// bees, militants) with their baked models and animations, as the game loads them on a headless
// renderer, launched on both sides through cGameWorld::LaunchBug, every loss replaced at once, and
// frames of 1/60 s through cGameWorld::Update (each of one or two fixed 0.01 s steps: physics, then
// every entity). No sound. The map has one lane for every 25 bugs, so the crowd's density, and with
// it the contacts of one bug, is the same at every size: the per-bug cost then shows what the
// engine adds with the count, not what a denser crowd adds. Until bugs walk their lanes, each
// launched bug is set down at a seeded place along its lane, so that the crowd is spread as a
// battle spreads it instead of piled on the gates (a pile measures only its own contacts). After a
// warm-up of 60 frames each size runs its timed frames (240 at 2,000 bugs, proportionally more for
// fewer, so that every round does as many bug-steps and lasts about as long), five times, the
// sizes' rounds shuffled together: this machine's speed drifts by half over seconds, and sizes run
// one after the other met different drifts, which moved the ratio more than any change measured
// with it. A round of 100 bugs over 600 frames lasted a tenth of a second, short enough for a
// single slow moment to decide it. The table after the run gives the medians of the rounds: fixed
// steps per second, the real-time factor (simulated over wall time; min, median and max of the
// rounds), the cost of one bug in one step and the contacts per bug, and the hits, deaths,
// relaunches and projectiles of the median round's timed frames, at 100, 500 and 2,000 bugs, with
// the targets: 500 bugs at least 15x real time, 2,000 at least 4x, the per-bug cost at 2,000 at
// most 1.5x that at 100.
// "WorldStepModelless" runs a generated melee class without a model (no attack animation, so no
// blow lands): the cost of the crowd's walk alone, as a second line. "WorldStepScan" runs those
// model-less battles once with the bug grid shadowed by an idle one, so every search walks the
// whole group: the cost the grid saves, beside it.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BattleLanes.h"
#include "bench/BenchScratch.h"
#include "bench/InterleavedStart.h"
#include "bench/cCounterReporter.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/physics/cPhysicsSpace.h"
#include "game/entities/cBugGrid.h"
#include "game/entities/ceBug.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameWorld.h"
#include "source/base/cRandom.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cShippedBattle.h"

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 60;
// Timed frames at the largest size; a smaller crowd runs proportionally more, so that every
// round does the same number of bug-steps.
constexpr int kTimedFrames = 240;
constexpr int kRounds = 5;
const int kCounts[] = {100, 500, 2000};
constexpr const char* kClass = kBenchMelee;

const char* const kShippedClasses[] = {"ant", "littlebeetle", "stagbeetle", "bee", "militant"};

int TimedFrames(int count)
{
    return kTimedFrames * kCounts[std::size(kCounts) - 1] / count;
}

struct cFigures
{
    double stepsPerSecond = 0.0;
    double realTimeFactor = 0.0;
    double nsPerBugStep = 0.0;
    double contactsPerBug = 0.0;
};
std::map<int, cFigures> figures;
std::map<int, cFigures> modellessFigures;
std::map<int, cFigures> scanFigures;
int launches = 0;

// Each round of the shipped and the model-less crowds: the real-time factor and what its timed
// frames saw.
struct cRound
{
    double realTimeFactor = 0.0;
    cBattleTally tally;
};
std::map<int, std::vector<cRound>> shippedRounds;
std::map<int, std::vector<cRound>> modellessRounds;

enum class eCrowd
{
    kShipped,
    kModelless,
    kModellessScan,
};

// Launches until each side has its half, lane after lane (the shipped classes in turn); the
// launches are counted.
int64_t Refill(cGameWorld& world, int count, bool shipped, int& lane, cRandom& random)
{
    const int lanes = LaneCount(count);
    int64_t launched = 0;
    for (int side = 0; side < 2; side++)
    {
        for (int live = world.GetBugCount(side); live < count / 2; live++)
        {
            const char* bugClass = shipped ? kShippedClasses[(launches++ / lanes) % std::size(kShippedClasses)] : kClass;
            if (ceBug* bug = world.LaunchBug(bugClass, side, lane, false, false))
            {
                launched++;
                bug->SetPosition(cVector{LaneX(lane, lanes) + random.Range(-kLaneHalfWidth, kLaneHalfWidth),
                                         random.Range(-kLaneLength / 2.0f, kLaneLength / 2.0f), 0.0f});
            }
            lane = (lane + 1) % lanes;
        }
    }
    return launched;
}

void RunWorld(benchmark::State& state, eCrowd crowd)
{
    const int count = int(state.range(0));
    const bool scanOnly = crowd == eCrowd::kModellessScan;
    const bool shipped = crowd == eCrowd::kShipped;
    cBenchScratch data("qorrin-world-bench", true);
    if (!data.IsReady())
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    cInterpreter interpreter;
    cFileSystem files;
    files.Init();
    cHeadlessDisplay display;
    display.Open(640, 480);
    cFakeGameContext context;
    cModule level;
    level.RegisterProperty("PlayerBaseSize", 1, 10.0f, 0);
    context.level = &level;
    {
        cGameWorld world;
        // The newest grid is the one bugs ask; an idle one leaves them the whole group.
        std::optional<cBugGrid> idleGrid;
        if (scanOnly)
        {
            idleGrid.emplace();
        }
        world.Setup();
        BuildMap(world, LaneCount(count));
        world.Begin();
        int lane = 0;
        launches = 0;
        cRandom random;
        random.state = 20261218u;
        // Counts are those of the last frame: one frame after a refill they are exact.
        for (int frame = 0; frame < kWarmUpFrames; frame++)
        {
            Refill(world, count, shipped, lane, random);
            world.Update(kFrame, kFrame);
        }
        cBattleTally tally;
        cFightWatch watch;
        int64_t steps = 0;
        int64_t bugSteps = 0;
        int64_t bugContacts = 0;
        int64_t bugsSeen = 0;
        float accumulatorBefore = world.GetAccumulator();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            tally.relaunches += Refill(world, count, shipped, lane, random);
            watch.Before(world);
            world.Update(kFrame, kFrame);
            watch.After(world, tally);
            // The fixed steps this frame ran, from the accumulator's change.
            const float due = accumulatorBefore + kFrame;
            const int stepped = int((due - world.GetAccumulator()) / cFixedStep::kStep + 0.5f);
            accumulatorBefore = world.GetAccumulator();
            steps += stepped;
            const int bugs = world.GetBugCount(0) + world.GetBugCount(1);
            bugSteps += int64_t(stepped) * bugs;
            // The last step's contacts: the crowd's density as the physics sees it.
            bugContacts += world.GetPhysicsSpace()->GetLastContactCount();
            bugsSeen += bugs;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double seconds = state.iterations() > 0 ? double(state.iterations()) * kFrame : 0.0;
        if (!scanOnly && wall > 0.0)
        {
            (shipped ? shippedRounds : modellessRounds)[count].push_back({seconds / wall, tally});
        }
        state.counters["hits"] = double(tally.hits);
        state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
        state.counters["sim s/s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
        state.counters["bug-steps/s"] = benchmark::Counter(double(bugSteps), benchmark::Counter::kIsRate);
        state.counters["contacts/bug"] = bugsSeen > 0 ? double(bugContacts) / double(bugsSeen) : 0.0;
        world.Teardown();
    }
    files.Shutdown();
}

void WorldStep(benchmark::State& state)
{
    RunWorld(state, eCrowd::kShipped);
}

void WorldStepModelless(benchmark::State& state)
{
    RunWorld(state, eCrowd::kModelless);
}

void WorldStepScan(benchmark::State& state)
{
    RunWorld(state, eCrowd::kModellessScan);
}

class cWorldReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (!cCounterReporter::IsFigure(run))
            {
                continue;
            }
            // "WorldStep/500/iterations:600"
            const std::string name = run.benchmark_name();
            const int count = std::atoi(name.c_str() + name.find('/') + 1);
            cFigures& figure = name.starts_with("WorldStepScan")        ? scanFigures[count]
                               : name.starts_with("WorldStepModelless") ? modellessFigures[count]
                                                                        : figures[count];
            figure.stepsPerSecond = run.counters.at("steps/s").value;
            figure.realTimeFactor = run.counters.at("sim s/s").value;
            const double bugStepsPerSecond = run.counters.at("bug-steps/s").value;
            figure.nsPerBugStep = bugStepsPerSecond > 0.0 ? 1e9 / bugStepsPerSecond : 0.0;
            figure.contactsPerBug = run.counters.at("contacts/bug").value;
        }
    }
};
// One line per size: the medians of the reporter, the spread of the rounds' real-time factors and
// the tally of the median round.
void PrintRows(const std::map<int, cFigures>& table, std::map<int, std::vector<cRound>>& rounds, const char* label)
{
    for (const auto& [count, figure] : table)
    {
        std::vector<cRound>& sized = rounds[count];
        if (sized.empty())
        {
            continue;
        }
        std::sort(sized.begin(), sized.end(),
                  [](const cRound& a, const cRound& b) { return a.realTimeFactor < b.realTimeFactor; });
        const cRound& middle = sized[(sized.size() - 1) / 2];
        std::printf("%8d | %12.1f %6.2f %6.2f %6.2f     %16.1f %13.3f | %7lld %7lld %10lld %11.1f  (%s)\n", count,
                    figure.stepsPerSecond, sized.front().realTimeFactor, middle.realTimeFactor,
                    sized.back().realTimeFactor, figure.nsPerBugStep, figure.contactsPerBug,
                    (long long)middle.tally.hits, (long long)middle.tally.deaths, (long long)middle.tally.relaunches,
                    double(middle.tally.projectileFrames) / TimedFrames(count), label);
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
        benchmark::RegisterBenchmark("WorldStep", WorldStep)
            ->Arg(count)
            ->Iterations(TimedFrames(count))
            ->Repetitions(kRounds)
            ->DisplayAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("WorldStepModelless", WorldStepModelless)
            ->Arg(count)
            ->Iterations(TimedFrames(count))
            ->Repetitions(kRounds)
            ->DisplayAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (int count : kCounts)
    {
        benchmark::RegisterBenchmark("WorldStepScan", WorldStepScan)
            ->Arg(count)
            ->Iterations(TimedFrames(count))
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    cWorldReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%8s | %12s %22s %16s %13s | %7s %7s %10s %11s\n", "bugs", "steps/s",
                "x real time min/med/max", "ns per bug-step", "contacts/bug", "hits", "deaths", "relaunches",
                "projectiles");
    PrintRows(figures, shippedRounds, "shipped classes, models and animations");
    PrintRows(modellessFigures, modellessRounds, "generated class without a model");
    for (const auto& [count, figure] : scanFigures)
    {
        std::printf("%8d | %12.1f %22.2f %16.1f %13.3f |  (generated class, plain scan)\n", count,
                    figure.stepsPerSecond, figure.realTimeFactor, figure.nsPerBugStep, figure.contactsPerBug);
    }
    std::printf("(hits, deaths, relaunches: of the median round's timed frames; projectiles: mean in flight)\n");
    // The goals of the battle at speed: 500 bugs at 15x real time, 2,000 at 4x.
    for (const auto& [count, goal] : {std::pair{500, 15.0}, std::pair{2000, 4.0}})
    {
        if (figures.count(count) != 0)
        {
            std::printf("target: %d bugs at least %.0fx real time: %.2fx (%s)\n", count, goal,
                        figures[count].realTimeFactor, figures[count].realTimeFactor >= goal ? "met" : "missed");
        }
    }
    if (figures.count(100) != 0 && figures.count(2000) != 0 && figures[100].nsPerBugStep > 0.0)
    {
        const double ratio = figures[2000].nsPerBugStep / figures[100].nsPerBugStep;
        std::printf("target: per-bug cost at 2,000 at most 1.5x that at 100: %.2fx (%s)\n", ratio,
                    ratio <= 1.5 ? "met" : "missed");
    }
    return 0;
}
