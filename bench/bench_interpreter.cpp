// The script interpreter against Tcl 8.6 (libtcl, embedded) and Lua 5.4
// (liblua, embedded), doing the same work in one program run: three script
// kinds (the mixed script of enter, exit, module paths, "sp" with several
// values and quoted texts, registered commands with a named constant and
// colours; plain property assignments; registered-command calls with
// hexadecimal arguments) at 10k, 100k and 1M lines. Each engine reads its
// script from a file and runs it, timed in wall time from the read to the
// end; the three run alternately, the order turned every round, so load on
// the machine falls on all of them alike. Prints the median time of each,
// the ratios of the medians and each engine's peak memory: the growth
// of the resident peak over one run in a fresh process of its own (the program
// runs itself for that), so no engine reuses pages another one touched.
//
// The Tcl and Lua scripts model the module tree the same way: the current
// module, its children by name, its properties by name, constants in a table,
// colours read from hexadecimal text ("scan %x", tonumber(text, 16)).
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <malloc.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"

namespace
{
// One script kind: lines run once at the start, then the body repeated until
// the script has its number of lines; the same lines for each engine.
struct cScriptKind
{
    const char* name;
    std::vector<const char*> head;
    std::vector<const char*> body;
    std::vector<const char*> tclHead;
    std::vector<const char*> tclBody;
    std::vector<const char*> luaHead;
    std::vector<const char*> luaBody;
};

const cScriptKind kKinds[] = {
    {"mixed",
     {},
     {"enter World", "enter Bug1", "sp Position 1.5 -2.25 3.125", "sp Title \"A quoted title, with commas\"",
      "LoadTexture \"grass tile\" mipmapped 1", "SetColor FF336699 80FFFFFF", "exit", "Bug2/sp Speed 2.5",
      "Bug3/SetColor FF00FF00", "exit"},
     {},
     {"enter World", "enter Bug1", "sp Position 1.5 -2.25 3.125", "sp Title \"A quoted title, with commas\"",
      "LoadTexture \"grass tile\" mipmapped 1", "SetColor FF336699 80FFFFFF", "exit", "at Bug2 sp Speed 2.5",
      "at Bug3 SetColor FF00FF00", "exit"},
     {},
     {"enter \"World\"", "enter \"Bug1\"", "sp(\"Position\", 1.5, -2.25, 3.125)",
      "sp(\"Title\", \"A quoted title, with commas\")", "LoadTexture(\"grass tile\", \"mipmapped\", \"1\")",
      "SetColor(\"FF336699\", \"80FFFFFF\")", "exit()", "at(\"Bug2\", sp, \"Speed\", 2.5)",
      "at(\"Bug3\", SetColor, \"FF00FF00\")", "exit()"}},
    {"assign",
     {"enter World", "enter Bug1"},
     {"sp Speed 2.5", "sp Position 1.5 -2.25 3.125", "sp Speed 0.75", "sp Position -4 8.5 0.125"},
     {"enter World", "enter Bug1"},
     {"sp Speed 2.5", "sp Position 1.5 -2.25 3.125", "sp Speed 0.75", "sp Position -4 8.5 0.125"},
     {"enter \"World\"", "enter \"Bug1\""},
     {"sp(\"Speed\", 2.5)", "sp(\"Position\", 1.5, -2.25, 3.125)", "sp(\"Speed\", 0.75)",
      "sp(\"Position\", -4, 8.5, 0.125)"}},
    {"commands",
     {"enter World", "enter Bug1"},
     {"SetColor FF336699 80FFFFFF", "SetColor FF00FF00", "SetColor 7F102030 C0A0B0C0", "SetColor 00ABCDEF"},
     {"enter World", "enter Bug1"},
     {"SetColor FF336699 80FFFFFF", "SetColor FF00FF00", "SetColor 7F102030 C0A0B0C0", "SetColor 00ABCDEF"},
     {"enter \"World\"", "enter \"Bug1\""},
     {"SetColor(\"FF336699\", \"80FFFFFF\")", "SetColor(\"FF00FF00\")", "SetColor(\"7F102030\", \"C0A0B0C0\")",
      "SetColor(\"00ABCDEF\")"}},
};

const char* const kTclPrelude =
    "set cur {}\n"
    "array set consts {mipmapped 3 argb32 5}\n"
    "proc enter {name} { global cur; set cur $cur/$name }\n"
    "proc exit {} { global cur; set cur [file dirname $cur] }\n"
    "proc sp {name args} { global cur props; set props($cur,$name) $args }\n"
    "proc LoadTexture {name {mode null} {flag 0}} { global consts textures;"
    " if {[info exists consts($mode)]} { set mode $consts($mode) }; set textures($name) [list $mode $flag] }\n"
    "proc SetColor {{a FFFFFFFF} {b FFFFFFFF}} { global cur colors; scan $a %x c; scan $b %x d;"
    " set colors($cur) [list $c $d] }\n"
    "proc at {child command args} { global cur; set saved $cur; set cur $cur/$child;"
    " $command {*}$args; set cur $saved }\n";

const char* const kLuaPrelude =
    "local function module(parent) return {parent = parent, children = {}, props = {}} end\n"
    "root = module(nil)\n"
    "local world = module(root); root.children.World = world\n"
    "for index = 1, 4 do world.children['Bug' .. index] = module(world) end\n"
    "cur = root\n"
    "consts = {mipmapped = 3, argb32 = 5}\n"
    "function enter(name) local child = cur.children[name]; if child then cur = child end end\n"
    "function exit() if cur.parent then cur = cur.parent end end\n"
    "function sp(name, ...) if select('#', ...) == 1 then cur.props[name] = ... else cur.props[name] = {...} end end\n"
    "function LoadTexture(name, mode, flag) cur.texture = consts[mode] or tonumber(mode or '0', 16) or 0;"
    " cur.flag = tonumber(flag or '0') ~= 0 end\n"
    "function SetColor(a, b) cur.top = tonumber(a or 'FFFFFFFF', 16); cur.bottom = tonumber(b or 'FFFFFFFF', 16) end\n"
    "function at(child, command, ...) local saved = cur; cur = cur.children[child]; command(...); cur = saved end\n";

// A game-like module: a few properties and two commands of its own.
class cBenchBody : public cModule
{
public:
    enum
    {
        kLoadTexture = 0,
        kSetColor = 1,
    };

