// The sound manager and its effect channels, driven through a fake device
// whose play cursors move only as the test mixes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundData.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cSoundBuffer.h"
#include "engine/platform/cSoundDevice.h"
#include "engine/platform/cVorbisFile.h"
#include "tests/support/cSoundTestRig.h"

namespace
{
// NaN compares false with everything, so a range check built on < and > alone lets it through. The
// rows that use it pin down the value the engine must settle on instead.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Adds nothing to the rig; it only gives these tests a suite name of their own. The manager, the
// sound folder and the mixing helpers are inherited.
class SoundChannels : public cSoundTestRig
{
};

TEST_F(SoundChannels, EffectsTakeTheFirstIdleChannelInIndexOrder)
{
    ASSERT_TRUE(WriteSweep("sfx/hit", 44100, 1));
    // Two requests in one tick, then a third while both play.
    EXPECT_EQ(manager->PlaySound("sfx/hit", 1, 0, 1, false), manager->GetChannel(1));
    // Nothing is mixed and no tick passes between this call and the one before it, so channel 1
    // has to count as busy from the moment it is started, not from the next update.
    EXPECT_EQ(manager->PlaySound("sfx/hit", 1, 0, 1, false), manager->GetChannel(2));
    Run(0.1);
    EXPECT_EQ(manager->PlaySound("sfx/hit", 1, 0, 1, false), manager->GetChannel(3));

    // Channels 1 to 3 are taken, so these 28 requests use up the rest of the 31 effect channels.
    // ASSERT stops at the first wrong one, because the checks below need every channel busy.
    for (int index = 4; index <= 31; ++index)
    {
        ASSERT_EQ(manager->PlaySound("sfx/hit", 1, 0, 1, false), manager->GetChannel(index));
    }
    EXPECT_EQ(manager->GetFreeChannel(), nullptr);
    EXPECT_EQ(manager->PlaySound("sfx/hit", 1, 0, 1, false), nullptr);  // dropped
    EXPECT_FALSE(manager->GetMusicChannel()->IsPlaying());              // never taken for effects

    // Once the first three have ended, the lowest index comes first again.
    Run(1.0);
    // Channel 1 began at 0 s with one second of sound. After 0.1 s and 1.0 s of mixing it is 0.1 s
    // past its end, so the search finds it before any higher index.
    EXPECT_EQ(manager->GetFreeChannel(), manager->GetChannel(1));
}

TEST_F(SoundChannels, ASoundThatDoesNotLoadLeavesItsChannelIdle)
{
    // The returned pointer does not show that loading failed: it is a real channel, and only its
    // idle state tells the caller that nothing is playing.
    cSoundChannel* channel = manager->PlaySound("sfx/missing", 1, 0, 1, false);
    ASSERT_EQ(channel, manager->GetChannel(1));  // handed out even so
    EXPECT_TRUE(channel->IsIdle());
    EXPECT_FALSE(channel->IsPlaying());
    // The failed request must not use the channel up, or repeated requests for a missing file
    // would exhaust all the effect channels.
    EXPECT_EQ(manager->GetFreeChannel(), channel);
    EXPECT_EQ(CountLogLines("missing"), 0);  // a missing file is not logged
}

TEST_F(SoundChannels, VolumeLawTable)
{
    struct Case
    {
        float gain;
        int32_t volume;
    };
    // The rows from 0 to 1 fit 100 * (1 - 10^(2 * (1 - gain))), cut toward zero. Gain 0.5 gives
    // 100 * (1 - 10) = -900, and 0.6 gives -530.96, stored as -530. Outside that span the formula
    // leaves the range and the result is clamped: 1.5 would give +90 and becomes 0, -1 would give
    // -999900 and becomes -10000. NaN counts as silence.
    const Case cases[] = {
        {1.0f, 0},         {0.9f, -58},         {0.75f, -216},       {0.6f, -530},      {0.5f, -900},
        {0.45f, -1158},    {0.25f, -3062},      {0.1f, -6209},       {0.0f, -9900},
        // Outside 0..1 the device's range holds: above 1 is full volume, not silence.
        {1.5f, 0},         {-1.0f, -10000},     {kInfinity, 0},      {-kInfinity, -10000}, {kNaN, -10000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(cSoundChannel::ComputeVolume(c.gain), c.volume) << "gain " << c.gain;
    }
}

TEST_F(SoundChannels, OwnAndMasterVolumesMeetInTheLaw)
{
    cSoundChannel* channel = manager->GetChannel(5);
    struct Case
    {
        float own;
        float master;
        int32_t volume;
    };
    // The two volumes are multiplied first and the law is applied to the product. 0.5 x 0.5 is
    // gain 0.25, hence -3062, whereas adding two separate results would give -1800.
    const Case cases[] = {{1, 1, 0}, {0.5f, 1, -900}, {1, 0.5f, -900}, {0.5f, 0.5f, -3062}, {2, 1, 0}, {1, 0, -9900}};
    for (const Case& c : cases)
    {
        channel->SetOwnVolume(c.own);
        channel->SetMasterVolume(c.master);
        // Read with no update after the setters, so each of them has to pass the new product on to
        // the buffer itself.
        EXPECT_EQ(channel->GetBuffer()->GetVolume(), c.volume) << c.own << " x " << c.master;
    }

    // The effects setting reaches every effect channel and only those; 0 is -9900, not a stop.
    manager->SetSoundVolume(0.0f);
    // The effect channels run from 1 to kChannelCount - 1. The music channel is checked on its own
    // after the loop, since this setting must not touch it.
    for (int index = 1; index < cSoundManager::kChannelCount; ++index)
    {
        EXPECT_EQ(manager->GetChannel(index)->GetBuffer()->GetVolume(), -9900) << index;
    }
    EXPECT_EQ(manager->GetMusicChannel()->GetBuffer()->GetVolume(), 0);

    // The default music setting 0.6 plays at 0.45.
    manager->SetMusicVolume(0.6f);
    // The scaled value goes to the channel as its master volume, while GetMusicVolume still
    // returns the 0.6 that was set. If the getter returned 0.45, saving and restoring the setting
    // would make the music quieter each time.
    EXPECT_FLOAT_EQ(manager->GetMusicChannel()->GetMasterVolume(), 0.45f);
    // With the own volume at 1 the gain is 0.45, which is the -1158 row of the volume table.
    EXPECT_EQ(manager->GetMusicChannel()->GetBuffer()->GetVolume(), -1158);
    EXPECT_FLOAT_EQ(manager->GetMusicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(manager->GetSoundVolume(), 0.0f);
}

TEST_F(SoundChannels, NewChannelsAreSilentUntilTheVolumesAreSet)
{
    // Declared before the manager so that it is destroyed after it; the manager is built on this
    // device and must not outlive it.
    cSoundDevice otherDevice;
    otherDevice.OpenFake();
    cSoundManager fresh(otherDevice);
    // Constructing a manager makes it the one Get returns, even though the rig already has its
    // own.
    EXPECT_EQ(cSoundManager::Get(), &fresh);
    for (int index = 0; index < cSoundManager::kChannelCount; ++index)
    {
        // -9900 is what the law gives for gain 0. A stopped channel reads -10000, so this value
        // also shows that the volume was computed and not left over from a stop.
        EXPECT_EQ(fresh.GetChannel(index)->GetBuffer()->GetVolume(), -9900) << index;
    }
    EXPECT_FLOAT_EQ(fresh.GetSoundVolume(), 0.0f);
    EXPECT_FLOAT_EQ(fresh.GetMusicVolume(), 0.0f);
}

TEST_F(SoundChannels, PanAndPitchReachTheBuffer)
{
    ASSERT_TRUE(WriteSweep("sfx/tone", 4410, 1));
    ASSERT_TRUE(folder.WriteTone("sfx/low", 4410, 1, 22050));
    struct Case
    {
        const char* sound;
        float pan;
        float pitch;
        float storedPan;
        int32_t bufferPan;
        int32_t frequency;
    };
    // Pan is limited to -1..1 and then scaled by 10000, so -0.25 becomes -2500; a NaN pan is
    // centred. The frequency is the file's rate times pitch, held to 100..200000: 44100 x 10 =
    // 441000 becomes 200000, and 44100 x 0.001 = 44.1 becomes 100. A negative pitch ends at the
    // lower limit too, while a NaN pitch leaves the file's own rate.
    const Case cases[] = {
        {"sfx/tone", 2.0f, 0.5f, 1.0f, 10000, 22050},     {"sfx/tone", -2.0f, 1.0f, -1.0f, -10000, 44100},
        {"sfx/tone", 0.5f, 2.0f, 0.5f, 5000, 88200},      {"sfx/tone", -0.25f, 10.0f, -0.25f, -2500, 200000},
        {"sfx/tone", kNaN, 0.001f, 0.0f, 0, 100},         {"sfx/tone", 0.0f, kNaN, 0.0f, 0, 44100},
        {"sfx/tone", 0.0f, -3.0f, 0.0f, 0, 100},
        // A file at another rate plays at its own speed; pitch multiplies that rate.
        {"sfx/low", 0.0f, 1.0f, 0.0f, 0, 22050},          {"sfx/low", 0.0f, 2.0f, 0.0f, 0, 44100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.sound) + " pan " + std::to_string(c.pan) + " pitch " + std::to_string(c.pitch));
        cSoundChannel* channel = manager->PlaySound(c.sound, 1, c.pan, c.pitch, true);
        ASSERT_NE(channel, nullptr);
        EXPECT_FLOAT_EQ(channel->GetPan(), c.storedPan);
        EXPECT_EQ(channel->GetBuffer()->GetPan(), c.bufferPan);
        EXPECT_EQ(channel->GetBuffer()->GetFrequency(), c.frequency);
        // Frees the looping channel, so the next row gets the same one again. A pan or frequency
        // that Play failed to replace would then show up in that row.
        channel->Stop();
    }
}

TEST_F(SoundChannels, AFadeMovesOneUnitPerFadeTime)
{
    cSoundChannel* channel = manager->GetChannel(1);
    channel->SetOwnVolume(0.5f);
    // The fade time is the time for a change of a whole unit, not the length of this fade: the
    // volume moves by dt / fadeTime on each tick.
    channel->StartFade(0.0f, 2.0f);  // from 0.5 to 0 with fade time 2: 1 s
    for (int tick = 1; tick <= 3; ++tick)
    {
        channel->Update(0.25f);
        // Each tick moves 0.25 / 2 = 0.125, giving 0.375, 0.25 and 0.125. The fourth tick below
        // lands on 0 and ends the fade.
        EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.5f - 0.125f * float(tick));
        EXPECT_TRUE(channel->IsFading());
    }
    channel->Update(0.25f);
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.0f);
    EXPECT_FALSE(channel->IsFading());
    // A fade to 0 leaves the buffer at the law's value for gain 0. It does not stop the channel,
    // which would read -10000.
    EXPECT_EQ(channel->GetBuffer()->GetVolume(), -9900);

