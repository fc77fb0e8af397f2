/*
 * Keeps commands, constants, groups and language texts by name, and runs script lines against a
 * tree of modules. A line goes through Execute, which resolves its module path, and then
 * RunCommandLine, which parses it and looks for a prototype under the module's tag, then under
 * SYSTEM. System commands are carried out here, and other commands go to the module's
 * ExecuteCommand. RunScript and RunText cut scripts into lines for Execute, so a run command
 * re-enters the same path. The registries share registryLock, while each thread has its own state
 * with lookup caches, which a step of the generation counter makes stale. Registered commands and
 * constants live until the destructor, so the caches can hold plain pointers into them.
 */
#include "engine/core/cInterpreter.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/core/cConsole.h"
#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cQorrin.h"
#include "engine/core/NameLookups.h"
#include "source/base/FloatMath.h"

// What one thread is doing in the interpreter. Remembered modules are kept here,
// not on the C++ stack, so that a module destroyed mid-script can be forgotten.
struct cInterpreter::cThreadState
{
    QORRIN_TRACKED_NEW

    std::thread::id thread;
    // Null is allowed: commands then act on GetRootModule(). ForgetModule sets it to null when the
    // module it points at goes away.
    cModule* current = nullptr;
    int runDepth = 0;
    // Set by a refused nested run, cleared when the outermost one ends: the runs in progress
    // stop, as a file that runs itself more than once would otherwise fan out for ever.
    bool runsAbandoned = false;
    // Modules to make current again when an Execute or RunScript with a context ends.
    cArray<cModule*> remembered;
    // One parsed command per nesting level of Execute, reused line after line.
    cArray<cCommand*> commands;
    // Index of the command the next nested Execute will use. A line "run a" at depth 0 parses into
    // commands[0], and the lines of that script parse into commands[1], so the outer command keeps
    // its arguments while the inner ones run.
    int executeDepth = 0;

    // Lookups made on this thread, kept in place (no allocation) and valid while the
    // interpreter's generation is the one they were made in. Longer names go uncached.
    static constexpr int kKeyBytes = 40;
    static constexpr int kCommandSlots = 64;
    static constexpr int kConstantSlots = 16;
    static constexpr int kConstantsPerTag = 8;

    // A copy of a short text held in place, compared by length first and then by bytes. It has no
    // terminator, so length must go with it, and texts of up to 39 bytes fit.
    struct cKeyText
    {
        // No text has this length, so a slot that was never filled cannot match, whatever its
        // generation says.
        int length = -1;
        char bytes[kKeyBytes];

        static bool Fits(const cString& text) { return text.GetStoredLength() < kKeyBytes; }
        bool Holds(const cString& text) const
        {
            return length == text.GetStoredLength() && std::memcmp(bytes, text.GetText(), size_t(length)) == 0;
        }
        void Store(const cString& text)
        {
            length = text.GetStoredLength();
            std::memcpy(bytes, text.GetText(), size_t(length));
        }
    };
    // The prototype may be null here: a failed search is remembered too, until the next
    // registration moves the generation on.
    struct cCommandLookup
    {
        uint64_t generation = 0;
        cKeyText tag;
        cKeyText name;
        const cCommand* prototype = nullptr;
    };
    struct cConstantName
    {
        // Points into the key of the registered constant and is not owned. It stays good because
        // constants are deleted only with the interpreter.
        const char* text;  // the key's part after the tag and its slash
        int length;
        int value;
    };
    struct cConstantLookup
    {
        uint64_t generation = 0;
        cKeyText tag;
        int count = 0;  // more than kConstantsPerTag: not held, looked up each time
        cConstantName names[kConstantsPerTag];
    };
    cCommandLookup commandLookups[kCommandSlots];
    cConstantLookup constantLookups[kConstantSlots];

    // Only the parsed commands are owned. The modules in current and remembered belong to others
    // and are left alone.
    ~cThreadState()
    {
        for (cCommand* command : commands)
        {
            delete command;
        }
    }

    // Calls must be paired with Restore, in stack order, since each Restore brings back the most
    // recently saved module. The saved module may be null, and may become null while the context
    // runs if ForgetModule drops it.
    void Remember(cModule* context)
    {
        remembered.Add(current);
        current = context;
    }
    void Restore()
    {
        current = remembered.Get(remembered.GetCount() - 1);
        remembered.RemoveAt(-1);
    }
};

cInterpreter* cInterpreter::instance = nullptr;

