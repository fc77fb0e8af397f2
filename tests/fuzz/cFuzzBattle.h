#pragma once
// What the harnesses of the game's own readers share: one battle engine for the
// harness's whole life, made once because making it was most of an input's
// time. A scratch folder inside a sandbox folder of its own, with the shipped
// bug classes and bug infos copied into its Data (the texts of the tree, so a
// world that launches "ant" launches the real ant) and the shipped text table,
// read once as the game reads it at its start; an application root for
// its clock (a tick that stands still, so every draw is known), a console as
// the log target, the interpreter, the file system, a headless renderer with
// a GUI root (the HUD lives in it), the game context answering for a real
// level, and the battle world set up.
//
// Frames run as the application runs them (the level, then the world, its
// transform and the GUI root's update); a frame over frameLimit fails, as a
// hang. After an input the world is cleared, the level is made anew, the game context's answers
// and records go back to a new one's, the interpreter's parsed command is left as after every
// input, the resources, groups, file images and log lines it made go, and then no file may be
// open, the tracked heap must be back to its number of live blocks (an input that grew it runs
// again and must not grow it twice) and no file may have been written outside the user folders
// (the scratch folder's User and AppData): Data stays as the harness left it before the input
// and nothing appears beside the scratch folder.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/NameLookups.h"
#include "engine/core/cQorrin.h"
#include "engine/core/cTimeSource.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cInterface.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/cMatrix.h"
#include "tests/fuzz/cFuzzLogTarget.h"
#include "tests/fuzz/cFuzzSupport.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cFakeWindowStatus.h"
#include "tests/support/cHeadlessDisplay.h"

// The sandbox folder and the scratch folder inside it, entered for the harness's life.
class cFuzzSandbox
{
public:
    cFuzzSandbox()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp != nullptr && temp[0] == '/' ? temp : "/tmp") + "/qorrin-sandbox-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        QORRIN_FUZZ_CHECK(::mkdtemp(buffer.data()) != nullptr, "cannot make a sandbox folder");
        path = buffer.data();
        hadTemp = temp != nullptr;
        previousTemp = hadTemp ? temp : "";
        ::setenv("TMPDIR", path.c_str(), 1);  // the scratch folder is made inside it
    }
    ~cFuzzSandbox()
    {
        ::rmdir(path.c_str());
        if (hadTemp)
        {
            ::setenv("TMPDIR", previousTemp.c_str(), 1);
        }
        else
        {
            ::unsetenv("TMPDIR");
        }
    }
    cFuzzSandbox(const cFuzzSandbox&) = delete;
    cFuzzSandbox& operator=(const cFuzzSandbox&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
    std::string previousTemp;
    bool hadTemp = false;
};

// A clock that stands still: every seed drawn from the tick is the same for every input.
class cFuzzStillClock : public cTimeSource
{
public:
    int64_t GetCounter() override { return 0; }
    int64_t GetFrequency() override { return 1000000; }
    uint32_t GetTickCount() override { return 123456; }
};

// Where an input may write: the scratch folder's User and AppData. Data is listed before the
// input (the harness writes its inputs there) and must be the same after it; nothing else may
// appear in the scratch folder, nor beside it in the sandbox. Made in the scratch folder.
class cFuzzWriteWatch
{
public:
    using cListing = std::map<std::string, std::pair<long long, long long>>;

    cFuzzWriteWatch()
    {
        char* current = ::getcwd(nullptr, 0);
        std::string folder = current != nullptr ? current : "";
        std::free(current);
        sandbox = folder.substr(0, folder.find_last_of('/'));
    }

    static cListing ListData() { return ListFiles("Data"); }

    // Data as the next input finds it. Listed in full the first time; after that it is the
    // listing the last check took, nothing running between inputs but the harness, with the
    // files the harness has written since (and the folders above them) looked at again.
    cListing DataBefore(std::initializer_list<std::string> writtenSince)
    {
        if (!checked)
        {
            return ListData();
        }
        for (std::string path : writtenSince)
        {
            for (; path.rfind("Data/", 0) == 0; path.erase(path.find_last_of('/')))
            {
                struct stat info;
                if (::lstat(path.c_str(), &info) == 0)
                {
                    lastData[path] = Entry(info);
                }
                else
                {
                    lastData.erase(path);
                }
            }
        }
        return lastData;
    }

