#pragma once
// A battle without the world, for tests and benchmarks alike (no GoogleTest inside; tests use
// it through tests/support/cBattleFixture.h): a scratch working folder with "Data" entered for
// the core's life, an application root whose tick count is set by hand, the interpreter, the
// file system, a headless renderer, a game context with a fake level, a sound recorder and a
// fake battle host with the prototypes of bugs, waypoints and start gates and the three shared
// particle systems bugs feed. Frame runs the world's frame order through the shared fixed-step
// driver: drain the class loads, remove killed entities, then per (step, real time) pair one
// physics step and the update of every living child (searches through the host's bug grid),
// then the transform update.
//
//   cBattleCore battle;
//   battle.WriteData("Scripts/Bugs/ant.qsc", {"sp Speed 12"});
//   ceStart* home = battle.AddStart("Start0", 0, 0, {0, 0, 0});
//   ceBug* bug = battle.host.LaunchBug("ant", 0, 0, false, false);
//   battle.Frame(0.03f);
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/platform/cDiskPath.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cJobHandler.h"
#include "engine/graphics/cpsDynamic.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceEssence.h"
#include "game/entities/ceFlower.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceProjectile.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceWayPoint.h"
#include "engine/core/cTimeSource.h"
#include "tests/support/cFakeBattleHost.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cFixedStepDriver.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cSoundRecorder.h"
#include "tests/support/cTestApplication.h"

// A scratch folder with "Data", made current while it lives and removed afterwards.
class cScratchData
{
public:
    cScratchData()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qorrin-battle-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (::mkdtemp(buffer.data()) != nullptr)
        {
            path = buffer.data();
            previous = std::filesystem::current_path();
            std::filesystem::create_directories(path / "Data");
            cDiskPath::SetWorkingFolder(path.string());
        }
    }
    ~cScratchData()
    {
        if (!path.empty())
        {
            std::error_code ignored;
            cDiskPath::SetWorkingFolder(previous.string());
            std::filesystem::remove_all(path, ignored);
        }
    }
    cScratchData(const cScratchData&) = delete;
    cScratchData& operator=(const cScratchData&) = delete;

    bool IsReady() const { return !path.empty(); }
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
    std::filesystem::path previous;
};

// A clock that stands still at a tick count the core sets: every seed is known.
class cSetTickSource : public cTimeSource
{
public:
    int64_t GetCounter() override { return 0; }
    int64_t GetFrequency() override { return 1000000; }
    uint32_t GetTickCount() override { return tick; }

    uint32_t tick = 0;
};

// A level module with the properties the battle rules read.
class cFakeLevel : public cModule
{
public:
    cFakeLevel()
    {
        SetName("Level");
        SetTag("LEVEL");
        RegisterStringProperty("Type", 6, "battle", 0);
        RegisterStringProperty("ObjectiveHint", 7, "", 0);
        RegisterProperty("IsReversed", 9, 0.0f, 0);
    }
};

class cBattleCore
{
public:
    static constexpr uint32_t kTickCount = 123456;

    cBattleCore()
    {
        time.tick = kTickCount;
        application.SetTimeSource(&time);
        files.Init();
        display.Open(640, 480);
        level.SetStringProperty("Type", "battle");
        context.level = &level;
        context.levelType = "battle";
        host.AddPrototype(QNEW ceBug());
        host.AddPrototype(QNEW ceWayPoint());
        host.AddPrototype(QNEW ceStart());
        // Nectar drops and flowers, for the path and gathering tests.
        host.AddPrototype(QNEW ceNectar());
        host.AddPrototype(QNEW ceFlower());
        // Essence orbs and projectiles, for the combat tests.
        host.AddPrototype(QNEW ceEssence());
        host.AddPrototype(QNEW ceProjectile());
        for (const char* name : {"ps_holesmoke", "ps_spark", "ps_projectilesmoke"})
        {
            host.AddParticleSystem(name, QNEW cpsDynamic());
        }
    }
    ~cBattleCore()
    {
        // The entities go while the job thread, the interpreter and the file system still stand.
        host.RemoveAllEntities();
        delete jobs;
        jobs = nullptr;
        files.Shutdown();
    }
    cBattleCore(const cBattleCore&) = delete;
    cBattleCore& operator=(const cBattleCore&) = delete;

