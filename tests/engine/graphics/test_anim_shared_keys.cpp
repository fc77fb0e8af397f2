// Keys of compiled animations shared between objects: one block per file, model, divisor and
// scale; each object's tracks keep their own playback; a change to shared keys stays with the
// track that made it; a file compiled anew gives new keys; the block goes with its last user.
#include "test_anim_support.h"

#include "engine/graphics/cAnimKeyCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::string kModel = Lines({"*BONE Bone", "*PARENT Scene_Root", "*MESH Body", "*PARENT Scene_Root",
                                   "*VERTICES 1", "0 0 0", "*DEFORMERS", "Bone", "*WEIGHTS", "1"});
const std::string kWalk = Lines({"*BONE Bone", "*LOCALPOS 0 0 0 0", "*LOCALROT 0 0 0 0", "*LOCALPOS 15 4 0 0",
                                 "*LOCALROT 15 90 0 0", "*MESH Body", "*LOCALPOS 0 1 1 1", "*LOCALROT 0 0 0 0"});

class cSharedKeysTest : public cAnimTest
{
protected:
    cSharedKeysTest()
    {
        WriteData("Models/walker.q3dt", kModel);
        WriteData("Models/walk.qant", kWalk);
    }

    // A walker with the walk in slot 0 (the first load compiles it).
    std::unique_ptr<cAnimatedObject> Walker(float scale = 1.0f, float divisor = 1.0f)
    {
        auto object = std::make_unique<cAnimatedObject>();
        object->LoadModel(scale, 0xFFFFFFFF, "walker");
        object->LoadAnimation(0, true, divisor, "walk");
        return object;
    }

    static cAnimTrack& Track(cAnimatedObject& object, const char* part = "Bone")
    {
        return *object.FindPart(part)->GetTrack(0);
    }
};

TEST_F(cSharedKeysTest, ObjectsOfOneFileShareItsKeysAndPlayOnTheirOwn)
{
    auto compiling = Walker();  // from the text: keys of its own
    EXPECT_FALSE(Track(*compiling).HasSharedKeys());
    auto first = Walker();
    auto second = Walker();
    ASSERT_TRUE(Track(*first).HasSharedKeys());
    EXPECT_EQ(&Track(*first).GetKey(0), &Track(*second).GetKey(0));
    EXPECT_EQ(&Track(*first, "Body").GetKey(0), &Track(*second, "Body").GetKey(0));
    EXPECT_EQ(cAnimKeyCache::Get().CountLive(), 1);
    // The same keys as the text gave, byte for byte.
    ASSERT_EQ(Track(*first).GetKeyCount(), Track(*compiling).GetKeyCount());
    EXPECT_EQ(std::memcmp(&Track(*first).GetKey(0), &Track(*compiling).GetKey(0), 2 * sizeof(cAnimKey)), 0);

    // Playback stays each object's own.
    first->SetAnimation(0);
    second->SetAnimation(0);
    second->SetAnimationSpeed(0, 0.5f);
    first->Update(0.01f, 0.5f);
    second->Update(0.01f, 0.5f);
    EXPECT_EQ(Track(*first).GetTime(), 0.5f);
    EXPECT_EQ(Track(*second).GetTime(), 0.25f);
    EXPECT_EQ(Track(*first).GetPosition().x, -2.0f);
    EXPECT_EQ(Track(*second).GetPosition().x, -1.0f);

    first.reset();
    EXPECT_EQ(cAnimKeyCache::Get().CountLive(), 1);
    second.reset();
    EXPECT_EQ(cAnimKeyCache::Get().CountLive(), 0);  // gone with its last user
}

TEST_F(cSharedKeysTest, EachScaleAndDivisorHasKeysOfItsOwn)
{
    Walker();
    struct cCase
    {
        float scale;
        float divisor;
        float secondTime;
        float secondX;
    };
    const cCase cases[] = {{1.0f, 1.0f, 1.0f, -4.0f}, {2.0f, 1.0f, 1.0f, -8.0f}, {1.0f, 4.0f, 0.25f, -4.0f}};
    std::vector<std::unique_ptr<cAnimatedObject>> objects;
    for (const cCase& c : cases)
    {
        objects.push_back(Walker(c.scale, c.divisor));
        const cAnimTrack& track = Track(*objects.back());
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.divisor);
        ASSERT_EQ(track.GetKeyCount(), 2);
        EXPECT_EQ(track.GetKey(1).time, c.secondTime);
        EXPECT_EQ(track.GetKey(1).position.x, c.secondX);
    }
    EXPECT_EQ(cAnimKeyCache::Get().CountLive(), 3);
    // A second object of a scale already loaded shares the first's keys.
    auto again = Walker(2.0f);
    EXPECT_EQ(&Track(*again).GetKey(0), &Track(*objects[1]).GetKey(0));
}

