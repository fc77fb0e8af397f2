// The terrain generator's stages, each a pass over N x N floats, at the size its commands
// default to (256) and at a smaller one, on the headless device. Google Benchmark's rows: wall
// time per iteration with CPU time beside it, the iteration count chosen by CPU time; no peer,
// no ratio.
#include "engine/graphics/cFractalTerrain.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "tests/support/cHeadlessDisplay.h"

#include <benchmark/benchmark.h>

namespace
{
// One renderer on the headless device and one generator for the whole program.
cFractalTerrain& Terrain()
{
    static cHeadlessDisplay* display = [] {
        auto* made = new cHeadlessDisplay();
        made->Open(640, 480);
        return made;
    }();
    static cFractalTerrain* terrain = [] {
        auto* made = QNEW cFractalTerrain();
        made->GetGradient().AddColor(0xFF1A3A6B, 0.0f);
        made->GetGradient().AddColor(0xFF4C9A3A, 0.5f);
        made->GetGradient().AddColor(0xFFF4F4F4, 1.0f);
        return made;
    }();
    (void)display;
    return *terrain;
}

// Every map the later stages read, at the size.
void Prepare(int size)
{
    cFractalTerrain& terrain = Terrain();
    terrain.GenerateHeightMap("heightmap", size, 7, 0.0f, 1.0f, 0.5f, 2.0f);
    terrain.ComputeMeshHeightMap("meshheightmap", "heightmap", size / 4);
    terrain.ComputeNormalMap("normalmap", "heightmap", "meshheightmap");
    terrain.ComputeLightMap("lightmap", "normalmap", cVector{1, 1, 1}, 0xFFFFFFFF, 1.0f, false);
    terrain.ComputeHeightColorMap("colormap", "heightmap");
}

template <typename Stage> void RunStage(benchmark::State& state, Stage stage)
{
    const int size = int(state.range(0));
    Prepare(size);
    for (auto _ : state)
    {
        stage(Terrain());
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

void GenerateHeightMap(benchmark::State& state)
{
    const int size = int(state.range(0));
    RunStage(state, [size](cFractalTerrain& t) { t.GenerateHeightMap("heightmap", size, 7, 0, 1, 0.5f, 2.0f); });
}
BENCHMARK(GenerateHeightMap)->Arg(64)->Arg(256);

void ComputeMeshHeightMap(benchmark::State& state)
{
    const int size = int(state.range(0));
    RunStage(state, [size](cFractalTerrain& t) { t.ComputeMeshHeightMap("meshheightmap", "heightmap", size / 4); });
}
BENCHMARK(ComputeMeshHeightMap)->Arg(64)->Arg(256);

void ComputeNormalMap(benchmark::State& state)
{
    RunStage(state, [](cFractalTerrain& t) { t.ComputeNormalMap("normalmap", "heightmap", "meshheightmap"); });
}
BENCHMARK(ComputeNormalMap)->Arg(64)->Arg(256);

void ComputeLightMap(benchmark::State& state)
{
    RunStage(state, [](cFractalTerrain& t) {
        t.ComputeLightMap("lightmap", "normalmap", cVector{1, 1, 1}, 0xFFFFFFFF, 1.0f, false);
    });
}
BENCHMARK(ComputeLightMap)->Arg(64)->Arg(256);

void ComputeHeightColorMap(benchmark::State& state)
{
    RunStage(state, [](cFractalTerrain& t) { t.ComputeHeightColorMap("colormap", "heightmap"); });
}
BENCHMARK(ComputeHeightColorMap)->Arg(64)->Arg(256);

void ComputeFinalMap(benchmark::State& state)
{
    RunStage(state, [](cFractalTerrain& t) { t.ComputeFinalMap("finalmap", "colormap", "lightmap"); });
}
BENCHMARK(ComputeFinalMap)->Arg(64)->Arg(256);
}  // namespace

BENCHMARK_MAIN();
