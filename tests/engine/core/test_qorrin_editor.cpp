// The application root's link to the external editor: every log line from the
// banner on reaches the editor, "start" ends the start-up, command lines come
// back as CopyData, a dropped link is made again, the message limits hold,
// and nothing is sent without an editor or after the shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cEditorConnection.h"
#include "engine/platform/cMessageSource.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cFakeEditor.h"
#include "tests/support/cTestApplication.h"

namespace
{
constexpr int kWait = 30000;  // ms; generous, nothing here measures time

class cQorrinEditorTest : public cApplicationTest
{
protected:
    void SetUp() override { ASSERT_TRUE(editor.Start()); }

    // The messages up to and including the first of that name.
    std::vector<cFakeEditor::cMessage> CollectUntil(const std::string& name)
    {
        std::vector<cFakeEditor::cMessage> messages;
        cFakeEditor::cMessage message;
        while (editor.WaitForMessage(message, kWait))
        {
            messages.push_back(message);
            if (message.name == name)
            {
                break;
            }
        }
        return messages;
    }

    // Polls the source as the main loop does until something arrives.
    std::vector<cWindowMessage> PollUntilMessage(cMessageSource* source)
    {
        std::vector<cWindowMessage> messages;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        while (messages.empty() && std::chrono::steady_clock::now() < deadline)
        {
            source->CollectMessages(messages);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return messages;
    }

    std::vector<std::string> trace;
    cFakeEditor editor{folder / "editor.sock"};
};

TEST_F(cQorrinEditorTest, EditorSeesEveryLineFromTheBannerOnAndThenStart)
{
    cTestApplication application(trace);
    application.Start();
    EXPECT_TRUE(application.IsEditorRunning());
    std::vector<cFakeEditor::cMessage> messages = CollectUntil("start");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().name, "start");
    EXPECT_EQ(messages.back().data, "");
    messages.pop_back();
    std::vector<std::string> lines;
    for (const cFakeEditor::cMessage& message : messages)
    {
        EXPECT_EQ(message.name, "consoleoutput");
        lines.push_back(message.data);
    }
    // Exactly what the console holds, in the same order, first line the banner.
    EXPECT_EQ(lines, ShownLines(application.GetConsole()));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Qorrin Engine [", 0), 0u);
    EXPECT_EQ(editor.GetConnectionCount(), 1);
}

TEST_F(cQorrinEditorTest, CommandLinesArriveAsCopyDataOneEach)
{
    cTestApplication application(trace);
    application.Start();
    ASSERT_TRUE(editor.WaitForConnection(kWait));
    ASSERT_TRUE(editor.SendLine("echo hello"));
    ASSERT_TRUE(editor.SendLine("note two"));
    std::vector<cWindowMessage> messages = PollUntilMessage(application.GetEditorSource());
    while (messages.size() < 2)
    {
        std::vector<cWindowMessage> more = PollUntilMessage(application.GetEditorSource());
        if (more.empty())
        {
            break;
        }
        messages.insert(messages.end(), more.begin(), more.end());
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, eWindowMessage::CopyData);
    EXPECT_EQ(messages[0].data, "echo hello");
    EXPECT_EQ(messages[1].data, "note two");
}

TEST_F(cQorrinEditorTest, DroppedLinkIsLoggedAndMadeAgain)
{
    cTestApplication application(trace);
    application.Start();
    ASSERT_TRUE(editor.WaitForConnection(kWait));
    editor.DropConnection();
    cMessageSource* source = application.GetEditorSource();
    std::vector<cWindowMessage> ignored;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (editor.GetConnectionCount() < 2 && std::chrono::steady_clock::now() < deadline)
    {
        source->CollectMessages(ignored);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(editor.GetConnectionCount(), 2);
    ASSERT_TRUE(editor.WaitForConnection(kWait));
    EXPECT_TRUE(ignored.empty());
    std::vector<std::string> shown = ShownLines(application.GetConsole());
    // Closed or reset, depending on what was still unread: either is reported.
    EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                           [](const std::string& line) { return line.rfind("Qorrin: Editor link: ", 0) == 0; }),
              shown.end())
        << ::testing::PrintToString(shown);
    // The new link carries the lines again.
    editor.TakeMessages();
    Log("after the drop", 0, "", "");
    cFakeEditor::cMessage message;
    ASSERT_TRUE(editor.WaitForMessageNamed("consoleoutput", message, kWait));
    EXPECT_EQ(message.data, "after the drop");
}

TEST_F(cQorrinEditorTest, OversizedFrameDropsTheLinkAndIsReported)
{
    cTestApplication application(trace);
    application.Start();
    ASSERT_TRUE(editor.WaitForConnection(kWait));
    const uint32_t length = uint32_t(cEditorLink::kMaxCommand) + 1;
    const unsigned char header[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                     uint8_t(length >> 24)};
    ASSERT_TRUE(editor.SendRaw(header, sizeof header));
    std::vector<cWindowMessage> messages;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (application.IsEditorRunning() && std::chrono::steady_clock::now() < deadline)
    {
        application.GetEditorSource()->CollectMessages(messages);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(messages.empty());
    std::vector<std::string> shown = ShownLines(application.GetConsole());
    EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                           [](const std::string& line) {
                               return line.rfind("Qorrin: Editor link: incoming frame of", 0) == 0;
                           }),
              shown.end());
    // The engine goes on.
    EXPECT_FALSE(application.Frame());
}