    // Every file below a folder with its size and change time.
    static cListing ListFiles(const std::string& folder)
    {
        cListing files;
        ListInto(folder, files);
        return files;
    }
    static void ListInto(const std::string& folder, cListing& files)
    {
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr)
        {
            return;
        }
        while (const dirent* entry = ::readdir(listing))
        {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
            {
                continue;
            }
            std::string path = folder + "/" + name;
            struct stat info;
            if (::lstat(path.c_str(), &info) != 0)
            {
                continue;
            }
            if (S_ISDIR(info.st_mode))
            {
                ListInto(path, files);
            }
            files[path] = Entry(info);
        }
        ::closedir(listing);
    }
    static std::pair<long long, long long> Entry(const struct stat& info)
    {
        return {static_cast<long long>(info.st_size),
                static_cast<long long>(info.st_mtim.tv_nsec) + static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL};
    }

    // The names in a folder, not below it.
    static std::vector<std::string> ListNames(const std::string& folder)
    {
        std::vector<std::string> names;
        DIR* listing = ::opendir(folder.c_str());
        QORRIN_FUZZ_CHECK(listing != nullptr, "the folder " + folder + " is gone");
        while (const dirent* entry = ::readdir(listing))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
            {
                names.push_back(name);
            }
        }
        ::closedir(listing);
        return names;
    }

    // Data as it was (but for a folder the target may write, such as the editor's worlds), the
    // scratch folder holding nothing but its own folders and the sandbox nothing but it.
    void Check(cListing dataBefore, const char* writableInData = nullptr)
    {
        cListing data = ListFiles("Data");
        lastData = data;
        checked = true;
        if (writableInData != nullptr)
        {
            const std::string folder = writableInData;
            auto writable = [&](const auto& entry) {
                return entry.first == folder || entry.first.rfind(folder + "/", 0) == 0;
            };
            std::erase_if(data, writable);
            std::erase_if(dataBefore, writable);
        }
        QORRIN_FUZZ_CHECK(data == dataBefore, "an input wrote into Data");
        // Whatever lies below the scratch folder's own folders is theirs (Data's checked above),
        // so only its top is listed: a name there that is not one of them was written.
        for (const std::string& name : ListNames("."))
        {
            QORRIN_FUZZ_CHECK(name == "User" || name == "AppData" || name == "Data", "an input wrote ./" + name);
        }
        QORRIN_FUZZ_CHECK(ListNames(sandbox).size() == 1, "an input wrote beside the scratch folder");
    }

private:
    std::string sandbox;
    cListing lastData;
    bool checked = false;
};

class cFuzzBattle
{
public:
    static constexpr float kStep = 0.01f;
    // Seconds. The test suite's replay widens it: there a frame may wait behind other
    // processes, and the suite's own timeout is the hang check.
    static inline double frameLimit = 1.0;

    cFuzzBattle()
    {
        ::mkdir("Data/Worlds", 0700);
        ::mkdir("Data/Scripts/Levels", 0700);
        CopyShipped("Data/Scripts/Bugs");
        CopyShipped("Data/Scripts/BugInfos");
        const std::string language = "Data/Scripts/lang" + std::to_string(cInterpreter::kLanguageNumber);
        CopyShippedFile(language + ".qln");
        CopyShippedFile(language + "_chars.qsc");
        application.SetTimeSource(&clock);
        fileSystem->Init();
        interpreter->LoadLanguage();  // once, as the game starts: the HUD shows the shipped texts
        display.Open(640, 480);
        gui = QNEW cInterface();
        gui->Init();
        gui->SetMouseMax(display.Renderer().GetScreenWidth(), display.Renderer().GetScreenHeight());
        level = QNEW cLevel();
        context.level = level;
        context.canAwardMedal = true;
        world = QNEW cGameWorld();
        world->Setup();
        MeasureTheEmptyWorld();
        KeepWhatTheEngineStartedWith();
        SettleTheLineParser(*interpreter);  // its arguments made now, not by the first input
        logTarget->Clear();
    }
    ~cFuzzBattle()
    {
        world->Teardown();
        delete world;
        delete level;
        gui->Shutdown();
        delete gui;
        display.Renderer().ReleaseDevice();
        display.Renderer().Shutdown();
        fileSystem->Shutdown();
        delete fileSystem;
        delete interpreter;
        delete logTarget;
    }
    cFuzzBattle(const cFuzzBattle&) = delete;
    cFuzzBattle& operator=(const cFuzzBattle&) = delete;

