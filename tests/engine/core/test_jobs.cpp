/*
 * Checks the job queue's order, counts and lifetimes with jobs that really run on the handler's
 * thread. A test posts commands with AddJob, and the workers' DoJob writes what it saw to a
 * cJournal that both threads share under its lock. Most tests first hold the thread at a gate, so
 * that counts and deletions are checked at a known point, then open the gate, poll with WaitFor
 * until the queue count is zero and compare the whole journal. The journal belongs to the fixture
 * and so outlives the workers and handlers of the test body.
 */
#include "engine/core/cJobHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cJob.h"
#include "engine/core/cWorker.h"
#include "tests/support/cGatedWorker.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
using namespace std::chrono_literals;

// Polls until done() holds; false after a generous timeout (never a measure of speed).
bool WaitFor(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // The condition is tested before the deadline, so one that already holds returns true without
    // sleeping.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A gate a job waits at until the test opens it.
class cGate
{
public:
    void Open()
    {
        // The flag changes under the lock, so a waiter cannot miss it between testing it and going
        // to sleep. Nothing closes the gate again.
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate covers a gate opened before the wait began, as well as spurious wakeups.
        // The limit lets a broken test fail instead of hanging: the result is false if the gate is
        // still shut after 20 seconds.
        return changed.wait_for(guard, 20s, [this] { return open; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
};

// What the workers saw, shared so that it outlives them.
struct cJournal
{
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(lock);
        entries.push_back(entry);
    }
    // Returns a copy, so a test can compare it while the job thread goes on adding entries.
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> guard(lock);
        return entries;
    }
    std::mutex lock;
    std::vector<std::string> entries;
};

// Logs the start and end of each job around an optional action, through which a test blocks the
// job or posts from inside it. The action must be set before the first job is posted, as the job
// thread reads it without a lock.
class cRecordingWorker : public cWorker
{
public:
    explicit cRecordingWorker(cJournal& journal, const char* name = "w") : journal(journal), name(name) {}
    ~cRecordingWorker() override
    {
        CancelJobs();  // before the members DoJob uses go
        // Cleared only once CancelJobs has returned: a job still running after that would log its
        // end with "after destruction" and fail the journal comparison.
        alive = false;
    }

    void DoJob(cJob* job) override
    {
        std::string id = std::to_string(job->GetId());
        journal.Add(name + " start " + id + " " + job->GetName().GetText() + " " + job->GetArg(0).GetText().GetText());
        onThread = cJobHandler::Get()->IsJobThread();
        // Set after the start entry, so a test that has seen running finds that entry in the
        // journal.
        running.store(true);
        if (action)
        {
            action(job);
        }
        journal.Add(name + " end " + id + (alive ? "" : " after destruction"));
        running.store(false);
    }

    cJournal& journal;
    std::string name;
    std::function<void(cJob*)> action;
    std::atomic<bool> running{false};
    // Not atomic: the test reads it only after the queue count has reached zero, when the job that
    // wrote it is over.
    bool onThread = false;
    bool alive = true;
};

class cJobsTest : public cHeapCheckedTest
{
protected:
    cJournal journal;
};

TEST_F(cJobsTest, JobsRunInPostingOrderWithTheirParsedCommand)
{
    cJobHandler handler;
    EXPECT_EQ(cJobHandler::Get(), &handler);
    ASSERT_TRUE(handler.HasThread());
    EXPECT_FALSE(handler.IsJobThread());
    // Declared after the handler and so destroyed before it: the worker's CancelJobs runs while
    // the handler still exists.
    cRecordingWorker worker(journal);
    // The gate's job holds the queue, so the counts are read before any job of worker ran.
    cGatedWorker gate;
    handler.AddJob(&gate, 100, "Hold");
    ASSERT_TRUE(WaitFor([&] { return gate.running.load(); }));

    handler.AddJob(&worker, 0, "LoadWorld Meadow");
    handler.AddJob(&worker, 1, "LoadWorldSave \"Profile 1\"");
    handler.AddJob(&worker, 7, "SetBugClass ant");
    handler.AddJob(nullptr, 9, "ignored");
    EXPECT_EQ(worker.GetPendingJobs(), 3);
    // The gate's running job plus the three of worker; the job posted to a null worker is not
    // counted.
    EXPECT_EQ(handler.GetQueuedJobCount(), 4);
    EXPECT_TRUE(journal.Get().empty());

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return handler.GetQueuedJobCount() == 0; }));
    EXPECT_EQ(worker.GetPendingJobs(), 0);
    EXPECT_TRUE(worker.onThread);
    // The first word is the job's name and the next its argument 0. Quotes group words and are
    // removed, so "Profile 1" arrives as one argument.
    EXPECT_EQ(journal.Get(), (std::vector<std::string>{"w start 0 LoadWorld Meadow", "w end 0",
                                                       "w start 1 LoadWorldSave Profile 1", "w end 1",
                                                       "w start 7 SetBugClass ant", "w end 7"}));
}

