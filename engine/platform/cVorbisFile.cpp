#include "engine/platform/cVorbisFile.h"

// Our own callbacks below; the header's static ones would go unused.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <new>

// The decoder with the file or memory block it reads from.
struct cVorbisSource
{
    OggVorbis_File decoder;
    FILE* file = nullptr;
    const uint8_t* memory = nullptr;
    size_t memorySize = 0;
    size_t memoryPosition = 0;
};

namespace
{
size_t ReadFile(void* destination, size_t size, size_t count, void* source)
{
    return std::fread(destination, size, count, static_cast<cVorbisSource*>(source)->file);
}

int SeekFile(void* source, ogg_int64_t offset, int whence)
{
    return fseeko(static_cast<cVorbisSource*>(source)->file, off_t(offset), whence);
}

int CloseFile(void* source)
{
    auto* impl = static_cast<cVorbisSource*>(source);
    const int result = std::fclose(impl->file);
    impl->file = nullptr;
    return result;
}

long TellFile(void* source)
{
    return long(ftello(static_cast<cVorbisSource*>(source)->file));
}

size_t ReadMemory(void* destination, size_t size, size_t count, void* source)
{
    auto* impl = static_cast<cVorbisSource*>(source);
    if (size == 0)
    {
        return 0;
    }
    const size_t items = std::min(count, (impl->memorySize - impl->memoryPosition) / size);
    if (items == 0)
    {
        return 0;  // an empty block has no address to copy from
    }
    std::memcpy(destination, impl->memory + impl->memoryPosition, items * size);
    impl->memoryPosition += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* impl = static_cast<cVorbisSource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
    {
        base = ogg_int64_t(impl->memoryPosition);
    }
    else if (whence == SEEK_END)
    {
        base = ogg_int64_t(impl->memorySize);
    }
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(impl->memorySize))
    {
        return -1;
    }
    impl->memoryPosition = size_t(target);
    return 0;
}

int CloseMemory(void*)
{
    return 0;
}

long TellMemory(void* source)
{
    return long(static_cast<cVorbisSource*>(source)->memoryPosition);
}

const ov_callbacks kFileCallbacks = {ReadFile, SeekFile, CloseFile, TellFile};
const ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, CloseMemory, TellMemory};
}  // namespace

cVorbisFile::cVorbisFile() = default;

cVorbisFile::~cVorbisFile()
{
    Close();
}

int cVorbisFile::Open(const char* path)
{
    Close();
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
    {
        return kCannotOpen;
    }
    return Open(file);
}

int cVorbisFile::Open(FILE* file)
{
    Close();
    if (!file)
    {
        return kCannotOpen;
    }
    cVorbisSource* opened = new (std::nothrow) cVorbisSource;
    if (!opened)
    {
        std::fclose(file);
        return OV_EFAULT;
    }
    opened->file = file;
    const int result = ov_open_callbacks(opened, &opened->decoder, nullptr, 0, kFileCallbacks);
    if (result != 0)
    {
        // A failed open leaves the file to us.
        std::fclose(file);
        delete opened;
        return result;
    }
    impl = opened;
    return 0;
}

int cVorbisFile::OpenMemory(const void* data, size_t byteCount)
{
    Close();
    if (!data && byteCount > 0)
    {
        return OV_EFAULT;
    }
    cVorbisSource* opened = new (std::nothrow) cVorbisSource;
    if (!opened)
    {
        return OV_EFAULT;
    }
    opened->memory = static_cast<const uint8_t*>(data);
    opened->memorySize = byteCount;
    const int result = ov_open_callbacks(opened, &opened->decoder, nullptr, 0, kMemoryCallbacks);
    if (result != 0)
    {
        delete opened;
        return result;
    }
    impl = opened;
    return 0;
}

void cVorbisFile::Close()
{
    if (!impl)
    {
        return;
    }
    ov_clear(&impl->decoder);  // closes the file through CloseFile
    delete impl;
    impl = nullptr;
}

int cVorbisFile::GetChannelCount() const
{
    const vorbis_info* info = impl ? ov_info(&impl->decoder, -1) : nullptr;
    return info ? info->channels : 0;
}

int cVorbisFile::GetSampleRate() const
{
    const vorbis_info* info = impl ? ov_info(&impl->decoder, -1) : nullptr;
    return info ? int(info->rate) : 0;
}

int64_t cVorbisFile::GetTotalSamples() const
{
    return impl ? ov_pcm_total(&impl->decoder, -1) : OV_EINVAL;
}

int cVorbisFile::Seek(int64_t sampleFrame)
{
    return impl ? ov_pcm_seek(&impl->decoder, sampleFrame) : OV_EINVAL;
}

int32_t cVorbisFile::Read(void* buffer, int32_t byteCount)
{
    if (!impl)
    {
        return OV_EINVAL;
    }
    if (!buffer || byteCount <= 0)
    {
        return 0;
    }
    int section = 0;
    // 0: little-endian, 2: 16-bit words, 1: signed.
    return int32_t(ov_read(&impl->decoder, static_cast<char*>(buffer), byteCount, 0, 2, 1, &section));
}

int32_t cVorbisFile::ReadFull(void* buffer, int32_t byteCount, int* status)
{
    auto* bytes = static_cast<char*>(buffer);
    int32_t done = 0;
    int result = 0;
    while (bytes && done < byteCount)
    {
        const int32_t got = Read(bytes + done, byteCount - done);
        if (got <= 0)
        {
            result = got;
            break;
        }
        done += got;
    }
    if (bytes && done < byteCount)
    {
        std::memset(bytes + done, 0, size_t(byteCount - done));
    }
    if (status)
    {
        *status = result;
    }
    return done;
}

const char* cVorbisFile::GetErrorText(int code)
{
    switch (code)
    {
    case 0:
        return "no error";
    case kCannotOpen:
        return "cannot open the file";
    case OV_EOF:
        return "end of stream";
    case OV_HOLE:
        return "data is missing or corrupt";
    case OV_EREAD:
        return "read error";
    case OV_EFAULT:
        return "internal fault or out of memory";
    case OV_EIMPL:
        return "feature not implemented";
    case OV_EINVAL:
        return "invalid request or stream not open";
    case OV_ENOTVORBIS:
        return "not an Ogg Vorbis stream";
    case OV_EBADHEADER:
        return "bad Vorbis header";
    case OV_EVERSION:
        return "unsupported Vorbis version";
    case OV_ENOTAUDIO:
        return "not audio data";
    case OV_EBADPACKET:
        return "bad packet";
    case OV_EBADLINK:
        return "bad link in a chained stream";
    case OV_ENOSEEK:
        return "stream is not seekable";
    default:
        return "unknown decoder error";
    }
}
