// The Ogg Vorbis decoder wrapper over fixtures written by libvorbisenc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/cVorbisFile.h"
#include "tests/support/cVorbisFixture.h"

namespace
{
namespace fs = std::filesystem;

// Encodes generated tones to Ogg Vorbis in memory, writes them below the test output folder and
// decodes them through cVorbisFile, opened from a path, a memory block or a FILE handle.
// MakeFixture keeps the original samples beside the encoded stream; WriteFixture stores the
// stream; DecodeRest and RelativeError read it back and measure the loss. Decoding moves a
// stream's position, so the order of reads and seeks within a test matters. The fixtures share one
// folder and need distinct names.
std::string FixturePath(const std::string& name)
{
    const fs::path folder = fs::path(QORRIN_TEST_OUTPUT_DIR) / "sound";
    fs::create_directories(folder);
    return (folder / name).string();
}

std::string WriteFixture(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = FixturePath(name);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. A failed write is reported and the path is returned all the same.
    EXPECT_TRUE(cVorbisFixture::WriteFile(path, bytes)) << path;
    return path;
}

// Decodes what is left of an open stream, as 16-bit samples.
std::vector<int16_t> DecodeRest(cVorbisFile& file, int64_t frames, int* status = nullptr)
{
    // Room for the frames asked for, times the channels of the open stream: 2048 stereo frames are
    // 4096 samples or 8192 bytes.
    std::vector<int16_t> pcm(size_t(frames * file.GetChannelCount()));
    const int32_t bytes = file.ReadFull(pcm.data(), int32_t(pcm.size() * 2), status);
    // Cut down to what was really decoded, so that a short read shows as a difference in size and
    // not as trailing zeros.
    pcm.resize(size_t(bytes / 2));
    return pcm;
}

// The root of the error's energy over the signal's energy: an error of 50 RMS on a signal of 1000
// RMS gives 0.05. The decoded vector must be at least as long as the original, and the original
// must not be silent, or the division is by zero.
double RelativeError(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded)
{
    double error = 0;
    double signal = 0;
    for (size_t i = 0; i < original.size(); ++i)
    {
        error += std::pow(double(original[i]) - decoded[i], 2);
        signal += std::pow(double(original[i]), 2);
    }
    return std::sqrt(error / signal);
}

// The samples are kept with their encoded form because Vorbis is lossy and a test can only measure
// how close the decoder comes to them.
struct cFixture
{
    std::vector<int16_t> pcm;
    std::vector<uint8_t> stream;
};

cFixture MakeFixture(int64_t frames, int channels, int rate)
{
    cFixture fixture;
    fixture.pcm = cVorbisFixture::MakeTone(frames, channels, rate, 441.0);
    fixture.stream = cVorbisFixture::Encode(fixture.pcm, channels, rate);
    return fixture;
}
}

