// Flowers, driven through the battle fixture's frames: when they bloom and grow nectar, when a
// held drop stops the next bloom, the two-player and rescue rules, the type property and a drop
// that goes while the flower holds it. The tests write their own plant models: one part named
// "nektar" and a four-second bloom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/cAnimatedObject.h"
#include "game/entities/ceFlower.h"
#include "game/entities/ceNectar.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{
class ceFlowerTest : public cBugBehaviourTest
{
protected:
    static constexpr float kFrame = 0.05f;

    ceFlowerTest()
    {
        for (const char* name : {"flower_a", "flower_b", "cactus_a", "flower_a_swap", "cactus_a_swap"})
        {
            const std::string file = std::string("Models/Props/") + name;
            battle.WriteData(file + ".q3dt", {"*MESH nektar", "*PARENT Scene_Root", "*VERTICES 3", "0 0 0", "1 0 0",
                                              "0 1 0", "*INDICES 1", "0 1 2"});
            battle.WriteData(file + ".qant", {"*MESH nektar", "*LOCALPOS 0 0 0 0", "*LOCALPOS 60 0 10 0"});
        }
        // A dry path for thrown pieces.
        ceWayPoint* a = battle.AddWaypoint("a", cVector{0.0f, 0.0f, 0.0f});
        ceWayPoint* b = battle.AddWaypoint("b", cVector{0.0f, 50.0f, 0.0f});
        cBattleCore::Chain({a, b});
    }
    ceFlower* Plant(int32_t type)
    {
        auto* flower = static_cast<ceFlower*>(battle.host.SpawnEntity("flower", "FLOWER"));
        flower->SetFlowerType(type);
        return flower;
    }
    int CountNectars() const
    {
        int count = 0;
        for (cBody* child : battle.host.SnapshotChildren())
        {
            count += child->GetTag() == "NECTAR" && !child->IsDead() ? 1 : 0;
        }
        return count;
    }
    // The times (seconds from now) at which the count of drops rose, over that long.
    std::vector<float> GrowthTimes(float seconds)
    {
        std::vector<float> times;
        int count = CountNectars();
        for (int i = 1; i <= int(seconds / kFrame + 0.5f); i++)
        {
            battle.Frame(kFrame);
            const int now = CountNectars();
            if (now > count)
            {
                times.push_back(float(i) * kFrame);
            }
            count = now;
        }
        return times;
    }
};

TEST_F(ceFlowerTest, AFlowerFirstBloomsAfterHalfToTheWholeIntervalAndThenAsOften)
{
    struct cCase
    {
        int32_t type;
        float interval;
        float moment;
    };
    const cCase cases[] = {{1, 30.0f, 3.3f}, {3, 15.0f, 2.8f}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        ceFlower* flower = Plant(c.type);
        EXPECT_EQ(flower->GetInterval(), c.interval);
        EXPECT_GE(flower->GetGrowthTimer(), 0.0f);
        EXPECT_LT(flower->GetGrowthTimer(), c.interval / 2.0f);
        const std::vector<float> times = GrowthTimes(4.0f * c.interval);
        ASSERT_GE(times.size(), 3u);
        // The piece comes at the bloom's nectar moment; the bloom itself half to one interval on.
        EXPECT_GE(times[0] - c.moment, c.interval / 2.0f - kFrame);
        EXPECT_LE(times[0] - c.moment, c.interval + 3.0f * kFrame);
        for (size_t i = 1; i < times.size(); i++)
        {
            EXPECT_GE(times[i] - times[i - 1], c.interval / 2.0f - 2.0f * kFrame);
            EXPECT_LE(times[i] - times[i - 1], c.interval + 3.0f * kFrame);
        }
        // The first piece stays on the flower at the bone; the later ones were thrown to the path.
        ASSERT_NE(flower->GetNectar(), nullptr);
        EXPECT_EQ(flower->GetNectar()->GetFlower(), flower);
        EXPECT_NEAR((flower->GetNectar()->GetPosition() - flower->GetNectarBone()->GetWorldPosition()).Length(), 0.0f,
                    1e-3f);
        int onPath = 0;
        for (cBody* child : battle.host.SnapshotChildren())
        {
            if (child->GetTag() == "NECTAR" && child != flower->GetNectar())
            {
                onPath += static_cast<ceNectar*>(child)->GetWaypoint() != nullptr ? 1 : 0;
                battle.host.RemoveEntity(child);
            }
        }
        EXPECT_EQ(onPath, int(times.size()) - 1);
        battle.host.RemoveEntity(flower->GetNectar());
        battle.host.RemoveEntity(flower);
    }
}

