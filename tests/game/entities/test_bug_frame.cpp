// The bug's frame update, driven through the battle fixture's frames: the danger warning and
// its display, the floating text and its pause, freezing, poison, the skinning interval, the
// flash after death, and what runs once a frame against what runs every step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cText.h"
#include "source/base/FloatMath.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{
class ceBugFrameTest : public cBugBehaviourTest
{
};

TEST_F(ceBugFrameTest, TheDangerWarningStartsWhenAWarnedClassCrossesFourSecondsAndOnlyThen)
{
    struct cCase
    {
        const char* bugClass;
        int32_t side;
        bool twoPlayer;
        bool menu;
        bool reversed;
        const char* text;  // null: no warning
        uint32_t color;
    };
    const cCase cases[] = {
        {"wildbee", 1, false, false, false, "Wild bee", 0x00806000},
        {"wasp", 1, false, false, true, "Wasp", 0x00FFCF00},
        {"bomberbee", 1, false, false, false, "Bomber", 0x00FF8000},
        {"toxichero_tick", 1, false, false, false, "Powerful", 0x00FF00FF},
        {"beetlehero", 1, false, false, false, "Powerful", 0x00FF00FF},
        // In two-player play the keyboard player's own dangerous bugs are announced too.
        {"wasp", 0, true, false, false, "Wasp", 0x00FFCF00},
        {"wasp", 0, false, false, false, nullptr, 0},
        {"ant", 1, false, false, false, nullptr, 0},
        {"bee", 1, true, false, false, nullptr, 0},
        // The menu's background battle warns silently and shows nothing.
        {"wasp", 1, false, true, false, "Wasp", 0x00FFCF00},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.bugClass) + " side " + std::to_string(c.side) + (c.menu ? " menu" : ""));
        battle.context.twoPlayer = c.twoPlayer;
        battle.context.menuLevel = c.menu;
        battle.context.levelType = c.menu ? "menu" : "battle";
        battle.context.levelReversed = c.reversed;
        battle.sounds.played.clear();
        ceBug* bug = MakeIdleBug(c.bugClass, c.side);
        bug->SetPosition(cVector{500.0f, 0.0f, 0.0f});

        bug->SetAge(3.97f);
        battle.Frame(kStep);
        EXPECT_EQ(bug->GetWarningTimer(), 0.0f);
        bug->SetAge(3.99f);
        battle.Frame(kStep);
        battle.Frame(kStep);
        if (c.text == nullptr)
        {
            EXPECT_EQ(bug->GetWarningTimer(), 0.0f);
            EXPECT_TRUE(battle.sounds.played.empty());
        }
        else
        {
            EXPECT_EQ(std::string(bug->GetWarningText()->GetText().GetText()), c.text);
            EXPECT_EQ(bug->GetWarningColor(), c.color);
            if (c.menu)
            {
                EXPECT_EQ(bug->GetWarningTimer(), 10.0f);
                EXPECT_TRUE(battle.sounds.played.empty());
            }
            else
            {
                EXPECT_NEAR(bug->GetWarningTimer(), 9.98f, 1e-4f);
                ASSERT_EQ(battle.sounds.Count("sfx/danger_01"), 1);
                const cSoundRecorder::cPlayed& played = *battle.sounds.Last("sfx/danger_01");
                EXPECT_EQ(played.volume, 0.8f);
                EXPECT_EQ(played.pitch, 1.0f);
                EXPECT_FLOAT_EQ(played.pan, c.reversed ? -0.5f : 0.5f);
            }
        }
        battle.host.RemoveEntity(bug);
    }
}

