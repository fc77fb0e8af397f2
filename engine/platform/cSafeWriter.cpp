#include "engine/platform/cSafeWriter.h"

#include "engine/platform/cDiskPath.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::mutex gHookLock;
cSafeWriter::FaultHook gHook;
std::atomic<bool> gHookSet{false};
std::atomic<unsigned> gTempCounter{0};

bool Injected(cSafeWriter::eStage stage, const std::string& path)
{
    if (!gHookSet.load())
    {
        return false;
    }
    cSafeWriter::FaultHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookLock);
        hook = gHook;
    }
    return hook && hook(stage, path);
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        return ".";
    }
    if (slash == 0)
    {
        return "/";
    }
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the rename durable; a failure here no longer endangers the data.
void SyncFolder(const std::string& folder)
{
    int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0)
    {
        ::fsync(handle);
        ::close(handle);
    }
}

}  // namespace

void cSafeWriter::SetFaultHook(FaultHook hook)
{
    std::lock_guard<std::mutex> lock(gHookLock);
    gHook = std::move(hook);
    gHookSet.store(bool(gHook));
}

cSafeWriter::~cSafeWriter()
{
    Abort();
}

bool cSafeWriter::Fail(int error)
{
    if (!failed)
    {
        errorNumber = error;
    }
    failed = true;
    return false;
}

bool cSafeWriter::Begin(const char* request)
{
    Abort();
    path.clear();
    errorNumber = 0;
    failed = false;
    if (!cDiskPath::ResolveForWriting(request, path, true))
    {
        return Fail(ENOENT);
    }

    // A link is kept: its target is rewritten, not replaced by a plain file.
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        char* target = ::realpath(path.c_str(), nullptr);
        if (target)
        {
            path = target;
            std::free(target);
        }
    }

    mode_t mode = 0666;
    if (::stat(path.c_str(), &info) == 0)
    {
        if (!S_ISREG(info.st_mode))
        {
            return Fail(EISDIR);
        }
        if (::access(path.c_str(), W_OK) != 0)
        {
            return Fail(EACCES);
        }
        mode = info.st_mode & 07777;
    }

    std::string folder = FolderOf(path);
    std::string stem = folder + "/." + NameOf(path) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100 && file < 0; ++attempt)
    {
        tempPath = stem + std::to_string(gTempCounter.fetch_add(1)) + ".tmp";
        file = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (file < 0 && errno != EEXIST)
        {
            break;
        }
    }
    if (file < 0)
    {
        int error = errno;
        tempPath.clear();
        return Fail(error);
    }
    // The umask applies to a new file only; an old file keeps its own mode.
    if (mode != 0666)
    {
        ::fchmod(file, mode);
    }
    return true;
}

bool cSafeWriter::Write(const void* data, size_t count)
{
    if (failed || file < 0)
    {
        return Fail(errorNumber ? errorNumber : EBADF);
    }
    const char* bytes = static_cast<const char*>(data);
    while (count > 0)
    {
        if (Injected(eStage::Write, path))
        {
            return Fail(ENOSPC);
        }
        size_t chunk = count > size_t(INT_MAX) ? size_t(INT_MAX) : count;
        ssize_t written = ::write(file, bytes, chunk);
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            return Fail(written < 0 ? errno : ENOSPC);
        }
        bytes += written;
        count -= size_t(written);
    }
    return true;
}

bool cSafeWriter::Commit()
{
    if (failed || file < 0)
    {
        int error = errorNumber ? errorNumber : EBADF;
        Abort();
        return Fail(error);
    }
    int syncError = Injected(eStage::Sync, path) ? ENOSPC : 0;
    if (syncError == 0 && ::fsync(file) != 0)
    {
        syncError = errno;
    }
    if (syncError != 0)
    {
        Abort();
        return Fail(syncError);
    }
    int handle = file;
    file = -1;
    if (::close(handle) != 0)
    {
        int error = errno;
        Abort();
        return Fail(error);
    }
    if (Injected(eStage::Rename, path))
    {
        Abort();
        return Fail(EIO);
    }
    if (::rename(tempPath.c_str(), path.c_str()) != 0)
    {
        int error = errno;
        Abort();
        return Fail(error);
    }
    tempPath.clear();
    SyncFolder(FolderOf(path));
    return true;
}

void cSafeWriter::Abort()
{
    if (file >= 0)
    {
        ::close(file);
        file = -1;
    }
    if (!tempPath.empty())
    {
        ::unlink(tempPath.c_str());
        tempPath.clear();
    }
}
