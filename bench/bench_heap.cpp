// The tracked heap against the C library's malloc and against mimalloc, in wall time, on the
// engine's typical load: tens of thousands of small blocks (4 to 512 bytes) alive, one freed
// and one made at a time, with tracking on. Patterns: one thread churning 32,768 blocks
// (Churn); 1, 2, 4 and 8 threads each churning a live set of 8,192 blocks of its own and
// freeing its own blocks (Own); 2, 4 and 8 threads whose whole sets move on to the next
// thread after every round, so every free is of a block another thread made (Cross); and 1,
// 2, 4 and 8 threads that pass each block they replace through the next thread's mailbox,
// which frees it at its next step (Mailbox). Each benchmark builds all three allocators' loads
// at once and times them in turn, the order turned every sample, so that load on a shared
// machine falls on all alike; a slice does the same work at every thread count and lasts
// some tens of milliseconds, many turns on a core, and worker i of every team keeps to the
// same core. The table at the end gives each allocator's median nanoseconds per
// free-and-make and the ratios of the medians, with the least and greatest ratio of a single
// sample beside them; then, to tell a slice that lost time off its cores from a slow one, the
// same ratios of the seconds the threads ran on a core, and each allocator's share of its
// wall time on a core. Last, the bytes each allocator spends beyond the request on a live
// block. On a shared machine pin the run to cores that are idle, one more than the most
// threads (taskset -c 6-14 build/bench/bench_heap), and compare two builds by alternating
// whole runs of each, with the machine's load beside every run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <string>
#include <thread>
#include <time.h>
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

// One slice of a load: its wall seconds, and the seconds its threads ran on a core in all.
struct cSliceTime
{
    double wall = 0;
    double busy = 0;
};

// Seconds the calling thread has run on a core.
double ThreadBusySeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The cores the run was given, in order, as the program found them at its start.
const std::vector<int>& RunCores()
{
    static const std::vector<int> cores = []
    {
        std::vector<int> found;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0)
        {
            for (int core = 0; core < CPU_SETSIZE; ++core)
            {
                if (CPU_ISSET(core, &set))
                {
                    found.push_back(core);
                }
            }
        }
        return found;
    }();
    return cores;
}

