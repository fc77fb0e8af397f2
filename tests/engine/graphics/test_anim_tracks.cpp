// Keyframe tracks (interpolation, key editing, the ends of playback) and bones (slots,
// cross-fades, the recursive controls and queries, bone matrices and the bind pose).
#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cBone.h"
#include "tests/support/cHeapLeakCheck.h"
#include "source/base/cRandom.h"
#include "tests/support/cLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
class cTrackTest : public cHeapCheckedTest
{
};

// A track with keys at the given times; each key's rotation x and position x equal its time.
void KeysAt(cAnimTrack& track, std::initializer_list<float> times)
{
    for (float time : times)
    {
        track.SetRotationKey(time, cVector{time, 2 * time, 3 * time});
        track.SetPositionKey(time, cVector{time, 0, 0});
    }
}

TEST_F(cTrackTest, PoseBlendsLinearlyBetweenKeysAndHoldsOutsideThem)
{
    cAnimTrack track;
    KeysAt(track, {0, 1, 3});
    const struct
    {
        float time;
        cVector rotation;
    } cases[] = {
        {-0.5f, {0, 0, 0}},      {0.0f, {0, 0, 0}},   {0.25f, {0.25f, 0.5f, 0.75f}}, {1.0f, {1, 2, 3}},
        {2.0f, {2, 4, 6}},       {3.0f, {3, 6, 9}},   {4.5f, {3, 6, 9}},
        {0.5f, {0.5f, 1, 1.5f}},  // back again: the key search walks down
    };
    for (const auto& test : cases)
    {
        track.SetTime(test.time);
        EXPECT_EQ(track.GetRotation(), test.rotation) << test.time;
        EXPECT_EQ(track.GetPosition().x, test.rotation.x) << test.time;
    }
    track.SetTime(2.0f);
    const cMatrix& matrix = track.GetMatrix();
    cMatrix expected;
    expected.SetRotation(2, 4, 6);
    expected.SetTranslation(cVector{2, 0, 0});
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(matrix.m[i], expected.m[i]) << i;
    }
}

TEST_F(cTrackTest, KeysAreReplacedAtTheirTimeAndInsertedInOrder)
{
    cAnimTrack track;
    track.SetPositionKey(0, cVector{0, 0, 0});
    track.SetRotationKey(0, cVector{0, 0, 0});
    track.SetPositionKey(2, cVector{4, 0, 0});
    track.SetRotationKey(2, cVector{2, 0, 0});
    track.SetRotationKey(2, cVector{9, 0, 0});  // same time: only the rotation changes
    ASSERT_EQ(track.GetKeyCount(), 2);
    EXPECT_EQ(track.GetKey(1).rotation.x, 9.0f);
    EXPECT_EQ(track.GetKey(1).position.x, 4.0f);

    track.SetRotationKey(1, cVector{7, 0, 0});  // between: inserted in order
    ASSERT_EQ(track.GetKeyCount(), 3);
    EXPECT_EQ(track.GetKey(1).time, 1.0f);
    EXPECT_EQ(track.GetKey(1).rotation.x, 7.0f);
    // Its position is the track's pose there until a position key for that time comes.
    EXPECT_EQ(track.GetKey(1).position.x, 2.0f);
    track.SetPositionKey(-1, cVector{-5, 0, 0});  // before the first
    EXPECT_EQ(track.GetKey(0).time, -1.0f);
    EXPECT_EQ(track.GetKey(0).rotation.x, 0.0f);
    EXPECT_EQ(track.GetLength(), 2.0f);

    track.SetTime(2.0f);
    EXPECT_EQ(track.GetKeyIndex(), 2);  // the key before; the pose is that of the next
    EXPECT_EQ(track.GetPosition().x, 4.0f);
    track.ClearKeys();
    EXPECT_FALSE(track.HasKeys());
    EXPECT_EQ(track.GetKeyIndex(), 0);
    EXPECT_EQ(track.GetPosition().x, 4.0f);  // no keys: the last result stays
}

struct cAdvanceCase
{
    const char* name;
    std::initializer_list<float> keyTimes;
    bool loop;
    float start;
    float speed;
    float step;
    float time;
    int loops;
    bool playing;
};

