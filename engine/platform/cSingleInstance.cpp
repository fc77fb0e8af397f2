#include "engine/platform/cSingleInstance.h"

#include "engine/platform/cDiskPath.h"
#include "engine/platform/cUnixSocket.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

cSingleInstance::cSingleInstance(const std::string& name) : name(name) {}

cSingleInstance::~cSingleInstance()
{
    Release();
}

void cSingleInstance::Release()
{
    if (listener >= 0)
    {
        cUnixSocket::Close(listener);
        ::unlink(socketPath.c_str());
    }
    // The lock file stays: removing it would let a third process lock a new
    // file while a second still holds the old one.
    cUnixSocket::Close(lockFile);
}

cSingleInstance::eResult cSingleInstance::Acquire()
{
    if (lockFile >= 0)
    {
        return eResult::First;
    }
    std::string folder = cDiskPath::GetRuntimeFolder();
    if (folder.empty())
    {
        return eResult::Unavailable;
    }
    lockPath = folder + "/" + name + ".lock";
    socketPath = folder + "/" + name + ".sock";

    int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
    {
        return eResult::Unavailable;
    }
    int result;
    do
    {
        result = ::flock(lock, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        bool taken = errno == EWOULDBLOCK;
        ::close(lock);
        if (!taken)
        {
            return eResult::Unavailable;
        }
        // Ask the first process to come to the front: the connection itself is
        // the request, and it waits in the listener's queue after we close it.
        // A first process that is just starting may not listen yet: then it
        // simply stays where it is.
        int request = cUnixSocket::Connect(socketPath);
        cUnixSocket::Close(request);
        return eResult::AlreadyRunning;
    }
    lockFile = lock;
    // We hold the lock, so any socket left at the path belongs to a dead run.
    listener = cUnixSocket::Listen(socketPath, true);
    return eResult::First;
}

bool cSingleInstance::TakeRaiseRequest()
{
    bool requested = false;
    for (;;)
    {
        int connection = cUnixSocket::Accept(listener);
        if (connection < 0)
        {
            break;
        }
        uid_t peer = 0;
        if (cUnixSocket::GetPeerUid(connection, peer) && peer == ::geteuid())
        {
            requested = true;
        }
        cUnixSocket::Close(connection);
    }
    return requested;
}

void cSingleInstance::CollectMessages(std::vector<cWindowMessage>& messages)
{
    if (!TakeRaiseRequest())
    {
        return;
    }
    cWindowMessage message;
    message.kind = eWindowMessage::QueryOpen;
    messages.push_back(message);
}
