#pragma once
// Ogg Vorbis fixtures that tests and benchmarks write themselves with
// libvorbisenc (link vorbisenc where this is included). The stream serial is
// fixed, so the same PCM gives the same bytes on every run.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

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
        std::vector<uint8_t> stream;
        vorbis_info info;
        vorbis_info_init(&info);
        if (vorbis_encode_init_vbr(&info, channelCount, rate, quality) != 0)
        {
            vorbis_info_clear(&info);
            return stream;
        }
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        for (const std::string& entry : comments)
        {
            vorbis_comment_add(&comment, entry.c_str());
        }
        vorbis_dsp_state dsp;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block block;
        vorbis_block_init(&dsp, &block);
        ogg_stream_state ogg;
        ogg_stream_init(&ogg, kSerial);

        ogg_packet header, commentHeader, codeHeader;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&ogg, &header);
        ogg_stream_packetin(&ogg, &commentHeader);
        ogg_stream_packetin(&ogg, &codeHeader);
        ogg_page page;
        // Audio starts on a page of its own, as the format asks.
        while (ogg_stream_flush(&ogg, &page) != 0)
        {
            Append(page, &stream);
        }

        const int64_t frames = int64_t(pcm.size()) / channelCount;
        constexpr int64_t kChunk = 1024;
        for (int64_t done = 0; done < frames; done += kChunk)
        {
            const int64_t count = std::min(kChunk, frames - done);
            float** input = vorbis_analysis_buffer(&dsp, int(count));
            for (int64_t i = 0; i < count; ++i)
            {
                for (int c = 0; c < channelCount; ++c)
                {
                    input[c][i] = pcm[size_t((done + i) * channelCount + c)] / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, int(count));
            Drain(&dsp, &block, &ogg, &stream);
        }
        vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
        Drain(&dsp, &block, &ogg, &stream);

        ogg_stream_clear(&ogg);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        return stream;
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

private:
    static void Append(const ogg_page& page, std::vector<uint8_t>* stream)
    {
        stream->insert(stream->end(), page.header, page.header + page.header_len);
        stream->insert(stream->end(), page.body, page.body + page.body_len);
    }

    static void Drain(vorbis_dsp_state* dsp, vorbis_block* block, ogg_stream_state* ogg,
                      std::vector<uint8_t>* stream)
    {
        while (vorbis_analysis_blockout(dsp, block) == 1)
        {
            vorbis_analysis(block, nullptr);
            vorbis_bitrate_addblock(block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(dsp, &packet) == 1)
            {
                ogg_stream_packetin(ogg, &packet);
                ogg_page page;
                while (ogg_stream_pageout(ogg, &page) != 0)
                {
                    Append(page, stream);
                }
            }
        }
    }
};
