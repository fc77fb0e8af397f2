// The level editor's upkeep with many markers, headless: a begun world of waypoints, edit
// mode on, and per iteration the markers made anew by cEditor::RefreshHelpers plus one
// cEditor::Update (looks, labels, arrows, transforms of every marker). Two layouts at 1,000
// and 5,000 markers: direct children of the world, and sub-objects (one parent for every ten
// waypoints, View_SubObjects on). Taking the markers away between iterations is not timed.
// The table after the run prints both sizes and the ratio; the target is that 5,000 markers
// cost at most 6x what 1,000 cost (linear upkeep: no pass over all markers per marker).
// "Clear" times the other way round: the markers are made untimed, and cEditor::ClearEditorObjects
// takes them all away, the physics space forgetting them in one batch; "ClearOneByOne" takes
// them away one cEditor::RemoveEditorObject at a time, each a removal from the space of its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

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

std::map<std::string, double> timings;  // "Children/1000" -> ms per iteration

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
        int markerCount = editor->GetMarkers().GetCount();
        for (auto _ : state)
        {
            if (timed == eTimed::Upkeep)
            {
                state.PauseTiming();
                RemoveMarkersOneByOne(editor);
                state.ResumeTiming();
                editor->RefreshHelpers();
                editor->Update(kFrame);
                continue;
            }
            state.PauseTiming();
            editor->RefreshHelpers();
            editor->Update(kFrame);
            markerCount = editor->GetMarkers().GetCount();
            state.ResumeTiming();
            if (timed == eTimed::Clear)
            {
                editor->ClearEditorObjects();
            }
            else
            {
                RemoveMarkersOneByOne(editor);
            }
        }
        state.counters["markers"] = double(timed == eTimed::Upkeep ? editor->GetMarkers().GetCount() : markerCount);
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
            // "Children/1000/iterations:20" -> "Children/1000"
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/iterations"));
            timings[name] = run.GetAdjustedRealTime();
        }
    }
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    const char* const layouts[] = {"Children", "SubObjects", "Clear", "ClearOneByOne"};
    for (const char* layout : layouts)
    {
        const std::string name = layout;
        const bool subObjects = name == "SubObjects";
        const eTimed timed = name == "Clear"           ? eTimed::Clear
                             : name == "ClearOneByOne" ? eTimed::ClearOneByOne
                                                       : eTimed::Upkeep;
        for (int count : kCounts)
        {
            auto run = [subObjects, timed](benchmark::State& state) { EditorUpkeep(state, subObjects, timed); };
            benchmark::RegisterBenchmark(layout, run)
                ->Arg(count)
                ->Iterations(20)
                ->Unit(benchmark::kMillisecond);
        }
    }
    cEditorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%14s | %14s %14s %8s\n", "layout", "1,000 (ms)", "5,000 (ms)", "ratio");
    for (const char* layout : layouts)
    {
        const double small = timings[std::string(layout) + "/1000"];
        const double large = timings[std::string(layout) + "/5000"];
        const double ratio = small > 0.0 ? large / small : 0.0;
        std::printf("%14s | %14.3f %14.3f %8.2f  target at most 6x: %s\n", layout, small, large, ratio,
                    ratio > 0.0 && ratio <= 6.0 ? "met" : "missed");
    }
    return 0;
}
