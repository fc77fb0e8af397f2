#include "engine/core/cWorker.h"

#include "engine/core/cJobHandler.h"

cWorker::~cWorker()
{
    // Mended: no queued job may reach a destroyed worker, nor a running one's end touch it.
    cJobHandler* handler = cJobHandler::Get();
    if (handler != nullptr && pendingJobs.load() > 0)
    {
        handler->RemoveJobsFor(this, true);
    }
}

void cWorker::DoJob(cJob* job)
{
    (void)job;
}

void cWorker::CancelJobs()
{
    cJobHandler* handler = cJobHandler::Get();
    if (handler != nullptr && pendingJobs.load() > 0)
    {
        handler->RemoveJobsFor(this, false);
    }
}
