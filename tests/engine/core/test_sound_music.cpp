// Music streaming on the music channel: modes, fades, start offsets and the
// stream position, driven through a fake device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/cMusicStream.h"
#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundData.h"
#include "engine/core/cSoundDecoder.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cSoundBuffer.h"
#include "tests/support/cSoundTestRig.h"

namespace
{
constexpr int32_t kBytesPerFrame = 4;  // 16-bit stereo

class SoundMusic : public cSoundTestRig
{
protected:
    cSoundChannel* Music() { return manager->GetMusicChannel(); }

    // Counts frames of out (stereo) that differ from the piece, read from
    // frame `from` on and wrapping at its end; reports the first.
    static ::testing::AssertionResult MatchesPiece(const std::vector<int16_t>& out, const std::vector<int16_t>& piece,
                                                   size_t from)
    {
        const size_t frames = piece.size() / 2;
        for (size_t i = 0; i < out.size() / 2; ++i)
        {
            const size_t source = (from + i) % frames;
            if (out[2 * i] != piece[2 * source] || out[2 * i + 1] != piece[2 * source + 1])
            {
                return ::testing::AssertionFailure() << "frame " << i << " differs (piece frame " << source << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Ticks of exactly dt seconds, mixing what they stand for.
    void Tick(float dt, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            device.MixFrames(nullptr, int32_t(dt * kRate));
            manager->Update(dt);
        }
    }
};

// Shorter than a half, between a half and the buffer, and longer than the
// buffer (about 5.94 s): each loops sample-exact, from the first fill on.
TEST_F(SoundMusic, ModeZeroStartsAtOnceAndLoopsWithoutAGap)
{
    const int64_t lengths[] = {88200, 176400, 396900};  // 2 s, 4 s, 9 s
    for (int64_t frames : lengths)
    {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        const std::string name = "music/loop" + std::to_string(frames);
        ASSERT_TRUE(WriteSweep(name, frames, 2));
        const std::vector<int16_t> piece = DecodeReference(name);
        ASSERT_EQ(piece.size(), size_t(frames * 2));

        manager->PlayMusic(name.c_str(), 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
        EXPECT_TRUE(Music()->IsStreaming());
        EXPECT_FALSE(Music()->IsIdle());
        EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 1.0f);
        EXPECT_TRUE(MatchesPiece(Run(14.0), piece, 0));
        EXPECT_EQ(Music()->GetPendingMode(), cSoundChannel::kMusicSwitch);
    }
}

TEST_F(SoundMusic, AskingForThePiecePlayingChangesNothing)
{
    ASSERT_TRUE(WriteSweep("music/title", 132300, 2));
    const std::vector<int16_t> piece = DecodeReference("music/title");
    manager->PlayMusic("music/title", 0.8f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    Run(1.0);
    for (int mode = 0; mode <= 3; ++mode)
    {
        SCOPED_TRACE(mode);
        manager->PlayMusic("music/title", 0.3f, mode, 2.0f, 4 * 44100);
        EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.8f);
        EXPECT_FALSE(Music()->IsFading());
        EXPECT_EQ(Music()->GetPendingMode(), cSoundChannel::kMusicSwitch);
    }
    Music()->SetOwnVolume(1.0f);
    EXPECT_TRUE(MatchesPiece(Run(1.0), piece, 44100));  // it played on where it was
}

TEST_F(SoundMusic, ModeOneFadesOutThenPlaysTheNewPieceAtItsVolume)
{
    ASSERT_TRUE(WriteSweep("music/a", 176400, 2));
    ASSERT_TRUE(WriteSweep("music/b", 88200, 2));
    const std::vector<int16_t> b = DecodeReference("music/b");
    manager->PlayMusic("music/a", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    Tick(0.25f, 4);

    manager->PlayMusic("music/b", 1.0f, cSoundChannel::kMusicFadeToPlay, 2.0f, 0);
    EXPECT_STREQ(Music()->GetMusicPath().GetText(), "Data/Audio/music/b.ogg");
    Tick(0.25f, 4);
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.5f);  // a fades: half way after 1 s of 2
    EXPECT_EQ(Music()->GetPendingMode(), cSoundChannel::kMusicFadeToPlay);
    Tick(0.25f, 4);
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.0f);
    EXPECT_FALSE(Music()->IsFading());
    EXPECT_EQ(Music()->GetPendingMode(), cSoundChannel::kMusicFadeToPlay);  // replaced at the next tick

    Tick(0.25f);
    EXPECT_EQ(Music()->GetPendingMode(), cSoundChannel::kMusicSwitch);
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 1.0f);
    EXPECT_EQ(Music()->GetStreamPosition(), 0);
    EXPECT_TRUE(MatchesPiece(Run(3.0), b, 0));
}

TEST_F(SoundMusic, ModeTwoFadesOutThenFadesTheNewPieceIn)
{
    ASSERT_TRUE(WriteSweep("music/a", 176400, 2));
    ASSERT_TRUE(WriteSweep("music/b", 176400, 2));
    manager->PlayMusic("music/a", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    manager->PlayMusic("music/b", 0.5f, cSoundChannel::kMusicFadeToFade, 2.0f, 0);
    Tick(0.25f, 8);  // a: 1 -> 0 in 2 s
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.0f);
    Tick(0.25f);  // b starts at 0 and fades in at 1 / 2 per second
    EXPECT_EQ(Music()->GetPendingMode(), cSoundChannel::kMusicSwitch);
    EXPECT_FLOAT_EQ(Music()->GetFadeTarget(), 0.5f);
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.125f);
    Tick(0.25f, 2);
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.375f);
    Tick(0.25f);  // 2 x 0.5 s after it started
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.5f);
    EXPECT_FALSE(Music()->IsFading());
    EXPECT_EQ(Music()->GetBuffer()->GetVolume(), -900);
}

