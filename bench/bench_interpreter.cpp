// The script interpreter on a 1,000,000-line script of the engine's own
// commands on real modules (numeric "sp" with several values, colours, quoted
// texts, enter and exit, module paths, a registered command with a named
// constant), run through RunScript from a temporary Data folder; and the same
// work as a Tcl script (a proc per command, one line each) run by tclsh.
// Prints lines per second for both and the ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/cConsole.h"
#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"

namespace
{
constexpr int kLines = 1000000;

// One block of the script; repeated until kLines lines are written.
const char* const kBlock[] = {
    "enter World",
    "enter Bug1",
    "sp Position 1.5 -2.25 3.125",
    "sp Title \"A quoted title, with commas\"",
    "LoadTexture \"grass tile\" mipmapped 1",
    "SetColor FF336699 80FFFFFF",
    "exit",
    "Bug2/sp Speed 2.5",
    "Bug3/SetColor FF00FF00",
    "exit",
};
constexpr int kBlockLines = sizeof(kBlock) / sizeof(kBlock[0]);

// The same work in Tcl: the current module as a path, properties in an array,
// constants in an array, colours read as hexadecimal.
const char* const kTclPrelude =
    "set cur {}\n"
    "array set consts {mipmapped 3}\n"
    "proc enter {name} { global cur; set cur $cur/$name }\n"
    "proc exit {} { global cur; set cur [file dirname $cur] }\n"
    "proc sp {name args} { global cur props; set props($cur,$name) $args }\n"
    "proc LoadTexture {name {mode null} {flag 0}} { global consts textures;"
    " if {[info exists consts($mode)]} { set mode $consts($mode) }; set textures($name) [list $mode $flag] }\n"
    "proc SetColor {{a 0} {b 0}} { global cur colors; scan $a %x c; scan $b %x d; set colors($cur) [list $c $d] }\n"
    "proc at {child command args} { global cur; set saved $cur; set cur $cur/$child;"
    " $command {*}$args; set cur $saved }\n";

const char* const kTclBlock[] = {
    "enter World",
    "enter Bug1",
    "sp Position 1.5 -2.25 3.125",
    "sp Title \"A quoted title, with commas\"",
    "LoadTexture \"grass tile\" mipmapped 1",
    "SetColor FF336699 80FFFFFF",
    "exit",
    "at Bug2 sp Speed 2.5",
    "at Bug3 SetColor FF00FF00",
    "exit",
};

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
        if (!interpreter->HasCommands(tag))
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

struct cBenchWorld
{
    std::string folder;
    std::string previous;
    cFileSystem* fileSystem = nullptr;
    cInterpreter* interpreter = nullptr;
    cBenchRoot root;
    cModule world;
    cBenchBody* bugs[4] = {};
    std::string tclScript;
    std::string tclLines;

    cBenchWorld()
    {
        char pattern[] = "/tmp/qorrin-bench-XXXXXX";
        folder = mkdtemp(pattern);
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
        WriteScripts();
    }

    ~cBenchWorld()
    {
        for (cBenchBody* bug : bugs)
        {
            delete bug;
        }
        delete interpreter;
        delete fileSystem;
        if (chdir(previous.c_str()) == 0)
        {
            std::string command = "rm -rf '" + folder + "'";
            [[maybe_unused]] int ignored = system(command.c_str());
        }
    }

    void WriteScripts()
    {
        // Through the file system, as the game writes its scripts.
        cFS_File* file = fileSystem->Open("bench.qsc");
        for (int line = 0; line < kLines; ++line)
        {
            file->WriteLine(kBlock[line % kBlockLines]);
        }
        fileSystem->Close(file);

        tclLines = folder + "/lines.tcl";
        std::ofstream lines(tclLines, std::ios::binary);
        for (int line = 0; line < kLines; ++line)
        {
            lines << kTclBlock[line % kBlockLines] << '\n';
        }
        tclScript = folder + "/bench.tcl";
        std::ofstream script(tclScript, std::ios::binary);
        script << kTclPrelude << "set start [clock microseconds]\n"
               << "source " << tclLines << "\n"
               << "puts [expr {[clock microseconds] - $start}]\n";
    }

    // One block through a console: the script must run without a single message.
    bool Validate()
    {
        cConsole console;
        console.Init();
        cConsole::SetLogTarget(&console);
        interpreter->SetCurrentModule(&root);
        for (const char* line : kBlock)
        {
            interpreter->Execute(nullptr, line);
        }
        cConsole::SetLogTarget(nullptr);
        bool quiet = console.GetWriteIndex() == 0;
        if (!quiet)
        {
            std::fprintf(stderr, "the benchmark script logs: %s\n", console.GetLine(1)->text.GetText());
        }
        bool applied = bugs[0]->position.z == 3.125f && bugs[0]->textureMode == 3 && bugs[0]->colorTop == 0xFF336699u &&
                       bugs[1]->speed == 2.5f && bugs[2]->colorTop == 0xFF00FF00u &&
                       interpreter->GetCurrentModule() == &root;
        if (!applied)
        {
            std::fprintf(stderr, "the benchmark script did not reach its modules\n");
        }
        return quiet && applied;
    }
};

cBenchWorld& World()
{
    static cBenchWorld world;
    return world;
}

double bestInterpreterSeconds = 0.0;
double bestTclSeconds = 0.0;

void RememberBest(double& best, double seconds)
{
    if (best == 0.0 || seconds < best)
    {
        best = seconds;
    }
}

void InterpreterScript(benchmark::State& state)
{
    cBenchWorld& world = World();
    if (!world.Validate())
    {
        state.SkipWithError("script does not run cleanly");
        return;
    }
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        world.interpreter->SetCurrentModule(&world.root);
        world.interpreter->RunScript("bench", nullptr);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        RememberBest(bestInterpreterSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void TclScript(benchmark::State& state)
{
    cBenchWorld& world = World();
    std::string command = "tclsh '" + world.tclScript + "'";
    for (auto _ : state)
    {
        FILE* pipe = popen(command.c_str(), "r");
        long long microseconds = -1;
        if (pipe == nullptr || std::fscanf(pipe, "%lld", &microseconds) != 1)
        {
            if (pipe != nullptr)
            {
                pclose(pipe);
            }
            state.SkipWithError("tclsh did not run");
            return;
        }
        pclose(pipe);
        double seconds = double(microseconds) / 1e6;
        RememberBest(bestTclSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
}  // namespace

BENCHMARK(InterpreterScript)->Name("Script/interpreter")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TclScript)->Name("Script/tclsh")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bestInterpreterSeconds > 0.0 && bestTclSeconds > 0.0)
    {
        double ours = kLines / bestInterpreterSeconds;
        double tcl = kLines / bestTclSeconds;
        std::printf("interpreter %.0f lines/s, tclsh %.0f lines/s, ratio %.2f (best runs of %d lines)\n", ours, tcl,
                    ours / tcl, kLines);
    }
    return 0;
}