TEST_F(cSharedKeysTest, AChangedKeyStaysWithTheTrackThatChangedIt)
{
    Walker();
    auto changed = Walker();
    auto other = Walker();
    const cVector shared = Track(*other).GetKey(1).rotation;
    Track(*changed).SetRotationKey(1.0f, cVector{3, 3, 3});
    Track(*changed).SetPositionKey(0.5f, cVector{7, 7, 7});
    EXPECT_FALSE(Track(*changed).HasSharedKeys());
    EXPECT_EQ(Track(*changed).GetKeyCount(), 3);
    EXPECT_EQ(Track(*changed).GetKey(2).rotation, (cVector{3, 3, 3}));
    EXPECT_EQ(Track(*other).GetKeyCount(), 2);
    EXPECT_EQ(Track(*other).GetKey(1).rotation, shared);
    // The untouched part of the changed object still shares.
    EXPECT_EQ(&Track(*changed, "Body").GetKey(0), &Track(*other, "Body").GetKey(0));

    Track(*other).ClearKeys();
    EXPECT_FALSE(Track(*other).HasKeys());
    EXPECT_FALSE(Track(*other).HasSharedKeys());
    EXPECT_TRUE(Track(*other, "Body").HasSharedKeys());
}

TEST_F(cSharedKeysTest, AFileCompiledAnewGivesNewKeysAndTheOldObjectsKeepTheirs)
{
    Walker();
    auto before = Walker();
    WriteData("Models/walk.qant", Lines({"*BONE Bone", "*LOCALPOS 0 9 0 0", "*LOCALROT 0 0 0 0"}));
    Walker();  // compiles the new text
    auto after = Walker();
    ASSERT_TRUE(Track(*after).HasSharedKeys());
    EXPECT_EQ(Track(*after).GetKeyCount(), 1);
    EXPECT_EQ(Track(*after).GetKey(0).position.x, -9.0f);
    EXPECT_EQ(Track(*before).GetKeyCount(), 2);
    EXPECT_EQ(Track(*before).GetKey(1).position.x, -4.0f);
    // A reload of the same slot replaces the shared keys as it replaced own ones.
    before->LoadAnimation(0, true, 1.0f, "walk");
    EXPECT_EQ(&Track(*before).GetKey(0), &Track(*after).GetKey(0));
}

// The cache from two threads at once, both dropping their blocks as they go, as a load on the
// job thread meets the main thread's creatures dying: every block handed out is whole, a block
// in use is handed out again, and nothing is left when the last goes.
TEST(cAnimKeyCacheTest, ThreadsLoadingAndDroppingTheSameFileGetWholeBlocks)
{
    cHeapLeakCheck leaks;
    const cAnimKey keys[2] = {{0.0f, {1, 2, 3}, {4, 5, 6}}, {1.0f, {7, 8, 9}, {10, 11, 12}}};
    const auto* bytes = reinterpret_cast<const uint8_t*>(keys);
    const uint8_t* records[1] = {bytes};
    const int32_t counts[1] = {2};
    auto find = [&] {
        return cAnimKeyCache::Get().Find("race", 1, 1.0f, 2.0f, bytes, int(sizeof(keys)), records, counts, 1);
    };
    std::atomic<int> wrong{0};
    auto load = [&](int keepEvery) {
        std::shared_ptr<const cAnimKeyBlock> held;
        for (int i = 0; i < 3000; i++)
        {
            std::shared_ptr<const cAnimKeyBlock> block = find();
            const bool whole = block->GetTrackCount() == 1 && block->GetKeyCount(0) == 2 &&
                               block->GetKeys(0)[1].position.x == 20.0f && block->GetKeys(0)[1].time == 1.0f;
            wrong += whole && (held == nullptr || held == block) ? 0 : 1;
            held = i % keepEvery == 0 ? block : held;
            if (i % keepEvery == keepEvery - 1)
            {
                held.reset();
            }
        }
    };
    std::thread job(load, 7);
    load(5);
    job.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(cAnimKeyCache::Get().CountLive(), 0);
}
}  // namespace
