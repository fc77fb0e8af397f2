#include "engine/platform/cUnixSocket.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
    {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

bool IsSocketFile(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool Wait(int socket, short events, int timeoutMilliseconds)
{
    if (socket < 0)
    {
        return false;
    }
    pollfd entry{socket, events, 0};
    int result;
    do
    {
        result = ::poll(&entry, 1, timeoutMilliseconds);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

}  // namespace

int cUnixSocket::Connect(const std::string& path)
{
    sockaddr_un address;
    if (!MakeAddress(path, address) || !IsSocketFile(path))
    {
        return -1;
    }
    int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
    {
        return -1;
    }
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        // A full backlog (EAGAIN) is a failed attempt too: the caller tries later.
        ::close(handle);
        return -1;
    }
    return handle;
}

int cUnixSocket::Listen(const std::string& path, bool replaceStale)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
    {
        return -1;
    }
    if (IsSocketFile(path))
    {
        if (!replaceStale)
        {
            int probe = Connect(path);
            if (probe >= 0)
            {
                ::close(probe);
                return -1;
            }
        }
        ::unlink(path.c_str());
    }
    int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
    {
        return -1;
    }
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(handle, 8) != 0)
    {
        ::close(handle);
        return -1;
    }
    return handle;
}

int cUnixSocket::Accept(int listener)
{
    if (listener < 0)
    {
        return -1;
    }
    int handle;
    do
    {
        handle = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

bool cUnixSocket::GetPeerUid(int socket, uid_t& uid)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
    {
        return false;
    }
    uid = credentials.uid;
    return true;
}

bool cUnixSocket::WaitReadable(int socket, int timeoutMilliseconds)
{
    return Wait(socket, POLLIN, timeoutMilliseconds);
}

bool cUnixSocket::WaitWritable(int socket, int timeoutMilliseconds)
{
    return Wait(socket, POLLOUT, timeoutMilliseconds);
}

void cUnixSocket::Close(int& socket)
{
    if (socket >= 0)
    {
        ::close(socket);
    }
    socket = -1;
}