namespace
{
enum eSystemCommand
{
    kEnter = 0,
    kExit = 1,
    kTerminate = 2,
    kEcho = 3,
    kRun = 4,
    kListCommands = 5,
    kListModules = 6,
    kRoot = 7,
    kRunIfExists = 8,
    kListProperties = 9,
    kSetProperty = 10,
    kPrintProperty = 11,
};

// Registered in this order; two prototypes with one id are two names of one command.
const cInterpreter::cPrototype kSystemCommands[] = {
    {kEnter, "enter null"},
    {kEnter, "> null"},
    {kExit, "exit"},
    {kExit, "<"},
    {kTerminate, "terminate"},
    {kEcho, "echo null"},
    {kRun, "run null"},
    {kListCommands, "listcommands 0"},
    {kListCommands, "lc 0"},
    {kListModules, "listmodules 0"},
    {kListModules, "lm 0"},
    {kRoot, "root"},
    {kRunIfExists, "runifexists null"},
    {kListProperties, "listproperties"},
    {kListProperties, "lp"},
    {kSetProperty, "setproperty null 0"},
    {kSetProperty, "sp null 0"},
    {kPrintProperty, "printproperty null"},
    {kPrintProperty, "pp null"},
};

enum eInterpreterCommand
{
    kChar = 0,
};
const cInterpreter::cPrototype kInterpreterCommands[] = {
    {kChar, "char 0020 32"},
};

const cString kSystemTag("SYSTEM");
const cString kNoText;

// Starts at 1 because 0 marks an empty threadStateCache. No serial is handed out twice, so a cache
// entry or group handle made under a destroyed interpreter does not match a later one, even at the
// same address.
std::atomic<uint64_t> nextSerial{1};

// Which interpreter's state this thread used last; a miss searches the interpreter's list.
struct cThreadStateCache
{
    uint64_t serial;
    void* state;
};
thread_local cThreadStateCache threadStateCache = {0, nullptr};

int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// strcmp of the key tag + "/" + name against a stored key, without building the key.
int CompareKey(const cString& tag, const char* name, int nameLength, const cString& stored)
{
    // The answer must agree in sign and order with a strcmp of the joined key, or the bisection
    // would go astray. With tag "AB" and name "run", the stored "AB/run" gives 0, "AB/runifexists"
    // gives -1 because the name ends first, and plain "AB" gives 1 because the stored key ends
    // before the slash.
    const char* have = stored.GetText();
    int haveLength = stored.GetStoredLength();
    int tagLength = tag.GetStoredLength();
    int common = tagLength < haveLength ? tagLength : haveLength;
    if (int order = std::memcmp(tag.GetText(), have, size_t(common)))
    {
        return Sign(order);
    }
    if (haveLength <= tagLength)
    {
        return 1;  // the stored key ended first (or at the slash)
    }
    if (have[tagLength] != '/')
    {
        // Bytes are compared as unsigned, as memcmp does, so a stored byte above 127 sorts after
        // the slash and not before it.
        return Sign(int('/') - int(static_cast<unsigned char>(have[tagLength])));
    }
    int restLength = haveLength - tagLength - 1;
    common = nameLength < restLength ? nameLength : restLength;
    if (int order = std::memcmp(name, have + tagLength + 1, size_t(common)))
    {
        return Sign(order);
    }
    return nameLength == restLength ? 0 : (nameLength < restLength ? -1 : 1);
}

// The list's own bisection over keys tag + "/" + name; the lower bound, and whether it matches.
int FindKeyIndex(const cSearchableList& list, const cString& tag, const char* name, int nameLength, bool& found)
{
    auto order = [&](const cString& stored) { return CompareKey(tag, name, nameLength, stored); };
    int index = list.FindIndexBy(order);
    // A negative index is turned into 0 and not found, so that FindTagRange can still start its
    // walk there; the walk tests the entry at 0 itself.
    if (index < 0)
    {
        found = false;
        return 0;
    }
    found = index < list.GetCount() && order(list.Get(index)->GetName()) == 0;
    return index;
}

// The entries of one tag, which sit together since every key begins with tag + "/".
struct cTagRange
{
    int begin;
    int end;
};

// Searches for the tag with an empty name: "DOOR/" sorts before every "DOOR/x", so the lower bound
// is the tag's first entry. It then walks forward while keys keep the prefix. With no entries,
// begin equals end. The caller must hold registryLock for as long as it uses the indices.
cTagRange FindTagRange(const cSearchableList& list, const cString& tag)
{
    bool found = false;
    int begin = FindKeyIndex(list, tag, "", 0, found);
    int tagLength = tag.GetStoredLength();
    int end = begin;
    while (end < list.GetCount())
    {
        const cString& key = list.Get(end)->GetName();
        if (key.GetStoredLength() <= tagLength || key.GetText()[tagLength] != '/' ||
            std::memcmp(key.GetText(), tag.GetText(), size_t(tagLength)) != 0)
        {
            break;
        }
        end++;
    }
    return {begin, end};
}

// Needs an exact match of tag and name, and gives null otherwise. Callers hold registryLock, as
// the list may be changed by a registration on another thread.
cSearchable* FindKeyed(const cSearchableList& list, const cString& tag, const cString& name)
{
    bool found = false;
    int index = FindKeyIndex(list, tag, name.GetText(), name.GetStoredLength(), found);
    return found ? list.Get(index) : nullptr;
}

// Picks a thread's lookup slot: FNV-1a over the name and a few bytes of the tag
// (its length, first, middle and last byte). A collision only costs a lookup.
uint32_t HashKey(const cString& tag, const cString& name)
{
    uint32_t hash = 2166136261u;
    auto mix = [&hash](unsigned value) { hash = (hash ^ value) * 16777619u; };
    const char* tagText = tag.GetText();
    int tagLength = tag.GetStoredLength();
    mix(unsigned(tagLength));
    if (tagLength > 0)
    {
        mix(static_cast<unsigned char>(tagText[0]));
        mix(static_cast<unsigned char>(tagText[tagLength / 2]));
        mix(static_cast<unsigned char>(tagText[tagLength - 1]));
    }
    const char* nameText = name.GetText();
    for (int index = 0; index < name.GetStoredLength(); ++index)
    {
        mix(static_cast<unsigned char>(nameText[index]));
    }
    return hash;
}

// Every argument's values read now, before the command is shared between threads.
void ReadAllValues(const cCommand& command)
{
    for (int index = 0; index < command.GetArgCount(); ++index)
    {
        command.GetArg(index).GetFloat();
        command.GetArg(index).GetUnsigned();
    }
}

cString MakeKey(const cString& tag, const cString& name)
{
    cString key(tag);
    key += '/';
    key += name;
    return key;
}

// The child of a path part; parts are substrings of the line.
cModule* FindChildPart(const cModule* base, const char* part, int length)
{
    // Children are looked up by a terminated string, but a path part is a slice of the line with
    // no terminator. Parts of up to 255 bytes are copied to the stack, which spares building a
    // cString for each path step; longer ones take the slower way.
    char small[256];
    if (length < int(sizeof(small)))
    {
        std::memcpy(small, part, size_t(length));
        small[length] = '\0';
        return static_cast<cModule*>(base->GetChildren().Find(small));
    }
    cString name;
    name.SetLength(length);
    std::memcpy(name.GetBuffer(), part, size_t(length));
    return base->FindChild(name);
}

cString PartText(const char* part, int length)
{
    cString text;
    if (length > 0)
    {
        text.SetLength(length);
        std::memcpy(text.GetBuffer(), part, size_t(length));
    }
    return text;
}

void Output(const cString& text)
{
    Log(text, 0, kNoText, kNoText);
}

// Builds the name followed by either the text or every value, each after a space, so a property
// with three values gives one line of four words.
cString PropertyLine(const cString& shownName, const cProperty& property)
{
    cString line(shownName);
    if (property.IsString())
    {
        line += ' ';
        line += property.GetText();
        return line;
    }
    for (int index = 0; index < property.GetCount(); ++index)
    {
        line += ' ';
        line += cString::FromFloat(property.GetValue(index), 0, 10);
    }
    return line;
}
}  // namespace

