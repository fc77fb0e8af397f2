#pragma once
// Fuzz harness of the interpreter: the input is up to four script files cut
// apart at kMarker: "main" in Data (run first), "Scripts/a" in Data, "#b" in
// User and "@c" in the application-data folder, so that scripts can run each
// other through every folder prefix. The module tree is built anew for each
// input, since scripts may rename, lock or delete any module in it: the root
// "Application" with the interpreter, the file system and a few cFuzzModules
// below it. After the run the whole tree is saved, the modules, interpreter
// and file system are deleted, the console (made once) forgets its lines, and
// nothing may be left in the tracked heap.
//
// "run" nests at most eight deep, but a file that runs itself twice already
// makes 2^8 runs: inputs whose files hold more than kMaxRunLines lines that
// can start a script are skipped, so one input never runs for long (chains
// of runs through all four files, and the depth limit, stay reachable).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "tests/fuzz/cFuzzLogTarget.h"
#include "tests/fuzz/cFuzzModule.h"
#include "tests/fuzz/cFuzzSupport.h"

class cScriptFuzz
{
public:
    static constexpr const char* kMarker = "\n##next##\n";
    static constexpr int kMaxRunLines = 1;

    cScriptFuzz() = default;

    void Run(const uint8_t* data, size_t size)
    {
        std::vector<std::string> parts = SplitFuzzInput(data, size, kMarker, 4);
        for (const std::string& part : parts)
        {
            if (CountRunLines(part) > kMaxRunLines)
            {
                return;
            }
        }
        static const char* const kFiles[] = {"Data/main.qsc", "Data/Scripts/a.qsc", "User/b.qsc", "AppData/c.qsc"};
        for (size_t index = 0; index < 4; ++index)
        {
            if (index < parts.size())
            {
                cFuzzFolder::Write(kFiles[index], parts[index]);
            }
            else
            {
                cFuzzFolder::Remove(kFiles[index]);
            }
        }
        RunScripts();
    }

    // Lines (cut at CR LF, as scripts are) whose command, after any module path, is "run" or "runifexists".
    static int CountRunLines(const std::string& text)
    {
        int count = 0;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
            {
                end = text.size();
            }
            if (StartsScript(text.substr(start, end - start)))
            {
                count++;
            }
            start = end + 2;
        }
        return count;
    }

private:
    static bool StartsScript(std::string line)
    {
        line = line.substr(0, line.find('\0'));
        size_t position = line.find_first_not_of(" \t");
        if (position == std::string::npos)
        {
            return false;
        }
        size_t wordEnd = line.find_first_of(" \t", position);
        size_t slash = line.find_last_of("/\\", wordEnd == std::string::npos ? std::string::npos : wordEnd - 1);
        size_t commandStart = slash != std::string::npos && slash >= position ? slash + 1 : 0;
        cCommand command;
        command.Parse(line.data() + commandStart, int(line.size() - commandStart), "", 0, false);
        return command.GetName().Equals("run") || command.GetName().Equals("runifexists");
    }

    static bool IsLive(const cFuzzModule* module)
    {
        const std::vector<cFuzzModule*>& live = cFuzzModule::Live();
        return std::find(live.begin(), live.end(), module) != live.end();
    }

    void RunScripts()
    {
        cFuzzHeapCheck heap;
        {
            auto* fileSystem = QNEW cFileSystem();
            fileSystem->Init();
            auto* interpreter = QNEW cInterpreter();
            auto* root = QNEW cFuzzModule("Application", "APP", nullptr);
            interpreter->SetRootModule(root);
            interpreter->AddToParent(root);
            fileSystem->AddToParent(root);
            auto* renderer = QNEW cFuzzModule("Renderer", "RENDERER", root);
            QNEW cFuzzModule("Layer", "LAYER", renderer);
            QNEW cFuzzModule("Layer", "LAYER", renderer);
            auto* world = QNEW cFuzzModule("World", "WORLD", root);
            auto* bug = QNEW cFuzzModule("Bug", "BUG", world);
            bug->AddToGroup("Units");

            interpreter->RunScript("main", nullptr);
            // A line with a context, as module code and the editor link send them.
            if (IsLive(world))
            {
                interpreter->Execute(world, "lp");
            }
            interpreter->Execute(nullptr, "*/World/pp Position");
            if (IsLive(root))
            {
                cString saved = root->Save("", true);
                QORRIN_FUZZ_CHECK(saved.GetLength() == saved.GetStoredLength(), "saved text holds a NUL");
            }

            cFuzzModule::DeleteAll();
            delete interpreter;
            delete fileSystem;
        }
        logTarget.Clear();  // everything else was made for this input: a block left is a leak
        heap.Check();
    }

    cFuzzFolder folder;
    cFuzzLogTarget logTarget;
};
