// The HUD as referee: each level Type's win and lose rules and the duel's, judged every battle
// frame (paused or not); the medal popup's course, its essence paid once, the queue of medals,
// the hurry once the result waits, and what a saved game keeps of the medals.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "tests/game/world/MissionTestSupport.h"

namespace
{
// The table's conditions reach the fixture through a reference.
class cMissionRulesTest : public cMissionTest
{
public:
    using cHudTest::level;
    using cHudTest::players;
    using cHudTest::world;
    using cMissionTest::SetTimer;
};

// One row of the rule table. An undecided row keeps won false, since the essence check reads it
// for every row, and may leave result null, since the text is looked up only once a row has passed
// as decided.
struct cRuleCase
{
    const char* name;
    const char* type;
    std::function<void(cMissionRulesTest&)> condition;
    bool decided;
    bool won;
    const char* result;  // text id of the result text
};

TEST_F(cMissionRulesTest, EachTypeDecidesByItsOwnRule)
{
    // Rows come in pairs around a limit: 1000 nectar wins where 999 does not, and an enemy base at
    // 0.01 still stands where 0.0 is gone. Rows that stay undecided show that a Type ignores a
    // condition another Type ends on.
    const std::vector<cRuleCase> cases = {
        {"gather at the goal", "gather", [](cMissionRulesTest& t) { t.players[0]->SetNectarCount(1000); }, true, true,
         "GUI_MISSIONCOMPLETE"},
        {"gather one short", "gather", [](cMissionRulesTest& t) { t.players[0]->SetNectarCount(999); }, false, false,
         nullptr},
        {"battle, enemy base gone", "battle",
         [](cMissionRulesTest& t) { t.level.SetProperty("Save_CurrentEnemyHP", 0.0f); }, true, true,
         "GUI_ENEMYDESTROYED"},
        {"battle, enemy base nearly gone", "battle",
         [](cMissionRulesTest& t) { t.level.SetProperty("Save_CurrentEnemyHP", 0.01f); }, false, false, nullptr},
        {"battle ignores the timer", "battle", [](cMissionRulesTest& t) { t.SetTimer(0.0f); }, false, false, nullptr},
        {"defense by the timer", "defense", [](cMissionRulesTest& t) { t.SetTimer(0.0f); }, true, true,
         "GUI_SURVIVED"},
        {"defense by the enemy base", "defense",
         [](cMissionRulesTest& t) { t.level.SetProperty("Save_CurrentEnemyHP", 0.0f); }, true, true, "GUI_SURVIVED"},
        {"rescue timed out", "rescue", [](cMissionRulesTest& t) { t.SetTimer(0.0f); }, true, false, "GUI_TIMEUP"},
        {"rescue ignores the enemy base", "rescue",
         [](cMissionRulesTest& t) { t.level.SetProperty("Save_CurrentEnemyHP", 0.0f); }, false, false, nullptr},
        {"challenge never wins", "challenge",
         [](cMissionRulesTest& t)
         {
             // All three winning conditions of the other Types at once, so a rule leaking into
             // challenge from any of them would decide this row.
             t.SetTimer(0.0f);
             t.level.SetProperty("Save_CurrentEnemyHP", 0.0f);
             t.players[0]->SetNectarCount(5000);
         },
         false, false, nullptr},
        {"gather hive lost", "gather", [](cMissionRulesTest& t) { t.players[0]->DamageHive(10.0f); }, true, false,
         "GUI_PLDESTROYED"},
        {"battle hive lost", "battle", [](cMissionRulesTest& t) { t.players[0]->DamageHive(10.0f); }, true, false,
         "GUI_PLDESTROYED"},
        {"defense hive lost", "defense", [](cMissionRulesTest& t) { t.players[0]->DamageHive(10.0f); }, true, false,
         "GUI_PLDESTROYED"},
        {"rescue hive lost", "rescue", [](cMissionRulesTest& t) { t.players[0]->DamageHive(10.0f); }, true, false,
         "GUI_PLDESTROYED"},
        {"challenge hive lost", "challenge", [](cMissionRulesTest& t) { t.players[0]->DamageHive(10.0f); }, true,
         false, "GUI_PLDESTROYED"},
        // The Type's rule comes first; the hive's defeat then finds the result taken.
        {"victory and hive lost together", "battle",
         [](cMissionRulesTest& t)
         {
             t.level.SetProperty("Save_CurrentEnemyHP", 0.0f);
             t.players[0]->DamageHive(10.0f);
         },
         true, true, "GUI_ENEMYDESTROYED"},
        // The referee judges a paused battle frame too.
        {"paused world", "battle",
         [](cMissionRulesTest& t)
         {
             t.level.SetProperty("Save_CurrentEnemyHP", 0.0f);
             t.world->SetPaused(true);
         },
         true, true, "GUI_ENEMYDESTROYED"},
    };
    for (const cRuleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EnterBattle(c.type);
        // Half a second without a result shows that the setup alone decides nothing, so what
        // follows comes from the row's condition.
        Run(0.5f);
        ASSERT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle) << "undecided before";
        PlayedSounds().clear();
        // Taken before the condition and compared as a difference, so essence left from an earlier
        // row does not matter.
        const int32_t essence = players[0]->GetEssenceCount();
        c.condition(*this);
        // A single frame: the result must appear in the very frame that first sees the condition.
        Frame();
        // The fixture is shared by all rows, so the pause of the paused row is lifted before the
        // next one.
        world->SetPaused(false);
        // A won mission pays its essence at once; a lost or undecided one nothing.
        EXPECT_EQ(players[0]->GetEssenceCount() - essence, c.won ? cGameInterface::kWinEssence : 0);
        if (!c.decided)
        {
            EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
            EXPECT_EQ(Count("sfx/victory_03") + Count("sfx/lose_03"), 0);
            continue;
        }
        EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenResultShown);
        EXPECT_EQ(hud->IsWon(), c.won);
        EXPECT_EQ(Result(), Text(c.result));
        EXPECT_EQ(hud->GetTitleText()->GetText(), c.won ? "Victory" : "Defeat");
        EXPECT_EQ(Count(c.won ? "sfx/victory_03" : "sfx/lose_03"), 1);
        // Matters most for the row where victory and defeat fall in one frame: the second verdict
        // must not add its sound to the first.
        EXPECT_EQ(Count(c.won ? "sfx/lose_03" : "sfx/victory_03"), 0) << "one result only";
    }
}

