// The battle world's frame: the (step, real time) pairs every entity gets are the fixed-step
// rule's, a paused world refreshes its entities without moving them while contacts are still
// resolved and the camera still follows the mouse, killed entities leave together at the
// start of the next frame, removal leaves no reference behind, and entities spawned during a
// pass are updated once per step from the next one, also in a crowd longer than the pass's
// look-ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/graphics/cLayer.h"
#include "engine/graphics/cParticleSystem.h"
#include "engine/physics/cPhysicsSpace.h"
#include "engine/physics/cpSphere.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceCamera.h"
#include "game/world/cGameInterface.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/support/cFixedStepDriver.h"

namespace
{
class cWorldFrameTest : public cWorldTest
{
protected:
    ceRecorder* AddRecorder(const char* name)
    {
        return static_cast<ceRecorder*>(world->SpawnEntity(name, "RECORDER"));
    }
};

TEST_F(cWorldFrameTest, EntitiesGetThePairsOfTheFixedStepRule)
{
    const struct
    {
        const char* name;
        std::vector<float> frames;
        bool paused;
        bool editorMode;
        size_t calls;
    } cases[] = {
        {"0.035 then 0.005", {0.035f, 0.005f}, false, false, 4},
        {"a long frame", {0.25f}, false, false, 1},
        {"0.2 s", {0.2f}, false, false, 19},
        {"mixed", {0.016f, 0.016f, 0.3f, 0.004f, 0.0f}, false, false, 6},
        {"paused", {0.035f, 0.02f}, true, false, 2},
        {"editor mode", {0.035f, 0.02f}, false, true, 2},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        world->Clear();
        world->Begin();
        world->SetPaused(testCase.paused);
        world->SetEditorMode(testCase.editorMode);
        ceRecorder* inWorld = AddRecorder("recorder");
        ceRecorder alone;
        cFixedStepDriver driver;
        for (float frame : testCase.frames)
        {
            world->Update(frame, frame);
            driver.Frame(alone, frame, testCase.paused || testCase.editorMode);
        }
        EXPECT_EQ(inWorld->calls, alone.calls);
        EXPECT_EQ(inWorld->calls.size(), testCase.calls);
        world->SetEditorMode(false);
    }
    // The first step of a frame carries its real time, the others none.
    world->Clear();
    world->Begin();
    ceRecorder* recorder = AddRecorder("recorder");
    world->Update(0.035f, 0.035f);
    ASSERT_EQ(recorder->calls.size(), 3u);
    EXPECT_EQ(recorder->calls[0], std::make_pair(0.01f, 0.035f));
    EXPECT_EQ(recorder->calls[2], std::make_pair(0.01f, 0.0f));
    EXPECT_NEAR(world->GetAccumulator(), 0.005f, 1e-6f);
}

TEST_F(cWorldFrameTest, AWorldThatHasNotBegunStepsNothingAndHidesItsLayer)
{
    ceRecorder* recorder = AddRecorder("recorder");
    world->Update(0.05f, 0.05f);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_FALSE(world->GetLayer()->IsVisible());
    EXPECT_TRUE(world->GetHUD()->IsHidden());
    world->Begin();
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(recorder->calls.size(), 1u);
    EXPECT_TRUE(world->GetLayer()->IsVisible());
    EXPECT_FALSE(world->GetHUD()->IsHidden());
}

TEST_F(cWorldFrameTest, APausedWorldMovesNothingButResolvesContactsAndFollowsTheMouse)
{
    world->Begin();
    auto* mover = static_cast<cpSphere*>(world->SpawnEntity("mover", "BALL"));
    // Two that overlap far from the mover.
    world->SpawnEntity("left", "BALL")->SetPosition(cVector{-300.0f, 0.0f, 0.0f});
    world->SpawnEntity("right", "BALL")->SetPosition(cVector{-300.0f, 10.0f, 0.0f});
    mover->SetPosition(cVector{200.0f, 0.0f, 0.0f});
    mover->SetVelocity(cVector{5.0f, 0.0f, 0.0f});
    world->SetMousePosition(cVector{800.0f, 600.0f, 0.0f});
    world->Update(0.02f, 0.02f);
    world->SetPaused(true);
    const cVector before = mover->GetPosition();
    const float runningTime = world->GetRunningTime();
    const cVector centreBefore = world->GetCamera()->GetCentre();
    world->SetMousePosition(cVector{1500.0f, 100.0f, 0.0f});
    for (int frame = 0; frame < 10; frame++)
    {
        world->Update(0.02f, 0.02f);
    }
    EXPECT_EQ(mover->GetPosition().x, before.x);
    EXPECT_EQ(world->GetRunningTime(), runningTime);
    EXPECT_GT(world->GetPhysicsSpace()->GetLastContactCount(), 0);
    EXPECT_NE(world->GetCamera()->GetCentre().x, centreBefore.x);
    world->SetPaused(false);
    world->Update(0.02f, 0.02f);
    EXPECT_GT(world->GetRunningTime(), runningTime);
}

TEST_F(cWorldFrameTest, KilledNeighboursLeaveTogetherAtTheNextFrame)
{
    world->Begin();
    ceRecorder* a = AddRecorder("a");
    ceRecorder* b = AddRecorder("b");
    AddRecorder("c");
    a->Kill();
    b->Kill();
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->FindEntity("a"), nullptr);
    EXPECT_EQ(world->FindEntity("b"), nullptr);
    EXPECT_NE(world->FindEntity("c"), nullptr);
}

