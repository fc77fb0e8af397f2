#pragma once
// Ogg Vorbis encoding through libvorbisenc, shared by the sound baker and the
// tests' audio fixtures (link vorbisenc where this is included). The caller
// fixes the stream serial, so the same samples give the same bytes every run.
// Header-only: the baker and the tests are built apart and share no library.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cOggVorbisEncoder
{
public:
    // Writes count frames from first on into input[channel][0..count).
    using cFill = std::function<void(float** input, int64_t first, int count)>;

    struct cSettings
    {
        int channelCount = 1;
        int rate = 44100;
        float quality = 0.4f;  // VBR, 0..1
        int serial = 0;
        std::vector<std::string> comments;  // "TAG=value"
        int chunkFrames = 1024;             // frames handed to the encoder at a time
    };

    // The stream of frames frames; empty when the encoder refuses the settings.
    static std::vector<uint8_t> Encode(const cSettings& settings, int64_t frames, const cFill& fill)
    {
        std::vector<uint8_t> stream;
        vorbis_info info;
        vorbis_info_init(&info);
        if (vorbis_encode_init_vbr(&info, settings.channelCount, settings.rate, settings.quality) != 0)
        {
            vorbis_info_clear(&info);
            return stream;
        }
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        for (const std::string& entry : settings.comments)
        {
            vorbis_comment_add(&comment, entry.c_str());
        }
        vorbis_dsp_state dsp;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block block;
        vorbis_block_init(&dsp, &block);
        ogg_stream_state ogg;
        ogg_stream_init(&ogg, settings.serial);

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

        for (int64_t done = 0; done < frames; done += settings.chunkFrames)
        {
            const int count = int(std::min<int64_t>(settings.chunkFrames, frames - done));
            float** input = vorbis_analysis_buffer(&dsp, count);
            fill(input, done, count);
            vorbis_analysis_wrote(&dsp, count);
            Drain(dsp, block, ogg, stream);
        }
        vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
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

private:
    static void Append(const ogg_page& page, std::vector<uint8_t>& stream)
    {
        stream.insert(stream.end(), page.header, page.header + page.header_len);
        stream.insert(stream.end(), page.body, page.body + page.body_len);
    }

    static void Drain(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& ogg, std::vector<uint8_t>& stream)
    {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&ogg, &packet);
                while (ogg_stream_pageout(&ogg, &page) != 0)
                {
                    Append(page, stream);
                }
            }
        }
    }
};
