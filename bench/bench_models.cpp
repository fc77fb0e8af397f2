// Animated models: loading one creature-sized model (a 55 x 55 vertex mesh, 3,025 vertices in
// two texture clusters, skinned to a chain of 20 bones, each vertex weighted to two of them)
// from its text form, which is parsed, compiled and deleted, against loading it from the
// compiled form; and skinning 100 such models per frame while all of their bones animate.
// The text model and its animation are generated here, into a scratch "Data" folder, on the
// headless device (device buffers are processor copies there as everywhere). All in wall time.
// Prints three ratios, each of the medians of runs interleaved in this one process: the parse
// alone over the compiled read alone, both from memory; the parse from memory over the compiled
// read from a file whose pages were dropped from the cache (the read(2) counted in); and the
// whole text load (read, parse, compile, write the compiled file) over the whole compiled load
// from the page cache. Also how many vertices per second are skinned (no peer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench/cCounterReporter.h"
#include "engine/core/cFileSystem.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "engine/graphics/cModelFile.h"
#include "engine/graphics/cModelTextParser.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cSkin.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"
#include "engine/platform/cMessageBox.h"

namespace
{
constexpr int kGrid = 55;
constexpr int kBones = 20;
constexpr int kObjects = 100;
constexpr float kFrameTime = 0.02f;
const char* const kModel = "bench/creature";
const char* const kAnimation = "bench/creature_wave";

std::string Row(std::initializer_list<double> values)
{
    std::string row;
    char number[32];
    for (double value : values)
    {
        std::snprintf(number, sizeof(number), row.empty() ? "%g" : " %g", value);
        row += number;
    }
    return row + "\r\n";
}

std::string ModelText()
{
    std::string text;
    const double step = 1.0 / (kBones - 1);
    for (int bone = 0; bone < kBones; ++bone)
    {
        text += "*BONE Bone" + std::to_string(bone) + "\r\n";
        text += bone == 0 ? "*PARENT Scene_Root\r\n" : "*PARENT Bone" + std::to_string(bone - 1) + "\r\n";
        text += "*NEUTRALPOS " + Row({0, bone == 0 ? 0 : step * (kGrid - 1), 0});
    }
    const int vertices = kGrid * kGrid;
    text += "*MESH Body\r\n*PARENT Scene_Root\r\n*VERTICES " + std::to_string(vertices) + "\r\n";
    for (int y = 0; y < kGrid; ++y)
    {
        for (int x = 0; x < kGrid; ++x)
        {
            text += Row({double(x), double(y), std::sin(x * 0.3) * 2.0});
        }
    }
    text += "*NORMALS\r\n";
    for (int v = 0; v < vertices; ++v)
    {
        text += Row({0, 0, 1});
    }
    text += "*VERTEXCOLORS\r\n";
    for (int v = 0; v < vertices; ++v)
    {
        text += Row({255, 255, 255, 255});
    }
    text += "*UVS\r\n";
    for (int y = 0; y < kGrid; ++y)
    {
        for (int x = 0; x < kGrid; ++x)
        {
            text += Row({x / double(kGrid - 1), y / double(kGrid - 1)});
        }
    }
    const int triangles = 2 * (kGrid - 1) * (kGrid - 1);
    text += "*INDICES " + std::to_string(triangles) + "\r\n";
    for (int y = 0; y + 1 < kGrid; ++y)
    {
        for (int x = 0; x + 1 < kGrid; ++x)
        {
            int corner = y * kGrid + x;
            text += Row({double(corner), double(corner + 1), double(corner + kGrid)});
            text += Row({double(corner + 1), double(corner + kGrid + 1), double(corner + kGrid)});
        }
    }
    text += "*TEXTURE Textures/creature_body.tga\r\n*CLUSTER head\r\n";
    for (int t = triangles * 9 / 10; t < triangles; ++t)
    {
        text += std::to_string(t) + "\r\n";
    }
    text += "*TEXTURE Textures/creature_head.tga\r\n*DEFORMERS\r\n";
    for (int bone = 0; bone < kBones; ++bone)
    {
        text += "Bone" + std::to_string(bone) + "\r\n";
    }
    text += "*WEIGHTS\r\n";
    for (int y = 0; y < kGrid; ++y)
    {
        for (int x = 0; x < kGrid; ++x)
        {
            // Two neighbouring bones along the chain share each row of vertices.
            double along = double(y) / (kGrid - 1) * (kBones - 1);
            int lower = std::min(int(along), kBones - 2);
            double upper = along - lower;
            std::string weights;
            for (int bone = 0; bone < kBones; ++bone)
            {
                double weight = bone == lower ? 1.0 - upper : bone == lower + 1 ? upper : 0.0;
                weights += (bone == 0 ? "" : " ") + (weight == 0.0 ? std::string("0") : std::to_string(weight));
            }
            text += weights + "\r\n";
        }
    }
    return text;
}

std::string AnimationText()
{
    std::string text;
    for (int bone = 0; bone < kBones; ++bone)
    {
        text += "*BONE Bone" + std::to_string(bone) + "\r\n";
        for (int frame = 0; frame <= 30; frame += 5)
        {
            text += "*LOCALPOS " + Row({double(frame), 0, bone == 0 ? 0 : 54.0 / (kBones - 1), 0});
            text += "*LOCALROT " + Row({double(frame), 0, 0, 8.0 * std::sin(frame * 0.2 + bone)});
        }
    }
    return text;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

class cSilentSink : public cMessageSink
{
public:
    void Show(const char*, const char*) override {}
};

// The working folder, the file system and a renderer on the headless device for the whole run.
class cBenchWorld
{
public:
    cBenchWorld()
    {
        char pattern[] = "/tmp/qorrin-bench-models-XXXXXX";
        if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0)
        {
            return;
        }
        folder = pattern;
        ::mkdir("Data", 0777);
        ::mkdir("Data/Models", 0777);
        ::mkdir("Data/Models/bench", 0777);
        modelText = ModelText();
        WriteFile(std::string("Data/Models/") + kAnimation + ".qant", AnimationText());
        cMessageBox::SetSink(&sink);
        cGraphicsSystem::SetFactory([] { return static_cast<cGraphicsSystem*>(new cHeadlessGraphicsSystem()); });
        renderer = new cRenderer();
        renderer->Init();
        renderer->CreateDevice("models", 640, 480, true);
        files = new cFileSystem();
        files->Init();
        ready = cRenderer::GetDevice() != nullptr;
    }
    ~cBenchWorld()
    {
        delete files;
        delete renderer;
        cGraphicsSystem::SetFactory({});
        cMessageBox::SetSink(nullptr);
        if (!folder.empty())
        {
            ::nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }

    void WriteModelText() const { WriteFile(std::string("Data/Models/") + kModel + ".q3dt", modelText); }
    bool IsReady() const { return ready; }
    size_t GetTextBytes() const { return modelText.size(); }
    const std::string& GetModelText() const { return modelText; }

private:
    std::string folder;
    std::string modelText;
    cSilentSink sink;
    cRenderer* renderer = nullptr;
    cFileSystem* files = nullptr;
    bool ready = false;
};

cBenchWorld* world = nullptr;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Both whole loads in turn within each iteration, the order turned every iteration, so that a
// machine whose speed drifts (others share it) slows both alike. The compiled file the text
// load leaves is in the page cache when the compiled load reads it. Writing the text file is
// not timed.
void BM_CompiledLoadOverTextLoad(benchmark::State& state)
{
    using cClock = std::chrono::steady_clock;
    std::vector<double> textTimes, compiledTimes;
    int vertices = kGrid * kGrid;
    int pair = 0;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            if ((turn + pair) % 2 == 0)
            {
                state.PauseTiming();
                world->WriteModelText();
                state.ResumeTiming();
                const cClock::time_point start = cClock::now();
                {
                    cAnimatedObject fromText;
                    fromText.LoadModel(1.0f, 0xFFFFFFFF, kModel);
                    const cBone* body = fromText.FindPart("Body");
                    vertices = std::min(vertices, body == nullptr ? 0 : cAnimatedObject::GetMesh(body)->GetVertexCount());
                }
                textTimes.push_back(std::chrono::duration<double>(cClock::now() - start).count());
            }
            else
            {
                const cClock::time_point start = cClock::now();
                {
                    cAnimatedObject fromFile;
                    fromFile.LoadModel(1.0f, 0xFFFFFFFF, kModel);
                    benchmark::DoNotOptimize(fromFile.GetPartCount());
                }
                compiledTimes.push_back(std::chrono::duration<double>(cClock::now() - start).count());
            }
        }
        ++pair;
    }
    if (vertices != kGrid * kGrid || compiledTimes.empty() || Median(compiledTimes) <= 0)
    {
        state.SkipWithError("the model did not load");
        return;
    }
    const double text = Median(textTimes), compiled = Median(compiledTimes);
    state.counters["text_ms"] = text * 1000.0;
    state.counters["compiled_ms"] = compiled * 1000.0;
    state.counters["ratio"] = text / compiled;
    state.counters["pairs"] = double(compiledTimes.size());
}
BENCHMARK(BM_CompiledLoadOverTextLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(21);

// ---- The parse against the compiled read ----------------------------------------------------

constexpr int kPairs = 21;
const char* const kCompiledPath = "Data/Models/bench/creature.q3d";

// Pages of the file in the page cache, by mincore over a mapping of it; -1 when it cannot tell.
long ResidentPages(int descriptor, size_t bytes)
{
    void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, descriptor, 0);
    if (mapped == MAP_FAILED)
    {
        return -1;
    }
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident((bytes + size_t(pageBytes) - 1) / size_t(pageBytes));
    long count = -1;
    if (::mincore(mapped, bytes, resident.data()) == 0)
    {
        count = 0;
        for (unsigned char page : resident)
        {
            count += page & 1;
        }
    }
    ::munmap(mapped, bytes);
    return count;
}

