// Loading a bug's class: at once, or read on the job thread and run on the main thread at the
// host's next drain; a missing script, the side tint, the tick a "wasphero_tick" carries, and a
// bug that goes while its load is still on its way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cFS_File.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cJobHandler.h"
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cSkin.h"
#include "engine/graphics/cSprite.h"
#include "tests/support/cBattleFixture.h"
#include "tests/support/cGatedWorker.h"

namespace
{
// A module the class scripts call ("*/Probe/probe"): counts its calls and whether any ran on
// the job thread.
class cProbe : public cModule
{
public:
    // Needs a live interpreter. The fixture has one, because its battle belongs to a base class
    // and is built before the probe member.
    cProbe()
    {
        SetTag("PROBE");
        SetName("Probe");
        // Commands are registered by tag with the interpreter, not with each module, so a second
        // probe on the same interpreter must not add the command again.
        if (cInterpreter* interpreter = cInterpreter::Get(); !interpreter->HasCommands("PROBE"))
        {
            interpreter->AddCommand(this, 0, "probe");
        }
    }
    void ExecuteCommand(const cCommand& command) override
    {
        (void)command;
        calls++;
        cJobHandler* jobs = cJobHandler::Get();
        // Once true it stays true, so a single call on the job thread is still visible after later
        // calls on the main thread.
        onJobThread = onJobThread || (jobs != nullptr && jobs->IsJobThread());
        if (onCall)
        {
            // The callback is taken out and the member cleared before it runs, so a script line
            // that comes back here during the callback does not start it a second time. The
            // explicit null is needed because a moved-from std::function may still hold something.
            std::function<void()> once = std::move(onCall);
            onCall = nullptr;
            once();
        }
    }