TEST_F(cTrackTest, AdvanceWrapsStopsAndCountsTheEnds)
{
    const cAdvanceCase cases[] = {
        {"a looping track continues at the overshoot past 0", {0, 2}, true, 1.8f, 1, 0.5f, 0.3f, 1, true},
        {"a frame longer than the track wraps by every loop it spans", {0, 2}, true, 1.8f, 1, 4.5f, 0.3f, 3, true},
        {"reaching the last key exactly is no end yet", {0, 2}, true, 1.5f, 1, 0.5f, 2.0f, 0, true},
        {"without loop the track stops past its end", {0, 2}, false, 1.8f, 1, 0.5f, 2.3f, 1, false},
        {"the speed scales the frame time", {0, 2}, false, 0.5f, 2, 0.25f, 1.0f, 0, true},
        {"a looping track of length 0 stays at 0 and counts one loop", {0}, true, 0, 1, 0.1f, 0.0f, 1, true},
        {"a looping track without keys counts as length 0", {}, true, 0, 1, 0.1f, 0.0f, 1, true},
        {"a track of length 0 without loop stops", {0}, false, 0, 1, 0.1f, 0.1f, 1, false},
        {"a frame time of 0 reaches no end", {0}, true, 0, 1, 0.0f, 0.0f, 0, true},
    };
    for (const cAdvanceCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        cAnimTrack track;
        KeysAt(track, test.keyTimes);
        track.SetLoop(test.loop);
        track.SetSpeed(test.speed);
        track.Play(test.start);
        track.Advance(test.step);
        EXPECT_NEAR(track.GetTime(), test.time, 1e-5f);
        EXPECT_EQ(track.GetLoopCount(), test.loops);
        EXPECT_EQ(track.IsPlaying(), test.playing);
        EXPECT_NEAR(track.GetPosition().x, std::min(test.time, track.GetLength()), 1e-5f) << "the pose follows";
    }
}

TEST_F(cTrackTest, PlayRestartsAndStoppedTracksStandStill)
{
    cAnimTrack track;
    KeysAt(track, {0});
    track.SetLoop(true);
    track.Play(0);
    for (int advance = 1; advance <= 3; ++advance)
    {
        track.Advance(0.05f);
        EXPECT_EQ(track.GetLoopCount(), advance);  // callers wait for the count to move
    }
    track.Stop();
    track.Advance(1.0f);
    EXPECT_EQ(track.GetLoopCount(), 3);
    EXPECT_EQ(track.GetTime(), 0.0f);
    track.Play(0.5f);
    EXPECT_EQ(track.GetLoopCount(), 0);
    EXPECT_EQ(track.GetTime(), 0.5f);
    EXPECT_TRUE(track.IsPlaying());
}

// The pose a track keeps between asks must be the one its time and keys give now: after each
// change, the kept pose equals that of a new track made with the same keys at the same time.
TEST_F(cTrackTest, AKeptPoseFollowsEveryChangeOfTimeOrKeys)
{
    const struct
    {
        const char* change;
        void (*apply)(cAnimTrack&);
    } cases[] = {
        {"rotation key edited in place", [](cAnimTrack& t) { t.SetRotationKey(1, cVector{7, 8, 9}); }},
        {"position key edited in place", [](cAnimTrack& t) { t.SetPositionKey(1, cVector{4, 5, 6}); }},
        {"key inserted", [](cAnimTrack& t) { t.SetRotationKey(0.75f, cVector{1, 1, 1}); }},
        {"keys replaced", [](cAnimTrack& t) { const cAnimKey key{0, {2, 2, 2}, {3, 3, 3}}; t.SetKeys(&key, 1); }},
        {"keys rescaled", [](cAnimTrack& t) { t.Rescale(2.0f, 3.0f); }},
        {"time set", [](cAnimTrack& t) { t.SetTime(2.5f); }},
        {"advanced", [](cAnimTrack& t) { t.Advance(0.3f); }},
        {"advanced by nothing", [](cAnimTrack& t) { t.Advance(0.0f); }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.change);
        cAnimTrack track;
        KeysAt(track, {0, 1, 3});
        track.SetLoop(true);
        track.Play(0.5f);
        track.GetMatrix();  // kept
        test.apply(track);
        cAnimTrack fresh;
        std::vector<cAnimKey> keys;
        for (int i = 0; i < track.GetKeyCount(); ++i)
        {
            keys.push_back(track.GetKey(i));
        }
        fresh.SetKeys(keys.data(), int(keys.size()));
        fresh.SetTime(track.GetTime());
        const cMatrix& kept = track.GetMatrix();
        const cMatrix& expected = fresh.GetMatrix();
        EXPECT_TRUE(std::equal(std::begin(kept.m), std::end(kept.m), std::begin(expected.m)));
        EXPECT_EQ(track.GetRotation(), fresh.GetRotation());
        EXPECT_EQ(track.GetPosition(), fresh.GetPosition());
    }
}

