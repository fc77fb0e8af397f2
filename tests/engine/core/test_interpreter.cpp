/*
 * Drives one script interpreter over a small module tree and compares what it logs, which module
 * is current afterwards and what the modules received. The fixture builds Root with Interpreter
 * and Renderer below it, then Layer, then Sprite, the one fixture module with commands registered
 * for its tag. A line goes in through Run, Execute or a script in the work folder; it walks its
 * path, looks its command up under the target's tag and then among the system commands, and ends
 * in ExecuteCommand or in the log. The tests share the log capture, so they clear it before the
 * lines they compare. An interpreter must exist before a script module is built, because the
 * constructor registers its commands there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"
#include "engine/core/cQorrin.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

namespace
{
// What a module command received.
struct cReceived
{
    // Strings are copied out of the command, so an entry stays readable after the line has ended.
    // The three vectors run in parallel: index i in each is the same argument read as text, as an
    // integer and as a float.
    std::string name;
    int id;
    std::vector<std::string> texts;
    std::vector<int> ints;
    std::vector<float> floats;
};

// A module with commands of its own (one shadowing "echo") and a few properties.
class cScriptModule : public cModule
{
public:
    enum
    {
        kPoke = 1,
        kEcho = 2,
        kDie = 3,
        kDelete = 4,
    };

    // The tag has to be set first, since commands are registered and looked up by tag. The
    // HasCommands test lets many modules share one tag: the first registers the four commands,
    // later ones find them there and still receive their own calls. Registering again would log a
    // "Name already exists" warning for each. Words after a command's name are its default
    // arguments, so a bare "poke" arrives as "null" and "0".
    cScriptModule(const char* moduleName, const char* moduleTag = "SCRIPTED")
    {
        SetTag(cString(moduleTag));
        SetName(moduleName);
        cInterpreter* interpreter = cInterpreter::Get();
        if (!interpreter->HasCommands(GetTag()))
        {
            interpreter->AddCommand(this, kPoke, "poke null 0");
            interpreter->AddCommand(this, kEcho, "echo null");
            interpreter->AddCommand(this, kDie, "die");
            interpreter->AddCommand(this, kDelete, "delete");
        }
        RegisterProperty("Position", 1, 0.0f, 0);
        RegisterProperty("Speed", 2, 5.0f, 0);
        RegisterStringProperty("Title", 3, "none", 0);
    }

    // Records the call before acting on it, because "die" destroys the module and its received
    // list with it. After that delete no member may be touched, which is why the other case hangs
    // on an else.
    void ExecuteCommand(const cCommand& command) override
    {
        cReceived entry{command.GetName().GetText(), command.GetId(), {}, {}, {}};
        for (int index = 0; index < command.GetArgCount(); ++index)
        {
            entry.texts.push_back(command.GetArg(index).GetText().GetText());
            entry.ints.push_back(command.GetArg(index).GetInt());
            entry.floats.push_back(command.GetArg(index).GetFloat());
        }
        received.push_back(entry);
        if (command.GetId() == kDie)
        {
            delete this;
        }
        else if (command.GetId() == kDelete && victim != nullptr)
        {
            delete victim;
            // Cleared so that a second "delete" finds nothing to destroy.
            victim = nullptr;
        }
    }

    // Properties registered here use ids 1 to 3 and need no refresh, so they keep what was last
    // set. Id 0 is left to the base class.
    void UpdateProperty(cProperty& property) override
    {
        if (property.GetId() == 0)
        {
            cModule::UpdateProperty(property);
        }
    }
    // Id 0 must reach the base class and is not counted: "sp Name Twin" relies on it to rename the
    // module and keep the name unique among its siblings. Commits of the other ids only raise the
    // counter.
    void CommitProperty(cProperty& property) override
    {
        if (property.GetId() == 0)
        {
            cModule::CommitProperty(property);
            return;
        }
        commits++;
    }

    std::vector<cReceived> received;
    int commits = 0;
    // The module that "delete" destroys. It must be a heap object, and once the command has run
    // nobody else may delete it.
    cModule* victim = nullptr;
};

// The root of the tests' tree: no commands of its own.
class cRootModule : public cModule
{
public:
    cRootModule() { SetTag("ROOT"); }
};

class cInterpreterTest : public cWorkFolderTest
{
protected:
    cInterpreterTest()
    {
        MakeFolder("Data/Scripts");
        root.SetName("Root");
        interpreter->SetRootModule(&root);
        interpreter->AddToParent(&root);
        renderer.Attach(&root, "Renderer");
        layer.Attach(&renderer, "Layer");
        sprite.Attach(&layer, "Sprite");
        log.Clear();
    }
    // The body runs before the members are destroyed, so the interpreter goes while root, its
    // parent, still exists, and the modules are destroyed after it. Both pointers are deleted
    // here, so a test that replaces the interpreter must leave a live one in its place.
    ~cInterpreterTest() override
    {
        delete interpreter;
        delete fileSystem;
    }

    // Passes no context module, so the line works on the thread's current module and its moves
    // last. The result is true for a bare "terminate"; lines that fail with a warning still give
    // false.
    bool Run(const std::string& line) { return interpreter->Execute(nullptr, line.c_str()); }
    // Adds the folder and the ".qsc" ending that the run commands leave out: Script("self", ...)
    // writes Data/self.qsc, which "run self" then opens.
    static void Script(const std::string& name, const std::string& text) { WriteTextFile("Data/" + name + ".qsc", text); }

    cLogCapture log;
    // The order of these members matters: sprite's constructor asks for the current interpreter,
    // so the interpreter must be initialised above it.
    cFileSystem* fileSystem = QNEW cFileSystem();
    cInterpreter* interpreter = QNEW cInterpreter();
    cRootModule root;
    cModule renderer;
    cModule layer;
    cScriptModule sprite{"Sprite"};
};

TEST_F(cInterpreterTest, PathsAddressModulesForOneLine)
{
    struct Case
    {
        const char* line;
        cModule* start;
        std::vector<std::string> shown;
        cModule* after;
    };
    const std::vector<std::string> rendererChildren = {"Submodules of current module:", " Layer[UNKNOWN]"};
    // Children are listed in the order they were attached, the interpreter first.
    const std::vector<std::string> rootChildren = {"Submodules of current module:", " Interpreter[INTERPRETER]",
                                                   " Renderer[UNKNOWN]"};
    const Case cases[] = {
        {"Renderer/lm", &root, rendererChildren, &root},
        {"/Renderer/lm", &root, rendererChildren, &root},
        {"//Renderer//lm", &root, rendererChildren, &root},
        {"  \tRenderer/lm", &root, rendererChildren, &root},
        {"Renderer\\Layer/lm", &root, {"Submodules of current module:", " Sprite[SCRIPTED]"}, &root},
        {"*/Renderer/lm", &sprite, rendererChildren, &sprite},
        {"../lm", &renderer, rootChildren, &renderer},
        {"../../lm", &sprite, rendererChildren, &sprite},
        {"../lp", &root, {"Interpreter[INTERPRETER]: Warning: Parent module not found."}, &root},
        {"Nothing/lm", &root, {"Interpreter[INTERPRETER]: Warning: Submodule 'Nothing' not found."}, &root},
        {"Renderer/Nope/lm", &root, {"Interpreter[INTERPRETER]: Warning: Submodule 'Nope' not found."}, &root},
        {"Renderer/enter Layer", &root, {}, &root},  // a path's moves end with its line
        {"Renderer/", &root, {}, &root},
        {"enter Renderer", &root, {}, &renderer},
        {"> Layer", &renderer, {}, &layer},
        {"exit", &layer, {}, &renderer},
        {"<", &renderer, {}, &root},
        {"exit", &root, {"Interpreter[INTERPRETER]: Warning: Cannot exit from root."}, &root},
        {"enter Missing", &root, {"Interpreter[INTERPRETER]: Warning: Submodule 'Missing' not found."}, &root},
        {"root", &sprite, {}, &root},
        {"*/Renderer/root", &sprite, {}, &sprite},
        {"Renderer/root", &sprite, {"Interpreter[INTERPRETER]: Warning: Submodule 'Renderer' not found."}, &sprite},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        interpreter->SetCurrentModule(c.start);
        log.Clear();
        // False even for the rows that warn: a failed line does not ask its caller to stop.
        EXPECT_FALSE(Run(c.line));
        EXPECT_EQ(log.Shown(), c.shown);
        EXPECT_EQ(interpreter->GetCurrentModule(), c.after);
    }
    // Interpreter properties from anywhere.
    interpreter->SetCurrentModule(&sprite);
    log.Clear();
    Run("*/Interpreter/lp");
    // The bare name "Interpreter" is the only property listed, and it is reached from Sprite,
    // three levels below the root, because "*" ignores the current module.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Properties of current module:", "Name Interpreter"}));
}