    // Up, and a step that overshoots stops at the target.
    channel->StartFade(0.8f, 1.0f);
    channel->Update(0.5f);
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.5f);
    // A full step would go from 0.5 to 1.0, past the target of 0.8. It has to be cut at the
    // target, or the fade would overshoot and never settle.
    channel->Update(0.5f);
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.8f);
    EXPECT_FALSE(channel->IsFading());
    EXPECT_EQ(channel->GetBuffer()->GetVolume(), cSoundChannel::ComputeVolume(0.8f));

    // A tick of no time moves nothing.
    channel->StartFade(0.0f, 1.0f);
    channel->Update(0.0f);
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.8f);
    EXPECT_TRUE(channel->IsFading());
}

TEST_F(SoundChannels, FadesOfNoTimeOrNegativeTimeStillArrive)
{
    cSoundChannel* channel = manager->GetChannel(1);
    // Fade time 0 sets the volume at once, and the buffer hears it without waiting for a tick.
    channel->StartFade(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.5f);
    EXPECT_FALSE(channel->IsFading());
    EXPECT_EQ(channel->GetBuffer()->GetVolume(), -900);

    // A negative time fades toward the target too.
    channel->StartFade(1.0f, -1.0f);
    // The sign of the time is ignored: at one unit per second, a quarter second takes 0.5 up to
    // 0.75. Used as it stands, -1 would drive the volume away from its target.
    channel->Update(0.25f);
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.75f);
    channel->Update(0.25f);
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 1.0f);
    EXPECT_FALSE(channel->IsFading());

    // A NaN time is no fade, not a volume of NaN for ever.
    channel->StartFade(0.25f, kNaN);
    // The volume jumps straight to the target, as it does for a time of 0. Dividing by NaN would
    // make every later volume NaN, and no comparison with the target could then end the fade.
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.25f);
    EXPECT_FALSE(channel->IsFading());
}