cInterpreter::cChar::cChar(const cString& code, int glyphIndex) : glyph(glyphIndex)
{
    name.Assign(code);
}

cInterpreter::cChar::~cChar() = default;

// The tag must be set before AddCommands, since AddCommand files "char" under the module's tag,
// here as "INTERPRETER/char". The system commands do not depend on it, as they go under
// kSystemTag.
cInterpreter::cInterpreter() : serial(nextSerial.fetch_add(1))
{
    SetTag("INTERPRETER");
    SetName("Interpreter");
    instance = this;
    for (const cPrototype& entry : kSystemCommands)
    {
        AddSystemCommand(entry.id, entry.text);
    }
    AddCommands(this, kInterpreterCommands);
    Log("Initialized.", 0);
}

cInterpreter::~cInterpreter()
{
    // A newer interpreter may have taken over the instance pointer in its constructor, and must
    // keep it.
    if (instance == this)
    {
        instance = nullptr;
    }
    // Modules that outlive the interpreter (the file system, the application)
    // must not find freed groups in their lists when they go.
    for (cSearchable* entry : groupRegistry)
    {
        auto* group = static_cast<cGroup*>(entry);
        for (cModule* member : group->GetMembers())
        {
            member->groups.Remove(group);
        }
        group->ClearMembers();
    }
    constants.DeleteAll();
    commands.DeleteAll();
    groupRegistry.DeleteAll();
    texts.DeleteAll();
    chars.DeleteAll();
    missingTexts.DeleteAll();
    for (cThreadState* state : threadStates)
    {
        delete state;
    }
    threadStates.Free();
    // Only the calling thread's cache can be reached from here. The entries of other threads stay,
    // but they carry this serial, which no later interpreter gets, so they miss there.
    if (threadStateCache.serial == serial)
    {
        threadStateCache = {0, nullptr};
    }
}

// Registration

bool cInterpreter::AddPrototype(cCommand* command)
{
    ReadAllValues(*command);
    std::lock_guard<std::mutex> guard(registryLock);
    // The search and the insertion share one lock, so two threads adding the same name cannot both
    // succeed. On false the caller still owns the command and must delete it; on true the list
    // owns it.
    if (FindKeyed(commands, command->GetTag(), command->GetName()) != nullptr)
    {
        return false;
    }
    commands.AddNamed(command, MakeKey(command->GetTag(), command->GetName()));
    // Makes every cached lookup stale, including the remembered failures: without it, a name tried
    // before it was registered would stay unknown to that thread.
    generation.fetch_add(1, std::memory_order_release);
    return true;
}

// The prototype text is itself parsed as a command line: its first word is the name and the rest
// are the default arguments, as in "char 0020 32". Without a module the command goes under the
// interpreter's own tag. A duplicate is logged and dropped, and the first registration stays.
void cInterpreter::AddCommand(const cModule* module, int id, const cString& prototype)
{
    auto* command = QNEW cCommand();
    command->Parse(prototype, module != nullptr ? module->GetTag() : GetTag(), id, false);
    if (!AddPrototype(command))
    {
        delete command;
        Log("Cannot add Command '" + prototype + "'. Name already exists.", 3);
    }
}

void cInterpreter::AddCommands(const cModule* module, std::span<const cPrototype> table)
{
    for (const cPrototype& entry : table)
    {
        AddCommand(module, entry.id, entry.text);
    }
}

// Files the command under kSystemTag, which FindPrototype tries after the module's own tag. It can
// therefore be called in every module that has no command of the same name.
void cInterpreter::AddSystemCommand(int id, const cString& prototype)
{
    auto* command = QNEW cCommand();
    command->Parse(prototype, kSystemTag, id, true);
    if (!AddPrototype(command))
    {
        delete command;
        Log("Cannot add System Command '" + prototype + "'. Name already exists.", 3);
    }
}

// A constant is stored as a parsed command whose id is the value, so it shares the key scheme and
// the list code with commands. The value -1 is reserved in effect: GetConstant returns it for an
// unknown name, and ApplyConstants does not substitute it.
void cInterpreter::AddConstant(const cModule* module, int value, const cString& text)
{
    auto* constant = QNEW cCommand();
    constant->Parse(text, module != nullptr ? module->GetTag() : GetTag(), value, false);
    ReadAllValues(*constant);
    bool added = false;
    {
        std::lock_guard<std::mutex> guard(registryLock);
        if (FindKeyed(constants, constant->GetTag(), constant->GetName()) == nullptr)
        {
            constants.AddNamed(constant, MakeKey(constant->GetTag(), constant->GetName()));
            generation.fetch_add(1, std::memory_order_release);
            added = true;
        }
    }
    // Logged after the inner block has released registryLock, so that the log never runs under it.
    if (!added)
    {
        delete constant;
        Log("Cannot add Constant '" + text + "'. Name already exists.", 2);
    }
}

