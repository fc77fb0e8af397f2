// Skeletal animation alone, headless: animated objects of the shipped classes (ants, little
// beetles, stag beetles, bees, militants) with their baked models, each playing its looping walk
// at its own phase and speed, in frames of 1/60 s run as the battle runs them: the fixed steps of
// 0.01 s (the frame's time on the first only), each setting the walk's speed and updating the
// object, then one transform update that places every bone (not marked for drawing, so no mesh
// is skinned). In the engine's steps only each object's first part that plays advances at once;
// the other parts owe the steps and take them in the transform update, so the engine's time is
// the same work done there, not a step walk left out. Its peer is a plain loop over the same
// keys: per frame and per part, advance the time, walk to the key, blend, build the same local
// matrix and the bone matrix below its parent.
// Both are timed on the wall clock, in rounds interleaved with each other and with the other
// size; the table after the run gives each one's milliseconds per frame (min/median/max), the
// ratio of the medians, and whether the two ended with the same bone matrices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/InterleavedStart.h"
#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimatedObject.h"
#include "source/base/cRandom.h"
#include "tests/support/cShippedBattle.h"

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.01f;
constexpr int kFrames = 300;
constexpr int kRounds = 5;
constexpr int kWalkSlot = 0;
const int kCounts[] = {500, 2000};

// The shipped models as the bugs load them, each with its walk.
struct cCrowd
{
    explicit cCrowd(int count)
    {
        cRandom random;
        random.state = 20261220u;
        for (int i = 0; i < count; i++)
        {
            const std::string name = cShippedBattle::kClasses[i % 5];
            auto* object = QNEW cAnimatedObject();
            object->LoadModel(1.5f, 0xffffffffu, ("Bugs/" + name).c_str());
            object->LoadAnimation(kWalkSlot, true, 1.0f, ("Bugs/" + name + "_walk").c_str());
            object->SetAnimation(kWalkSlot);
            objects.push_back(object);
            speeds.push_back(random.Range(1.0f, 3.0f));
            phases.push_back(random.Range(0.0f, 1.0f));
        }
    }
    ~cCrowd()
    {
        for (cAnimatedObject* object : objects)
        {
            delete object;
        }
    }
    std::vector<cAnimatedObject*> objects;
    std::vector<float> speeds;
    std::vector<float> phases;
};

// The engine's way: the battle's steps, then the transform update.
void RunEngine(cCrowd& crowd, int frames)
{
    cMatrix identity;
    for (int frame = 0; frame < frames; frame++)
    {
        // 1/60 s of 0.01 s steps: one or two, the frame's time on the first.
        const int steps = (frame % 3 == 0) ? 1 : 2;
        for (int step = 0; step < steps; step++)
        {
            for (size_t i = 0; i < crowd.objects.size(); i++)
            {
                crowd.objects[i]->SetAnimationSpeed(kWalkSlot, crowd.speeds[i]);
                crowd.objects[i]->Update(kStep, step == 0 ? kFrame : 0.0f);
            }
        }
        for (cAnimatedObject* object : crowd.objects)
        {
            object->UpdateTransform(identity, false);
        }
    }
}

// The plain loop's copy of one part: its keys, its parent's index and its playback.
struct cPlainPart
{
    std::vector<cAnimKey> keys;
    int parent = -1;  // index in the object's parts, -1 below the object
    float time = 0.0f;
    int index = 0;
    cMatrix local;
    cMatrix bone;
};

struct cPlainCrowd
{
    explicit cPlainCrowd(const cCrowd& crowd) : speeds(crowd.speeds)
    {
        for (cAnimatedObject* object : crowd.objects)
        {
            std::vector<cPlainPart>& parts = objects.emplace_back();
            for (int i = 0; i < object->GetPartCount(); i++)
            {
                cBone* part = object->GetPart(i);
                cPlainPart& plain = parts.emplace_back();
                plain.local = part->GetLocalMatrix();
                if (cAnimTrack* track = part->FindTrack(kWalkSlot))
                {
                    for (int k = 0; k < track->GetKeyCount(); k++)
                    {
                        plain.keys.push_back(track->GetKey(k));
                    }
                }
                for (int p = 0; p < object->GetPartCount(); p++)
                {
                    plain.parent = object->GetPart(p) == part->GetParent() ? p : plain.parent;
                }
            }
        }
    }
    std::vector<std::vector<cPlainPart>> objects;
    std::vector<float> speeds;
};

cVector Blend(const cVector& a, const cVector& b, float f)
{
    return {a.x * (1.0f - f) + b.x * f, a.y * (1.0f - f) + b.y * f, a.z * (1.0f - f) + b.z * f};
}