TEST_F(cJobsTest, TheRunningJobCountsUntilItHasReturned)
{
    cJobHandler handler;
    cRecordingWorker worker(journal);
    cGate gate;
    std::atomic<bool> returned{false};
    worker.action = [&](cJob*) {
        gate.Wait();
        // Set as the job's last step: if the count reached zero while the job was still running,
        // the check of returned below could see false.
        returned.store(true);
    };
    handler.AddJob(&worker, 1, "Slow");
    ASSERT_TRUE(WaitFor([&] { return worker.running.load(); }));
    EXPECT_EQ(handler.GetQueuedJobCount(), 1);
    EXPECT_EQ(worker.GetPendingJobs(), 1);
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return handler.GetQueuedJobCount() == 0; }));
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(worker.GetPendingJobs(), 0);
    handler.Throttle();  // no jobs: returns at once
}

TEST_F(cJobsTest, AJobPostedFromInsideDoJobRunsAfterIt)
{
    cJobHandler handler;
    cRecordingWorker worker(journal);
    worker.action = [&](cJob* job) {
        if (job->GetId() == 1)
        {
            // Job 1 is still counted while it posts job 2, so the count cannot touch zero between
            // them and end the wait below early.
            handler.AddJob(&worker, 2, "Follow up");
            journal.Add("posted");
        }
    };
    handler.AddJob(&worker, 1, "First");
    ASSERT_TRUE(WaitFor([&] { return handler.GetQueuedJobCount() == 0; }));
    // "posted" stands before "w end 1", so AddJob neither runs the new job on the spot nor waits
    // for it. "First " ends in a blank because the job has no argument.
    EXPECT_EQ(journal.Get(), (std::vector<std::string>{"w start 1 First ", "posted", "w end 1",
                                                       "w start 2 Follow up", "w end 2"}));
}

TEST_F(cJobsTest, AWorkerDestroyedWithQueuedJobsNeverReceivesThem)
{
    cJobHandler handler;
    cRecordingWorker blocker(journal, "blocker");
    cGate gate;
    blocker.action = [&](cJob*) { gate.Wait(); };
    handler.AddJob(&blocker, 1, "Hold");
    ASSERT_TRUE(WaitFor([&] { return blocker.running.load(); }));

    auto* doomed = new cRecordingWorker(journal, "doomed");
    handler.AddJob(doomed, 2, "Never");
    handler.AddJob(&blocker, 3, "After");
    handler.AddJob(doomed, 4, "Never");
    EXPECT_EQ(handler.GetQueuedJobCount(), 4);
    // Must drop jobs 2 and 4 without waiting for blocker's job, which still holds the thread. Of
    // the four counted jobs, the running one and job 3 remain.
    delete doomed;
    EXPECT_EQ(handler.GetQueuedJobCount(), 2);

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return handler.GetQueuedJobCount() == 0; }));
    EXPECT_EQ(journal.Get(), (std::vector<std::string>{"blocker start 1 Hold ", "blocker end 1",
                                                       "blocker start 3 After ", "blocker end 3"}));
    EXPECT_EQ(blocker.GetPendingJobs(), 0);
}

