#include "engine/core/cConsole.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/core/cJob.h"
#include "engine/core/cJobHandler.h"
#include "engine/core/cQorrin.h"

#include "tests/support/cGatedWorker.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cConsoleTest : public cHeapCheckedTest
{
protected:
    void TearDown() override
    {
        cConsole::SetLogTarget(nullptr);
        cConsole::SetEchoStream(nullptr);
    }

    static std::string TextOf(cConsoleLine* line) { return line != nullptr ? line->text.GetText() : "<null>"; }
};

TEST_F(cConsoleTest, TheRingKeepsTheNewest1024Lines)
{
    cConsole console;
    console.Init();
    ASSERT_EQ(console.GetLineCount(), 1024);
    EXPECT_EQ(TextOf(console.GetLine(1)), "");  // empty lines after Init, not null

    for (int i = 1; i <= 1025; ++i)
    {
        console.Print(0, cString::FromInt(i), "", "");
    }
    EXPECT_EQ(TextOf(console.GetLine(1)), "1025");
    EXPECT_EQ(TextOf(console.GetLine(2)), "1024");
    EXPECT_EQ(TextOf(console.GetLine(1024)), "2");  // the first line was overwritten
    EXPECT_EQ(console.GetWriteIndex(), 1);
    // Out of range asks never read outside the ring.
    EXPECT_EQ(console.GetLine(-5000), nullptr);
    EXPECT_EQ(console.GetLine(5000), nullptr);
}

TEST_F(cConsoleTest, LinesStoreTextNameTagAndLevelWithoutPrefix)
{
    cConsole console;
    console.Init();
    console.Print(3, "careful", "Interpreter", "INTERPRETER");
    cConsoleLine* line = console.GetLine(1);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->text.GetText(), "careful");
    EXPECT_STREQ(line->moduleName.GetText(), "Interpreter");
    EXPECT_STREQ(line->moduleTag.GetText(), "INTERPRETER");
    EXPECT_EQ(line->level, 3);
}