TEST_F(SoundMusic, ModeOneWithoutAFadeTimeSwitchesAtTheNextTick)
{
    ASSERT_TRUE(WriteSweep("music/a", 176400, 2));
    ASSERT_TRUE(WriteSweep("music/b", 88200, 2));
    const std::vector<int16_t> b = DecodeReference("music/b");
    manager->PlayMusic("music/a", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    Tick(0.25f, 2);
    manager->PlayMusic("music/b", 0.7f, cSoundChannel::kMusicFadeToPlay, 0.0f, 0);
    EXPECT_EQ(Music()->GetBuffer()->GetVolume(), 0);  // a plays on until then
    EXPECT_EQ(Music()->GetStreamPosition(), 22050 * kBytesPerFrame);
    manager->Update(0.0f);
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.7f);
    EXPECT_EQ(Music()->GetStreamPosition(), 0);
    Music()->SetOwnVolume(1.0f);
    EXPECT_TRUE(MatchesPiece(Run(1.0), b, 0));
}

TEST_F(SoundMusic, ModeThreeFadesOutAndStops)
{
    ASSERT_TRUE(WriteSweep("music/a", 176400, 2));
    struct Case
    {
        float fadeTime;
        int ticksStillPlaying;  // ticks of 0.25 s before the stop
    };
    const Case cases[] = {{0.0f, 0}, {1.0f, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fadeTime);
        manager->PlayMusic("music/a", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
        Tick(0.25f);
        manager->PlayMusic("music/stop", 1.0f, cSoundChannel::kMusicFadeToStop, c.fadeTime, 0);
        Tick(0.25f, c.ticksStillPlaying);
        EXPECT_FALSE(Music()->IsIdle());
        Tick(0.25f);
        EXPECT_TRUE(Music()->IsIdle());
        EXPECT_FALSE(Music()->IsPlaying());
        EXPECT_EQ(Music()->GetBuffer()->GetVolume(), -10000);
        EXPECT_EQ(Music()->GetPendingMode(), cSoundChannel::kMusicSwitch);
        // Where it stopped is kept for a later resume.
        EXPECT_EQ(Music()->GetStreamPosition(), (c.ticksStillPlaying + 2) * 11025 * kBytesPerFrame);
        EXPECT_EQ(Side(Run(0.5), 0), std::vector<int16_t>(22050, 0));
    }
}

TEST_F(SoundMusic, AFadingRequestOnAnIdleChannelStartsAtTheNextTick)
{
    ASSERT_TRUE(WriteSweep("music/a", 88200, 2));
    manager->PlayMusic("music/a", 0.5f, cSoundChannel::kMusicFadeToFade, 1.0f, 0);
    EXPECT_TRUE(Music()->IsIdle());
    Tick(0.25f);
    EXPECT_TRUE(Music()->IsStreaming());
    EXPECT_FALSE(Music()->IsIdle());
    // It fades from where the own volume stood (1), not from 0.
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.75f);
    EXPECT_TRUE(Music()->IsFading());
    Tick(0.25f);
    EXPECT_FLOAT_EQ(Music()->GetOwnVolume(), 0.5f);
    EXPECT_FALSE(Music()->IsFading());
}

