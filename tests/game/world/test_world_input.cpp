// Launching bugs: the launcher's placement, captives, the launch sound and the gatherer medal,
// the players' clicks on start arrows and the keyboard player's gate letters, the right-button
// zoom, what a launch costs (spent, not collected), and a bug that goes while its class is
// being read.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/cJobHandler.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/support/GateArrows.h"

namespace
{
class cWorldInputTest : public cWorldTest
{
protected:
    cWorldInputTest()
    {
        MakeFolder("Data/Scripts/Bugs");
        MakeFolder("Data/Scripts/BugInfos");
        WriteData("Scripts/Bugs/ant.qsc", {"sp \"CanGather\" 1", "sp \"InitialHealth\" 100"});
        WriteData("Scripts/Bugs/beetle.qsc", {"sp \"InitialHealth\" 300"});
        WriteData("Scripts/BugInfos/ant.qsc", {"sp \"Price\" 25", "sp \"ReloadTime\" 4"});
    }

    // A card of the type for the player, chosen.
    ceBugInfo* Choose(cePlayer* player, const char* type)
    {
        auto* card = QNEW ceBugInfo();
        card->Load(type);
        card->AddToParent(player);
        player->SetSelectedCard(card);
        return card;
    }

    ceGameGizmo* ArrowOf(const ceStart* gate) { return GateArrowOf(*interpreter, gate); }

    void Click(ceStart* gate)
    {
        world->SetHoveredEntity(ArrowOf(gate));
        world->OnEvent(nullptr, kWidgetMouseDown, 0, 0.0f, 0.0f, 0);
    }
    void Type(char character) { world->OnEvent(nullptr, kWidgetCharacter, 0, float(character), 0.0f, 0); }

    int Bugs() { return Members("Bugs"); }

