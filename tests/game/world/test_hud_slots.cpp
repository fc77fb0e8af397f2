// The HUD's bug slots: insertion by Priority, and the filling on the first battle frame for a
// side with up to eight types, with more (the bug choice), from a saved game, and for a
// "multirandom" duel, where both sides get the same drawn types and the fill gives up (logged)
// when too few can be drawn.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/world/HudTestSupport.h"

namespace
{
const std::vector<std::string> kNoSlots(8, "-");

class cHudSlotsTest : public cHudTest
{
protected:
    void ToBattle()
    {
        // The first battle frame fills the slots (and may move on to the choice at once).
        Start();
        for (int frame = 0; frame < 400 && !hud->AreSlotsBuilt(); ++frame)
        {
            Frame();
        }
        EXPECT_TRUE(hud->AreSlotsBuilt());
    }
    // A card of that Priority, made for the insertion tests (owned by the fixture's world).
    ceBugInfo* Card(const char* type, float priority)
    {
        auto* card = QNEW ceBugInfo();
        card->SetName(type);
        card->AddToParent(world);
        card->Load(type);
        card->SetProperty("Priority", priority);
        return card;
    }
};

// Slots keep ascending Priority; a new card goes before equal ones; a full row drops its last
// card, or refuses a card that would come after all of them.
TEST_F(cHudSlotsTest, AddToSlotsKeepsAscendingPriority)
{
    struct cStep
    {
        const char* type;
        float priority;
        bool placed;
        std::vector<std::string> slots;
    };
    const std::vector<cStep> steps = {
        {"c", 3, true, {"c", "-", "-", "-", "-", "-", "-", "-"}},
        {"a", 1, true, {"a", "c", "-", "-", "-", "-", "-", "-"}},
        {"b", 2, true, {"a", "b", "c", "-", "-", "-", "-", "-"}},
        {"b2", 2, true, {"a", "b2", "b", "c", "-", "-", "-", "-"}},
        {"z", 9, true, {"a", "b2", "b", "c", "z", "-", "-", "-"}},
        {"y", 8, true, {"a", "b2", "b", "c", "y", "z", "-", "-"}},
        {"x", 7, true, {"a", "b2", "b", "c", "x", "y", "z", "-"}},
        {"w", 6, true, {"a", "b2", "b", "c", "w", "x", "y", "z"}},
        {"late", 10, false, {"a", "b2", "b", "c", "w", "x", "y", "z"}},
        {"early", 0, true, {"early", "a", "b2", "b", "c", "w", "x", "y"}},
    };
    for (const cStep& step : steps)
    {
        SCOPED_TRACE(step.type);
        ceBugInfo* card = Card(step.type, step.priority);
        ciBugButton* button = hud->AddToSlots(card, 1);
        EXPECT_EQ(button != nullptr, step.placed);
        if (button != nullptr)
        {
            EXPECT_EQ(button->GetBugInfo(), card);
        }
        EXPECT_EQ(SlotTypes(1), step.slots);
    }
    EXPECT_EQ(SlotTypes(0), kNoSlots);
    EXPECT_EQ(hud->AddToSlots(Card("q", 1), 2), nullptr) << "no third side";
}

// The pick list is the same walk over 24 entries; every entry it writes becomes available.
TEST_F(cHudSlotsTest, AddToPickListMarksWhatItWritesAvailable)
{
    hud->GetPickEntry(0, 1)->SetMode(kBugButtonPicked);
    hud->AddToPickList(Card("b", 2), 0);
    hud->AddToPickList(Card("a", 1), 0);
    EXPECT_EQ(PickTypes(0, 3), (std::vector<std::string>{"a", "b", "-"}));
    EXPECT_EQ(hud->GetPickEntry(0, 0)->GetMode(), kBugButtonAvailable);
    EXPECT_EQ(hud->GetPickEntry(0, 1)->GetMode(), kBugButtonAvailable);
    EXPECT_EQ(hud->FindPickButton(0, hud->GetPickEntry(0, 1)->GetBugInfo()), hud->GetPickEntry(0, 1));
    EXPECT_EQ(hud->FindPickButton(1, hud->GetPickEntry(0, 1)->GetBugInfo()), nullptr);
}

TEST_F(cHudSlotsTest, EightTypesFillTheSlotsWithoutAChoice)
{
    Offer({{"wasp", 1, 1, 5},
           {"ant", 1, 1, 1},
           {"bee", 1, 1, 3},
           {"moth", 1, 1, 9},
           {"fly", 1, 1, 2},
           {"gnat", 1, 1, 8},
           {"flea", 1, 1, 7},
           {"hornet", 1, 1, 4}});
    MakePlayers();
    ToBattle();
    EXPECT_EQ(SlotTypes(0), (std::vector<std::string>{"ant", "fly", "bee", "hornet", "wasp", "flea", "gnat", "moth"}));
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
    EXPECT_TRUE(hud->AreSlotsBuilt());
    EXPECT_EQ(hud->GetSlot(0, 3)->GetMode(), kBugButtonBuy);
}

// Nine types: the ant is chosen, the rest wait in the pick list in ascending Priority; the
// choice arrives, pauses the world, and the start button returns to the battle with buy slots.
TEST_F(cHudSlotsTest, NineTypesBringTheBugChoice)
{
    OfferNine();
    MakePlayers();
    ToBattle();
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenChoiceArriving);
    EXPECT_TRUE(hud->AreSlotsBuilt());
    EXPECT_EQ(SlotTypes(0), (std::vector<std::string>{"ant", "-", "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(hud->GetSlot(0, 0)->GetMode(), kBugButtonChosen);
    EXPECT_EQ(PickTypes(0, 9),
              (std::vector<std::string>{"fly", "bee", "hornet", "wasp", "beetle", "flea", "gnat", "moth", "-"}));
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(hud->GetPickEntry(0, k)->GetMode(), kBugButtonAvailable);
    }
    EXPECT_NEAR(RunUntilState(cGameInterface::kScreenChoice, 5.0f), 3.5f, kFrame);
    EXPECT_TRUE(world->IsPaused());
    Run(1.0f);
    EXPECT_TRUE(world->IsPaused()) << "kept paused";
    // The grid: entry 5 in the second row, second column; entry 19 stays parked.
    EXPECT_EQ(hud->GetPickEntry(0, 5)->GetX(), 256.0f + 112.0f);
    EXPECT_EQ(hud->GetPickEntry(0, 5)->GetY(), 336.0f + 120.0f);
    EXPECT_TRUE(hud->GetPickEntry(0, 19)->IsHidden());
    EXPECT_EQ(hud->GetStartButton(0)->GetX(), 592.0f);

    hud->GetPickEntry(0, 2)->OnClick(0);
    hud->GetStartButton(0)->OnClick(0);
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
    EXPECT_FALSE(world->IsPaused());
    EXPECT_EQ(SlotTypes(0), (std::vector<std::string>{"ant", "hornet", "-", "-", "-", "-", "-", "-"}));
    for (int j = 0; j < 8; ++j)
    {
        EXPECT_EQ(hud->GetSlot(0, j)->GetMode(), kBugButtonBuy);
    }
    Run(2.0f);
    EXPECT_EQ(SlotTypes(0)[1], "hornet") << "the slots are not filled again";
}

// A saved game fills only the listed types (a type listed twice twice), with their reload
// times, and restores the medal flags: 2 won and shown, 1 won, anything else neither.
TEST_F(cHudSlotsTest, ASavedGameRestoresItsSlotsReloadsAndMedals)
{
    OfferNine();
    const std::vector<std::pair<std::string, float>> saved = {{"wasp", 4.5f}, {"ant", 0}, {"bee", 2}, {"", 0},
                                                              {"ghost", 3},   {"bee", 1}, {"", 0},    {"", 0}};
    for (int j = 0; j < 8; ++j)
    {
        level.RegisterStringProperty("Save_Bug" + cString::FromInt(j, 1), 200 + j, "", 0);
        level.SetStringProperty("Save_Bug" + cString::FromInt(j, 1), saved[j].first.c_str());
        level.RegisterProperty("Save_BugTime" + cString::FromInt(j, 1), 210 + j, 0.0f, 0);
        level.SetProperty("Save_BugTime" + cString::FromInt(j, 1), saved[j].second, 0);
    }
    level.RegisterProperty("Save_MedalState", 220, 0.0f, 0);
    const float medalStates[10] = {2, 1, 0, 3, 2, 0, 0, 0, 0, 1};
    for (int i = 0; i < 10; ++i)
    {
        level.SetProperty("Save_MedalState", medalStates[i], i);
    }
    context.levelSavedGame = true;
    MakePlayers();
    ToBattle();
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle) << "no bug choice";
    EXPECT_EQ(SlotTypes(0), (std::vector<std::string>{"ant", "bee", "bee", "wasp", "-", "-", "-", "-"}));
    EXPECT_EQ(players[0]->FindCard("wasp")->GetReloadTimer() > 4.0f, true);
    EXPECT_EQ(players[0]->FindCard("ant")->GetReloadTimer(), 0.0f);
    EXPECT_NEAR(players[0]->FindCard("bee")->GetReloadTimer(), 1.0f, 0.2f) << "the later listing sets it last";
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(hud->IsMedalWon(i), medalStates[i] == 1 || medalStates[i] == 2);
        // The first won medal still to show has started its popup in the battle's first frame.
        EXPECT_EQ(hud->IsMedalShown(i), medalStates[i] == 2 || i == 1);
    }
    EXPECT_EQ(hud->GetPopupMedal(), 1);
}