TEST_F(ceBugFrameTest, TheWarningMarkerShrinksInOverOneAndAHalfSecondsHoldsAndFadesOutOverTwo)
{
    ceBug* bug = MakeIdleBug("wasp", 1, {"sp Radius 2"});
    cSprite* marker = bug->GetWarningMarker();
    cText* text = bug->GetWarningText();
    bug->SetAge(4.0f - kEighth);
    battle.Frame(kEighth);
    Frames(7, kEighth);

    struct cMark
    {
        float timer;
        int framesBefore;
        float size;
        uint32_t top;
        uint32_t textTop;
        uint32_t bottom;
    };
    // 4 x Radius is 8; 300 - 1 x 200 + 8 = 108 a second into the warning. The text takes the
    // warning colour's light shades (FFCF00 0.65 and 0.5 of the way to white), opaque when held.
    const cMark marks[] = {
        {9.0f, 0, 108.0f, 0xAAFFCF00, 0xAAFFEEA5, 0x80FFE77F},
        {5.0f, 32, 8.0f, 0xFFFFCF00, 0xFFFFEEA5, 0xFFFFE77F},
        {1.0f, 32, 8.0f, 0x7FFFCF00, 0x7FFFEEA5, 0x60FFE77F},
    };
    for (const cMark& mark : marks)
    {
        SCOPED_TRACE(mark.timer);
        Frames(mark.framesBefore, kEighth);
        EXPECT_EQ(bug->GetWarningTimer(), mark.timer);
        EXPECT_EQ(marker->GetWidth(), mark.size);
        EXPECT_EQ(marker->GetHeight(), mark.size);
        EXPECT_EQ(marker->GetColor(), mark.top);
        EXPECT_EQ(text->GetTopColor(), mark.textTop);
        EXPECT_EQ(text->GetBottomColor(), mark.bottom);
        EXPECT_TRUE(marker->FollowsTransform());
        EXPECT_FALSE(text->IsHidden());
    }
    // It turns once a second.
    EXPECT_NEAR(marker->GetBillboardAngle(), 9.0f * 2.0f * kPi, 1e-3f);

    Frames(8, kEighth);
    EXPECT_EQ(bug->GetWarningTimer(), 0.0f);
    EXPECT_FALSE(marker->FollowsTransform());
    EXPECT_TRUE(text->IsHidden());
}

// A turned bug's texts read as the camera sees them: each faces the camera from the bug's place,
// its own place along the camera's axes (the drawing is the text pixel test's).
TEST_F(ceBugFrameTest, ABugsTextsFaceTheCamera)
{
    ceBug* bug = MakeIdleBug("ant", 0);
    for (cText* text : {bug->GetFloatingText(), bug->GetWarningText()})
    {
        EXPECT_TRUE(text->FacesCamera());
        EXPECT_TRUE(text->GetModel()->IsBillboard());
        EXPECT_EQ(text->GetLocalMatrix().GetTranslation().Length(), 0.0f);
    }
}

// A labelled bug that is also warned of shows both apart, each on its dark plate: the label
// stands above the bug however many lines it has, the warning hangs below it.
TEST_F(ceBugFrameTest, ALabelAndAWarningStandApartOnTheirPlates)
{
    // A GUI root gives the texts their fonts, so that they lay out.
    auto* root = QNEW cInterface();
    root->Init();
    ceBug* bug = MakeIdleBug("wasp", 1);
    bug->ShowText("A scout!\nIt is looking for your hive.", 30.0f, 0.0f, 0.0f);
    bug->SetAge(4.0f - kEighth);
    battle.Frame(kEighth);
    Frames(24, kEighth);
    cText* label = bug->GetFloatingText();
    cText* warning = bug->GetWarningText();
    ASSERT_FALSE(label->IsHidden());
    ASSERT_FALSE(warning->IsHidden());
    for (cText* text : {label, warning})
    {
        text->Layout();
        ASSERT_GT(text->GetGlyphCount(), 0);
        ASSERT_NE(text->GetPlate(), nullptr);
        EXPECT_EQ(text->GetPlateColor(), cText::kReadingPlate);
        EXPECT_EQ(std::string(text->GetPlate()->GetSubsetMaterialName(0).GetText()), "SYSTEM/zbackplate");
    }
    bug->UpdateTransform(cMatrix(), true);
    // The plates' vertical extents along the camera's up (each hangs from its corner).
    auto extent = [](cText* text, float& low, float& high) {
        const cRectangle* plate = text->GetPlate();
        high = plate->GetBillboardOffset().y;
        low = high + plate->GetHeight();
    };
    float labelLow = 0.0f;
    float labelHigh = 0.0f;
    float warningLow = 0.0f;
    float warningHigh = 0.0f;
    extent(label, labelLow, labelHigh);
    extent(warning, warningLow, warningHigh);
    EXPECT_GT(label->GetTextHeight(), 30.0f) << "three lines";
    EXPECT_GE(labelLow, 15.0f) << "the label stands above the bug";
    EXPECT_LE(warningHigh, -10.0f) << "the warning hangs below it";
    EXPECT_GT(labelLow, warningHigh);
    delete root;
}

