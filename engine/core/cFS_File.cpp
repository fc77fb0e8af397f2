#include "engine/core/cFS_File.h"

#include <climits>
#include <cstring>

#include "engine/core/cFile.h"
#include "source/base/cMemHeap.h"

namespace
{
constexpr const char* kNoFolder = "<NULL>";

// Position + count without overflow, held at INT_MAX.
int32_t Advance(int32_t position, int count)
{
    int64_t next = int64_t(position) + int64_t(count);
    return next > INT_MAX ? INT_MAX : int32_t(next);
}
}  // namespace

cFS_File::cFS_File() : folder(kNoFolder) {}

cFS_File::~cFS_File()
{
    FreeImage();
}

void cFS_File::FreeImage()
{
    MemFree(data);
    data = nullptr;
    size = 0;
}

int64_t cFS_File::ImageOffsetOf(const void* pointer) const
{
    // Compared as addresses: pointers into different blocks have no defined order.
    auto address = reinterpret_cast<uintptr_t>(pointer);
    auto start = reinterpret_cast<uintptr_t>(data);
    if (data == nullptr || address < start || address >= start + uintptr_t(size))
    {
        return -1;
    }
    return int64_t(address - start);
}

cString cFS_File::GetPath() const
{
    return folder + "/" + name;
}

cString cFS_File::LookAt(const cString& newFolder, const cString& newName)
{
    FreeImage();
    folder = newFolder;
    name = newName;
    dirty = false;
    loaded = false;
    position = 0;
    cString path = GetPath();
    bool readOnly = false;
    foundOnDisk = cFile::Exists(path.GetText(), readOnly);
    writable = !readOnly;
    return path;
}

void cFS_File::Load(const cString& newFolder, const cString& newName)
{
    const cString path = LookAt(newFolder, newName);
    if (!foundOnDisk)
    {
        return;
    }

    cFile file;
    if (!file.Open(path.GetText(), cFile::kAccessRead, cFile::kOpenExisting))
    {
        cFile::ShowFatalError("ReadFile failed!");
        return;
    }
    uint64_t diskSize = file.GetSize();
    // The image is addressed with 32-bit positions.
    if (diskSize > uint64_t(INT_MAX))
    {
        cFile::ShowFatalError("Read failed!");
        return;
    }
    if (diskSize > 0)
    {
        data = static_cast<char*>(QALLOC(size_t(diskSize)));
        size = int32_t(diskSize);
        if (!file.Read(data, size))
        {
            FreeImage();
            return;
        }
    }
    loaded = true;
}

void cFS_File::LoadForRewrite(const cString& newFolder, const cString& newName)
{
    LookAt(newFolder, newName);
}

bool cFS_File::Flush()
{
    if (!dirty)
    {
        return true;
    }
    // Cleared whatever happens: a failed image is not retried on every later flush.
    dirty = false;
    cString path = GetPath();
    cFile file;
    bool ok = file.Open(path.GetText(), cFile::kAccessWrite, cFile::kCreateAlways);
    if (ok && size > 0)
    {
        ok = file.Write(data, size) == size;
    }
    if (ok)
    {
        ok = file.Close();
    }
    if (!ok)
    {
        cFile::ShowWriteFailed();
    }
    return ok;
}

bool cFS_File::Read(void* destination, int count)
{
    if (!loaded || count < 0 || (destination == nullptr && count > 0))
    {
        return false;
    }
    int available = 0;
    if (position >= 0 && position < size)
    {
        available = size - position < count ? size - position : count;
        if (available > 0)
        {
            std::memcpy(destination, data + position, size_t(available));
        }
    }
    if (available < count)
    {
        std::memset(static_cast<char*>(destination) + available, 0, size_t(count - available));
    }
    position = Advance(position, count);
    return available == count;
}

bool cFS_File::ReadAt(void* destination, int offset, int count)
{
    position = offset;
    return Read(destination, count);
}

bool cFS_File::ReadInt(int32_t* destination)
{
    unsigned char bytes[4];
    bool ok = Read(bytes, 4);
    if (destination != nullptr)
    {
        *destination = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                               uint32_t(bytes[3]) << 24);
    }
    return ok;
}

cString cFS_File::ReadLine()
{
    cString line;
    if (!loaded || position < 0 || position >= size)
    {
        return line;
    }
    int start = position;
    int end = size;
    int next = size;
    // Each CR found by memchr, not byte by byte: a long image without line ends (a grown
    // binary file) is crossed in one pass of the library's scan.
    const char* last = data + size - 1;  // a CR here has no LF after it
    for (const char* at = data + start; at < last;)
    {
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', size_t(last - at)));
        if (cr == nullptr)
        {
            break;
        }
        if (cr[1] == '\n')
        {
            end = int(cr - data);
            next = end + 2;
            break;
        }
        at = cr + 1;
    }
    if (end > start)
    {
        line.SetLength(end - start);
        std::memcpy(line.GetBuffer(), data + start, size_t(end - start));
    }
    position = next;
    return line;
}

bool cFS_File::Write(const void* source, int count)
{
    if (!writable || count < 0 || position < 0 || (source == nullptr && count > 0))
    {
        return false;
    }
    int64_t end = int64_t(position) + int64_t(count);
    if (end > INT_MAX)
    {
        return false;
    }
    // Mended: bytes taken from this very image are found again by their offset after the
    // image grows (the block may move), and copied with memmove, since they may overlap the
    // destination. A source that runs off the image's end would read outside its block.
    int64_t sourceOffset = ImageOffsetOf(source);
    if (sourceOffset >= 0 && sourceOffset + count > size)
    {
        return false;
    }
    if (!loaded)
    {
        // Mended (with the position honoured): a gap before the first write reads as zeros.
        FreeImage();
    }
    if (end > size)
    {
        data = static_cast<char*>(QREALLOC(data, size_t(end)));
        if (position > size)
        {
            std::memset(data + size, 0, size_t(position - size));
        }
        size = int32_t(end);
    }
    if (sourceOffset >= 0)
    {
        source = data + sourceOffset;
    }
    if (count > 0)
    {
        std::memmove(data + position, source, size_t(count));
    }
    position = int32_t(end);
    loaded = true;
    dirty = true;
    return true;
}

bool cFS_File::WriteInt(int32_t value)
{
    uint32_t bits = uint32_t(value);
    unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                              static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return Write(bytes, 4);
}

bool cFS_File::WriteLine(const cString& text)
{
    int length = text.GetStoredLength();
    if (!Write(text.GetText(), length))
    {
        return false;
    }
    return Write("\r\n", 2);
}

bool cFS_File::WriteFrom(const cFS_File* other)
{
    if (other == nullptr || !other->loaded)
    {
        return false;
    }
    return Write(other->data, other->size);
}

bool cFS_File::Empty()
{
    if (!writable)
    {
        return false;
    }
    FreeImage();
    position = 0;
    // The disk copy changes only when there was one or when content is dropped.
    dirty = dirty || foundOnDisk || loaded;
    loaded = false;
    return true;
}