    // Run once by the next call, on the caller's thread.
    std::function<void()> onCall;
    // Atomic because a script run on the wrong thread would write these while the test reads them,
    // and that is the very case the tests look for.
    std::atomic<int> calls{0};
    std::atomic<bool> onJobThread{false};
};

// Waits for a condition another thread makes true; false after 30 s so a fault cannot hang.
template <class tCondition>
bool WaitFor(tCondition condition)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the clock, so one that already holds returns without a sleep.
    // It runs on the waiting thread and may read only what is fit to be shared with the job
    // thread.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > until)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ceBugClassLoadTest : public cBattleFixture
{
protected:
    // The scripts find the probe by its path from the root, so it has to hang there before the
    // first class is loaded.
    ceBugClassLoadTest() { probe.AddToParent(battle.interpreter->GetRootModule()); }

    void WriteClass(const std::string& name, std::initializer_list<std::string> lines)
    {
        battle.WriteData("Scripts/Bugs/" + name + ".qsc", lines);
    }
    // Holds the job queue: jobs posted after this wait until Open.
    void HoldQueue()
    {
        // The gate's worker occupies the job thread until Open, which lets a test look at a bug
        // whose job is queued but has not begun.
        battle.StartJobThread().AddJob(&gate, 1, "hold");
        // Waits until the gate is really running, not just queued, so that later jobs are sure to
        // stand behind it. A fatal assertion needs a function that returns void, which is why the
        // other helper hands back a bool instead.
        ASSERT_TRUE(WaitFor([this] { return gate.running.load(); }));
    }
    // Lets the queue go and waits until the bug's job has posted its script.
    bool ReleaseAndWaitFor(const ceBug* bug)
    {
        gate.Open();
        // No pending jobs means that the script was read and posted, not that it has run. The
        // caller still needs a frame, or a drain, before the bug is ready.
        return WaitFor([bug] { return bug->GetPendingJobs() == 0; });
    }

    cProbe probe;
    cGatedWorker gate;
};

TEST_F(ceBugClassLoadTest, AnImmediateLoadRunsTheScriptAndMakesTheBugReadyButHiddenUntilItsFirstFrame)
{
    WriteClass("wasp", {"sp Speed 25", "sp InitialHealth 60", "sp Radius 2", "sp CanFly 1", "sp Reload 4",
                        "*/Probe/probe"});
    ceBug* bug = battle.SpawnBug("wasp");
    // Wait and flight are set before the load so that the reset has something to undo; on a fresh
    // bug the checks below could pass without any reset.
    bug->SetWait(3.0f);
    bug->SetFlying(true);
    bug->SetBugClass("wasp", false);

    // No frame has passed yet, so the script ran inside SetBugClass itself.
    EXPECT_EQ(probe.calls.load(), 1);
    EXPECT_TRUE(bug->IsReady());
    EXPECT_EQ(bug->GetClassName(), "wasp");
    EXPECT_EQ(bug->GetKind(), ceBug::eBugKind::kWasp);
    EXPECT_EQ(bug->GetSpeed(), 25.0f);
    EXPECT_EQ(bug->GetCurrentHealth(), 60.0f);
    // The reload timer starts at the full reload time, so a new bug does not begin with its weapon
    // ready.
    EXPECT_EQ(bug->GetReloadTimer(), 4.0f);
    EXPECT_EQ(bug->GetRadius(), 2.0f);
    // The load's reset: on the path, on the ground, no wait.
    EXPECT_TRUE(bug->IsFollowPathOn());
    EXPECT_FALSE(bug->IsFlying());
    EXPECT_EQ(bug->GetWait(), 0.0f);
    // The shadow follows the radius and is not shown under a flyer.
    EXPECT_EQ(bug->GetShadowSprite()->GetWidth(), 6.0f);
    EXPECT_FALSE(bug->GetShadowSprite()->FollowsTransform());

    EXPECT_TRUE(bug->IsHidden());
    battle.Frame(0.01f);
    EXPECT_FALSE(bug->IsHidden());
}

TEST_F(ceBugClassLoadTest, AMissingScriptLeavesTheDefaultsAndTheBugReadyAllTheSame)
{
    struct cCase
    {
        const char* name;
        bool deferred;
    };
    for (const cCase& c : {cCase{"at once", false}, cCase{"through the inbox", true}})
    {
        SCOPED_TRACE(c.name);
        // The message is expected once in each round, so what the round before logged has to go.
        log.Clear();
        ceBug* bug = battle.SpawnBug("ghost");
        bug->SetBugClass("ghost", c.deferred);
        if (c.deferred)
        {
            // The deferred round has two steps: the job finishes on its own thread, then a frame
            // drains the inbox. Checking before that frame would find the bug not ready.
            ASSERT_TRUE(battle.jobs != nullptr);
            ASSERT_TRUE(WaitFor([bug] { return bug->GetPendingJobs() == 0; }));
            battle.Frame(0.01f);
        }
        EXPECT_TRUE(bug->IsReady());
        EXPECT_EQ(bug->GetCurrentHealth(), 100.0f);
        EXPECT_EQ(bug->GetSpeed(), 10.0f);
        EXPECT_EQ(bug->GetRadius(), 1.0f);
        EXPECT_EQ(bug->GetModel()->GetPartCount(), 0);
        EXPECT_EQ(CountLogged("File 'Scripts/Bugs/ghost.qsc' not found."), 1);
        battle.host.RemoveEntity(bug);
        // Started at the end of the first round, so "at once" runs without a job thread and
        // "through the inbox" finds one.
        battle.StartJobThread();
    }
}

// A class's script is read from the disk once for all its launches, at once or deferred, and
// again once the data may have changed (the file system forgot its images: a world set up, a
// write through it).
TEST_F(ceBugClassLoadTest, LaunchesShareTheClassScriptReadUntilTheDataMayHaveChanged)
{
    // The speeds 12, 30 and 41 stand for three contents of the same file, so a bug's speed tells
    // which one it was loaded from.
    WriteClass("ant", {"sp Speed 12"});
    // Writes with a plain stream, so the file system does not learn of the change and goes on
    // sharing what it has read.
    auto rewriteBehindTheFileSystem = [this](const char* text) {
        std::ofstream(battle.scratch.Path() / "Data/Scripts/Bugs/ant.qsc", std::ios::binary) << text;
    };
    ceBug* first = battle.SpawnBug("ant");
    first->SetBugClass("ant", false);
    EXPECT_EQ(first->GetSpeed(), 12.0f);

    rewriteBehindTheFileSystem("sp Speed 30\r\n");
    ceBug* kept = battle.SpawnBug("ant");
    kept->SetBugClass("ant", false);
    EXPECT_EQ(kept->GetSpeed(), 12.0f) << "read once";
    HoldQueue();
    ceBug* deferred = battle.SpawnBug("ant");
    deferred->SetBugClass("ant", true);
    ASSERT_TRUE(ReleaseAndWaitFor(deferred));
    battle.Frame(0.01f);
    EXPECT_EQ(deferred->GetSpeed(), 12.0f) << "the job thread's read shares it";

    // The disk has held 30 since the rewrite above; forgetting the images is what makes the next
    // launch read it.
    battle.files.ForgetSharedImages();
    ceBug* reread = battle.SpawnBug("ant");
    reread->SetBugClass("ant", false);
    EXPECT_EQ(reread->GetSpeed(), 30.0f);

    // The editor's way: a write through the file system is seen by the next launch.
    rewriteBehindTheFileSystem("sp Speed 30\r\n");
    cFS_File* file = battle.files.Open("Scripts/Bugs/ant.qsc");
    // The old line is removed first, which leaves the new speed as the script's one line.
    file->Empty();
    file->WriteLine("sp Speed 41");
    ASSERT_TRUE(battle.files.Close(file));
    ceBug* edited = battle.SpawnBug("ant");
    edited->SetBugClass("ant", true);
    ASSERT_TRUE(WaitFor([edited] { return edited->GetPendingJobs() == 0; }));
    battle.Frame(0.01f);
    EXPECT_EQ(edited->GetSpeed(), 41.0f);
}

TEST_F(ceBugClassLoadTest, ADeferredLoadIsOneJobThatOnlyReadsAndTheLinesRunAtTheDrain)
{
    WriteClass("ant", {"sp Speed 12", "*/Probe/probe"});
    // Without the hold the job could finish before the next checks, and a pending count of 1 would
    // be a matter of luck.
    HoldQueue();
    ceBug* bug = battle.SpawnBug("ant");
    bug->ShowText("hello", 5.0f, 0.0f, 0.0f);
    bug->SetBugClass("ant", true);
    EXPECT_EQ(bug->GetPendingJobs(), 1);
    EXPECT_EQ(bug->GetTextDuration(), 0.0f) << "the floating text is cleared at once";
    EXPECT_FALSE(bug->IsReady());

    ASSERT_TRUE(ReleaseAndWaitFor(bug));
    // Read, not run: nothing of the script has touched the bug yet.
    EXPECT_EQ(battle.host.inbox.GetWaitingCount(), 1);
    EXPECT_EQ(probe.calls.load(), 0);
    EXPECT_FALSE(bug->IsReady());
    EXPECT_EQ(bug->GetSpeed(), 10.0f);
    // Its frames do nothing meanwhile.
    const cVector before = bug->GetPosition();
    // Gives the bug a reason to move, so that standing still shows its frame was skipped.
    bug->SetTargetSpeed(50.0f);
    // Update is called directly because battle.Frame would drain the inbox first and make the bug
    // ready.
    bug->Update(0.01f, 0.01f);
    EXPECT_EQ(bug->GetPosition().y, before.y);

    battle.Frame(0.01f);
    EXPECT_EQ(probe.calls.load(), 1);
    // The read happened on the job thread, but the script's lines touch the bug and the modules,
    // so they have to run on the main thread.
    EXPECT_FALSE(probe.onJobThread.load());
    EXPECT_TRUE(bug->IsReady());
    EXPECT_EQ(bug->GetSpeed(), 12.0f);
    EXPECT_EQ(battle.host.inbox.GetWaitingCount(), 0);
}

TEST_F(ceBugClassLoadTest, ABugSavedWhileItsLoadIsOnItsWayReadsBackAsItsOwnClass)
{
    WriteClass("wasp", {"sp Speed 12"});
    HoldQueue();
    ceBug* bug = battle.SpawnBug("wasp");
    bug->SetBugClass("wasp", true);
    ASSERT_FALSE(bug->IsReady());
    // Saved while the queue is held, so the script cannot have run; the class name must already be
    // on the bug for the save to carry it.
    const cString saved = bug->Save("", false);
    // Spawned under another name, so "wasp" can have come from nowhere but the saved text.
    ceBug* reloaded = battle.SpawnBug("reloaded");
    battle.interpreter->RunText(saved, reloaded);
    EXPECT_STREQ(reloaded->GetClassName().GetText(), "wasp");
    EXPECT_EQ(reloaded->GetKind(), ceBug::eBugKind::kWasp);

    // Saving does not disturb the load under way: the first bug still becomes ready with its
    // script's speed.
    ASSERT_TRUE(ReleaseAndWaitFor(bug));
    battle.Frame(0.01f);
    EXPECT_TRUE(bug->IsReady());
    EXPECT_STREQ(bug->GetClassName().GetText(), "wasp");
    EXPECT_EQ(bug->GetSpeed(), 12.0f);
}

TEST_F(ceBugClassLoadTest, WithoutAnInboxOrAJobThreadADeferredLoadRunsAtOnce)
{
    WriteClass("ant", {"*/Probe/probe"});
    // The round without a job thread comes first, since the second one starts it. Deferring needs
    // both the thread and the inbox, and each round takes one of them away.
    for (bool withJobs : {false, true})
    {
        SCOPED_TRACE(withJobs ? "job thread, no inbox" : "no job thread");
        if (withJobs)
        {
            battle.StartJobThread();
            battle.host.withInbox = false;
        }
        ceBug* bug = battle.SpawnBug("ant");
        bug->SetBugClass("ant", true);
        EXPECT_EQ(bug->GetPendingJobs(), 0);
        EXPECT_TRUE(bug->IsReady());
        battle.host.RemoveEntity(bug);
    }
    // One call for each round; the count is not reset in between.
    EXPECT_EQ(probe.calls.load(), 2);
}

TEST_F(ceBugClassLoadTest, ARefusedClassNameIsLoggedAndNothingIsQueuedOrRead)
{
    // With the job thread running, a deferred load has somewhere to go, so zero pending jobs means
    // the name was refused before anything was queued.
    battle.StartJobThread();
    for (const char* name : {"../ant", "Scripts/ant", "a:b", ""})
    {
        SCOPED_TRACE(name);
        log.Clear();
        ceBug* bug = battle.SpawnBug("bad");
        // Both ways of loading go through the same check, which makes two log lines for each name.
        bug->SetBugClass(name, true);
        bug->SetBugClass(name, false);
        EXPECT_EQ(bug->GetPendingJobs(), 0);
        EXPECT_FALSE(bug->IsReady());
        EXPECT_EQ(CountLogged(std::string("Cannot use bug class name '") + name + "'. Name not allowed."), 2);
        battle.host.RemoveEntity(bug);
    }
}

TEST_F(ceBugClassLoadTest, SideOneIsTintedRedAndGetsRedMaterialsUnlessItsClassEndsInTick)
{
    battle.WriteData("Models/bugbody.q3dt",
                     {"*MESH Body", "*PARENT Scene_Root", "*VERTICES 3", "0 0 0", "1 0 0", "0 1 0", "*INDICES 1", "0 1 2"});
    battle.WriteDataText("Materials/bugskin.qsc", "");
    battle.WriteDataText("Materials/bugskin_red.qsc", "");
    struct cCase
    {
        const char* bugClass;
        int32_t side;
        uint32_t color;
        const char* material;
    };
    // The rule looks at the end of the class name: "ticket" contains "tick" but does not end in it
    // and is tinted. The side 0 row shows that the class alone does not bring the red.
    const cCase cases[] = {
        {"ant", 1, 0xFFFF7060, "bugskin_red"},
        {"ant", 0, 0xFFFFFFFF, "bugskin"},
        {"wasphero_tick", 1, 0xFFFFFFFF, "bugskin"},
        {"tick", 1, 0xFFFFFFFF, "bugskin"},
        {"ticket", 1, 0xFFFF7060, "bugskin_red"},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.bugClass) + " side " + std::to_string(c.side));
        WriteClass(c.bugClass, {"sp Model bugbody", "sp Material0 bugskin", "sp Material1 0"});
        ceBug* bug = battle.SpawnBug(c.bugClass);
        // The side comes before the class because the load applies tint and materials; nothing
        // after it would colour the mesh again.
        bug->SetSide(c.side);
        bug->SetBugClass(c.bugClass, false);
        cAnimatedObject* model = bug->GetModel();
        ASSERT_EQ(model->GetPartCount(), 1);
        cSkin* mesh = cAnimatedObject::GetMesh(model->GetPart(0));
        ASSERT_NE(mesh, nullptr);
        ASSERT_GT(mesh->GetSubsetCount(), 0);
        EXPECT_EQ(std::string(mesh->GetSubsetMaterialName(0).GetText()), c.material);
        // The vertex data is read between lock and unlock, and a copy is kept so that the colour
        // can be checked afterwards. The first vertex stands for the whole triangle.
        mesh->LockVertices();
        cNormalColorUvVertex vertex{};
        std::memcpy(&vertex, mesh->GetVertexData(), sizeof(vertex));
        mesh->UnlockVertices();
        EXPECT_EQ(vertex.color, c.color);
        battle.host.RemoveEntity(bug);
    }
}

