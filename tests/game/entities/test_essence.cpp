// The essence orb's flight on the battle fixture: straight, fading, frozen while paused, gone
// on arrival.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/graphics/cSprite.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceEssence.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{

// Flies essence orbs through a fixture battle in frames of an eighth of a second and reads back
// their place, colour and size. SendOrb starts a flight and Frames runs time on, paused or not, so
// each expected value follows from the share of the three-second flight that has passed. The
// battle host holds the orbs and drops them on arrival.
class ceEssenceTest : public cBugBehaviourTest
{
protected:
    ceEssence* SendOrb(const cVector& from, const cVector& to)
    {
        auto* orb = static_cast<ceEssence*>(battle.host.SpawnEntity("Essence", "ESSENCE"));
        orb->SetPosition(from);
        orb->SendTo(to);
        return orb;
    }

    // Hides the base fixture's Frames(count, step). A step length passed here as the second
    // argument would turn into true and pause the battle.
    void Frames(int count, bool paused = false)
    {
        for (int i = 0; i < count; i++)
        {
            battle.Frame(kEighth, paused);
        }
    }

    static uint32_t Alpha(const cSprite* sprite) { return sprite->GetColor() >> 24; }
};

TEST_F(ceEssenceTest, AnOrbIsASensorOfItsOwnGroupAndNeverSaved)
{
    ceEssence* orb = SendOrb({0, 0, 0}, {0, 0, -100});
    EXPECT_FLOAT_EQ(orb->GetRadius(), ceEssence::kRadius);
    EXPECT_NE(orb->IsInGroup("Essences"), nullptr);
    EXPECT_FALSE(orb->IsSaveable());
    EXPECT_FLOAT_EQ(orb->GetMass(), 0);
}

TEST_F(ceEssenceTest, AnOrbGlidesThroughAStandingBugWithoutShovingIt)
{
    // Massless but movable, the orb's contacts are skipped by the physics step: neither side
    // is pushed.
    ceBug* ant = Place("ant", 0, {0.0f, 50.0f, 0.0f}, {"sp Radius 3"});
    battle.Frame(kEighth);
    const cVector standing = ant->GetPosition();
    ceEssence* orb = SendOrb({0.0f, 0.0f, 0.0f}, {0.0f, 150.0f, 0.0f});
    float nearest = 1e9f;
    // 24 frames are the whole 3 s. The orb covers 150 units at 6.25 a frame, so frame 8 puts it at
    // y = 50, right on the ant.
    for (int i = 0; i < 24; i++)
    {
        battle.Frame(kEighth);
        nearest = std::min(nearest, (orb->GetPosition() - ant->GetPosition()).Length());
    }
    ASSERT_LT(nearest, 1.0f);  // it did pass through the ant
    EXPECT_NEAR((ant->GetPosition() - standing).Length(), 0.0f, 1e-3f);
    EXPECT_TRUE(orb->IsMovable());
}

TEST_F(ceEssenceTest, HalfwayItIsAtTheMidpointAndHalfFaded)
{
    ceEssence* orb = SendOrb({10, 20, 0}, {10, 120, -100});
    Frames(12);  // 1.5 s
    const cVector at = orb->GetPosition();
    EXPECT_NEAR(at.x, 10, 1e-3f);
    EXPECT_NEAR(at.y, 70, 1e-2f);
    EXPECT_NEAR(at.z, -50, 1e-2f);
    // Half of 255 is 127.5, cut down to 127.
    EXPECT_EQ(Alpha(orb->GetCoreSprite()), 127u);
    EXPECT_EQ(Alpha(orb->GetGlowSprite()), 127u);
    // Only the top byte fades; the tint below it must stay as it was.
    EXPECT_EQ(orb->GetCoreSprite()->GetColor() & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(orb->GetGlowSprite()->GetColor() & 0xFFFFFFu, 0xC0C0FFu);
    // It has grown most of the way to its full size meanwhile.
    EXPECT_GT(orb->GetSize(), 9.0f);
    EXPECT_LT(orb->GetSize(), ceEssence::kGrownSize);
}

TEST_F(ceEssenceTest, WhilePausedItNeitherMovesNorFades)
{
    ceEssence* orb = SendOrb({0, 0, 0}, {0, 300, 0});
    Frames(4);
    const cVector at = orb->GetPosition();
    const uint32_t color = orb->GetCoreSprite()->GetColor();
    const float size = orb->GetSize();
    // 40 paused frames make 5 s, longer than a whole flight, so an orb that counted paused time
    // would be gone.
    Frames(40, true);
    EXPECT_FLOAT_EQ(orb->GetPosition().y, at.y);
    EXPECT_EQ(orb->GetCoreSprite()->GetColor(), color);
    EXPECT_FLOAT_EQ(orb->GetSize(), size);
    EXPECT_TRUE(orb->IsFlying());
}

TEST_F(ceEssenceTest, ItIsRemovedOnceTheThreeSecondsAreOver)
{
    SendOrb({0, 0, 0}, {0, 300, 0});
    ceEssence* idle = static_cast<ceEssence*>(battle.host.SpawnEntity("Idle", "ESSENCE"));
    Frames(23);  // 2.875 s
    ASSERT_NE(battle.host.FindEntity("Essence"), nullptr);
    // This reaches 3.25 s. The orb is looked up by name because a pointer to it would dangle by
    // now.
    Frames(3);
    EXPECT_EQ(battle.host.FindEntity("Essence"), nullptr);
    // One never sent stays where it was spawned.
    EXPECT_EQ(battle.host.FindEntity("Idle"), idle);
    EXPECT_FALSE(idle->IsFlying());
}

}  // namespace
