#pragma once
// An Ogg Vorbis stream decoded by libvorbisfile: open a file (a real path
// already resolved by the caller, or a stdio FILE*) or a block of memory, read
// its channel count, rate and length, seek to a sample frame and read 16-bit
// little-endian signed PCM. Failures are negative return codes (libvorbisfile's
// OV_* values, or kCannotOpen), never crashes; GetErrorText names them.
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct cVorbisSource;

class cVorbisFile
{
public:
    static constexpr int kCannotOpen = -1;  // the file could not be opened for reading

    cVorbisFile();
    ~cVorbisFile();
    cVorbisFile(const cVorbisFile&) = delete;
    cVorbisFile& operator=(const cVorbisFile&) = delete;

    // Each returns 0, or a negative code and leaves the object closed. An open
    // stream is closed first.
    int Open(const char* path);
    // Takes the file in every case: it is closed on failure and by Close.
    int Open(FILE* file);
    // data must stay valid and unchanged until Close; the stream is seekable.
    int OpenMemory(const void* data, size_t byteCount);
    void Close();
    bool IsOpen() const { return impl != nullptr; }

    // Of the current link of the stream; 0 when closed.
    int GetChannelCount() const;
    int GetSampleRate() const;
    // Length in sample frames, or a negative code (closed, or unseekable).
    int64_t GetTotalSamples() const;
    // 0, or a negative code; the next read starts at that sample frame.
    int Seek(int64_t sampleFrame);

    // One decoder read into buffer: the bytes written (whole frames; 0 at the
    // end of the stream or when buffer holds less than a frame), or a
    // negative code (OV_HOLE, OV_EBADLINK, ...), in which case nothing is written.
    int32_t Read(void* buffer, int32_t byteCount);
    // Reads until buffer is full, the stream ends or a read fails. Returns the
    // bytes decoded and sets the rest of buffer to zero, so the caller never
    // plays bytes nobody wrote; *status (may be null) gets 0 or the failing code.
    int32_t ReadFull(void* buffer, int32_t byteCount, int* status);

    static const char* GetErrorText(int code);

private:
    cVorbisSource* impl = nullptr;  // the decoder and what it reads from; null while closed
};
