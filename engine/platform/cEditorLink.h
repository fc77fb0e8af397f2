#pragma once
// The link to the external level editor, in place of the editor's window and
// WM_COPYDATA. The editor runs a stream socket at $QORRIN_EDITOR_SOCKET, else
// at $XDG_RUNTIME_DIR/qorrin-editor.sock (the private runtime folder when that
// is unset); the engine connects at start-up and again whenever the link has
// dropped, and "the editor exists" exactly while that connection stands. Only
// an editor of our own user id is accepted (SO_PEERCRED).
//
// Every message, both ways, is a frame: a 4-byte little-endian length, then
// that many bytes. To the editor the bytes are a cEditorMessage: the name
// NUL-padded to 64 bytes, then the data. From the editor they are one command
// line (no terminator). Sends come from the main and the job thread and are
// serialised; a send waits at most the send timeout for an editor that stopped
// reading, then drops the link. Receiving is polled from the main thread and
// never waits; partial frames are kept until complete.
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

class cEditorLink
{
public:
    static constexpr size_t kNameSize = 64;
    static constexpr size_t kBufferSize = 131072;
    static constexpr size_t kMaxData = kBufferSize - kNameSize;  // 131008
    static constexpr size_t kMaxCommand = 131072;
    static constexpr int kDefaultSendTimeout = 2000;  // ms

    enum class eReceive
    {
        Nothing,  // no complete command line waits
        Line,     // text is one command line
        Dropped   // text says why the link is gone (log it); Connect may follow
    };

    // The editor's socket path from the environment.
    static std::string GetDefaultSocketPath();

    cEditorLink();
    // A link to socketPath accepting only peers of allowedUid.
    cEditorLink(const std::string& socketPath, uid_t allowedUid);
    ~cEditorLink();
    cEditorLink(const cEditorLink&) = delete;
    cEditorLink& operator=(const cEditorLink&) = delete;

    // One connection attempt unless connected; cheap when no socket is there.
    bool Connect();
    void Disconnect();
    bool IsConnected() const;

    // Sends one message. False when not connected, when the name has 64 bytes
    // or more (refused, nothing sent), or when the send failed (link dropped).
    // Data beyond kMaxData bytes is cut.
    bool Send(const char* name, const void* data, size_t length);

    // The next complete command line, if any. A frame longer than kMaxCommand
    // drops the link. A line ends at its first NUL byte, if it has one.
    eReceive Receive(std::string& text);

    void SetSendTimeout(int milliseconds);
    const std::string& GetSocketPath() const { return socketPath; }

private:
    void DropLocked(const std::string& reason);
    bool SendLocked(const unsigned char* bytes, size_t count);

    mutable std::mutex lock;
    std::string socketPath;
    uid_t allowedUid;
    int socket = -1;
    int sendTimeout = kDefaultSendTimeout;
    std::vector<unsigned char> outgoing;
    std::vector<unsigned char> incoming;
    std::string dropReason;  // waits for the next Receive
    bool refusalReported = false;
};