// A module given to Execute, or one whose own Execute is called, stands in as current while the
// line runs; the thread's earlier current module is put back afterwards. Here "poke 1" reaches
// sprite although layer is current before and after.
TEST_F(cInterpreterTest, ContextModuleIsCurrentForItsLineOnly)
{
    interpreter->SetCurrentModule(&layer);
    EXPECT_FALSE(interpreter->Execute(&renderer, "enter Layer"));
    EXPECT_EQ(interpreter->GetCurrentModule(), &layer);
    EXPECT_FALSE(sprite.Execute("poke 1"));
    EXPECT_EQ(interpreter->GetCurrentModule(), &layer);
    ASSERT_EQ(sprite.received.size(), 1u);

    // Without a current module the root becomes current and stays.
    interpreter->SetCurrentModule(nullptr);
    Run("lm");
    EXPECT_EQ(interpreter->GetCurrentModule(), &root);
    EXPECT_STREQ(interpreter->GetCurrentModuleName().GetText(), "Root");
    EXPECT_STREQ(interpreter->GetCurrentModuleTag().GetText(), "ROOT");
}

// The fixture's interpreter already holds the SCRIPTED commands that sprite registered, so it is
// replaced to see the built-in ones alone. Keys have the form TAG/name and sort by character,
// which puts "<" and ">" ahead of the letters and INTERPRETER ahead of SYSTEM.
TEST_F(cInterpreterTest, FreshInterpreterListsItsCommandsInKeyOrder)
{
    delete interpreter;
    interpreter = QNEW cInterpreter();
    interpreter->SetRootModule(&root);
    log.Clear();
    Run("lc all");
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "All commands:",        " INTERPRETER/char",      " SYSTEM/<",
                               " SYSTEM/>",            " SYSTEM/echo",           " SYSTEM/enter",
                               " SYSTEM/exit",         " SYSTEM/lc",             " SYSTEM/listcommands",
                               " SYSTEM/listmodules",  " SYSTEM/listproperties", " SYSTEM/lm",
                               " SYSTEM/lp",           " SYSTEM/pp",             " SYSTEM/printproperty",
                               " SYSTEM/root",         " SYSTEM/run",            " SYSTEM/runifexists",
                               " SYSTEM/setproperty",  " SYSTEM/sp",             " SYSTEM/terminate",
                           }));
    // Listings carry no module name, no tag and level 0, unlike warnings, which name the module
    // that raised them.
    for (const cLoggedLine& line : log.Lines())
    {
        EXPECT_EQ(line.name, "");
        EXPECT_EQ(line.tag, "");
        EXPECT_EQ(line.level, 0);
    }

    // The new interpreter has no commands for this tag yet, so this constructor registers them
    // again. They come back sorted by name, not in the order of registration.
    cScriptModule scripted("Scripted");
    interpreter->SetCurrentModule(&scripted);
    log.Clear();
    Run("lc");
    Run("lc INTERPRETER");
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Commands of current module:", " delete", " die", " echo",
                                                     " poke", "Commands of 'INTERPRETER':", " char"}));
    EXPECT_TRUE(interpreter->HasCommands("SCRIPTED"));
    EXPECT_TRUE(interpreter->HasCommands("SYSTEM"));
    // The whole tag must match: neither a shorter prefix, a longer word nor an empty tag counts.
    EXPECT_FALSE(interpreter->HasCommands("SCRIPT"));
    EXPECT_FALSE(interpreter->HasCommands("SCRIPTEDX"));
    EXPECT_FALSE(interpreter->HasCommands(""));
}

