#include "tests/support/cFakeEditor.h"

#include "engine/platform/cUnixSocket.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr size_t kHeaderSize = 4;
constexpr size_t kNameSize = 64;
constexpr uint32_t kLargestFrame = 16u << 20; // beyond any real message: a broken stream

uint32_t ReadLength(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

std::chrono::steady_clock::time_point After(int milliseconds)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

} // namespace

cFakeEditor::cFakeEditor(const std::string& socketPath) : mSocketPath(socketPath), mAllowedUid(::geteuid())
{
}

cFakeEditor::~cFakeEditor()
{
    Stop();
}

bool cFakeEditor::Start()
{
    if (mThread.joinable())
    {
        return true;
    }
    mListener = cUnixSocket::Listen(mSocketPath, false);
    if (mListener < 0)
    {
        return false;
    }
    if (::pipe2(mWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        cUnixSocket::Close(mListener);
        return false;
    }
    mStopping = false;
    mThread = std::thread([this] { Run(); });
    return true;
}

void cFakeEditor::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
    }
    Wake();
    if (mThread.joinable())
    {
        mThread.join();
    }
    std::lock_guard<std::mutex> lock(mLock);
    CloseConnectionLocked();
    if (mListener >= 0)
    {
        cUnixSocket::Close(mListener);
        ::unlink(mSocketPath.c_str());
    }
    cUnixSocket::Close(mWakePipe[0]);
    cUnixSocket::Close(mWakePipe[1]);
    mChanged.notify_all();
}

void cFakeEditor::SetAllowedUid(uid_t uid)
{
    std::lock_guard<std::mutex> lock(mLock);
    mAllowedUid = uid;
}

void cFakeEditor::Wake()
{
    if (mWakePipe[1] >= 0)
    {
        char byte = 1;
        [[maybe_unused]] ssize_t ignored = ::write(mWakePipe[1], &byte, 1);
    }
}

void cFakeEditor::CloseConnectionLocked()
{
    if (mConnection >= 0)
    {
        cUnixSocket::Close(mConnection);
        mIncoming.clear();
        mChanged.notify_all();
    }
}

void cFakeEditor::Run()
{
    for (;;)
    {
        pollfd entries[3];
        nfds_t count = 0;
        {
            std::lock_guard<std::mutex> lock(mLock);
            if (mStopping)
            {
                return;
            }
            entries[count++] = {mWakePipe[0], POLLIN, 0};
            entries[count++] = {mListener, POLLIN, 0};
            if (mConnection >= 0 && mReading)
            {
                entries[count++] = {mConnection, POLLIN, 0};
            }
        }
        ::poll(entries, count, 200);

        std::lock_guard<std::mutex> lock(mLock);
        if (mStopping)
        {
            return;
        }
        char drain[64];
        while (::read(mWakePipe[0], drain, sizeof drain) > 0)
        {
        }
        AcceptPending();
        if (mReading)
        {
            ReadPending();
        }
    }
}

void cFakeEditor::AcceptPending()
{
    for (;;)
    {
        int connection = cUnixSocket::Accept(mListener);
        if (connection < 0)
        {
            return;
        }
        uid_t peer = 0;
        if (!cUnixSocket::GetPeerUid(connection, peer) || peer != mAllowedUid)
        {
            cUnixSocket::Close(connection);
            ++mRefused;
            mChanged.notify_all();
            continue;
        }
        CloseConnectionLocked();
        mConnection = connection;
        ++mConnections;
        mChanged.notify_all();
    }
}

