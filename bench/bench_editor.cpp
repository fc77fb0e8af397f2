// The level editor with many markers, headless, in wall time: a begun world of waypoints, edit
// mode on, at 1,000 and 5,000 markers. "Children" and "SubObjects" time the upkeep: per
// iteration the markers made anew by cEditor::RefreshHelpers plus one cEditor::Update (looks,
// labels, arrows, transforms of every marker), for direct children of the world and for
// sub-objects (one parent for every ten waypoints, View_SubObjects on); taking the markers away
// between iterations is not timed. "Clear" and "ClearOneByOne" time removal: the markers are made
// and updated untimed, then cEditor::ClearEditorObjects takes them all away (the physics space
// and its hash, the world layer, the groups and the editor's lists each let go of them all in
// one batch, the markers are deleted in the order they were made, then the grids and the ray go),
// or cEditor::RemoveEditorObject takes them one at a time, last first, each a removal from the
// world layer, the physics space, the markers' groups and the marker list of its own. Building
// the world and tearing it down are outside the time. A round is one world: one untimed warm-up iteration, then 20 timed ones, whose
// mean is the round's figure. Rounds go in pairs: one round at 1,000 markers and one at 5,000 of
// the same layout, back to back (which comes first alternates from pair to pair), the layouts'
// pairs in turn, eleven pairs of each layout in one process. A pair's two rounds meet the same
// load from the machine's other work, so the ratio of a pair says how the cost grows with the
// count even when that load changes over the run. The table gives each size's min / median /
// max milliseconds per iteration and microseconds per marker at the median, the median (and
// min / max) of the pairs' ratios and, beside it, the ratio of the two sizes' medians; the
// target is that the pairs' median ratio is at most 6 (linear: no pass over all markers per
// marker). A removal does the same work per marker at both sizes, but each marker's blocks are
// in the last-level cache after the untimed update at 1,000 markers and not all of them at
// 5,000, so on a quiet machine each removal costs more at 5,000 (under load, less so). The
// table's last lines give what a marker holds in the tracked heap, as the removal layouts'
// first untimed making leaves it: blocks, requested bytes and the bytes of the size-class slots
// they take.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/Spread.h"
#include "source/base/cMemHeap.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cBody.h"
#include "source/base/cMatrix.h"
#include "game/editor/cEditor.h"
#include "game/editor/cEditorObject.h"
#include "game/entities/ceWayPoint.h"
#include "game/world/cGameWorld.h"
#include "tests/support/cFakeGameContext.h"

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
const int kCounts[] = {1000, 5000};
constexpr int kChildrenPerParent = 10;

constexpr int kPairs = 11;

std::map<std::string, std::vector<double>> timings;  // "Children/1000" -> ms per iteration, each pair's round

// What the markers made since a mark hold, per marker.
struct cFootprint
{
    double blocks = 0.0;
    double bytes = 0.0;
    double slotBytes = 0.0;
};
std::map<std::string, cFootprint> footprints;  // "Clear/5000" -> the last round's

cFootprint FootprintSince(uint32_t mark, int markers)
{
    cMemHeap& heap = MemGlobalHeap();
    std::vector<cMemBlockInfo> blocks(size_t(heap.CountLiveSince(mark)) + 64);
    const int count = heap.GetLiveBlocksSince(mark, blocks.data(), int(blocks.size()));
    cFootprint footprint;
    for (int i = 0; i < count && i < int(blocks.size()); ++i)
    {
        footprint.blocks += 1.0;
        footprint.bytes += double(blocks[size_t(i)].size);
        const int pool = blocks[size_t(i)].pool;
        footprint.slotBytes += pool >= 0 ? double(cMemHeap::kSmallestBlock << pool) : double(blocks[size_t(i)].size);
    }
    const double per = markers > 0 ? 1.0 / markers : 0.0;
    return {footprint.blocks * per, footprint.bytes * per, footprint.slotBytes * per};
}

