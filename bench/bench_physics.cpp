// One physics step of a crowd of balls, ours against Box2D on the same scene: N spheres
// (circles) of radius 1 and mass 1 with velocities uniform in +-10 per plane axis, no gravity,
// friction 0, restitution 0.1, no rotation, in five scenes of 10,000 balls that differ in how
// much of the square the balls cover: sparse (0.8 %, random places), dense (19.6 %) and packed
// (62.8 %), each of the last two from random places (overlapping from the start) and from a
// jittered grid whose balls do not overlap; the sparse scene also at 1,000 and 50,000 balls.
// Ours lies at z = -50, in one layer of level-0 cells. A step is our cPhysicsSpace::Step and
// then every entity's Update(0.01, 0), against b2World::Step(0.01, 8, 3). Both scenes come
// from one seeded cRandom and live side by side in one benchmark; 20 warm-up steps of each,
// then at least 200 steps of each in turn, the order turned every pair, every step timed alone
// in wall time (counting the contacts is outside the time, though inside the benchmark's own
// Time column). The table after the run gives per scene the median milliseconds and steps per
// second, contacts per step and our step rate over Box2D's, from those medians, with the
// machine's load average beside it. "PhysicsChurn" (wall and CPU time, no peer) is a battle's
// turnover on the sparse crowd: per iteration 20 balls leave the space and are deleted, and 20
// new ones join it at the origin with no bounds yet (as a spawned bug does, before its first
// step places it), then one step as above; 200 iterations. "PhysicsPile" (no peer) adds 2,000
// such balls to an empty space, all on one point (a battle's first launches, made in one
// frame), then deletes them: each arrival links with every one before it.
#include "engine/physics/cPhysicsSpace.h"
#include "engine/physics/cpSphere.h"
#include "source/base/cRandom.h"

#include <benchmark/benchmark.h>

#if QORRIN_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

