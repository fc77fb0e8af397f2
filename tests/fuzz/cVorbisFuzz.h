#pragma once
// Fuzz harness of the Ogg Vorbis decoder: the input is an .ogg file, opened
// from memory, read to the end in reads of changing sizes, read again after
// seeks to the start, the middle, the last frame and outside the stream, and
// opened once more as a stdio file. Every read must return whole frames that
// fit the buffer (or a negative code) and ReadFull must zero what it did not
// fill. Decoding stops after kMaxBytes, since a few bytes of a hostile stream
// may legally stand for a long silence.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/cVorbisFile.h"
#include "tests/fuzz/cFuzzSupport.h"

class cVorbisFuzz
{
public:
    static constexpr int64_t kMaxBytes = int64_t(1) << 21;

    void Run(const uint8_t* data, size_t size)
    {
        std::vector<uint8_t> copy(data, data + size);  // the decoder reads the block until Close
        cVorbisFile file;
        int opened = file.OpenMemory(copy.data(), copy.size());
        QORRIN_FUZZ_CHECK(cVorbisFile::GetErrorText(opened) != nullptr, "error text");
        if (opened != 0)
        {
            QORRIN_FUZZ_CHECK(!file.IsOpen(), "a failed open left the file open");
            OpenAsFile(data, size);
            return;
        }
        int channels = file.GetChannelCount();
        QORRIN_FUZZ_CHECK(channels > 0 && file.GetSampleRate() > 0, "an open stream without channels or rate");
        int64_t total = file.GetTotalSamples();
        ReadAll(file, channels);
        const int64_t targets[] = {0, total / 2, total - 1, total, total + 1, -1, INT64_MAX};
        for (int64_t target : targets)
        {
            int result = file.Seek(target);
            QORRIN_FUZZ_CHECK(cVorbisFile::GetErrorText(result) != nullptr, "error text");
            ReadSome(file, channels);
        }
        file.Close();
        QORRIN_FUZZ_CHECK(file.Read(nullptr, 0) < 0 && file.GetTotalSamples() < 0 && file.Seek(0) < 0,
                          "a closed file still reads");
        OpenAsFile(data, size);
    }

private:
    static void ReadAll(cVorbisFile& file, int channels)
    {
        std::vector<char> buffer(16384);
        int64_t done = 0;
        int32_t sizes[] = {4096, 1, 3, 7, 2 * channels - 1, 16384, 2 * channels, 1000};
        for (int step = 0; done < kMaxBytes; ++step)
        {
            int32_t want = sizes[step % 8];
            int32_t got = file.Read(buffer.data(), want);
            if (got == 0 && want < 2 * channels)
            {
                continue;  // less than a frame
            }
            if (got <= 0)
            {
                break;
            }
            QORRIN_FUZZ_CHECK(got <= want && got % (2 * channels) == 0, "a read of parts of frames");
            done += got;
        }
    }

    static void ReadSome(cVorbisFile& file, int channels)
    {
        std::vector<char> buffer(8192, '\x55');
        int status = 1;
        int32_t got = file.ReadFull(buffer.data(), int32_t(buffer.size()), &status);
        QORRIN_FUZZ_CHECK(got >= 0 && got <= int32_t(buffer.size()) && got % (2 * channels) == 0, "ReadFull count");
        QORRIN_FUZZ_CHECK(status <= 0, "ReadFull status");
        for (size_t index = size_t(got); index < buffer.size(); ++index)
        {
            QORRIN_FUZZ_CHECK(buffer[index] == 0, "ReadFull left bytes nobody wrote");
        }
    }

    static void OpenAsFile(const uint8_t* data, size_t size)
    {
        if (size == 0)
        {
            return;
        }
        std::vector<uint8_t> copy(data, data + size);
        FILE* stream = ::fmemopen(copy.data(), copy.size(), "rb");
        if (stream == nullptr)
        {
            return;
        }
        cVorbisFile file;
        if (file.Open(stream) != 0)
        {
            return;  // the file was closed for us
        }
        int channels = file.GetChannelCount();
        ReadSome(file, channels);
        file.Seek(file.GetTotalSamples() / 3);
        ReadSome(file, channels);
    }
};