TEST_F(cMissionRulesTest, AGatherLevelWithoutAGoalIsWonOnTheFirstBattleFrame)
{
    context.levelType = "gather";
    level.SetStringProperty("Type", "gather");
    Undecided();
    // Set after Undecided(), so the zero goal stands whatever that helper puts in the level.
    level.SetProperty("GoalNectar", 0.0f);
    MakePlayers();
    players[0]->SetHiveHealth(10.0f);
    Start();
    RunUntilState(cGameInterface::kScreenObjective, 10.0f);
    // Steps frame by frame and stops at the first change of state. If the battle's first frame
    // passed unjudged, the loop would end in kScreenBattle and the check below would fail.
    while (hud->GetScreenState() == cGameInterface::kScreenObjective)
    {
        Frame();
    }
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenResultShown) << "judged in the frame the battle began";
    EXPECT_EQ(Result(), "Complete");
}

// Hive health of both sides before and after the time-out. victory and won are separate: victory
// picks the sound, which any winner gets, while won is true only when side 0 wins. "Moe wins"
// therefore has victory true and won false.
struct cDuelCase
{
    float h0, h1;
    float after0, after1;
    bool victory;
    const char* result;
    bool won;
};

TEST_F(cMissionRulesTest, ADuelTimeOutCutsTheWeakerHiveAndNamesTheWinner)
{
    // The weaker hive loses a flat 10, whatever the gap: 30 against 45 ends at 20. The loss stops
    // at zero, so 5 against 30 ends at 0 and not at -5. Equal hives are not cut, nobody wins, and
    // the defeat sound plays.
    const cDuelCase cases[] = {
        {30.0f, 45.0f, 20.0f, 45.0f, true, "Moe wins", false},
        {45.0f, 30.0f, 45.0f, 20.0f, true, "Kay wins", true},
        {5.0f, 30.0f, 0.0f, 30.0f, true, "Moe wins", false},
        {20.0f, 20.0f, 20.0f, 20.0f, false, "Time up", false},
        // Both hives gone as time runs out: the first rule (side 0's hive) decides.
        {0.0f, 0.0f, 0.0f, 0.0f, true, "Moe wins", false},
    };
    for (const cDuelCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.h0 << " vs " << c.h1);
        EnterBattle("multibattle", true);
        ASSERT_NE(players[1], nullptr);
        players[0]->SetHiveHealth(c.h0);
        players[1]->SetHiveHealth(c.h1);
        // No frame runs between setting the hives and the timer. In the row with both hives at
        // zero, a frame in between would end the duel before the time-out.
        SetTimer(0.0f);
        PlayedSounds().clear();
        Frame();
        EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenResultShown);
        EXPECT_FLOAT_EQ(players[0]->GetHiveHealth(), c.after0);
        EXPECT_FLOAT_EQ(players[1]->GetHiveHealth(), c.after1);
        EXPECT_EQ(Result(), c.result);
        EXPECT_EQ(hud->IsWon(), c.won);
        EXPECT_EQ(Count(c.victory ? "sfx/victory_03" : "sfx/lose_03"), 1);
        EXPECT_FALSE(hud->IsMedalWon(2)) << "no medals in a duel";
        EXPECT_EQ(players[0]->GetEssenceCount(), 0) << "no essence for a duel";
        EXPECT_EQ(players[1]->GetEssenceCount(), 0);
    }
}

