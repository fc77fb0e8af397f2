#pragma once
// Fuzz harness of the interpreter: the input is up to four script files cut
// apart at kMarker: "main" in Data (run first), "Scripts/a" in Data, "#b" in
// User and "@c" in the application-data folder, so that scripts can run each
// other through every folder prefix. The module tree is built anew for each
// input, since scripts may rename, lock or delete any module in it: the root
// "Application" with the interpreter, the file system and a few cFuzzModules
// below it. After the run the whole tree is saved, the modules and the file
// system are deleted, the console (made once) forgets its lines, and the
// tracked heap must hold as many blocks as before (an input that grew it runs
// once more and must not grow it again: the interpreter's per-thread command
// stack grows with the deepest nesting once, and the texts it keeps of the
// last line are replaced, not added).
//
// The interpreter, with the commands of every kind of module registered, is
// made once: registering them was most of an input's time. No script reaches
// its commands or constants, but "char" adds characters and a group joined
// by a new name stays: an input that changed the interpreter's character,
// text, command or group count deletes it, and the next input gets a new one
// registered as the first was, so every input finds the same interpreter.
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

    cScriptFuzz() { MakeInterpreter(); }
    ~cScriptFuzz() { delete interpreter; }
    cScriptFuzz(const cScriptFuzz&) = delete;
    cScriptFuzz& operator=(const cScriptFuzz&) = delete;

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

    // The tree of cFuzzModules an input starts from, below a root that holds the interpreter
    // and the file system too; the root is returned, and its "World" in world.
    cFuzzModule* BuildTree(cFileSystem* fileSystem, cFuzzModule*& world)
    {
        auto* root = QNEW cFuzzModule("Application", "APP", nullptr);
        interpreter->SetRootModule(root);
        interpreter->AddToParent(root);
        fileSystem->AddToParent(root);
        auto* renderer = QNEW cFuzzModule("Renderer", "RENDERER", root);
        QNEW cFuzzModule("Layer", "LAYER", renderer);
        QNEW cFuzzModule("Layer", "LAYER", renderer);
        world = QNEW cFuzzModule("World", "WORLD", root);
        auto* bug = QNEW cFuzzModule("Bug", "BUG", world);
        bug->AddToGroup("Units");
        return root;
    }

    // The interpreter with every tag's commands registered and the "Units" group made, as the
    // first tree makes them; what it holds then is what every input must find.
    void MakeInterpreter()
    {
        interpreter = QNEW cInterpreter();
        auto* fileSystem = QNEW cFileSystem();
        cFuzzModule* world = nullptr;
        BuildTree(fileSystem, world);
        cFuzzModule::DeleteAll();
        delete fileSystem;
        interpreter->SetRootModule(nullptr);
        interpreter->SetCurrentModule(nullptr);
        const cInterpreterCounts counts = Count();
        QORRIN_FUZZ_CHECK(!made || counts == first, "a new interpreter is not as the first was");
        first = counts;
        made = true;
        logTarget.Clear();
    }

    struct cInterpreterCounts
    {
        int commands = 0;
        int chars = 0;
        int texts = 0;
        int groups = 0;
        bool operator==(const cInterpreterCounts&) const = default;
    };
    cInterpreterCounts Count() const
    {
        return {interpreter->GetCommandCount(), interpreter->GetCharCount(), interpreter->GetTextCount(),
                interpreter->GetGroupCount()};
    }

    void RunScripts()
    {
        RunKeepingTheHeapLevel([&] {
            if (interpreter == nullptr)
            {
                MakeInterpreter();
            }
            RunTree();
            logTarget.Clear();  // everything else was made for this input: a block more is a leak
        });
        if (interpreter == nullptr)
        {
            MakeInterpreter();
        }
    }

    void RunTree()
    {
        auto* fileSystem = QNEW cFileSystem();
        fileSystem->Init();
        cFuzzModule* world = nullptr;
        cFuzzModule* root = BuildTree(fileSystem, world);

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
        delete fileSystem;
        // As a new interpreter starts: no root, and no current module (the last line's is kept).
        interpreter->SetRootModule(nullptr);
        interpreter->SetCurrentModule(nullptr);
        QORRIN_FUZZ_CHECK(interpreter->GetParent() == nullptr, "the interpreter still hangs below a module");
        // Added characters or groups would be seen by the next input: it gets a new interpreter.
        if (!(Count() == first))
        {
            delete interpreter;
            interpreter = nullptr;
        }
    }

    cInterpreter* interpreter = nullptr;
    cInterpreterCounts first;
    bool made = false;
    cFuzzFolder folder;
    cFuzzLogTarget logTarget;
};
