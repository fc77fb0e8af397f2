// A whole frame of the first mission's battle as the player has it: the real program (cGame with
// the program's display, cEngineDisplay) in a scratch folder with the shipped Data linked in and a
// named profile owning the starter bugs, the menu's own way to its main page, then level_01 loaded
// through the console's "LoadLevel" (which leaves the menu for the battle, as the mission button
// does), drawn at 1024 x 768 by the engine's renderer on the real device (headless runs: Mesa's
// llvmpipe through SDL's offscreen driver). Both sides are held at their cap of 20 bugs: between
// frames (outside the timed part) every ready gate of a side under 20 launches one bug of the
// side's classes through the gates' API, and both hives are mended so that the battle never ends;
// the mission's own script sends its waves too. Frames of 1/60 s on a clock the benchmark steps
// (the game sees the same times every run), each timed in wall time and split into: simulation
// (the battle world's update and transform update, without the animated objects inside it),
// animation (the animated objects' track update, bone placement and skinning), drawing (the
// renderer's frame, with the GUI's update it runs, then glFinish) and the rest (the level, the
// state machine, sound and jobs). The split comes from cFrameParts, which the frame fills only
// while a sink is set. Every frame times all four parts, so they are interleaved frame by frame.
// After a warm-up of 10 s, rounds of frames; the table after the run gives each part's median
// milliseconds per frame and its share of the frame as min/median/max over the rounds, the 1-min
// load average around the rounds and the cores, and whether simulation and animation together
// take under a tenth of the frame. A round with a frame that did not show the battle (the HUD on
// another screen) fails the run. With BENCH_FRAME_IMAGE=file.png one more frame is grabbed after
// the rounds and written there.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GL/gl.h>

#include <stb_image_write.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cDisplay.h"
#include "engine/core/cTimeSource.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cDeviceTexture.h"
#include "engine/platform/cFrameParts.h"
#include "engine/platform/cWindowStatus.h"
#include "entry/cEngineDisplay.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/entities/cGameContext.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "game/world/ciBugButton.h"

namespace
{
namespace fs = std::filesystem;
using cClockTime = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int64_t kFrequency = 1000000;
constexpr int64_t kFrameMicroseconds = 16667;        // 1/60 s
constexpr int64_t kStartFrameMicroseconds = 100000;  // the menu's way to its main page in 0.1 s steps
constexpr int kStartFrames = 40;                     // then 4 s on the main page
constexpr int kWarmUpFrames = 600;                   // 10 s: both sides out and fighting
constexpr int kRounds = 5;
constexpr int kRoundFrames = 100;
constexpr int kMostGates = 8;
constexpr double kSimulationShare = 0.10;
const char* const kPlayerClasses[] = {"ant", "bee", "littlebeetle"};  // the starter cards
const char* const kEnemyClasses[] = {"militant", "littlebeetle"};      // level_01's waves
const auto kPatience = std::chrono::seconds(90);

// The benchmark steps the clock: every frame is 1/60 s to the game, however long it took.
class cSteppedTime : public cTimeSource
{
public:
    int64_t GetCounter() override { return counter; }
    int64_t GetFrequency() override { return kFrequency; }
    uint32_t GetTickCount() override { return uint32_t(counter / 1000); }
    void Advance(int64_t microseconds) { counter += microseconds; }

private:
    int64_t counter = 10 * kFrequency;
};

// The window is always in front: a hidden offscreen window has no focus, and the game stops its
// clock without it.
class cFrontWindow : public cWindowStatus
{
public:
    bool HasFocus() override { return true; }
    bool IsMinimised() override { return false; }
    void GetSizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight) override
    {
        windowWidth = drawableWidth = kWidth;
        windowHeight = drawableHeight = kHeight;
    }
};

void NoSleep(uint32_t) {}

