#pragma once
// A console of its own as the log target for the life of the object, made
// where the harness makes it (after the heap's mark, so what one input logs
// is counted with it); the previous target comes back afterwards.
#include "engine/core/cConsole.h"
#include "source/base/cTracked.h"

class cFuzzLogTarget : public cTracked
{
public:
    cFuzzLogTarget()
    {
        console.Init();
        previous = cConsole::GetLogTarget();
        cConsole::SetLogTarget(&console);
    }
    ~cFuzzLogTarget() { cConsole::SetLogTarget(previous); }
    cFuzzLogTarget(const cFuzzLogTarget&) = delete;
    cFuzzLogTarget& operator=(const cFuzzLogTarget&) = delete;

private:
    cConsole console;
    cConsole* previous = nullptr;
};