TEST_F(SoundMusic, AStartOffsetStartsThePieceThatFarIn)
{
    ASSERT_TRUE(WriteSweep("music/a", 220500, 2));  // 5 s
    const std::vector<int16_t> piece = DecodeReference("music/a");
    struct Case
    {
        int32_t offset;
        int32_t startFrame;
    };
    const Case cases[] = {
        {4 * 44100, 44100},           // one second in
        {4 * 44100 + 3, 44100},       // within a frame: that frame
        {-8, 0},                      // outside the piece: from its start
        {220500 * kBytesPerFrame, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        manager->PlayMusic("music/other", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);  // a new request each time
        manager->PlayMusic("music/a", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, c.offset);
        EXPECT_EQ(Music()->GetStreamPosition(), c.startFrame * kBytesPerFrame);
        EXPECT_TRUE(MatchesPiece(Run(0.5), piece, size_t(c.startFrame)));
        EXPECT_EQ(Music()->GetStreamPosition(), (c.startFrame + 22050) * kBytesPerFrame);
    }
}

TEST_F(SoundMusic, TheStreamPositionStaysWithinThePieceAndResumesIt)
{
    ASSERT_TRUE(WriteSweep("music/title", 88200, 2));  // 2 s, 352800 bytes
    ASSERT_TRUE(WriteSweep("music/battle", 88200, 2));
    const std::vector<int16_t> title = DecodeReference("music/title");
    manager->PlayMusic("music/title", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 66150 * kBytesPerFrame);  // 1.5 s
    Run(13.0);
    // 1.5 s + 13 s is 14.5 s: half a second into the seventh time round.
    const int32_t position = Music()->GetStreamPosition();
    EXPECT_EQ(position, 22050 * kBytesPerFrame);

    manager->PlayMusic("music/battle", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    Run(1.0);
    manager->PlayMusic("music/title", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, position);
    EXPECT_TRUE(MatchesPiece(Run(2.0), title, 22050));
}

// The count the streaming benchmark weighs its time by: the first fill, then one
// half per refill, always ahead of what has played and never a buffer beyond it,
// across the piece's loop (2 s) and a switch to another piece.
TEST_F(SoundMusic, DecodedBytesCountWhatTheStreamWroteAhead)
{
    ASSERT_TRUE(WriteSweep("music/counted", 88200, 2));
    ASSERT_TRUE(WriteSweep("music/next", 396900, 2));
    EXPECT_EQ(Music()->GetDecodedBytes(), 0);
    const int64_t half = cSoundChannel::kMusicBufferBytes / 2;
    manager->PlayMusic("music/counted", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    EXPECT_EQ(Music()->GetDecodedBytes(), 2 * half);
    Run(7.0);
    const int64_t played = 7 * kRate * kBytesPerFrame;
    EXPECT_EQ(Music()->GetDecodedBytes() % half, 0);
    EXPECT_GE(Music()->GetDecodedBytes(), played);
    EXPECT_LE(Music()->GetDecodedBytes(), played + 2 * half);

    const int64_t before = Music()->GetDecodedBytes();
    manager->PlayMusic("music/next", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    EXPECT_EQ(Music()->GetDecodedBytes(), before + 2 * half);
}

// A missing piece is said once, as a missing sound is, and the channel goes silent and idle.
TEST_F(SoundMusic, AMissingPieceLeavesTheChannelSilentAndIdleAndIsSaidOnce)
{
    manager->PlayMusic("music/none", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    EXPECT_TRUE(Music()->IsIdle());
    EXPECT_FALSE(Music()->IsPlaying());
    EXPECT_STREQ(Music()->GetMusicPath().GetText(), "Data/Audio/music/none.ogg");

    // While a piece plays, a fade to a missing one ends in silence, nothing pending.
    ASSERT_TRUE(WriteSweep("music/a", 88200, 2));
    manager->PlayMusic("music/a", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    manager->PlayMusic("music/gone", 1.0f, cSoundChannel::kMusicFadeToFade, 0.5f, 0);
    Tick(0.25f, 3);
    EXPECT_TRUE(Music()->IsIdle());
    EXPECT_FALSE(Music()->IsPlaying());
    EXPECT_EQ(Music()->GetPendingMode(), cSoundChannel::kMusicSwitch);
    EXPECT_EQ(Side(Run(0.5), 0), std::vector<int16_t>(22050, 0));
    // The name is remembered: asking again does nothing, not even a retry.
    ASSERT_TRUE(WriteSweep("music/gone", 88200, 2));
    manager->PlayMusic("music/gone", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    EXPECT_TRUE(Music()->IsIdle());
    EXPECT_EQ(CountLogLines("Cannot play music 'Data/Audio/music/none.ogg'. File not found."), 1);
    EXPECT_EQ(CountLogLines("Cannot play music 'Data/Audio/music/gone.ogg'. File not found."), 1);
    EXPECT_EQ(CountLogLines("Cannot play music"), 2);
}

TEST_F(SoundMusic, UnusablePiecesAndModesAreLogged)
{
    ASSERT_TRUE(folder.WriteBytes("music/silent", cVorbisFixture::Encode({}, 2, 44100)));
    ASSERT_TRUE(folder.WriteBytes("music/text", std::vector<uint8_t>(300, 'x')));
    manager->PlayMusic("music/silent", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    EXPECT_TRUE(Music()->IsIdle());
    Run(0.1);  // no endless refill of nothing
    EXPECT_EQ(CountLogLines("Cannot play music 'Data/Audio/music/silent.ogg'. No samples."), 1);
    manager->PlayMusic("music/text", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    EXPECT_EQ(CountLogLines("Cannot play music 'Data/Audio/music/text.ogg'. Not an Ogg Vorbis stream."), 1);

    manager->PlayMusic("music/odd", 1.0f, 7, 0.0f, 0);
    EXPECT_EQ(CountLogLines("Cannot play music 'music/odd'. Mode 7 is unknown."), 1);
    EXPECT_STREQ(Music()->GetMusicPath().GetText(), "Data/Audio/music/text.ogg");
}

TEST_F(SoundMusic, OtherLayoutsPlayAtTheirOwnSpeedOnBothSides)
{
    ASSERT_TRUE(WriteSweep("music/mono", 88200, 1));
    int channels = 0;
    const std::vector<int16_t> mono = DecodeReference("music/mono", &channels);
    ASSERT_EQ(channels, 1);
    manager->PlayMusic("music/mono", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    const std::vector<int16_t> out = Run(3.0);
    for (size_t i = 0; i < out.size() / 2; ++i)
    {
        ASSERT_EQ(out[2 * i], mono[i % mono.size()]) << i;
        ASSERT_EQ(out[2 * i + 1], mono[i % mono.size()]) << i;
    }

    ASSERT_TRUE(WriteSweep("music/slow", 22050, 2, 22050));
    manager->PlayMusic("music/slow", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    EXPECT_EQ(Music()->GetBuffer()->GetFrequency(), 22050);
}

TEST_F(SoundMusic, ADecodeErrorEndsOneFillWithSilenceAndTheNextReadsOn)
{
    std::vector<uint8_t> bytes = cVorbisFixture::Encode(MakeSweep(264600, 2), 2, 44100);  // 6 s
    ASSERT_TRUE(BreakAudioPage(bytes));
    ASSERT_TRUE(folder.WriteBytes("music/broken", bytes));

    cMusicStream* stream = new cMusicStream(2);
    ASSERT_EQ(stream->Open(cSoundData::GetPath("music/broken"), 0), cSoundDecoder::kOk);
    std::vector<uint8_t> half(524288);
    int status = 0;
    int32_t filled = 0;
    for (int fill = 0; fill < 4 && status == 0; ++fill)
    {
        std::fill(half.begin(), half.end(), 0x55);
        filled = stream->Fill(half.data(), int32_t(half.size()), &status);
    }
    ASSERT_LT(status, 0) << "no fill met the hole";
    ASSERT_LT(filled, int32_t(half.size()));
    for (size_t i = size_t(filled); i < half.size(); ++i)
    {
        ASSERT_EQ(half[i], 0) << "byte " << i << " was never written";
    }
    EXPECT_EQ(stream->Fill(half.data(), int32_t(half.size()), &status), int32_t(half.size()));  // reads on
    EXPECT_EQ(status, 0);
    EXPECT_LT(stream->GetPosition(), stream->GetLength());
    delete stream;
}
}
