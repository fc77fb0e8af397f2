#pragma once
// The one background job thread. A caller posts a job (a text command for a
// cWorker); the thread takes the jobs one at a time in posting order, pausing
// 100 ms after every look at the queue, and hands each to its worker's DoJob.
// The queue lock is never held while a job runs, so a job may post jobs (they
// run after it). The main thread never waits on the thread: it polls
// GetQueuedJobCount. Deleting the handler sets the stopping flag, waits for a
// running job to end and drops the jobs still queued without running them.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "source/base/cArray.h"
#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cJob;
class cWorker;

class cJobHandler : public cTracked
{
public:
    static constexpr int kLoopPauseMs = 100;
    static constexpr int kBusyPauseMs = 20;

    // Starts the thread and becomes the process-wide handler; logs "JobHandler: Initialized.".
    cJobHandler();
    ~cJobHandler();
    cJobHandler(const cJobHandler&) = delete;
    cJobHandler& operator=(const cJobHandler&) = delete;

    static cJobHandler* Get() { return instance.load(); }

    // Posts text for worker (not null) under the caller's id.
    void AddJob(cWorker* worker, int id, const cString& text);
    // Queued jobs, the running one included (it leaves the queue after it ran).
    int GetQueuedJobCount() const { return queuedJobs.load(); }
    // Sleeps the busy pause when jobs are queued.
    void Throttle();
    // Whether the caller runs on the job thread.
    bool IsJobThread() const;
    // Set at shutdown before the thread is joined: a job waiting for the main
    // thread gives up when it sees it.
    bool IsStopping() const { return stopping.load(); }
    // Whether the thread could be started.
    bool HasThread() const { return thread.joinable(); }

    // For cWorker: drops the worker's queued jobs and, unless called on the job
    // thread, waits until its running job has returned. workerGoing: the worker
    // is being destroyed, so a running job's end no longer touches its count.
    void RemoveJobsFor(cWorker* worker, bool workerGoing);

private:
    void ThreadLoop();
    // Under the lock: the queued job at index leaves the queue and its worker's count.
    void DropQueuedJob(int index);

    std::atomic<bool> stopping{false};
    std::atomic<int> queuedJobs{0};
    cArray<cJob*> queue;
    // The job whose DoJob is running (queue entry 0), null between jobs.
    cJob* runningJob = nullptr;
    // Its worker went away during DoJob on the job thread: its count is not touched.
    bool runningWorkerGone = false;
    mutable std::mutex lock;
    std::condition_variable wake;      // ends the loop pause early at shutdown
    std::condition_variable jobEnded;  // told when a running job returns
    std::thread thread;
    std::atomic<std::thread::id> threadId{};

    static std::atomic<cJobHandler*> instance;
};