void RunPlain(cPlainCrowd& crowd, int frames)
{
    for (int frame = 0; frame < frames; frame++)
    {
        for (size_t o = 0; o < crowd.objects.size(); o++)
        {
            const float delta = crowd.speeds[o] * kFrame;
            for (cPlainPart& part : crowd.objects[o])
            {
                const int count = int(part.keys.size());
                if (count > 0)
                {
                    const float length = part.keys[count - 1].time;
                    part.time += delta;
                    if (part.time > length)
                    {
                        part.time = part.time - length <= length ? part.time - length : std::fmod(part.time, length);
                        part.index = 0;
                    }
                    while (part.index + 1 < count && part.time > part.keys[part.index + 1].time)
                    {
                        part.index++;
                    }
                    const cAnimKey& from = part.keys[part.index];
                    cVector rotation = from.rotation;
                    cVector position = from.position;
                    if (part.index + 1 < count && !(part.index == 0 && from.time > part.time))
                    {
                        const cAnimKey& to = part.keys[part.index + 1];
                        const float f = float((double(part.time) - double(from.time)) /
                                              (double(to.time) - double(from.time)));
                        rotation = Blend(from.rotation, to.rotation, f);
                        position = Blend(from.position, to.position, f);
                    }
                    part.local.SetIdentity();
                    part.local.SetRotation(rotation.x, rotation.y, rotation.z);
                    part.local.SetTranslation(position);
                }
                if (part.parent >= 0)
                {
                    cMatrix::Multiply(part.local, crowd.objects[o][size_t(part.parent)].bone, part.bone);
                }
                else
                {
                    part.bone = part.local;
                }
            }
        }
    }
}

// Parts come in file order, parents first, so the plain loop's one pass places every bone.
bool SameBones(const cCrowd& crowd, const cPlainCrowd& plain)
{
    for (size_t o = 0; o < crowd.objects.size(); o++)
    {
        for (int i = 0; i < crowd.objects[o]->GetPartCount(); i++)
        {
            const cMatrix& engine = crowd.objects[o]->GetPart(i)->GetBoneMatrix();
            // By value: the engine's product with the identity above the parts turns -0 into 0.
            if (!std::equal(std::begin(engine.m), std::end(engine.m), std::begin(plain.objects[o][size_t(i)].bone.m)))
            {
                return false;
            }
        }
    }
    return true;
}

std::map<int, std::vector<double>> engineMs;
std::map<int, std::vector<double>> plainMs;
std::map<int, bool> same;

using cClock = std::chrono::steady_clock;

void Animation(benchmark::State& state, bool plain)
{
    const int count = int(state.range(0));
    cShippedBattle content(0, 1);
    if (!content.IsReady())
    {
        state.SkipWithError("no baked Data/ (build the content first)");
        return;
    }
    for (auto _ : state)
    {
        cCrowd crowd(count);
        cPlainCrowd copy(crowd);
        // Each object set off at its own phase, both ways alike.
        for (size_t i = 0; i < crowd.objects.size(); i++)
        {
            crowd.objects[i]->SetAnimationSpeed(kWalkSlot, crowd.phases[i] / kFrame);
            crowd.objects[i]->Update(kStep, kFrame);
            crowd.objects[i]->UpdateTransform(cMatrix(), false);
            for (int p = 0; p < crowd.objects[i]->GetPartCount(); p++)
            {
                if (cAnimTrack* track = crowd.objects[i]->GetPart(p)->FindTrack(kWalkSlot))
                {
                    copy.objects[i][size_t(p)].time = track->GetTime();
                    copy.objects[i][size_t(p)].index = track->GetKeyIndex();
                }
            }
        }
        const auto start = cClock::now();
        plain ? RunPlain(copy, kFrames) : RunEngine(crowd, kFrames);
        const double wall = std::chrono::duration<double>(cClock::now() - start).count();
        state.SetIterationTime(wall);
        (plain ? plainMs : engineMs)[count].push_back(wall * 1000.0 / kFrames);
        if (!plain)
        {
            RunPlain(copy, kFrames);
            same[count] = SameBones(crowd, copy);
        }
    }
}

void Engine(benchmark::State& state)
{
    Animation(state, false);
}

void Plain(benchmark::State& state)
{
    Animation(state, true);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}
}  // namespace

int main(int argc, char** argv)
{
    if (!InitializeInterleaved(argc, argv))
    {
        return 1;
    }
    for (int count : kCounts)
    {
        using cFunction = void (*)(benchmark::State&);
        const std::pair<const char*, cFunction> ways[] = {{"Engine", Engine}, {"Plain", Plain}};
        for (const auto& [name, function] : ways)
        {
            benchmark::RegisterBenchmark(name, function)
                ->Arg(count)
                ->Iterations(1)
                ->Repetitions(kRounds)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nWalking shipped models, ms per frame of 1/60 s (%d frames a round)\n", kFrames);
    std::printf("%8s | %24s | %24s | %14s %10s %12s\n", "objects", "engine min/med/max", "plain loop min/med/max",
                "engine / plain", "same bones", "x real time");
    for (const auto& [count, runs] : engineMs)
    {
        if (plainMs[count].empty())
        {
            continue;
        }
        std::vector<double> engine = runs;
        std::vector<double> loop = plainMs[count];
        std::sort(engine.begin(), engine.end());
        std::sort(loop.begin(), loop.end());
        std::printf("%8d | %7.3f %7.3f %7.3f  | %7.3f %7.3f %7.3f  | %14.2f %10s %12.1f\n", count, engine.front(),
                    Median(engine), engine.back(), loop.front(), Median(loop), loop.back(),
                    Median(engine) / Median(loop), same[count] ? "yes" : "no", kFrame * 1000.0 / Median(engine));
    }
    return 0;
}