// Multirandom: both sides hold the ant and the same seven types drawn from side 0's cards, none
// twice, in ascending Priority and without a choice; a different tick draws differently, and the
// same tick draws the same again.
class cHudMultirandomTest : public cHudSlotsTest
{
protected:
    // Thirteen types for both sides (the nine, four more): seven of the twelve beside the ant.
    void OfferThirteen()
    {
        OfferNine();
        Offer({{"mantis", 1, 1, 10}, {"roach", 1, 1, 11}, {"stinkbug", 1, 1, 12}, {"rhinobeetle", 1, 1, 13}});
    }
    // The slots of both sides after a multirandom battle begun at that tick.
    std::vector<std::vector<std::string>> DrawAt(uint32_t tick)
    {
        time.tick = tick;
        MakePlayers(true);
        ToBattle();
        EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle) << "no bug choice";
        return {SlotTypes(0), SlotTypes(1)};
    }
    // A side's slots: the ant first, eight distinct types, all offered, by ascending Priority.
    void ExpectADraw(const std::vector<std::string>& drawn, const std::map<std::string, float>& offered)
    {
        ASSERT_EQ(drawn.size(), 8u);
        EXPECT_EQ(drawn[0], "ant");
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), 8u) << "no type twice, no empty slot";
        for (size_t j = 0; j < drawn.size(); ++j)
        {
            ASSERT_TRUE(offered.count(drawn[j]) == 1) << drawn[j];
            if (j > 0)
            {
                EXPECT_LT(offered.at(drawn[j - 1]), offered.at(drawn[j]));
            }
        }
    }
};

