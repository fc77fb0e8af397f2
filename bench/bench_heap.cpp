// The tracked heap against the C library's malloc and against mimalloc on the
// engine's typical load: tens of thousands of small blocks (4 to 512 bytes) alive,
// one freed and one made at a time, with tracking on. On one thread (Churn), and
// on 1, 4 and 8 threads at once, each with a live set of its own: freeing its own
// blocks (Own<n>) or, every round, the blocks another thread made (Cross<n>).
// Every allocator runs in the same program, interleaved with the others; the
// ratios printed at the end compare medians. Last, the bytes each allocator spends
// beyond the request on a live block.
#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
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
    using cUsableFunction = size_t (*)(void*);
    static cMallocFunction systemMalloc;
    static cFreeFunction systemFree;
    static cUsableFunction systemUsable;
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
        systemUsable = reinterpret_cast<cUsableFunction>(dlsym(libc, "malloc_usable_size"));
        return systemMalloc != nullptr && systemFree != nullptr;
    }
};
cSystemHeap::cMallocFunction cSystemHeap::systemMalloc = std::malloc;
cSystemHeap::cFreeFunction cSystemHeap::systemFree = std::free;
cSystemHeap::cUsableFunction cSystemHeap::systemUsable = nullptr;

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

constexpr int kThreadLive = 8192;  // blocks in each thread's live set

// Threads that churn live sets in rounds. A round visits every block of a set once,
// in a shuffled order: the block is freed and a new one takes its place. In the
// cross mode the sets move on to the next thread after each round, so every block
// a thread frees was made by another.
template <typename Heap>
class cTeam
{
public:
    cTeam(int threadCount, bool crossing)
        : count(threadCount), cross(crossing), sets(size_t(threadCount)), start(threadCount + 1), done(threadCount + 1)
    {
        for (int i = 0; i < count; ++i)
        {
            workers.emplace_back([this, i] { Serve(i); });
        }
        Round();  // each thread fills its own set
    }
    ~cTeam()
    {
        ending = true;
        start.arrive_and_wait();
        for (std::thread& worker : workers)
        {
            worker.join();
        }
    }
    void Round()
    {
        start.arrive_and_wait();
        done.arrive_and_wait();
        ++round;
    }

private:
    void Serve(int self)
    {
        const cChurnPlan& plan = Plan();
        std::mt19937 random(unsigned(self) + 1);
        std::vector<int> order(kThreadLive);
        for (int i = 0; i < kThreadLive; ++i)
        {
            order[i] = i;
        }
        std::shuffle(order.begin(), order.end(), random);
        int step = self * 997;
        while (true)
        {
            start.arrive_and_wait();
            if (ending)
            {
                break;
            }
            std::vector<void*>& live = sets[size_t(cross ? (self + round) % count : self)];
            if (live.empty())
            {
                live.resize(kThreadLive);
                for (int i = 0; i < kThreadLive; ++i)
                {
                    live[i] = Heap::Alloc(size_t(plan.sizes[(i + step) & (kSteps - 1)]));
                }
            }
            else
            {
                for (int slot : order)
                {
                    Heap::Free(live[slot]);
                    char* block = static_cast<char*>(Heap::Alloc(size_t(plan.sizes[step])));
                    block[0] = char(step);
                    live[slot] = block;
                    step = (step + 1) & (kSteps - 1);
                }
            }
            done.arrive_and_wait();
        }
        // Each thread frees the set it holds now.
        for (void* block : sets[size_t(cross ? (self + round) % count : self)])
        {
            Heap::Free(block);
        }
    }

    int count;
    bool cross;
    std::vector<std::vector<void*>> sets;
    std::barrier<> start;
    std::barrier<> done;
    std::vector<std::thread> workers;
    int round = 0;  // changed only between rounds, while the workers wait
    bool ending = false;
};

template <typename Heap>
void Threads(benchmark::State& state)
{
    int threadCount = int(state.range(0));
    cTeam<Heap> team(threadCount, state.range(1) != 0);
    for (auto _ : state)
    {
        team.Round();
    }
    state.SetItemsProcessed(state.iterations() * threadCount * kThreadLive);
}

void ThreadArguments(benchmark::internal::Benchmark* family, bool cross)
{
    for (int threads : {1, 4, 8})
    {
        if (!cross || threads > 1)
        {
            family->Args({threads, cross ? 1 : 0});
        }
    }
    family->UseRealTime()->Unit(benchmark::kMicrosecond);
}

#define QORRIN_THREAD_BENCHMARKS(heap, name)                                                         \
    BENCHMARK_TEMPLATE(Threads, heap)->Name("Own/" name)->Apply([](auto* b) { ThreadArguments(b, false); }); \
    BENCHMARK_TEMPLATE(Threads, heap)->Name("Cross/" name)->Apply([](auto* b) { ThreadArguments(b, true); })
QORRIN_THREAD_BENCHMARKS(cTrackedHeap, "tracked");
QORRIN_THREAD_BENCHMARKS(cSystemHeap, "glibc");
#if defined(QORRIN_HAVE_MIMALLOC)
QORRIN_THREAD_BENCHMARKS(cMimalloc, "mimalloc");
#endif

// Bytes beyond the request that a live block costs, over the churn's sizes: the
// tracked heap's whole slot and its records, glibc's usable size and chunk header,
// mimalloc's usable size (its page headers are shared by many blocks and left out).
void ReportOverhead()
{
    const cChurnPlan& plan = Plan();
    double requested = 0;
    double tracked = 0;
    double glibc = 0;
    double mimalloc = 0;
    for (int i = 0; i < kLive; ++i)
    {
        size_t size = size_t(plan.sizes[i]);
        requested += double(size);
        // The slot and its record, which holds the size (the free-slot bitmaps add an eighth of a byte).
        size_t slot = size_t(32) << cMemHeap::PoolIndexFor(size);
        tracked += double(slot + sizeof(cMemSlotRecord) - size);
        if (cSystemHeap::systemUsable != nullptr)
        {
            void* block = cSystemHeap::Alloc(size);
            glibc += double(cSystemHeap::systemUsable(block) + sizeof(size_t) - size);
            cSystemHeap::Free(block);
        }
#if defined(QORRIN_HAVE_MIMALLOC)
        void* block = mi_malloc(size);
        mimalloc += double(mi_usable_size(block) - size);
        mi_free(block);
#endif
    }
    std::printf("Overhead per live block (mean request %.0f bytes): tracked %.0f, glibc %.0f, mimalloc %.0f bytes\n",
                requested / kLive, tracked / kLive, glibc / kLive, mimalloc / kLive);
}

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
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
            {
                name += "/" + run.run_name.args;
            }
            if (run.run_type == Run::RT_Iteration && medians.count(name) == 0)
            {
                nanoseconds[name] = run.GetAdjustedRealTime();
            }
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                nanoseconds[name] = run.GetAdjustedRealTime();
                medians[name] = true;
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

    // Each family named <what>/tracked[/args] against the same family of its peers.
    auto& times = reporter.nanoseconds;
    for (const auto& [name, tracked] : times)
    {
        size_t at = name.find("/tracked");
        if (at == std::string::npos)
        {
            continue;
        }
        for (const char* other : {"glibc", "mimalloc"})
        {
            std::string peer = name.substr(0, at) + "/" + other + name.substr(at + 8);
            if (times.count(peer) != 0)
            {
                // Above 1: the tracked heap is faster.
                std::printf("%s: %s / tracked %.2fx\n", name.c_str(), other, times[peer] / tracked);
            }
        }
    }
    ReportOverhead();
    return 0;
}
