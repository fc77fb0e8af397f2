#pragma once
// The interface of an object that receives background jobs (the application
// root, the game's bugs): a second base with one virtual operation, DoJob,
// which runs on the job thread for each job posted to this worker.
#include <atomic>

class cJob;

class cWorker
{
public:
    cWorker() = default;
    // Removes this worker's queued jobs and waits for its running one (CancelJobs).
    virtual ~cWorker();
    cWorker(const cWorker&) = delete;
    cWorker& operator=(const cWorker&) = delete;

    // Runs on the job thread; empty in the base.
    virtual void DoJob(cJob* job);

    // Jobs queued for this worker, the running one included.
    int GetPendingJobs() const { return pendingJobs.load(); }
    // Drops this worker's queued jobs and, off the job thread, waits until its
    // running job has returned. A derived class whose DoJob uses its own members
    // calls this first in its destructor, before those members go.
    void CancelJobs();

private:
    friend class cJobHandler;
    std::atomic<int> pendingJobs{0};
};
