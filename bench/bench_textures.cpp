// Channel-plane work on textures (the generators and scripts do it on the job thread) and the
// resource manager's lookups and purge, on the headless device. Google Benchmark's rows: wall
// time per iteration with CPU time beside it, the iteration count chosen by CPU time; no peer,
// no ratio.
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "tests/support/cHeadlessDisplay.h"

#include <benchmark/benchmark.h>

namespace
{
// One renderer on the headless device for the whole program.
cResourceManager& Resources()
{
    static cHeadlessDisplay* display = [] {
        auto* made = new cHeadlessDisplay();
        made->Open(640, 480);
        return made;
    }();
    return *display->Renderer().GetResourceManager();
}

cTexture* PlaneTexture(const char* name, int size)
{
    cTexture* texture = Resources().CreateTexture(name, size, size, kTextureFormatArgb32, kTextureNormal, true);
    texture->Clear(0x80402010);
    return texture;
}

void WriteChannels(benchmark::State& state)
{
    int size = int(state.range(0));
    cTexture* texture = PlaneTexture("write", size);
    for (auto _ : state)
    {
        texture->WriteChannels();
    }
    state.SetItemsProcessed(state.iterations() * size * size);
    Resources().DestroyTexture("write");
}
BENCHMARK(WriteChannels)->Arg(128)->Arg(512);

void ReadChannels(benchmark::State& state)
{
    int size = int(state.range(0));
    cTexture* texture = PlaneTexture("read", size);
    texture->WriteChannels();
    for (auto _ : state)
    {
        texture->ReadChannels();
    }
    state.SetItemsProcessed(state.iterations() * size * size);
    Resources().DestroyTexture("read");
}
BENCHMARK(ReadChannels)->Arg(128)->Arg(512);

// filter 0: same size, all channels; 1 and 2: from twice the size.
void CopyChannels(benchmark::State& state)
{
    int filter = int(state.range(0));
    cTexture* destination = PlaneTexture("destination", 256);
    cTexture* source = PlaneTexture("source", filter == kFilterOff ? 256 : 512);
    for (auto _ : state)
    {
        destination->CopyChannels(source, kChannelAll, kChannelAll, filter);
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
    Resources().DestroyTexture("destination");
    Resources().DestroyTexture("source");
}
BENCHMARK(CopyChannels)->Arg(kFilterOff)->Arg(kFilterPoint)->Arg(kFilterLinear);

void GetTextureByName(benchmark::State& state)
{
    int count = int(state.range(0));
    for (int i = 0; i < count; ++i)
    {
        Resources().CreateTexture("Textures/lookup" + cString::FromInt(i, 5), 1, 1, kTextureFormatA8, kTextureTemporary,
                                  false);
    }
    cString wanted = "Textures/lookup" + cString::FromInt(count / 2, 5);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Resources().GetTexture(wanted, false));
    }
    Resources().DestroyAllTextures();
}
BENCHMARK(GetTextureByName)->Arg(100)->Arg(2000);

// Between levels: every texture unheld, at sizes that show how the purge grows.
void PurgeUnused(benchmark::State& state)
{
    int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
        {
            Resources().CreateTexture("purge" + cString::FromInt(i, 5), 1, 1, kTextureFormatA8, kTextureTemporary,
                                      false);
        }
        state.ResumeTiming();
        Resources().PurgeUnused();
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Flat across the rows when the purge is linear in the textures it destroys.
    state.counters["per_texture"] = benchmark::Counter(double(state.iterations()) * count,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PurgeUnused)->Arg(100)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The same for materials: every material unheld, each with a texture on its first stage.
void PurgeUnusedMaterials(benchmark::State& state)
{
    int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
        {
            cString name = "purge" + cString::FromInt(i, 5);
            cMaterial* material = Resources().CreateMaterial(name);
            material->SetStageTexture(0, Resources().CreateTexture(name + "/stage", 1, 1, kTextureFormatA8,
                                                                   kTextureTemporary, false));
        }
        state.ResumeTiming();
        Resources().PurgeUnused();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_material"] = benchmark::Counter(double(state.iterations()) * count,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PurgeUnusedMaterials)->Arg(100)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
