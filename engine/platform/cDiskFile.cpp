/*
 * Answers file queries and opens, reads, replaces, deletes and renames files by request string.
 * Requests go through cDiskPath first, or to cSafeWriter for a whole rewrite, and the system calls
 * here then use the resolved path. Queries and reads accept regular files only, apart from the
 * folder test. Failures come back as false, -1 or null rather than as exceptions for the caller to
 * catch.
 */
#include "engine/platform/cDiskFile.h"

#include "engine/platform/cDiskPath.h"
#include "engine/platform/cSafeWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool StatRequest(const char* request, struct stat& info)
{
    std::string path;
    return cDiskPath::ResolveForReading(request, path, info);
}

// True for "r" and "rb", false for "r+", "w" or null; any mode that could write must take the
// writing path in OpenStdio.
bool ReadsOnly(const char* mode)
{
    return mode && mode[0] == 'r' && !std::strchr(mode, '+');
}

}  // namespace

bool cDiskFile::Exists(const char* request)
{
    struct stat info;
    return StatRequest(request, info) && S_ISREG(info.st_mode);
}

bool cDiskFile::Exists(const char* request, bool& readOnly)
{
    std::string path;
    struct stat info;
    const bool exists = cDiskPath::ResolveForReading(request, path, info) && S_ISREG(info.st_mode);
    // A missing file reports readOnly as false, so IsReadOnly alone cannot tell a writable file
    // from an absent one.
    readOnly = exists && ::access(path.c_str(), W_OK) != 0;
    return exists;
}

bool cDiskFile::IsFolder(const char* request)
{
    struct stat info;
    return StatRequest(request, info) && S_ISDIR(info.st_mode);
}

bool cDiskFile::IsReadOnly(const char* request)
{
    bool readOnly = false;
    Exists(request, readOnly);
    return readOnly;
}

bool cDiskFile::GetSize(const char* request, uint64_t& size)
{
    struct stat info;
    size = 0;
    if (!StatRequest(request, info) || !S_ISREG(info.st_mode))
    {
        return false;
    }
    size = uint64_t(info.st_size);
    return true;
}

// On success the caller owns the descriptor and must close it.
int cDiskFile::OpenForReading(const char* request)
{
    std::string path;
    if (!cDiskPath::ResolveForReading(request, path))
    {
        return -1;
    }
    int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
    {
        return -1;
    }
    struct stat info;
    // Checking the open descriptor judges what was really opened, even if the path changed
    // meanwhile. It also turns away folders, which open accepts with O_RDONLY.
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(handle);
        return -1;
    }
    return handle;
}

FILE* cDiskFile::OpenStdio(const char* request, const char* mode)
{
    if (!mode)
    {
        return nullptr;
    }
    std::string path;
    if (ReadsOnly(mode))
    {
        // The Exists test keeps folders out, since fopen can succeed on one in a reading mode and
        // fail only at the first read.
        if (!Exists(request) || !cDiskPath::ResolveForReading(request, path))
        {
            return nullptr;
        }
    }
    else if (!cDiskPath::ResolveForWriting(request, path, true))
    {
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

bool cDiskFile::ReadWhole(const char* request, std::vector<unsigned char>& data)
{
    data.clear();
    int handle = OpenForReading(request);
    if (handle < 0)
    {
        return false;
    }
    bool ok = true;
    unsigned char chunk[65536];
    for (;;)
    {
        ssize_t count = ::read(handle, chunk, sizeof chunk);
        // A signal interrupted the read before any bytes arrived, so it is simply tried again.
        if (count < 0 && errno == EINTR)
        {
            continue;
        }
        if (count < 0)
        {
            ok = false;
        }
        if (count <= 0)
        {
            break;
        }
        data.insert(data.end(), chunk, chunk + count);
    }
    ::close(handle);
    // An error part way through discards the chunks already gathered, so callers never get a
    // truncated file. An empty file still succeeds, with empty data.
    if (!ok)
    {
        data.clear();
    }
    return ok;
}

bool cDiskFile::Rewrite(const char* request, const void* data, size_t size)
{
    cSafeWriter writer;
    return writer.Begin(request) && writer.Write(data, size) && writer.Commit();
}

bool cDiskFile::Delete(const char* request)
{
    std::string path;
    struct stat info;
    // lstat looks at the resolved entry itself, as unlink does: a symbolic link there is removed
    // and its target left alone.
    if (!cDiskPath::ResolveForReading(request, path) || ::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
    {
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

bool cDiskFile::Rename(const char* from, const char* to)
{
    std::string source;
    std::string target;
    if (!cDiskPath::ResolveForReading(from, source) || !cDiskPath::ResolveForWriting(to, target, false))
    {
        return false;
    }
    // An existing target file is replaced, and a move to another file system fails because rename
    // does not copy.
    return ::rename(source.c_str(), target.c_str()) == 0;
}