    cWorldSoundRecorder sounds;
};

TEST_F(cWorldInputTest, ALaunchPlacesTheBugAtItsGateFacingAlongTheGate)
{
    ceStart* gate = AddGate("Start_1", 1, 2, cVector{40.0f, 80.0f, 0.0f});
    gate->SetDirection(cVector{0.0f, -1.0f, 0.0f});
    world->Begin();
    ceBug* bug = world->LaunchBug("beetle", 1, 2, false, true);
    ASSERT_NE(bug, nullptr);
    EXPECT_EQ(bug->GetSide(), 1);
    ExpectNear(bug->GetPosition(), cVector{40.0f, 80.0f, 0.0f});
    ExpectNear(bug->GetDirection(), cVector{0.0f, -1.0f, 0.0f});
    EXPECT_EQ(bug->GetCurrentWaypoint(), gate);
    EXPECT_EQ(bug->GetNextWaypoint(), nullptr);
    EXPECT_TRUE(gate->IsWaiting());
    // Immediate: loaded at once, no sound.
    EXPECT_TRUE(bug->IsReady());
    EXPECT_EQ(bug->GetInitialHealth(), 300.0f);
    EXPECT_TRUE(sounds.Played().empty());
    // Single play: no player counts an enemy launch.
    EXPECT_EQ(world->GetPlayer(0)->bugsCreated, 0);
    // A missing gate and a burning one launch nothing.
    EXPECT_EQ(world->LaunchBug("beetle", 1, 3, false, true), nullptr);
    gate->SetBurning();
    EXPECT_EQ(world->LaunchBug("beetle", 1, 2, false, true), nullptr);
}

TEST_F(cWorldInputTest, ACaptiveBelongsToTheOwnSideWhateverGateItLeaves)
{
    AddGate("Start_1", 1, 0);
    world->Begin();
    ceBug* captive = world->LaunchBug("beetle", 1, 0, true, true);
    ASSERT_NE(captive, nullptr);
    EXPECT_EQ(captive->GetSide(), 0);
    EXPECT_EQ(captive->GetBugState(), ceBug::bs_captive);
    EXPECT_TRUE(captive->IsReturning());
}

// The lane runs from the own gate to the enemy's; a captive leaves the enemy's gate going home
// and starts two waypoints along, facing its way, but never on the last two before home.
TEST_F(cWorldInputTest, ACaptiveStartsTwoWaypointsAlongItsWayHome)
{
    const struct
    {
        int waypoints;
        int startsAt;  // 0 the enemy's gate, k the k-th waypoint back from it
    } cases[] = {{4, 2}, {3, 2}, {2, 1}, {1, 0}, {0, 0}};
    // One lane per case, the case's number its gates' Index: the own gate, the waypoints and the
    // enemy's gate, connected in that order; kept from the enemy's gate back.
    std::vector<std::vector<cBody*>> lanes;
    for (int lane = 0; lane < int(std::size(cases)); ++lane)
    {
        const int count = cases[lane].waypoints + 2;
        std::vector<cBody*> chain;
        for (int i = 0; i < count; ++i)
        {
            const bool gate = i == 0 || i == count - 1;
            const std::string name = "Lane" + std::to_string(lane) + "_" + std::to_string(i);
            cBody* body = world->SpawnEntity(name.c_str(), gate ? "START" : "WAYPOINT");
            if (gate)
            {
                body->SetProperty("SideID", i == 0 ? 0.0f : 1.0f);
                body->SetProperty("Index", float(lane));
            }
            body->SetPosition(cVector{1000.0f * float(lane), 100.0f * float(i), 0.0f});
            if (!chain.empty())
            {
                chain.back()->Connect(body, false);
            }
            chain.push_back(body);
        }
        lanes.emplace_back(chain.rbegin(), chain.rend());
    }
    world->Begin();
    for (int lane = 0; lane < int(std::size(cases)); ++lane)
    {
        SCOPED_TRACE(cases[lane].waypoints);
        ceBug* captive = world->LaunchBug("beetle", 1, lane, true, true);
        ASSERT_NE(captive, nullptr);
        EXPECT_EQ(captive->GetSide(), 0);
        EXPECT_EQ(captive->GetBugState(), ceBug::bs_captive);
        EXPECT_TRUE(captive->IsReturning());
        const cBody* expected = lanes[size_t(lane)][size_t(cases[lane].startsAt)];
        EXPECT_EQ(captive->GetCurrentWaypoint(), expected);
        EXPECT_EQ(captive->GetNextWaypoint(), nullptr);
        ExpectNear(captive->GetPosition(), expected->GetPosition());
        if (cases[lane].startsAt > 0)
        {
            ExpectNear(captive->GetDirection(), cVector{0.0f, -1.0f, 0.0f});
        }
    }
}

TEST_F(cWorldInputTest, TheLaunchSoundPansBySideAndKeepsQuietBehindTheMenu)
{
    AddGate("Start_0", 0, 0);
    AddGate("Start_1", 1, 0);
    world->Begin();
    world->LaunchBug("beetle", 0, 0, false, false);
    world->LaunchBug("beetle", 1, 0, false, false);
    ASSERT_EQ(sounds.Played().size(), 2u);
    EXPECT_EQ(sounds.Played()[0].name, "sfx/bugstart_01");
    EXPECT_EQ(sounds.Played()[0].volume, 0.5f);
    EXPECT_EQ(sounds.Played()[0].pan, -0.5f);
    EXPECT_EQ(sounds.Played()[1].pan, 0.5f);
    // Not reversed in a reversed level.
    context.levelReversed = true;
    world->LaunchBug("beetle", 1, 0, false, false);
    EXPECT_EQ(sounds.Played().back().pan, 0.5f);
    context.menuLevel = true;
    world->LaunchBug("beetle", 0, 0, false, false);
    EXPECT_EQ(sounds.Played().size(), 3u);
}

TEST_F(cWorldInputTest, TheTenthGathererWinsMedalOneOnlyWhileTheBattleShows)
{
    level.SetStringProperty("Type", "gather");
    AddGate("Start_0", 0, 0);
    world->Begin();
    for (int i = 0; i < 8; i++)
    {
        world->LaunchBug("ant", 0, 0, false, true);
    }
    // Enemy gatherers do not count.
    AddGate("Start_1", 1, 0);
    world->LaunchBug("ant", 1, 0, false, true);
    world->GetHUD()->SetScreen(cGameInterface::kScreenIntro);
    world->LaunchBug("ant", 0, 0, false, true);
    EXPECT_FALSE(world->GetHUD()->IsMedalWon(1));
    world->GetHUD()->SetScreen(cGameInterface::kScreenBattle);
    world->LaunchBug("beetle", 0, 0, false, true);
    EXPECT_FALSE(world->GetHUD()->IsMedalWon(1));
    world->LaunchBug("ant", 0, 0, false, true);
    EXPECT_TRUE(world->GetHUD()->IsMedalWon(1));
}

TEST_F(cWorldInputTest, TheGathererMedalNeverComesInTwoPlayerPlayOrBehindTheMenu)
{
    const struct
    {
        const char* name;
        bool twoPlayer;
        const char* type;
    } cases[] = {{"two players", true, "gather"}, {"menu level", false, "menu"}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        world->Clear();
        context.twoPlayer = testCase.twoPlayer;
        level.SetStringProperty("Type", testCase.type);
        context.levelType = testCase.type;
        AddGate("Start_0", 0, 0);
        world->Begin();
        world->GetHUD()->SetScreen(cGameInterface::kScreenBattle);
        for (int i = 0; i < 12; i++)
        {
            world->LaunchBug("ant", 0, 0, false, true);
        }
        EXPECT_FALSE(world->GetHUD()->IsMedalWon(1));
    }
}

TEST_F(cWorldInputTest, ASinglePlayerClickLaunchesTheChosenTypeFromAnOwnFreeGate)
{
    ceStart* own = AddGate("Start_0", 0, 0);
    ceStart* enemy = AddGate("Start_1", 1, 0);
    world->Begin();
    cePlayer* player = world->GetPlayer(0);
    player->SetNectarCount(100);

    // No type chosen, or the enemy's gate: nothing.
    Click(own);
    EXPECT_EQ(Bugs(), 0);
    ceBugInfo* card = Choose(player, "ant");
    Click(enemy);
    EXPECT_EQ(Bugs(), 0);
    EXPECT_EQ(player->GetSelectedCard(), card);

    Click(own);
    ASSERT_EQ(Bugs(), 1);
    EXPECT_EQ(player->GetNectarCount(), 75);
    EXPECT_FALSE(card->IsReady());
    EXPECT_EQ(player->GetSelectedCard(), nullptr);
    EXPECT_EQ(player->bugsCreated, 1);

    // The gate now waits: the refusal sound, nothing else.
    card->SetReloadTimer(0.0f);
    player->SetSelectedCard(card);
    sounds.Clear();
    Click(own);
    EXPECT_EQ(Bugs(), 1);
    ASSERT_EQ(sounds.Played().size(), 1u);
    EXPECT_EQ(sounds.Played()[0].name, "sfx/menu_wrong_01");
    EXPECT_EQ(sounds.Played()[0].volume, 0.6f);
    EXPECT_EQ(sounds.Played()[0].pan, 0.0f);
    EXPECT_EQ(player->GetSelectedCard(), card);
}

// What a bug costs is spent, not collected: only a card that pays out (a negative price) adds to
// the collected nectar the results show, so spent = initial + collected - current holds.
TEST_F(cWorldInputTest, ABoughtBugIsSpentNectarAndOnlyAPayingCardCountsAsCollected)
{
    const struct
    {
        float price;
        int32_t nectar;
        int32_t collected;
    } cases[] = {{25.0f, 75, 0}, {2.7f, 98, 0}, {0.0f, 100, 0}, {-10.0f, 110, 10}, {-0.5f, 100, 0}};
    std::vector<ceStart*> gates;
    for (int32_t index = 0; index < int32_t(std::size(cases)); ++index)
    {
        gates.push_back(AddGate(("Start_" + std::to_string(index)).c_str(), 0, index));
    }
    world->Begin();
    cePlayer* player = world->GetPlayer(0);
    ceBugInfo* card = Choose(player, "ant");
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].price);
        card->SetProperty("Price", cases[i].price);
        card->SetReloadTimer(0.0f);
        player->SetSelectedCard(card);
        player->SetNectarCount(100);
        const int32_t before = player->GetCollectedNectar();
        Click(gates[i]);
        ASSERT_EQ(Bugs(), int(i) + 1);
        EXPECT_EQ(player->GetNectarCount(), cases[i].nectar);
        EXPECT_EQ(player->GetCollectedNectar() - before, cases[i].collected);
    }
}