    explicit cBenchBody(const char* moduleName)
    {
        SetTag("BENCHBODY");
        SetName(moduleName);
        cInterpreter* interpreter = cInterpreter::Get();
        if (!interpreter->HasCommands(GetTag()))
        {
            interpreter->AddCommand(this, kLoadTexture, "LoadTexture null mipmapped 0");
            interpreter->AddCommand(this, kSetColor, "SetColor FFFFFFFF FFFFFFFF");
            interpreter->AddConstant(this, 3, "mipmapped");
            interpreter->AddConstant(this, 5, "argb32");
        }
        RegisterProperty("Position", 1, 0.0f, 0);
        RegisterProperty("Speed", 2, 1.0f, 0);
        RegisterStringProperty("Title", 3, "", 0);
    }

    void ExecuteCommand(const cCommand& command) override
    {
        switch (command.GetId())
        {
        case kLoadTexture:
            textureMode = command.GetArg(1).GetInt();
            textureFlag = command.GetArg(2).GetBool();
            break;
        case kSetColor:
            colorTop = command.GetArg(0).GetUnsigned();
            colorBottom = command.GetArg(1).GetUnsigned();
            break;
        default:
            cModule::ExecuteCommand(command);
            break;
        }
    }

    void UpdateProperty(cProperty& property) override
    {
        if (property.GetId() == 0)
        {
            cModule::UpdateProperty(property);
        }
    }
    void CommitProperty(cProperty& property) override
    {
        switch (property.GetId())
        {
        case 0:
            cModule::CommitProperty(property);
            break;
        case 1:
            position = property.GetVector();
            break;
        case 2:
            speed = property.GetValue(0);
            break;
        default:
            break;
        }
    }

    cVector position;
    float speed = 0.0f;
    int textureMode = 0;
    bool textureFlag = false;
    uint32_t colorTop = 0;
    uint32_t colorBottom = 0;
};

class cBenchRoot : public cModule
{
public:
    cBenchRoot() { SetTag("BENCHROOT"); }
};

// Resident set: the current size and the peak since the last reset, in bytes.
long ReadStatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t fieldLength = std::strlen(field);
    while (std::getline(status, line))
    {
        if (line.compare(0, fieldLength, field) == 0)
        {
            return std::atol(line.c_str() + fieldLength);
        }
    }
    return 0;
}

