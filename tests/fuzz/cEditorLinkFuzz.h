#pragma once
// Fuzz harness of the editor link's receive path: the link connects to a
// listening socket of ours, the accepted end plays the editor and sends the
// input (after its first byte) in pieces whose sizes the first byte chooses,
// then closes. Receive is polled between the pieces, as the main loop would.
// A plain reading of the frames (4-byte little-endian length, the line up to
// its first NUL) predicts every line, and the link must drop at an oversized
// frame and at the end of the input.
#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "engine/platform/cEditorLink.h"
#include "engine/platform/cUnixSocket.h"
#include "tests/fuzz/cFuzzSupport.h"

class cEditorLinkFuzz
{
public:
    cEditorLinkFuzz() : socketPath(folder.Path() + "/editor.sock")
    {
        listener = cUnixSocket::Listen(socketPath, true);
        QORRIN_FUZZ_CHECK(listener >= 0, "cannot listen at " + socketPath);
    }
    ~cEditorLinkFuzz() { cUnixSocket::Close(listener); }
    cEditorLinkFuzz(const cEditorLinkFuzz&) = delete;
    cEditorLinkFuzz& operator=(const cEditorLinkFuzz&) = delete;

    void Run(const uint8_t* data, size_t size)
    {
        if (size == 0)
        {
            return;
        }
        dropReason.clear();
        size_t piece = size_t(data[0] % 16) * size_t(data[0] % 16) + 1;  // 1 to 226 bytes
        const uint8_t* bytes = data + 1;
        size_t count = size - 1;
        std::vector<std::string> expected;
        bool oversized = Expect(bytes, count, expected);

        cEditorLink link(socketPath, ::geteuid());
        QORRIN_FUZZ_CHECK(link.Connect(), "connect");
        int editor = -1;
        for (int attempt = 0; attempt < 1000 && editor < 0; ++attempt)
        {
            editor = cUnixSocket::Accept(listener);
        }
        QORRIN_FUZZ_CHECK(editor >= 0, "accept");

        std::vector<std::string> lines;
        bool dropped = false;
        size_t sent = 0;
        while (sent < count && !dropped)
        {
            size_t want = count - sent < piece ? count - sent : piece;
            ssize_t wrote = ::send(editor, bytes + sent, want, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (wrote > 0)
            {
                sent += size_t(wrote);
            }
            else if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            {
                break;  // the link hung up (an oversized frame)
            }
            dropped = Poll(link, lines);
        }
        cUnixSocket::Close(editor);
        for (int round = 0; round < 100000 && !dropped; ++round)
        {
            dropped = Poll(link, lines);
        }
        QORRIN_FUZZ_CHECK(dropped, "the link did not notice the editor closing");
        QORRIN_FUZZ_CHECK(!link.IsConnected(), "dropped but still connected");
        QORRIN_FUZZ_CHECK(lines.size() == expected.size(), "line count");
        for (size_t index = 0; index < lines.size(); ++index)
        {
            QORRIN_FUZZ_CHECK(lines[index] == expected[index], "line " + std::to_string(index));
        }
        QORRIN_FUZZ_CHECK(oversized == (dropReason.find("exceeds") != std::string::npos), "drop reason: " + dropReason);
        std::string text;
        QORRIN_FUZZ_CHECK(link.Receive(text) == cEditorLink::eReceive::Nothing, "a dropped link still receives");
    }

private:
    // The lines the frames carry, up to the first oversized frame (true when there is one).
    static bool Expect(const uint8_t* bytes, size_t count, std::vector<std::string>& lines)
    {
        size_t position = 0;
        while (count - position >= 4)
        {
            uint32_t length = uint32_t(bytes[position]) | uint32_t(bytes[position + 1]) << 8 |
                              uint32_t(bytes[position + 2]) << 16 | uint32_t(bytes[position + 3]) << 24;
            if (length > cEditorLink::kMaxCommand)
            {
                return true;
            }
            if (count - position - 4 < length)
            {
                return false;
            }
            std::string line(reinterpret_cast<const char*>(bytes + position + 4), length);
            lines.push_back(line.substr(0, line.find('\0')));
            position += 4 + length;
        }
        return false;
    }

    // True when the link reported its drop.
    bool Poll(cEditorLink& link, std::vector<std::string>& lines)
    {
        for (;;)
        {
            std::string text;
            cEditorLink::eReceive result = link.Receive(text);
            if (result == cEditorLink::eReceive::Nothing)
            {
                return false;
            }
            if (result == cEditorLink::eReceive::Dropped)
            {
                dropReason = text;
                return true;
            }
            lines.push_back(text);
        }
    }

    cFuzzFolder folder;
    std::string socketPath;
    int listener = -1;
    std::string dropReason;
};