TEST_F(ceBugFrameTest, AFloatingTextWaitsForItsDelayFadesInHoldsAndFadesOutOverItsLastTwoSeconds)
{
    ceBug* bug = MakeIdleBug("ant", 0);
    ceBug* enemy = MakeIdleBug("ant", 1);
    bug->ShowText("Hello", 25.0f, 2.0f, 0.0f);
    enemy->ShowText("Hello", 25.0f, 2.0f, 0.0f);
    cText* text = bug->GetFloatingText();
    EXPECT_EQ(std::string(text->GetText().GetText()), "Hello");
    EXPECT_EQ(text->GetCharacterWidth(), 12.0f);
    EXPECT_EQ(text->GetCharacterHeight(), 12.0f);
    EXPECT_EQ(text->GetTopColor(), 0x00A0C0FFu);

    struct cMark
    {
        float at;  // seconds since ShowText
        bool shown;
        uint32_t top;
        uint32_t bottom;
    };
    // Alpha: T x 255 fading in, opaque held, (25 - T) / 2 x 255 fading out.
    const cMark marks[] = {
        {1.0f, false, 0, 0},
        {2.5f, true, 0x7FA0C0FF, 0x7FC0C0C0},
        {3.5f, true, 0xFFA0C0FF, 0xFFC0C0C0},
        {24.5f, true, 0xFFA0C0FF, 0xFFC0C0C0},
        {26.0f, true, 0x7FA0C0FF, 0x7FC0C0C0},
    };
    float now = 0.0f;
    for (const cMark& mark : marks)
    {
        SCOPED_TRACE(mark.at);
        Frames(int((mark.at - now) / kEighth), kEighth);
        now = mark.at;
        EXPECT_EQ(text->IsHidden(), !mark.shown);
        if (mark.shown)
        {
            EXPECT_EQ(text->GetTopColor(), mark.top);
            EXPECT_EQ(text->GetBottomColor(), mark.bottom);
        }
    }
    EXPECT_EQ(enemy->GetFloatingText()->GetTopColor(), 0x7FFF8080u);

    Frames(8, kEighth);
    EXPECT_TRUE(text->IsHidden());
    EXPECT_EQ(bug->GetTextDuration(), 0.0f);
    EXPECT_EQ(bug->GetTextTime(), 0.0f);
}

TEST_F(ceBugFrameTest, NoFloatingTextWithoutALevelOrInAMenuLevel)
{
    ceBug* bug = MakeIdleBug("ant", 0);
    battle.context.levelType = "menu";
    bug->ShowText("Hello", 5.0f, 0.0f, 1.0f);
    EXPECT_EQ(bug->GetTextDuration(), 0.0f);
    battle.context.levelType = "battle";
    battle.context.level = nullptr;
    bug->ShowText("Hello", 5.0f, 0.0f, 1.0f);
    EXPECT_EQ(bug->GetTextDuration(), 0.0f);
    EXPECT_TRUE(bug->GetFloatingText()->GetText().IsEmpty());
}