// Loops of three lengths: within one half, longer than a half, longer than
// the whole buffer (about 5.94 s). Each must repeat sample-exact across every
// wrap of the sound and of the buffer.
TEST_F(SoundChannels, LoopingEffectsRepeatWithoutASeam)
{
    // The buffer holds 262144 frames, so a half is 131072. The three lengths fall below a half,
    // between a half and the buffer, and above the buffer.
    const int64_t lengths[] = {30870, 176400, 352800};  // 0.7 s, 4 s, 8 s
    for (int64_t frames : lengths)
    {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        const std::string name = "sfx/loop" + std::to_string(frames);
        ASSERT_TRUE(WriteSweep(name, frames, 1));
        cSoundChannel* channel = manager->PlaySound(name.c_str(), 1, 0, 1, true);
        ASSERT_NE(channel, nullptr);
        // The output is compared with the samples the channel itself plays from, so the loss in
        // Vorbis encoding does not matter and the match can be exact.
        const cSoundData* sound = channel->GetSoundData();
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(sound->GetFrameCount(), frames);

        // 14 s is 617400 frames, which passes the end of the buffer twice. It holds 20 rounds of
        // the shortest loop, 3.5 of the middle one and 1.75 of the longest, so each loop wraps at
        // least once.
        const std::vector<int16_t> left = Side(Run(14.0), 0);
        int mismatches = 0;
        size_t first = 0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            // The counter is only raised when the samples differ, because && skips its right side
            // otherwise. Its old value is 0 just once, so the first bad frame is recorded and
            // later ones are merely counted.
            if (left[i] != sound->GetSamples()[i % size_t(frames)] && mismatches++ == 0)
            {
                first = i;
            }
        }
        EXPECT_EQ(mismatches, 0) << "first at frame " << first;
        EXPECT_FALSE(channel->IsIdle());
        EXPECT_TRUE(channel->IsPlaying());

        channel->Stop();
        EXPECT_TRUE(channel->IsIdle());
        EXPECT_FALSE(channel->IsPlaying());
        // Stop writes the lowest device volume directly, below the -9900 that gain 0 gives.
        EXPECT_EQ(channel->GetBuffer()->GetVolume(), -10000);
        EXPECT_EQ(channel->GetPlayCursor(), 0);
    }
}