// The timer is left alone here, so only the fallen hive can end the duel, and the winner named is
// the other side: side 0 falling gives "Moe wins".
TEST_F(cMissionRulesTest, ADuelEndsWhenAHiveFallsBeforeTheTime)
{
    const struct
    {
        int side;
        const char* result;
        bool won;
    } cases[] = {{0, "Moe wins", false}, {1, "Kay wins", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.side);
        EnterBattle("multirandom", true);
        players[c.side]->DamageHive(10.0f);
        Frame();
        EXPECT_EQ(Result(), c.result);
        EXPECT_EQ(hud->IsWon(), c.won);
    }
}

// ---- Medals ------------------------------------------------------------------------------

class cMedalPopupTest : public cMissionTest
{
protected:
    // Medal awarded in the battle; the frame that starts its popup (timer 10).
    void StartPopup(int32_t medal)
    {
        // AwardMedal marks the medal as won at once, but the popup starts only in the next frame,
        // which sets the timer to 10 without running it down. A failed ASSERT leaves only this
        // helper; the calling test goes on.
        EnterBattle("battle");
        hud->AwardMedal(medal);
        ASSERT_TRUE(hud->IsMedalWon(medal));
        Frame();
        ASSERT_EQ(hud->GetPopupTimer(), 10.0f);
        ASSERT_EQ(hud->GetPopupMedal(), medal);
    }
    // Frames until the popup timer is t (exact in 1/64 s frames).
    void RunTo(float t)
    {
        // Needs a popup that is running down, and a t that is a multiple of 1/64 no higher than
        // the current timer. Such values add up without rounding, which is why the exact
        // comparison below holds.
        while (hud->GetPopupTimer() > t)
        {
            Frame();
        }
        ASSERT_EQ(hud->GetPopupTimer(), t);
    }
};

