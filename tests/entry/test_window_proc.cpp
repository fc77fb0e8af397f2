// The engine window's procedure: what each message does to the application,
// the GUI root's input and the log, what it returns, the hidden cursor while
// the pointer is over the window, and editor command lines, which run only
// while no job is queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/core/cJobHandler.h"
#include "engine/graphics/cScreen.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"
#include "engine/platform/cCursor.h"
#include "entry/WindowProc.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cGatedWorker.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestApplication.h"

namespace
{
cWindowMessage Message(eWindowMessage kind)
{
    cWindowMessage message;
    message.kind = kind;
    return message;
}

cWindowMessage SysCommand(eSysCommand command)
{
    cWindowMessage message = Message(eWindowMessage::SysCommand);
    message.command = command;
    return message;
}

// The application keeps a pointer to input, and trace must exist before the application that is
// built on it, so the order of these members matters. Tests that need no application or GUI root
// use a plain TEST or detach the input themselves.
class cWindowProcTest : public cHeapCheckedTest
{
protected:
    cWindowProcTest()
    {
        // Tracking lives outside the fixture, so a pointer left inside by an earlier test would
        // make this test's first move count as a move inside the window instead of an enter.
        ResetMouseTracking();
        // Only the fourth argument, the GUI's input, is given; it records each call as text such
        // as "OnMouseDown 0".
        application.SetDisplayModules(nullptr, nullptr, nullptr, &input);
    }
    ~cWindowProcTest() override
    {
        // Members are destroyed in reverse order, so input goes before application; detaching it
        // first keeps the application from holding a dangling pointer.
        application.SetDisplayModules(nullptr, nullptr, nullptr, nullptr);
        // Leave the shared cursor count as it was found.
        while (cCursor::GetDisplayCount() < 0)
        {
            // Together the two loops end at exactly 0: this one climbs from a negative count, the
            // next comes down from a positive one.
            cCursor::ShowCursor(true);
        }
        while (cCursor::GetDisplayCount() > 0)
        {
            cCursor::ShowCursor(false);
        }
        ResetMouseTracking();
    }

