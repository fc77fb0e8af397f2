// The battle world's frame under load, headless: a generated map (lanes of start gates on each
// side, joined by waypoints), bugs of a generated melee class launched on both sides through
// cGameWorld::LaunchBug, every loss replaced at once, and frames of 1/60 s through
// cGameWorld::Update (each of one or two fixed 0.01 s steps: physics, then every entity). No
// renderer and no sound. The map has one lane for every 25 bugs, so the crowd's density, and with
// it the contacts of one bug, is the same at every size: the per-bug cost then shows what the
// engine adds with the count, not what a denser crowd adds. Until bugs walk their lanes, each
// launched bug is set down at a seeded place along its lane, so that the crowd is spread as a
// battle spreads it instead of piled on the gates (a pile measures only its own contacts). After a
// warm-up of 60 frames each size runs its timed frames (600 at 2,000 bugs, proportionally more for
// fewer, so that every round does as many bug-steps and lasts about as long), five times, the
// sizes' rounds shuffled together: this machine's speed drifts by half over seconds, and sizes run
// one after the other met different drifts, which moved the ratio more than any change measured
// with it. A round of 100 bugs over 600 frames lasted a tenth of a second, short enough for a
// single slow moment to decide it. The table after the run gives the medians of the rounds: fixed
// steps per second, the real-time factor (simulated over wall time), the cost of one bug in one
// step and the contacts per bug, at 100, 500 and 2,000 bugs, with the targets: 500 bugs at least
// 5x real time, the per-bug cost at 2,000 at most 1.5x that at 100. "WorldStepScan" runs the same
// battles once with the bug grid shadowed by an idle one, so every search walks the whole group:
// the cost the grid saves, beside it.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 60;
// Timed frames at the largest size; a smaller crowd runs proportionally more, so that every
// round does the same number of bug-steps.
constexpr int kTimedFrames = 600;
constexpr int kRounds = 5;
// Bugs per lane: 4 lanes at 100 bugs, 80 at 2,000.
constexpr int kBugsPerLane = 25;
const int kCounts[] = {100, 500, 2000};
constexpr const char* kClass = "benchmelee";

// A scratch working folder with the generated melee class; left and removed at the end.
class cScratchData
{
public:
    cScratchData()
    {
        char pattern[] = "/tmp/qorrin-world-bench-XXXXXX";
        if (::getcwd(previous, sizeof(previous)) == nullptr || ::mkdtemp(pattern) == nullptr ||
            ::chdir(pattern) != 0)
        {
            return;
        }
        folder = pattern;
        ready = std::system("mkdir -p Data/Scripts/Bugs") == 0;
        std::ofstream script("Data/Scripts/Bugs/" + std::string(kClass) + ".qsc", std::ios::binary);
        script << "sp \"Speed\" 20\r\nsp \"Radius\" 4\r\nsp \"InitialHealth\" 60\r\n"
                  "sp \"MeleeDamage\" 8\r\nsp \"MeleeDistance\" 10\r\nsp \"AttackSpeed\" 1\r\n";
    }
    ~cScratchData()
    {
        if (!folder.empty() && ::chdir(previous) == 0)
        {
            std::system(("rm -rf " + folder).c_str());
        }
    }
    bool IsReady() const { return ready; }

private:
    char previous[4096] = {};
    std::string folder;
    bool ready = false;
};

// The gates of side 0 at y = -600 and of side 1 at y = 600, one lane every 150 units, each
// joined to the other side's gate of its lane through three waypoints.
constexpr float kLaneSpacing = 150.0f;
constexpr float kLaneLength = 1200.0f;
constexpr float kLaneHalfWidth = 60.0f;

int TimedFrames(int count)
{
    return kTimedFrames * kCounts[std::size(kCounts) - 1] / count;
}

int LaneCount(int count)
{
    return std::max(1, count / kBugsPerLane);
}

float LaneX(int lane, int lanes)
{
    return kLaneSpacing * (float(lane) - float(lanes - 1) / 2.0f);
}