// Worker i of every team runs on the run's core i (wrapping round), so all three allocators'
// teams are spread alike. Left to the scheduler, which places a waking thread beside its
// waker when no core is idle, a team's threads share one core for many slices at a time on
// a loaded machine, and which team that befalls is chance.
void KeepToCore(int worker)
{
    const std::vector<int>& cores = RunCores();
    if (cores.empty())
    {
        return;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cores[size_t(worker) % cores.size()], &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

// One allocator's share of a comparison: a load made ready once, then timed in slices.
class cLoad
{
public:
    virtual ~cLoad() = default;
    virtual cSliceTime TimeSlice() = 0;
    // Frees and makes in one slice.
    virtual double OperationsPerSlice() const = 0;
};

using cClock = std::chrono::steady_clock;

double SecondsSince(cClock::time_point start)
{
    return std::chrono::duration<double>(cClock::now() - start).count();
}

constexpr int kChurnSlice = 1 << 20;

template <typename Heap>
class cChurnLoad : public cLoad
{
public:
    cChurnLoad() : live(kLive)
    {
        const cChurnPlan& plan = Plan();
        for (int i = 0; i < kLive; ++i)
        {
            live[i] = Heap::Alloc(size_t(plan.sizes[i % kSteps]));
            static_cast<char*>(live[i])[0] = char(i);
        }
    }
    ~cChurnLoad() override
    {
        for (void* block : live)
        {
            Heap::Free(block);
        }
    }
    cSliceTime TimeSlice() override
    {
        const cChurnPlan& plan = Plan();
        const double busyAtStart = ThreadBusySeconds();
        const cClock::time_point start = cClock::now();
        for (int i = 0; i < kChurnSlice; ++i)
        {
            int slot = plan.slots[step];
            Heap::Free(live[slot]);
            char* block = static_cast<char*>(Heap::Alloc(size_t(plan.sizes[step])));
            block[0] = char(step);  // the caller touches what it gets
            live[slot] = block;
            step = (step + 1) & (kSteps - 1);
        }
        benchmark::DoNotOptimize(live.data());
        const double wall = SecondsSince(start);
        return {wall, ThreadBusySeconds() - busyAtStart};
    }
    double OperationsPerSlice() const override { return kChurnSlice; }

private:
    std::vector<void*> live;
    int step = 0;
};

constexpr int kThreadLive = 8192;  // blocks in each thread's live set
// Rounds of all threads in a slice: 96 rounds' worth of frees and makes at any thread count,
// so that a slice lasts far longer than a turn on a core (a few milliseconds) and a thread
// put off its core once on a loaded machine moves one slice little.
constexpr int kThreadRoundsPerSlice = 96;

int RoundsPerSlice(int threads)
{
    return std::max(1, kThreadRoundsPerSlice / threads);
}

enum class eFrees
{
    own,      // a thread frees the blocks it made
    cross,    // the sets move on to the next thread every round
    mailbox,  // a replaced block goes to the next thread, which frees it at its next step
};

// Blocks from one thread to the next; never holds more than a round's worth, since the
// receiver empties it before every round ends.
class cMailbox
{
public:
    void Post(void* block)
    {
        const uint32_t at = tail.load(std::memory_order_relaxed);
        slots[at & (kThreadLive - 1)] = block;
        tail.store(at + 1, std::memory_order_release);
    }
    template <typename Heap>
    void FreeArrived()
    {
        uint32_t at = head.load(std::memory_order_relaxed);
        const uint32_t end = tail.load(std::memory_order_acquire);
        for (; at != end; ++at)
        {
            Heap::Free(slots[at & (kThreadLive - 1)]);
        }
        head.store(end, std::memory_order_relaxed);
    }

private:
    void* slots[kThreadLive] = {};
    alignas(64) std::atomic<uint32_t> head{0};
    alignas(64) std::atomic<uint32_t> tail{0};
};

// Threads that churn live sets in rounds. A round visits every block of a set once, in a
// shuffled order: the block is freed (or posted, to be freed by the next thread) and a new one
// takes its place. The workers go from round to round among themselves; the caller wakes them
// once for a run of rounds, so a slice times the rounds and not a wake-up of every thread
// between any two of them.
template <typename Heap>
class cTeam
{
public:
    cTeam(int threadCount, eFrees how)
        : count(threadCount),
          frees(how),
          sets(size_t(threadCount)),
          mailboxes(size_t(threadCount)),
          start(threadCount + 1),
          posted(threadCount),
          turned(threadCount),
          done(threadCount + 1),
          busySeconds(size_t(threadCount))
    {
        for (int i = 0; i < count; ++i)
        {
            workers.emplace_back([this, i] { Serve(i); });
        }
        Rounds(1);  // each thread fills its own set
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
    // Returns the seconds the workers ran on a core in all.
    double Rounds(int rounds)
    {
        roundsToRun = rounds;
        start.arrive_and_wait();
        done.arrive_and_wait();
        double busy = 0;
        for (double seconds : busySeconds)
        {
            busy += seconds;
        }
        return busy;
    }

private:
    // Every worker counts the rounds alike, so in a round they all name the same sets.
    std::vector<void*>& SetOf(int self, int round)
    {
        return sets[size_t(frees == eFrees::cross ? (self + round) % count : self)];
    }

    void Serve(int self)
    {
        KeepToCore(self);
        std::mt19937 random(unsigned(self) + 1);
        std::vector<int> order(kThreadLive);
        for (int i = 0; i < kThreadLive; ++i)
        {
            order[i] = i;
        }
        std::shuffle(order.begin(), order.end(), random);
        int step = self * 997;
        int round = 0;
        while (true)
        {
            start.arrive_and_wait();
            if (ending)
            {
                break;
            }
            const double busyAtStart = ThreadBusySeconds();
            for (int run = 0; run < roundsToRun; ++run, ++round)
            {
                step = Round(self, round, step, order);
            }
            busySeconds[size_t(self)] = ThreadBusySeconds() - busyAtStart;
            done.arrive_and_wait();
        }
        // Each thread frees the set it holds now.
        for (void* block : SetOf(self, round))
        {
            Heap::Free(block);
        }
    }

    // One round of one worker; returns where its walk through the plan's sizes goes on.
    int Round(int self, int round, int step, const std::vector<int>& order)
    {
        const cChurnPlan& plan = Plan();
        cMailbox& inbox = mailboxes[size_t(self)];
        cMailbox& outbox = mailboxes[size_t((self + 1) % count)];
        std::vector<void*>& live = SetOf(self, round);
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
                if (frees == eFrees::mailbox)
                {
                    outbox.Post(live[slot]);
                    inbox.FreeArrived<Heap>();
                }
                else
                {
                    Heap::Free(live[slot]);
                }
                char* block = static_cast<char*>(Heap::Alloc(size_t(plan.sizes[step])));
                block[0] = char(step);
                live[slot] = block;
                step = (step + 1) & (kSteps - 1);
            }
        }
        if (frees == eFrees::mailbox)
        {
            // Everything posted this round has arrived once all have posted.
            posted.arrive_and_wait();
            inbox.FreeArrived<Heap>();
        }
        // No set moves on, and no mailbox is posted to again, before every thread is through.
        // Threads that free their own blocks share nothing between rounds: they do not wait
        // for one another, so one thread put off its core stalls the others once a slice,
        // not once a round.
        if (frees != eFrees::own)
        {
            turned.arrive_and_wait();
        }
        return step;
    }

    int count;
    eFrees frees;
    std::vector<std::vector<void*>> sets;
    std::vector<cMailbox> mailboxes;
    std::barrier<> start;
    std::barrier<> posted;
    std::barrier<> turned;
    std::barrier<> done;
    std::vector<double> busySeconds;  // each worker's, written before the run's last barrier
    std::vector<std::thread> workers;
    int roundsToRun = 0;  // set before the workers start, read after
    bool ending = false;
};

template <typename Heap>
class cTeamLoad : public cLoad
{
public:
    cTeamLoad(int threadCount, eFrees how) : threads(threadCount), team(threadCount, how) {}
    cSliceTime TimeSlice() override
    {
        const cClock::time_point start = cClock::now();
        const double busy = team.Rounds(RoundsPerSlice(threads));
        return {SecondsSince(start), busy};
    }
    double OperationsPerSlice() const override { return double(RoundsPerSlice(threads)) * threads * kThreadLive; }

private:
    int threads;
    cTeam<Heap> team;
};

constexpr int kSamples = 15;
const char* const kPeers[] = {"glibc", "mimalloc"};

// A pattern's figures: median nanoseconds per free-and-make of each allocator (tracked first),
// and per peer the ratio of the medians and the least and greatest ratio within one sample.
// Beside them, as a diagnosis and never the figure compared: per peer the median, least and
// greatest ratio of the seconds the threads ran on a core (a sample whose wall ratio dips
// while this one does not lost time off its cores, not in its allocator), and per allocator
// the median share of its threads' wall time they ran on a core.
struct cComparison
{
    std::string pattern;
    int threads = 0;
    std::vector<double> nanoseconds;
    std::vector<double> ratio, least, most;
    std::vector<double> busyRatio, busyLeast, busyMost;
    std::vector<double> share;
};
std::vector<cComparison> comparisons;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <template <typename> class Load, typename... Arguments>
std::vector<std::unique_ptr<cLoad>> MakeLoads(Arguments... arguments)
{
    std::vector<std::unique_ptr<cLoad>> loads;
    loads.push_back(std::make_unique<Load<cTrackedHeap>>(arguments...));
    loads.push_back(std::make_unique<Load<cSystemHeap>>(arguments...));
#if defined(QORRIN_HAVE_MIMALLOC)
    loads.push_back(std::make_unique<Load<cMimalloc>>(arguments...));
#endif
    return loads;
}

// Every load timed once per sample, the order turned each sample; one slice each first, untimed.
void Compare(benchmark::State& state, const std::string& pattern, int threads,
             std::vector<std::unique_ptr<cLoad>> (*make)(int))
{
    std::vector<std::unique_ptr<cLoad>> loads = make(threads);
    const size_t kinds = loads.size();
    std::vector<std::vector<cSliceTime>> slices(kinds);
    for (auto _ : state)
    {
        for (auto& load : loads)
        {
            load->TimeSlice();
        }
        for (int sample = 0; sample < kSamples; ++sample)
        {
            for (size_t turn = 0; turn < kinds; ++turn)
            {
                const size_t kind = (turn + size_t(sample)) % kinds;
                slices[kind].push_back(loads[kind]->TimeSlice());
            }
        }
    }
    cComparison result{pattern, threads, {}, {}, {}, {}, {}, {}, {}, {}};
    const double operations = loads[0]->OperationsPerSlice();
    std::vector<std::vector<double>> walls(kinds), busy(kinds), shares(kinds);
    for (size_t kind = 0; kind < kinds; ++kind)
    {
        for (const cSliceTime& slice : slices[kind])
        {
            walls[kind].push_back(slice.wall);
            busy[kind].push_back(slice.busy);
            shares[kind].push_back(slice.busy / (slice.wall * threads));
        }
        result.nanoseconds.push_back(Median(walls[kind]) * 1e9 / operations);
        result.share.push_back(Median(shares[kind]));
        state.counters[kind == 0 ? "tracked_ns" : std::string(kPeers[kind - 1]) + "_ns"] = result.nanoseconds.back();
    }
    for (size_t kind = 1; kind < kinds; ++kind)
    {
        std::vector<double> paired, pairedBusy;
        for (size_t sample = 0; sample < walls[0].size(); ++sample)
        {
            paired.push_back(walls[kind][sample] / walls[0][sample]);
            pairedBusy.push_back(busy[kind][sample] / busy[0][sample]);
        }
        result.ratio.push_back(result.nanoseconds[kind] / result.nanoseconds[0]);
        result.least.push_back(*std::min_element(paired.begin(), paired.end()));
        result.most.push_back(*std::max_element(paired.begin(), paired.end()));
        result.busyRatio.push_back(Median(pairedBusy));
        result.busyLeast.push_back(*std::min_element(pairedBusy.begin(), pairedBusy.end()));
        result.busyMost.push_back(*std::max_element(pairedBusy.begin(), pairedBusy.end()));
        state.counters[std::string(kPeers[kind - 1]) + "_x"] = result.ratio.back();
    }
    comparisons.push_back(result);
}

std::vector<std::unique_ptr<cLoad>> ChurnLoads(int)
{
    return MakeLoads<cChurnLoad>();
}
template <eFrees How>
std::vector<std::unique_ptr<cLoad>> TeamLoads(int threads)
{
    return MakeLoads<cTeamLoad>(threads, How);
}

void Register()
{
    const auto add = [](const std::string& pattern, int threads, std::vector<std::unique_ptr<cLoad>> (*make)(int))
    {
        const std::string name = pattern + "/" + std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(), Compare, pattern, threads, make)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("Churn", 1, ChurnLoads);
    for (int threads : {1, 2, 4, 8})
    {
        add("Own", threads, TeamLoads<eFrees::own>);
    }
    for (int threads : {2, 4, 8})
    {
        add("Cross", threads, TeamLoads<eFrees::cross>);
    }
    for (int threads : {1, 2, 4, 8})
    {
        add("Mailbox", threads, TeamLoads<eFrees::mailbox>);
    }
}

// Above 1 the tracked heap is faster.
void PrintComparisons()
{
    std::printf("\n%-8s %7s | %10s %10s %10s | peer wall time / tracked: ratio of medians (least..greatest sample)"
                "; on a core: ratio (least..greatest), share of wall T G M\n",
                "pattern", "threads", "tracked ns", "glibc ns", "mimalloc");
    for (const cComparison& row : comparisons)
    {
        std::printf("%-8s %7d |", row.pattern.c_str(), row.threads);
        for (size_t kind = 0; kind < 3; ++kind)
        {
            if (kind < row.nanoseconds.size())
            {
                std::printf(" %10.1f", row.nanoseconds[kind]);
            }
            else
            {
                std::printf(" %10s", "-");
            }
        }
        std::printf(" |");
        for (size_t peer = 0; peer < row.ratio.size(); ++peer)
        {
            std::printf(" %s %.2fx (%.2f..%.2f)", kPeers[peer], row.ratio[peer], row.least[peer], row.most[peer]);
        }
        std::printf(" | on a core:");
        for (size_t peer = 0; peer < row.busyRatio.size(); ++peer)
        {
            std::printf(" %.2fx (%.2f..%.2f)", row.busyRatio[peer], row.busyLeast[peer], row.busyMost[peer]);
        }
        for (double share : row.share)
        {
            std::printf(" %.2f", share);
        }
        std::printf("\n");
    }
}

// Bytes beyond the request that a live block costs, over the churn's sizes: the
// tracked heap's whole slot and its records, glibc's usable size and chunk header,
// mimalloc's usable size (its page headers are shared by many blocks and left out).
// The tracked heap's share is given in its parts: the rounding up to the power-of-two
// class, the record before the block (size, file, line, serial), the in-use byte, and
// the free-slot bitmaps (a bit a slot, and a bit a word of them).
void ReportOverhead()
{
    const cChurnPlan& plan = Plan();
    double requested = 0;
    double rounding = 0;
    double glibc = 0;
    double mimalloc = 0;
    for (int i = 0; i < kLive; ++i)
    {
        size_t size = size_t(plan.sizes[i]);
        requested += double(size);
        rounding += double((size_t(32) << cMemHeap::PoolIndexFor(size)) - size);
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
    const double record = double(sizeof(cMemSlotRecord));
    const double inUse = double(sizeof(uint8_t));
    const double bitmaps = (1.0 + 1.0 / 64) / 8;
    const double tracked = rounding / kLive + record + inUse + bitmaps;
    std::printf("Overhead per live block (mean request %.0f bytes): tracked %.0f, glibc %.0f, mimalloc %.0f bytes\n",
                requested / kLive, tracked, glibc / kLive, mimalloc / kLive);
    std::printf("  tracked: %.1f rounding to the class, %.0f record, %.0f in-use byte, %.2f free-slot bitmaps\n",
                rounding / kLive, record, inUse, bitmaps);
}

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
        std::printf("libc's own malloc not found: glibc measures whatever malloc is linked\n");
    }
    RunCores();  // before any thread narrows its own
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintComparisons();
    ReportOverhead();
    return 0;
}