namespace
{
constexpr float kStep = 0.01f;
constexpr int kWarmUp = 20;

struct cBall
{
    float x, y, vx, vy;
};

// A scene: how many balls, the square's area per ball (pi / area is the share they cover) and
// whether they start on a jittered grid, where no two overlap.
struct cSceneKind
{
    const char* name;
    int count;
    float areaPerBall;
    bool spaced;
};

const cSceneKind kScenes[] = {
    {"sparse", 1000, 400.0f, false},       {"sparse", 10000, 400.0f, false}, {"sparse", 50000, 400.0f, false},
    {"dense", 10000, 16.0f, false},        {"dense-spaced", 10000, 16.0f, true},
    {"packed", 10000, 5.0f, false},        {"packed-spaced", 10000, 5.0f, true},
};

std::vector<cBall> MakeScene(const cSceneKind& kind)
{
    cRandom random;
    random.state = 20261218u;
    const float side = std::sqrt(kind.areaPerBall * float(kind.count));
    const int columns = int(std::ceil(std::sqrt(float(kind.count))));
    const float pitch = side / float(columns);
    // Room left between two neighbours on the grid, shared as jitter (radius 1 each).
    const float jitter = std::max(0.0f, (pitch - 2.0f) / 2.0f - 0.01f);
    std::vector<cBall> balls(static_cast<size_t>(kind.count));
    for (size_t i = 0; i < balls.size(); ++i)
    {
        cBall& ball = balls[i];
        if (kind.spaced)
        {
            const float cx = (float(int(i) % columns) + 0.5f) * pitch;
            const float cy = (float(int(i) / columns) + 0.5f) * pitch;
            ball.x = cx + random.Range(-jitter, jitter);
            ball.y = cy + random.Range(-jitter, jitter);
        }
        else
        {
            ball.x = random.Range(0.0f, side);
            ball.y = random.Range(0.0f, side);
        }
        ball.vx = random.Range(-10.0f, 10.0f);
        ball.vy = random.Range(-10.0f, 10.0f);
    }
    return balls;
}

std::string SceneName(const cSceneKind& kind)
{
    return std::string(kind.name) + "/" + std::to_string(kind.count);
}

// Timed steps per size: the large scenes are slow enough for 200 to be a fair sample.
int64_t StepsFor(int count)
{
    return count <= 1000 ? 2000 : (count <= 10000 ? 400 : 200);
}

struct cResult
{
    double msPerStep = 0.0;
    double contactsPerStep = 0.0;
};
// By index into kScenes.
std::map<int, cResult> ours;
std::map<int, cResult> theirs;

void OursStep(cPhysicsSpace& space)
{
    space.Step();
    for (int i = 0; i < space.GetEntityCount(); ++i)
    {
        space.GetEntity(i)->Update(kStep, 0.0f);
    }
}

// Our crowd of N balls, its spheres owned here.
class cOurScene
{
public:
    explicit cOurScene(const cSceneKind& kind)
    {
        for (const cBall& ball : MakeScene(kind))
        {
            auto sphere = std::make_unique<cpSphere>();
            sphere->SetRadius(1.0f);
            sphere->SetMass(1.0f);
            sphere->SetFriction(0.0f);
            sphere->SetRestitution(0.1f);
            sphere->SetPosition(cVector{ball.x, ball.y, -50.0f});
            sphere->Update(0.0f, 0.0f);  // bounds before the hash sees it
            sphere->SetVelocity(cVector{ball.vx, ball.vy, 0.0f});
            space.AddEntity(sphere.get());
            spheres.push_back(std::move(sphere));
        }
    }
    ~cOurScene() { space.Clear(); }
    void Step() { OursStep(space); }
    double Contacts() const { return double(space.GetLastContactCount()); }

private:
    std::vector<std::unique_ptr<cpSphere>> spheres;
    cPhysicsSpace space;
};

void Churn(benchmark::State& state)
{
    const cSceneKind& kind = kScenes[state.range(0)];
    std::vector<std::unique_ptr<cpSphere>> spheres;
    cPhysicsSpace space;
    auto join = [&spheres, &space](const cBall& ball, bool placed)
    {
        auto sphere = std::make_unique<cpSphere>();
        sphere->SetRadius(1.0f);
        sphere->SetMass(1.0f);
        sphere->SetPosition(cVector{ball.x, ball.y, -50.0f});
        if (placed)
        {
            sphere->Update(0.0f, 0.0f);
        }
        sphere->SetVelocity(cVector{ball.vx, ball.vy, 0.0f});
        space.AddEntity(sphere.get());
        spheres.push_back(std::move(sphere));
    };
    std::vector<cBall> scene = MakeScene(kind);
    for (const cBall& ball : scene)
    {
        join(ball, true);
    }
    cRandom random;
    random.state = 7u;
    size_t next = 0;
    for (auto _ : state)
    {
        for (int k = 0; k < 20; ++k)
        {
            size_t leaving = size_t(random.Index(int(spheres.size())));
            space.RemoveEntity(spheres[leaving].get());
            spheres[leaving] = std::move(spheres.back());
            spheres.pop_back();
            join(scene[next++ % scene.size()], false);
        }
        OursStep(space);
    }
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    space.Clear();
}

void Pile(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        cPhysicsSpace space;
        std::vector<std::unique_ptr<cpSphere>> spheres;
        for (int i = 0; i < count; ++i)
        {
            spheres.push_back(std::make_unique<cpSphere>());
            spheres.back()->SetRadius(1.0f);
            space.AddEntity(spheres.back().get());
        }
        spheres.clear();
    }
}

#if QORRIN_HAVE_BOX2D
int CountTouching(b2World& world)
{
    int touching = 0;
    for (b2Contact* contact = world.GetContactList(); contact != nullptr; contact = contact->GetNext())
    {
        touching += contact->IsTouching() ? 1 : 0;
    }
    return touching;
}