// Writing 5 to clear_refs restarts the peak (VmHWM) from the current size.
void ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

struct cSamples
{
    std::vector<double> seconds;
    long peakKilobytes = -1;

    double Median() const
    {
        if (seconds.empty())
        {
            return 0.0;
        }
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        size_t middle = sorted.size() / 2;
        return sorted.size() % 2 != 0 ? sorted[middle] : 0.5 * (sorted[middle - 1] + sorted[middle]);
    }
};

struct cCaseResult
{
    std::string kind;
    int lines = 0;
    cSamples ours;
    cSamples tcl;
    cSamples lua;
};

std::vector<cCaseResult> results;

struct cBenchWorld
{
    std::string folder;
    std::string previous;
    cFileSystem* fileSystem = nullptr;
    cInterpreter* interpreter = nullptr;
    cBenchRoot root;
    cModule world;
    cBenchBody* bugs[4] = {};

    bool owned = true;

    // In a new temporary folder, or in the given one, which is left as it is.
    explicit cBenchWorld(const std::string& existing = std::string())
    {
        char pattern[] = "/tmp/qorrin-bench-XXXXXX";
        owned = existing.empty();
        folder = owned ? mkdtemp(pattern) : existing;
        char* cwd = getcwd(nullptr, 0);
        previous = cwd;
        std::free(cwd);
        if (chdir(folder.c_str()) != 0 || system("mkdir -p Data") != 0)
        {
            std::fprintf(stderr, "cannot prepare %s\n", folder.c_str());
        }
        fileSystem = QNEW cFileSystem();
        interpreter = QNEW cInterpreter();
        interpreter->SetRootModule(&root);
        world.Attach(&root, "World");
        for (int index = 0; index < 4; ++index)
        {
            bugs[index] = QNEW cBenchBody(("Bug" + std::to_string(index + 1)).c_str());
            bugs[index]->AddToParent(&world);
        }
    }

    ~cBenchWorld()
    {
        for (cBenchBody* bug : bugs)
        {
            delete bug;
        }
        delete interpreter;
        delete fileSystem;
        if (chdir(previous.c_str()) == 0 && owned)
        {
            std::string command = "rm -rf '" + folder + "'";
            [[maybe_unused]] int ignored = system(command.c_str());
        }
    }

    // The head and body of one kind through a console: they must run without a single message.
    bool Validate(const cScriptKind& kind)
    {
        cConsole console;
        console.Init();
        cConsole::SetLogTarget(&console);
        interpreter->SetCurrentModule(&root);
        for (const char* line : kind.head)
        {
            interpreter->Execute(nullptr, line);
        }
        for (const char* line : kind.body)
        {
            interpreter->Execute(nullptr, line);
        }
        cConsole::SetLogTarget(nullptr);
        bool quiet = console.GetWriteIndex() == 0;
        if (!quiet)
        {
            std::fprintf(stderr, "the %s script logs: %s\n", kind.name, console.GetLine(1)->text.GetText());
        }
        return quiet;
    }
};

std::string worldFolder;  // empty: a new temporary folder

cBenchWorld& World()
{
    static cBenchWorld world(worldFolder);
    return world;
}

template <typename tWrite>
void WriteLines(const std::vector<const char*>& head, const std::vector<const char*>& body, int lines, tWrite write)
{
    int written = 0;
    for (const char* line : head)
    {
        write(line);
        written++;
    }
    for (int index = 0; written < lines; ++index, ++written)
    {
        write(body[size_t(index) % body.size()]);
    }
}

// The three scripts of one kind and size, on disk for the length of one benchmark.
struct cScriptFiles
{
    std::string ourName;
    std::string ourPath;
    std::string tclPath;
    std::string luaPath;

    bool owned = true;