// The program's display, its drawing timed to glFinish; the animation the drawing ran is told
// apart (the GUI's bodies update while it draws).
class cTimedDisplay : public cDisplay
{
public:
    void Create(cQorrin& application) override { display.Create(application); }
    void Destroy(cQorrin& application) override { display.Destroy(application); }
    bool HasBackBuffer() override { return display.HasBackBuffer(); }
    void ResizeWindow(int width, int height) override { display.ResizeWindow(width, height); }
    void ShowWindow(bool shown) override { display.ShowWindow(shown); }
    void Render(float dt) override
    {
        const cFrameParts::cSums* sums = cFrameParts::GetSink();
        const int64_t animationBefore = sums != nullptr ? sums->nanoseconds[cFrameParts::kAnimation] : 0;
        const auto start = cClockTime::now();
        display.Render(dt);
        if (cRenderer::GetDevice() != nullptr)
        {
            glFinish();
        }
        drawing += std::chrono::duration_cast<std::chrono::nanoseconds>(cClockTime::now() - start).count();
        if (sums != nullptr)
        {
            animationInDrawing += sums->nanoseconds[cFrameParts::kAnimation] - animationBefore;
        }
    }

    cRenderer* GetRenderer() const { return display.GetRenderer(); }

    int64_t drawing = 0;
    int64_t animationInDrawing = 0;

private:
    cEngineDisplay display;
};