TEST_F(cInterpreterTest, SystemCommandsAndModuleCommands)
{
    interpreter->SetCurrentModule(&sprite);
    Run("echo \"Hello, world\"");   // the module's own echo shadows the system one
    Run("poke");
    Run("poke 10 FF 3.5 extra");
    // Sprite has no children, so the listing is its heading alone. It is also the only text logged
    // in this half, which shows that the system "echo" did not run for the first line.
    Run("lm");                       // not the module's: the system command runs
    ASSERT_EQ(sprite.received.size(), 3u);
    EXPECT_EQ(sprite.received[0].name, "echo");
    EXPECT_EQ(sprite.received[0].id, cScriptModule::kEcho);
    EXPECT_EQ(sprite.received[0].texts, (std::vector<std::string>{"Hello, world"}));
    EXPECT_EQ(sprite.received[1].texts, (std::vector<std::string>{"null", "0"}));
    // Arguments given replace the defaults from the left, and those beyond the two defaults are
    // passed on as well.
    EXPECT_EQ(sprite.received[2].texts, (std::vector<std::string>{"10", "FF", "3.5", "extra"}));
    // Integers are read as hexadecimal up to the first character that doesn't fit: "10" is 16,
    // "FF" is 255, "3.5" stops at the point and gives 3, "extra" stops after its "e" and gives 14.
    // Floats are read as decimal, so the same "10" is 10.0 and "FF" is 0.
    EXPECT_EQ(sprite.received[2].ints, (std::vector<int>{16, 255, 3, 0xE}));
    EXPECT_EQ(sprite.received[2].floats, (std::vector<float>{10.0f, 0.0f, 3.5f, 0.0f}));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Submodules of current module:"}));

    interpreter->SetCurrentModule(&renderer);
    log.Clear();
    Run("echo");
    Run("echo 'two words' ignored");
    Run("poke 1");
    Run("");
    Run("   ");
    // Commas separate words as blanks do, so this line is as empty as the two before it and logs
    // nothing.
    Run(",,,");
    EXPECT_EQ(log.Shown(),
              (std::vector<std::string>{
                  "null", "two words",
                  "Interpreter[INTERPRETER]: Warning: Command 'poke' is not available in module 'Renderer' [UNKNOWN]."}));
}