    // Written now, or only named when another run wrote them.
    cScriptFiles(cBenchWorld& world, const cScriptKind& kind, int lines, bool write)
    {
        std::string stem = std::string(kind.name) + "_" + std::to_string(lines);
        ourName = stem;
        ourPath = world.folder + "/Data/" + stem + ".qsc";
        tclPath = world.folder + "/" + stem + ".tcl";
        luaPath = world.folder + "/" + stem + ".lua";
        owned = write;
        if (!write)
        {
            return;
        }
        // Through the file system, as the game writes its scripts.
        cFS_File* file = world.fileSystem->Open((stem + ".qsc").c_str());
        WriteLines(kind.head, kind.body, lines, [&](const char* line) { file->WriteLine(line); });
        world.fileSystem->Close(file);

        std::ofstream tcl(tclPath, std::ios::binary);
        tcl << "set cur {}\n";
        WriteLines(kind.tclHead, kind.tclBody, lines, [&](const char* line) { tcl << line << '\n'; });

        std::ofstream lua(luaPath, std::ios::binary);
        lua << "cur = root\n";
        WriteLines(kind.luaHead, kind.luaBody, lines, [&](const char* line) { lua << line << '\n'; });
    }
    ~cScriptFiles()
    {
        if (!owned)
        {
            return;
        }
        std::remove(ourPath.c_str());
        std::remove(tclPath.c_str());
        std::remove(luaPath.c_str());
    }
};

// One engine's run of its script: seconds, or a negative value when it failed.
template <typename tRun>
double Measure(cSamples& samples, tRun run)
{
    auto start = std::chrono::steady_clock::now();
    bool ran = run();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ran)
    {
        return -1.0;
    }
    samples.seconds.push_back(seconds);
    return seconds;
}

// The growth of the resident peak over one run, in kilobytes; -1 when the run failed.
template <typename tRun>
long MeasurePeak(tRun run)
{
    malloc_trim(0);
    ResetPeak();
    long before = ReadStatusKilobytes("VmRSS:");
    if (!run())
    {
        return -1;
    }
    return ReadStatusKilobytes("VmHWM:") - before;
}

struct cTclEngine
{
    Tcl_Interp* interp = Tcl_CreateInterp();

    cTclEngine() { Tcl_Eval(interp, kTclPrelude); }
    ~cTclEngine() { Tcl_DeleteInterp(interp); }
    bool Run(const std::string& path)
    {
        if (Tcl_EvalFile(interp, path.c_str()) != TCL_OK)
        {
            std::fprintf(stderr, "tcl: %s\n", Tcl_GetStringResult(interp));
            return false;
        }
        return true;
    }
};

struct cLuaEngine
{
    lua_State* state = luaL_newstate();

    cLuaEngine()
    {
        luaL_openlibs(state);
        if (luaL_dostring(state, kLuaPrelude) != LUA_OK)
        {
            std::fprintf(stderr, "lua prelude: %s\n", lua_tostring(state, -1));
        }
    }
    ~cLuaEngine() { lua_close(state); }
    bool Run(const std::string& path)
    {
        if (luaL_dofile(state, path.c_str()) != LUA_OK)
        {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(state, -1));
            lua_pop(state, 1);
            return false;
        }
        return true;
    }
};

std::string selfPath;

// The program run again as "--peak engine kind lines folder" on the scripts
// already written there; it prints the kilobytes.
long PeakInChild(const char* engine, const cScriptKind& kind, int lines)
{
    std::string command = "'" + selfPath + "' --peak " + engine + " " + kind.name + " " + std::to_string(lines) +
                          " '" + World().folder + "'";
    FILE* pipe = popen(command.c_str(), "r");
    long kilobytes = -1;
    if (pipe != nullptr)
    {
        if (std::fscanf(pipe, "%ld", &kilobytes) != 1)
        {
            kilobytes = -1;
        }
        pclose(pipe);
    }
    return kilobytes;
}

// The child's side: one engine, one run of one script.
int RunPeak(const std::string& engine, const std::string& kindName, int lines)
{
    const cScriptKind* kind = nullptr;
    for (const cScriptKind& candidate : kKinds)
    {
        if (kindName == candidate.name)
        {
            kind = &candidate;
        }
    }
    if (kind == nullptr)
    {
        return 1;
    }
    cBenchWorld& world = World();
    cScriptFiles files(world, *kind, lines, false);
    long kilobytes = -1;
    if (engine == "ours")
    {
        kilobytes = MeasurePeak([&]() {
            world.interpreter->SetCurrentModule(&world.root);
            world.interpreter->RunScript(files.ourName.c_str(), nullptr);
            return true;
        });
    }
    else if (engine == "tcl")
    {
        cTclEngine tcl;
        kilobytes = MeasurePeak([&]() { return tcl.Run(files.tclPath); });
    }
    else if (engine == "lua")
    {
        cLuaEngine lua;
        kilobytes = MeasurePeak([&]() { return lua.Run(files.luaPath); });
    }
    std::printf("%ld\n", kilobytes);
    return kilobytes < 0 ? 1 : 0;
}

