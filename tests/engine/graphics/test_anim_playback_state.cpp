// An animated object's playback as a saved game keeps it: the text read from one object and
// given to another with the same model makes the second play on exactly as the first (slot,
// cross-fade, every part's time, speed, loops), and a text that does not fit changes nothing.
#include "test_anim_support.h"
#include "tests/support/cHeapLeakCheck.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace
{
// Two bones, each moved by both animations; the tail's walk is shorter, so after a wrap the
// parts stand at other times and a record per part is needed.
const std::string kModel = Lines({"*BONE Body", "*PARENT Scene_Root", "*BONE Tail", "*PARENT Body", "*MESH Skin",
                                   "*PARENT Scene_Root", "*VERTICES 1", "0 0 0", "*DEFORMERS", "Tail", "*WEIGHTS",
                                   "1"});
const std::string kWalk = Lines({"*BONE Body", "*LOCALPOS 0 0 0 0", "*LOCALROT 0 0 0 0", "*LOCALPOS 15 -4 1 0",
                                 "*LOCALROT 15 0 0 30", "*BONE Tail", "*LOCALPOS 0 0 0 0", "*LOCALROT 0 0 0 0",
                                 "*LOCALPOS 10 3 0 2", "*LOCALROT 10 45 0 0"});
const std::string kIdle = Lines({"*BONE Body", "*LOCALPOS 0 0 0 0", "*LOCALROT 0 0 0 0", "*LOCALPOS 30 0 5 0",
                                 "*LOCALROT 30 0 20 0", "*BONE Tail", "*LOCALPOS 0 1 1 1", "*LOCALROT 0 0 0 0",
                                 "*LOCALPOS 30 0 2 0", "*LOCALROT 30 0 0 90"});

class cPlaybackStateTest : public cAnimTest
{
protected:
    cPlaybackStateTest()
    {
        WriteData("Models/crawler.q3dt", kModel);
        WriteData("Models/crawl.qant", kWalk);
        WriteData("Models/rest.qant", kIdle);
    }

    static void Load(cAnimatedObject& object)
    {
        object.LoadModel(1.0f, 0xFFFFFFFF, "crawler");
        object.LoadAnimation(0, true, 1.0f, "crawl");
        object.LoadAnimation(1, false, 1.0f, "rest");
    }

    // Both parts' local matrices, to the bit.
    static std::string Pose(cAnimatedObject& object)
    {
        std::string bits;
        for (const char* part : {"Body", "Tail"})
        {
            const cMatrix& local = object.FindPart(part)->GetLocalMatrix();
            for (float value : local.m)
            {
                bits += std::to_string(std::bit_cast<uint32_t>(value)) + " ";
            }
        }
        return bits;
    }

    // A walk sped up and wrapped, then a cross-fade to the idle stopped halfway.
    static void PlayAWhile(cAnimatedObject& object)
    {
        object.SetAnimation(0);
        object.SetAnimationSpeed(0, 1.7f);
        for (int step = 0; step < 9; ++step)
        {
            object.Update(0.07f, 0.07f);
        }
        object.PlayAnimation(1, 0.5f);
        object.SetAnimationSpeed(1, 0.61f);
        object.Update(0.07f, 0.07f);
        object.Update(0.07f, 0.07f);
    }
};

TEST_F(cPlaybackStateTest, AnObjectGivenTheTextPlaysOnExactlyAsTheOneItWasReadFrom)
{
    cAnimatedObject original;
    Load(original);
    PlayAWhile(original);
    ASSERT_EQ(original.FindPart("Body")->GetBlendTarget(), 1);
    ASSERT_EQ(original.GetLoopCount(), 0);
    ASSERT_NE(original.FindPart("Body")->FindTrack(0)->GetTime(), original.FindPart("Tail")->FindTrack(0)->GetTime());
    const cString text = original.GetPlaybackState();

    cAnimatedObject continued;
    Load(continued);
    continued.SetAnimation(1);  // whatever it played before is replaced
    continued.SetAnimationSpeed(0, 3.0f);
    ASSERT_TRUE(continued.SetPlaybackState(text));
    EXPECT_STREQ(continued.GetPlaybackState().GetText(), text.GetText());
    EXPECT_EQ(Pose(continued), Pose(original)) << "the pose of the moment the text was read";
    EXPECT_EQ(continued.GetAnimation(), original.GetAnimation());
    EXPECT_EQ(continued.GetAnimationTime(), original.GetAnimationTime());
    // On through the end of the fade, the idle's end and a walk played again.
    for (int step = 0; step < 60; ++step)
    {
        if (step == 40)
        {
            original.PlayAnimation(0, 0.25f);
            continued.PlayAnimation(0, 0.25f);
        }
        original.Update(0.03f, 0.03f);
        continued.Update(0.03f, 0.03f);
        ASSERT_EQ(Pose(continued), Pose(original)) << "step " << step;
        ASSERT_EQ(continued.GetLoopCount(), original.GetLoopCount()) << "step " << step;
        ASSERT_EQ(continued.IsAnimating(), original.IsAnimating()) << "step " << step;
    }
    EXPECT_STREQ(continued.GetPlaybackState().GetText(), original.GetPlaybackState().GetText());
}

TEST_F(cPlaybackStateTest, PartsThatPlayAlikeAreWrittenOnceAndAnUnplayedObjectReadsBack)
{
    cAnimatedObject object;
    Load(object);
    // The object, then Body, Tail and Skin: nothing plays yet, so the parts repeat the object.
    EXPECT_STREQ(object.GetPlaybackState().GetText(), "-1 -1 00000000 00000000 0 ~ ~ ~");
    object.SetAnimation(0);
    const std::string played = object.GetPlaybackState().GetText();
    EXPECT_NE(played.find("0 00000000 3f800000 0 1"), std::string::npos) << played;
    ASSERT_TRUE(object.SetPlaybackState("-1 -1 00000000 00000000 0 ~ ~ ~"));
    EXPECT_EQ(object.GetAnimation(), -1);
    EXPECT_FALSE(object.IsAnimating());
}

TEST_F(cPlaybackStateTest, ATextThatDoesNotFitChangesNothing)
{
    cAnimatedObject object;
    Load(object);
    PlayAWhile(object);
    const std::string before = object.GetPlaybackState().GetText();
    const std::string pose = Pose(object);
    const char* const refused[] = {
        "",
        "null",
        "-1 -1 00000000 00000000 0 ~ ~",          // a part short
        "-1 -1 00000000 00000000 0 ~ ~ ~ ~",      // a part over
        "-1 -1 00000000 00000000 0 ~ ~ ~ 5",      // words left over
        "~ ~ ~ ~",                                // nothing to repeat
        "256 -1 00000000 00000000 0 ~ ~ ~",       // slot out of range
        "-2 -1 00000000 00000000 0 ~ ~ ~",        // slot out of range
        "0 -1 7fc00000 00000000 0 ~ ~ ~",         // blend time not a number
        "0 -1 00000000 00000000 1 0 7f800000 3f800000 0 1 ~ ~ ~",   // infinite time
        "0 -1 00000000 00000000 1 0 00000000 3f800000 -1 1 ~ ~ ~",  // negative loops
        "0 -1 00000000 00000000 1 0 00000000 3f800000 0 4 ~ ~ ~",   // unknown flags
        "0 -1 00000000 00000000 2 0 00000000 3f800000 0 1 ~ ~ ~",   // a track short
        "0 -1 0000000 00000000 0 ~ ~ ~",          // seven hex digits
        "0 -1 00000000 00000000 0x ~ ~ ~",        // a word that is no number
        "0 -1 00000000 00000000 99999999999 ~ ~ ~",  // a count beyond any slot
        "0 -1 00000000 00000000 0 ~~ ~ ~",        // a repeat mark run into a word
    };
    for (const char* text : refused)
    {
        EXPECT_FALSE(object.SetPlaybackState(text)) << text;
        EXPECT_EQ(object.GetPlaybackState().GetText(), before) << text;
        EXPECT_EQ(Pose(object), pose) << text;
    }
}

TEST_F(cPlaybackStateTest, ATrackNamedForASlotThePartLacksIsSkipped)
{
    cAnimatedObject object;
    Load(object);
    // Slot 7 was never loaded: the rest of the text still applies.
    ASSERT_TRUE(object.SetPlaybackState("0 -1 00000000 00000000 2 0 3f000000 3f800000 2 1 7 3f000000 3f800000 0 1 ~ ~ ~"));
    EXPECT_EQ(object.GetAnimation(), 0);
    EXPECT_EQ(object.GetAnimationTime(), 0.5f);
    EXPECT_EQ(object.GetLoopCount(), 2);
    EXPECT_EQ(object.FindPart("Tail")->FindTrack(7), nullptr);
}
// An object loaded once takes other animations afresh: clearing deletes every track it made
// and forgets the fade under way, the bones keep the pose they stood in (even one left pending
// by the last update), and what is loaded and played afterwards moves it exactly as it moves an
// object that never played.
TEST_F(cPlaybackStateTest, ClearedAnimationsLeaveNoTrackAndTheNextPlayIsAsOnANewObject)
{
    cAnimatedObject twin;
    Load(twin);
    PlayAWhile(twin);
    cAnimatedObject used;
    used.LoadModel(1.0f, 0xFFFFFFFF, "crawler");
    const std::string unplayed = used.GetPlaybackState().GetText();
    {
        cHeapLeakCheck leaks;
        used.LoadAnimation(0, true, 1.0f, "crawl");
        used.LoadAnimation(1, false, 1.0f, "rest");
        used.LoadAnimation(40, false, 1.0f, "rest");
        PlayAWhile(used);
        ASSERT_EQ(used.FindPart("Body")->GetBlendTarget(), 1);
        used.ClearAnimations();
        EXPECT_TRUE(leaks.NothingLeft());
    }
    EXPECT_EQ(Pose(used), Pose(twin));
    EXPECT_EQ(used.GetPlaybackState().GetText(), unplayed);
    EXPECT_EQ(used.GetAnimation(), -1);
    EXPECT_FALSE(used.IsAnimating());
    EXPECT_EQ(used.GetLoopCount(), -1);
    for (int index = 0; index < used.GetPartCount(); ++index)
    {
        EXPECT_EQ(used.GetPart(index)->GetTrackCount(), 0) << index;
        EXPECT_EQ(used.GetPart(index)->GetAnimation(), -1) << index;
    }

    cAnimatedObject fresh;
    Load(fresh);
    used.LoadAnimation(0, true, 1.0f, "crawl");
    used.LoadAnimation(1, false, 1.0f, "rest");
    for (cAnimatedObject* object : {&fresh, &used})
    {
        PlayAWhile(*object);
    }
    EXPECT_EQ(Pose(used), Pose(fresh));
    EXPECT_STREQ(used.GetPlaybackState().GetText(), fresh.GetPlaybackState().GetText());
}
}  // namespace