TEST_F(cInterpreterTest, ConstantsApplyUnderTheirTagOnly)
{
    interpreter->AddConstant(&sprite, 3, "mipmapped");
    interpreter->AddConstant(&sprite, -1, "minus");  // cannot be told from an absent one
    // Only the first word is the name, so this clashes with the constant above. The addition is
    // refused with a warning and the value 3 stays.
    interpreter->AddConstant(&sprite, 7, "mipmapped again");
    EXPECT_EQ(interpreter->GetConstant(&sprite, "mipmapped"), 3);
    EXPECT_EQ(interpreter->GetConstant(&sprite, "missing"), -1);
    EXPECT_EQ(interpreter->GetConstant(&root, "mipmapped"), -1);

    EXPECT_EQ(log.Shown(), (std::vector<std::string>{
                               "Interpreter[INTERPRETER]: Warning: Cannot add Constant 'mipmapped again'. Name already exists.",
                           }));
    EXPECT_EQ(log.Lines().back().level, 2);

    cScriptModule other("Other", "OTHERTAG");
    other.Attach(&root, "Other");
    log.Clear();
    Run("Renderer/Layer/Sprite/poke mipmapped minus");
    Run("Other/poke mipmapped");
    Run("Renderer/Layer/Sprite/poke");  // defaults are resolved too
    ASSERT_EQ(sprite.received.size(), 2u);
    // "mipmapped" is replaced by 3 in both number readings while its text stays as typed. "minus"
    // has the value -1, which is also the answer for a name not found, so it is read as a plain
    // number; "m" is no hexadecimal digit and the result is 0.
    EXPECT_EQ(sprite.received[0].ints, (std::vector<int>{3, 0}));
    EXPECT_EQ(sprite.received[0].floats, (std::vector<float>{3.0f, 0.0f}));
    EXPECT_EQ(sprite.received[0].texts, (std::vector<std::string>{"mipmapped", "minus"}));
    EXPECT_EQ(sprite.received[1].ints, (std::vector<int>{0, 0}));
    ASSERT_EQ(other.received.size(), 1u);
    // The same word under OTHERTAG finds no constant and reads as 0, without a warning.
    EXPECT_EQ(other.received[0].ints, (std::vector<int>{0, 0}));
    EXPECT_TRUE(log.Texts().empty());

    // Constants reach system commands too: "sp" reads the value as a float.
    Run("Renderer/Layer/Sprite/sp Speed mipmapped");
    EXPECT_EQ(sprite.GetProperty("Speed"), 3.0f);
    interpreter->AddCommand(&sprite, 9, "poke again");
    EXPECT_EQ(log.Shown().back(), "Interpreter[INTERPRETER]: Warning: Cannot add Command 'poke again'. Name already exists.");
    // A refused command is logged at level 3, a refused constant at level 2.
    EXPECT_EQ(log.Lines().back().level, 3);
}