// A step that moves no time still ends a track set past its end.
TEST_F(cTrackTest, AnAdvanceByNothingStillEndsATrackSetPastItsEnd)
{
    cAnimTrack track;
    KeysAt(track, {0, 1, 3});
    track.Play(0.0f);
    track.SetTime(5.0f);
    track.Advance(0.0f);
    EXPECT_FALSE(track.IsPlaying());
    EXPECT_EQ(track.GetLoopCount(), 1);
}

// Steps taken as a batch against the same steps advanced one by one, over seeded tracks and
// steps: keys on a grid the steps land on exactly (the key walk's ties), keys before 0 s or
// after it, looping or not, played forwards, restored reversed or past the end; speeds given to
// the track's slot or another, and speeds of 0, negative, infinite or not a number.
TEST_F(cTrackTest, AdvanceStepsLeavesWhatTheStepsOneByOneLeave)
{
    cRandom random;
    random.state = 20261221u;
    const float speeds[] = {1.0f, 2.0f, 0.5f, 0.0f, -1.0f, 3.0f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    const float frameTimes[] = {0.25f, 0.0f, 1.0f / 60.0f, 0.01f, 0.5f, 2.0f};
    constexpr int kSlot = 2;
    auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    for (int round = 0; round < 400; ++round)
    {
        cAnimTrack batched;
        cAnimTrack single;
        const int keyCount = 1 + random.Index(6);
        const float start = random.Index(5) == 0 ? -2.0f : (random.Index(3) == 0 ? 0.25f : 0.0f);
        for (int k = 0; k < keyCount; ++k)
        {
            const float time = start + 0.25f * float(k + random.Index(2) * k);
            const cVector rotation{random.Range(-3, 3), -0.0f, float(k)};
            const cVector position{float(k), random.Range(-1, 1), 0.0f};
            for (cAnimTrack* track : {&batched, &single})
            {
                track->SetRotationKey(time, rotation);
                track->SetPositionKey(time, position);
            }
        }
        const bool loop = random.Index(4) != 0;
        const int startKind = random.Index(6);
        for (cAnimTrack* track : {&batched, &single})
        {
            track->SetLoop(loop);
            track->Play(0.0f);
        }
        if (startKind == 0)
        {
            batched.RestorePlayback(0.5f, 1.0f, 0, true, true);
            single.RestorePlayback(0.5f, 1.0f, 0, true, true);
        }
        else if (startKind == 1)
        {
            batched.RestorePlayback(9.0f, 1.0f, 0, true, false);
            single.RestorePlayback(9.0f, 1.0f, 0, true, false);
        }
        for (int batch = 0; batch < 6; ++batch)
        {
            std::vector<cAnimStep> steps(size_t(1 + random.Index(32)));
            for (cAnimStep& step : steps)
            {
                step.frameTime = frameTimes[random.Index(int(std::size(frameTimes)))];
                step.speedSlot = random.Index(3) == 0 ? -1 : (random.Index(4) == 0 ? kSlot + 1 : kSlot);
                step.speed = random.Index(3) == 0 ? speeds[random.Index(int(std::size(speeds)))] : 1.0f;
            }
            batched.AdvanceSteps(steps.data(), int(steps.size()), kSlot);
            for (const cAnimStep& step : steps)
            {
                if (step.speedSlot == kSlot)
                {
                    single.SetSpeed(step.speed);
                }
                single.Advance(step.frameTime);
            }
            const std::string where = "round " + std::to_string(round) + " batch " + std::to_string(batch);
            ASSERT_EQ(bits(batched.GetTime()), bits(single.GetTime())) << where;
            ASSERT_EQ(bits(batched.GetSpeed()), bits(single.GetSpeed())) << where;
            ASSERT_EQ(batched.GetKeyIndex(), single.GetKeyIndex()) << where;
            ASSERT_EQ(batched.GetLoopCount(), single.GetLoopCount()) << where;
            ASSERT_EQ(batched.IsPlaying(), single.IsPlaying()) << where;
            ASSERT_EQ(batched.IsReversed(), single.IsReversed()) << where;
            const cMatrix& a = batched.GetMatrix();
            const cMatrix& b = single.GetMatrix();
            for (int i = 0; i < 16; ++i)
            {
                ASSERT_EQ(bits(a.m[i]), bits(b.m[i])) << where << " element " << i;
            }
        }
    }
}

TEST_F(cTrackTest, RescaleDividesTimesAndScalesPositions)
{
    cAnimTrack track;
    KeysAt(track, {0, 2, 4});
    track.SetTime(3.0f);
    track.Rescale(2.0f, 1.5f);
    EXPECT_EQ(track.GetKey(2).time, 2.0f);
    EXPECT_EQ(track.GetKey(2).position.x, 6.0f);
    EXPECT_EQ(track.GetKey(2).rotation.x, 4.0f);
    EXPECT_EQ(track.GetKeyIndex(), 2);  // time 3 is past the new last key
}

// Compiled files may hold any ascending finite times; divided, two of them met at one time.
TEST_F(cTrackTest, RescaleDropsKeysThatMeetOrLeaveTheFloatRange)
{
    struct Case
    {
        const char* what;
        std::vector<float> times;
        float divisor;
        std::vector<float> expected;
    };
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    const Case cases[] = {
        {"the smallest time halved meets 0", {0, tiny, 1}, 2.0f, {0, 0.5f}},
        {"the largest time doubled", {0, 1, huge}, 0.5f, {0, 2}},
        {"every time doubled past the range", {huge / 1.5f, huge}, 0.5f, {}},
        {"apart times stay", {0, tiny * 4, 1}, 2.0f, {0, tiny * 2, 0.5f}},
    };
    for (const Case& c : cases)
    {
        cAnimTrack track;
        std::vector<cAnimKey> keys;
        for (float time : c.times)
        {
            keys.push_back(cAnimKey{time, cVector{1, 2, 3}, cVector{time, 0, 0}});
        }
        track.SetKeys(keys.data(), int(keys.size()));
        track.Rescale(c.divisor, 1.0f);
        std::vector<float> times;
        for (int i = 0; i < track.GetKeyCount(); ++i)
        {
            times.push_back(track.GetKey(i).time);
        }
        EXPECT_EQ(times, c.expected) << c.what;
    }
}

// ---- Bones -----------------------------------------------------------------------------------

class cBoneTest : public cHeapCheckedTest
{
protected:
    // A constant pose in a slot: position x for the whole second.
    static void Pose(cBone& bone, int slot, float x, bool loop = true)
    {
        cAnimTrack* track = bone.GetTrack(slot);
        for (float time : {0.0f, 1.0f})
        {
            track->SetPositionKey(time, cVector{x, 0, 0});
            track->SetRotationKey(time, cVector{0, 0, 0});
        }
        track->SetLoop(loop);
    }
    static float X(const cBone& bone) { return bone.GetLocalMatrix().GetTranslation().x; }
};

// A bone keeps the tracks of the first few slots inside itself and the rest in a list of their
// own: tracks made past that room, after those within it, leave the earlier ones as they were,
// and every slot poses as it was given.
TEST_F(cBoneTest, SlotsPastTheBonesOwnRoomKeepTheTracksMadeBefore)
{
    cBone bone;
    const int slots[] = {0, 3, 5, 6, 40, cBone::kMaxSlots - 1};
    std::vector<cAnimTrack*> made;
    for (int slot : slots)
    {
        Pose(bone, slot, float(slot + 1));
        made.push_back(bone.FindTrack(slot));
    }
    EXPECT_EQ(bone.GetTrackCount(), cBone::kMaxSlots);
    for (size_t i = 0; i < made.size(); i++)
    {
        SCOPED_TRACE(slots[i]);
        EXPECT_EQ(bone.FindTrack(slots[i]), made[i]);
        bone.SetAnimation(slots[i]);
        bone.Update(0.01f, 0.01f);
        EXPECT_FLOAT_EQ(X(bone), float(slots[i] + 1));
    }
    EXPECT_EQ(bone.FindTrack(1), nullptr);

    // Cleared, the bone takes new tracks afresh, within its room and past it.
    bone.ClearAnimations();
    EXPECT_EQ(bone.GetTrackCount(), 0);
    Pose(bone, 2, 30.0f);
    Pose(bone, 9, 90.0f);
    bone.SetAnimation(9);
    bone.Update(0.01f, 0.01f);
    EXPECT_FLOAT_EQ(X(bone), 90.0f);
    bone.SetAnimation(2);
    bone.Update(0.01f, 0.01f);
    EXPECT_FLOAT_EQ(X(bone), 30.0f);
}

TEST_F(cBoneTest, SlotsAreMadeOnDemandWithinTheirRange)
{
    cBone bone;
    EXPECT_EQ(bone.GetTag(), "BONE");
    EXPECT_FALSE(bone.IsSaveable());
    EXPECT_EQ(bone.GetTrack(-1), nullptr);
    EXPECT_EQ(bone.GetTrack(cBone::kMaxSlots), nullptr);
    EXPECT_FALSE(bone.HasAnimation(3));
    cAnimTrack* track = bone.GetTrack(3);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(bone.GetTrackCount(), 4);
    EXPECT_EQ(bone.GetTrack(3), track);
    EXPECT_TRUE(bone.HasAnimation(3));
    EXPECT_FALSE(bone.HasAnimation(2));
    EXPECT_EQ(bone.GetAnimation(), -1);

    // Scripts do not place a bone.
    bone.SetPositionXYZ(1, 2, 3);
    bone.SetProperty("Position", 9.0f, 0);
    EXPECT_EQ(bone.GetPosition(), (cVector{1, 2, 3}));
}

TEST_F(cBoneTest, PlayAnimationCrossFadesOverTheBlendTime)
{
    cBone bone;
    Pose(bone, 0, 0);
    Pose(bone, 1, 10);
    bone.SetAnimation(0);
    bone.Update(0.1f, 0.1f);
    EXPECT_EQ(X(bone), 0.0f);

    bone.PlayAnimation(1, 0.5f);
    EXPECT_EQ(bone.GetAnimation(), 1);
    EXPECT_EQ(bone.GetCurrentSlot(), 0);
    bone.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(X(bone), 5.0f);
    bone.PlayAnimation(1, 0.5f);  // that fade runs already
    EXPECT_EQ(bone.GetBlendElapsed(), 0.25f);
    bone.Update(0.25f, 0.25f);
    EXPECT_EQ(X(bone), 10.0f);
    EXPECT_EQ(bone.GetCurrentSlot(), 1);
    EXPECT_EQ(bone.GetBlendTarget(), -1);

    // A new fade during a fade starts from the old target.
    bone.PlayAnimation(0, 1.0f);
    bone.PlayAnimation(1, 1.0f);
    EXPECT_EQ(bone.GetCurrentSlot(), 0);
    EXPECT_EQ(bone.GetBlendTarget(), 1);
}

TEST_F(cBoneTest, PlayAnimationSwitchesAtOnceWhenNothingCanFadeOut)
{
    const struct
    {
        const char* name;
        int before;  // -2: nothing set
    } cases[] = {{"no slot played yet", -2}, {"a slot this bone has no track for", 5}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        cBone bone;
        Pose(bone, 1, 10);
        if (test.before != -2)
        {
            bone.SetAnimation(test.before);
        }
        bone.PlayAnimation(1, 0.5f);
        EXPECT_EQ(bone.GetCurrentSlot(), 1);
        EXPECT_EQ(bone.GetBlendTarget(), -1);
        bone.Update(0.1f, 0.1f);
        EXPECT_EQ(X(bone), 10.0f);
    }
}

TEST_F(cBoneTest, FadingASlotIntoItselfRestartsItAtNormalSpeed)
{
    cBone bone;
    Pose(bone, 0, 0);
    bone.SetAnimation(0);
    bone.Update(0.6f, 0.6f);
    bone.PlayAnimation(0, 0.5f);
    bone.Update(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(bone.FindTrack(0)->GetTime(), 0.1f);
}

TEST_F(cBoneTest, UpdateWithoutTimeChangesNothingAndWithStepOnlyPosesInPlace)
{
    cBone bone;
    Pose(bone, 0, 0);
    bone.GetTrack(0)->SetPositionKey(1.0f, cVector{4, 0, 0});
    bone.SetAnimation(0);
    bone.GetTrack(0)->SetTime(0.5f);
    bone.SetPositionXYZ(100, 0, 0);
    bone.Update(0, 0);
    EXPECT_EQ(X(bone), 100.0f);
    bone.Update(1, 0);
    EXPECT_EQ(X(bone), 2.0f);
    EXPECT_EQ(bone.FindTrack(0)->GetTime(), 0.5f);

    // A stopped track keeps giving the pose of its time.
    bone.StopAnimation();
    bone.Update(0.3f, 0.3f);
    EXPECT_EQ(X(bone), 2.0f);
    EXPECT_FALSE(bone.IsAnimating());

    // Without a valid slot, or with a track without keys, the bone keeps its matrix.
    bone.GetTrack(2);
    for (int slot : {7, 2})
    {
        bone.SetPositionXYZ(50, 0, 0);
        bone.SetAnimation(slot);
        bone.Update(0.1f, 0.1f);
        EXPECT_EQ(X(bone), 50.0f) << slot;
    }
}

// An update leaves the pose's matrix to be built when it is read: whatever reads it, or
// changes part of it, sees the pose of that update, and a matrix set whole wins over it.
TEST_F(cBoneTest, ThePoseOfAnUpdateIsWhatEveryReaderAndPartialChangeSees)
{
    auto posed = [](cBone& bone) {
        bone.GetTrack(0)->SetRotationKey(0.0f, cVector{0.5f, 0.25f, 0.125f});
        bone.GetTrack(0)->SetPositionKey(0.0f, cVector{1, 2, 3});
        bone.SetAnimation(0);
        bone.Update(0.01f, 0.01f);
    };
    cMatrix expected;
    expected.SetRotation(0.5f, 0.25f, 0.125f);
    expected.SetTranslation(cVector{1, 2, 3});
    auto rows = [](const cMatrix& matrix, int first, int last) {
        return std::vector<float>(matrix.m + 4 * first, matrix.m + 4 * (last + 1));
    };

    cBone read;
    posed(read);
    EXPECT_EQ(read.GetPosition(), (cVector{1, 2, 3}));
    EXPECT_EQ(rows(read.GetLocalMatrix(), 0, 3), rows(expected, 0, 3));

    cBone moved;
    posed(moved);
    moved.SetPositionXYZ(7, 8, 9);  // the rotation rows are the pose's, the place is the new one
    EXPECT_EQ(rows(moved.GetLocalMatrix(), 0, 2), rows(expected, 0, 2));
    EXPECT_EQ(moved.GetPosition(), (cVector{7, 8, 9}));

    cBone turned;
    posed(turned);
    turned.SetDirection(cVector{0, 1, 0});
    EXPECT_EQ(turned.GetPosition(), (cVector{1, 2, 3}));

    cBone replaced;
    posed(replaced);
    cMatrix placed;
    placed.SetTranslation(cVector{4, 4, 4});
    replaced.SetLocalMatrix(placed);
    EXPECT_EQ(rows(replaced.GetLocalMatrix(), 0, 3), rows(placed, 0, 3));

    // The transform update places the bone with the pose.
    cBone root;
    cBone* child = QNEW cBone;
    child->AddToParent(&root);
    posed(*child);
    root.UpdateTransform(cMatrix(), false);
    EXPECT_EQ(rows(child->GetBoneMatrix(), 0, 3), rows(expected, 0, 3));
}

// The pose is that of the update's time, whatever happens to its tracks before it is read.
TEST_F(cBoneTest, ThePoseOfAnUpdateOutlivesLaterChangesToItsTracks)
{
    struct cCase
    {
        const char* what;
        void (*change)(cBone&);
    };
    const cCase cases[] = {
        {"time set through GetTrack", [](cBone& bone) { bone.GetTrack(0)->SetTime(0.75f); }},
        {"time set through FindTrack", [](cBone& bone) { bone.FindTrack(0)->SetTime(0.75f); }},
        {"keys cleared", [](cBone& bone) { bone.GetTrack(0)->ClearKeys(); }},
        {"slot restarted", [](cBone& bone) { bone.SetAnimation(0); }},
        {"fade to another slot", [](cBone& bone) { bone.PlayAnimation(1, 0.5f); }},
        {"switch to a slot without keys, then an update",
         [](cBone& bone) {
             bone.SetAnimation(2);
             bone.Update(0.25f, 0.25f);
         }},
    };
    for (const cCase& c : cases)
    {
        cBone bone;
        Pose(bone, 0, 0);
        bone.GetTrack(0)->SetPositionKey(1.0f, cVector{4, 0, 0});
        Pose(bone, 1, 9);
        bone.GetTrack(2);
        bone.SetAnimation(0);
        bone.Update(0.25f, 0.25f);
        c.change(bone);
        EXPECT_EQ(X(bone), 1.0f) << c.what;
    }
}

// root (no track) -> still (track without keys), walker (keyed, 1 s) -> tip (keyed, 2 s)
class cSkeletonTest : public cBoneTest
{
protected:
    cSkeletonTest()
    {
        still->AddToParent(&root);
        still->SetName("a_still");
        walker->SetName("b_walker");
        walker->AddToParent(&root);
        tip->SetName("tip");
        tip->AddToParent(walker);
        still->GetTrack(0);
        Pose(*walker, 0, 1, false);
        Pose(*tip, 0, 2, false);
        tip->GetTrack(0)->SetPositionKey(2.0f, cVector{2, 0, 0});
    }
    cBone root;
    cBone* still = QNEW cBone;
    cBone* walker = QNEW cBone;
    cBone* tip = QNEW cBone;
};

TEST_F(cSkeletonTest, ControlsRecurseAndQueriesFindTheFirstMovingPart)
{
    EXPECT_EQ(root.GetLoopCount(), -1);
    EXPECT_EQ(root.GetAnimationTime(), -1.0f);
    root.SetAnimation(0);
    root.SetAnimationSpeed(0, 2.0f);
    for (cBone* bone : {&root, still, walker, tip})
    {
        EXPECT_EQ(bone->GetAnimation(), 0);
    }
    EXPECT_EQ(walker->FindTrack(0)->GetSpeed(), 2.0f);
    EXPECT_TRUE(root.IsAnimating());
    root.Update(0.25f, 0.25f);
    // The part without keys does not stand in for those that move.
    EXPECT_EQ(root.GetAnimationTime(), 0.5f);
    EXPECT_EQ(root.GetLoopCount(), 0);

    root.Update(0.3f, 0.3f);  // the walker passes its end and stops; the tip plays on
    EXPECT_FALSE(walker->FindTrack(0)->IsPlaying());
    EXPECT_EQ(walker->GetLoopCount(), 1);
    EXPECT_TRUE(walker->IsAnimating());  // the tip below it still does
    EXPECT_EQ(root.GetLoopCount(), 1);
    root.Update(1.0f, 1.0f);
    EXPECT_FALSE(root.IsAnimating());

    root.SetAnimation(0);
    root.Update(0.1f, 0.1f);
    root.StopAnimation();
    EXPECT_FALSE(root.IsAnimating());
    EXPECT_FALSE(tip->FindTrack(0)->IsPlaying());
}

TEST_F(cSkeletonTest, BoneMatricesChainToTheRootAndTheBindPoseIsTheFirst)
{
    walker->SetPositionXYZ(1, 0, 0);
    tip->SetPositionXYZ(0, 2, 0);
    cMatrix world;
    world.SetTranslation(cVector{100, 0, 0});
    root.SetPositionXYZ(10, 0, 0);
    root.UpdateRootTransform(world, false);
    EXPECT_EQ(tip->GetBoneMatrix().GetTranslation(), (cVector{11, 2, 0}));
    EXPECT_EQ(tip->GetWorldMatrix().GetTranslation(), (cVector{111, 2, 0}));
    EXPECT_TRUE(tip->HasBindPose());
    EXPECT_EQ(tip->GetInverseBindMatrix().GetTranslation(), (cVector{-11, -2, 0}));

    tip->SetPositionXYZ(0, 5, 0);
    root.UpdateRootTransform(world, false);
    EXPECT_EQ(tip->GetBoneMatrix().GetTranslation(), (cVector{11, 5, 0}));
    EXPECT_EQ(tip->GetInverseBindMatrix().GetTranslation(), (cVector{-11, -2, 0}));  // taken once

    // Below a plain body a bone starts a skeleton of its own.
    cBody holder;
    auto* lone = QNEW cBone;
    lone->AddToParent(&holder);
    lone->SetPositionXYZ(3, 0, 0);
    holder.SetPositionXYZ(50, 0, 0);
    holder.UpdateTransform(world, false);
    EXPECT_EQ(lone->GetBoneMatrix().GetTranslation(), (cVector{3, 0, 0}));
    EXPECT_EQ(lone->GetWorldMatrix().GetTranslation(), (cVector{153, 0, 0}));
}
}  // namespace
