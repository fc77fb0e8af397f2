#pragma once
// A queued background job: the job text parsed like a script line (class tag
// "Job", the poster's id; the first word is the command name, the rest its
// arguments) and the worker that receives it.
#include "engine/core/cCommand.h"

class cWorker;

class cJob : public cCommand
{
public:
    cJob() = default;

    void Setup(cWorker* receiver, int id, const cString& text);
    // The worker's DoJob with this job.
    void Run();
    cWorker* GetWorker() const { return worker; }

private:
    cWorker* worker = nullptr;
};
