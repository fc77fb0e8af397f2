// Animation files: frames to seconds and the exporter's axes, the compiled form and its bytes,
// the divisor and the scale after every load, loop flags, missing and damaged files, and what a
// second load into a slot does.
#include "test_anim_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const std::string kModel = Lines({"*BONE Bone", "*PARENT Scene_Root", "*MESH Body", "*PARENT Scene_Root",
                                   "*VERTICES 1", "0 0 0", "*DEFORMERS", "Bone", "*WEIGHTS", "1"});

class cAnimationFileTest : public cAnimTest
{
protected:
    cAnimationFileTest() { WriteData("Models/walker.q3dt", kModel); }

    // A fresh object with the model (compiled after the first).
    void Load(cAnimatedObject& object, float scale = 1.0f) { object.LoadModel(scale, 0xFFFFFFFF, "walker"); }

    static const cAnimTrack& Track(cAnimatedObject& object, const char* part, int slot = 0)
    {
        return *object.FindPart(part)->GetTrack(slot);
    }
};

const float kRadians90 = 1.5707964f;

TEST_F(cAnimationFileTest, FramesBecomeSecondsAndTheExportersAxesAreTurned)
{
    WriteData("Models/step.qant", Lines({"*BONE Bone", "*LOCALROT 30 90 0 0", "*LOCALPOS 30 1 2 3",
                                         "*LOCALPOS 0 0 0 0", "*LOCALROT 0 10 20 30", "*MESH Body"}));
    cAnimatedObject object;
    Load(object);
    log.Clear();
    object.LoadAnimation(0, false, 1.0f, "step");
    EXPECT_EQ(ObjectLogs(), std::vector<std::string>{});
    const cAnimTrack& track = Track(object, "Bone");
    ASSERT_EQ(track.GetKeyCount(), 2);
    EXPECT_EQ(track.GetKey(1).time, 2.0f);
    EXPECT_EQ(track.GetKey(1).position, (cVector{-1, 2, 3}));
    EXPECT_EQ(track.GetKey(1).rotation, (cVector{kRadians90, 0, 0}));
    EXPECT_EQ(track.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(track.GetKey(0).rotation.x, float(10 * M_PI / 180));
    EXPECT_FLOAT_EQ(track.GetKey(0).rotation.y, float(-20 * M_PI / 180));
    EXPECT_FLOAT_EQ(track.GetKey(0).rotation.z, float(-30 * M_PI / 180));
    EXPECT_FALSE(Track(object, "Body").HasKeys());

    EXPECT_FALSE(DataExists("Models/step.qant"));
    cFileBytes expected;
    expected.Int(2).Int(2);
    expected.Float(0).Raw(&track.GetKey(0).rotation, 12).Floats({-0.0f, 0, 0});
    expected.Float(2).Floats({kRadians90, -0.0f, -0.0f}).Floats({-1, 2, 3});
    expected.Int(0);
    EXPECT_EQ(ReadData("Models/step.qan"), expected.Bytes());

    cAnimatedObject again;
    Load(again);
    again.LoadAnimation(0, false, 1.0f, "step");
    ASSERT_EQ(Track(again, "Bone").GetKeyCount(), 2);
    EXPECT_EQ(std::memcmp(&Track(again, "Bone").GetKey(0), &track.GetKey(0), 2 * sizeof(cAnimKey)), 0);
}

TEST_F(cAnimationFileTest, DivisorAndScaleApplyAfterEveryLoadButNeverReachTheFile)
{
    WriteData("Models/scaled.qant", Lines({"*BONE Bone", "*LOCALPOS 30 1 2 3", "*LOCALROT 30 90 0 0"}));
    for (const char* form : {"text", "compiled"})
    {
        SCOPED_TRACE(form);
        cAnimatedObject object;
        Load(object, 1.5f);
        object.LoadAnimation(2, true, 2.0f, "scaled");
        const cAnimTrack& track = Track(object, "Bone", 2);
        ASSERT_EQ(track.GetKeyCount(), 1);
        EXPECT_EQ(track.GetKey(0).time, 1.0f);
        EXPECT_EQ(track.GetKey(0).position, (cVector{-1.5f, 3, 4.5f}));
        EXPECT_EQ(track.GetKey(0).rotation.x, kRadians90);
    }
    cFileBytes expected;
    expected.Int(2).Int(1).Float(2).Floats({kRadians90, -0.0f, -0.0f}).Floats({-1, 2, 3}).Int(0);
    EXPECT_EQ(ReadData("Models/scaled.qan"), expected.Bytes());
}

TEST_F(cAnimationFileTest, EveryPartLoopsAsAskedAfterEitherForm)
{
    // The mesh gets rotations only: it loops all the same.
    WriteData("Models/loops.qant", Lines({"*BONE Bone", "*LOCALPOS 0 0 0 0", "*LOCALROT 0 0 0 0", "*MESH Body",
                                          "*LOCALROT 0 5 0 0", "*LOCALROT 15 0 0 0"}));
    for (bool loop : {true, false, true})
    {
        SCOPED_TRACE(loop);
        cAnimatedObject object;
        Load(object);
        object.LoadAnimation(1, loop, 1.0f, "loops");
        EXPECT_EQ(Track(object, "Bone", 1).IsLooping(), loop);
        EXPECT_EQ(Track(object, "Body", 1).IsLooping(), loop);
        EXPECT_EQ(Track(object, "Body", 1).GetKeyCount(), 2);
    }
}

TEST_F(cAnimationFileTest, MissingAnimationLeavesEveryPartAnEmptyTrack)
{
    cAnimatedObject object;
    Load(object);
    log.Clear();
    object.LoadAnimation(3, true, 1.0f, "Bugs/none");
    EXPECT_EQ(ObjectLogs(), std::vector<std::string>{"Cannot find animation 'Bugs/none'."});
    for (const char* part : {"Bone", "Body"})
    {
        EXPECT_TRUE(object.FindPart(part)->HasAnimation(3)) << part;
        EXPECT_FALSE(Track(object, part, 3).HasKeys()) << part;
    }
    EXPECT_FALSE(object.HasAnimation(3));  // the object's own tracks are not touched
    object.SetAnimation(3);
    EXPECT_FALSE(object.IsAnimating());
    EXPECT_EQ(object.GetLoopCount(), -1);
}

TEST_F(cAnimationFileTest, ALoadReplacesWhatTheSlotHeld)
{
    WriteData("Models/first.qant", Lines({"*BONE Bone", "*LOCALPOS 0 1 0 0", "*LOCALROT 0 0 0 0",
                                          "*LOCALPOS 15 2 0 0", "*LOCALROT 15 0 0 0"}));
    WriteData("Models/second.qant", Lines({"*BONE Bone", "*LOCALPOS 30 3 0 0", "*LOCALROT 30 0 0 0"}));
    for (const char* form : {"text", "compiled"})
    {
        SCOPED_TRACE(form);
        cAnimatedObject object;
        Load(object, 2.0f);
        object.LoadAnimation(0, false, 2.0f, "first");
        object.LoadAnimation(0, false, 2.0f, "second");
        const cAnimTrack& track = Track(object, "Bone");
        ASSERT_EQ(track.GetKeyCount(), 1);
        EXPECT_EQ(track.GetKey(0).time, 1.0f);  // divided once
        EXPECT_EQ(track.GetKey(0).position.x, -6.0f);  // scaled once
    }
}

TEST_F(cAnimationFileTest, WithoutAModelTheFilesAreLeftAlone)
{
    WriteData("Models/early.qant", Lines({"*BONE Bone", "*LOCALPOS 0 1 0 0"}));
    cAnimatedObject object;
    object.LoadAnimation(0, true, 1.0f, "early");
    EXPECT_EQ(ObjectLogs(), std::vector<std::string>{"Cannot load animation 'early'. No model is loaded."});
    EXPECT_TRUE(DataExists("Models/early.qant"));
    EXPECT_FALSE(DataExists("Models/early.qan"));
}

TEST_F(cAnimationFileTest, RefusedArgumentsChangeNothingOrFallBack)
{
    WriteData("Models/args.qant", Lines({"*BONE Bone", "*LOCALPOS 30 1 0 0", "*LOCALROT 30 0 0 0"}));
    cAnimatedObject object;
    Load(object);
    log.Clear();
    object.LoadAnimation(cBone::kMaxSlots, true, 1.0f, "args");
    object.LoadAnimation(-1, true, 1.0f, "args");
    EXPECT_EQ(ObjectLogs(), (std::vector<std::string>{"Cannot load animation 'args'. Slot 256 is not one of 0 to 255.",
                                                      "Cannot load animation 'args'. Slot -1 is not one of 0 to 255."}));
    EXPECT_TRUE(DataExists("Models/args.qant"));
    log.Clear();
    object.LoadAnimation(0, true, 0.0f, "args");
    EXPECT_EQ(ObjectLogs(), std::vector<std::string>{"Cannot divide the times of animation 'args' by 0.000. They "
                                                     "are left as they are."});
    EXPECT_EQ(Track(object, "Bone").GetKey(0).time, 2.0f);
}

struct cKeptTextCase
{
    const char* name;
    std::string text;
    const char* message;
};

TEST_F(cAnimationFileTest, KeysTheCompiledFormCannotHoldKeepTheText)
{
    const cKeptTextCase cases[] = {
        {"a part the model does not have",
         Lines({"*BONE Ghost", "*LOCALPOS 0 1 0 0", "*BONE Bone", "*LOCALPOS 0 1 0 0"}),
         "Cannot read animation 'kept'. Line 1: the model has no part 'Ghost'."},
        {"a short key line", Lines({"*BONE Bone", "*LOCALPOS 0 1 0"}),
         "Cannot read animation 'kept'. Line 2: '*LOCALPOS' has 3 numbers of 4."},
        // Compiled, a key at an infinite time made a file the compiled reader refuses.
        {"a key at a time beyond the float range", Lines({"*BONE Bone", "*LOCALROT 1e39 0 0 0"}),
         "Cannot read animation 'kept'. Line 2: '*LOCALROT' has a number that is not finite."},
        {"a position beyond the float range", Lines({"*BONE Bone", "*LOCALPOS 0 -1e39 0 0"}),
         "Cannot read animation 'kept'. Line 2: '*LOCALPOS' has a number that is not finite."},
        {"keys for the object itself", Lines({"*ROOT walker", "*LOCALPOS 0 1 0 0"}),
         "Cannot compile animation 'kept'. It moves the object itself; the text form is kept."},
        {"lines ended by LF alone", "*BONE Bone\n*LOCALPOS 0 1 0 0\n",
         "Cannot read animation 'kept'. Line 1: the line ends in LF alone; lines end in CR LF."},
    };
    for (const cKeptTextCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteData("Models/kept.qant", test.text);
        cAnimatedObject object;
        Load(object);
        log.Clear();
        object.LoadAnimation(0, true, 1.0f, "kept");
        std::vector<std::string> logs = ObjectLogs();
        ASSERT_FALSE(logs.empty());
        EXPECT_EQ(logs.front(), test.message);
        EXPECT_TRUE(DataExists("Models/kept.qant"));
        EXPECT_FALSE(DataExists("Models/kept.qan"));
    }
    // What could be read was loaded.
    WriteData("Models/kept.qant", cases[0].text);
    cAnimatedObject object;
    Load(object);
    object.LoadAnimation(0, true, 1.0f, "kept");
    EXPECT_EQ(Track(object, "Bone").GetKeyCount(), 1);
}

struct cDamagedAnimationCase
{
    const char* name;
    std::string bytes;
    const char* reason;
};

std::string Key(float time, float x)
{
    cFileBytes f;
    f.Float(time).Floats({0, 0, 0}).Floats({x, 0, 0});
    return f.Bytes();
}

TEST_F(cAnimationFileTest, DamagedCompiledAnimationsAreRefusedWhole)
{
    const cDamagedAnimationCase cases[] = {
        {"no part count", "", "it has no part count"},
        {"a negative part count", cFileBytes().Int(-2).Bytes(), "it has no part count"},
        {"a key count past the end", cFileBytes().Int(2).Int(0).Int(3).Bytes() + Key(0, 1), "track 1 is cut short"},
        {"times that do not ascend", cFileBytes().Int(1).Int(2).Bytes() + Key(1, 1) + Key(1, 2),
         "the times of track 0 do not ascend"},
        {"a time that is no number", cFileBytes().Int(1).Int(1).Bytes() + Key(NAN, 1),
         "the times of track 0 do not ascend"},
    };
    for (const cDamagedAnimationCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteData("Models/damaged.qan", test.bytes);
        cAnimatedObject object;
        Load(object);
        log.Clear();
        object.LoadAnimation(0, true, 1.0f, "damaged");
        EXPECT_EQ(ObjectLogs(), std::vector<std::string>{std::string("Cannot read animation 'damaged'. The compiled "
                                                                     "file is damaged: ") +
                                                         test.reason + "."});
        EXPECT_FALSE(Track(object, "Bone").HasKeys());
        EXPECT_FALSE(Track(object, "Body").HasKeys());
    }
}

TEST_F(cAnimationFileTest, FilesForOtherPartCountsFillWhatTheyCan)
{
    cFileBytes shorter;
    shorter.Int(1).Int(1).Raw(Key(1, 5).data(), 28);
    cFileBytes longer;
    longer.Int(3).Int(1).Raw(Key(1, 5).data(), 28).Int(1).Raw(Key(2, 6).data(), 28).Int(-7);  // the third is not read
    const struct
    {
        const char* name;
        std::string bytes;
        int bodyKeys;
        const char* warning;
    } cases[] = {
        {"fewer", shorter.Bytes(), 0, "Animation 'other' was made for 1 parts; the model has 2."},
        {"more", longer.Bytes(), 1, "Animation 'other' was made for 3 parts; the model has 2."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteData("Models/other.qan", test.bytes);
        cAnimatedObject object;
        Load(object);
        log.Clear();
        object.LoadAnimation(0, false, 1.0f, "other");
        EXPECT_EQ(ObjectLogs(), std::vector<std::string>{test.warning});
        ASSERT_EQ(Track(object, "Bone").GetKeyCount(), 1);
        EXPECT_EQ(Track(object, "Bone").GetKey(0).position.x, 5.0f);
        EXPECT_EQ(Track(object, "Body").GetKeyCount(), test.bodyKeys);
    }
}

// The game's way: load, play slot 0 on every part, follow the loop count.
TEST_F(cAnimationFileTest, PlayedAnimationsMoveThePartsAndCountLoops)
{
    WriteData("Models/walk.qant", Lines({"*BONE Bone", "*LOCALPOS 0 0 0 0", "*LOCALROT 0 0 0 0",
                                         "*LOCALPOS 15 -4 0 0", "*LOCALROT 15 0 0 0"}));
    cAnimatedObject object;
    Load(object);
    object.LoadAnimation(0, true, 1.0f, "walk");
    object.SetAnimation(0);
    object.SetAnimationSpeed(0, 2.0f);
    EXPECT_EQ(object.GetAnimation(), 0);
    EXPECT_EQ(object.GetLoopCount(), 0);
    object.Update(0.125f, 0.125f);
    EXPECT_EQ(object.FindPart("Bone")->GetPosition().x, 1.0f);
    EXPECT_EQ(object.GetAnimationTime(), 0.25f);
    object.Update(0.5f, 0.5f);
    EXPECT_EQ(object.GetLoopCount(), 1);
    EXPECT_FLOAT_EQ(object.GetAnimationTime(), 0.25f);
    EXPECT_TRUE(object.IsAnimating());
}
}  // namespace