// Lines must see commands and constants registered after earlier lines looked
// the same names up, whichever thread registers them; for short tags, tags too
// long to be remembered and tags with many constants alike.
TEST_F(cInterpreterTest, LinesSeeCommandsAndConstantsRegisteredAfterThem)
{
    // Registers no commands of its own, unlike cScriptModule, so that the first lines run before
    // any exist for its tag. Both commands added later have a default argument, so argument 0 is
    // there even when a line gives none.
    class cLateModule : public cModule
    {
    public:
        explicit cLateModule(const std::string& moduleTag) { SetTag(cString(moduleTag.c_str())); }
        void ExecuteCommand(const cCommand& command) override
        {
            names.push_back(command.GetName().GetText());
            ints.push_back(command.GetArg(0).GetInt());
        }
        std::vector<std::string> names;
        std::vector<int> ints;
    };
    const struct
    {
        // Each case needs a tag of its own, as commands stay registered in the interpreter when
        // the module that added them is gone.
        std::string tag;
        int extraConstants;
    } cases[] = {
        {"LATE", 0},
        {"LATE" + std::string(60, 'T'), 0},
        {"MANYCONSTANTS", 12},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.tag);
        cLateModule module(entry.tag);
        module.Attach(&root, "Late");
        interpreter->SetCurrentModule(&module);
        for (int index = 0; index < entry.extraConstants; ++index)
        {
            interpreter->AddConstant(&module, 100 + index, ("c" + std::to_string(index)).c_str());
        }
        log.Clear();
        Run("echo first");
        Run("poke width");
        // Repeated on purpose: the second line may be answered from what the first lookup left
        // behind and must warn just the same.
        Run("poke width");
        EXPECT_EQ(log.Shown(), (std::vector<std::string>{
                                   "first",
                                   "Interpreter[INTERPRETER]: Warning: Command 'poke' is not available in module "
                                   "'Late' [" + entry.tag + "].",
                                   "Interpreter[INTERPRETER]: Warning: Command 'poke' is not available in module "
                                   "'Late' [" + entry.tag + "].",
                               }));
        std::thread registrar([&]() {
            interpreter->AddCommand(&module, 1, "echo null");
            interpreter->AddCommand(&module, 2, "poke 0");
        });
        // Joined before the next line, so the registration is complete and the lines below must
        // see it.
        registrar.join();
        log.Clear();
        Run("echo second");
        Run("poke width");
        interpreter->AddConstant(&module, 42, "width");
        Run("poke width");
        if (entry.extraConstants > 0)
        {
            // With 12 constants, c0 to c11 hold 100 to 111. The last, "c11", would also pass as a
            // hexadecimal number, 0xC11 or 3089, so a result of 111 proves the constant was found.
            Run("poke c" + std::to_string(entry.extraConstants - 1));
        }
        // An empty log means neither the system "echo" nor the warning for "poke" was used again.
        EXPECT_TRUE(log.Shown().empty());
        // One value for each line that reached the module: "second" and the still unknown "width"
        // read as 0, then "width" as 42 once its constant exists.
        std::vector<int> expected = {0, 0, 42};
        if (entry.extraConstants > 0)
        {
            expected.push_back(100 + entry.extraConstants - 1);
        }
        EXPECT_EQ(module.ints, expected);
        EXPECT_EQ(module.names.front(), "echo");
        // The module dies at the end of this pass, so the current module is moved off it first.
        interpreter->SetCurrentModule(&root);
    }
}

