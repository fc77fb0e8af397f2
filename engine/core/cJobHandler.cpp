#include "engine/core/cJobHandler.h"

#include <chrono>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

#include "engine/core/cConsole.h"
#include "engine/core/cJob.h"
#include "engine/core/cWorker.h"
#include "engine/platform/cMessageBox.h"

std::atomic<cJobHandler*> cJobHandler::instance{nullptr};

cJobHandler::cJobHandler()
{
    instance.store(this);
    {
        // Held until the id is stored, so the thread's first look at the queue sees it.
        std::lock_guard<std::mutex> guard(lock);
        try
        {
            thread = std::thread(&cJobHandler::ThreadLoop, this);
        }
        catch (const std::system_error&)
        {
            cMessageBox::ShowFatalError("JobHandler: Unable to create the JobHandler thread.");
            return;
        }
        threadId.store(thread.get_id());
    }
    Log("JobHandler: Initialized.", 0, "", "");
}

cJobHandler::~cJobHandler()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping.store(true);
    }
    wake.notify_all();
    if (thread.joinable())
    {
        thread.join();  // a running job ends first
    }
    std::lock_guard<std::mutex> guard(lock);
    while (queue.GetCount() > 0)
    {
        DropQueuedJob(queue.GetCount() - 1);
    }
    queue.Free();
    cJobHandler* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

void cJobHandler::AddJob(cWorker* worker, int id, const cString& text)
{
    if (worker == nullptr)
    {
        return;
    }
    cJob* job = QNEW cJob;
    job->Setup(worker, id, text);
    std::lock_guard<std::mutex> guard(lock);
    worker->pendingJobs.fetch_add(1);
    queue.Add(job);
    queuedJobs.fetch_add(1);
}

void cJobHandler::Throttle()
{
    if (queuedJobs.load() > 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusyPauseMs));
    }
}

bool cJobHandler::IsJobThread() const
{
    return HasThread() && std::this_thread::get_id() == threadId.load();
}

void cJobHandler::DropQueuedJob(int index)
{
    cJob* job = queue[index];
    queue.RemoveAt(index);
    queuedJobs.fetch_sub(1);
    job->GetWorker()->pendingJobs.fetch_sub(1);
    delete job;
}

void cJobHandler::RemoveJobsFor(cWorker* worker, bool workerGoing)
{
    std::unique_lock<std::mutex> guard(lock);
    for (int i = queue.GetCount() - 1; i >= 0; --i)
    {
        if (queue[i] != runningJob && queue[i]->GetWorker() == worker)
        {
            DropQueuedJob(i);
        }
    }
    if (runningJob == nullptr || runningJob->GetWorker() != worker)
    {
        return;
    }
    if (IsJobThread())
    {
        // Called from inside the worker's own job: it cannot be waited for.
        runningWorkerGone = runningWorkerGone || workerGoing;
        return;
    }
    jobEnded.wait(guard, [&] { return runningJob == nullptr || runningJob->GetWorker() != worker; });
}

void cJobHandler::ThreadLoop()
{
    // Below normal, as the main loop should win when both want the processor.
    ::setpriority(PRIO_PROCESS, ::gettid(), ::getpriority(PRIO_PROCESS, ::gettid()) + 1);

    std::unique_lock<std::mutex> guard(lock);
    while (!stopping.load())
    {
        if (queue.GetCount() > 0)
        {
            cJob* job = queue[0];
            runningJob = job;
            runningWorkerGone = false;
            guard.unlock();
            job->Run();
            guard.lock();
            if (!runningWorkerGone)
            {
                job->GetWorker()->pendingJobs.fetch_sub(1);
            }
            // Removals while it ran never take the running job, so it is still first.
            queue.RemoveAt(0);
            queuedJobs.fetch_sub(1);
            runningJob = nullptr;
            runningWorkerGone = false;
            jobEnded.notify_all();
            guard.unlock();
            delete job;
            guard.lock();
        }
        wake.wait_for(guard, std::chrono::milliseconds(kLoopPauseMs), [this] { return stopping.load(); });
    }
}
