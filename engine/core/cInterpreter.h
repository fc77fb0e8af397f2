#pragma once
// The script interpreter: runs the engine's one language, the command scripts of
// ".qsc" files (configuration, levels, bug types, materials, profiles, saved
// games, worlds), and the single lines that the console, the editor link, jobs
// and game code send. Each line is one command, optionally addressed to a module
// by a path ("Renderer/lm", "*/Interpreter/lp", "../sp Speed 2"); the command is
// looked up under the class tag of the module it addresses, else among the
// system commands below, gets its default arguments and named constants, and is
// handed to that module's ExecuteCommand or carried out here.
// The interpreter also keeps the registries the object model needs (command
// prototypes, named constants, module groups) and the language texts and the
// character-to-glyph table. There is one interpreter, reached through Get().
// Threads: the current module and the run depth belong to the calling thread;
// the registries are locked around lookups and insertions only, never while a
// command runs. A destroyed module is forgotten wherever the interpreter
// remembered it: the next line then addresses the root module.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

#include "engine/core/cModule.h"
#include "engine/core/cTextData.h"

class cInterpreter : public cModule
{
public:
    // One entry of the character table: the code as written ("0020") and its glyph index.
    class cChar : public cSearchable
    {
    public:
        cChar(const cString& code, int glyphIndex);
        ~cChar() override;
        int GetGlyph() const { return glyph; }

    private:
        int32_t glyph;
    };

    // One row of a module's command table: the id its ExecuteCommand switches on and
    // the prototype (name and defaults).
    struct cPrototype
    {
        int id;
        const char* text;
    };

    static constexpr int kMaxRunDepth = 8;
    static constexpr int kMaxMissingTexts = 256;
    static constexpr int kLanguageNumber = 0;

    // Tag "INTERPRETER", name "Interpreter"; registers the system commands and "char";
    // becomes the process-wide interpreter.
    cInterpreter();
    // Takes every module out of every group first, then deletes the registries.
    ~cInterpreter() override;

    static cInterpreter* Get() { return instance; }
    // Unique to this interpreter in the program's life: a handle resolved under another one
    // resolves again, also when a new interpreter takes a freed one's address.
    uint64_t GetSerial() const { return serial; }
    // Moves whenever the text table changes (a language loads): a text resolved under an older
    // value is resolved again.
    uint64_t GetTextSerial() const { return textSerial.load(std::memory_order_acquire); }

    // Registration. The prototype's first word is the command name, the rest its defaults.
    void AddCommand(const cModule* module, int id, const cString& prototype);
    // Each row in table order; two rows with one id are two names of one command.
    void AddCommands(const cModule* module, std::span<const cPrototype> table);
    void AddSystemCommand(int id, const cString& prototype);
    // The text's first word becomes a constant of the module's tag with that value.
    void AddConstant(const cModule* module, int value, const cString& text);
    bool HasCommands(const cString& tag) const;

    // Lookup. Prototypes and constants live until the interpreter goes.
    const cCommand* FindCommand(const cCommand& command) const;
    // -1 when the module's tag has no such constant.
    int GetConstant(const cModule* module, const cString& text) const;
    // Found, or made empty and kept.
    cGroup* GetGroup(const cString& groupName);
    int GetCommandCount() const;
    // Groups made so far (GetGroup keeps every one it made).
    int GetGroupCount() const;

    // The calling thread's current module (null before its first line).
    cModule* GetCurrentModule() const;
    void SetCurrentModule(cModule* module);
    cString GetCurrentModuleName() const;
    cString GetCurrentModuleTag() const;
    // Set explicitly, else the application root, else the interpreter itself.
    cModule* GetRootModule() const;
    void SetRootModule(cModule* module);
    // "run" and "runifexists" in progress on the calling thread.
    int GetRunDepth() const;

    // One line with an optional context module; true when it was "terminate".
    bool Execute(cModule* context, const cString& line);
    bool Execute(cModule* context, const char* line, int length);
    // name + ".qsc" through the file system, line by line (CR LF ends a line).
    void RunScript(const cString& scriptName, cModule* context);
    // A script's text already read (by another thread, say), run as RunScript runs a file.
    void RunText(const cString& text, cModule* context);
    // RunScript's message for a script that does not exist: "File '" + name + ".qsc' not found.".
    void LogScriptNotFound(const cString& scriptName);

    // Language: (re)builds the text and character tables.
    void LoadLanguage();
    // Of the process-wide interpreter: empty for an empty or unknown id (an
    // unknown one is logged) and when there is no interpreter.
    static cString GetText(const cString& textId);
    // The glyph of a character code (looked up as "%04X"); 0 when absent or without interpreter.
    static int GetGlyph(int code);
    int GetTextCount() const;
    int GetCharCount() const;

    // "char": code and glyph index.
    void ExecuteCommand(const cCommand& command) override;

    // Called by every module's destructor.
    void ForgetModule(const cModule* module);

private:
    struct cThreadState;

    cThreadState& GetThreadState() const;
    bool RunCommandLine(cThreadState& state, const char* line, int length);
    // The lines of a script's bytes, until the end or "terminate".
    void RunLines(const char* data, int size);
    // The module tag's command, else the system command of that name; null when neither.
    const cCommand* FindPrototype(cThreadState& state, const cString& tag, const cString& name) const;
    // Arguments naming a constant of the tag take its value.
    void ApplyConstants(cThreadState& state, const cString& tag, cCommand& command) const;
    bool ExecuteSystemCommand(cThreadState& state, cCommand& command);
    void RunNested(cThreadState& state, const cString& scriptName, bool onlyIfExists);
    void ListCommands(const cModule* current, const cCommandArg& which);
    void ListModules(const cModule* current);
    void ListProperties(cModule* current);
    void PrintProperty(cModule* current, const cString& propertyName);
    void SetPropertyFromLine(cModule* current, const cCommand& command);
    void Enter(cThreadState& state, const cString& childName);
    void Exit(cThreadState& state);
    void ParseLanguageFile(const char* data, int size);
    // False when the key is taken.
    bool AddPrototype(cCommand* command);

    cSearchableList commands;
    cSearchableList constants;
    cSearchableList groupRegistry;
    cSearchableList texts;
    cSearchableList chars;
    // Ids asked for and not in the table, each logged once (a HUD asks every frame); at most
    // kMaxMissingTexts are remembered, later ones are logged every time.
    cSearchableList missingTexts;
    cModule* explicitRoot = nullptr;

    // Guards the six lists above (lookups and insertions only).
    mutable std::mutex registryLock;
    // Counts additions to the commands and constants; a thread's remembered lookups
    // hold while it is unchanged (entries are never removed before the interpreter goes).
    std::atomic<uint64_t> generation{1};
    std::atomic<uint64_t> textSerial{1};

    // Per-thread states, made on a thread's first call and deleted with the interpreter.
    mutable cArray<cThreadState*> threadStates;
    mutable std::mutex threadStatesLock;
    uint64_t serial;

    static cInterpreter* instance;
};