bool cInterpreter::HasCommands(const cString& tag) const
{
    std::lock_guard<std::mutex> guard(registryLock);
    cTagRange range = FindTagRange(commands, tag);
    for (int index = range.begin; index < range.end; ++index)
    {
        // A tag holding a slash could share a prefix with another tag's keys.
        if (static_cast<const cCommand*>(commands.Get(index))->GetTag().Equals(tag))
        {
            return true;
        }
    }
    return false;
}

// Lookup

const cCommand* cInterpreter::FindCommand(const cCommand& command) const
{
    std::lock_guard<std::mutex> guard(registryLock);
    return static_cast<const cCommand*>(FindKeyed(commands, command.GetTag(), command.GetName()));
}

// Returns -1 for a null module, an unknown name, and a constant whose value is -1 alike, so
// callers cannot tell these apart.
int cInterpreter::GetConstant(const cModule* module, const cString& text) const
{
    if (module == nullptr)
    {
        return -1;
    }
    std::lock_guard<std::mutex> guard(registryLock);
    auto* constant = static_cast<const cCommand*>(FindKeyed(constants, module->GetTag(), text));
    return constant != nullptr ? constant->GetId() : -1;
}

cGroup* cInterpreter::GetGroup(const cString& groupName)
{
    NameLookups::Count(eNameLookup::kGroup, groupName);
    std::lock_guard<std::mutex> guard(registryLock);
    // Finds or creates under one lock, so threads asking for the same new name get the same group,
    // and the result is never null. Nothing removes a group before the destructor, which is why
    // cGroupHandle may keep the pointer for as long as the serial matches.
    auto* group = static_cast<cGroup*>(groupRegistry.Find(groupName));
    if (group == nullptr)
    {
        group = QNEW cGroup(groupName);
        groupRegistry.Add(group);
    }
    return group;
}

int cInterpreter::GetCommandCount() const
{
    std::lock_guard<std::mutex> guard(registryLock);
    return commands.GetCount();
}

int cInterpreter::GetGroupCount() const
{
    std::lock_guard<std::mutex> guard(registryLock);
    return groupRegistry.GetCount();
}

// Threads and the current module

cInterpreter::cThreadState& cInterpreter::GetThreadState() const
{
    // The usual case takes no lock: the cache is thread-local, and a matching serial proves the
    // state belongs to this interpreter. The state is allocated on its own and listed by pointer,
    // so references to it stay valid when other threads add theirs.
    if (threadStateCache.serial == serial)
    {
        return *static_cast<cThreadState*>(threadStateCache.state);
    }
    std::lock_guard<std::mutex> guard(threadStatesLock);
    std::thread::id self = std::this_thread::get_id();
    cThreadState* state = nullptr;
    for (cThreadState* candidate : threadStates)
    {
        if (candidate->thread == self)
        {
            // Left by an ended thread whose id this one reuses: nothing of it carries over.
            state = candidate;
            state->current = nullptr;
            state->runDepth = 0;
            state->runsAbandoned = false;
            break;
        }
    }
    if (state == nullptr)
    {
        state = QNEW cThreadState();
        state->thread = self;
        threadStates.Add(state);
    }
    threadStateCache = {serial, state};
    return *state;
}

cModule* cInterpreter::GetCurrentModule() const
{
    return GetThreadState().current;
}

void cInterpreter::SetCurrentModule(cModule* module)
{
    GetThreadState().current = module;
}

cString cInterpreter::GetCurrentModuleName() const
{
    cModule* current = GetCurrentModule();
    return current != nullptr ? current->GetName() : cString();
}

cString cInterpreter::GetCurrentModuleTag() const
{
    cModule* current = GetCurrentModule();
    return current != nullptr ? current->GetTag() : cString();
}

// Tries the explicit root, then the application, then the interpreter itself, so the result is
// never null. The command methods rely on this when they fall back to it and use the module
// without a check.
cModule* cInterpreter::GetRootModule() const
{
    if (explicitRoot != nullptr)
    {
        return explicitRoot;
    }
    if (cQorrin* application = cQorrin::Get())
    {
        return application;
    }
    return const_cast<cInterpreter*>(this);
}

void cInterpreter::SetRootModule(cModule* module)
{
    explicitRoot = module;
}

int cInterpreter::GetRunDepth() const
{
    return GetThreadState().runDepth;
}

// Must be called before a module's memory goes, from whichever thread destroys it, as the module
// may be current or remembered in the state of another thread. The pointers are set to null and
// not removed, which keeps each Remember matched with its Restore; a null current later falls back
// to the root.
void cInterpreter::ForgetModule(const cModule* module)
{
    if (explicitRoot == module)
    {
        explicitRoot = nullptr;
    }
    std::lock_guard<std::mutex> guard(threadStatesLock);
    for (cThreadState* state : threadStates)
    {
        if (state->current == module)
        {
            state->current = nullptr;
        }
        for (cModule*& remembered : state->remembered)
        {
            if (remembered == module)
            {
                remembered = nullptr;
            }
        }
    }
}

// Execution

bool cInterpreter::Execute(cModule* context, const cString& line)
{
    return Execute(context, line.GetText(), line.GetStoredLength());
}