TEST_F(cQorrinEditorTest, MessageLimitsAreKept)
{
    cTestApplication application(trace);
    application.Start();
    CollectUntil("start");

    const std::string longest(63, 'n');
    application.SendToEditor(std::string(64, 'x').c_str(), "refused", 7);
    application.SendToEditor(longest.c_str(), "kept", 4);
    std::string big(cEditorLink::kMaxData + 100, 'd');
    application.SendToEditor("big", big.data(), int(big.size()));
    application.SendToEditor("empty", nullptr, 0);
    application.SendToEditor("negative", "abc", -3);

    cFakeEditor::cMessage message;
    ASSERT_TRUE(editor.WaitForMessage(message, kWait));
    EXPECT_EQ(message.name, longest);  // the 64-byte name never went
    EXPECT_EQ(message.data, "kept");
    ASSERT_TRUE(editor.WaitForMessage(message, kWait));
    EXPECT_EQ(message.name, "big");
    EXPECT_EQ(message.data.size(), cEditorLink::kMaxData);
    ASSERT_TRUE(editor.WaitForMessage(message, kWait));
    EXPECT_EQ(message.name, "empty");
    EXPECT_EQ(message.data, "");
    ASSERT_TRUE(editor.WaitForMessage(message, kWait));
    EXPECT_EQ(message.name, "negative");
    EXPECT_EQ(message.data, "");
    EXPECT_EQ(editor.GetMalformedCount(), 0);
}

TEST_F(cQorrinEditorTest, NothingIsSentAfterTheShutdown)
{
    {
        cTestApplication application(trace);
        application.Start();
        CollectUntil("start");
        application.Shutdown();
        EXPECT_FALSE(application.IsEditorRunning());
        application.SendToEditor("late", "x", 1);
        Log("late line", 0, "", "");
    }
    EXPECT_TRUE(editor.WaitForDisconnect(kWait));
    EXPECT_TRUE(editor.TakeMessages().empty());
}

class cQorrinNoEditorTest : public cApplicationTest
{
};

TEST_F(cQorrinNoEditorTest, WithoutAnEditorStartUpAndLoggingSendNothing)
{
    std::vector<std::string> trace;
    cTestApplication application(trace);
    application.Start();
    EXPECT_FALSE(application.IsEditorRunning());
    application.SendToEditor("start", nullptr, 0);
    std::vector<cWindowMessage> messages;
    application.GetEditorSource()->CollectMessages(messages);
    EXPECT_TRUE(messages.empty());
    // An editor that appears later is found by the pump's polls.
    cFakeEditor lateEditor(folder / "editor.sock");
    ASSERT_TRUE(lateEditor.Start());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (!application.IsEditorRunning() && std::chrono::steady_clock::now() < deadline)
    {
        application.GetEditorSource()->CollectMessages(messages);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(application.IsEditorRunning());
    EXPECT_TRUE(messages.empty());
}
}  // namespace
