#pragma once
// Ogg Vorbis encoding of the baked sounds through libvorbisenc: 44.1 kHz,
// one or two channels, VBR at the given quality. The stream serial is fixed,
// so the same samples give the same bytes on every bake.
#include <cstdint>
#include <vector>

#include "tools/contentbake/cSynth.h"

class cOggWriter
{
public:
    static constexpr int kSerial = 0x4D414E44;

    // channels holds one signal per channel, all of the same length; empty on failure.
    static std::vector<uint8_t> Encode(const std::vector<cSignal>& channels, float quality);
};