    cLogCapture log;
    std::vector<std::string> trace;
    cTestApplication application{trace};
    cRecordingWindowInput input;
};

struct cMessageCase
{
    const char* name;
    cWindowMessage message;
    eWindowResult result;
    // Compared whole and in order, so an empty list states that no GUI call is made at all. The
    // same holds for logged.
    std::vector<std::string> calls;
    std::vector<std::string> logged;
    int quitRequests;
};

std::vector<cMessageCase> MessageCases()
{
    cWindowMessage character = Message(eWindowMessage::Char);
    // 0x00E9 is 233, the number expected in "OnChar 233".
    character.character = 0x00E9;
    cWindowMessage leftDown = Message(eWindowMessage::ButtonDown);
    leftDown.button = 0;
    cWindowMessage middleUp = Message(eWindowMessage::ButtonUp);
    middleUp.button = 1;
    cWindowMessage rightDown = Message(eWindowMessage::ButtonDown);
    rightDown.button = 2;
    cWindowMessage towards = Message(eWindowMessage::MouseWheel);
    // 65416 is 65536 - 120, a turn of -120 seen as an unsigned 16-bit word. The row expects
    // "OnMouseWheel 65416", so the procedure passes the word on without making it signed.
    towards.wheel = 65416;
    cWindowMessage away = Message(eWindowMessage::MouseWheel);
    away.wheel = 120;
    cWindowMessage deactivate = Message(eWindowMessage::Activate);
    deactivate.active = false;
    cWindowMessage activate = Message(eWindowMessage::Activate);
    activate.active = true;
    cWindowMessage size = Message(eWindowMessage::Size);
    size.x = 1280;
    size.y = 720;
    cWindowMessage key = Message(eWindowMessage::KeyDown);
    key.scanCode = 0x1E;
    using R = eWindowResult;
    // Some rows share an answer on purpose: activating and deactivating both acquire the keyboard,
    // and maximizing logs the same line as restoring. The leave row expects the release of button
    // 2 although no row moves the pointer in first, so that release does not depend on tracking.
    return {
        {"activate", activate, R::Zero, {"AcquireKeyboard"}, {"System: Activate..."}, 0},
        {"deactivate", deactivate, R::Zero, {"AcquireKeyboard"}, {"System: Activate..."}, 0},
        {"close", Message(eWindowMessage::Close), R::Zero, {}, {"System: Close..."}, 1},
        {"query open", Message(eWindowMessage::QueryOpen), R::Default, {}, {"System: Query Open..."}, 0},
        {"character", character, R::Zero, {"OnChar 233"}, {}, 0},
        {"restore", SysCommand(eSysCommand::Restore), R::Default, {}, {"System: Restore..."}, 0},
        {"maximize", SysCommand(eSysCommand::Maximize), R::Default, {}, {"System: Restore..."}, 0},
        {"screen saver", SysCommand(eSysCommand::ScreenSave), R::Zero, {}, {"System: Power..."}, 0},
        {"monitor power", SysCommand(eSysCommand::MonitorPower), R::Zero, {}, {"System: Power..."}, 0},
        {"minimize", SysCommand(eSysCommand::Minimize), R::Default, {}, {}, 0},
        {"left down", leftDown, R::Default, {"OnMouseDown 0"}, {}, 0},
        {"middle up", middleUp, R::Default, {"OnMouseUp 1"}, {}, 0},
        {"right down", rightDown, R::Default, {"OnMouseDown 2"}, {}, 0},
        {"wheel towards the user", towards, R::Default, {"OnMouseWheel 65416"}, {}, 0},
        {"wheel away", away, R::Default, {"OnMouseWheel 120"}, {}, 0},
        {"leave releases the right button", Message(eWindowMessage::MouseLeave), R::Default, {"OnMouseUp 2"}, {}, 0},
        {"keys are polled, not sent", key, R::Default, {}, {}, 0},
        {"a new size spans the GUI's mouse over it", size, R::Default, {"SetMouseMax 1280 720"}, {}, 0},
    };
}

TEST_F(cWindowProcTest, EachMessageActsAndAnswersAsItsRowSays)
{
    for (const cMessageCase& messageCase : MessageCases())
    {
        SCOPED_TRACE(messageCase.name);
        // One fixture serves all rows, so the recorders are emptied before each message; otherwise
        // a row would also be compared with what earlier rows left behind.
        input.calls.clear();
        log.Clear();
        application.quitRequests = 0;
        EXPECT_EQ(WindowProc(messageCase.message), messageCase.result);
        EXPECT_EQ(input.calls, messageCase.calls);
        EXPECT_EQ(log.Texts(), messageCase.logged);
        // Every line logged by the procedure is plain: level 0 with neither name nor tag. Rows
        // that log nothing pass through here without a check.
        for (const cLoggedLine& line : log.Lines())
        {
            EXPECT_EQ(line.level, 0);
            EXPECT_EQ(line.name, "");
            EXPECT_EQ(line.tag, "");
        }
        EXPECT_EQ(application.quitRequests, messageCase.quitRequests);
    }
}

TEST_F(cWindowProcTest, CloseIsOnlyARequestTheApplicationDecides)
{
    WindowProc(Message(eWindowMessage::Close));
    EXPECT_EQ(application.quitRequests, 1);
    // The count above shows the request reached the application once; this shows that the
    // application then reports itself as quitting.
    EXPECT_TRUE(application.IsQuitRequested());  // the root's own answer
}

TEST_F(cWindowProcTest, WithoutGuiRootNoGuiCallIsMadeButTheRestHappens)
{
    // Undoes the constructor's attachment while input stays alive. Its list is not cleared in the
    // loop, so the last check of the test covers every row and the move together.
    application.SetDisplayModules(nullptr, nullptr, nullptr, nullptr);
    for (const cMessageCase& messageCase : MessageCases())
    {
        SCOPED_TRACE(messageCase.name);
        log.Clear();
        EXPECT_EQ(WindowProc(messageCase.message), messageCase.result);
        EXPECT_EQ(log.Texts(), messageCase.logged);
    }
    cWindowMessage move = Message(eWindowMessage::MouseMove);
    WindowProc(move);
    // Tracking starts on the first move even when there is no GUI root to receive the position.
    EXPECT_TRUE(IsMouseTracked());
    EXPECT_TRUE(input.calls.empty());
}

TEST_F(cWindowProcTest, PointerOverTheWindowHidesTheSystemCursorWhileCustomCursorsAreOn)
{
    const int shown = cCursor::GetDisplayCount();
    // The system cursor shows while its count is 0 or more, so the test must start from a visible
    // cursor for the negative count below to mean anything.
    ASSERT_GE(shown, 0);
    cWindowMessage move = Message(eWindowMessage::MouseMove);
    move.x = 320;
    // 65535 is -1 as a signed 16-bit word, a pointer just above the client area; it is expected to
    // arrive unsigned, as "SetWindowMouse 320 65535".
    move.y = 65535;
    EXPECT_EQ(WindowProc(move), eWindowResult::Default);
    EXPECT_EQ(input.calls, (std::vector<std::string>{"SetWindowMouse 320 65535"}));
    EXPECT_TRUE(IsMouseTracked());
    EXPECT_LT(cCursor::GetDisplayCount(), 0);
    const int hidden = cCursor::GetDisplayCount();
    // Further moves inside change nothing but the position.
    WindowProc(move);
    // Hiding must happen once per enter. If each move lowered the count, as many shows would be
    // needed to bring the cursor back.
    EXPECT_EQ(cCursor::GetDisplayCount(), hidden);

    WindowProc(Message(eWindowMessage::MouseLeave));
    EXPECT_FALSE(IsMouseTracked());
    EXPECT_GE(cCursor::GetDisplayCount(), 0);
}

TEST_F(cWindowProcTest, CustomCursorSettingIsReadAtEachEnterAndLeave)
{
    const int start = cCursor::GetDisplayCount();
    application.customCursors = false;
    WindowProc(Message(eWindowMessage::MouseMove));
    EXPECT_TRUE(IsMouseTracked());
    // With the setting off, entering and leaving still switch tracking but must not touch the
    // cursor count.
    EXPECT_EQ(cCursor::GetDisplayCount(), start);
    WindowProc(Message(eWindowMessage::MouseLeave));
    EXPECT_FALSE(IsMouseTracked());
    EXPECT_EQ(cCursor::GetDisplayCount(), start);

    // Turned on while inside: the leave shows a cursor that was never hidden: it stays shown.
    WindowProc(Message(eWindowMessage::MouseMove));
    application.customCursors = true;
    WindowProc(Message(eWindowMessage::MouseLeave));
    // Checked by sign and not against start, because a show without an earlier hide may leave the
    // count higher than it began.
    EXPECT_GE(cCursor::GetDisplayCount(), 0);
    // The next enter hides it.
    WindowProc(Message(eWindowMessage::MouseMove));
    // The hide has to reach a negative count from wherever the leave left it: from 1, a single
    // step down would give 0, which is still visible.
    EXPECT_LT(cCursor::GetDisplayCount(), 0);
}

// Mended: a display reset destroys the window under the pointer without a leave message; the
// screen forgets the tracking with it, so the first move over the new window hides the cursor
// (here custom cursors came on with the reset, as a changed setting brings them).
TEST_F(cWindowProcTest, DisplayResetForgetsThePointerSoTheNextEnterHidesTheCursor)
{
    // With custom cursors off, the first move only sets the tracking and leaves the cursor shown,
    // which is the state the reset has to deal with.
    application.customCursors = false;
    WindowProc(Message(eWindowMessage::MouseMove));
    ASSERT_TRUE(IsMouseTracked());
    ASSERT_GE(cCursor::GetDisplayCount(), 0);
    {
        // Declared before the screen so that it outlives the screen that points to it.
        cHeadlessGraphicsSystem system;
        cScreen screen;
        screen.SetDirect3D(&system);
        cDevice* device = nullptr;
        screen.Create("Mandibo", 640, 480, 32, true, &device);
        ASSERT_TRUE(screen.IsCreated());
        screen.Destroy();
    }
    // No leave message was sent, so the tracking can only have been dropped by the screen's
    // creation and destruction.
    EXPECT_FALSE(IsMouseTracked());
    application.customCursors = true;
    // Had the old tracking survived, this would pass for a move inside the window and the cursor
    // would stay visible.
    WindowProc(Message(eWindowMessage::MouseMove));
    EXPECT_LT(cCursor::GetDisplayCount(), 0) << "the system cursor is hidden over the new window";
}

TEST_F(cWindowProcTest, EditorLinesRunWithNoContextAndAreLostWhileJobsAreQueued)
{
    // The interpreter is not passed to WindowProc; constructing it is enough for the procedure to
    // find it, and it must stay alive while lines are sent.
    cInterpreter interpreter;
    cWindowMessage line = Message(eWindowMessage::CopyData);
    line.data = "echo hello";
    log.Clear();
    EXPECT_EQ(WindowProc(line), eWindowResult::Default);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"hello"}));

    cJobHandler jobs;
    cGatedWorker worker;
    // The gated worker holds this job until Open is called, so the queue is certain to be occupied
    // when the second line arrives.
    jobs.AddJob(&worker, 0, "hold");
    log.Clear();
    line.data = "echo during the load";
    EXPECT_EQ(WindowProc(line), eWindowResult::Default);
    EXPECT_TRUE(log.Texts().empty());  // dropped, not queued, nothing logged
    worker.Open();
}