// Sounds that do not loop play every sample once, then silence, and free the
// channel: shorter than a half, longer than a half (4 s), exactly the buffer,
// and longer than the buffer, where the halves are refilled and the last
// chunk lands in either half.
TEST_F(SoundChannels, OneShotEffectsPlayWholeAndThenFreeTheChannel)
{
    const int64_t lengths[] = {22050, 176400, 262144, 352800, 573300};  // 0.5 s, 4 s, buffer, 8 s, 13 s
    for (int64_t frames : lengths)
    {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        const std::string name = "sfx/once" + std::to_string(frames);
        ASSERT_TRUE(WriteSweep(name, frames, 1));
        cSoundChannel* channel = manager->PlaySound(name.c_str(), 1, 0, 1, false);
        ASSERT_NE(channel, nullptr);
        ASSERT_NE(channel->GetSoundData(), nullptr);
        // Copied up front so that the comparison after the run does not depend on what the channel
        // keeps once its sound has ended.
        const std::vector<int16_t> pcm(channel->GetSoundData()->GetSamples(),
                                       channel->GetSoundData()->GetSamples() + frames);

        // The extra half second is 22050 frames that must all be zero. Old samples left in the
        // buffer behind the last chunk would be heard there.
        const std::vector<int16_t> out = Run(double(frames) / kRate + 0.5);
        const std::vector<int16_t> left = Side(out, 0);
        int mismatches = 0;
        size_t first = 0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const int16_t expected = i < pcm.size() ? pcm[i] : 0;
            if (left[i] != expected && mismatches++ == 0)
            {
                first = i;
            }
        }
        EXPECT_EQ(mismatches, 0) << "first at frame " << first;
        EXPECT_EQ(Side(out, 1), left);  // a centred mono voice
        EXPECT_TRUE(channel->IsIdle());
        EXPECT_EQ(manager->GetFreeChannel(), channel);
    }
}

