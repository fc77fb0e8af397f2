#include "engine/core/cFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/cDiskFile.h"
#include "engine/platform/cMessageBox.h"
#include "engine/platform/cSafeWriter.h"

// The disk layer is the platform's: engine paths resolved in any case,
// regular files only, rewrites through cSafeWriter, boxes through the one sink.
struct cFile::cDiskWriter : public cTracked
{
    cSafeWriter rewrite;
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
        readHandle = cDiskFile::OpenForReading(request);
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
    return cDiskFile::IsReadOnly(fileName != nullptr ? fileName : "");
}

bool cFile::Exists(const char* fileName)
{
    return cDiskFile::Exists(fileName != nullptr ? fileName : "");
}

bool cFile::Exists(const char* fileName, bool& readOnly)
{
    return cDiskFile::Exists(fileName != nullptr ? fileName : "", readOnly);
}

void cFile::ShowWriteFailed()
{
    ShowFatalError("Write failed!");
}

void cFile::ShowFatalError(const char* text)
{
    cMessageBox::ShowFatalError(text);
}