TEST_F(cMedalPopupTest, ThePopupGrowsHoldsAndDriftsAway)
{
    StartPopup(3);
    EXPECT_EQ(hud->GetMedalNameText()->GetText(), "Medal 04");
    EXPECT_EQ(hud->GetMedalCauseText()->GetText(), "Cause 04");
    // The sound's number does not come from the medal: the queue test counts this same sound ten
    // times for ten different medals. The texts above do follow it, one higher than the index.
    EXPECT_EQ(Count("sfx/medal_04"), 1);
    struct cStep
    {
        float t;
        float size, x, y;
        uint32_t image, nameTop, causeTop;
    };
    // The image arrives large and shrinks to 256 at 8.5 s while it fades in, its centre fixed at
    // (800, 288): 522 + 556/2 and 672 + 256/2 are both 800. From 2 s its alpha is t/2, so 1.5 s
    // gives 0.75 x 255 = 191, or 0xBF. In the last second the centre moves too, to (400, 112) at
    // 0.5 s. Rows must stay in falling time, because the timer only runs down.
    const cStep steps[] = {
        {9.25f, 556.0f, 522.0f, 10.0f, 0x7FFFFFFF, 0x7FFFFFC0, 0x00000000},
        {8.5f, 256.0f, 672.0f, 160.0f, 0xFFFFFFFF, 0xFFFFFFC0, 0x00FFFFC0},
        {7.75f, 256.0f, 672.0f, 160.0f, 0xFFFFFFFF, 0xFFFFFFC0, 0x7FFFFFC0},
        // The cause's fade-in stops at its last frame above 7 s: 252, not 255.
        {2.0f, 256.0f, 672.0f, 160.0f, 0xFFFFFFFF, 0xFFFFFFC0, 0xFCFFFFC0},
        {1.5f, 206.0f, 697.0f, 185.0f, 0xBFFFFFFF, 0xBFFFFFC0, 0xBFFFFFC0},
        {1.0f, 156.0f, 722.0f, 210.0f, 0x7FFFFFFF, 0x7FFFFFC0, 0x7FFFFFC0},
        {0.5f, 106.0f, 347.0f, 59.0f, 0x3FFFFFFF, 0x3FFFFFC0, 0x3FFFFFC0},
    };
    for (const cStep& s : steps)
    {
        SCOPED_TRACE(s.t);
        RunTo(s.t);
        ciImagePanel* image = hud->GetMedalImage();
        EXPECT_TRUE(image->IsActive());
        EXPECT_FLOAT_EQ(image->GetWidth(), s.size);
        EXPECT_FLOAT_EQ(image->GetHeight(), s.size);
        EXPECT_FLOAT_EQ(image->GetX(), s.x);
        EXPECT_FLOAT_EQ(image->GetY(), s.y);
        EXPECT_EQ(image->GetColor(), s.image);
        EXPECT_EQ(hud->GetMedalNameText()->GetTopColor(), s.nameTop);
        // The cause fades in later than the name, from 8.5 s to 7 s. One frame above 7 s its alpha
        // is 1.484375 / 1.5 x 255, cut to 252, and it keeps that until the final fade.
        EXPECT_EQ(hud->GetMedalCauseText()->GetTopColor(), s.causeTop);
    }
    RunTo(0.0f);
    EXPECT_FALSE(hud->GetMedalImage()->IsActive());
    EXPECT_FALSE(hud->GetMedalNameText()->IsActive());
    EXPECT_FALSE(hud->GetMedalCauseText()->IsActive());
    EXPECT_EQ(hud->GetPopupMedal(), -1);
}

TEST_F(cMedalPopupTest, TheEssenceIsPaidOnceAndASavedGameKnowsIt)
{
    StartPopup(4);
    const int32_t before = players[0]->GetEssenceCount();
    // The saved state is 0 for a medal not won, 1 for one won but not yet paid, and 2 once its
    // essence is paid.
    EXPECT_EQ(hud->GetMedalSaveState(4), 1) << "a running popup replays after a load";
    EXPECT_EQ(hud->GetMedalSaveState(5), 0);
    // 0.703125 is 45/64, the last frame before the pay; the next frame brings the timer to 44/64
    // and pays the 10.
    RunTo(0.703125f);
    EXPECT_EQ(players[0]->GetEssenceCount(), before);
    EXPECT_EQ(hud->GetMedalSaveState(4), 1);
    Frame();
    EXPECT_EQ(players[0]->GetEssenceCount(), before + 10);
    EXPECT_EQ(hud->GetMedalSaveState(4), 2) << "paid: a load must not pay again";
    // Longer than the popup has left, so its end is covered as well and must not pay a second
    // time.
    Run(2.0f);
    EXPECT_EQ(players[0]->GetEssenceCount(), before + 10);
    EXPECT_EQ(hud->GetMedalSaveState(4), 2);
    // Won while nothing may show it yet: waits in the save as won, not shown.
    hud->SetMedalWon(6);
    world->SetPaused(true);
    Frame();
    EXPECT_EQ(hud->GetMedalSaveState(6), 1);
}