TEST_F(SoundChannels, AShortOneShotIsFreeOnceTheCursorPassesItsEnd)
{
    ASSERT_TRUE(WriteSweep("sfx/blip", 22050, 1));  // 0.5 s
    cSoundChannel* channel = manager->PlaySound("sfx/blip", 1, 0, 1, false);
    ASSERT_NE(channel, nullptr);
    // 0.49 s is 21609 frames, or 43218 bytes of 16-bit mono, just short of the sound's 44100
    // bytes.
    Run(0.49);
    EXPECT_FALSE(channel->IsIdle());
    Run(0.03);
    // The cursor counts bytes: 22050 frames of 2 bytes end at 44100. After 0.52 s in all it stands
    // near 45864, past that end.
    EXPECT_GE(channel->GetPlayCursor(), 44100);
    EXPECT_TRUE(channel->IsIdle());
    EXPECT_TRUE(channel->IsPlaying());  // the buffer plays on through its silence
}

TEST_F(SoundChannels, PlayingOnABusyChannelRestartsIt)
{
    ASSERT_TRUE(WriteSweep("sfx/a", 88200, 1));
    ASSERT_TRUE(WriteSweep("sfx/b", 22050, 1));
    cSoundChannel* channel = manager->PlaySound("sfx/a", 1, 0, 1, true);
    Run(1.0);
    // Called on the channel itself, since PlaySound would pass over a busy channel and pick
    // another. The first sound loops and is only halfway through its 2 s here.
    channel->Play("sfx/b", 1, 0, 1, false);
    const cSoundData* b = channel->GetSoundData();
    ASSERT_NE(b, nullptr);
    const std::vector<int16_t> left = Side(Run(0.6), 0);
    for (int32_t i = 0; i < b->GetFrameCount(); ++i)
    {
        // The new sound must start at output frame 0, so nothing of the old one may be left in the
        // buffer or the cursor position.
        ASSERT_EQ(left[size_t(i)], b->GetSamples()[i]) << i;
    }
    // 0.6 s outlasts the 0.5 s sound, so the end must be silent. A loop flag kept from the first
    // sound would repeat the new one here.
    EXPECT_EQ(left.back(), 0);
    EXPECT_TRUE(channel->IsIdle());
}

TEST_F(SoundChannels, SoundsAreDecodedOnceAndMissingOnesAskedForAgain)
{
    ASSERT_TRUE(WriteSweep("sfx/Once", 4410, 1));
    cSoundData* first = manager->LoadSound("sfx/Once");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName().GetText(), "sfx/Once");
    // The same pointer comes back, which shows that the second request was served from the stored
    // sounds and not decoded anew.
    EXPECT_EQ(manager->LoadSound("sfx/Once"), first);
    EXPECT_EQ(manager->GetSoundCount(), 1);
    // The folder is found in any case, as on the original system.
    EXPECT_NE(manager->LoadSound("SFX/once"), nullptr);

    // A failed load must not be remembered. The file is written only after this call, and the same
    // name then has to load.
    EXPECT_EQ(manager->LoadSound("sfx/later"), nullptr);
    ASSERT_TRUE(WriteSweep("sfx/later", 4410, 1));
    EXPECT_NE(manager->LoadSound("sfx/later"), nullptr);
    EXPECT_EQ(CountLogLines("Cannot load sound"), 0);
}