    // One input: input() does its work on the shared engine; see the top of the file.
    // writtenSince: the files the harness wrote for this input.
    template <class Input>
    void Run(std::initializer_list<std::string> writtenSince, Input&& input)
    {
        const auto dataBefore = writes.DataBefore(writtenSince);
        RunKeepingTheHeapLevel([&] {
            const int64_t liveBefore = MemGlobalHeap().GetLiveCount();
            const uint64_t textsBefore = NameLookups::Get(eNameLookup::kText);
            input();
            Forget(liveBefore, textsBefore);
        });
        writes.Check(dataBefore);
    }

    // The world's script and Begin, as a load builds a world (without the loading screen's pause).
    void BuildWorld(const std::string& script, const char* name)
    {
        world->Setup();
        world->Clear();
        world->ResetFog();
        world->CreateParticleSystems();
        cModule* previous = interpreter->GetCurrentModule();
        interpreter->RunScript(cString(script.c_str()), world);
        interpreter->SetCurrentModule(previous);
        world->SetWorldName(name);
        world->Begin();
    }

    // The interpreter parses each line into one command it keeps for its run depth, and that
    // command's texts hold a block or none as the last line left them: a system command's tag
    // holds one ("sp", "<"), a module command's tag none, an empty argument none. The live
    // blocks after an input would say which kind of line it ran last (about one world input in
    // eight ended a block up for it and ran again as a leak), so after every input one fixed
    // line leaves that command as every input leaves it. The line is logged: run it before the
    // log's lines go.
    static void SettleTheLineParser(cInterpreter& interpreter)
    {
        interpreter.Execute(&interpreter, kSettlingLine);
    }
    // As many arguments as the longest lines of the shipped scripts ("setlight" has nine).
    static constexpr const char* kSettlingLine = "echo 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";

    // Frames of the application's order; a frame over the limit fails as a hang. Without a level
    // the frames stop once the world holds no more than it makes itself: nothing of the input's
    // is left to move, and nothing can come (a level's waves could, so with a level all run).
    void Frames(int count, bool withLevel)
    {
        for (int frame = 0; frame < count && (withLevel || world->GetChildCount() > emptyWorldChildren); ++frame)
        {
            const auto start = std::chrono::steady_clock::now();
            if (withLevel && !world->IsPaused())
            {
                level->Update(kStep);
            }
            world->Update(kStep, kStep);
            world->UpdateTransform(cMatrix(), true);
            gui->Update(kStep);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            QORRIN_FUZZ_CHECK(took.count() < frameLimit, "a frame took " + std::to_string(took.count()) + " s");
        }
    }

    cFuzzLogTarget* logTarget = QNEW cFuzzLogTarget();  // first: everything the engine logs goes there
    cFuzzStillClock clock;
    cQorrin application;  // only for its clock
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem* fileSystem = QNEW cFileSystem();
    cHeadlessDisplay display;
    cInterface* gui = nullptr;
    cFakeGameContext context;
    cLevel* level = nullptr;
    cGameWorld* world = nullptr;

private:
    static constexpr const char* kWorldGroups[] = {"Bugs", "Flowers", "Nectars", "Starts", "WayPoints", "GameGizmos"};

    // A baked file of the tree, when a normal build has made it.
    static void CopyShippedFile(const std::string& name)
    {
        std::string bytes;
        if (cFuzzFolder::Read(std::string(QORRIN_SOURCE_DIR "/") + name, bytes))
        {
            cFuzzFolder::Write(name, bytes);
        }
    }

    static void CopyShipped(const std::string& folder)
    {
        ::mkdir(folder.c_str(), 0700);
        for (const auto& [name, bytes] : ReadFuzzInputs(std::string(QORRIN_SOURCE_DIR "/") + folder))
        {
            cFuzzFolder::Write(folder + "/" + name, bytes);
        }
    }

    // What the world makes itself when it is built without a script: its particle holders,
    // and whatever Begin adds.
    void MeasureTheEmptyWorld()
    {
        for (const char* group : kWorldGroups)
        {
            interpreter->GetGroup(group);  // made now, so that checking one after an input makes nothing
        }
        world->Clear();
        world->ResetFog();
        const cSearchableList& loaded = display.Renderer().GetResourceManager()->GetTextures();
        const cFuzzListSnapshot beforeTheWorld(loaded);
        world->CreateParticleSystems();
        world->Begin();
        emptyWorldChildren = world->GetChildCount();
        KeepTheWorldsOwnTextures(beforeTheWorld, loaded);
        world->Clear();
        level->Reset();
    }