// Two gates share side and lane: the arrow's gate is free, but the launcher takes the first,
// which burns. Mended: a launch that made no bug takes no nectar and starts no reload.
TEST_F(cWorldInputTest, ARefusedLaunchCostsNothing)
{
    ceStart* first = AddGate("Start_a", 0, 0);
    ceStart* second = AddGate("Start_b", 0, 0);
    world->Begin();
    first->SetBurning();
    cePlayer* player = world->GetPlayer(0);
    player->SetNectarCount(100);
    ceBugInfo* card = Choose(player, "ant");
    Click(second);
    EXPECT_EQ(Bugs(), 0);
    EXPECT_EQ(player->GetNectarCount(), 100);
    EXPECT_TRUE(card->IsReady());
    EXPECT_EQ(player->GetSelectedCard(), card);
    EXPECT_EQ(player->bugsCreated, 0);
}

// The log says which launches the players' clicks and keys made (whoever drives the game reads
// it), and only those: a refused launch, a wave's and the world's own launches say nothing.
TEST_F(cWorldInputTest, EveryLaunchAPlayerMakesIsLoggedWithItsSideAndGate)
{
    context.twoPlayer = true;
    AddGate("Start_k", 0, 1);
    ceStart* mouseGate = AddGate("Start_m", 1, 2);
    world->Begin();
    cePlayer* keyboard = world->GetPlayer(0);
    cePlayer* mouse = world->GetPlayer(1);
    keyboard->SetNectarCount(100);
    mouse->SetNectarCount(100);
    auto sendsLogged = [this] {
        const std::vector<std::string> texts = log.Texts();
        return std::count_if(texts.begin(), texts.end(),
                             [](const std::string& text) { return text.find(" sends ") != std::string::npos; });
    };

    // Refused at a burning gate; launched by the world itself (as waves are).
    Choose(mouse, "ant");
    mouseGate->SetBurning();
    Click(mouseGate);
    ASSERT_EQ(Bugs(), 0);
    mouseGate->Update(0.0f, 20.0f);
    ASSERT_NE(world->LaunchBug("beetle", 1, 2, false, true), nullptr);
    mouseGate->Update(0.0f, 20.0f);
    EXPECT_EQ(sendsLogged(), 0);

    Choose(keyboard, "ant");
    Type('b');
    ASSERT_EQ(Bugs(), 2);
    EXPECT_TRUE(Logged("Side 0 sends 'ant' from gate 1.", 0));
    Click(mouseGate);
    ASSERT_EQ(Bugs(), 3);
    EXPECT_TRUE(Logged("Side 1 sends 'ant' from gate 2.", 0));
    EXPECT_EQ(sendsLogged(), 2);
}