void cFakeEditor::ReadPending()
{
    while (mConnection >= 0)
    {
        unsigned char chunk[65536];
        ssize_t count = ::recv(mConnection, chunk, sizeof chunk, MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
        {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            return;
        }
        if (count <= 0)
        {
            CloseConnectionLocked();
            return;
        }
        mIncoming.insert(mIncoming.end(), chunk, chunk + count);

        size_t offset = 0;
        while (mIncoming.size() - offset >= kHeaderSize)
        {
            uint32_t length = ReadLength(mIncoming.data() + offset);
            if (length > kLargestFrame)
            {
                ++mMalformed;
                CloseConnectionLocked();
                return;
            }
            if (mIncoming.size() - offset < kHeaderSize + length)
            {
                break;
            }
            const char* frame = reinterpret_cast<const char*>(mIncoming.data() + offset + kHeaderSize);
            if (length < kNameSize)
            {
                ++mMalformed;
            }
            else
            {
                cMessage message;
                message.name.assign(frame, ::strnlen(frame, kNameSize));
                message.data.assign(frame + kNameSize, length - kNameSize);
                mMessages.push_back(std::move(message));
            }
            offset += kHeaderSize + length;
        }
        mIncoming.erase(mIncoming.begin(), mIncoming.begin() + std::ptrdiff_t(offset));
        mChanged.notify_all();
    }
}

bool cFakeEditor::IsConnected() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mConnection >= 0;
}

bool cFakeEditor::WaitForConnection(int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> lock(mLock);
    return mChanged.wait_until(lock, After(timeoutMilliseconds), [this] { return mConnection >= 0; });
}

bool cFakeEditor::WaitForDisconnect(int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> lock(mLock);
    return mChanged.wait_until(lock, After(timeoutMilliseconds), [this] { return mConnection < 0; });
}

int cFakeEditor::GetConnectionCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mConnections;
}

int cFakeEditor::GetRefusedCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mRefused;
}

int cFakeEditor::GetMalformedCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mMalformed;
}

bool cFakeEditor::WaitForMessage(cMessage& message, int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> lock(mLock);
    if (!mChanged.wait_until(lock, After(timeoutMilliseconds), [this] { return !mMessages.empty(); }))
    {
        return false;
    }
    message = std::move(mMessages.front());
    mMessages.pop_front();
    return true;
}

bool cFakeEditor::WaitForMessageNamed(const std::string& name, cMessage& message, int timeoutMilliseconds)
{
    auto deadline = After(timeoutMilliseconds);
    std::unique_lock<std::mutex> lock(mLock);
    for (;;)
    {
        while (!mMessages.empty())
        {
            cMessage next = std::move(mMessages.front());
            mMessages.pop_front();
            if (next.name == name)
            {
                message = std::move(next);
                return true;
            }
        }
        if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout && mMessages.empty())
        {
            return false;
        }
    }
}

std::vector<cFakeEditor::cMessage> cFakeEditor::TakeMessages()
{
    std::lock_guard<std::mutex> lock(mLock);
    std::vector<cMessage> messages(std::make_move_iterator(mMessages.begin()), std::make_move_iterator(mMessages.end()));
    mMessages.clear();
    return messages;
}

bool cFakeEditor::SendLine(const std::string& line)
{
    std::vector<unsigned char> frame(kHeaderSize + line.size());
    uint32_t length = uint32_t(line.size());
    for (int i = 0; i < 4; ++i)
    {
        frame[size_t(i)] = uint8_t(length >> (8 * i));
    }
    std::memcpy(frame.data() + kHeaderSize, line.data(), line.size());
    return SendRaw(frame.data(), frame.size());
}

bool cFakeEditor::SendRaw(const void* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mLock);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (size > 0)
    {
        if (mConnection < 0)
        {
            return false;
        }
        ssize_t sent = ::send(mConnection, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
        {
            bytes += sent;
            size -= size_t(sent);
        }
        else if (sent < 0 && errno == EINTR)
        {
            continue;
        }
        else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (!cUnixSocket::WaitWritable(mConnection, 30000)) // generous: the engine may be busy under load
            {
                return false;
            }
        }
        else
        {
            return false;
        }
    }
    return true;
}

void cFakeEditor::DropConnection()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        CloseConnectionLocked();
    }
    Wake();
}

void cFakeEditor::SetReading(bool reading)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mReading = reading;
    }
    Wake();
}