// The return value is true only when the line was a terminate command, telling RunLines to stop
// its script. A path that leads nowhere is logged and gives false, so the script goes on with its
// next line.
bool cInterpreter::Execute(cModule* context, const char* line, int length)
{
    if (line == nullptr || length <= 0)
    {
        // memchr below needs a valid pointer even for zero bytes, so a null line becomes an empty
        // one.
        line = "";
        length = 0;
    }
    // A line is a C string: a NUL byte ends it.
    const void* nul = std::memchr(line, '\0', size_t(length));
    if (nul != nullptr)
    {
        length = int(static_cast<const char*>(nul) - line);
    }
    cThreadState& state = GetThreadState();

    // Module path: the parts of the first word before its last "/" or "\".
    int position = 0;
    while (position < length && (line[position] == ' ' || line[position] == '\t'))
    {
        position++;
    }
    int wordEnd = position;
    while (wordEnd < length && line[wordEnd] != ' ' && line[wordEnd] != '\t')
    {
        wordEnd++;
    }
    cModule* target = nullptr;
    int commandStart = 0;
    int partStart = position;
    for (int index = position; index < wordEnd; ++index)
    {
        if (line[index] != '/' && line[index] != '\\')
        {
            continue;
        }
        const char* part = line + partStart;
        int partLength = index - partStart;
        partStart = index + 1;
        commandStart = index + 1;
        if (partLength == 0)
        {
            continue;
        }
        if (partLength == 1 && part[0] == '*')
        {
            target = GetRootModule();
            continue;
        }
        // The first part starts from the given context, else from the thread's current module,
        // else from the root. Later parts start from the target reached so far.
        cModule* base = target != nullptr ? target
                        : context != nullptr ? context
                        : state.current != nullptr ? state.current
                                                   : GetRootModule();
        if (partLength == 2 && part[0] == '.' && part[1] == '.')
        {
            target = base->GetParent();
            if (target == nullptr)
            {
                Log("Parent module not found.", 2);
                return false;
            }
            continue;
        }
        target = FindChildPart(base, part, partLength);
        if (target == nullptr)
        {
            Log("Submodule '" + PartText(part, partLength) + "' not found.", 2);
            return false;
        }
    }

    if (target != nullptr)
    {
        context = target;
    }
    // With a context or a path, the module is current for this one line only: an "enter" inside it
    // is undone by Restore. Without either, the thread's current module is used directly, so
    // "enter" and "exit" carry over to the following lines.
    if (context != nullptr)
    {
        state.Remember(context);
    }
    else if (state.current == nullptr)
    {
        // Stored, not just used, so that GetCurrentModule called from inside the command returns
        // the root and not null.
        state.current = GetRootModule();
    }
    bool terminate = RunCommandLine(state, line + commandStart, length - commandStart);
    if (context != nullptr)
    {
        state.Restore();
    }
    return terminate;
}

bool cInterpreter::RunCommandLine(cThreadState& state, const char* line, int length)
{
    cModule* current = state.current != nullptr ? state.current : GetRootModule();
    if (state.executeDepth == state.commands.GetCount())
    {
        state.commands.Add(QNEW cCommand());
    }
    // The list holds pointers, so this reference survives when a nested Execute adds another
    // command to it.
    cCommand& command = *state.commands.Get(state.executeDepth);
    // Brings the depth back on each of the returns below. A missed decrease would leave the
    // following lines parsing into ever deeper commands.
    struct cDepthScope
    {
        int& depth;
        explicit cDepthScope(int& counter) : depth(counter) { depth++; }
        ~cDepthScope() { depth--; }
    } depthScope(state.executeDepth);

    command.Parse(line, length, current->GetTag(), 0, false);
    if (command.IsEmpty())
    {
        return false;
    }
    // The order matters: defaults are applied from the prototype first, then constants are looked
    // up, so an argument that came from a default can be replaced by a constant as well.
    const cCommand* prototype = FindPrototype(state, current->GetTag(), command.GetName());
    if (prototype != nullptr)
    {
        // Prototypes are never changed once registered: read without the lock.
        command.ApplyDefaults(*prototype);
        ApplyConstants(state, current->GetTag(), command);
    }
    if (prototype == nullptr)
    {
        Log("Command '" + command.GetName() + "' is not available in module '" + current->GetName() + "' [" +
                current->GetTag() + "].",
            2);
        return false;
    }
    if (command.IsSystem())
    {
        return ExecuteSystemCommand(state, command);
    }
    // The command may destroy the module it runs on, so current is not touched after this call.
    current->ExecuteCommand(command);
    return false;
}

const cCommand* cInterpreter::FindPrototype(cThreadState& state, const cString& tag, const cString& name) const
{
    bool cacheable = cThreadState::cKeyText::Fits(tag) && cThreadState::cKeyText::Fits(name);
    cThreadState::cCommandLookup* slot = nullptr;
    if (cacheable)
    {
        // The hash only picks one of the 64 slots; the full tag and name are then compared, so two
        // names that share a slot replace each other but are never confused. The acquire load
        // pairs with the release in the registration methods.
        uint32_t hash = HashKey(tag, name);
        slot = &state.commandLookups[hash % cThreadState::kCommandSlots];
        if (slot->generation == generation.load(std::memory_order_acquire) && slot->tag.Holds(tag) &&
            slot->name.Holds(name))
        {
            return slot->prototype;
        }
    }
    std::lock_guard<std::mutex> guard(registryLock);
    auto* prototype = static_cast<const cCommand*>(FindKeyed(commands, tag, name));
    if (prototype == nullptr)
    {
        // The module's own tag has been tried first, so a module can register a command with a
        // system command's name and take its place there.
        prototype = static_cast<const cCommand*>(FindKeyed(commands, kSystemTag, name));
    }
    if (slot != nullptr)
    {
        // Under the lock the generation cannot move.
        slot->generation = generation.load(std::memory_order_relaxed);
        slot->tag.Store(tag);
        slot->name.Store(name);
        slot->prototype = prototype;
    }
    return prototype;
}