TEST_F(SoundChannels, UnusableFilesAreLoggedAndRefused)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"sfx/text", std::vector<uint8_t>(200, 'x'), "Cannot load sound 'sfx/text'. Not an Ogg Vorbis stream."},
        {"sfx/empty", std::vector<uint8_t>(), "Cannot load sound 'sfx/empty'."},
        {"sfx/silent", cVorbisFixture::Encode({}, 1, 44100), "Cannot load sound 'sfx/silent'. No samples."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.WriteBytes(c.name, c.bytes));
        EXPECT_EQ(manager->LoadSound(c.name), nullptr);
        // Counted before PlaySound asks for the same name again, so a second attempt cannot affect
        // the number.
        EXPECT_EQ(CountLogLines(c.logged), 1);
        // Looping is requested on purpose: repeating a sound of zero frames would never fill a
        // buffer half, so the channel has to stay idle.
        cSoundChannel* channel = manager->PlaySound(c.name, 1, 0, 1, true);
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(channel->IsIdle());
        Run(0.05);  // no refill of nothing
    }
    // Refused files leave no entry behind; a stored one would be returned as a usable sound on the
    // next request.
    EXPECT_EQ(manager->GetSoundCount(), 0);
}

TEST_F(SoundChannels, ADecodeErrorEndsTheSoundWhereTheGoodSamplesEnd)
{
    std::vector<uint8_t> stream = cVorbisFixture::Encode(MakeSweep(264600, 1), 1, 44100);
    ASSERT_TRUE(BreakAudioPage(stream));
    ASSERT_TRUE(folder.WriteBytes("sfx/broken", stream));

    // Reads the same damaged file directly to learn where the good samples end. That point depends
    // on where the damaged page falls, so it is measured and not written down as a number.
    cVorbisFile reference;
    ASSERT_EQ(reference.Open(folder.PathOf("sfx/broken").string().c_str()), 0);
    std::vector<int16_t> good(264600);
    int status = 0;
    const int32_t goodBytes = reference.ReadFull(good.data(), int32_t(good.size() * 2), &status);
    // Guards the test itself: if the stream decoded without an error, the comparisons below would
    // pass without having tested anything.
    ASSERT_LT(status, 0) << "the fixture has no hole";
    good.resize(size_t(goodBytes / 2));

    const cSoundData* sound = manager->LoadSound("sfx/broken");
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->GetByteSize(), goodBytes);  // no bytes nobody wrote
    EXPECT_EQ(std::vector<int16_t>(sound->GetSamples(), sound->GetSamples() + good.size()), good);
    // The error is logged although a sound is returned, so a message about a name does not mean
    // that LoadSound gave back null for it.
    EXPECT_EQ(CountLogLines("Cannot load sound 'sfx/broken'."), 1);
}

TEST_F(SoundChannels, StereoEffectsAreMixedDownToMono)
{
    const std::vector<int16_t> stereo = MakeSweep(22050, 2);
    ASSERT_TRUE(folder.WritePcm("sfx/wide", stereo, 2));
    // Vorbis is lossy, so the mix is checked against the decoded file and not against the sweep
    // that was encoded.
    const std::vector<int16_t> decoded = DecodeReference("sfx/wide");
    const cSoundData* sound = manager->LoadSound("sfx/wide");
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->GetFrameCount(), 22050);
    for (int32_t i = 0; i < sound->GetFrameCount(); ++i)
    {
        // The sum needs more than 16 bits: 30000 + 30000 is 60000. The division cuts toward zero,
        // so -3 and 0 mix to -1, where an arithmetic shift would give -2.
        const int32_t mixed = (int32_t(decoded[size_t(2 * i)]) + decoded[size_t(2 * i + 1)]) / 2;
        ASSERT_EQ(sound->GetSamples()[i], mixed) << i;
    }
}