TEST_F(cMedalPopupTest, MedalsQueueInIndexOrderTenSecondsEach)
{
    EnterBattle("battle");
    // Awarded from the last index to the first, so the rising order found below can only come from
    // the queue and not from the order of the awards.
    for (int32_t i = cGameInterface::kMedalCount - 1; i >= 0; --i)
    {
        hud->AwardMedal(i);
    }
    const int32_t essence = players[0]->GetEssenceCount();
    std::vector<int32_t> order;
    float shownFor = 0.0f;
    // 110 seconds of frames. Ten popups of 641 frames each need 6410 of these 7040.
    for (int frame = 0; frame < 64 * 110; ++frame)
    {
        const int32_t before = hud->GetPopupMedal();
        Frame();
        const int32_t now = hud->GetPopupMedal();
        if (now != before && now >= 0)
        {
            order.push_back(now);
            // From one start to the next are 641 frames: the starting frame, which leaves the
            // timer at 10, and 640 that run it down to 0. That is 10 s and one frame.
            EXPECT_TRUE(order.size() == 1 || shownFor == 10.0f + kFrame) << "one popup at a time, 10 s";
            shownFor = 0.0f;
        }
        shownFor += kFrame;
    }
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(players[0]->GetEssenceCount(), essence + 100);
    EXPECT_EQ(Count("sfx/medal_04"), 10);
}

TEST_F(cMedalPopupTest, AWaitingResultHurriesThePopupAndWaitsForIt)
{
    StartPopup(7);
    RunTo(9.0f);
    // Below a full hive: no medal 2 queues behind this one.
    players[0]->SetHiveHealth(9.5f);
    hud->ShowVictory("Won");
    Frame();
    // With a result waiting, each frame takes two frames' time off the popup.
    EXPECT_EQ(hud->GetPopupTimer(), 9.0f - 2.0f * kFrame);
    const int32_t before = players[0]->GetEssenceCount();
    // 9 s at double speed: 4.5 s; the result moves on only once it is over.
    float elapsed = 0.0f;
    // The 20 s limit ends the loop if the result never moves on; the state check after it then
    // fails.
    while (hud->GetScreenState() != cGameInterface::kScreenResultDone && elapsed < 20.0f)
    {
        // 9 s less the first hurried frame leaves 574/64 s, which is 287 frames at double speed,
        // about 4.48 s. The popup must therefore still be running during the first 4 s.
        EXPECT_TRUE(hud->GetPopupTimer() > 0.0f || elapsed > 4.0f);
        Frame();
        elapsed += kFrame;
    }
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenResultDone);
    EXPECT_EQ(hud->GetPopupTimer(), 0.0f);
    EXPECT_EQ(players[0]->GetEssenceCount(), before + 10);
}

TEST_F(cMedalPopupTest, LeavingTheBattleCutsThePopupWithoutPay)
{
    StartPopup(5);
    // Well before the pay near 0.7 s, so the essence is still owed when Reset cuts the popup.
    RunTo(5.0f);
    const int32_t essence = players[0]->GetEssenceCount();
    hud->Reset();
    EXPECT_EQ(hud->GetPopupTimer(), 0.0f);
    EXPECT_FALSE(hud->GetMedalImage()->IsActive());
    // Longer than the 5 s that were left, so a popup still counting unseen would have paid by now.
    Run(6.0f);
    EXPECT_EQ(players[0]->GetEssenceCount(), essence);
}

TEST_F(cMedalPopupTest, APausedWorldHoldsThePopup)
{
    StartPopup(1);
    world->SetPaused(true);
    Run(1.0f);
    EXPECT_EQ(hud->GetPopupTimer(), 10.0f);
}

// Medal 2 with a victory only when the hive is full, never in a duel; the one medal test
// refuses the other cases.
TEST_F(cMedalPopupTest, TheMedalTestRefusesDuelsMenusOtherStatesAndRepeats)
{
    EnterBattle("battle");
    // The accepted case comes first, so each refusal below is due to the one thing changed. Medal
    // 4 is never awarded in this test, so its refusals cannot come from being won already.
    EXPECT_TRUE(hud->CanAwardMedal(3));
    hud->AwardMedal(3);
    EXPECT_FALSE(hud->CanAwardMedal(3)) << "won already";
    EXPECT_FALSE(hud->CanAwardMedal(-1));
    EXPECT_FALSE(hud->CanAwardMedal(10));
    hud->ShowDefeat("Lost");
    EXPECT_FALSE(hud->CanAwardMedal(4)) << "result state";

    EnterBattle("menu");
    EXPECT_FALSE(hud->CanAwardMedal(4));
    EnterBattle("multibattle", true);
    EXPECT_FALSE(hud->CanAwardMedal(4));
}
}  // namespace