TEST_F(ceBugClassLoadTest, ASecondModelLineReplacesTheFirstMesh)
{
    // The bone counts differ so that the result is clear: 2 parts means replaced, where 1 would be
    // the first model alone and 3 both together.
    battle.WriteData("Models/one.q3dt", {"*BONE A", "*PARENT Scene_Root"});
    battle.WriteData("Models/two.q3dt", {"*BONE B", "*PARENT Scene_Root", "*BONE C", "*PARENT B"});
    WriteClass("ant", {"sp Model one", "sp Model two"});
    ceBug* bug = battle.SpawnBug("ant");
    bug->SetBugClass("ant", false);
    EXPECT_EQ(bug->GetModel()->GetPartCount(), 2);
    EXPECT_EQ(bug->GetModel()->FindPart("A"), nullptr);
}

TEST_F(ceBugClassLoadTest, AWaspHeroTickCarriesATickFromItsOwnGateOneOnceLoaded)
{
    battle.AddStart("Start0", 1, 0, {0, 0, 0});
    ceStart* second = battle.AddStart("Start1", 1, 1, {50, 0, 0});
    WriteClass("wasphero_tick", {"sp Speed 20"});
    // The hero leaves from gate 0, so a rider launched from gate 1 shows that the gate is not
    // copied from the hero.
    ceBug* hero = battle.host.LaunchBug("wasphero_tick", 1, 0, false, true);
    ASSERT_NE(hero, nullptr);
    // No frame has passed: with a load at once, the rider is launched before LaunchBug returns.
    ASSERT_EQ(battle.host.launches.size(), 2u);
    EXPECT_EQ(battle.host.launches[1].bugClass, "tick");
    EXPECT_EQ(battle.host.launches[1].side, 1);
    EXPECT_EQ(battle.host.launches[1].gateIndex, 1);
    EXPECT_FALSE(battle.host.launches[1].captive);
    ceBug* tick = static_cast<ceBug*>(battle.host.FindEntity("tick"));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->GetRideHost(), hero);
    EXPECT_EQ(tick->GetBugState(), ceBug::bs_riding);
    EXPECT_FALSE(tick->IsCollidable());
    EXPECT_EQ(tick->GetCurrentWaypoint(), second);
}