TEST(SoundManagerWithoutDevice, EverythingIsSilentButTheVolumesReadBack)
{
    // Declared first so that it is destroyed last, after the console and all it holds have been
    // released.
    cHeapLeakCheck leaks;
    cConsole console;
    console.Init();
    // Must come before the manager is built, because the warning is written during construction.
    cConsole::SetLogTarget(&console);
    {
        cSoundDevice closed;  // never opened: no output
        cSoundManager manager(closed);
        EXPECT_TRUE(manager.HasNoDevice());
        EXPECT_EQ(manager.GetDevice(), nullptr);
        ASSERT_NE(console.GetLine(1), nullptr);
        EXPECT_STREQ(console.GetLine(1)->text.GetText(), "Warning! No sound device!");
        EXPECT_EQ(console.GetLine(1)->level, 0);
        EXPECT_STREQ(console.GetLine(2)->text.GetText(), "");  // once

        EXPECT_FLOAT_EQ(manager.GetSoundVolume(), 0.0f);
        // With no channels to carry them, the volumes have to be kept by the manager itself for
        // the getters to return them.
        manager.SetSoundVolume(0.8f);
        manager.SetMusicVolume(0.6f);
        EXPECT_FLOAT_EQ(manager.GetSoundVolume(), 0.8f);
        EXPECT_FLOAT_EQ(manager.GetMusicVolume(), 0.6f);

        EXPECT_EQ(manager.PlaySound("sfx/any", 1, 0, 1, false), nullptr);
        EXPECT_EQ(manager.GetFreeChannel(), nullptr);
        EXPECT_EQ(manager.GetMusicChannel(), nullptr);
        EXPECT_EQ(manager.GetChannel(1), nullptr);
        EXPECT_EQ(manager.LoadSound("sfx/any"), nullptr);
        // Neither call returns anything to check. They must simply get by without a music channel,
        // and the console line below shows that they do so quietly.
        manager.PlayMusic("music/any", 1, 0, 0, 0);
        manager.Update(0.016f);
        EXPECT_STREQ(console.GetLine(2)->text.GetText(), "");  // nothing more was said
    }
    // The destructor has to clear the global pointer, or later callers of Get would reach a
    // destroyed manager.
    EXPECT_EQ(cSoundManager::Get(), nullptr);
    // The console is a local, so the log target is reset before it goes out of scope and the
    // pointer dangles.
    cConsole::SetLogTarget(nullptr);
}

TEST(SoundManagerOnSdl, AnUnknownDriverMeansNoDevice)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the string that getenv returned. After that, the old
    // pointer is only tested for null and never read.
    const std::string saved = previous ? previous : "";
    ::setenv("SDL_AUDIODRIVER", "qorrin-no-such-driver", 1);
    {
        cHeapLeakCheck leaks;
        cConsole console;
        console.Init();
        cConsole::SetLogTarget(&console);
        {
            // Built without a device argument, so the manager opens its own through SDL. The
            // driver name must therefore be in the environment before this line.
            cSoundManager manager;
            EXPECT_TRUE(manager.HasNoDevice());
            EXPECT_EQ(manager.PlaySound("sfx/any", 1, 0, 1, false), nullptr);
        }
        ASSERT_NE(console.GetLine(1), nullptr);
        EXPECT_STREQ(console.GetLine(1)->text.GetText(), "Warning! No sound device!");
        cConsole::SetLogTarget(nullptr);
    }
    // A variable that was not set before is removed again, not set to some value, so later tests
    // in the same process see the environment they started with.
    if (previous)
    {
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    }
    else
    {
        ::unsetenv("SDL_AUDIODRIVER");
    }
}

// The real device on SDL's dummy driver, which mixes at real-time pace.
TEST(SoundManagerOnSdl, TheDummyDriverPlaysAnEffect)
{
    cHeapLeakCheck leaks;
    cAudioFolder folder;
    ASSERT_TRUE(folder.IsReady());
    ASSERT_TRUE(folder.WriteTone("sfx/smoke", 44100, 1));
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // never a real sound card, also when run by hand
    {
        cSoundManager manager;
        ASSERT_FALSE(manager.HasNoDevice()) << "SDL's dummy audio driver did not open";
        // Channels of a new manager are silent until a volume is set, so this is needed for the
        // effect to be audible in the mix.
        manager.SetSoundVolume(1.0f);
        cSoundChannel* channel = manager.PlaySound("sfx/smoke", 1, 0, 1, false);
        ASSERT_NE(channel, nullptr);
        EXPECT_FALSE(channel->IsIdle());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // generous: only a hang fails
        // The dummy driver mixes on its own clock, so the test polls until the cursor has moved.
        // If it never does, the deadline ends the loop and the check below it fails.
        while (channel->GetPlayCursor() == 0 && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            manager.Update(0.01f);
        }
        EXPECT_GT(channel->GetPlayCursor(), 0);
        // Confirms from the device's side that frames were really mixed, apart from what the
        // channel reports about its cursor.
        EXPECT_GT(manager.GetDevice()->GetFramesMixed(), 0);
    }
    if (previous)
    {
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    }
    else
    {
        ::unsetenv("SDL_AUDIODRIVER");
    }
}
}
