// The per-frame cost of the battle world's busiest particle work: a full smoke flow (200, 1,500
// and 16,384 particles) fed by an emitter and moved by a field (update and quad rebuild), and one
// frame of the blur's image step on its 128 x 128 images. Google Benchmark's rows: wall time per
// iteration with CPU time beside it, the iteration count chosen by CPU time; no peer, no ratio.
#include "engine/graphics/cmatBlur.h"
#include "engine/graphics/cpeField.h"
#include "engine/graphics/cpeSimplePointEmitter.h"
#include "engine/graphics/cpsFlow.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

void FlowFrame(benchmark::State& state)
{
    const int capacity = int(state.range(0));
    cpsFlow smoke;
    smoke.SetCapacity(capacity);
    smoke.SetTemplateLife(3.0f);
    smoke.SetTemplateSpin(1.5707964f);
    cpeSimplePointEmitter emitter;
    emitter.AddSystem(&smoke);
    emitter.SetPosition({0.0f, 0.0f, 0.0f}, 10.0f, cpeSimplePointEmitter::kSpreadSphere);
    emitter.SetVelocity({0.0f, 0.0f, -10.0f}, 15.0f, cpeSimplePointEmitter::kSpreadSphere);
    emitter.SetRate(float(capacity) / 3.0f);
    cpeField wind;
    wind.SetAcceleration({0.0f, 0.0f, 0.0f});
    wind.SetWind({0.0f, 0.0f, -40.0f}, 0.4f);
    wind.AddSystem(&smoke);
    // Fill the pool first: the steady state is a full pool.
    for (int frame = 0; frame < 200; ++frame)
    {
        emitter.Apply(0.02f);
        wind.Apply(0.02f);
        smoke.Update(0.02f);
        smoke.Rebuild();
    }
    for (auto _ : state)
    {
        emitter.Apply(0.02f);
        wind.Apply(0.02f);
        smoke.Update(0.02f);
        smoke.Rebuild();
        benchmark::DoNotOptimize(smoke.GetVertexData());
    }
    state.counters["live"] = smoke.GetAliveCount();
    state.SetItemsProcessed(int64_t(state.iterations()) * smoke.GetAliveCount());
}
BENCHMARK(FlowFrame)->Arg(200)->Arg(1500)->Arg(16384);

void BlurStep(benchmark::State& state)
{
    constexpr int kSize = cmatBlur::kSize;
    std::vector<uint8_t> input(kSize * kSize * 4), output(kSize * kSize * 4), history(kSize * kSize * 4);
    for (size_t i = 0; i < input.size(); ++i)
    {
        input[i] = uint8_t(i * 7);
    }
    for (auto _ : state)
    {
        cmatBlur::Step(input.data(), kSize * 4, output.data(), kSize * 4, history.data(), kSize, kSize);
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(BlurStep);

}  // namespace

BENCHMARK_MAIN();