void BuildMap(cGameWorld& world, int lanes)
{
    for (int lane = 0; lane < lanes; lane++)
    {
        const float x = LaneX(lane, lanes);
        cBody* previous = nullptr;
        for (int point = 0; point < 5; point++)
        {
            const bool gate = point == 0 || point == 4;
            const cString name = cString::Format("lane%d_%d", lane, point);
            cBody* body = world.SpawnEntity(name, gate ? "START" : "WAYPOINT");
            if (gate)
            {
                body->SetProperty("SideID", point == 0 ? 0.0f : 1.0f);
                body->SetProperty("Index", float(lane));
            }
            body->SetPosition(cVector{x, -kLaneLength / 2.0f + kLaneLength / 4.0f * float(point), 0.0f});
            if (previous != nullptr)
            {
                previous->Connect(body, true);
            }
            previous = body;
        }
    }
}

struct cFigures
{
    double stepsPerSecond = 0.0;
    double realTimeFactor = 0.0;
    double nsPerBugStep = 0.0;
    double contactsPerBug = 0.0;
};
std::map<int, cFigures> figures;
std::map<int, cFigures> scanFigures;

// Launches until each side has its half, lane after lane.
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

void RunWorld(benchmark::State& state, bool scanOnly)
{
    const int count = int(state.range(0));
    cScratchData data;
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
        cRandom random;
        random.state = 20261218u;
        // Counts are those of the last frame: one frame after a refill they are exact.
        for (int frame = 0; frame < kWarmUpFrames; frame++)
        {
            Refill(world, count, lane, random);
            world.Update(kFrame, kFrame);
        }
        int64_t steps = 0;
        int64_t bugSteps = 0;
        int64_t bugContacts = 0;
        int64_t bugsSeen = 0;
        float accumulatorBefore = world.GetAccumulator();
        for (auto _ : state)
        {
            Refill(world, count, lane, random);
            world.Update(kFrame, kFrame);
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
        const double seconds = state.iterations() > 0 ? double(state.iterations()) * kFrame : 0.0;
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
    RunWorld(state, false);
}

void WorldStepScan(benchmark::State& state)
{
    RunWorld(state, true);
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
            cFigures& figure = name.starts_with("WorldStepScan") ? scanFigures[count] : figures[count];
            figure.stepsPerSecond = run.counters.at("steps/s").value;
            figure.realTimeFactor = run.counters.at("sim s/s").value;
            const double bugStepsPerSecond = run.counters.at("bug-steps/s").value;
            figure.nsPerBugStep = bugStepsPerSecond > 0.0 ? 1e9 / bugStepsPerSecond : 0.0;
            figure.contactsPerBug = run.counters.at("contacts/bug").value;
        }
    }
};
}  // namespace

int main(int argc, char** argv)
{
    // The rounds shuffled unless asked otherwise: a later flag on the command line wins.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleave);
    int argumentCount = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&argumentCount, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data()))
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
            ->Unit(benchmark::kMillisecond);
    }
    for (int count : kCounts)
    {
        benchmark::RegisterBenchmark("WorldStepScan", WorldStepScan)
            ->Arg(count)
            ->Iterations(TimedFrames(count))
            ->Unit(benchmark::kMillisecond);
    }
    cWorldReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%8s | %12s %14s %16s %14s\n", "bugs", "steps/s", "x real time", "ns per bug-step",
                "contacts/bug");
    for (const auto& [count, figure] : figures)
    {
        std::printf("%8d | %12.1f %14.2f %16.1f %14.3f\n", count, figure.stepsPerSecond, figure.realTimeFactor,
                    figure.nsPerBugStep, figure.contactsPerBug);
    }
    for (const auto& [count, figure] : scanFigures)
    {
        std::printf("%8d | %12.1f %14.2f %16.1f %14.3f  (plain scan)\n", count, figure.stepsPerSecond,
                    figure.realTimeFactor, figure.nsPerBugStep, figure.contactsPerBug);
    }
    if (figures.count(500) != 0)
    {
        std::printf("target: 500 bugs at least 5x real time: %.2fx (%s)\n", figures[500].realTimeFactor,
                    figures[500].realTimeFactor >= 5.0 ? "met" : "missed");
    }
    if (figures.count(100) != 0 && figures.count(2000) != 0 && figures[100].nsPerBugStep > 0.0)
    {
        const double ratio = figures[2000].nsPerBugStep / figures[100].nsPerBugStep;
        std::printf("target: per-bug cost at 2,000 at most 1.5x that at 100: %.2fx (%s)\n", ratio,
                    ratio <= 1.5 ? "met" : "missed");
    }
    return 0;
}