TEST_F(cHudMultirandomTest, BothSidesDrawTheSameTypesAndTheDrawFollowsTheTick)
{
    OfferThirteen();
    context.levelType = "multirandom";
    const std::map<std::string, float> offered = {
        {"ant", 1},    {"fly", 2},   {"bee", 3},    {"hornet", 4},  {"wasp", 5},      {"beetle", 6},      {"flea", 7},
        {"gnat", 8},   {"moth", 9},  {"mantis", 10}, {"roach", 11}, {"stinkbug", 12}, {"rhinobeetle", 13}};
    std::set<std::vector<std::string>> draws;
    for (uint32_t tick : {12345u, 1u, 777u, 65536u, 0xDEADBEEFu})
    {
        SCOPED_TRACE(tick);
        const std::vector<std::vector<std::string>> sides = DrawAt(tick);
        ASSERT_EQ(players[0]->GetCardCount(), 13);
        ASSERT_EQ(players[1]->GetCardCount(), 13);
        ExpectADraw(sides[0], offered);
        EXPECT_EQ(sides[1], sides[0]) << "a duel of random types gives both sides the same";
        EXPECT_EQ(DrawAt(tick), sides) << "the same tick draws the same";
        draws.insert(sides[0]);
    }
    EXPECT_GT(draws.size(), 3u) << "the draw follows the tick";
}

// Player0 with the ant alone, Player1 with nine types: the draw from side 0's cards cannot
// reach seven types; it stops after 10,000 draws with a message instead of running for ever.
TEST_F(cHudMultirandomTest, AFillThatCannotFinishStopsAndSaysSo)
{
    context.levelType = "multirandom";
    Offer({{"ant", 1, 1, 1}});
    MakePlayers(true);
    // Player1 takes the types offered later; Player0 keeps the ant alone.
    Offer({{"wasp", 1, 1, 5},
           {"bee", 1, 1, 3},
           {"moth", 1, 1, 9},
           {"fly", 1, 1, 2},
           {"gnat", 1, 1, 8},
           {"flea", 1, 1, 7},
           {"hornet", 1, 1, 4},
           {"beetle", 1, 1, 6}});
    players[1]->Init();
    ASSERT_EQ(players[0]->GetCardCount(), 1);
    ASSERT_EQ(players[1]->GetCardCount(), 9);
    ToBattle();
    EXPECT_TRUE(Logged("Cannot fill the bug slots of HUD 'GameInterface'. Only 0 of 7 types could be drawn."));
    EXPECT_EQ(SlotTypes(0), (std::vector<std::string>{"ant", "-", "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(SlotTypes(1), (std::vector<std::string>{"ant", "-", "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
}
}  // namespace