TEST_F(cInterpreterTest, SetPropertyForms)
{
    interpreter->SetCurrentModule(&sprite);
    Run("sp Position 1 2 3");
    EXPECT_EQ(sprite.commits, 3);
    EXPECT_EQ(sprite.FindProperty("Position")->GetCount(), 3);
    EXPECT_EQ(sprite.GetProperty("Position", 2), 3.0f);
    // With no value given, the command's default argument "0" is used: Speed becomes 0, not the 5
    // it was registered with, and Title below becomes the text "0". An empty quoted string does
    // count as a value and clears the title.
    Run("setproperty Speed");  // the default value argument
    EXPECT_EQ(sprite.GetProperty("Speed"), 0.0f);
    Run("sp Title \"A title, long\" ignored");
    EXPECT_STREQ(sprite.GetStringProperty("Title").GetText(), "A title, long");
    Run("sp Title");
    EXPECT_STREQ(sprite.GetStringProperty("Title").GetText(), "0");
    Run("sp Title \"\"");
    EXPECT_STREQ(sprite.GetStringProperty("Title").GetText(), "");

    cScriptModule twin("Twin");
    twin.Attach(&layer, "Twin");
    // Layer already has a child called Twin, so the rename gets a number appended. From here on
    // sprite is found and logged as Twin1.
    Run("sp Name Twin");
    EXPECT_STREQ(sprite.GetName().GetText(), "Twin1");
    EXPECT_EQ(layer.FindChild("Twin1"), &sprite);

    log.Clear();
    Run("sp Missing 1 2");
    Run("pp Missing");
    Run("pp Position");
    Run("printproperty Title");
    Run("lp");
    EXPECT_EQ(log.Shown(), (std::vector<std::string>{
                               "Twin1[SCRIPTED]: Warning: Cannot set property 'Missing'. Property not found.",
                               "Twin1[SCRIPTED]: Warning: Cannot set property 'Missing'. Property not found.",
                               "Position 1.0000000000 2.0000000000 3.0000000000",
                               "Title ",
                               "Properties of current module:",
                               "Name Twin1",
                               "Position 1.0000000000 2.0000000000 3.0000000000",
                               "Speed 0.0000000000",
                               "Title ",
                           }));
}

// The last line of a file runs without a line end, and an empty line does nothing. Without a
// context the script moves the current module as typed lines would; with one, it starts there and
// leaves the current module alone. In "bare" the LF is part of the first line, whose argument runs
// to the next blank, "a", LF, "echo", and the "b" after it is ignored.
TEST_F(cInterpreterTest, ScriptsRunLineByLine)
{
    Script("plain", "echo one\r\n\r\nenter Renderer\r\nlm\r\necho two");
    Script("bare", "echo a\necho b\r\necho c");
    interpreter->SetCurrentModule(&root);
    interpreter->RunScript("plain", nullptr);
    EXPECT_EQ(interpreter->GetCurrentModule(), &renderer);  // moves outlast a script without context
    interpreter->SetCurrentModule(&root);
    interpreter->RunScript("plain", &layer);  // the context's own "enter" fails
    EXPECT_EQ(interpreter->GetCurrentModule(), &root);
    interpreter->RunScript("bare", nullptr);
    interpreter->RunScript("missing", nullptr);
    EXPECT_EQ(log.Shown(), (std::vector<std::string>{
                               "one", "Submodules of current module:", " Layer[UNKNOWN]", "two",
                               "one", "Interpreter[INTERPRETER]: Warning: Submodule 'Renderer' not found.",
                               "Submodules of current module:", " Sprite[SCRIPTED]", "two",
                               "a\necho",  // a bare LF is not a line end
                               "c",
                               "Interpreter[INTERPRETER]: Warning: File 'missing.qsc' not found.",
                           }));
    // No script leaves its file open, whether it ran to its end or was never found.
    EXPECT_EQ(fileSystem->GetOpenFileCount(), 0);
}

TEST_F(cInterpreterTest, TextAlreadyReadRunsAsItsFileWouldAndAMissingOneIsReportedTheSame)
{
    // The same bytes once as a file and once as text: the same lines, the same context rule.
    const std::string text = "echo one\r\n\r\nenter Renderer\r\nlm\r\necho two\r\nterminate\r\necho never";
    Script("plain", text);
    for (bool fromFile : {true, false})
    {
        SCOPED_TRACE(fromFile ? "file" : "text");
        log.Clear();
        interpreter->SetCurrentModule(&root);
        if (fromFile)
        {
            interpreter->RunScript("plain", &layer);
        }
        else
        {
            interpreter->RunText(text.c_str(), &layer);
        }
        EXPECT_EQ(interpreter->GetCurrentModule(), &root);
        EXPECT_EQ(log.Shown(), (std::vector<std::string>{
                                   "one", "Interpreter[INTERPRETER]: Warning: Submodule 'Renderer' not found.",
                                   "Submodules of current module:", " Sprite[SCRIPTED]", "two"}));
    }
    log.Clear();
    // Takes the name without its ending and logs what a "run" of an absent file logs.
    interpreter->LogScriptNotFound("Scripts/Bugs/ghost");
    EXPECT_EQ(log.Shown(),
              (std::vector<std::string>{"Interpreter[INTERPRETER]: Warning: File 'Scripts/Bugs/ghost.qsc' not found."}));
}