void Script(benchmark::State& state, const cScriptKind* kind)
{
    int lines = int(state.range(0));
    cBenchWorld& world = World();
    if (!world.Validate(*kind))
    {
        state.SkipWithError("script does not run cleanly");
        return;
    }
    cScriptFiles files(world, *kind, lines, true);
    cTclEngine tcl;
    cLuaEngine lua;
    cCaseResult result;
    result.kind = kind->name;
    result.lines = lines;
    auto runOurs = [&]() {
        world.interpreter->SetCurrentModule(&world.root);
        world.interpreter->RunScript(files.ourName.c_str(), nullptr);
        return true;
    };
    auto runTcl = [&]() { return tcl.Run(files.tclPath); };
    auto runLua = [&]() { return lua.Run(files.luaPath); };
    int round = 0;
    for (auto _ : state)
    {
        // Each engine first, second and third in turn.
        double ours = 0.0;
        bool failed = false;
        for (int slot = 0; slot < 3; ++slot)
        {
            switch ((slot + round) % 3)
            {
            case 0:
                ours = Measure(result.ours, runOurs);
                break;
            case 1:
                failed = failed || Measure(result.tcl, runTcl) < 0.0;
                break;
            default:
                failed = failed || Measure(result.lua, runLua) < 0.0;
                break;
            }
        }
        round++;
        if (failed)
        {
            state.SkipWithError("the Tcl or Lua script failed");
            return;
        }
        state.SetIterationTime(ours);
    }
    double ourRate = double(lines) / result.ours.Median();
    result.ours.peakKilobytes = PeakInChild("ours", *kind, lines);
    result.tcl.peakKilobytes = PeakInChild("tcl", *kind, lines);
    result.lua.peakKilobytes = PeakInChild("lua", *kind, lines);
    state.counters["lines/s"] = ourRate;
    state.counters["x_tcl"] = result.tcl.Median() / result.ours.Median();
    state.counters["x_lua"] = result.lua.Median() / result.ours.Median();
    results.push_back(result);
}

void PrintTable()
{
    std::printf("\n%-9s %8s %11s %11s %11s %8s %8s %9s %9s %9s\n", "script", "lines", "ours ms", "tcl ms", "lua ms",
                "x tcl", "x lua", "ours MiB", "tcl MiB", "lua MiB");
    for (const cCaseResult& result : results)
    {
        double ours = result.ours.Median();
        double tcl = result.tcl.Median();
        double lua = result.lua.Median();
        std::printf("%-9s %8d %11.3f %11.3f %11.3f %8.2f %8.2f %9.1f %9.1f %9.1f\n", result.kind.c_str(),
                    result.lines, ours * 1e3, tcl * 1e3, lua * 1e3, tcl / ours, lua / ours,
                    double(result.ours.peakKilobytes) / 1024.0, double(result.tcl.peakKilobytes) / 1024.0,
                    double(result.lua.peakKilobytes) / 1024.0);
    }
    std::printf("medians of alternating rounds; x = the peer's time over ours;\n"
                "MiB = growth of the resident peak over one run in a fresh process\n");
}
}  // namespace

int main(int argc, char** argv)
{
    Tcl_FindExecutable(argv[0]);
    selfPath = "/proc/" + std::to_string(getpid()) + "/exe";
    if (argc == 6 && std::strcmp(argv[1], "--peak") == 0)
    {
        worldFolder = argv[5];
        return RunPeak(argv[2], argv[3], std::atoi(argv[4]));
    }
    for (const cScriptKind& kind : kKinds)
    {
        const struct
        {
            int lines;
            int rounds;
        } sizes[] = {{10000, 31}, {100000, 11}, {1000000, 5}};
        for (const auto& size : sizes)
        {
            std::string name = std::string("Script/") + kind.name;
            benchmark::RegisterBenchmark(name.c_str(), Script, &kind)
                ->Arg(size.lines)
                ->Iterations(size.rounds)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
