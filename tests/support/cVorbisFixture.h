#pragma once
// Ogg Vorbis fixtures that tests and benchmarks write themselves with
// libvorbisenc (link vorbisenc where this is included). The stream serial is
// fixed, so the same PCM gives the same bytes on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "tools/oggenc/cOggVorbisEncoder.h"

class cVorbisFixture
{
public:
    static constexpr int kSerial = 0x51524E;

    // Interleaved 16-bit PCM of channelCount channels, each a sine: channel c
    // at baseHz x (c + 1), amplitude 0.5 of full scale.
    static std::vector<int16_t> MakeTone(int64_t frames, int channelCount, int rate, double baseHz)
    {
        std::vector<int16_t> pcm(size_t(frames * channelCount));
        for (int64_t i = 0; i < frames; ++i)
        {
            for (int c = 0; c < channelCount; ++c)
            {
                const double phase = 2.0 * std::numbers::pi * baseHz * (c + 1) * double(i) / rate;
                pcm[size_t(i * channelCount + c)] = int16_t(std::lround(16383.0 * std::sin(phase)));
            }
        }
        return pcm;
    }

    // The Ogg Vorbis stream of interleaved PCM at VBR quality 0..1, with the comment header's
    // "TAG=value" entries; empty on failure.
    static std::vector<uint8_t> Encode(const std::vector<int16_t>& pcm, int channelCount, int rate,
                                       float quality = 0.4f, const std::vector<std::string>& comments = {})
    {
        cOggVorbisEncoder::cSettings settings;
        settings.channelCount = channelCount;
        settings.rate = rate;
        settings.quality = quality;
        settings.serial = kSerial;
        settings.comments = comments;
        auto fill = [&pcm, channelCount](float** input, int64_t first, int count) {
            for (int i = 0; i < count; ++i)
            {
                for (int c = 0; c < channelCount; ++c)
                {
                    input[c][i] = pcm[size_t((first + i) * channelCount + c)] / 32768.0f;
                }
            }
        };
        return cOggVorbisEncoder::Encode(settings, int64_t(pcm.size()) / channelCount, fill);
    }

    static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
        {
            return false;
        }
        const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }
};