TEST_F(cInterpreterTest, RunDepthIsLimitedAndRecovers)
{
    Script("self", "echo deeper\r\nrun self\r\n");
    Script("once", "echo once\r\n");
    Run("run self");
    // Eight files may be in progress at once. Each of them echoes before it runs the next, so
    // eight lines appear and the ninth run is refused.
    std::vector<std::string> expected(8, "deeper");
    expected.push_back("Interpreter[INTERPRETER]: Warning: Cannot run 'self'. Maximum file depth exceeded.");
    EXPECT_EQ(log.Shown(), expected);
    EXPECT_EQ(log.Lines().back().level, 3);
    // The depth must be back at zero, or the runs below would start with fewer levels left.
    EXPECT_EQ(interpreter->GetRunDepth(), 0);
    log.Clear();
    Run("run once");
    Run("runifexists once");
    Run("runifexists absent");  // nothing logged
    Run("run absent");
    EXPECT_EQ(log.Shown(), (std::vector<std::string>{"once", "once",
                                                     "Interpreter[INTERPRETER]: Warning: File 'absent.qsc' not found."}));
    EXPECT_EQ(fileSystem->GetOpenFileCount(), 0);
}

// A file that runs itself more than once fanned out: ten times a file ran 10^8 files, a hang.
// The refusal ends every run in progress; the line that started them goes on.
TEST_F(cInterpreterTest, ARefusedRunEndsTheRunsInProgress)
{
    std::string tenTimes;
    for (int i = 0; i < 10; ++i)
    {
        tenTimes += "echo in\r\nrun fan\r\n";
    }
    Script("fan", tenTimes);
    Script("outer", "run fan\r\necho after\r\n");
    Run("run outer");
    Run("echo next");
    // "outer" takes the first of the eight levels, which leaves seven for "fan". The refusal also
    // drops the lines still waiting in each file, so there is no further "in" and no "after";
    // "next" comes from a line of its own.
    std::vector<std::string> expected(7, "in");
    expected.push_back("Interpreter[INTERPRETER]: Warning: Cannot run 'fan'. Maximum file depth exceeded.");
    expected.push_back("next");
    EXPECT_EQ(log.Shown(), expected);
    EXPECT_EQ(interpreter->GetRunDepth(), 0);
    // Later runs are whole again.
    log.Clear();
    Script("twice", "echo one\r\nrun leaf\r\necho two\r\n");
    Script("leaf", "echo leaf\r\n");
    Run("run twice");
    EXPECT_EQ(log.Shown(), (std::vector<std::string>{"one", "leaf", "two"}));
    EXPECT_EQ(fileSystem->GetOpenFileCount(), 0);
}

// "terminate" gives true only to whoever executed that line. Its script stops there, but the "run"
// line that started the script gives false, so "outer" goes on to "b" after "inner" has ended at
// "c".
TEST_F(cInterpreterTest, TerminateEndsOnlyTheScriptItIsIn)
{
    Script("outer", "echo a\r\nrun inner\r\necho b\r\nterminate\r\necho never");
    Script("inner", "echo c\r\nterminate\r\necho d\r\n");
    EXPECT_TRUE(Run("terminate"));
    EXPECT_FALSE(Run("run outer"));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(cInterpreterTest, DestroyedCurrentModuleFallsBackToTheRoot)
{
    auto* doomed = QNEW cScriptModule("Doomed");
    doomed->Attach(&renderer, "Doomed");
    Run("Renderer/enter Doomed");
    interpreter->SetCurrentModule(doomed);
    delete doomed;
    // Destroying the current module leaves none, not a pointer to freed memory. The root takes its
    // place only when the next line runs.
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);
    Run("lm");
    EXPECT_EQ(interpreter->GetCurrentModule(), &root);

    // A module whose command destroys it while it is the line's context.
    auto* suicidal = QNEW cScriptModule("Suicidal");
    suicidal->Attach(&root, "Suicidal");
    interpreter->SetCurrentModule(&layer);
    // The module is deleted inside its own ExecuteCommand, so the interpreter must not use it once
    // the call returns, and it has to bring back layer.
    Run("*/Suicidal/die");
    EXPECT_EQ(interpreter->GetCurrentModule(), &layer);
    EXPECT_EQ(root.FindChild("Suicidal"), nullptr);

    // The module remembered to be made current again is destroyed meanwhile.
    auto* remembered = QNEW cScriptModule("Remembered");
    remembered->Attach(&root, "Remembered");
    sprite.victim = remembered;
    interpreter->SetCurrentModule(remembered);
    // Sprite is current only for this line, and "remembered" is waiting to be put back when the
    // command deletes it. The result must be no current module.
    sprite.Execute("delete");
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);
    log.Clear();
    Run("lm");
    EXPECT_EQ(interpreter->GetCurrentModule(), &root);

    // A script that destroys its context module reads on at the root.
    auto* scripted = QNEW cScriptModule("Scripted");
    scripted->Attach(&root, "Scripted");
    // "die" removes the context with a line still to come. That line enters Renderer from the
    // root, and layer must be current again once the script ends.
    Script("kill", "die\r\nenter Renderer\r\n");
    interpreter->SetCurrentModule(&layer);
    interpreter->RunScript("kill", scripted);
    EXPECT_EQ(interpreter->GetCurrentModule(), &layer);
}