void cInterpreter::ApplyConstants(cThreadState& state, const cString& tag, cCommand& command) const
{
    cThreadState::cConstantLookup* slot = nullptr;
    if (cThreadState::cKeyText::Fits(tag))
    {
        // Only the tag is hashed, since one slot holds all the constants of a tag. From here there
        // are three ways on: a tag without constants returns at once, one with up to eight is
        // matched from the slot without the lock, and a larger one, or a tag too long to cache, is
        // looked up per argument under the lock.
        slot = &state.constantLookups[HashKey(tag, kNoText) % cThreadState::kConstantSlots];
        if (slot->generation != generation.load(std::memory_order_acquire) || !slot->tag.Holds(tag))
        {
            // The tag's keys sit together; their names are copied out once per generation.
            std::lock_guard<std::mutex> guard(registryLock);
            cTagRange range = FindTagRange(constants, tag);
            int count = range.end - range.begin;
            slot->generation = generation.load(std::memory_order_relaxed);
            slot->tag.Store(tag);
            slot->count = count;
            // With nine or more constants nothing is copied, but the count is still stored, so
            // later calls know to go to the locked search without repeating the range walk here.
            for (int index = 0; count <= cThreadState::kConstantsPerTag && index < count; ++index)
            {
                auto* constant = static_cast<const cCommand*>(constants.Get(range.begin + index));
                const cString& key = constant->GetKey();
                // Leaves out the tag and the slash: for tag "DOOR" and key "DOOR/OPEN" it is 5,
                // which leaves "OPEN" with length 4.
                int skip = tag.GetStoredLength() + 1;
                slot->names[index] = {key.GetText() + skip, key.GetStoredLength() - skip, constant->GetId()};
            }
        }
        if (slot->count == 0)
        {
            return;  // most tags have no constants
        }
    }
    if (slot != nullptr && slot->count <= cThreadState::kConstantsPerTag)
    {
        for (int index = 0; index < command.GetArgCount(); ++index)
        {
            cCommandArg* argument = command.GetMutableArg(index);
            const cString& text = argument->GetText();
            for (int entry = 0; entry < slot->count; ++entry)
            {
                const cThreadState::cConstantName& constant = slot->names[entry];
                if (constant.length == text.GetStoredLength() &&
                    std::memcmp(constant.text, text.GetText(), size_t(constant.length)) == 0)
                {
                    // The value -1 leaves the argument as typed, the same as in the locked search
                    // below. The inner loop ends either way, since a key occurs only once in the
                    // list.
                    if (constant.value != -1)
                    {
                        argument->SetConstantValue(constant.value);
                    }
                    break;
                }
            }
        }
        return;
    }
    // Held over the whole loop, as the range and each FindKeyed read the shared list. An empty
    // range ends the loop before any argument is looked at.
    std::lock_guard<std::mutex> guard(registryLock);
    cTagRange range = FindTagRange(constants, tag);
    for (int index = 0; range.begin < range.end && index < command.GetArgCount(); ++index)
    {
        cCommandArg* argument = command.GetMutableArg(index);
        auto* constant = static_cast<const cCommand*>(FindKeyed(constants, tag, argument->GetText()));
        if (constant != nullptr && constant->GetId() != -1)
        {
            argument->SetConstantValue(constant->GetId());
        }
    }
}

bool cInterpreter::ExecuteSystemCommand(cThreadState& state, cCommand& command)
{
    cModule* current = state.current != nullptr ? state.current : GetRootModule();
    switch (command.GetId())
    {
    case kEnter:
        Enter(state, command.GetArg(0).GetText());
        break;
    case kExit:
        Exit(state);
        break;
    case kTerminate:
        // Stops only the script that holds the line. If it was started by a run command, that
        // command itself returns false, so the calling script continues after it.
        return true;
    case kEcho:
        Output(command.GetArg(0).GetText());
        break;
    case kRun:
        RunNested(state, command.GetArg(0).GetText(), false);
        break;
    case kListCommands:
        ListCommands(current, command.GetArg(0));
        break;
    case kListModules:
        ListModules(current);
        break;
    case kRoot:
        // Changes the module for the lines that follow, unless this line was given a context or a
        // path, in which case Restore undoes it.
        state.current = GetRootModule();
        break;
    case kRunIfExists:
        RunNested(state, command.GetArg(0).GetText(), true);
        break;
    case kListProperties:
        ListProperties(current);
        break;
    case kSetProperty:
        SetPropertyFromLine(current, command);
        break;
    case kPrintProperty:
        PrintProperty(current, command.GetArg(0).GetText());
        break;
    default:
        break;
    }
    return false;
}

// Goes down one level only, and leaves the current module as it was when the child is missing.
void cInterpreter::Enter(cThreadState& state, const cString& childName)
{
    cModule* current = state.current != nullptr ? state.current : GetRootModule();
    cModule* child = current->FindChild(childName);
    if (child == nullptr)
    {
        Log("Submodule '" + childName + "' not found.", 2);
        return;
    }
    state.current = child;
}

void cInterpreter::Exit(cThreadState& state)
{
    cModule* current = state.current != nullptr ? state.current : GetRootModule();
    if (current->GetParent() == nullptr)
    {
        Log("Cannot exit from root.", 2);
        return;
    }
    state.current = current->GetParent();
}

void cInterpreter::RunNested(cThreadState& state, const cString& scriptName, bool onlyIfExists)
{
    if (onlyIfExists)
    {
        // A missing file, or no file system, ends the command silently and before the depth is
        // counted, whereas a plain run logs that the script was not found.
        if (cFileSystem::Get() == nullptr || !cFileSystem::Exists(scriptName + ".qsc"))
        {
            return;
        }
    }
    // The depth counts nested run commands on this thread and is lowered again on both ways out.
    // Scripts started straight through RunScript or RunText do not count.
    state.runDepth++;
    if (state.runDepth > kMaxRunDepth)
    {
        Log("Cannot run '" + scriptName + "'. Maximum file depth exceeded.", 3);
        state.runDepth--;
        // Mended: only the ninth run was refused, so a file running itself twice ran 2^8 times
        // and ten times for hours; every run in progress now ends with it.
        state.runsAbandoned = true;
        return;
    }
    // No context is passed, so the script starts in the thread's current module, and any enter or
    // exit in it is still in force when it returns.
    RunScript(scriptName, nullptr);
    state.runDepth--;
    // The flag must last until the outermost run has unwound, so that each RunLines in between
    // sees it and stops. Clearing it earlier would let an outer script start its next run.
    if (state.runDepth == 0)
    {
        state.runsAbandoned = false;
    }
}

