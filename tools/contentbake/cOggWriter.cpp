#include "tools/contentbake/cOggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace
{
void Append(const ogg_page& page, std::vector<uint8_t>& stream)
{
    stream.insert(stream.end(), page.header, page.header + page.header_len);
    stream.insert(stream.end(), page.body, page.body + page.body_len);
}

void Drain(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& ogg, std::vector<uint8_t>& stream)
{
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp, &block) == 1)
    {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
        {
            ogg_stream_packetin(&ogg, &packet);
            while (ogg_stream_pageout(&ogg, &page) != 0)
            {
                Append(page, stream);
            }
        }
    }
}
}

std::vector<uint8_t> cOggWriter::Encode(const std::vector<cSignal>& channels, float quality)
{
    std::vector<uint8_t> stream;
    if (channels.empty() || channels.front().empty())
    {
        return stream;
    }
    const int channelCount = int(channels.size());
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channelCount, cSynth::kRate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return stream;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "contentbake");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state ogg;
    ogg_stream_init(&ogg, kSerial);

    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&ogg, &header);
    ogg_stream_packetin(&ogg, &commentHeader);
    ogg_stream_packetin(&ogg, &codeHeader);
    ogg_page page;
    // Audio starts on a page of its own, as the format asks.
    while (ogg_stream_flush(&ogg, &page) != 0)
    {
        Append(page, stream);
    }

    const size_t frames = channels.front().size();
    constexpr size_t kChunk = 4096;
    for (size_t done = 0; done < frames; done += kChunk)
    {
        const size_t count = std::min(kChunk, frames - done);
        float** input = vorbis_analysis_buffer(&dsp, int(count));
        for (int c = 0; c < channelCount; ++c)
        {
            std::copy(channels[size_t(c)].begin() + long(done), channels[size_t(c)].begin() + long(done + count), input[c]);
        }
        vorbis_analysis_wrote(&dsp, int(count));
        Drain(dsp, block, ogg, stream);
    }
    vorbis_analysis_wrote(&dsp, 0);
    Drain(dsp, block, ogg, stream);
    while (ogg_stream_flush(&ogg, &page) != 0)
    {
        Append(page, stream);
    }

    ogg_stream_clear(&ogg);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return stream;
}