    // The job thread, for tests of deferred class loads (without it they load at once).
    cJobHandler& StartJobThread()
    {
        if (jobs == nullptr)
        {
            jobs = QNEW cJobHandler();
        }
        return *jobs;
    }

    // CR LF lines into "Data/" + name, folders made as needed.
    void WriteData(const std::string& name, std::initializer_list<std::string> lines) const
    {
        std::string text;
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        WriteDataText(name, text);
    }
    void WriteDataText(const std::string& name, const std::string& text) const
    {
        std::filesystem::path file = scratch.Path() / "Data" / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        // Written behind the file system's back, as a person editing the data would.
        if (cFileSystem* fileSystem = cFileSystem::Get())
        {
            fileSystem->ForgetSharedImages();
        }
    }

    // --- The path builder: waypoints and start gates in "WayPoints" and "Starts" ---
    ceWayPoint* AddWaypoint(const std::string& name, const cVector& at, bool water = false)
    {
        auto* waypoint = static_cast<ceWayPoint*>(host.SpawnEntity(name.c_str(), "WAYPOINT"));
        waypoint->SetPosition(at);
        waypoint->SetProperty("Water", water ? 1.0f : 0.0f);
        return waypoint;
    }
    // Faces +y, the direction bugs leave it in.
    ceStart* AddStart(const std::string& name, int32_t side, int32_t index, const cVector& at)
    {
        auto* gate = static_cast<ceStart*>(host.SpawnEntity(name.c_str(), "START"));
        gate->SetPosition(at);
        gate->SetProperty("SideID", float(side));
        gate->SetProperty("Index", float(index));
        return gate;
    }
    // Connects each waypoint to the next, in order: an outgoing link and its back reference
    // (the next one's incoming link), as world files' "ConnectTo" lines do.
    static void Chain(std::initializer_list<cBody*> path)
    {
        cBody* previous = nullptr;
        for (cBody* waypoint : path)
        {
            if (previous != nullptr)
            {
                previous->Connect(waypoint, false);
            }
            previous = waypoint;
        }
    }

    // A bug of that class made as the world makes one, before any class load: spawned, Init-ed.
    ceBug* SpawnBug(const std::string& name)
    {
        return static_cast<ceBug*>(host.SpawnEntity(name.c_str(), "BUG"));
    }

    // --- Frames ---
    void Frame(float realTime, bool paused = false)
    {
        host.inbox.Drain();
        host.RemoveKilled();
        driver.FrameEach(realTime, paused,
                         [this, paused](float step, float frameTime)
                         {
                             // A step: contacts first, then the bodies. Paused: the bodies
                             // refresh without moving, then contacts are still resolved.
                             if (step != 0.0f)
                             {
                                 host.space.Step();
                             }
                             UpdateLivingChildren(step, frameTime);
                             if (step == 0.0f && paused)
                             {
                                 host.space.Step();
                             }
                         });
        host.UpdateTransforms();
    }
    // Every child not killed, over a snapshot: one spawned meanwhile waits for the next pass,
    // one killed meanwhile is skipped.
    void UpdateLivingChildren(float step, float frameTime)
    {
        host.BeginBodiesPass();
        for (cBody* child : host.SnapshotChildren())
        {
            if (!child->IsDead())
            {
                host.UpdateInPass(child, step, frameTime);
            }
        }
        host.EndBodiesPass();
    }
    // seconds / frameTime frames (whole frames).
    void Run(float seconds, float frameTime = 0.01f)
    {
        int frames = int(seconds / frameTime + 0.5f);
        for (int i = 0; i < frames; i++)
        {
            Frame(frameTime);
        }
    }

    cScratchData scratch;
    cSetTickSource time;
    std::vector<std::string> applicationTrace;
    // The root of script paths and the owner of the tick count.
    cTestApplication application{applicationTrace};
    cInterpreter* interpreter = QNEW cInterpreter();

private:
    // Deletes the interpreter after every module below, which forget themselves in it.
    struct cInterpreterOwner
    {
        cInterpreter*& owned;
        ~cInterpreterOwner() { delete owned; }
    } interpreterOwner{interpreter};

public:
    cFileSystem files;
    cHeadlessDisplay display;
    cFakeLevel level;
    cFakeGameContext context;
    cSoundRecorder sounds;
    cFakeBattleHost host;
    cFixedStepDriver driver;
    cJobHandler* jobs = nullptr;
};