void cInterpreter::RunScript(const cString& scriptName, cModule* context)
{
    cString fileName = scriptName + ".qsc";
    cFileSystem* fileSystem = cFileSystem::Get();
    cFS_File* file = fileSystem != nullptr ? fileSystem->Open(fileName) : nullptr;
    cThreadState& state = GetThreadState();
    if (context != nullptr)
    {
        state.Remember(context);
    }
    // Open can give a file object for which Exists is false, so both are checked, and such a file
    // still has to be closed below.
    if (file != nullptr && file->Exists())
    {
        const char* data = file->GetData();
        // The lines are executed in place from the file's own data, so the file must stay open
        // until RunLines returns.
        RunLines(data, data != nullptr ? file->GetSize() : 0);
    }
    else
    {
        LogScriptNotFound(scriptName);
    }
    if (context != nullptr)
    {
        state.Restore();
    }
    if (file != nullptr)
    {
        fileSystem->Close(file);
    }
}

void cInterpreter::RunText(const cString& text, cModule* context)
{
    cThreadState& state = GetThreadState();
    if (context != nullptr)
    {
        state.Remember(context);
    }
    RunLines(text.GetText(), text.GetStoredLength());
    if (context != nullptr)
    {
        state.Restore();
    }
}

void cInterpreter::LogScriptNotFound(const cString& scriptName)
{
    Log("File '" + scriptName + ".qsc' not found.", 2);
}

// For "a\rb\r\nc" the CR at 1 is not followed by LF, so the search goes on and the first line is
// the three bytes "a\rb". The next line starts at 5, past the pair, and runs to the end of the
// data. Empty lines are passed to Execute too, where they parse to an empty command and do
// nothing.
void cInterpreter::RunLines(const char* data, int size)
{
    // Only CR LF ends a line; a lone CR or LF belongs to the line.
    int lineStart = 0;
    while (lineStart < size)
    {
        int lineEnd = lineStart;
        while (true)
        {
            const void* found = std::memchr(data + lineEnd, '\r', size_t(size - lineEnd));
            if (found == nullptr)
            {
                lineEnd = size;
                break;
            }
            lineEnd = int(static_cast<const char*>(found) - data);
            if (lineEnd + 1 < size && data[lineEnd + 1] == '\n')
            {
                break;
            }
            lineEnd++;
        }
        if (Execute(nullptr, data + lineStart, lineEnd - lineStart))
        {
            break;
        }
        // Checked after each line, as the line just executed may have been the run that was
        // refused somewhere below.
        const cThreadState& state = GetThreadState();
        if (state.runsAbandoned && state.runDepth > 0)
        {
            break;
        }
        lineStart = lineEnd + 2;
    }
}

// Listing and property commands

void cInterpreter::ListCommands(const cModule* current, const cCommandArg& which)
{
    // Collected under the lock, logged after it: the log must not run inside the registry lock.
    cArray<const cCommand*> listed;
    // The argument is "all", a tag, or "0" for the current module; "0" is also the default in the
    // prototype, so a bare "lc" lists the module's own commands. Full keys are shown only for
    // "all", where names alone would not tell the tags apart.
    const cString& argument = which.GetText();
    bool all = argument.Equals("all");
    bool own = argument.Equals("0");
    const cString& tag = own ? current->GetTag() : argument;
    {
        std::lock_guard<std::mutex> guard(registryLock);
        for (cSearchable* entry : commands)
        {
            auto* command = static_cast<const cCommand*>(entry);
            if (all || command->GetTag().Equals(tag))
            {
                // The pointer can be used after the lock is released, because registered commands
                // are not deleted before the interpreter is.
                listed.Add(command);
            }
        }
    }
    if (all)
    {
        Output("All commands:");
    }
    else if (own)
    {
        Output("Commands of current module:");
    }
    else
    {
        Output("Commands of '" + argument + "':");
    }
    for (const cCommand* command : listed)
    {
        Output(" " + (all ? command->GetKey() : command->GetName()));
    }
}

void cInterpreter::ListModules(const cModule* current)
{
    Output("Submodules of current module:");
    for (cSearchable* entry : current->GetChildren())
    {
        auto* child = static_cast<const cModule*>(entry);
        Output(" " + child->GetName() + "[" + child->GetTag() + "]");
    }
}

void cInterpreter::ListProperties(cModule* current)
{
    Output("Properties of current module:");
    for (cSearchable* entry : current->GetProperties())
    {
        auto* property = static_cast<cProperty*>(entry);
        // Properties with a negative id are printed as they are stored; the others are first
        // passed to the module's UpdateProperty.
        if (property->GetId() >= 0)
        {
            current->UpdateProperty(*property);
        }
        Output(PropertyLine(property->GetName(), *property));
    }
}

void cInterpreter::PrintProperty(cModule* current, const cString& propertyName)
{
    cProperty* property = current->FindProperty(propertyName);
    // An unknown name prints nothing and logs nothing here.
    if (property == nullptr)
    {
        return;
    }
    if (property->GetId() >= 0)
    {
        current->UpdateProperty(*property);
    }
    Output(PropertyLine(propertyName, *property));
}