// A scratch working folder holding links to the shipped Data, its own user and runtime folders
// and an editor socket nobody listens at; the process works there until it is gone.
class cScratchRun
{
public:
    bool Open()
    {
        char pattern[] = "/tmp/bench_frame.XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
        {
            return false;
        }
        folder = pattern;
        std::error_code error;
        fs::create_directory_symlink(fs::path(QORRIN_SOURCE_DIR) / "Data", folder / "Data", error);
        // A player who has named a profile and owns the starter bugs, so the menu opens on its
        // main page rather than asking for a name.
        const fs::path user = folder / "AppData/TovrelGames/Mandibo";
        fs::create_directories(user, error);
        Write(user / "profile0.qsc", "sp \"PlayerName\" \"Bench\"\r\nUnlockBug \"ant\"\r\nUnlockBug \"bee\"\r\n"
                                     "UnlockBug \"littlebeetle\"\r\nUnlockLevel \"level_01\"\r\n");
        Write(user / "config.qsc", "LastProfile profile0\r\n");
        fs::create_directories(folder / "run", error);
        fs::permissions(folder / "run", fs::perms::owner_all, error);
        previous = fs::current_path();
        ::setenv("XDG_DATA_HOME", (folder / "AppData").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
        ::setenv("QORRIN_EDITOR_SOCKET", (folder / "editor.sock").c_str(), 1);
        fs::current_path(folder, error);
        return !error;
    }
    ~cScratchRun()
    {
        if (!folder.empty())
        {
            std::error_code error;
            fs::current_path(previous, error);
            fs::remove_all(folder, error);
        }
    }

private:
    static void Write(const fs::path& path, const char* text)
    {
        if (std::FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fputs(text, file);
            std::fclose(file);
        }
    }

    fs::path folder;
    fs::path previous;
};

// One frame's parts, in milliseconds.
struct cFrameSplit
{
    double simulation = 0.0;
    double animation = 0.0;
    double drawing = 0.0;
    double rest = 0.0;
    double Total() const { return simulation + animation + drawing + rest; }
};

double Median(std::vector<double> values)
{
    if (values.empty())
    {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

double LoadAverage()
{
    double load[1] = {0.0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

class cBattleRun
{
public:
    explicit cBattleRun(cTimedDisplay& display) : display(display) {}

    // The game started at 1024 x 768 with level_01's battle running, its cover gone; false
    // (with the reason) when that never came.
    bool Start(std::string& reason)
    {
        game.width = kWidth;
        game.height = kHeight;
        game.windowed = false;
        game.SetDisplay(&display);
        game.SetTimeSource(&time);
        game.SetWindowStatus(&front);
        game.SetSleepFunction(&NoSleep);
        game.Start();
        started = true;
        if (cRenderer::GetDevice() == nullptr || display.GetRenderer() == nullptr)
        {
            reason = "no OpenGL device";
            return false;
        }
        if (display.GetRenderer()->GetScreenWidth() != kWidth || display.GetRenderer()->GetScreenHeight() != kHeight)
        {
            reason = "the screen is not 1024 x 768";
            return false;
        }
        // The menu's own way from the splash and title pages to the main page, in long frames
        // (its background battle loads on the job thread meanwhile), and on until the main page's
        // covers have faded; then the mission as a console line loads it, which leaves the menu
        // for the battle as a mission button does.
        const auto deadline = cClockTime::now() + kPatience;
        while (game.GetMenu()->GetPage() != cMenuInterface::kMainPage)
        {
            if (cClockTime::now() > deadline)
            {
                reason = "the menu never reached its main page";
                return false;
            }
            Frame(kStartFrameMicroseconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < kStartFrames; ++i)
        {
            Frame(kStartFrameMicroseconds);
        }
        game.Execute("LoadLevel level_01");
        if (game.GetMenu()->GetPage() != cMenuInterface::kBattlePage)
        {
            reason = "the menu did not leave for the battle";
            return false;
        }
        while (!Running())
        {
            if (cClockTime::now() > deadline)
            {
                reason = "level_01 did not start";
                return false;
            }
            Frame();
            // The load runs on the job thread in real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (cePlayer* player = game.GetWorld()->GetPlayer(0))
        {
            hive = player->GetHiveHealth();
        }
        return true;
    }

    ~cBattleRun()
    {
        if (started)
        {
            game.Shutdown();
        }
    }

    bool Running() const
    {
        cGameWorld* world = game.GetWorld();
        cInterface* gui = cInterface::GetCurrent();
        return game.GetState() == cGameContext::kStateWorldRunning && !game.IsLoadPending() && world != nullptr &&
               world->IsBegun() && gui != nullptr && gui->GetMiddleFader()->GetState() == cFader::kClear;
    }

    // Every ready gate of a side under its cap launches one bug of the side's classes; both hives
    // are mended, so that the battle goes on instead of ending on the results page.
    void TopUp()
    {
        cGameWorld* world = game.GetWorld();
        if (cLevel* level = game.GetLevel())
        {
            level->SetEnemyBase(cLevel::kFullBase);
        }
        cePlayer* player = world->GetPlayer(0);
        if (player != nullptr && player->GetHiveHealth() < hive)
        {
            player->SetHiveHealth(hive);
        }
        for (int side = 0; side < 2; ++side)
        {
            int count = world->GetBugCount(side);
            for (int gate = 0; gate < kMostGates && count < ciBugButton::kMaxBugs; ++gate)
            {
                ceStart* start = world->FindStart(side, gate);
                if (start == nullptr || start->IsWaiting() || start->IsBurning())
                {
                    continue;
                }
                const char* bugClass = side == 0 ? kPlayerClasses[launches[side]++ % std::size(kPlayerClasses)]
                                                 : kEnemyClasses[launches[side]++ % std::size(kEnemyClasses)];
                if (world->LaunchBug(bugClass, side, gate, false, false) != nullptr)
                {
                    count++;
                }
            }
        }
    }

    // One main-loop tick of 1/60 s, split into its parts.
    cFrameSplit Frame(int64_t microseconds = kFrameMicroseconds)
    {
        cFrameParts::cSums sums;
        cFrameParts::SetSink(&sums);
        display.drawing = 0;
        display.animationInDrawing = 0;
        time.Advance(microseconds);
        const auto start = cClockTime::now();
        game.Frame();
        const int64_t total = std::chrono::duration_cast<std::chrono::nanoseconds>(cClockTime::now() - start).count();
        cFrameParts::SetSink(nullptr);

        const int64_t animation = sums.nanoseconds[cFrameParts::kAnimation];
        const int64_t animationInWorld = animation - display.animationInDrawing;
        const int64_t world = sums.nanoseconds[cFrameParts::kWorld];
        cFrameSplit split;
        split.animation = double(animation) * 1e-6;
        split.simulation = double(world - animationInWorld) * 1e-6;
        split.drawing = double(display.drawing - display.animationInDrawing) * 1e-6;
        split.rest = double(total - world - display.drawing) * 1e-6;
        return split;
    }

    int BugCount(int side) const { return game.GetWorld()->GetBugCount(side); }

    // The battle is on the screen: the world runs and the HUD shows the battle, not a result.
    bool InBattle() const
    {
        const cGameInterface* hud = game.GetWorld()->GetHUD();
        return Running() && hud != nullptr && hud->GetScreenState() == cGameInterface::kScreenBattle;
    }

    // One more frame, grabbed by an invisible layer drawn after all others (hidden layers grab
    // the finished frame into their target), rows from the top, RGBA; empty when it cannot be had.
    std::vector<uint8_t> GrabFrame()
    {
        std::vector<uint8_t> pixels;
        cRenderer* renderer = display.GetRenderer();
        cDevice* device = cRenderer::GetDevice();
        cTexture* capture = renderer->GetResourceManager()->CreateTexture(
            "BENCH/capture", kWidth, kHeight, kTextureFormatArgb32, kTextureRenderTarget, false);
        if (capture == nullptr)
        {
            return pixels;
        }
        cLayer layer;
        layer.SetPriority(1 << 30);
        layer.SetRenderTarget(capture);
        layer.SetVisible(false);
        renderer->AddLayer(&layer);
        TopUp();
        Frame();
        renderer->GetLayers().RemoveValue(&layer);
        std::unique_ptr<cDeviceTexture> readBack(
            device->CreateTexture(kWidth, kHeight, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
        LockedRect locked;
        if (device->GetRenderTargetData(capture->GetLevelSurface(), readBack.get()) != DeviceResult::Ok ||
            readBack->Lock(locked, true) != DeviceResult::Ok)
        {
            return pixels;
        }
        // A8R8G8B8 words, so B, G, R, A in memory.
        pixels.resize(size_t(kWidth) * kHeight * 4);
        const auto* bytes = static_cast<const uint8_t*>(locked.bits);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            pixels[i] = bytes[i + 2];
            pixels[i + 1] = bytes[i + 1];
            pixels[i + 2] = bytes[i];
            pixels[i + 3] = 0xFF;
        }
        readBack->Unlock();
        return pixels;
    }

private:
    cTimedDisplay& display;
    cGame game;
    cSteppedTime time;
    cFrontWindow front;
    bool started = false;
    float hive = 0.0f;
    size_t launches[2] = {0, 0};
};

// One round's medians, per part, in milliseconds, with the load around it and the crowd seen.
struct cRound
{
    cFrameSplit median;
    double medianTotal = 0.0;
    double loadBefore = 0.0;
    double loadAfter = 0.0;
    int fewestBugs[2] = {1 << 30, 1 << 30};
    int mostBugs[2] = {0, 0};
    int framesOutOfBattle = 0;
};

cRound RunRound(cBattleRun& battle)
{
    cRound round;
    round.loadBefore = LoadAverage();
    std::vector<double> simulation, animation, drawing, rest, total;
    for (int i = 0; i < kRoundFrames; ++i)
    {
        battle.TopUp();
        for (int side = 0; side < 2; ++side)
        {
            round.fewestBugs[side] = std::min(round.fewestBugs[side], battle.BugCount(side));
            round.mostBugs[side] = std::max(round.mostBugs[side], battle.BugCount(side));
        }
        round.framesOutOfBattle += battle.InBattle() ? 0 : 1;
        const cFrameSplit split = battle.Frame();
        simulation.push_back(split.simulation);
        animation.push_back(split.animation);
        drawing.push_back(split.drawing);
        rest.push_back(split.rest);
        total.push_back(split.Total());
    }
    round.median = {Median(simulation), Median(animation), Median(drawing), Median(rest)};
    round.medianTotal = Median(total);
    round.loadAfter = LoadAverage();
    return round;
}

void PrintTable(const std::vector<cRound>& rounds)
{
    struct cColumn
    {
        const char* name;
        double (*of)(const cRound&);
    };
    const cColumn parts[] = {
        {"simulation", [](const cRound& r) { return r.median.simulation; }},
        {"animation", [](const cRound& r) { return r.median.animation; }},
        {"drawing", [](const cRound& r) { return r.median.drawing; }},
        {"rest", [](const cRound& r) { return r.median.rest; }},
        {"sim + anim", [](const cRound& r) { return r.median.simulation + r.median.animation; }},
        {"whole frame", [](const cRound& r) { return r.medianTotal; }},
    };
    auto minMedMax = [&](auto value) {
        std::vector<double> values;
        for (const cRound& round : rounds)
        {
            values.push_back(value(round));
        }
        std::sort(values.begin(), values.end());
        return std::vector<double>{values.front(), Median(values), values.back()};
    };
    std::printf("\nlevel_01 battle frame at %d x %d, %zu rounds of %d frames (min / median / max of the rounds' medians)\n",
                kWidth, kHeight, rounds.size(), kRoundFrames);
    std::printf("%-12s %28s %28s\n", "part", "ms per frame", "share of the frame");
    for (const cColumn& part : parts)
    {
        const std::vector<double> ms = minMedMax(part.of);
        const std::vector<double> share =
            minMedMax([&](const cRound& round) { return 100.0 * part.of(round) / round.medianTotal; });
        std::printf("%-12s %8.3f / %8.3f / %8.3f %7.2f%% / %7.2f%% / %7.2f%%\n", part.name, ms[0], ms[1], ms[2], share[0],
                    share[1], share[2]);
    }
    const std::vector<double> load = minMedMax([](const cRound& r) { return std::max(r.loadBefore, r.loadAfter); });
    int fewest[2] = {1 << 30, 1 << 30};
    int most[2] = {0, 0};
    for (const cRound& round : rounds)
    {
        for (int side = 0; side < 2; ++side)
        {
            fewest[side] = std::min(fewest[side], round.fewestBugs[side]);
            most[side] = std::max(most[side], round.mostBugs[side]);
        }
    }
    int outOfBattle = 0;
    for (const cRound& round : rounds)
    {
        outOfBattle += round.framesOutOfBattle;
    }
    std::printf("bugs on the field: player %d..%d, enemy %d..%d (cap %d each); frames not showing the battle: %d\n",
                fewest[0], most[0], fewest[1], most[1], ciBugButton::kMaxBugs, outOfBattle);
    std::printf("load average (1 min) during the rounds: %.2f / %.2f / %.2f on %u cores\n", load[0], load[1], load[2],
                std::thread::hardware_concurrency());
    const std::vector<double> share = minMedMax(
        [](const cRound& r) { return (r.median.simulation + r.median.animation) / r.medianTotal; });
    std::printf("simulation + animation under %.0f%% of the frame: %s (median share %.2f%%, worst round %.2f%%)\n",
                kSimulationShare * 100.0, share[1] < kSimulationShare ? "yes" : "NO", share[1] * 100.0, share[2] * 100.0);
}

void WriteImage(const std::vector<uint8_t>& pixels)
{
    const char* path = std::getenv("BENCH_FRAME_IMAGE");
    if (path != nullptr && !pixels.empty())
    {
        stbi_write_png(path, kWidth, kHeight, 4, pixels.data(), kWidth * 4);
    }
}

void BattleFrame(benchmark::State& state)
{
    cScratchRun scratch;
    if (!scratch.Open())
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    cTimedDisplay display;
    cBattleRun battle(display);
    std::string reason;
    if (!battle.Start(reason))
    {
        state.SkipWithError(reason.c_str());
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
    {
        battle.TopUp();
        battle.Frame();
    }
    std::vector<cRound> rounds;
    for (auto _ : state)
    {
        rounds.push_back(RunRound(battle));
    }
    if (std::getenv("BENCH_FRAME_IMAGE") != nullptr)
    {
        WriteImage(battle.GrabFrame());
    }
    PrintTable(rounds);
    std::vector<double> totals, shares;
    for (const cRound& round : rounds)
    {
        totals.push_back(round.medianTotal);
        shares.push_back((round.median.simulation + round.median.animation) / round.medianTotal);
    }
    state.counters["frame_ms"] = Median(totals);
    state.counters["sim_anim_share"] = Median(shares);
    state.counters["load"] = LoadAverage();
    for (const cRound& round : rounds)
    {
        if (round.framesOutOfBattle != 0)
        {
            state.SkipWithError("some timed frames did not show the battle");
            break;
        }
    }
}

BENCHMARK(BattleFrame)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr)
    {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
