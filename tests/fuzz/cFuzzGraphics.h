#pragma once
// What the harnesses of the graphics and GUI loaders share: one engine for the
// harness's whole life (a console as the log target, an interpreter for
// material scripts, a file system and a renderer with its resource manager on
// the headless device: no window, no GL), made once because making it was
// most of an input's time. Run takes one input and resets what an input can
// change: the console's lines are cleared and the textures, materials and
// generators the input registered are destroyed (Prepare keeps what a harness
// loads once for its whole life) and the file images its reads kept are
// forgotten. Then no file may be open and
// the tracked heap may hold no block the input made (RunLeavingNothing: an
// input that leaves blocks runs twice). When the engine goes, the heap must
// be exactly where it was before it came. The harness keeps a
// cFuzzGraphicsFolder for its whole life: the scratch working folder with
// the folders the loaders read, made before the engine.
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/graphics/cTextureGenerator.h"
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
        cResourceManager& resources = Resources();
        textures = cFuzzListSnapshot(resources.GetTextures());
        materials = cFuzzListSnapshot(resources.GetMaterials());
        generators = cFuzzListSnapshot(resources.GetGenerators());
        logTarget->Clear();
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

    // Setup that outlives the inputs (a fixture the harness loads once), run before the first
    // input: what it registers stays, and the inputs are measured against it.
    template <class Setup>
    void Prepare(Setup&& setup)
    {
        setup();
        QORRIN_FUZZ_CHECK(fileSystem->GetOpenFileCount() == 0, "a loader left a file open");
        cResourceManager& resources = Resources();
        textures = cFuzzListSnapshot(resources.GetTextures());
        materials = cFuzzListSnapshot(resources.GetMaterials());
        generators = cFuzzListSnapshot(resources.GetGenerators());
        logTarget->Clear();
    }

    // One input: input() does its work on the shared engine; see the top of the file.
    template <class Input>
    void Run(Input&& input)
    {
        RunLeavingNothing([&] {
            input();
            Forget();
            QORRIN_FUZZ_CHECK(fileSystem->GetOpenFileCount() == 0, "a loader left a file open");
        });
    }

private:
    // Everything an input registered goes, so the next input finds the engine as the first did.
    void Forget()
    {
        cResourceManager& resources = Resources();
        while (cSearchable* generator = generators.Added(resources.GetGenerators()))
        {
            resources.Despawn(static_cast<cTextureGenerator*>(generator));
        }
        while (cSearchable* material = materials.Added(resources.GetMaterials()))
        {
            QORRIN_FUZZ_CHECK(resources.DestroyMaterial(static_cast<cMaterial*>(material), true),
                              "an input's material cannot be destroyed");
        }
        while (cSearchable* texture = textures.Added(resources.GetTextures()))
        {
            resources.RemoveTexture(static_cast<cTexture*>(texture));
        }
        QORRIN_FUZZ_CHECK(resources.GetTextures().GetCount() == textures.Count() &&
                              resources.GetMaterials().GetCount() == materials.Count() &&
                              resources.GetGenerators().GetCount() == generators.Count(),
                          "an input destroyed a resource the engine started with");
        logTarget->Clear();
        // The file images the input's reads kept go with it, not with the next input's first
        // write: an input frees what it made, so libFuzzer does not take it for a leak and run
        // it again to see.
        fileSystem->ForgetSharedImages();
    }

    cFuzzHeapCheck heap;  // first: everything below is made after the mark
    cFuzzLogTarget* logTarget = QNEW cFuzzLogTarget();
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem* fileSystem = QNEW cFileSystem();
    cHeadlessDisplay* display = nullptr;
    cFuzzListSnapshot textures;
    cFuzzListSnapshot materials;
    cFuzzListSnapshot generators;
};