TEST_F(cWorldFrameTest, ARemovedFollowedEntityIsForgottenEverywhere)
{
    world->Begin();
    auto* followed = static_cast<ceBug*>(world->SpawnEntity("scout", "BUG"));
    world->SetFollowedBug(followed);
    world->Update(0.01f, 0.01f);
    followed->Kill();
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->FindEntity("scout"), nullptr);
    EXPECT_EQ(world->GetFollowedBug(), nullptr);
    // The camera steers on without it (ASan would see a stale read).
    world->Update(0.01f, 0.01f);
    auto* again = static_cast<ceBug*>(world->SpawnEntity("scout", "BUG"));
    world->SetFollowedBug(again);
    world->DespawnEntity("scout");
    EXPECT_EQ(world->GetFollowedBug(), nullptr);
}

// A removal asked for during a pass only kills: the pass goes on over live pointers.
TEST_F(cWorldFrameTest, RemovalDuringAPassWaitsForTheNextFrame)
{
    world->Begin();
    ceRecorder* victim = AddRecorder("victim");
    ceRecorder* remover = AddRecorder("a_remover");
    remover->onFirstUpdate = [this](ceRecorder&) { world->DespawnEntity("victim"); };
    world->Update(0.01f, 0.01f);
    EXPECT_TRUE(victim->IsDead());
    EXPECT_NE(world->FindEntity("victim"), nullptr);
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->FindEntity("victim"), nullptr);
}

TEST_F(cWorldFrameTest, EntitiesSpawnedDuringAPassAreUpdatedOncePerStepFromTheNextStep)
{
    world->Begin();
    std::vector<ceRecorder*> spawned;
    ceRecorder* spawner = AddRecorder("m_spawner");
    spawner->onFirstUpdate = [this, &spawned](ceRecorder&) {
        // Names on both sides of the spawner's, so the child list shifts under the pass.
        for (int i = 0; i < 20; i++)
        {
            const char* prefix = i % 2 == 0 ? "a" : "z";
            spawned.push_back(static_cast<ceRecorder*>(world->SpawnEntity(prefix, "RECORDER")));
        }
    };
    world->Update(0.03f, 0.03f);
    ASSERT_EQ(spawned.size(), 20u);
    EXPECT_EQ(spawner->calls.size(), 3u);
    for (ceRecorder* recorder : spawned)
    {
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(recorder->calls.size(), 2u) << recorder->GetName().GetText();
    }
}

