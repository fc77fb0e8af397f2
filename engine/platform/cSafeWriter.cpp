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
    if (!mFailed)
    {
        mError = error;
    }
    mFailed = true;
    return false;
}

bool cSafeWriter::Begin(const char* request)
{
    Abort();
    mPath.clear();
    mError = 0;
    mFailed = false;
    if (!cDiskPath::ResolveForWriting(request, mPath, true))
    {
        return Fail(ENOENT);
    }

    // A link is kept: its target is rewritten, not replaced by a plain file.
    struct stat info;
    if (::lstat(mPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        char* target = ::realpath(mPath.c_str(), nullptr);
        if (target)
        {
            mPath = target;
            std::free(target);
        }
    }

    mode_t mode = 0666;
    if (::stat(mPath.c_str(), &info) == 0)
    {
        if (!S_ISREG(info.st_mode))
        {
            return Fail(EISDIR);
        }
        if (::access(mPath.c_str(), W_OK) != 0)
        {
            return Fail(EACCES);
        }
        mode = info.st_mode & 07777;
    }

    std::string folder = FolderOf(mPath);
    std::string stem = folder + "/." + NameOf(mPath) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100 && mFile < 0; ++attempt)
    {
        mTempPath = stem + std::to_string(gTempCounter.fetch_add(1)) + ".tmp";
        mFile = ::open(mTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (mFile < 0 && errno != EEXIST)
        {
            break;
        }
    }
    if (mFile < 0)
    {
        int error = errno;
        mTempPath.clear();
        return Fail(error);
    }
    // The umask applies to a new file only; an old file keeps its own mode.
    if (mode != 0666)
    {
        ::fchmod(mFile, mode);
    }
    return true;
}

bool cSafeWriter::Write(const void* data, size_t count)
{
    if (mFailed || mFile < 0)
    {
        return Fail(mError ? mError : EBADF);
    }
    const char* bytes = static_cast<const char*>(data);
    while (count > 0)
    {
        if (Injected(eStage::Write, mPath))
        {
            return Fail(ENOSPC);
        }
        size_t chunk = count > size_t(INT_MAX) ? size_t(INT_MAX) : count;
        ssize_t written = ::write(mFile, bytes, chunk);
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
    if (mFailed || mFile < 0)
    {
        int error = mError ? mError : EBADF;
        Abort();
        return Fail(error);
    }
    int syncError = Injected(eStage::Sync, mPath) ? ENOSPC : 0;
    if (syncError == 0 && ::fsync(mFile) != 0)
    {
        syncError = errno;
    }
    if (syncError != 0)
    {
        Abort();
        return Fail(syncError);
    }
    int handle = mFile;
    mFile = -1;
    if (::close(handle) != 0)
    {
        int error = errno;
        Abort();
        return Fail(error);
    }
    if (Injected(eStage::Rename, mPath))
    {
        Abort();
        return Fail(EIO);
    }
    if (::rename(mTempPath.c_str(), mPath.c_str()) != 0)
    {
        int error = errno;
        Abort();
        return Fail(error);
    }
    mTempPath.clear();
    SyncFolder(FolderOf(mPath));
    return true;
}

void cSafeWriter::Abort()
{
    if (mFile >= 0)
    {
        ::close(mFile);
        mFile = -1;
    }
    if (!mTempPath.empty())
    {
        ::unlink(mTempPath.c_str());
        mTempPath.clear();
    }
}
