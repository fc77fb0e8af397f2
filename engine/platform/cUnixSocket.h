#pragma once
// Small helpers for the local stream sockets of the single-instance lock and
// the editor link: every socket is close-on-exec and non-blocking, and peers
// are identified by the kernel's credentials (SO_PEERCRED), never by anything
// they send.
#include <string>
#include <sys/types.h>

class cUnixSocket
{
public:
    // A socket connected to path, or -1 (also when path is no socket).
    static int Connect(const std::string& path);
    // A socket listening at path, or -1. With replaceStale an existing socket
    // file is removed first; without it, one that still accepts is left alone
    // and -1 returned. Anything at path that is not a socket is never removed.
    static int Listen(const std::string& path, bool replaceStale);
    // The next pending connection of a listener, or -1 when none waits.
    static int Accept(int listener);
    static bool GetPeerUid(int socket, uid_t& uid);
    // Waits until the socket is readable (or writable), at most timeout ms.
    static bool WaitReadable(int socket, int timeoutMilliseconds);
    static bool WaitWritable(int socket, int timeoutMilliseconds);
    // Closes a socket that is open and marks it closed (-1).
    static void Close(int& socket);
};