TEST_F(cConsoleTest, DisplayTextPutsNameTagAndLevelPrefixInFront)
{
    struct Case
    {
        int level;
        const char* name;
        const char* tag;
        const char* expected;
    };
    const Case cases[] = {
        {0, "Game", "GAME", "Game[GAME]: T"},
        {3, "Interpreter", "INTERPRETER", "Interpreter[INTERPRETER]: Warning: T"},
        {1, "Game", "GAME", "Game[GAME]: T"},
        {2, "Game", "", "Game: Warning: T"},
        {4, "", "GAME", "[GAME]: Error: T"},
        {5, "", "", "T"},
        {0, "", "", "T"},
        {-1, "", "", "T"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(cConsole::BuildDisplayText(c.level, "T", c.name, c.tag).GetText(), c.expected);
    }
}

TEST_F(cConsoleTest, LogReachesOnlyAnInstalledTarget)
{
    Log("dropped", 0, "", "");  // no target: nothing happens
    cConsole console;
    console.Init();
    Log("not yet", 0, "", "");
    EXPECT_EQ(TextOf(console.GetLine(1)), "");

    cConsole::SetLogTarget(&console);
    Log("stored", 2, "Game", "GAME");
    EXPECT_EQ(TextOf(console.GetLine(1)), "stored");

    console.Shutdown();
    EXPECT_EQ(cConsole::GetLogTarget(), nullptr);
    EXPECT_EQ(console.GetLineCount(), 0);
    EXPECT_EQ(console.GetLine(1), nullptr);
    Log("after shutdown", 0, "", "");
    console.Print(0, "into an empty ring", "", "");  // not stored, no fault
    EXPECT_TRUE(console.IsShutDown());
}

TEST_F(cConsoleTest, DebugLinesAreKeptOnlyWhileDebugLoggingIsOn)
{
    cConsole console;
    console.Init();
    cConsole::SetLogTarget(&console);
    std::FILE* echo = std::tmpfile();
    ASSERT_NE(echo, nullptr);
    cConsole::SetEchoStream(echo);
    EXPECT_FALSE(cConsole::IsDebugLogging()) << "off unless asked for";
    Log("plain", 0, "", "");
    Log("key typed", kLogDebug, "Menu", "MENU");
    EXPECT_EQ(TextOf(console.GetLine(1)), "plain");

    cConsole::SetDebugLogging(true);
    Log("key typed", kLogDebug, "Menu", "MENU");
    cConsole::SetDebugLogging(false);
    EXPECT_EQ(TextOf(console.GetLine(1)), "key typed");
    EXPECT_EQ(TextOf(console.GetLine(2)), "plain");

    std::rewind(echo);
    char buffer[256] = {};
    const size_t read = std::fread(buffer, 1, sizeof buffer - 1, echo);
    EXPECT_EQ(std::string(buffer, read), "plain\nMenu[MENU]: key typed\n");
    cConsole::SetEchoStream(nullptr);
    std::fclose(echo);
    console.Shutdown();
}

TEST_F(cConsoleTest, DestroyedConsoleIsNoLongerCurrentNorTarget)
{
    {
        cConsole console;
        EXPECT_EQ(cConsole::GetCurrent(), &console);
        cConsole::SetLogTarget(&console);
    }
    EXPECT_EQ(cConsole::GetCurrent(), nullptr);
    EXPECT_EQ(cConsole::GetLogTarget(), nullptr);
    Log("safe", 0, "", "");
}

TEST_F(cConsoleTest, ShrinkingKeepsTheNewestLinesInAgeOrder)
{
    cConsole console;
    console.Init();
    for (int i = 1; i <= 1500; ++i)  // wraps, so the write index is not 0
    {
        console.Print(0, cString::FromInt(i), "", "");
    }
    console.Resize(512);
    ASSERT_EQ(console.GetLineCount(), 512);
    EXPECT_EQ(console.GetWriteIndex(), 0);
    for (int n = 1; n <= 512; ++n)
    {
        ASSERT_EQ(TextOf(console.GetLine(n)), std::to_string(1501 - n)) << "line " << n;
    }
    console.Print(0, "next", "", "");
    EXPECT_EQ(TextOf(console.GetLine(1)), "next");
    EXPECT_EQ(TextOf(console.GetLine(512)), "990");
}

TEST_F(cConsoleTest, GrowingAddsEmptyLinesInFrontOfTheOldOnes)
{
    cConsole console;
    console.Resize(4);
    for (const char* text : {"a", "b", "c", "d", "e", "f"})  // write index ends at 2
    {
        console.Print(0, text, "", "");
    }
    ASSERT_EQ(console.GetWriteIndex(), 2);
    console.Resize(10);
    ASSERT_EQ(console.GetLineCount(), 10);
    const char* expected[] = {"f", "e", "d", "c", "", "", "", "", "", ""};
    for (int n = 1; n <= 10; ++n)
    {
        EXPECT_EQ(TextOf(console.GetLine(n)), expected[n - 1]) << "line " << n;
    }
    // Every entry is its own line: no old line is held twice.
    for (int a = 1; a <= 10; ++a)
    {
        for (int b = a + 1; b <= 10; ++b)
        {
            EXPECT_NE(console.GetLine(a), console.GetLine(b));
        }
    }
    console.Resize(0);
    EXPECT_EQ(console.GetLine(1), nullptr);
}

TEST_F(cConsoleTest, ClearEmptiesEveryLine)
{
    cConsole console;
    console.Resize(3);
    console.Print(4, "x", "Game", "GAME");
    console.Clear();
    EXPECT_EQ(console.GetWriteIndex(), 0);
    for (int n = 1; n <= 3; ++n)
    {
        cConsoleLine* line = console.GetLine(n);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->text.IsEmpty() && line->moduleName.IsEmpty() && line->moduleTag.IsEmpty());
        EXPECT_EQ(line->level, 0);
    }
}