TEST_F(ceBugClassLoadTest, ABugDeletedWhileItsLoadIsOnItsWayRunsNothing)
{
    WriteClass("ant", {"*/Probe/probe", "sp Speed 12"});
    struct cCase
    {
        const char* name;
        bool jobRan;  // deleted after its job posted the script, before the drain
    };
    for (const cCase& c : {cCase{"job still queued", false}, cCase{"script waiting in the inbox", true}})
    {
        SCOPED_TRACE(c.name);
        // The survivor shares the class and is loaded in the same way, which shows that removing
        // one bug leaves another's load alone.
        ceBug* survivor = battle.SpawnBug("ant");
        ceBug* doomed = battle.SpawnBug("ant");
        if (!c.jobRan)
        {
            HoldQueue();
        }
        else
        {
            battle.StartJobThread();
        }
        // The doomed bug is queued first, so its load would come before the survivor's if it were
        // not taken back.
        doomed->SetBugClass("ant", true);
        survivor->SetBugClass("ant", true);
        if (c.jobRan)
        {
            ASSERT_TRUE(WaitFor([&] { return survivor->GetPendingJobs() == 0; }));
            EXPECT_EQ(battle.host.inbox.GetWaitingCount(), 2);
        }
        battle.host.RemoveEntity(doomed);
        // The removal takes the bug's own entry out of the inbox, from 2 down to 1. In the other
        // case the held job has posted nothing, so the count is 0.
        EXPECT_EQ(battle.host.inbox.GetWaitingCount(), c.jobRan ? 1 : 0);
        if (!c.jobRan)
        {
            ASSERT_TRUE(ReleaseAndWaitFor(survivor));
        }
        battle.Frame(0.01f);
        // The one call is the survivor's; a script run for the deleted bug would make it 2.
        EXPECT_EQ(probe.calls.load(), 1);
        EXPECT_TRUE(survivor->IsReady());
        battle.host.RemoveEntity(survivor);
        // The probe lives through both cases, so its count starts afresh for the next.
        probe.calls = 0;
    }
}