TEST_F(cWorldInputTest, TheKeyboardPlayerLaunchesByGateLetter)
{
    context.twoPlayer = true;
    AddGate("Start_a", 0, 0);
    ceStart* lane1 = AddGate("Start_b", 0, 1);
    ceStart* mouseGate = AddGate("Start_m", 1, 1);
    world->Begin();
    cePlayer* keyboard = world->GetPlayer(0);
    cePlayer* mouse = world->GetPlayer(1);
    keyboard->SetNectarCount(100);
    ceBugInfo* card = Choose(keyboard, "ant");

    Type('E');
    EXPECT_EQ(Bugs(), 0);
    Type('b');
    ASSERT_EQ(Bugs(), 1);
    EXPECT_EQ(static_cast<ceBug*>(interpreter->GetGroup("Bugs")->GetMember(0))->GetCurrentWaypoint(), lane1);
    // Upper case too, once the gate stops waiting.
    lane1->Update(0.0f, 2.5f);
    card->SetReloadTimer(0.0f);
    keyboard->SetSelectedCard(card);
    Type('B');
    EXPECT_EQ(Bugs(), 2);
    // Space drops the keyboard player's choice.
    keyboard->SetSelectedCard(card);
    Type(' ');
    EXPECT_EQ(keyboard->GetSelectedCard(), nullptr);

    // The mouse acts for the mouse player, on its own gates only.
    ceBugInfo* mouseCard = Choose(mouse, "ant");
    keyboard->SetSelectedCard(card);
    Click(lane1);
    EXPECT_EQ(Bugs(), 2);
    Click(mouseGate);
    EXPECT_EQ(Bugs(), 3);
    EXPECT_EQ(mouse->GetSelectedCard(), nullptr);
    EXPECT_EQ(keyboard->GetSelectedCard(), card);
    (void)mouseCard;
}

