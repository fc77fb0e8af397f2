#include "engine/platform/cEditorLink.h"

#include "engine/platform/cClock.h"
#include "engine/platform/cDiskPath.h"
#include "engine/platform/cUnixSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr size_t kHeaderSize = 4;

uint32_t ReadLength(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void WriteLength(unsigned char* bytes, uint32_t length)
{
    bytes[0] = uint8_t(length);
    bytes[1] = uint8_t(length >> 8);
    bytes[2] = uint8_t(length >> 16);
    bytes[3] = uint8_t(length >> 24);
}

}  // namespace

std::string cEditorLink::GetDefaultSocketPath()
{
    const char* path = std::getenv("QORRIN_EDITOR_SOCKET");
    if (path && path[0])
    {
        return path;
    }
    std::string folder = cDiskPath::GetRuntimeFolder();
    if (folder.empty())
    {
        return "";
    }
    return folder + "/qorrin-editor.sock";
}

cEditorLink::cEditorLink() : cEditorLink(GetDefaultSocketPath(), ::geteuid()) {}

cEditorLink::cEditorLink(const std::string& socketPath, uid_t allowedUid)
    : socketPath(socketPath), allowedUid(allowedUid)
{
    outgoing.reserve(kHeaderSize + kBufferSize);
}

cEditorLink::~cEditorLink()
{
    Disconnect();
}

bool cEditorLink::Connect()
{
    std::lock_guard<std::mutex> guard(lock);
    if (socket >= 0)
    {
        return true;
    }
    int handle = cUnixSocket::Connect(socketPath);
    if (handle < 0)
    {
        return false;
    }
    uid_t peer = 0;
    if (!cUnixSocket::GetPeerUid(handle, peer) || peer != allowedUid)
    {
        cUnixSocket::Close(handle);
        // Reported once, not on every retry.
        if (!refusalReported)
        {
            dropReason = "Editor link: the editor at '" + socketPath + "' runs as user " + std::to_string(peer) +
                         ", not as this user. Connection refused.";
        }
        refusalReported = true;
        return false;
    }
    socket = handle;
    incoming.clear();
    refusalReported = false;
    return true;
}

void cEditorLink::Disconnect()
{
    std::lock_guard<std::mutex> guard(lock);
    cUnixSocket::Close(socket);
    incoming.clear();
}

bool cEditorLink::IsConnected() const
{
    std::lock_guard<std::mutex> guard(lock);
    return socket >= 0;
}

void cEditorLink::SetSendTimeout(int milliseconds)
{
    std::lock_guard<std::mutex> guard(lock);
    sendTimeout = milliseconds < 0 ? 0 : milliseconds;
}

void cEditorLink::DropLocked(const std::string& reason)
{
    cUnixSocket::Close(socket);
    incoming.clear();
    dropReason = reason;
}

bool cEditorLink::SendLocked(const unsigned char* bytes, size_t count)
{
    uint32_t deadline = cClock::GetTickCount() + uint32_t(sendTimeout);
    while (count > 0)
    {
        ssize_t sent = ::send(socket, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
        {
            bytes += sent;
            count -= size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
        {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            int32_t left = int32_t(deadline - cClock::GetTickCount());
            if (left > 0 && cUnixSocket::WaitWritable(socket, left))
            {
                continue;
            }
            DropLocked("Editor link: the editor stopped reading. Connection dropped.");
            return false;
        }
        DropLocked(std::string("Editor link: send failed (") + std::strerror(errno) + "). Connection dropped.");
        return false;
    }
    return true;
}

bool cEditorLink::Send(const char* name, const void* data, size_t length)
{
    if (!name)
    {
        return false;
    }
    size_t nameLength = ::strnlen(name, kNameSize);
    if (nameLength >= kNameSize)
    {
        return false;
    }
    if (!data)
    {
        length = 0;
    }
    if (length > kMaxData)
    {
        length = kMaxData;
    }

    std::lock_guard<std::mutex> guard(lock);
    if (socket < 0)
    {
        return false;
    }
    outgoing.assign(kHeaderSize + kNameSize + length, 0);
    WriteLength(outgoing.data(), uint32_t(kNameSize + length));
    std::memcpy(outgoing.data() + kHeaderSize, name, nameLength);
    if (length)
    {
        std::memcpy(outgoing.data() + kHeaderSize + kNameSize, data, length);
    }
    return SendLocked(outgoing.data(), outgoing.size());
}

cEditorLink::eReceive cEditorLink::Receive(std::string& text)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!dropReason.empty())
    {
        text = dropReason;
        dropReason.clear();
        return eReceive::Dropped;
    }
    if (socket < 0)
    {
        return eReceive::Nothing;
    }

    for (;;)
    {
        // Read only what the current frame still needs, so no bytes of the
        // next frame are held here.
        size_t have = incoming.size();
        size_t want = kHeaderSize;
        if (have >= kHeaderSize)
        {
            uint32_t length = ReadLength(incoming.data());
            if (length > kMaxCommand)
            {
                DropLocked("Editor link: incoming frame of " + std::to_string(length) + " bytes exceeds " +
                           std::to_string(kMaxCommand) + " bytes. Connection dropped.");
                text = dropReason;
                dropReason.clear();
                return eReceive::Dropped;
            }
            want = kHeaderSize + length;
            if (have == want)
            {
                const char* line = reinterpret_cast<const char*>(incoming.data() + kHeaderSize);
                text.assign(line, ::strnlen(line, length));
                incoming.clear();
                return eReceive::Line;
            }
        }
        incoming.resize(want);
        ssize_t count = ::recv(socket, incoming.data() + have, want - have, MSG_DONTWAIT);
        if (count > 0)
        {
            incoming.resize(have + size_t(count));
            continue;
        }
        incoming.resize(have);
        if (count < 0 && errno == EINTR)
        {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            return eReceive::Nothing;
        }
        if (count == 0)
        {
            DropLocked("Editor link: the editor closed the connection.");
        }
        else
        {
            DropLocked(std::string("Editor link: receive failed (") + std::strerror(errno) + "). Connection dropped.");
        }
        text = dropReason;
        dropReason.clear();
        return eReceive::Dropped;
    }
}
