#pragma once
// A worker whose jobs hold the job queue until the test lets them go: each job
// waits at a gate that Open opens (for at most 30 s, so a failing test cannot
// hang), and running and finished say how far the job got. The worker opens
// its gate and takes back its queued jobs when it goes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/core/cWorker.h"

class cGatedWorker : public cWorker
{
public:
    ~cGatedWorker() override
    {
        Open();
        CancelJobs();
    }
    void DoJob(cJob*) override
    {
        running.store(true);
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(30), [this] { return open; });
        finished.store(true);
    }
    void Open()
    {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }

    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};

private:
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
};