// The pass reads entities ahead of their turn: removals and spawns within its reach, beyond it,
// and of bugs still change only who is updated, exactly as one entity after another would.
TEST_F(cWorldFrameTest, ACrowdPassHonoursRemovalsAndSpawnsAheadOfItsTurn)
{
    world->Begin();
    std::vector<ceRecorder*> crowd;
    for (int i = 0; i < 40; i++)
    {
        crowd.push_back(AddRecorder(cString::Format("a%02d", i).GetText()));
    }
    std::vector<cBody*> bugs;
    for (int i = 0; i < 6; i++)
    {
        bugs.push_back(world->SpawnEntity(cString::Format("a%02d_bug", 20 + i).GetText(), "BUG"));
    }
    const char* const removed[] = {"a21", "a23", "a22_bug", "a35", "a05"};
    std::vector<ceRecorder*> spawned;
    crowd[20]->onFirstUpdate = [this, &removed, &spawned](ceRecorder&) {
        for (const char* name : removed)
        {
            world->DespawnEntity(name);
        }
        // Names just after the remover's and at the end, so the child list shifts under the pass.
        for (const char* prefix : {"a20_x", "a24_x", "z"})
        {
            spawned.push_back(static_cast<ceRecorder*>(world->SpawnEntity(prefix, "RECORDER")));
        }
    };
    world->Update(0.02f, 0.02f);
    auto isRemoved = [&removed](const cString& name) {
        return std::any_of(std::begin(removed), std::end(removed), [&name](const char* r) { return name == r; });
    };
    for (ceRecorder* recorder : crowd)
    {
        const cString name = recorder->GetName();
        // a05 went before its second step; a21, a23 and a35 were never reached.
        const size_t expected = name == "a05" ? 1u : isRemoved(name) ? 0u : 2u;
        EXPECT_EQ(recorder->calls.size(), expected) << name.GetText();
        EXPECT_EQ(recorder->IsDead(), isRemoved(name)) << name.GetText();
    }
    EXPECT_TRUE(bugs[2]->IsDead());
    ASSERT_EQ(spawned.size(), 3u);
    for (ceRecorder* recorder : spawned)
    {
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(recorder->calls.size(), 1u) << recorder->GetName().GetText();
    }
    world->Update(0.01f, 0.01f);
    for (const char* name : removed)
    {
        EXPECT_EQ(world->FindEntity(name), nullptr) << name;
    }
    EXPECT_EQ(crowd[0]->calls.size(), 3u);
    EXPECT_EQ(spawned[2]->calls.size(), 2u);
}
// Every frame faces the particle holders' systems to the world's matrix as that frame finds it:
// a matrix that changes between frames, and one that comes back, gives each system the axes a
// billboard of that very matrix has.
TEST_F(cWorldFrameTest, ParticleBillboardsFaceTheMatrixOfEachFrame)
{
    world->Clear();
    world->CreateParticleSystems();
    world->Begin();
    std::vector<cMatrix> matrices(3);
    matrices[1].RotateY(0.7f);
    matrices[2].RotateX(-0.4f);
    matrices[2].SetTranslation(cVector{3.0f, 0.0f, -2.0f});
    cParticleSystem* smoke = world->FindParticleHolder("ps_holesmoke");
    ASSERT_NE(smoke, nullptr);
    for (int order : {1, 1, 2, 0, 2})
    {
        SCOPED_TRACE(order);
        world->GetLocalMatrix() = matrices[order];
        world->UpdateTransform(cMatrix(), true);
        world->Update(0.01f, 0.01f);
        const cParticleSystem::cBillboard expected = cParticleSystem::BillboardFromView(world->GetWorldMatrix());
        ASSERT_TRUE(expected.valid);
        const cVector right = smoke->GetRight();
        const cVector up = smoke->GetUp();
        const cVector normal = smoke->GetNormal();
        EXPECT_EQ(std::memcmp(&right, &expected.right, sizeof right), 0);
        EXPECT_EQ(std::memcmp(&up, &expected.up, sizeof up), 0);
        EXPECT_EQ(std::memcmp(&normal, &expected.normal, sizeof normal), 0);
    }
}

}  // namespace