// Drops the compiled file's pages from the cache, written back first so that the kernel lets
// them go; returns the pages still cached after (-1 when it cannot tell).
long DropCompiledPages()
{
    const int descriptor = ::open(kCompiledPath, O_RDONLY);
    if (descriptor < 0)
    {
        return -1;
    }
    long resident = -1;
    struct stat info;
    if (::fstat(descriptor, &info) == 0 && info.st_size > 0)
    {
        ::fsync(descriptor);
        ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
        resident = ResidentPages(descriptor, size_t(info.st_size));
    }
    ::close(descriptor);
    return resident;
}

// The whole compiled file through read(2); empty when it cannot be read.
std::vector<char> ReadCompiledFile()
{
    std::vector<char> bytes;
    const int descriptor = ::open(kCompiledPath, O_RDONLY);
    if (descriptor < 0)
    {
        return bytes;
    }
    struct stat info;
    if (::fstat(descriptor, &info) == 0 && info.st_size > 0)
    {
        bytes.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t got = ::read(descriptor, bytes.data() + done, bytes.size() - done);
            if (got <= 0)
            {
                break;
            }
            done += size_t(got);
        }
        bytes.resize(done);
    }
    ::close(descriptor);
    return bytes;
}

// The compiled image into a fresh object's parts: what LoadCompiled does before the shared steps.
bool ReadParts(const std::vector<char>& compiled)
{
    cAnimatedObject object;
    cArray<cBone*> parts;
    cString reason;
    const bool read = cModelFile::Read(object, parts, compiled.data(), int(compiled.size()), reason);
    benchmark::DoNotOptimize(parts.GetCount());
    parts.Free();
    return read;
}

