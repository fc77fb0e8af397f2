#include "engine/core/cFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The disk primitives cFile stands on, in one place. Until the platform's file
// layer (case-insensitive paths, safe rewrite, message sink) is wired in, they
// run on plain POSIX with the path as given ("\" read as "/").
namespace disk
{
namespace
{
std::string ToPath(const char* request)
{
    std::string path = request != nullptr ? request : "";
    for (char& c : path)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    return path;
}

bool IsRegular(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool MakeFoldersFor(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        {
            return false;
        }
    }
    return true;
}
}  // namespace

bool Exists(const char* request)
{
    return IsRegular(ToPath(request));
}

bool IsReadOnly(const char* request)
{
    std::string path = ToPath(request);
    return IsRegular(path) && ::access(path.c_str(), W_OK) != 0;
}

int OpenForReading(const char* request)
{
    std::string path = ToPath(request);
    int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
    {
        return -1;
    }
    struct stat info;
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(handle);
        return -1;
    }
    return handle;
}

void ShowFatalError(const char* text)
{
    std::fprintf(stderr, "Fatal Error!: %s\n", text);
}

// A rewrite: the new bytes go to a temporary file beside the target, which
// replaces the target only after every write and the fsync succeeded.
class cRewrite
{
public:
    ~cRewrite() { Abort(); }

    bool Begin(const char* request)
    {
        path = ToPath(request);
        if (!MakeFoldersFor(path))
        {
            return false;
        }
        struct stat info;
        if (::stat(path.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || ::access(path.c_str(), W_OK) != 0))
        {
            return false;
        }
        tempPath = path + "." + std::to_string(::getpid()) + ".tmp";
        handle = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return handle >= 0;
    }

    bool Write(const void* data, size_t count)
    {
        const char* bytes = static_cast<const char*>(data);
        while (!failed && count > 0)
        {
            ssize_t written = ::write(handle, bytes, count);
            if (written < 0 && errno == EINTR)
            {
                continue;
            }
            if (written <= 0)
            {
                failed = true;
                break;
            }
            bytes += written;
            count -= size_t(written);
        }
        return !failed;
    }

    bool Commit()
    {
        bool ok = !failed && handle >= 0 && ::fsync(handle) == 0;
        if (handle >= 0 && ::close(handle) != 0)
        {
            ok = false;
        }
        handle = -1;
        if (ok && ::rename(tempPath.c_str(), path.c_str()) == 0)
        {
            tempPath.clear();
            return true;
        }
        Abort();
        return false;
    }

    void Abort()
    {
        if (handle >= 0)
        {
            ::close(handle);
            handle = -1;
        }
        if (!tempPath.empty())
        {
            ::unlink(tempPath.c_str());
            tempPath.clear();
        }
    }

private:
    std::string path;
    std::string tempPath;
    int handle = -1;
    bool failed = false;
};
}  // namespace disk

struct cFile::cDiskWriter : public cTracked
{
    disk::cRewrite rewrite;
};

namespace
{
constexpr const char* kClosedName = "/*Noname*/";
}

cFile::cFile() : name(kClosedName) {}

cFile::~cFile()
{
    delete writer;  // abandons an uncommitted rewrite
    writer = nullptr;
    Close();
}

bool cFile::Open(const char* fileName, int access, int disposition)
{
    Close();
    const char* request = fileName != nullptr ? fileName : "";
    if (access == kAccessRead && disposition == kOpenExisting)
    {
        readHandle = disk::OpenForReading(request);
        if (readHandle < 0)
        {
            return false;
        }
    }
    else if ((access & kAccessWrite) != 0 && disposition == kCreateAlways)
    {
        writer = QNEW cDiskWriter;
        if (!writer->rewrite.Begin(request))
        {
            delete writer;
            writer = nullptr;
            return false;
        }
        writtenBytes = 0;
    }
    else
    {
        return false;
    }
    name = request;
    return true;
}

bool cFile::Close()
{
    bool ok = true;
    if (readHandle >= 0)
    {
        ::close(readHandle);
        readHandle = -1;
    }
    if (writer != nullptr)
    {
        ok = writer->rewrite.Commit();
        delete writer;
        writer = nullptr;
    }
    writtenBytes = 0;
    name = kClosedName;
    return ok;
}

bool cFile::IsOpen() const
{
    return readHandle >= 0 || writer != nullptr;
}

uint64_t cFile::GetSize() const
{
    if (writer != nullptr)
    {
        return writtenBytes;
    }
    struct stat info;
    if (readHandle < 0 || ::fstat(readHandle, &info) != 0)
    {
        return 0;
    }
    return uint64_t(info.st_size);
}

int cFile::Write(const void* data, int count)
{
    if (count <= 0)
    {
        return 0;
    }
    if (writer == nullptr || data == nullptr || !writer->rewrite.Write(data, size_t(count)))
    {
        ShowFatalError("WriteFile failed!");
        return 0;
    }
    writtenBytes += uint64_t(count);
    return count;
}

int cFile::ReadRaw(void* data, int count)
{
    if (count <= 0)
    {
        return 0;
    }
    char* bytes = static_cast<char*>(data);
    int total = 0;
    while (readHandle >= 0 && bytes != nullptr && total < count)
    {
        ssize_t got = ::read(readHandle, bytes + total, size_t(count - total));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            break;
        }
        if (got == 0)
        {
            return total;  // end of file: no failure
        }
        total += int(got);
    }
    if (total < count)
    {
        ShowFatalError("ReadFile failed!");
    }
    return total;
}

bool cFile::ReadExact(void* data, int count)
{
    if (count == 0)
    {
        return true;
    }
    return ReadRaw(data, count) == count;
}

bool cFile::Read(void* data, int count)
{
    int got = ReadRaw(data, count);
    if (got < count)
    {
        ShowFatalError("Read failed!");
        return false;
    }
    return true;
}

bool cFile::IsReadOnly() const
{
    return IsReadOnly(name.GetText());
}

bool cFile::IsReadOnly(const char* fileName)
{
    return disk::IsReadOnly(fileName != nullptr ? fileName : "");
}

bool cFile::Exists(const char* fileName)
{
    return disk::Exists(fileName != nullptr ? fileName : "");
}

void cFile::ShowWriteFailed()
{
    ShowFatalError("Write failed!");
}

void cFile::ShowFatalError(const char* text)
{
    disk::ShowFatalError(text);
}