// Mended: a continued flower drew a new bloom timer, stood in its rest pose and forgot its drop,
// which then hung where it was saved.
TEST_F(ceFlowerTest, ASavedFlowerGoesOnWithItsBloomItsTimerAndItsDrop)
{
    ceFlower* saved = Plant(1);
    for (int frame = 0; frame < 2000 && saved->GetNectar() == nullptr; ++frame)
    {
        battle.Frame(kFrame);
    }
    ASSERT_NE(saved->GetNectar(), nullptr);
    battle.Frame(kFrame);
    ceNectar* drop = saved->GetNectar();
    EXPECT_EQ(std::string(saved->Save("", false).GetText()).find("Save_Flower"), std::string::npos)
        << "an edited world's flowers start anew";
    const cModule::cExactNumbers savedGame;
    const std::string text = saved->Save("", false).GetText();
    const std::string playback = saved->GetModel()->GetPlaybackState().GetText();
    const float timer = saved->GetGrowthTimer();
    ASSERT_NE(text.find("Save_Flower "), std::string::npos) << text;
    battle.host.RemoveEntity(saved);

    auto* continued = static_cast<ceFlower*>(battle.host.SpawnEntity("flower", "FLOWER"));
    battle.interpreter->RunText(text.c_str(), continued);
    EXPECT_EQ(continued->GetGrowthTimer(), timer);
    EXPECT_EQ(continued->GetNectar(), drop);
    EXPECT_EQ(drop->GetFlower(), continued);
    EXPECT_EQ(continued->GetModel()->GetPlaybackState().GetText(), playback);
    EXPECT_EQ(std::string(continued->Save("", false).GetText()), text) << "reading back is writing the same";
    // The drop rides on the bone again (a frame behind it, as on any flower in bloom).
    battle.Frame(kFrame);
    battle.Frame(kFrame);
    EXPECT_LT((drop->GetPosition() - continued->GetNectarBone()->GetWorldPosition()).Length(), 0.5f);
    // What does not fit is logged and left.
    log.Clear();
    battle.interpreter->RunText("Save_Flower 1 0 nowhere \"no playback\"\r\n", continued);
    EXPECT_TRUE(Logged("Cannot restore the bloom. The saved bloom does not fit the flower."));
    EXPECT_EQ(continued->GetNectar(), drop);
}

TEST_F(ceFlowerTest, AHeldPieceStopsTheNextBloomOfTypeTwoAndOfAnyTypeAtFortyDrops)
{
    struct cCase
    {
        const char* what;
        int32_t type;
        int otherDrops;
        size_t pieces;
    };
    const cCase cases[] = {
        {"type 2 holds", 2, 0, 1},
        {"type 1 at 40 drops", 1, 39, 1},
        {"type 1 under 40 drops", 1, 37, 3},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<cBody*> others;
        for (int i = 0; i < c.otherDrops; i++)
        {
            others.push_back(battle.host.SpawnEntity("nectar", "NECTAR"));
            others.back()->SetPosition(cVector{1000.0f, float(i) * 20.0f, 0.0f});
        }
        ceFlower* flower = Plant(c.type);
        const std::vector<float> times = GrowthTimes(125.0f);
        EXPECT_EQ(times.size(), c.pieces);
        // Once the held piece is taken, it blooms as soon as its risen timer is read.
        ceNectar* held = flower->GetNectar();
        ASSERT_NE(held, nullptr);
        held->Release();
        EXPECT_EQ(flower->GetNectar(), nullptr);
        if (c.pieces == 1)
        {
            const std::vector<float> after = GrowthTimes(4.0f);
            EXPECT_EQ(after.size(), 1u);
        }
        for (cBody* child : battle.host.SnapshotChildren())
        {
            if (child->GetTag() == "NECTAR" || child == flower)
            {
                battle.host.RemoveEntity(child);
            }
        }
    }
}