TEST_F(cConsoleTest, LineEditingWorksOnlyWhileOpen)
{
    cConsole console;
    console.Init();
    for (char c : std::string("ab"))
    {
        console.OnChar(c);
    }
    EXPECT_STREQ(console.GetInputLine().GetText(), "");  // closed: ignored

    console.Open();
    struct Step
    {
        int character;
        const char* line;
    };
    const Step steps[] = {
        {8, ""},  // backspace on an empty line
        {'l', "l"}, {'s', "ls"}, {' ', "ls "}, {8, "ls"}, {'x', "lsx"},
        {27, ""},  // escape clears
        {'e', "e"}, {0, "e"},
    };
    for (const Step& step : steps)
    {
        console.OnChar(step.character);
        EXPECT_STREQ(console.GetInputLine().GetText(), step.line) << "after " << step.character;
    }
    console.Close();
    EXPECT_FALSE(console.IsOpen());
    EXPECT_STREQ(console.GetInputLine().GetText(), "");
}

// Threads "A" and "B" each log the numbers 0 to kLinesPerThread - 1 at once.
constexpr int kLinesPerThread = 400;  // both fit in the ring
void LogFromTwoThreads()
{
    auto logger = [](const char* tag) {
        for (int i = 0; i < kLinesPerThread; ++i)
        {
            Log(cString::FromInt(i), 0, "", tag);
        }
    };
    std::thread first(logger, "A");
    std::thread second(logger, "B");
    first.join();
    second.join();
}

TEST_F(cConsoleTest, TwoThreadsLoggingLoseNoLineAndKeepTheirOrder)
{
    cConsole console;
    console.Init();
    cConsole::SetLogTarget(&console);
    LogFromTwoThreads();

    int next[2] = {0, 0};
    for (int n = 2 * kLinesPerThread; n >= 1; --n)
    {
        cConsoleLine* line = console.GetLine(n);
        ASSERT_NE(line, nullptr);
        int thread = line->moduleTag == "A" ? 0 : 1;
        ASSERT_EQ(line->text.GetText(), std::to_string(next[thread])) << "line " << n;
        next[thread]++;
    }
    EXPECT_EQ(next[0], kLinesPerThread);
    EXPECT_EQ(next[1], kLinesPerThread);
}

// What an echo stream received, line by line.
std::vector<std::string> EchoedLines(std::FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
    {
        text.append(buffer, read);
    }
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);)
    {
        lines.push_back(line);
    }
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line is not ended";
    return lines;
}

TEST_F(cConsoleTest, EchoStreamGetsEveryDisplayTextOnItsOwnLine)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(cConsole::GetEchoStream(), nullptr);  // off unless the program asks for it
    cConsole console;
    console.Init();
    cConsole::SetLogTarget(&console);
    Log("not echoed", 0, "", "");

    cConsole::SetEchoStream(stream);
    Log("Qorrin Engine [banner]", 0, "", "");
    Log("Cannot exit from root.", 2, "Interpreter", "INTERPRETER");
    Log("broken", 4, "", "GAME");
    Log(" ", 0, "", "");
    console.Shutdown();
    console.Print(0, "an empty ring still echoes", "", "");
    Log("no target: not a console line", 0, "", "");

    EXPECT_EQ(EchoedLines(stream), (std::vector<std::string>{"Qorrin Engine [banner]",
                                                             "Interpreter[INTERPRETER]: Warning: Cannot exit from root.",
                                                             "[GAME]: Error: broken", " ",
                                                             "an empty ring still echoes"}));
    cConsole::SetEchoStream(nullptr);
    std::fclose(stream);
}

TEST_F(cConsoleTest, EchoOfTwoThreadsKeepsWholeLinesInTheRingsOrder)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    cConsole console;
    console.Init();
    cConsole::SetLogTarget(&console);
    cConsole::SetEchoStream(stream);
    LogFromTwoThreads();
    cConsole::SetEchoStream(nullptr);

    std::vector<std::string> echoed = EchoedLines(stream);
    std::fclose(stream);
    ASSERT_EQ(echoed.size(), size_t(2 * kLinesPerThread));
    for (int n = 2 * kLinesPerThread; n >= 1; --n)
    {
        cConsoleLine* line = console.GetLine(n);
        ASSERT_NE(line, nullptr);
        std::string expected = "[" + std::string(line->moduleTag.GetText()) + "]: " + line->text.GetText();
        ASSERT_EQ(echoed[size_t(2 * kLinesPerThread - n)], expected) << "line " << n;
    }
}

