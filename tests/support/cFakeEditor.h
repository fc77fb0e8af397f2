#pragma once
// A stand-in for the external level editor, for tests and for trying the
// engine by hand (tools/fake_editor). It listens on a socket path, accepts the
// engine (one connection at a time; a newer one replaces the old), checks the
// peer's user id, collects the engine's messages (frames of a 64-byte
// NUL-padded name and data) on its own thread, and sends command lines. It
// speaks the same framing as cEditorLink but shares no code with it beyond
// the socket helpers, so a fault in one does not hide in the other.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class cFakeEditor
{
public:
    struct cMessage
    {
        std::string name; // up to the first NUL of the 64-byte field
        std::string data;
    };

    explicit cFakeEditor(const std::string& socketPath);
    ~cFakeEditor();
    cFakeEditor(const cFakeEditor&) = delete;
    cFakeEditor& operator=(const cFakeEditor&) = delete;

    // Listens and starts the reading thread; false when the path cannot be bound.
    bool Start();
    // Closes the connection and the listener and removes the socket file.
    void Stop();

    // Only engines of this user id are kept (default: our own).
    void SetAllowedUid(uid_t uid);

    bool IsConnected() const;
    bool WaitForConnection(int timeoutMilliseconds);
    bool WaitForDisconnect(int timeoutMilliseconds);
    // Connections accepted (and kept) so far, and those refused by user id.
    int GetConnectionCount() const;
    int GetRefusedCount() const;
    // Frames shorter than the 64-byte name field.
    int GetMalformedCount() const;

    // The oldest message not yet taken.
    bool WaitForMessage(cMessage& message, int timeoutMilliseconds);
    // The oldest message of that name, dropping older ones of other names.
    bool WaitForMessageNamed(const std::string& name, cMessage& message, int timeoutMilliseconds);
    std::vector<cMessage> TakeMessages();

    // One command line as one frame.
    bool SendLine(const std::string& line);
    // Bytes exactly as given (for broken or oversized frames).
    bool SendRaw(const void* data, size_t size);
    // Closes the engine's connection from the editor's side.
    void DropConnection();
    // While not reading, the engine's sends fill the socket and then wait.
    void SetReading(bool reading);

private:
    void Run();
    void AcceptPending();
    void ReadPending();
    void CloseConnectionLocked();
    void Wake();

    std::string mSocketPath;
    uid_t mAllowedUid;
    int mListener = -1;
    int mConnection = -1;
    int mWakePipe[2] = {-1, -1};
    bool mStopping = false;
    bool mReading = true;
    int mConnections = 0;
    int mRefused = 0;
    int mMalformed = 0;
    std::vector<unsigned char> mIncoming;
    std::deque<cMessage> mMessages;
    mutable std::mutex mLock;
    std::condition_variable mChanged;
    std::thread mThread;
};
