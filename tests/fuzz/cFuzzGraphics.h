#pragma once
// What the harnesses of the graphics and GUI loaders share: for one input, a
// console as the log target, an interpreter for material scripts, a file
// system and a renderer with its resource manager on the headless device (no
// window, no GL), all made after the heap's mark and gone again before the
// check, so the tracked heap must be exactly where it was; no file may be
// left open. The harness keeps a cFuzzGraphicsFolder for its whole life: the
// scratch working folder with the folders the loaders read.
#include <sys/stat.h>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "tests/fuzz/cFuzzLogTarget.h"
#include "tests/fuzz/cFuzzSupport.h"
#include "tests/support/cHeadlessDisplay.h"

class cFuzzGraphicsFolder : public cFuzzFolder
{
public:
    cFuzzGraphicsFolder()
    {
        for (const char* name : {"Data/Textures", "Data/Models", "Data/FontMetrics"})
        {
            ::mkdir(name, 0700);
        }
    }
};

class cFuzzGraphics
{
public:
    cFuzzGraphics()
    {
        fileSystem->Init();
        display = new cHeadlessDisplay();
        display->Open(320, 240);
    }
    ~cFuzzGraphics()
    {
        QORRIN_FUZZ_CHECK(fileSystem->GetOpenFileCount() == 0, "a loader left a file open");
        display->Renderer().ReleaseDevice();
        display->Renderer().Shutdown();
        delete display;
        delete fileSystem;
        delete interpreter;
        delete logTarget;
        heap.Check();
    }
    cFuzzGraphics(const cFuzzGraphics&) = delete;
    cFuzzGraphics& operator=(const cFuzzGraphics&) = delete;

    cResourceManager& Resources() { return *display->Renderer().GetResourceManager(); }

private:
    cFuzzHeapCheck heap;  // first: everything below is made after the mark
    cFuzzLogTarget* logTarget = QNEW cFuzzLogTarget();
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem* fileSystem = QNEW cFileSystem();
    cHeadlessDisplay* display = nullptr;
};