TEST_F(ceFlowerTest, TwoPlayerIntervalsAreHalvedAndTheTypeReadsItsWholePart)
{
    battle.context.twoPlayer = true;
    EXPECT_EQ(Plant(1)->GetInterval(), 15.0f);
    EXPECT_EQ(Plant(2)->GetInterval(), 7.5f);
    battle.context.twoPlayer = false;
    ceFlower* flower = Plant(0);
    EXPECT_EQ(flower->GetModel()->GetPartCount(), 0);
    flower->SetProperty("FlowerType", 2.9f);
    EXPECT_EQ(flower->GetFlowerType(), 2);
    EXPECT_GT(flower->GetModel()->GetPartCount(), 0);
    EXPECT_NE(flower->GetNectarBone(), nullptr);
    flower->SetProperty("FlowerType", -1.5f);
    EXPECT_EQ(flower->GetFlowerType(), -1);
    EXPECT_EQ(flower->GetModel()->GetPartCount(), 0);
}

TEST_F(ceFlowerTest, NoFlowerGrowsNectarInARescueLevelOrInMenuMode)
{
    // What stops the growth is the level's menu mode (its "menumode" command), not its type.
    struct cCase
    {
        const char* type;
        bool menuMode;
        bool grows;
    };
    for (const cCase& c : {cCase{"rescue", false, false}, cCase{"battle", true, false}, cCase{"menu", false, true}})
    {
        SCOPED_TRACE(c.type);
        battle.context.levelType = c.type;
        battle.context.menuLevel = c.type == std::string("menu");
        battle.context.levelMenuMode = c.menuMode;
        ceFlower* second = Plant(2);
        ceFlower* first = Plant(1);
        if (c.type == std::string("rescue"))
        {
            // The second type has no stand-in there: it stays invisible.
            EXPECT_EQ(second->GetModel()->GetPartCount(), 0);
            EXPECT_GT(first->GetModel()->GetPartCount(), 0);
        }
        EXPECT_EQ(GrowthTimes(70.0f).empty(), !c.grows);
        battle.host.RemoveEntity(first);
        battle.host.RemoveEntity(second);
    }
}

TEST_F(ceFlowerTest, ADropThatGoesLeavesNoLinkAndAFlyingGathererHeadsForAHeldDrop)
{
    ceFlower* flower = Plant(1);
    flower->SetPosition(cVector{300.0f, 0.0f, 0.0f});
    flower->GrowNectar();
    ceNectar* held = flower->GetNectar();
    ASSERT_NE(held, nullptr);
    // Two frames: the bone's world place is known after the first, the drop sits there after the second.
    Frames(2, kFrame);
    ceBug* bee = MakeBug("bee", 0, {"sp CanGather 1", "sp CanFly 1"});
    bee->SetFlying(true);
    bee->SetFollowPathOn(false);
    bee->SetPosition(cVector{0.0f, 0.0f, -60.0f});
    bee->SetBugState(ceBug::bs_decide);
    // One step: the decision of state 3 only.
    battle.Frame(kStep);
    EXPECT_EQ(bee->GetTargetPosition(), held->GetPosition());
    // The drop goes without being taken: the flower forgets it and grows its next one.
    battle.host.RemoveEntity(held);
    EXPECT_EQ(flower->GetNectar(), nullptr);
    Frames(10, kFrame);
    cVector unchanged{1.0f, 2.0f, 3.0f};
    flower->GetNectarPosition(unchanged);
    EXPECT_EQ(unchanged, (cVector{1.0f, 2.0f, 3.0f}));
}
}  // namespace