TEST_F(cWindowProcTest, BrokenEditorLinesAreReportedNotFatal)
{
    cInterpreter interpreter;
    // Covers an empty line, an open quote, an unknown command, an unknown module, a very long word
    // and an embedded NUL. The last string gives its length, 8, because the constructor without
    // one would stop at the NUL and keep only "echo a".
    const std::vector<std::string> lines = {"", "\"unclosed", "no_such_command 1 2", "enter NoSuchModule",
                                            std::string(5000, 'x'), std::string("echo a\0b", 8)};
    for (const std::string& text : lines)
    {
        cWindowMessage line = Message(eWindowMessage::CopyData);
        line.data = text;
        // A line that cannot run gets the same answer as one that does.
        EXPECT_EQ(WindowProc(line), eWindowResult::Default);
    }
    // The engine still answers.
    log.Clear();
    cWindowMessage line = Message(eWindowMessage::CopyData);
    line.data = "echo alive";
    WindowProc(line);
    EXPECT_EQ(log.Texts().back(), "alive");
}

// Not a fixture test: no application, GUI root or interpreter is made, so the tracking has to be
// reset by hand.
TEST(cWindowProcWithoutApplication, MessagesDoNothingButLog)
{
    cLogCapture log;
    ResetMouseTracking();
    EXPECT_EQ(WindowProc(Message(eWindowMessage::Close)), eWindowResult::Zero);
    EXPECT_EQ(WindowProc(Message(eWindowMessage::MouseMove)), eWindowResult::Default);
    // Unlike a missing GUI root, a missing application keeps the move from starting the tracking.
    EXPECT_FALSE(IsMouseTracked());
    cWindowMessage line = Message(eWindowMessage::CopyData);
    line.data = "echo nobody";
    WindowProc(line);  // no interpreter either
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"System: Close..."}));
}
}  // namespace
