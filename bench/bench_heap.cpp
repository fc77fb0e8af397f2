// The tracked heap against the C library's malloc and against mimalloc on the
// engine's typical load: tens of thousands of small blocks (4 to 512 bytes) alive,
// one freed and one made at a time, on one thread, with tracking on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "source/base/cMemHeap.h"

#if defined(QORRIN_HAVE_MIMALLOC)
#include <mimalloc.h>
#endif

namespace
{
constexpr int kLive = 32768;
constexpr int kSteps = 1 << 16;  // precomputed (slot, size) pairs, replayed in a ring

struct cChurnPlan
{
    std::vector<int> sizes;
    std::vector<int> slots;
    cChurnPlan() : sizes(kSteps), slots(kSteps)
    {
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> size(4, 512);
        std::uniform_int_distribution<int> slot(0, kLive - 1);
        for (int i = 0; i < kSteps; ++i)
        {
            sizes[i] = size(random);
            slots[i] = slot(random);
        }
    }
};

const cChurnPlan& Plan()
{
    static const cChurnPlan plan;
    return plan;
}

struct cTrackedHeap
{
    static void* Alloc(size_t size) { return MemAlloc(size, __FILE__, __LINE__); }
    static void Free(void* block) { MemFree(block); }
};

// Linking mimalloc puts its malloc and free in front of the C library's for the
// whole process (its __libc_malloc too), so plain malloc would measure mimalloc
// twice. The C library's own allocator is looked up in libc itself.
struct cSystemHeap
{
    using cMallocFunction = void* (*)(size_t);
    using cFreeFunction = void (*)(void*);
    static cMallocFunction systemMalloc;
    static cFreeFunction systemFree;
    static void* Alloc(size_t size) { return systemMalloc(size); }
    static void Free(void* block) { systemFree(block); }
    static bool Find()
    {
        void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (libc == nullptr)
        {
            return false;
        }
        systemMalloc = reinterpret_cast<cMallocFunction>(dlsym(libc, "malloc"));
        systemFree = reinterpret_cast<cFreeFunction>(dlsym(libc, "free"));
        return systemMalloc != nullptr && systemFree != nullptr;
    }
};
cSystemHeap::cMallocFunction cSystemHeap::systemMalloc = std::malloc;
cSystemHeap::cFreeFunction cSystemHeap::systemFree = std::free;

#if defined(QORRIN_HAVE_MIMALLOC)
struct cMimalloc
{
    static void* Alloc(size_t size) { return mi_malloc(size); }
    static void Free(void* block) { mi_free(block); }
};
#endif

template <typename Heap>
void Churn(benchmark::State& state)
{
    const cChurnPlan& plan = Plan();
    std::vector<void*> live(kLive);
    for (int i = 0; i < kLive; ++i)
    {
        live[i] = Heap::Alloc(size_t(plan.sizes[i % kSteps]));
        static_cast<char*>(live[i])[0] = char(i);
    }
    int step = 0;
    for (auto _ : state)
    {
        int slot = plan.slots[step];
        Heap::Free(live[slot]);
        char* block = static_cast<char*>(Heap::Alloc(size_t(plan.sizes[step])));
        block[0] = char(step);  // the caller touches what it gets
        live[slot] = block;
        step = (step + 1) & (kSteps - 1);
    }
    benchmark::DoNotOptimize(live.data());
    for (void* block : live)
    {
        Heap::Free(block);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(Churn, cTrackedHeap)->Name("Churn/tracked");
BENCHMARK_TEMPLATE(Churn, cSystemHeap)->Name("Churn/glibc");
#if defined(QORRIN_HAVE_MIMALLOC)
BENCHMARK_TEMPLATE(Churn, cMimalloc)->Name("Churn/mimalloc");
#endif

// Keeps the console output and remembers each run's time per pair, for the ratios.
class cRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
            {
                continue;
            }
            // With repetitions the median speaks for the pair; otherwise the single run.
            if (run.run_type == Run::RT_Iteration && medians.count(run.run_name.function_name) == 0)
            {
                nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
                medians[run.run_name.function_name] = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
    std::map<std::string, bool> medians;
};
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    if (!cSystemHeap::Find())
    {
        std::printf("libc's own malloc not found: Churn/glibc measures whatever malloc is linked\n");
    }
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& times = reporter.nanoseconds;
    if (times.count("Churn/tracked") == 0)
    {
        return 0;
    }
    double tracked = times["Churn/tracked"];
    for (const char* other : {"Churn/glibc", "Churn/mimalloc"})
    {
        if (times.count(other) != 0)
        {
            // Above 1: the tracked heap is faster.
            std::printf("%s / tracked: %.2fx\n", other, times[other] / tracked);
        }
    }
    return 0;
}
