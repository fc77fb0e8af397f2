// The ambient sound and its gusts, on a fake sound device: the looping sound starts at volume 0
// and keeps its channel for the run; each gust rises or falls at its rate to its target, and a
// new gust draws its target, then its rate, from the world's own seeded generator. A missing
// sound keeps no channel and is looked for again only at the next Begin.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cSoundDevice.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/support/cVorbisFixture.h"

namespace
{
class cWorldAmbientTest : public cWorldTest
{
protected:
    cWorldAmbientTest()
    {
        device.OpenFake();
        sound = std::make_unique<cSoundManager>(device);
    }
    ~cWorldAmbientTest() override
    {
        // The world's channel belongs to the manager: the world goes first.
        delete world;
        world = nullptr;
        sound.reset();
    }

    void WriteAmbient()
    {
        MakeFolder("Data/Audio");
        MakeFolder("Data/Audio/sfx");
        const std::vector<int16_t> pcm = cVorbisFixture::MakeTone(44100, 1, 44100, 220.0);
        ASSERT_TRUE(cVorbisFixture::WriteFile(folder / "Data/Audio/sfx/ambient_field_01.ogg",
                                              cVorbisFixture::Encode(pcm, 1, 44100)));
    }

    cSoundDevice device;
    std::unique_ptr<cSoundManager> sound;
};

TEST_F(cWorldAmbientTest, GustsRiseToTheirTargetThenDrawTargetAndRate)
{
    WriteAmbient();
    world->Begin();
    world->Update(0.01f, 0.01f);
    cSoundChannel* channel = world->GetAmbientChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->IsLooping());

    // Begin's gust: from 0 toward 1 at 0.3 a second; 0.1 s frames add 0.03 each.
    world->Update(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(world->GetGustLevel(), 0.03f);
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.03f);

    // The world's generator, copied, predicts the next gust: target first, then rate.
    cRandom expected = world->GetRandom();
    const float target = 0.2f + 0.8f * expected.Range(0.0f, 1.0f);
    const float rate = 0.05f + 0.25f * expected.Range(0.0f, 1.0f);
    for (int frame = 0; frame < 40 && world->GetGustTarget() == 1.0f; frame++)
    {
        world->Update(0.1f, 0.1f);
    }
    EXPECT_FLOAT_EQ(world->GetGustTarget(), target);
    EXPECT_FLOAT_EQ(world->GetGustRate(), rate);
    EXPECT_FLOAT_EQ(world->GetGustLevel(), 1.0f);

    // A later world keeps the channel.
    world->Clear();
    world->Begin();
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->GetAmbientChannel(), channel);
}

TEST_F(cWorldAmbientTest, AMissingSoundKeepsNoChannelAndIsTriedAgainAtTheNextBegin)
{
    world->Begin();
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->GetAmbientChannel(), nullptr);
    const int idle = [this] {
        int count = 0;
        for (int i = 1; i < 32; i++)
        {
            count += sound->GetChannel(i)->IsIdle() ? 1 : 0;
        }
        return count;
    }();
    EXPECT_EQ(idle, 31);
    // Not every frame: the file appearing now is found only by the next world.
    WriteAmbient();
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->GetAmbientChannel(), nullptr);
    world->Clear();
    world->Begin();
    world->Update(0.01f, 0.01f);
    EXPECT_NE(world->GetAmbientChannel(), nullptr);
}
}  // namespace