TEST_F(cWorldInputTest, TheRightButtonZoomsOnlyWithoutAChoiceAndItsReleaseDropsTheChoice)
{
    world->Begin();
    cePlayer* player = world->GetPlayer(0);
    ceBugInfo* card = Choose(player, "ant");
    world->OnEvent(nullptr, kWidgetMouseDown, 0, 2.0f, 0.0f, 0);
    EXPECT_FALSE(world->IsLooking());
    world->OnEvent(nullptr, kWidgetMouseUp, 0, 2.0f, 0.0f, 0);
    EXPECT_EQ(player->GetSelectedCard(), nullptr);
    world->OnEvent(nullptr, kWidgetMouseDown, 0, 2.0f, 0.0f, 0);
    EXPECT_TRUE(world->IsLooking());
    world->OnEvent(nullptr, kWidgetMouseUp, 0, 2.0f, 0.0f, 0);
    EXPECT_FALSE(world->IsLooking());
    // Events of another listener id are not the world's.
    world->OnEvent(nullptr, kWidgetMouseDown, 1, 2.0f, 0.0f, 0);
    EXPECT_FALSE(world->IsLooking());
    (void)card;
}

TEST_F(cWorldInputTest, ABugThatGoesWhileItsClassIsReadIsNeverTouched)
{
    cJobHandler jobs;
    AddGate("Start_0", 0, 0);
    world->Begin();
    // A hive at 0 sets its gates burning.
    world->GetPlayer(0)->SetHiveHealth(10.0f);
    ceBug* bug = world->LaunchBug("ant", 0, 0, false, false);
    ASSERT_NE(bug, nullptr);
    EXPECT_FALSE(bug->IsReady());
    world->RemoveEntity(bug);
    // Whether the job ran or not, nothing waits for the bug and the drain touches nothing.
    while (jobs.GetQueuedJobCount() > 0)
    {
        jobs.Throttle();
    }
    EXPECT_EQ(world->GetClassLoadInbox()->GetWaitingCount(), 0);
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(Bugs(), 0);

    // A bug that stays is loaded by the frame's drain.
    ceBug* stays = world->LaunchBug("ant", 0, 0, false, false);
    ASSERT_NE(stays, nullptr);
    while (jobs.GetQueuedJobCount() > 0)
    {
        jobs.Throttle();
    }
    world->Update(0.01f, 0.01f);
    EXPECT_TRUE(stays->IsReady());
    EXPECT_TRUE(stays->CanGather());
}
}  // namespace