// An application that records what it would send to the editor.
class cRecordingApplication : public cQorrin
{
public:
    void SendToEditor(const cString& messageName, const void* data, int length) override
    {
        sent.emplace_back(messageName.GetText(), std::string(static_cast<const char*>(data), size_t(length)));
        ::Log("the link logs too", 0, "Link", "");
    }
    std::vector<std::pair<std::string, std::string>> sent;
};

TEST_F(cConsoleTest, EveryLineGoesToTheEditorAsItsDisplayText)
{
    cConsole console;
    cConsole::SetLogTarget(&console);
    {
        cRecordingApplication application;
        Log("before Init", 0, "", "");  // an empty ring stores nothing but still forwards
        console.Init();
        Log("T", 3, "Interpreter", "INTERPRETER");
        EXPECT_EQ(application.sent, (std::vector<std::pair<std::string, std::string>>{
                                        {"consoleoutput", "before Init"},
                                        {"consoleoutput", "Interpreter[INTERPRETER]: Warning: T"}}));
        // The link's own line is stored, not sent back again.
        EXPECT_EQ(TextOf(console.GetLine(1)), "the link logs too");
        EXPECT_EQ(TextOf(console.GetLine(2)), "T");
    }
    Log("no application", 0, "", "");  // nothing to send to
    EXPECT_EQ(TextOf(console.GetLine(1)), "no application");
}

// Mended: the return key slept until the queue was empty, which hung a load whose job waits for
// the main loop; the line waits in the console until the main loop finds the queue empty.
TEST_F(cConsoleTest, ReturnRunsTheLineThroughTheInterpreterAfterTheJobs)
{
    cConsole console;
    console.Init();
    cConsole::SetLogTarget(&console);
    cInterpreter interpreter;
    cModule root;
    root.SetName("Root");
    interpreter.SetRootModule(&root);
    interpreter.SetCurrentModule(&root);
    cJobHandler jobs;
    cGatedWorker worker;
    jobs.AddJob(&worker, 0, "Load");
    for (int i = 0; i < 2000 && !worker.running.load(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(worker.running.load());

    console.Open();
    const int written = console.GetWriteIndex();
    for (const char* typed : {"echo hello", "echo again"})
    {
        for (const char* c = typed; *c != 0; ++c)
        {
            console.OnChar(*c);
        }
        console.OnChar(13);
        EXPECT_STREQ(console.GetInputLine().GetText(), "");
    }
    // Both wait while the job runs, and a tick of the main loop leaves them waiting.
    EXPECT_EQ(console.GetHeldLineCount(), 2);
    console.RunHeldLines();
    EXPECT_EQ(console.GetHeldLineCount(), 2);
    EXPECT_FALSE(worker.finished.load());
    EXPECT_EQ(console.GetWriteIndex(), written) << "nothing ran, nothing was logged";

    worker.Open();
    for (int i = 0; i < 2000 && jobs.GetQueuedJobCount() > 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(jobs.GetQueuedJobCount(), 0);
    console.RunHeldLines();
    EXPECT_EQ(console.GetHeldLineCount(), 0);
    EXPECT_EQ(TextOf(console.GetLine(6)), "*Root>echo hello");
    EXPECT_EQ(TextOf(console.GetLine(5)), "hello");
    EXPECT_EQ(TextOf(console.GetLine(4)), " ");
    EXPECT_EQ(TextOf(console.GetLine(3)), "*Root>echo again");
    EXPECT_EQ(TextOf(console.GetLine(2)), "again");
    EXPECT_EQ(TextOf(console.GetLine(1)), " ");
    EXPECT_TRUE(console.IsOpen());
}
}  // namespace
