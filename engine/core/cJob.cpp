#include "engine/core/cJob.h"

#include "engine/core/cWorker.h"

void cJob::Setup(cWorker* receiver, int id, const cString& text)
{
    worker = receiver;
    Parse(text, "Job", id, false);
}

void cJob::Run()
{
    if (worker != nullptr)
    {
        worker->DoJob(this);
    }
}
