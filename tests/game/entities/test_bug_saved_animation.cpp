// A saved bug's animation: the saved text carries its model's playback and the clock its attack
// frames are timed by, so a bug read back from it animates on exactly as the saved one; an older
// save without that line still loads, and a line that does not fit the model is logged and left.
// The flash of a bug that exploded goes on too, and so does the alert of a bug that was hit.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/cAnimatedObject.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{
class ceBugSavedAnimationTest : public cBugBehaviourTest
{
protected:
    ceBugSavedAnimationTest()
    {
        battle.WriteData("Models/bugidle.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 7 0 2 0",
                                                 "*LOCALROT 0 0 0 0", "*LOCALROT 7 0 0 40"});
        battle.WriteData("Models/bugwalk.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 5 3 0 0"});
    }

    // A ground bug deciding on the spot: it plays its idle at a speed drawn from its numbers.
    ceBug* MakeIdler(const std::string& name)
    {
        ceBug* bug = MakeBug(name, 0, {"sp Model bugbody", "sp AnimIdle bugidle", "sp AnimWalk bugwalk"});
        bug->SetFollowPathOn(false);
        bug->SetBugState(ceBug::bs_decide);
        bug->SetWait(100.0f);
        return bug;
    }

    // The saved lines of a bug but those that begin with the prefix.
    static std::string Without(const std::string& saved, const std::string& prefix)
    {
        std::string kept;
        size_t start = 0;
        while (start < saved.size())
        {
            size_t end = saved.find("\r\n", start) + 2;
            const std::string line = saved.substr(start, end - start);
            if (line.rfind(prefix, 0) != 0)
            {
                kept += line;
            }
            start = end;
        }
        return kept;
    }
};

TEST_F(ceBugSavedAnimationTest, AReadBackBugAnimatesOnAsTheSavedOne)
{
    ceBug* saved = MakeIdler("ant");
    Frames(5, 0.07f);
    ASSERT_EQ(saved->GetModel()->GetAnimation(), ceBug::kSlotIdle);
    const std::string text = saved->Save("", false).GetText();
    ASSERT_NE(text.find("Save_Animation "), std::string::npos) << text;

    ceBug* continued = battle.SpawnBug("ant");
    battle.interpreter->RunText(text.c_str(), continued);
    EXPECT_EQ(std::string(continued->Save("", false).GetText()), text) << "reading back is writing the same";
    EXPECT_EQ(continued->GetModel()->GetAnimationTime(), saved->GetModel()->GetAnimationTime());
    for (int frame = 0; frame < 12; ++frame)
    {
        battle.Frame(0.07f);
        ASSERT_STREQ(continued->GetModel()->GetPlaybackState().GetText(), saved->GetModel()->GetPlaybackState().GetText())
            << "frame " << frame;
    }
}

TEST_F(ceBugSavedAnimationTest, AnOlderSaveWithoutTheLineStillLoadsAndPlaysFromTheStart)
{
    ceBug* saved = MakeIdler("ant");
    Frames(5, 0.07f);
    const std::string text = Without(saved->Save("", false).GetText(), "Save_Animation ");
    log.Clear();
    ceBug* continued = battle.SpawnBug("ant");
    battle.interpreter->RunText(text.c_str(), continued);
    EXPECT_TRUE(continued->IsReady());
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(continued->GetModel()->GetAnimation(), -1) << "nothing plays until its first decision";
    battle.Frame(0.07f);
    EXPECT_EQ(continued->GetModel()->GetAnimation(), ceBug::kSlotIdle);
}

TEST_F(ceBugSavedAnimationTest, ALineThatDoesNotFitTheModelIsLoggedAndLeavesItAlone)
{
    const char* const lines[] = {
        "Save_Animation 3f000000 \"0 -1 00000000 00000000 0\"",  // too few parts
        "Save_Animation 3f000000 \"this is no playback\"",
        "Save_Animation 7fc00000 \"-1 -1 00000000 00000000 0 ~\"",  // the clock not a number
        "Save_Animation",
    };
    for (const char* line : lines)
    {
        SCOPED_TRACE(line);
        ceBug* bug = MakeIdler("ant");
        Frames(2, 0.07f);
        const std::string before = bug->GetModel()->GetPlaybackState().GetText();
        log.Clear();
        battle.interpreter->RunText((std::string(line) + "\r\n").c_str(), bug);
        EXPECT_TRUE(Logged("Cannot restore animation. The saved playback does not fit the model."));
        EXPECT_EQ(bug->GetModel()->GetPlaybackState().GetText(), before);
        battle.host.RemoveEntity(bug);
    }
}
// Mended: the flash of a bug that exploded was lost at a continue, so its remains went on
// colliding after the flash, where the saved one's stopped.
TEST_F(ceBugSavedAnimationTest, AReadBackBugThatExplodedStopsCollidingWhenItsFlashEnds)
{
    ceBug* saved = MakeIdler("ant");
    saved->SetExplosionGlowTimer(0.5f);
    const std::string text = saved->Save("", false).GetText();
    ASSERT_NE(text.find("Save_Glow 0.5\r\n"), std::string::npos) << text;
    battle.host.RemoveEntity(saved);
    battle.Frame(0.07f);

    ceBug* continued = MakeIdler("ant");
    battle.interpreter->RunText(text.c_str(), continued);
    EXPECT_EQ(continued->GetExplosionGlowTimer(), 0.5f);
    EXPECT_EQ(std::string(continued->Save("", false).GetText()), text) << "reading back is writing the same";
    ASSERT_GT(continued->GetRadius(), 0.0f);
    Frames(5, 0.125f);
    EXPECT_EQ(continued->GetRadius(), 0.0f);
    EXPECT_EQ(std::string(continued->Save("", false).GetText()).find("Save_Glow"), std::string::npos);
}

// Mended: a bug that was hit forgot its alert at a continue; a rescue level's guard then stood
// still again where the saved one went on fighting, and the continued rescue was won sooner.
TEST_F(ceBugSavedAnimationTest, AReadBackBugThatWasHitStaysAlertAsLongAsTheSavedOne)
{
    ceBug* saved = MakeIdler("ant");
    saved->TakeDamage(1.0f, 0.0f, 0.0f, nullptr);
    battle.Frame(0.07f);
    const float alert = saved->GetAlertTimer();
    ASSERT_GT(alert, 0.0f);
    const std::string text = saved->Save("", false).GetText();
    ASSERT_NE(text.find("Save_Alert "), std::string::npos) << text;

    ceBug* continued = MakeIdler("ant");
    battle.interpreter->RunText(text.c_str(), continued);
    EXPECT_EQ(continued->GetAlertTimer(), alert);
    EXPECT_EQ(std::string(continued->Save("", false).GetText()), text) << "reading back is writing the same";
    // An older save without the line, and lines no save writes, leave a bug unalerted.
    for (const std::string& line : {std::string(), std::string("Save_Alert -3\r\n"), std::string("Save_Alert nan\r\n")})
    {
        ceBug* older = MakeIdler("ant");
        battle.interpreter->RunText((Without(text, "Save_Alert ") + line).c_str(), older);
        EXPECT_EQ(older->GetAlertTimer(), 0.0f) << line;
    }
}
}  // namespace