TEST(SoundVorbis, InfoLengthSeekAndReadRoundTrip)
{
    struct Case
    {
        int channels;
        int rate;
        int64_t frames;
    };
    const Case cases[] = {{2, 44100, 66150}, {1, 44100, 44100}, {1, 22050, 30000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        const cFixture fixture = MakeFixture(c.frames, c.channels, c.rate);
        ASSERT_FALSE(fixture.stream.empty());
        const std::string path =
            WriteFixture("tone_" + std::to_string(c.channels) + "_" + std::to_string(c.rate) + ".ogg", fixture.stream);

        cVorbisFile file;
        ASSERT_EQ(file.Open(path.c_str()), 0);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.GetChannelCount(), c.channels);
        EXPECT_EQ(file.GetSampleRate(), c.rate);
        ASSERT_EQ(file.GetTotalSamples(), c.frames);

        // Whole stream, with room to spare that must come back zeroed.
        const int32_t bytes = int32_t(c.frames * c.channels * 2);
        // Filled with 0xAB so that the zeros found behind the audio must have been written by
        // ReadFull.
        std::vector<uint8_t> buffer(size_t(bytes + 1000), 0xAB);
        // Starts at a value other than the expected 0, which shows that ReadFull sets it.
        int status = 1;
        ASSERT_EQ(file.ReadFull(buffer.data(), int32_t(buffer.size()), &status), bytes);
        EXPECT_EQ(status, 0);
        for (size_t i = size_t(bytes); i < buffer.size(); ++i)
        {
            ASSERT_EQ(buffer[i], 0) << "byte " << i;
        }
        std::vector<int16_t> decoded(size_t(bytes / 2));
        std::memcpy(decoded.data(), buffer.data(), size_t(bytes));
        EXPECT_LT(RelativeError(fixture.pcm, decoded), 0.05);
        // The end of the stream is a plain 0, distinct from the negative values that stand for
        // errors.
        EXPECT_EQ(file.Read(buffer.data(), 4096), 0);  // the end

        // A seek lands on the very sample frame.
        const int64_t target = c.frames / 3;
        ASSERT_EQ(file.Seek(target), 0);
        const std::vector<int16_t> afterSeek = DecodeRest(file, 2048);
        ASSERT_EQ(afterSeek.size(), size_t(2048 * c.channels));
        for (size_t i = 0; i < afterSeek.size(); ++i)
        {
            // The reference is the earlier full decode, not the original tone, so the lossy coding
            // does not blur the result. For 66150 stereo frames the target is frame 22050, which
            // starts at sample 44100.
            ASSERT_NEAR(afterSeek[i], decoded[size_t(target * c.channels) + i], 1) << "sample " << i;
        }

        EXPECT_LT(file.Seek(c.frames + 10), 0);
        EXPECT_LT(file.Seek(-1), 0);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(SoundVorbis, MemoryAndFileHandleDecodeAsTheFile)
{
    const cFixture fixture = MakeFixture(20000, 2, 44100);
    const std::string path = WriteFixture("tone_forms.ogg", fixture.stream);

    cVorbisFile fromPath;
    ASSERT_EQ(fromPath.Open(path.c_str()), 0);
    const std::vector<int16_t> reference = DecodeRest(fromPath, 20000);

    cVorbisFile fromMemory;
    ASSERT_EQ(fromMemory.OpenMemory(fixture.stream.data(), fixture.stream.size()), 0);
    EXPECT_EQ(fromMemory.GetTotalSamples(), 20000);
    // The same bytes through the same decoder must give identical samples, so no tolerance is used
    // here.
    EXPECT_EQ(DecodeRest(fromMemory, 20000), reference);
    // Back to the first frame, since the read above used up the stream.
    ASSERT_EQ(fromMemory.Seek(0), 0);
    EXPECT_EQ(DecodeRest(fromMemory, 20000), reference);

    cVorbisFile fromHandle;
    // The test never closes this handle: Open takes it over.
    ASSERT_EQ(fromHandle.Open(std::fopen(path.c_str(), "rb")), 0);
    EXPECT_EQ(DecodeRest(fromHandle, 20000), reference);

    // Opening again closes what was open.
    ASSERT_EQ(fromHandle.OpenMemory(fixture.stream.data(), fixture.stream.size()), 0);
    EXPECT_EQ(DecodeRest(fromHandle, 20000), reference);
}

TEST(SoundVorbis, FilesThatCannotBeDecodedGiveCodes)
{
    const std::string text = WriteFixture("not_vorbis.ogg", std::vector<uint8_t>(5000, 'x'));
    const std::string empty = WriteFixture("empty.ogg", {});
    const std::string missing = FixturePath("no_such_file.ogg");
    // Removes what an earlier run might have left under this name. The result is ignored, because
    // the file is normally not there.
    std::remove(missing.c_str());

    struct Case
    {
        const char* what;
        const char* path;
        int code;
    };
    // The rows keep bare pointers into the strings above, which therefore have to live as long as
    // the table.
    const Case cases[] = {
        {"missing", missing.c_str(), cVorbisFile::kCannotOpen},
        {"null path", nullptr, cVorbisFile::kCannotOpen},
        {"not Ogg Vorbis", text.c_str(), OV_ENOTVORBIS},
        {"empty", empty.c_str(), OV_ENOTVORBIS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cVorbisFile file;
        EXPECT_EQ(file.Open(c.path), c.code);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_STRNE(cVorbisFile::GetErrorText(c.code), "unknown decoder error");
        // Every call on a stream that did not open is answered, not crashed.
        EXPECT_EQ(file.GetChannelCount(), 0);
        EXPECT_EQ(file.GetSampleRate(), 0);
        EXPECT_LT(file.GetTotalSamples(), 0);
        EXPECT_LT(file.Seek(0), 0);
        std::vector<uint8_t> buffer(64, 0xAB);
        EXPECT_LT(file.Read(buffer.data(), 64), 0);
        int status = 0;
        // On a stream that is not open ReadFull reports 0 bytes and an error status, yet it still
        // clears the whole buffer, so a caller that ignores the status gets silence.
        EXPECT_EQ(file.ReadFull(buffer.data(), 64, &status), 0);
        EXPECT_LT(status, 0);
        EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0));
    }
    // A handle of a file that does not decode is closed, not leaked.
    cVorbisFile file;
    EXPECT_EQ(file.Open(std::fopen(text.c_str(), "rb")), OV_ENOTVORBIS);
    // The cast chooses the overload for handles; a bare nullptr would fit the one for paths
    // equally well.
    EXPECT_EQ(file.Open(static_cast<FILE*>(nullptr)), cVorbisFile::kCannotOpen);
}

TEST(SoundVorbis, TruncatedAndCorruptStreamsDecodeWhatIsThere)
{
    // Noise makes the audio pages outweigh the headers (about 4 KB).
    const int64_t frames = 44100;
    cFixture fixture;
    fixture.pcm = cVorbisFixture::MakeTone(frames, 2, 44100, 441.0);
    uint32_t noise = 1;
    for (int16_t& sample : fixture.pcm)
    {
        noise = noise * 1664525u + 1013904223u;
        // The top 12 bits give 0 to 4095, shifted to -2048 to 2047. Halving the tone first keeps
        // the sum within 16 bits.
        sample = int16_t(sample / 2 + int32_t(noise >> 20) - 2048);
    }
    fixture.stream = cVorbisFixture::Encode(fixture.pcm, 2, 44100);
    const size_t size = fixture.stream.size();
    const int32_t fullBytes = int32_t(frames * 4);

    struct Case
    {
        const char* what;
        size_t keep;       // bytes of the stream kept
        size_t corruptAt;  // 0: none; else 200 bytes there are scrambled
        bool opens;
    };
    const Case cases[] = {
        {"first page cut", 20, 0, false},
        {"headers cut", 200, 0, false},
        {"half the audio", size / 2, 0, true},
        {"last page cut", size - 50, 0, true},
        {"audio page scrambled", size, size / 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged(fixture.stream.begin(), fixture.stream.begin() + std::ptrdiff_t(c.keep));
        // A corruptAt of 0 skips the loop, so the rows that only cut the stream are left alone.
        // Elsewhere the XOR changes each of the 200 bytes.
        for (size_t i = c.corruptAt; c.corruptAt && i < c.corruptAt + 200; ++i)
        {
            damaged[i] ^= 0x5A;
        }
        // The row's index, taken from its address in the table, gives each case its own file,
        // damaged_0 to damaged_4.
        const std::string path = WriteFixture(std::string("damaged_") + std::to_string(&c - cases) + ".ogg", damaged);

        cVorbisFile fromFile;
        cVorbisFile fromMemory;
        const int fileResult = fromFile.Open(path.c_str());
        const int memoryResult = fromMemory.OpenMemory(damaged.data(), damaged.size());
        // The two ways of reading have to agree on the result, whether the stream opens or not.
        EXPECT_EQ(fileResult, memoryResult);
        if (!c.opens)
        {
            EXPECT_LT(fileResult, 0);
            continue;
        }
        ASSERT_EQ(fileResult, 0);
        EXPECT_LE(fromFile.GetTotalSamples(), frames);

        for (cVorbisFile* file : {&fromFile, &fromMemory})
        {
            std::vector<uint8_t> buffer(size_t(fullBytes), 0xAB);
            int status = 1;
            const int32_t got = file->ReadFull(buffer.data(), fullBytes, &status);
            EXPECT_LE(got, fullBytes);
            // A cut stream may end as a normal end or as an error, so both 0 and negative values
            // are accepted; the initial 1 is not.
            EXPECT_LE(status, 0);
            for (int32_t i = got; i < fullBytes; ++i)
            {
                ASSERT_EQ(buffer[size_t(i)], 0) << "byte " << i << " after " << got << " decoded";
            }
            if (c.corruptAt)
            {
                // The scrambled page is a hole; decoding goes on after it.
                EXPECT_EQ(status, OV_HOLE);
                EXPECT_GT(got, 0);
                int32_t more = 0;
                // A negative result does not end the loop, as audio may follow it, so the count of
                // reads is bounded to keep a lasting error from looping forever. 10000 reads of
                // 4096 bytes are far more than the 176400 bytes of the full stream.
                for (int reads = 0; reads < 10000; ++reads)
                {
                    const int32_t read = file->Read(buffer.data(), 4096);
                    if (read == 0)
                    {
                        break;
                    }
                    more += read > 0 ? read : 0;
                }
                EXPECT_GT(more, 0);
            }
            else
            {
                EXPECT_LT(got, fullBytes);
            }
        }
    }
}