// Box2D's crowd of the same N balls.
class cTheirScene
{
public:
    explicit cTheirScene(const cSceneKind& kind) : world(b2Vec2(0.0f, 0.0f))
    {
        b2CircleShape circle;
        circle.m_radius = 1.0f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = float(1.0 / M_PI);  // mass 1
        fixture.friction = 0.0f;
        fixture.restitution = 0.1f;
        for (const cBall& ball : MakeScene(kind))
        {
            b2BodyDef body;
            body.type = b2_dynamicBody;
            body.position.Set(ball.x, ball.y);
            body.linearVelocity.Set(ball.vx, ball.vy);
            body.fixedRotation = true;
            world.CreateBody(&body)->CreateFixture(&fixture);
        }
    }
    void Step() { world.Step(kStep, 8, 3); }
    double Contacts() { return double(CountTouching(world)); }

private:
    b2World world;
};
#endif

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Both crowds built and warmed up, then one step of each in turn, the order turned every pair,
// each step timed alone (wall time); the contacts are counted outside the time.
void StepPairs(benchmark::State& state)
{
    using cClock = std::chrono::steady_clock;
    const int scene = int(state.range(0));
    cOurScene ourScene(kScenes[scene]);
#if QORRIN_HAVE_BOX2D
    cTheirScene theirScene(kScenes[scene]);
#endif
    for (int step = 0; step < kWarmUp; ++step)
    {
        ourScene.Step();
#if QORRIN_HAVE_BOX2D
        theirScene.Step();
#endif
    }
    std::vector<double> ourTimes, theirTimes;
    double ourContacts = 0.0, theirContacts = 0.0;
    int pair = 0;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            const cClock::time_point start = cClock::now();
            if ((turn + pair) % 2 == 0)
            {
                ourScene.Step();
                ourTimes.push_back(std::chrono::duration<double, std::milli>(cClock::now() - start).count());
                ourContacts += ourScene.Contacts();
            }
            else
            {
#if QORRIN_HAVE_BOX2D
                theirScene.Step();
                theirTimes.push_back(std::chrono::duration<double, std::milli>(cClock::now() - start).count());
                theirContacts += theirScene.Contacts();
#endif
            }
        }
        ++pair;
    }
    const double steps = double(state.iterations());
    ours[scene] = {Median(ourTimes), ourContacts / steps};
    state.counters["ours_ms"] = ours[scene].msPerStep;
    state.counters["ours_contacts"] = ours[scene].contactsPerStep;
    if (!theirTimes.empty())
    {
        theirs[scene] = {Median(theirTimes), theirContacts / steps};
        state.counters["box2d_ms"] = theirs[scene].msPerStep;
        state.counters["box2d_contacts"] = theirs[scene].contactsPerStep;
    }
}

void Register()
{
    for (int scene = 0; scene < int(std::size(kScenes)); ++scene)
    {
        if (std::string(kScenes[scene].name) == "sparse")
        {
            benchmark::RegisterBenchmark(("PhysicsChurn/" + SceneName(kScenes[scene])).c_str(), Churn)
                ->Arg(scene)
                ->Iterations(200)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("PhysicsPile", Pile)->Arg(2000)->Iterations(10)->Unit(benchmark::kMillisecond);
    for (int scene = 0; scene < int(std::size(kScenes)); ++scene)
    {
        benchmark::RegisterBenchmark(("PhysicsStep/" + SceneName(kScenes[scene])).c_str(), StepPairs)
            ->Arg(scene)
            ->Iterations(StepsFor(kScenes[scene].count))
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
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
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double load[3] = {0.0, 0.0, 0.0};
    const bool loadKnown = getloadavg(load, 3) == 3;
    std::printf("\n%-20s | %10s %10s %12s | %10s %10s %12s | %s\n", "scene", "ours ms", "steps/s", "contacts",
                "box2d ms", "steps/s", "contacts", "ours/box2d (step rate)");
    for (int scene = 0; scene < int(std::size(kScenes)); ++scene)
    {
        if (ours.count(scene) == 0)
        {
            continue;
        }
        const cResult& a = ours[scene];
        std::printf("%-20s | %10.3f %10.1f %12.1f |", SceneName(kScenes[scene]).c_str(), a.msPerStep,
                    1000.0 / a.msPerStep, a.contactsPerStep);
        if (theirs.count(scene) != 0 && theirs[scene].msPerStep > 0.0)
        {
            const cResult& b = theirs[scene];
            std::printf(" %10.3f %10.1f %12.1f | %.2fx\n", b.msPerStep, 1000.0 / b.msPerStep, b.contactsPerStep,
                        b.msPerStep / a.msPerStep);
        }
        else
        {
            std::printf(" %10s %10s %12s | -\n", "-", "-", "-");
        }
    }
    if (loadKnown)
    {
        std::printf("load average during the run: %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2],
                    sysconf(_SC_NPROCESSORS_ONLN));
    }
#if !QORRIN_HAVE_BOX2D
    std::printf("Box2D was not found when this was built (Debian: libbox2d-dev).\n");
#endif
    return 0;
}