// Both threads use one interpreter and the same commands under one tag, each on a pair of modules
// the other never touches. The submodules share the name "Sub", so a current module leaking
// between threads would show as a mismatch.
TEST_F(cInterpreterTest, ThreadsKeepTheirOwnCurrentModule)
{
    cScriptModule first("First");
    cScriptModule firstSub("Sub");
    firstSub.Attach(&first, "Sub");
    cScriptModule second("Second");
    cScriptModule secondSub("Sub");
    secondSub.Attach(&second, "Sub");
    std::atomic<int> mismatches{0};
    constexpr int kLines = 2000;
    auto work = [&](cModule* home, cScriptModule* sub) {
        interpreter->SetCurrentModule(home);
        for (int index = 0; index < kLines; ++index)
        {
            interpreter->Execute(nullptr, "enter Sub");
            if (interpreter->GetCurrentModule() != sub)
            {
                mismatches++;
            }
            interpreter->Execute(nullptr, ("sp Speed " + std::to_string(index)).c_str());
            interpreter->Execute(nullptr, "poke");
            interpreter->Execute(nullptr, "exit");
            if (interpreter->GetCurrentModule() != home)
            {
                // Counted in an atomic, since both threads may add to it, and compared only after
                // both have been joined.
                mismatches++;
            }
        }
    };
    std::thread one(work, &first, &firstSub);
    std::thread two(work, &second, &secondSub);
    one.join();
    two.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(firstSub.received.size(), size_t(kLines));
    EXPECT_EQ(secondSub.received.size(), size_t(kLines));
    // The last line sets 1999, a whole number a float holds exactly, so comparing for equality is
    // sound.
    EXPECT_EQ(firstSub.GetProperty("Speed"), float(kLines - 1));
    EXPECT_EQ(secondSub.GetProperty("Speed"), float(kLines - 1));
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);  // this thread's own state is untouched
}
}  // namespace

namespace
{
// The root is found in three steps: the module set explicitly, else the living application, else
// the interpreter itself.
TEST_F(cInterpreterTest, ApplicationRootIsTheRootUnlessOneIsSet)
{
    interpreter->SetRootModule(nullptr);
    EXPECT_EQ(interpreter->GetRootModule(), interpreter);  // nothing else to stand on
    {
        cQorrin application;
        EXPECT_EQ(cQorrin::Get(), &application);
        EXPECT_EQ(interpreter->GetRootModule(), &application);
        renderer.AddToParent(&application);
        interpreter->SetCurrentModule(&layer);
        Run("*/lm");
        Run("root");
        EXPECT_EQ(interpreter->GetCurrentModule(), &application);
        interpreter->SetRootModule(&root);
        EXPECT_EQ(interpreter->GetRootModule(), &root);
        // Drops the explicit root again, so the checks after the block see the fallback once the
        // application is gone.
        interpreter->SetRootModule(nullptr);
        EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Submodules of current module:", " Renderer[UNKNOWN]"}));
    }
    EXPECT_EQ(cQorrin::Get(), nullptr);
    // The application lets go of its children without deleting them; Renderer belongs to the
    // fixture. The application was also the current module, so its end leaves none.
    EXPECT_EQ(renderer.GetParent(), nullptr);
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);
    EXPECT_EQ(interpreter->GetRootModule(), interpreter);
}
}  // namespace