    // The game's load purges only once the next world holds its textures, so the textures every
    // world loads for itself (its particle systems') stay loaded from battle to battle. They stay
    // here too: purged after every input, each input loaded them again.
    static void KeepTheWorldsOwnTextures(const cFuzzListSnapshot& before, const cSearchableList& loaded)
    {
        for (cSearchable* texture : loaded)
        {
            if (!before.Holds(texture))
            {
                static_cast<cTexture*>(texture)->SetKept(true);
            }
        }
    }

    void KeepWhatTheEngineStartedWith()
    {
        cResourceManager& resources = *display.Renderer().GetResourceManager();
        // What nothing holds goes first, as it goes after every input.
        resources.PurgeUnused();
        textures = cFuzzListSnapshot(resources.GetTextures());
        materials = cFuzzListSnapshot(resources.GetMaterials());
    }

    // Everything an input made goes, so the next input finds the engine as the first did.
    // liveBefore, textsBefore: the tracked heap's live blocks and the texts looked up when the
    // input began.
    void Forget(int64_t liveBefore, uint64_t textsBefore)
    {
        world->Clear();
        RenewLevel();
        // The file system keeps an image of every model, animation and bug class an input named
        // (found or not): they go with the input, as writing the next input would drop them
        // anyway, so no input ends holding more than it began with and libFuzzer's leak check
        // does not run one again only because it named more files than the last.
        fileSystem->ForgetSharedImages();
        cResourceManager& resources = *display.Renderer().GetResourceManager();
        resources.PurgeUnused();
        while (cSearchable* material = materials.Added(resources.GetMaterials()))
        {
            QORRIN_FUZZ_CHECK(resources.DestroyMaterial(static_cast<cMaterial*>(material), true),
                              "an input's material cannot be destroyed");
        }
        while (cSearchable* texture = textures.Added(resources.GetTextures()))
        {
            resources.RemoveTexture(static_cast<cTexture*>(texture));
        }
        QORRIN_FUZZ_CHECK(fileSystem->GetOpenFileCount() == 0, "a reader left a file open");
        // The next input must find the engine as the first did: an empty world, no member left
        // in the world's groups, the engine's own resources and no others.
        QORRIN_FUZZ_CHECK(world->GetChildCount() == 0 && !world->IsBegun(), "the cleared world is not empty");
        for (const char* group : kWorldGroups)
        {
            QORRIN_FUZZ_CHECK(interpreter->GetGroup(group)->GetMemberCount() == 0,
                              std::string("the cleared world left members in ") + group);
        }
        QORRIN_FUZZ_CHECK(resources.GetTextures().GetCount() == textures.Count() &&
                              resources.GetMaterials().GetCount() == materials.Count(),
                          "an input's resources outlived it");
        SettleTheLineParser(*interpreter);
        logTarget->Clear();
        // The interpreter remembers every text id asked for and not in the table (a HUD asks
        // every frame) for the rest of the session. An input that grew the heap and asked for
        // texts may have grown that record: the table is read again, which forgets it, so the
        // next input asks for its ids as the first did and this one is not run again for a
        // record that would stay. (Reading the table costs a sixth of an input: not for one
        // that asked for no text.)
        if (MemGlobalHeap().GetLiveCount() > liveBefore && NameLookups::Get(eNameLookup::kText) != textsBefore)
        {
            interpreter->LoadLanguage();
            SettleTheLineParser(*interpreter);  // the table's "char" lines were the last parsed
            logTarget->Clear();
        }
    }

    // The game reuses its level object and a reset keeps what the last level's script set (its
    // properties, the menu battle's spawn timer): a level that sets no "Type" after a menu level
    // is a menu level too. Each input (and each run of it) gets the level the game starts with,
    // or an input plays on with what an earlier one left and its second run draws otherwise.
    void RenewLevel()
    {
        delete level;
        level = QNEW cLevel();
        context.level = level;
        // The game's answers the harness set for the input, and the record of what game code
        // told the game (credits started, menu pages shown, bugs unlocked, damage dealt), go too:
        // the next input finds the game as the first did, not credits running from this one,
        // and a level type held in a block of its own no longer ends this one a block up.
        context.levelType = cString();
        context.levelSavedGame = false;
        context.creditsRunning = false;
        context.creditsStarted = 0;
        context.enemyBaseDamage = 0.0f;
        context.menuPages.clear();
        context.unlockedInFirstProfile.clear();
    }

    cFuzzWriteWatch writes;
    int emptyWorldChildren = 0;
    cFuzzListSnapshot textures;
    cFuzzListSnapshot materials;
};