// The text into a fresh object's parts: what LoadText does before it compiles.
int ParseParts(const std::string& text)
{
    cAnimatedObject object;
    cArray<cBone*> parts;
    int count = 0;
    {
        cModelTextParser parser(object, parts, kModel, text.data(), int(text.size()));
        parser.Parse();
        count = parser.HasErrors() ? -1 : parts.GetCount();
    }
    parts.Free();
    return count;
}

// Interleaved, the order turned every pair: the parse from memory, the compiled read from
// memory, and the compiled read from a file with its pages dropped (the read counted in).
void BM_ParseOverCompiledRead(benchmark::State& state)
{
    using cClock = std::chrono::steady_clock;
    const std::string& text = world->GetModelText();
    const std::vector<char> compiled = ReadCompiledFile();
    if (compiled.empty() || !ReadParts(compiled) || ParseParts(text) <= 0)
    {
        state.SkipWithError("the compiled file or the text does not read");
        return;
    }
    std::vector<double> parseTimes, readTimes, coldTimes;
    long residentMost = -1;
    for (auto _ : state)
    {
        for (int pair = 0; pair < kPairs; ++pair)
        {
            for (int turn = 0; turn < 3; ++turn)
            {
                const int way = (turn + pair) % 3;
                long resident = 0;
                double seconds = 0;
                if (way == 2)
                {
                    // The drop is outside the time; the read and the build are inside.
                    resident = DropCompiledPages();
                    const cClock::time_point start = cClock::now();
                    const std::vector<char> fromDisk = ReadCompiledFile();
                    const bool read = ReadParts(fromDisk);
                    seconds = std::chrono::duration<double>(cClock::now() - start).count();
                    if (!read)
                    {
                        state.SkipWithError("the compiled file did not read back");
                        return;
                    }
                    coldTimes.push_back(seconds);
                    residentMost = std::max(residentMost, resident);
                }
                else
                {
                    const cClock::time_point start = cClock::now();
                    if (way == 0)
                    {
                        benchmark::DoNotOptimize(ParseParts(text));
                    }
                    else
                    {
                        benchmark::DoNotOptimize(ReadParts(compiled));
                    }
                    seconds = std::chrono::duration<double>(cClock::now() - start).count();
                    (way == 0 ? parseTimes : readTimes).push_back(seconds);
                }
            }
        }
    }
    const double parse = Median(parseTimes), read = Median(readTimes), cold = Median(coldTimes);
    state.counters["parse_ms"] = parse * 1000.0;
    state.counters["read_ms"] = read * 1000.0;
    state.counters["cold_read_ms"] = cold * 1000.0;
    state.counters["ratio"] = parse / read;
    state.counters["cold_ratio"] = parse / cold;
    state.counters["pairs"] = double(parseTimes.size());
    // Pages still cached right after a drop, at most; 0 means every cold read went to the disk.
    state.counters["resident_pages"] = double(residentMost);
    state.counters["compiled_bytes"] = double(compiled.size());
}
BENCHMARK(BM_ParseOverCompiledRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_LoadCompiled(benchmark::State& state)
{
    for (auto _ : state)
    {
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, kModel);
        object.LoadAnimation(0, true, 1.0f, kAnimation);
        benchmark::DoNotOptimize(object.GetPartCount());
    }
}
BENCHMARK(BM_LoadCompiled)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of 100 animated objects: their updates (tracks and cross-fades) and their transform
// updates (bone matrices, then every mesh skinned).
void BM_Skin100Objects(benchmark::State& state)
{
    std::vector<cAnimatedObject*> objects;
    int64_t verticesPerFrame = 0;
    for (int i = 0; i < kObjects; ++i)
    {
        auto* object = new cAnimatedObject;
        object->LoadModel(1.0f, 0xFFFFFFFF, kModel);
        object->LoadAnimation(0, true, 1.0f, kAnimation);
        object->SetAnimation(0);
        object->SetAnimationSpeed(0, 0.5f + 0.01f * float(i));
        verticesPerFrame += cAnimatedObject::GetMesh(object->FindPart("Body"))->GetVertexCount();
        objects.push_back(object);
    }
    const cMatrix identity;
    for (auto _ : state)
    {
        for (cAnimatedObject* object : objects)
        {
            object->Update(kFrameTime, kFrameTime);
            object->UpdateTransform(identity, true);
        }
    }
    state.counters["skinned_vertices"] =
        benchmark::Counter(double(verticesPerFrame) * double(state.iterations()), benchmark::Counter::kIsRate);
    for (cAnimatedObject* object : objects)
    {
        delete object;
    }
}
BENCHMARK(BM_Skin100Objects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The figures the targets are about, after the console report.
void PrintSummary(const cCounterReporter& reporter, size_t textBytes)
{
    const double loadRatio = reporter.Counter("CompiledLoadOverTextLoad", "ratio");
    const double parseRatio = reporter.Counter("ParseOverCompiledRead", "ratio");
    if (parseRatio > 0)
    {
        std::printf("Parse alone %.3f ms, compiled read alone %.3f ms from memory, %.3f ms from a cold file "
                    "(%.0f bytes; %.0f pages left cached after the drop)\n",
                    reporter.Counter("ParseOverCompiledRead", "parse_ms"),
                    reporter.Counter("ParseOverCompiledRead", "read_ms"),
                    reporter.Counter("ParseOverCompiledRead", "cold_read_ms"),
                    reporter.Counter("ParseOverCompiledRead", "compiled_bytes"),
                    reporter.Counter("ParseOverCompiledRead", "resident_pages"));
    }
    if (loadRatio > 0)
    {
        std::printf("Text load %.3f ms, compiled load %.3f ms\n", reporter.Counter("CompiledLoadOverTextLoad", "text_ms"),
                    reporter.Counter("CompiledLoadOverTextLoad", "compiled_ms"));
    }
    std::printf("The compiled model against its text of %zu bytes, wall time, ratios of medians of interleaved "
                "runs:\n",
                textBytes);
    if (parseRatio > 0)
    {
        std::printf("  %6.1f x  the parse from memory over the compiled read from memory (%.0f runs each)\n",
                    parseRatio, reporter.Counter("ParseOverCompiledRead", "pairs"));
        std::printf("  %6.1f x  the parse from memory over the compiled read from a cold file, its read counted\n",
                    reporter.Counter("ParseOverCompiledRead", "cold_ratio"));
    }
    if (loadRatio > 0)
    {
        std::printf("  %6.1f x  the whole text load over the whole compiled load, files cached (%.0f runs each; "
                    "target: at least 10)\n",
                    loadRatio, reporter.Counter("CompiledLoadOverTextLoad", "pairs"));
    }
    const double skinnedPerSecond = reporter.Counter("Skin100Objects", "skinned_vertices");
    if (skinnedPerSecond > 0)
    {
        std::printf("Skinning %d objects of %d vertices: %.1f million vertices per second\n", kObjects,
                    kGrid * kGrid, skinnedPerSecond / 1e6);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    cBenchWorld bench;
    if (!bench.IsReady())
    {
        std::fprintf(stderr, "cannot make the scratch folder or the headless device\n");
        return 1;
    }
    world = &bench;
    // The compiled files of the later benchmarks.
    bench.WriteModelText();
    {
        cAnimatedObject first;
        first.LoadModel(1.0f, 0xFFFFFFFF, kModel);
        first.LoadAnimation(0, true, 1.0f, kAnimation);
    }
    cCounterReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter, bench.GetTextBytes());
    benchmark::Shutdown();
    world = nullptr;
    return 0;
}
