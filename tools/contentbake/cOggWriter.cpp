/*
 * Feeds the Vorbis encoder through a callback that copies each requested block straight from the
 * caller's channel vectors, one array per channel.
 */
#include "tools/contentbake/cOggWriter.h"

#include <algorithm>

#include "tools/oggenc/cOggVorbisEncoder.h"

std::vector<uint8_t> cOggWriter::Encode(const std::vector<cSignal>& channels, float quality)
{
    if (channels.empty() || channels.front().empty())
    {
        return {};
    }
    cOggVorbisEncoder::cSettings settings;
    settings.channelCount = int(channels.size());
    settings.rate = cSynth::kRate;
    settings.quality = quality;
    settings.serial = kSerial;
    settings.comments = {"ENCODER=contentbake"};
    settings.chunkFrames = 4096;
    // The frame count passed below is the first channel's, so each other channel must be at least
    // as long.
    auto fill = [&channels](float** input, int64_t first, int count) {
        for (size_t c = 0; c < channels.size(); ++c)
        {
            std::copy(channels[c].begin() + first, channels[c].begin() + first + count, input[c]);
        }
    };
    return cOggVorbisEncoder::Encode(settings, int64_t(channels.front().size()), fill);
}