TEST_F(cJobsTest, DestroyingAWorkerWaitsForItsRunningJob)
{
    cJobHandler handler;
    auto* worker = new cRecordingWorker(journal);
    cGate gate;
    worker->action = [&](cJob*) { gate.Wait(); };
    handler.AddJob(worker, 1, "Long");
    ASSERT_TRUE(WaitFor([&] { return worker->running.load(); }));

    std::atomic<bool> deleted{false};
    // The delete blocks until the job ends, so it needs a thread of its own: the test thread has
    // to stay free to open the gate.
    std::thread deleter([&] {
        delete worker;
        deleted.store(true);
    });
    std::this_thread::sleep_for(50ms);  // lets the deleter reach its wait; nothing is timed
    EXPECT_FALSE(deleted.load());
    gate.Open();
    deleter.join();
    // The end entry lacks "after destruction", so the job finished while the destructor was still
    // in CancelJobs.
    EXPECT_EQ(journal.Get(), (std::vector<std::string>{"w start 1 Long ", "w end 1"}));
    EXPECT_TRUE(WaitFor([&] { return handler.GetQueuedJobCount() == 0; }));
}

// Removed by its own job, as a bug can be during its class job.
class cSelfRemovingWorker : public cWorker
{
public:
    explicit cSelfRemovingWorker(cJournal& journal) : journal(journal) {}
    void DoJob(cJob* job) override
    {
        // Must come before the delete, as the journal is reached through a member.
        journal.Add("job " + std::to_string(job->GetId()));
        // The destructor runs on the job thread, inside the job, so waiting here for the running
        // job to end would never finish.
        delete this;  // nothing of this object is touched afterwards
    }
    cJournal& journal;
};

TEST_F(cJobsTest, AWorkerMayBeDestroyedDuringItsOwnJob)
{
    cJobHandler handler;
    auto* worker = new cSelfRemovingWorker(journal);
    // Both jobs are queued before the first runs: unheld, it could delete the worker before
    // the second is posted to it.
    cGatedWorker gate;
    handler.AddJob(&gate, 0, "Hold");
    handler.AddJob(worker, 1, "Die");
    handler.AddJob(worker, 2, "Never");
    // The last use of the pointer: once the gate opens, job 1 may delete the worker at any moment.
    EXPECT_EQ(worker->GetPendingJobs(), 2);
    gate.Open();
    // The job's end must not touch the destroyed worker (the sanitizer build sees it).
    ASSERT_TRUE(WaitFor([&] { return handler.GetQueuedJobCount() == 0; }));
    EXPECT_EQ(journal.Get(), std::vector<std::string>{"job 1"});
}

TEST_F(cJobsTest, ShutdownWaitsForTheRunningJobAndDropsTheQueue)
{
    // On the heap, so that the handler can be destroyed while the worker lives on.
    auto* handler = new cJobHandler;
    cRecordingWorker worker(journal);
    std::atomic<bool> sawStopping{false};
    worker.action = [&](cJob*) {
        // A job waiting for the main thread gives up when the program quits.
        sawStopping.store(WaitFor([&] { return cJobHandler::Get()->IsStopping(); }));
    };
    handler->AddJob(&worker, 1, "Wait");
    handler->AddJob(&worker, 2, "Dropped");
    ASSERT_TRUE(WaitFor([&] { return worker.running.load(); }));
    EXPECT_FALSE(handler->IsStopping());
    delete handler;

    // Read without polling, since the delete returns only after the running job is over.
    EXPECT_TRUE(sawStopping.load());
    EXPECT_EQ(journal.Get(), (std::vector<std::string>{"w start 1 Wait ", "w end 1"}));
    // Job 2 never ran, yet dropping it took it off the worker's count too.
    EXPECT_EQ(worker.GetPendingJobs(), 0);
    EXPECT_EQ(cJobHandler::Get(), nullptr);
}
}  // namespace
