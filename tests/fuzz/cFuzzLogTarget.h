#pragma once
// A console of its own as the log target for the life of the object, made
// where the harness makes it (after the heap's mark, so what one input logs
// is counted with it); the previous target comes back afterwards. A target
// that outlives an input clears its lines after it: every line's text goes,
// so what the input logged leaves no block behind. The ring is short, so an
// input's lines wrap around it as a long session's do and clearing it after
// every input stays cheap.
#include <string>

#include "engine/core/cConsole.h"
#include "engine/core/cConsoleLine.h"
#include "source/base/cTracked.h"

class cFuzzLogTarget : public cTracked
{
public:
    static constexpr int kLineCount = 64;

    cFuzzLogTarget()
    {
        console.Init();
        console.Resize(kLineCount);
        previous = cConsole::GetLogTarget();
        cConsole::SetLogTarget(&console);
    }
    ~cFuzzLogTarget() { cConsole::SetLogTarget(previous); }
    cFuzzLogTarget(const cFuzzLogTarget&) = delete;
    cFuzzLogTarget& operator=(const cFuzzLogTarget&) = delete;

    void Clear() { console.Clear(); }

    // The lines the ring holds, oldest first, one a line.
    std::string Text()
    {
        std::string text;
        for (int n = console.GetLineCount(); n >= 1; --n)
        {
            if (const cConsoleLine* line = console.GetLine(n); line != nullptr && !line->text.IsEmpty())
            {
                text += std::string(line->text.GetText()) + "\n";
            }
        }
        return text;
    }

private:
    cConsole console;
    cConsole* previous = nullptr;
};
