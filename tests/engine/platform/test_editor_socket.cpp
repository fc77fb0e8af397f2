// The editor link against the fake editor: frames both ways, the limits, the
// peer check, a stalled editor, and reconnection after the editor restarts.
#include "engine/platform/cEditorLink.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cFakeEditor.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{

// Runs a cEditorLink against a fake editor that listens on a socket file in a scratch folder. The
// fixture starts the editor before a test body runs; a test then connects the link, passes
// messages one way or the other and checks what the far side saw. Outgoing messages carry a name
// and data, while incoming ones are a four-byte length followed by text. Receive hands back lines
// and also the news that the link was dropped, so a test learns the reason for a drop from the
// text of that call.
constexpr int kWait = 30000; // ms; generous, the tests never measure time

class EditorLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mFolder.Path().empty());
        ASSERT_TRUE(mEditor.Start());
    }

    // Polls as the main loop would, until something other than Nothing.
    cEditorLink::eReceive Poll(cEditorLink& link, std::string& text)
    {
        // The deadline is looked at only after a Receive, so the link is asked at least once. On a
        // timeout the result is Nothing, which fails the caller's comparison with Line or Dropped.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        for (;;)
        {
            cEditorLink::eReceive result = link.Receive(text);
            if (result != cEditorLink::eReceive::Nothing || std::chrono::steady_clock::now() > deadline)
            {
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void ConnectLink()
    {
        ASSERT_TRUE(mLink.Connect());
        ASSERT_TRUE(mEditor.WaitForConnection(kWait));
    }

    static std::vector<unsigned char> Header(uint32_t length)
    {
        // The length goes out lowest byte first whatever the machine's own order: 131073 is
        // 0x00020001 and becomes 01 00 02 00.
        return {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    }

    // The order of these members matters: the path is built from the folder, and the editor and
    // the link from the path. Destruction runs backwards, so the folder outlives both users of the
    // socket file in it.
    cScratchFolder mFolder;
    std::string mSocketPath = mFolder / "editor.sock";
    cFakeEditor mEditor{mSocketPath};
    cEditorLink mLink{mSocketPath, ::geteuid()};
};

TEST(EditorLinkPathTest, SocketPathFromTheEnvironment)
{
    cEnvironmentGuard environment;
    environment.Set("QORRIN_EDITOR_SOCKET", "/somewhere/editor.sock");
    EXPECT_EQ(cEditorLink::GetDefaultSocketPath(), "/somewhere/editor.sock");
    cScratchFolder runtime;
    // The first variable holds a whole path. It has to be cleared before the second lookup, where
    // the socket's file name is appended to the runtime folder.
    environment.Clear("QORRIN_EDITOR_SOCKET");
    environment.Set("XDG_RUNTIME_DIR", runtime.Path());
    EXPECT_EQ(cEditorLink::GetDefaultSocketPath(), runtime / "qorrin-editor.sock");
}

TEST(EditorLinkPathTest, NoEditorIsCheapAndSilent)
{
    cScratchFolder folder;
    cEditorLink link(folder / "editor.sock", ::geteuid());
    EXPECT_FALSE(link.Connect());
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.Send("start", nullptr, 0));
    std::string text;
    // A failed attempt with no socket file leaves no Dropped behind, so a game without an editor
    // has nothing to report.
    EXPECT_EQ(link.Receive(text), cEditorLink::eReceive::Nothing);
    // A file that is no socket is not touched.
    WriteTextFile(folder / "editor.sock", "not a socket");
    EXPECT_FALSE(link.Connect());
    EXPECT_EQ(ReadTextFile(folder / "editor.sock"), "not a socket");
}

TEST_F(EditorLinkTest, MessagesToTheEditor)
{
    ConnectLink();
    EXPECT_TRUE(mLink.IsConnected());
    // 63 characters is the longest name accepted; the next test has 64 refused.
    const std::string name63(63, 'n');
    struct Case
    {
        std::string name;
        std::string data;
    };
    // The image data is built with an explicit length because its first byte is zero, and a plain
    // C string would end there. Empty data must still arrive as a message of its own.
    const Case cases[] = {
        {"start", ""},
        {"consoleoutput", "Qorrin: Initializing..."},
        {"consoleoutput", ""},
        {"image", std::string("\0\x01\x02\xFF", 4)},
        {name63, "longest name"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(mLink.Send(c.name.c_str(), c.data.data(), c.data.size())) << c.name;
    }
    for (const Case& c : cases)
    {
        cFakeEditor::cMessage message;
        ASSERT_TRUE(mEditor.WaitForMessage(message, kWait)) << c.name;
        EXPECT_EQ(message.name, c.name);
        EXPECT_EQ(message.data, c.data);
    }
    EXPECT_EQ(mEditor.GetMalformedCount(), 0);
}

TEST_F(EditorLinkTest, LongNamesAreRefusedAndLongDataIsCut)
{
    ConnectLink();
    const std::string name64(64, 'n');
    EXPECT_FALSE(mLink.Send(name64.c_str(), "x", 1));
    EXPECT_TRUE(mLink.IsConnected()); // a refused message does not drop the link

    // This is 100 bytes over the limit. The running alphabet shows which end was cut: 100 is not a
    // multiple of 26, so losing the first 100 bytes instead would shift the letters.
    std::string data(cEditorLink::kMaxData + 100, 0);
    for (size_t i = 0; i < data.size(); ++i)
    {
        data[i] = char('a' + i % 26);
    }
    ASSERT_TRUE(mLink.Send("treedata", data.data(), data.size()));
    // If the 100 cut bytes were still written, they would be taken for the start of this message,
    // and its name would not come out as "after".
    ASSERT_TRUE(mLink.Send("after", nullptr, 0));

    cFakeEditor::cMessage message;
    ASSERT_TRUE(mEditor.WaitForMessage(message, kWait));
    EXPECT_EQ(message.name, "treedata"); // nothing of the refused one arrived
    EXPECT_EQ(message.data.size(), size_t(131008));
    EXPECT_EQ(message.data, data.substr(0, 131008));
    ASSERT_TRUE(mEditor.WaitForMessage(message, kWait));
    EXPECT_EQ(message.name, "after");
}

TEST_F(EditorLinkTest, CommandLinesFromTheEditor)
{
    ConnectLink();
    std::string text;
    EXPECT_EQ(mLink.Receive(text), cEditorLink::eReceive::Nothing);

    ASSERT_TRUE(mEditor.SendLine("LoadLevel level01"));
    ASSERT_TRUE(mEditor.SendLine(""));
    // 11 characters, the zero and 7 more make 19. The frame carries all of them, but the line ends
    // at the zero.
    ASSERT_TRUE(mEditor.SendLine(std::string("sp Name Ant\0garbage", 19)));
    ASSERT_TRUE(mEditor.SendLine(std::string(cEditorLink::kMaxCommand, 'a'))); // the largest allowed
    // An empty line is still reported as Line, so callers must go by the result and not by whether
    // the text is empty. The last length is written as a number, so a changed kMaxCommand fails
    // here.
    const std::string expected[] = {"LoadLevel level01", "", "sp Name Ant", std::string(131072, 'a')};
    for (const std::string& line : expected)
    {
        ASSERT_EQ(Poll(mLink, text), cEditorLink::eReceive::Line);
        EXPECT_EQ(text, line);
    }
    // The bytes behind the zero were used up with their frame; left over, they would be read as
    // the next header.
    EXPECT_EQ(mLink.Receive(text), cEditorLink::eReceive::Nothing);
}

TEST_F(EditorLinkTest, PartialFramesWaitForTheirRest)
{
    ConnectLink();
    // 11 is the length of the line, so the whole frame is 15 bytes, sent below as 2, 6 and 7.
    std::vector<unsigned char> frame = Header(11);
    const std::string line = "SelectAll 1";
    frame.insert(frame.end(), line.begin(), line.end());

    std::string text;
    ASSERT_TRUE(mEditor.SendRaw(frame.data(), 2)); // half a header
    // Gives the bytes time to arrive; otherwise Nothing could simply mean that they were still on
    // their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(mLink.Receive(text), cEditorLink::eReceive::Nothing);
    ASSERT_TRUE(mEditor.SendRaw(frame.data() + 2, 6)); // header done, part of the line
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(mLink.Receive(text), cEditorLink::eReceive::Nothing);
    ASSERT_TRUE(mEditor.SendRaw(frame.data() + 8, frame.size() - 8));
    ASSERT_EQ(Poll(mLink, text), cEditorLink::eReceive::Line);
    EXPECT_EQ(text, "SelectAll 1");
}

TEST_F(EditorLinkTest, OversizedIncomingFrameDropsTheLink)
{
    ConnectLink();
    // One byte more than the largest command. Only the header is sent, so the link must decide
    // from the length alone and not wait for the rest.
    std::vector<unsigned char> header = Header(131073);
    ASSERT_TRUE(mEditor.SendRaw(header.data(), header.size()));
    std::string text;
    ASSERT_EQ(Poll(mLink, text), cEditorLink::eReceive::Dropped);
    EXPECT_NE(text.find("131073"), std::string::npos) << text;
    EXPECT_FALSE(mLink.IsConnected());
    EXPECT_TRUE(mEditor.WaitForDisconnect(kWait));
    EXPECT_FALSE(mLink.Send("start", nullptr, 0));
    EXPECT_EQ(mLink.Receive(text), cEditorLink::eReceive::Nothing); // reported once
}

TEST_F(EditorLinkTest, PeerOfAnotherUserIsRefused)
{
    // As root a foreign peer cannot be made, so each side is told to expect
    // another user id than the one the kernel reports.
    std::string text;
    mEditor.SetAllowedUid(::geteuid() + 1);
    ASSERT_TRUE(mLink.Connect()); // the kernel accepts; the editor then hangs up
    // Waiting for the drop first also makes sure that the editor has turned the link away before
    // its counters are read.
    ASSERT_EQ(Poll(mLink, text), cEditorLink::eReceive::Dropped);
    EXPECT_EQ(mEditor.GetRefusedCount(), 1);
    EXPECT_EQ(mEditor.GetConnectionCount(), 0);

    // Now the link is the one that objects. Its Connect fails at once, and the reason is ready for
    // the next Receive without polling.
    cEditorLink strict(mSocketPath, ::geteuid() + 1);
    EXPECT_FALSE(strict.Connect());
    EXPECT_FALSE(strict.IsConnected());
    EXPECT_EQ(strict.Receive(text), cEditorLink::eReceive::Dropped);
    EXPECT_NE(text.find("refused"), std::string::npos) << text;
    EXPECT_FALSE(strict.Connect());
    EXPECT_EQ(strict.Receive(text), cEditorLink::eReceive::Nothing); // not again on every retry
}

TEST_F(EditorLinkTest, ReconnectsAfterTheEditorRestarts)
{
    ConnectLink();
    ASSERT_TRUE(mLink.Send("start", nullptr, 0));
    cFakeEditor::cMessage message;
    // The message must have been read before Stop, so that the drop below comes from the stop and
    // not from unfinished traffic.
    ASSERT_TRUE(mEditor.WaitForMessage(message, kWait));

    mEditor.Stop();
    std::string text;
    ASSERT_EQ(Poll(mLink, text), cEditorLink::eReceive::Dropped);
    EXPECT_FALSE(mLink.IsConnected());
    EXPECT_FALSE(mLink.Connect()); // nothing listens now

    // A second editor takes over the same path, while the link is the same object as before: a
    // dropped link can be connected again.
    cFakeEditor restarted(mSocketPath);
    ASSERT_TRUE(restarted.Start());
    ASSERT_TRUE(mLink.Connect());
    ASSERT_TRUE(restarted.WaitForConnection(kWait));
    ASSERT_TRUE(mLink.Send("consoleoutput", "back", 4));
    ASSERT_TRUE(restarted.WaitForMessage(message, kWait));
    EXPECT_EQ(message.data, "back");
    ASSERT_TRUE(restarted.SendLine("Reset"));
    ASSERT_EQ(Poll(mLink, text), cEditorLink::eReceive::Line);
    EXPECT_EQ(text, "Reset");
}

TEST_F(EditorLinkTest, StalledEditorDropsTheLinkInsteadOfBlocking)
{
    ConnectLink();
    mEditor.SetReading(false);
    mLink.SetSendTimeout(100);
    std::string data(cEditorLink::kMaxData, 'x');
    bool sent = true;
    int messages = 0;
    // Sends until the socket's buffers are full and one call runs into the 100 ms limit. A
    // thousand messages would be about 131 MB. The failing call is counted too.
    for (; messages < 1000 && sent; ++messages)
    {
        sent = mLink.Send("image", data.data(), data.size());
    }
    EXPECT_FALSE(sent);
    EXPECT_LT(messages, 1000);
    EXPECT_FALSE(mLink.IsConnected());
    std::string text;
    ASSERT_EQ(mLink.Receive(text), cEditorLink::eReceive::Dropped);
    EXPECT_NE(text.find("stopped reading"), std::string::npos) << text;
}

TEST_F(EditorLinkTest, SendsFromTwoThreadsStayWhole)
{
    ConnectLink();
    // Two megabytes through the socket: under load the editor's thread may fall behind for a while.
    mLink.SetSendTimeout(kWait);
    constexpr int kEach = 200;
    auto sender = [this](const char* name, char fill) {
        for (int i = 0; i < kEach; ++i)
        {
            // The size tells a message's place in its sender's sequence, from 1000 bytes up to
            // 1000 + 199 * 37 = 8363, and the fill tells the sender. A mix-up of the two threads
            // shows in either.
            std::string data(size_t(1000 + i * 37), fill);
            ASSERT_TRUE(mLink.Send(name, data.data(), data.size()));
        }
    };
    std::thread main(sender, "consoleoutput", 'm');
    std::thread job(sender, "materiallist", 'j');
    main.join();
    job.join();

    // The index of the next message due from each sender: after three from one of them, its next
    // must be 1000 + 3 * 37 = 1111 bytes long.
    int counts[2] = {0, 0};
    for (int i = 0; i < 2 * kEach; ++i)
    {
        cFakeEditor::cMessage message;
        ASSERT_TRUE(mEditor.WaitForMessage(message, kWait));
        int which = message.name == "consoleoutput" ? 0 : 1;
        ASSERT_TRUE(which == 0 || message.name == "materiallist") << message.name;
        // Each sender's messages arrive whole and in its own order.
        EXPECT_EQ(message.data, std::string(size_t(1000 + counts[which] * 37), which == 0 ? 'm' : 'j'));
        ++counts[which];
    }
    EXPECT_EQ(mEditor.GetMalformedCount(), 0);
}

} // namespace