TEST_F(ceBugFrameTest, ATextsPauseHoldsALivingBugInStateThreeOnceItHasFadedInButNotADyingOne)
{
    struct cCase
    {
        int32_t state;
        bool flying;
        float wait;
        int32_t stateThen;
        float waitThen;
    };
    const cCase cases[] = {
        {ceBug::bs_move, false, 0.0f, ceBug::bs_decide, 1.5f},
        {ceBug::bs_spawned, false, 5.0f, ceBug::bs_decide, 1.5f},
        // A dying flyer keeps falling, a dead bug keeps sinking.
        {ceBug::bs_dying, true, 0.0f, ceBug::bs_dying, 0.0f},
        {ceBug::bs_dead, false, 2.0f, ceBug::bs_dead, 1.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.state);
        ceBug* bug = MakeBug("ant", 0);
        bug->SetBugState(c.state);
        bug->SetWait(c.wait);
        if (c.flying)
        {
            bug->SetFlying(true);
            bug->SetFollowPathOn(false);
            bug->SetPosition(cVector{0.0f, 0.0f, -40.0f});
        }
        if (c.state >= ceBug::bs_dying)
        {
            bug->SetCurrentHealth(0.0f);
        }
        bug->ShowText("Jump!", 10.0f, 0.0f, 1.5f);
        Frames(7, kEighth);
        EXPECT_EQ(bug->GetBugState(), c.state);
        battle.Frame(kEighth);
        EXPECT_EQ(bug->GetBugState(), c.stateThen);
        EXPECT_EQ(bug->GetWait(), c.waitThen);
        if (c.stateThen == ceBug::bs_decide)
        {
            EXPECT_EQ(bug->GetTextPause(), 0.0f);
            // Once: after the pause it moves on and the text, still held, does not stop it again.
            Frames(13, kEighth);
            EXPECT_EQ(bug->GetBugState(), ceBug::bs_move);
            Frames(8, kEighth);
            EXPECT_EQ(bug->GetBugState(), ceBug::bs_move);
        }
        battle.host.RemoveEntity(bug);
    }
}

TEST_F(ceBugFrameTest, AFrozenLivingBugNeitherMovesNorChangesStateUntilTheFreezeRunsOut)
{
    ceBug* bug = MakeBug("wasp", 1, {"sp Speed 20", "sp CanFly 1"});
    bug->SetBugState(ceBug::bs_move);
    bug->SetFlying(true);
    bug->SetFollowPathOn(false);
    bug->SetPosition(cVector{0.0f, 0.0f, -60.0f});
    bug->SetTargetPosition(cVector{200.0f, 0.0f, -60.0f});
    battle.Run(0.5f);
    const cVector before = bug->GetPosition();
    ASSERT_GT(before.x, 1.0f);

    bug->SetFreezeTimer(1.0f);
    bug->SetWait(3.0f);
    battle.Run(0.5f);
    EXPECT_EQ(bug->GetPosition(), before);
    EXPECT_EQ(bug->GetBugState(), ceBug::bs_move);
    EXPECT_NEAR(bug->GetFreezeTimer(), 0.5f, 1e-4f);
    // Its timers before the freeze still count.
    EXPECT_NEAR(bug->GetWait(), 2.5f, 1e-4f);

    battle.Run(0.6f);
    EXPECT_EQ(bug->GetFreezeTimer(), 0.0f);
    EXPECT_GT(bug->GetPosition().x, before.x);
}