void cInterpreter::SetPropertyFromLine(cModule* current, const cCommand& command)
{
    // For "sp pos 1 2 3" argument 0 is the name and arguments 1 to 3 go to the value indices 0 to
    // 2. A string property takes only the first text after the name and ignores the rest.
    const cString& propertyName = command.GetArg(0).GetText();
    cProperty* property = current->FindProperty(propertyName);
    if (property != nullptr && property->IsString())
    {
        current->SetStringProperty(propertyName, command.GetArg(1).GetText());
        return;
    }
    for (int index = 1; index < command.GetArgCount(); ++index)
    {
        // The first value goes to the property just found; later ones look it up
        // again, since committing a value may change the module's properties.
        const float value = current->ReadPropertyNumber(propertyName, index - 1, command.GetArg(index));
        if (index == 1 && property != nullptr)
        {
            current->SetProperty(*property, value, 0);
        }
        else
        {
            current->SetProperty(propertyName, value, index - 1);
        }
    }
}

// Language and characters

void cInterpreter::ExecuteCommand(const cCommand& command)
{
    if (command.GetId() != kChar)
    {
        return;
    }
    // The code is kept as text and serves as the entry's name, which GetGlyph searches for. "char
    // 0041 12" makes GetGlyph(65) return 12, because 65 is formatted as "0041". Codes should
    // therefore be written as GetGlyph formats them: uppercase hex with at least four digits.
    auto* entry = QNEW cChar(command.GetArg(0).GetText(), TruncateToInt(command.GetArg(1).GetFloat()));
    std::lock_guard<std::mutex> guard(registryLock);
    chars.Add(entry);
}

void cInterpreter::LoadLanguage()
{
    char number[16];
    std::snprintf(number, sizeof(number), "%1d", kLanguageNumber);
    cString base = cString("Scripts/lang") + number;
    cString fileName = base + ".qln";
    cFileSystem* fileSystem = cFileSystem::Get();
    cFS_File* file = fileSystem != nullptr ? fileSystem->Open(fileName) : nullptr;
    {
        // The lock must be released before the script runs, since each char command takes
        // registryLock again in ExecuteCommand and a std::mutex cannot be locked twice by one
        // thread. The missing names are cleared too, so that an id absent before is searched for
        // and reported afresh.
        std::lock_guard<std::mutex> guard(registryLock);
        texts.DeleteAll();
        chars.DeleteAll();
        missingTexts.DeleteAll();
    }
    textSerial.fetch_add(1, std::memory_order_release);
    // The interpreter is passed as the context so that "char" is found under its tag. The old
    // entries are already gone by then, so a missing script leaves no characters.
    RunScript(base + "_chars", this);
    if (file != nullptr && file->Exists())
    {
        ParseLanguageFile(file->GetData(), file->GetData() != nullptr ? file->GetSize() : 0);
    }
    else
    {
        Log("File '" + fileName + "' not found.", 2);
    }
    if (file != nullptr)
    {
        fileSystem->Close(file);
    }
}

// "ID1\0Hello\0\0ID2\0Bye" gives the pairs ID1 with Hello and ID2 with Bye. As runs of NULs are
// skipped, an empty text cannot be written: the next id would be taken as the text, and all later
// pairs would shift. An id left over at the end is dropped.
void cInterpreter::ParseLanguageFile(const char* data, int size)
{
    // NUL-separated strings, runs of NULs skipped, ids and texts alternating; the
    // last string may end at the end of the data without its NUL.
    const char* pendingId = nullptr;
    int pendingLength = 0;
    int position = 0;
    while (position < size)
    {
        if (data[position] == '\0')
        {
            position++;
            continue;
        }
        const void* nul = std::memchr(data + position, '\0', size_t(size - position));
        int end = nul != nullptr ? int(static_cast<const char*>(nul) - data) : size;
        if (pendingId == nullptr)
        {
            pendingId = data + position;
            pendingLength = end - position;
        }
        else
        {
            // Both strings are copied out of the data, so the entry outlives the file that
            // LoadLanguage closes afterwards.
            auto* entry = QNEW cTextData(PartText(pendingId, pendingLength), PartText(data + position, end - position));
            {
                std::lock_guard<std::mutex> guard(registryLock);
                texts.Add(entry);
            }
            textSerial.fetch_add(1, std::memory_order_release);
            pendingId = nullptr;
        }
        position = end;
    }
}

// Returns an empty string when there is no interpreter, the id is empty, or the text is unknown.
// The first miss of an id is logged and remembered, and later misses are silent. Once
// kMaxMissingTexts ids are held, further unknown ones are not remembered and are logged on every
// call.
cString cInterpreter::GetText(const cString& textId)
{
    cInterpreter* self = instance;
    if (self == nullptr || textId.IsEmpty())
    {
        return cString();
    }
    NameLookups::Count(eNameLookup::kText, textId);
    {
        std::lock_guard<std::mutex> guard(self->registryLock);
        if (auto* entry = static_cast<const cTextData*>(self->texts.Find(textId)))
        {
            return entry->GetText();
        }
        if (self->missingTexts.Find(textId) != nullptr)
        {
            return cString();
        }
        if (self->missingTexts.GetCount() < kMaxMissingTexts)
        {
            auto* missing = QNEW cSearchable();
            missing->SetName(textId);
            self->missingTexts.Add(missing);
        }
    }
    self->Log("TextID '" + textId + "' not found", 0);
    return cString();
}

// Gives 0 both without an interpreter and for a code that has no entry. Codes above FFFF simply
// format to more digits, so 0x1F600 is searched for as "1F600"; the buffer has room for all eight
// digits of a 32-bit value.
int cInterpreter::GetGlyph(int code)
{
    cInterpreter* self = instance;
    if (self == nullptr)
    {
        return 0;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%04X", static_cast<unsigned int>(code));
    std::lock_guard<std::mutex> guard(self->registryLock);
    auto* entry = static_cast<const cChar*>(self->chars.Find(text));
    return entry != nullptr ? entry->GetGlyph() : 0;
}

int cInterpreter::GetTextCount() const
{
    std::lock_guard<std::mutex> guard(registryLock);
    return texts.GetCount();
}

int cInterpreter::GetCharCount() const
{
    std::lock_guard<std::mutex> guard(registryLock);
    return chars.GetCount();
}