TEST_F(ceBugClassLoadTest, ABugDeletedByAnEarlierScriptOfTheSameDrainRunsNothing)
{
    WriteClass("ant", {"*/Probe/probe"});
    battle.StartJobThread();
    ceBug* first = battle.SpawnBug("ant");
    ceBug* second = battle.SpawnBug("ant");
    first->SetBugClass("ant", true);
    second->SetBugClass("ant", true);
    ASSERT_TRUE(WaitFor([&] { return first->GetPendingJobs() == 0 && second->GetPendingJobs() == 0; }));
    ASSERT_EQ(battle.host.inbox.GetWaitingCount(), 2);
    // The first script's line deletes the second bug while the drain holds its entry.
    probe.onCall = [&] { battle.host.RemoveEntity(second); };
    // Drained directly to get the number of scripts run: 1 out of the 2 waiting. The second entry
    // is already held by the drain when its bug goes, so taking it off the waiting list would not
    // be enough; it has to be skipped when its turn comes.
    EXPECT_EQ(battle.host.inbox.Drain(), 1);
    EXPECT_EQ(probe.calls.load(), 1);
    EXPECT_TRUE(first->IsReady());
    EXPECT_EQ(battle.host.SnapshotChildren().size(), 1u);
}

TEST_F(ceBugClassLoadTest, ManyBugsLoadingThroughTheJobThreadWhileTheWorldRunsAllBecomeReady)
{
    WriteClass("ant", {"sp Speed 12", "*/Probe/probe"});
    WriteClass("wasp", {"sp Speed 25", "sp CanFly 1", "*/Probe/probe"});
    battle.StartJobThread();
    std::vector<ceBug*> bugs;
    // Two classes take turns, so a script handed to the wrong bug would show as a wrong speed at
    // the end.
    for (int i = 0; i < 12; i++)
    {
        ceBug* bug = battle.SpawnBug(i % 2 == 0 ? "ant" : "wasp");
        bug->SetBugClass(i % 2 == 0 ? "ant" : "wasp", true);
        bugs.push_back(bug);
        battle.Frame(0.01f);  // the main thread drains and steps while the job thread reads
    }
    // A bug that goes while others load does not disturb them.
    battle.host.RemoveEntity(bugs[5]);
    // The list must drop the removed bug too, or the wait below would read a bug that no longer
    // exists.
    bugs.erase(bugs.begin() + 5);
    ASSERT_TRUE(WaitFor([&] {
        for (const ceBug* bug : bugs)
        {
            if (bug->GetPendingJobs() != 0)
            {
                return false;
            }
        }
        return true;
    }));
    // Runs the scripts posted since the last frame of the loop; without it some bugs would have no
    // jobs pending and still not be ready.
    battle.Frame(0.01f);
    for (const ceBug* bug : bugs)
    {
        EXPECT_TRUE(bug->IsReady());
        EXPECT_EQ(bug->GetSpeed(), bug->GetClassName().Equals("ant") ? 12.0f : 25.0f);
    }
    // Eleven bugs remain. The removed one adds a twelfth call if its script was drained before it
    // went, which depends on how fast the job thread was.
    EXPECT_GE(probe.calls.load(), 11);
    EXPECT_LE(probe.calls.load(), 12);
    EXPECT_FALSE(probe.onJobThread.load());
}
}  // namespace