void BuildWorld(cGameWorld& world, int count, bool subObjects)
{
    const int parents = subObjects ? count / kChildrenPerParent : count;
    for (int i = 0; i < parents; ++i)
    {
        cBody* parent = world.SpawnEntity(("w" + std::to_string(100000 + i)).c_str(), "WAYPOINT");
        // Strips of equal width, rows added with the count, one marker per 144 square units in
        // both layouts, so a marker has as many neighbours in the physics hash at every size.
        const int columns = subObjects ? 10 : 100;
        const float spacing = subObjects ? 38.0f : 12.0f;
        parent->SetPositionXYZ(float(i % columns) * spacing, float(i / columns) * spacing, 0.0f);
        for (int k = 1; subObjects && k < kChildrenPerParent; ++k)
        {
            cBody* child = QNEW ceWayPoint();
            child->Attach(parent, ("c" + std::to_string(k)).c_str());
            child->Init();
            child->SetPositionXYZ(float(k % 3) * 12.0f, float(k / 3) * 12.0f, 0.0f);
        }
        if (i > 0)
        {
            // Connections draw arrows: every waypoint links to the one before.
            parent->Connect(world.FindEntity(("w" + std::to_string(100000 + i - 1)).c_str()), false);
        }
    }
}

enum class eTimed
{
    Upkeep,
    Clear,
    ClearOneByOne,
};

void RemoveMarkersOneByOne(cEditor* editor)
{
    while (editor->GetMarkers().GetCount() > 0)
    {
        editor->RemoveEditorObject(editor->GetMarkers()[editor->GetMarkers().GetCount() - 1]);
    }
}

// The untimed part of an iteration: the markers taken away before the upkeep makes them anew,
// or made (and updated, as a frame leaves them) before a removal takes them away.
void Prepare(cEditor* editor, eTimed timed)
{
    if (timed == eTimed::Upkeep)
    {
        RemoveMarkersOneByOne(editor);
        return;
    }
    editor->RefreshHelpers();
    editor->Update(kFrame);
}

// The timed part of an iteration.
void TimedWork(cEditor* editor, eTimed timed)
{
    switch (timed)
    {
    case eTimed::Upkeep:
        editor->RefreshHelpers();
        editor->Update(kFrame);
        break;
    case eTimed::Clear:
        editor->ClearEditorObjects();
        break;
    case eTimed::ClearOneByOne:
        RemoveMarkersOneByOne(editor);
        break;
    }
}

void EditorUpkeep(benchmark::State& state, bool subObjects, eTimed timed)
{
    const int count = int(state.range(0));
    cInterpreter interpreter;
    cFakeGameContext context;
    context.state = 1;
    cModule level;
    level.RegisterProperty("PlayerBaseSize", 1, 10.0f, 0);
    context.level = &level;
    {
        cGameWorld world;
        world.Setup();
        BuildWorld(world, count, subObjects);
        world.Begin();
        // World matrices as a frame leaves them: markers stand where their entities are.
        world.UpdateTransform(cMatrix(), true);
        cEditor* editor = static_cast<cEditor*>(cEditor::Create());
        editor->SetWorld(&world);
        if (subObjects)
        {
            editor->SetProperty("View_SubObjects", 1.0f);
        }
        editor->Execute("EditMode 1");
        editor->Update(kFrame);
        // A warm-up iteration, untimed: the round's first timed one then meets the heap and the
        // caches as every later one does, not as the world's building left them.
        Prepare(editor, timed);
        TimedWork(editor, timed);
        int removed = 0;  // the markers the last timed removal took
        bool measured = timed == eTimed::Upkeep;
        for (auto _ : state)
        {
            state.PauseTiming();
            const uint32_t mark = MemGlobalHeap().Mark();
            Prepare(editor, timed);
            removed = editor->GetMarkers().GetCount();
            if (!measured)
            {
                const char* layout = timed == eTimed::Clear ? "Clear" : "ClearOneByOne";
                footprints[layout + ("/" + std::to_string(count))] = FootprintSince(mark, removed);
                measured = true;
            }
            state.ResumeTiming();
            TimedWork(editor, timed);
        }
        state.counters["markers"] = double(timed == eTimed::Upkeep ? editor->GetMarkers().GetCount() : removed);
        editor->SetWorld(nullptr);
        delete editor;
        world.Teardown();
    }
}

class cEditorReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration)
            {
                continue;
            }
            // "Children/1000/iterations:20/repeats:1" -> "Children/1000"
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/iterations"));
            timings[name].push_back(run.GetAdjustedRealTime());
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The pairs run in the order they are registered: no shuffle of Google Benchmark's own.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    const char* const layouts[] = {"Children", "SubObjects", "Clear", "ClearOneByOne"};
    constexpr int kLayouts = int(sizeof(layouts) / sizeof(layouts[0]));
    for (int pair = 0; pair < kPairs; ++pair)
    {
        // Each pair of rounds starts with another layout, and every other pair with 5,000.
        for (int turn = 0; turn < kLayouts; ++turn)
        {
            const std::string name = layouts[(pair + turn) % kLayouts];
            const bool subObjects = name == "SubObjects";
            const eTimed timed = name == "Clear"           ? eTimed::Clear
                                 : name == "ClearOneByOne" ? eTimed::ClearOneByOne
                                                           : eTimed::Upkeep;
            for (int at = 0; at < 2; ++at)
            {
                const int count = kCounts[(pair + at) % 2];
                auto run = [subObjects, timed](benchmark::State& state) { EditorUpkeep(state, subObjects, timed); };
                benchmark::RegisterBenchmark(name.c_str(), run)
                    ->Arg(count)
                    ->Iterations(20)
                    ->Repetitions(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    cEditorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nwall ms per iteration, min / median / max of %d rounds a size, in pairs; us per marker at the median\n",
                kPairs);
    std::printf("%14s | %26s %6s | %26s %6s | %20s | %8s\n", "layout", "1,000 markers", "us", "5,000 markers", "us",
                "pair ratio min/med/max", "of medians");
    for (const char* layout : layouts)
    {
        const std::vector<double>& smallRounds = timings[std::string(layout) + "/1000"];
        const std::vector<double>& largeRounds = timings[std::string(layout) + "/5000"];
        if (smallRounds.empty() && largeRounds.empty())
        {
            continue;  // filtered out
        }
        const cSpread small = SpreadOf(smallRounds);
        const cSpread large = SpreadOf(largeRounds);
        std::vector<double> ratios;
        for (size_t pair = 0; pair < smallRounds.size() && pair < largeRounds.size(); ++pair)
        {
            if (smallRounds[pair] > 0.0)
            {
                ratios.push_back(largeRounds[pair] / smallRounds[pair]);
            }
        }
        const cSpread ratio = SpreadOf(ratios);
        const double ofMedians = small.median > 0.0 ? large.median / small.median : 0.0;
        std::printf("%14s | %8.2f %8.2f %8.2f %6.2f | %8.2f %8.2f %8.2f %6.2f | %6.2f %6.2f %6.2f | %8.2f  target at "
                    "most 6x: %s\n",
                    layout, small.min, small.median, small.max, small.median * 1000.0 / kCounts[0], large.min,
                    large.median, large.max, large.median * 1000.0 / kCounts[1], ratio.min, ratio.median, ratio.max,
                    ofMedians, ratio.median > 0.0 && ratio.median <= 6.0 ? "met" : "missed");
    }
    std::printf("\nwhat a marker holds in the tracked heap\n");
    for (const auto& [name, footprint] : footprints)
    {
        std::printf("%20s | %6.1f blocks | %8.0f bytes | %8.0f bytes of slots\n", name.c_str(), footprint.blocks,
                    footprint.bytes, footprint.slotBytes);
    }
    return 0;
}
