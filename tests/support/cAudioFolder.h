#pragma once
// A scratch working folder holding "Data/Audio/", for tests and benchmarks of
// the sound manager: it enters the folder (the manager opens its files
// relative to the working folder), writes Ogg Vorbis pieces by their engine
// name through cVorbisFixture (link vorbisenc), and on destruction goes back
// and removes everything.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/cDiskPath.h"
#include "tests/support/cVorbisFixture.h"

class cAudioFolder
{
public:
    cAudioFolder()
    {
        std::error_code error;
        previous = std::filesystem::current_path(error);
        std::string pattern = (std::filesystem::temp_directory_path(error) / "qorrin-audio-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (::mkdtemp(buffer.data()) == nullptr)
        {
            return;
        }
        root = buffer.data();
        std::filesystem::create_directories(root / "Data" / "Audio", error);
        entered = cDiskPath::SetWorkingFolder(root.string());
    }

    ~cAudioFolder()
    {
        std::error_code error;
        if (entered)
        {
            cDiskPath::SetWorkingFolder(previous.string());
        }
        if (!root.empty())
        {
            std::filesystem::remove_all(root, error);
        }
    }

    cAudioFolder(const cAudioFolder&) = delete;
    cAudioFolder& operator=(const cAudioFolder&) = delete;

    bool IsReady() const { return entered; }
    const std::filesystem::path& GetRoot() const { return root; }

    // The file of an engine sound name ("sfx/click" -> Data/Audio/sfx/click.ogg).
    std::filesystem::path PathOf(const std::string& name) const { return root / "Data" / "Audio" / (name + ".ogg"); }

    bool WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path path = PathOf(name);
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        return cVorbisFixture::WriteFile(path.string(), bytes);
    }

    // Encodes interleaved PCM and writes it; false when encoding or writing failed.
    bool WritePcm(const std::string& name, const std::vector<int16_t>& pcm, int channelCount, int rate = 44100) const
    {
        const std::vector<uint8_t> stream = cVorbisFixture::Encode(pcm, channelCount, rate);
        return !stream.empty() && WriteBytes(name, stream);
    }

    // A tone of the given length (see cVorbisFixture::MakeTone).
    bool WriteTone(const std::string& name, int64_t frames, int channelCount, int rate = 44100,
                   double baseHz = 441.0) const
    {
        return WritePcm(name, cVorbisFixture::MakeTone(frames, channelCount, rate, baseHz), channelCount, rate);
    }

private:
    std::filesystem::path previous;
    std::filesystem::path root;
    bool entered = false;
};