// What a bug reports as its velocity is the one it moves with: nothing while it stands or is
// frozen, though its body already carries the next step's thrust.
TEST_F(ceBugFrameTest, ABugReportsTheVelocityItMovesWith)
{
    struct cCase
    {
        const char* what;
        int32_t state;
        float freeze;
    };
    const cCase cases[] = {
        {"standing, pausing", ceBug::bs_decide, 0.0f},
        {"flying free", ceBug::bs_move, 0.0f},
        {"frozen in flight", ceBug::bs_move, 5.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool flies = c.state == ceBug::bs_move;
        ceBug* bug = MakeBug("wasp", 1, {"sp Speed 20", flies ? "sp CanFly 1" : "sp CanFly 0"});
        bug->SetBugState(c.state);
        bug->SetWait(100.0f);
        bug->SetFlying(flies);
        bug->SetFollowPathOn(!flies);
        bug->SetPosition(cVector{0.0f, 0.0f, flies ? -60.0f : 0.0f});
        bug->SetTargetPosition(cVector{200.0f, 0.0f, -60.0f});
        battle.Run(0.5f);
        bug->SetFreezeTimer(c.freeze);
        battle.Frame(kStep);
        const cVector before = bug->GetPosition();
        battle.Frame(kStep);
        const cVector moved = bug->GetPosition() - before;
        // Level components only: a flyer's height eases toward its destination's by itself.
        EXPECT_NEAR(bug->GetMovingVelocity().x * kStep, moved.x, 1e-4f);
        EXPECT_NEAR(bug->GetMovingVelocity().y * kStep, moved.y, 1e-4f);
        if (c.state == ceBug::bs_decide || c.freeze > 0.0f)
        {
            EXPECT_EQ(bug->GetMovingVelocity(), cVector{});
        }
        battle.host.RemoveEntity(bug);
    }
}

// A seeker leads its target by the velocity the target moves with: a standing bug not at all.
TEST_F(ceBugFrameTest, ASeekerAimsAtAStandingBugWithoutLeadingIt)
{
    ceBug* owner = Place("ant", 0, {0, -300, 0}, {});
    ceBug* standing = MakeBug("ant", 1);
    standing->SetBugState(ceBug::bs_decide);
    standing->SetWait(100.0f);
    battle.Run(0.1f);
    auto* seeker = static_cast<ceProjectile*>(battle.host.SpawnEntity("Projectile", "PROJECTILE"));
    seeker->SetPosition(cVector{0.0f, 50.0f, -3.0f});
    seeker->Launch(standing, owner, 100.0f, "sfx/shot_hit", ceProjectile::kGroundSeeker, 60.0f, cVector{0.0f, 0.0f, -3.0f},
                   0xFF9F30FF, 1.0f, false, 0.0f);
    Frames(20, kStep);
    EXPECT_NEAR(seeker->GetDestination().x, standing->GetPosition().x, 1e-3f);
    EXPECT_NEAR(seeker->GetDestination().y, standing->GetPosition().y, 1e-3f);
}

TEST_F(ceBugFrameTest, PoisonCostsTwoHealthASecondAndItsCloudStopsWithIt)
{
    ceBug* bug = MakeIdleBug("ant", 0);
    bug->SetPoisonTimer(10.0f);
    Frames(8, kEighth);
    EXPECT_EQ(bug->GetCurrentHealth(), 98.0f);
    EXPECT_EQ(bug->GetPoisonCloudEmitter().GetRate(), 70.0f);
    Frames(88, kEighth);
    EXPECT_EQ(bug->GetPoisonTimer(), 0.0f);
    EXPECT_EQ(bug->GetPoisonCloudEmitter().GetRate(), 0.0f);
    // Ten seconds cost 20 health short of the frame that ended the poison, which hurts no more.
    EXPECT_EQ(bug->GetCurrentHealth(), 80.25f);
}

TEST_F(ceBugFrameTest, TheSkinningIntervalFollowsStateSpeedAndFlight)
{
    struct cCase
    {
        const char* what;
        bool canFly;
        int32_t state;
        float speed;
        bool frozenDead;
        int interval;
    };
    const cCase cases[] = {
        {"riding", false, ceBug::bs_riding, 0.0f, false, 0},
        {"jumping", true, ceBug::bs_jumping, 0.0f, false, 0},
        {"slow flyer", true, ceBug::bs_move, 5.0f, false, 2},
        {"fast flyer", true, ceBug::bs_decide, 25.0f, false, 0},
        {"frozen remains", false, 0, 0.0f, true, 4},
        {"standing", false, ceBug::bs_decide, 20.0f, false, 3},
        {"walking slowly", false, ceBug::bs_move, 5.0f, false, 3},
        {"walking", false, ceBug::bs_move, 12.0f, false, 2},
        {"running", false, ceBug::bs_move, 16.0f, false, 0},
        {"other slow", false, 0, 5.0f, false, 2},
        {"other fast", false, 0, 12.0f, false, 0},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ceBug* bug = MakeBug("ant", 0, {"sp Model bugbody", c.canFly ? "sp CanFly 1" : "sp CanFly 0"});
        cSkin* mesh = Mesh(*bug);
        ASSERT_NE(mesh, nullptr);
        mesh->SetSkinInterval(-1);
        bug->SetBugState(c.state);
        bug->SetWait(1.0f);
        bug->SetVelocity(cVector{c.speed, 0.0f, 0.0f});
        if (c.frozenDead)
        {
            bug->SetCurrentHealth(0.0f);
            bug->SetFreezeTimer(1.0f);
        }
        battle.Frame(kStep);
        EXPECT_EQ(mesh->GetSkinInterval(), c.interval);
        // Steps without the frame's real time leave it.
        mesh->SetSkinInterval(-1);
        battle.Frame(kStep, true);
        EXPECT_EQ(mesh->GetSkinInterval(), -1);
        battle.host.RemoveEntity(bug);
    }
}

TEST_F(ceBugFrameTest, TheFlashAfterDeathGrowsThenShrinksAndTheRemainsStopColliding)
{
    struct cMark
    {
        float frame;
        float sizeInRadii;  // 0: hidden
    };
    struct cCase
    {
        const char* bugClass;
        float glow;
        std::vector<cMark> marks;
    };
    // A bigbangbug: (1.7 - e) x 140 R above e = 1.3 (28 R at 1.5, 56 R at 1.3), then e x 40 R.
    // Others: (0.65 - e) x 80 R above e = 0.4, then e x 20 R.
    const cCase cases[] = {
        {"bigbangbug", 1.5f, {{0.0625f, 36.75f}, {0.125f, 54.25f}, {0.0625f, 50.0f}, {0.75f, 20.0f}, {0.25f, 10.0f},
                              {0.25f, 0.0f}}},
        {"ant", 0.5f, {{0.0625f, 17.0f}, {0.125f, 6.25f}, {0.25f, 1.25f}, {0.125f, 0.0f}}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.bugClass);
        ceBug* bug = MakeIdleBug(c.bugClass, 1, {"sp Radius 2"});
        bug->SetExplosionGlowTimer(c.glow);
        cSprite* flash = bug->GetFlashGlowSprite();
        for (const cMark& mark : c.marks)
        {
            battle.Frame(mark.frame);
            SCOPED_TRACE(bug->GetExplosionGlowTimer());
            EXPECT_NEAR(flash->GetWidth(), mark.sizeInRadii * 2.0f, 1e-3f);
            EXPECT_EQ(flash->FollowsTransform(), mark.sizeInRadii != 0.0f);
        }
        EXPECT_EQ(bug->GetExplosionGlowTimer(), 0.0f);
        EXPECT_EQ(bug->GetRadius(), 0.0f);
        battle.host.RemoveEntity(bug);
    }
}

TEST_F(ceBugFrameTest, TheHealthRingAndItsGlowShowWhileTheRingTimerRunsOutsideMenuLevels)
{
    ceBug* bug = MakeIdleBug("ant", 1);
    bug->SetRingTimer(0.25f);
    battle.Frame(kEighth);
    EXPECT_TRUE(bug->GetRingSprite()->FollowsTransform());
    EXPECT_TRUE(bug->GetGlowSprite()->FollowsTransform());
    // At rest the ring keeps its size 15 and its glow three times that.
    EXPECT_EQ(bug->GetRingSprite()->GetWidth(), 15.0f);
    EXPECT_EQ(bug->GetGlowSprite()->GetWidth(), 45.0f);
    battle.Frame(kEighth);
    EXPECT_FALSE(bug->GetRingSprite()->FollowsTransform());
    EXPECT_FALSE(bug->GetGlowSprite()->FollowsTransform());
    // The sprites are written only when a frame changes them: a ring shown a second time,
    // frames after it went, comes back with its size.
    battle.Frame(kEighth);
    bug->SetRingTimer(0.25f);
    battle.Frame(kEighth);
    EXPECT_TRUE(bug->GetRingSprite()->FollowsTransform());
    EXPECT_TRUE(bug->GetGlowSprite()->FollowsTransform());
    EXPECT_EQ(bug->GetGlowSprite()->GetWidth(), 45.0f);

    battle.context.levelType = "menu";
    bug->SetRingTimer(1.0f);
    battle.Frame(kEighth);
    EXPECT_FALSE(bug->GetRingSprite()->FollowsTransform());
}

TEST_F(ceBugFrameTest, AWalkerOnThePathLeavesDustAndASwimmerAWake)
{
    struct cCase
    {
        const char* what;
        bool onPath;
        bool fromWater;
        bool toWater;
        uint32_t dust;
        float rate;
        uint32_t color;
        float scale;
    };
    // At 10 units a second.
    const cCase cases[] = {
        {"dust", true, false, false, 0xFF806040, 15.0f, 0xFF806040, 0.8f},
        {"no dust here", true, false, false, 0, 0.0f, 0, -1.0f},
        {"swimming", true, true, true, 0xFF806040, 155.0f, 0x128F9FCF, 0.35f},
        {"climbing out", true, true, false, 0, 50.0f, 0x128F9FCF, 0.35f},
        {"off the path", false, false, false, 0xFF806040, 0.0f, 0, -1.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        battle.host.dustColor = c.dust;
        ceBug* bug = MakeIdleBug("ant", 0);
        bug->SetFollowPathOn(c.onPath);
        bug->SetCurrentWaypoint(battle.AddWaypoint("from", {0, 0, 0}, c.fromWater));
        bug->SetNextWaypoint(battle.AddWaypoint("to", {100, 0, 0}, c.toWater));
        // No steering: the velocity stays as set.
        bug->SetActiveMode(1);
        bug->SetVelocity(cVector{10.0f, 0.0f, 0.0f});
        battle.Frame(kStep);
        cpeSimplePointEmitter& trail = bug->GetTrailEmitter();
        EXPECT_NEAR(trail.GetRate(), c.rate, 1e-3f);
        if (c.scale > 0.0f)
        {
            EXPECT_EQ(trail.GetParticleBaseColor(), c.color);
            EXPECT_EQ(trail.GetParticleScale(), c.scale);
        }
        battle.host.RemoveEntity(bug);
    }
}

TEST_F(ceBugFrameTest, AFrameCountsItsTimersOnceWithItsRealTimeAndItsStepsEachTime)
{
    ceBug* bug = MakeBug("ant", 0);
    bug->SetBugState(ceBug::bs_decide);
    bug->SetWait(1.0f);
    battle.Frame(0.035f);
    // One behaviour update with dt 0.035, three fixed steps of 0.01.
    EXPECT_FLOAT_EQ(bug->GetWait(), 1.0f - 0.035f);
    EXPECT_FLOAT_EQ(bug->GetAge(), 0.035f);
    EXPECT_FLOAT_EQ(bug->GetInternalTimer(), 0.03f);

    // Paused: nothing counts.
    battle.Frame(0.05f, true);
    EXPECT_FLOAT_EQ(bug->GetWait(), 1.0f - 0.035f);
    EXPECT_FLOAT_EQ(bug->GetInternalTimer(), 0.03f);

    // Without a level only the steps run.
    battle.context.level = nullptr;
    battle.Frame(0.02f);
    EXPECT_FLOAT_EQ(bug->GetWait(), 1.0f - 0.035f);
    EXPECT_GT(bug->GetInternalTimer(), 0.045f);
}
}  // namespace
