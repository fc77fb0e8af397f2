// The soak: many short battles, one after another in one engine, on the shipped content (every
// one-player mission and every two-player map, their level scripts and baked worlds, the real
// battle world, level and HUD), played by scripted players of several strategies from several
// tick counts. Long play must leave nothing behind: after each battle the world is cleared, and
// then the tracked heap holds the blocks it held before the battle, no entity is left in the
// world or its groups, and nothing was logged at warning level or above (every line, read from
// the console's echo: the console's ring keeps only the newest 1024). Under the sanitizers
// (the CI's second build) a fault of memory or arithmetic anywhere on the way ends the run.
//
// The battles are dealt to kShards test cases (so ctest runs them side by side), each case one
// engine that plays its battles in turn. A battle lasts until it is decided or kBattleSeconds
// of game time have run. The strategies, each buying as the HUD's buttons do (a card only when
// it is ready and affordable, launched from an own gate's arrow):
//   first-slots  the types of the first three slots in turn, each waited for;
//   cheapest     the cheapest fighter it can afford, and no gatherer;
//   mixed        keeps three gatherers out, beyond them the dearest fighter it can afford;
//   random       a card, a gate and a pause drawn from a generator seeded with the tick count.
// On a two-player map the mouse plays side 1 and the keyboard (gate keys A to D) side 0, each
// with its own strategy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/gui/cInterface.h"
#include "engine/platform/cKeyboardState.h"
#include "game/entities/ContentNames.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/cMatrix.h"
#include "source/base/cRandom.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/GateArrows.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeadlessGui.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

namespace fs = std::filesystem;

namespace
{
const fs::path kShippedData = fs::path(QORRIN_SOURCE_DIR) / "Data";
constexpr float kFrame = 1.0f / 32.0f;
// Game time per battle at most (the intro and briefing included).
constexpr float kBattleSeconds = 75.0f;
constexpr float kWarmUpSeconds = 20.0f;
// How often a scripted player decides.
constexpr float kDecisionSeconds = 0.5f;
constexpr int kShards = 8;
// Every mission and map at least once; the rest of the rounds replay the list with other
// strategies and ticks.
constexpr int kMinimumBattles = 64;
constexpr int kSlots = 8;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class eStrategy
{
    kFirstSlots,
    kCheapest,
    kMixed,
    kRandom,
};
constexpr int kStrategyCount = 4;

const char* StrategyName(eStrategy strategy)
{
    switch (strategy)
    {
    case eStrategy::kFirstSlots:
        return "first-slots";
    case eStrategy::kCheapest:
        return "cheapest";
    case eStrategy::kMixed:
        return "mixed";
    default:
        return "random";
    }
}

struct cBattle
{
    std::string mission;
    bool twoPlayer = false;
    eStrategy strategy = eStrategy::kFirstSlots;  // the mouse's player
    eStrategy keyStrategy = eStrategy::kFirstSlots;  // side 0 on a two-player map
    uint32_t tick = 0;
};

// Every shipped level but the menu's, the two-player maps after the missions.
std::vector<cBattle> ShippedLevels()
{
    std::vector<cBattle> levels;
    for (const fs::directory_entry& entry : fs::directory_iterator(kShippedData / "Scripts/Levels"))
    {
        const std::string text = ReadText(entry.path());
        if (entry.path().extension() != ".qsc" || text.find("\"Type\" \"menu\"") != std::string::npos)
        {
            continue;
        }
        cBattle battle;
        battle.mission = entry.path().stem().string();
        battle.twoPlayer = text.find("\"Type\" \"multi") != std::string::npos;
        levels.push_back(battle);
    }
    std::sort(levels.begin(), levels.end(), [](const cBattle& a, const cBattle& b) {
        return a.twoPlayer != b.twoPlayer ? b.twoPlayer : a.mission < b.mission;
    });
    return levels;
}

// The whole soak: the levels in turn until at least kMinimumBattles, each with the next
// strategy (the keyboard's one further on) and a tick of its own.
std::vector<cBattle> SoakBattles()
{
    const std::vector<cBattle> levels = ShippedLevels();
    std::vector<cBattle> battles;
    for (size_t index = 0; !levels.empty() && (battles.size() < size_t(kMinimumBattles) || index < levels.size());
         ++index)
    {
        cBattle battle = levels[index % levels.size()];
        const int round = int(index / levels.size());
        battle.strategy = eStrategy((index + size_t(round)) % kStrategyCount);
        battle.keyStrategy = eStrategy((index + size_t(round) + 1) % kStrategyCount);
        battle.tick = 1000u + uint32_t(index) * 7919u;
        battles.push_back(battle);
    }
    return battles;
}

void Quiet(const cString&, float, float, float, bool) {}

// One scripted player: its side, how it launches (the mouse on a gate's arrow, or a gate key)
// and its strategy's state.
struct cScriptedPlayer
{
    int side = 0;
    bool byKeys = false;
    eStrategy strategy = eStrategy::kFirstSlots;
    cRandom random;
    size_t nextSlot = 0;
    size_t nextGate = 0;
    float wait = 0.0f;
};

class cSoak : public ::testing::TestWithParam<int>
{
protected:
    cSoak()
    {
        linked = ::symlink(kShippedData.c_str(), (folder.Path() + "/Data").c_str()) == 0;
        echo = std::tmpfile();
        cConsole::SetEchoStream(echo);
        time.tick = 1000;
        application.SetTimeSource(&time);
        interpreter = QNEW cInterpreter();
        files = QNEW cFileSystem();
        files->Init();
        interpreter->LoadLanguage();
        display.Open(640, 480);
        cInterface::SetSoundFunction(&Quiet);
        root = MakeGuiRoot(window, keyboard);
        context.playerNames[0] = "Tester";
        context.playerNames[1] = "Second";
        for (const char* type : ContentNames::kBugTypeCards)
        {
            auto* card = QNEW ceBugInfo();
            card->SetName(type);
            card->Load(type);
            context.bugInfos.Add(card);
            if (ReadText(kShippedData / "Scripts/Bugs" / (std::string(type) + ".qsc")).find("\"CanGather\" 1") !=
                std::string::npos)
            {
                gatherers.push_back(type);
            }
        }
    }
    ~cSoak() override
    {
        delete root;
        StopHeadlessGui(display, files, interpreter);
        cConsole::SetEchoStream(nullptr);
        if (echo != nullptr)
        {
            std::fclose(echo);
        }
    }

    // The types the players own in this battle: the starters and more drawn from the roster, as
    // many as the HUD's slots hold with what the level adds (a duel's own two types), so that the
    // battle starts without the pick list; a random duel deals from every card. Each player is
    // dealt the types of both profiles, so a duel's second profile owns the same.
    void Own(const cBattle& battle)
    {
        const bool randomDuel = battle.mission.rfind("multirandom", 0) == 0;
        const size_t owned = randomDuel ? std::size(ContentNames::kBugTypeCards)
                             : battle.twoPlayer ? size_t(kSlots) - std::size(ContentNames::kTwoPlayerBugTypes)
                                                : size_t(kSlots);
        std::vector<std::string> others;
        for (const char* type : ContentNames::kBugTypeCards)
        {
            const auto among = [&](const auto& list) {
                return std::find(std::begin(list), std::end(list), std::string(type)) != std::end(list);
            };
            if (!among(ContentNames::kStarterBugTypes) && (randomDuel || !among(ContentNames::kTwoPlayerBugTypes)))
            {
                others.push_back(type);
            }
        }
        std::vector<std::string> types(std::begin(ContentNames::kStarterBugTypes),
                                       std::end(ContentNames::kStarterBugTypes));
        cRandom draw;
        draw.state = battle.tick;
        while (types.size() < owned && !others.empty())
        {
            const int pick = draw.Index(int(others.size()));
            types.push_back(others[size_t(pick)]);
            others.erase(others.begin() + pick);
        }
        for (int slot = 0; slot < 2; ++slot)
        {
            context.unlocked[slot].DeleteAll();
            for (const std::string& type : types)
            {
                if (slot == 0 || battle.twoPlayer)
                {
                    auto* entry = QNEW cSearchable();
                    entry->SetName(type.c_str());
                    context.unlocked[slot].Add(entry);
                }
            }
        }
    }

    // The mission as the application opens it: the level, then its world, begun.
    void Open(const cBattle& battle)
    {
        // A level, world and HUD of their own per battle: the application keeps them, and they
        // hold the last battle's layout and texts until the next battle replaces them, which the
        // heap would count.
        world = QNEW cGameWorld();
        world->Setup();
        hud = world->GetHUD();
        root->AddWidget(hud);
        hud->SetHidden(false);
        level = QNEW cLevel();
        context.level = level;
        level->Load(battle.mission.c_str(), false);
        context.levelType = level->GetStringProperty("Type");
        world->Clear();
        world->ResetFog();
        world->CreateParticleSystems();
        interpreter->RunScript(cString("Worlds/") + level->GetWorldName(), world);
        world->Begin();
        hud->Reset();
        world->SetPaused(false);
        hud->SetScreen(cGameInterface::kScreenIntro);
    }

    // What the application does when a battle is left: the world is cleared and the resources
    // nothing holds any more go; the soak's world and level go too. True when the cleared world
    // held nothing.
    bool Close()
    {
        world->Clear();
        bool cleared = world->GetChildCount() == 0;
        for (const char* group : {"Bugs", "Flowers", "Nectars", "GameGizmos", "Starts", "WayPoints"})
        {
            cleared = cleared && interpreter->GetGroup(group)->GetMemberCount() == 0;
        }
        root->RemoveWidget(hud);
        delete world;
        world = nullptr;
        hud = nullptr;
        context.level = nullptr;
        delete level;
        level = nullptr;
        display.Renderer().GetResourceManager()->PurgeUnused();
        return cleared;
    }

    // One application frame: the level, the world, then the GUI with the HUD's rules.
    void Frame()
    {
        if (!world->IsPaused())
        {
            level->Update(kFrame);
        }
        world->Update(kFrame, kFrame);
        world->UpdateTransform(cMatrix(), true);
        root->Update(kFrame);
    }

    std::vector<ceStart*> GatesOf(int side) const
    {
        std::vector<ceStart*> gates;
        for (int lane = 0; lane < 8; ++lane)
        {
            if (ceStart* gate = world->FindStart(side, lane))
            {
                gates.push_back(gate);
            }
        }
        return gates;
    }

    bool IsGatherer(const cString& type) const
    {
        return std::find(gatherers.begin(), gatherers.end(), type) != gatherers.end();
    }

    static bool Affordable(const cePlayer& player, ceBugInfo* card)
    {
        return card != nullptr && card->IsReady() && float(player.GetNectarCount()) >= card->GetProperty("Price");
    }

    // The owned cards in the HUD's slot order (by Priority, the ant first).
    static std::vector<ceBugInfo*> SlotOrder(const cePlayer& player)
    {
        std::vector<ceBugInfo*> cards;
        for (int i = 0; i < player.GetCardCount(); ++i)
        {
            cards.push_back(player.GetCard(i));
        }
        std::stable_sort(cards.begin(), cards.end(), [](ceBugInfo* a, ceBugInfo* b) {
            return a->GetProperty("Priority") < b->GetProperty("Priority");
        });
        return cards;
    }

    int LiveGatherers(int side) const
    {
        int count = 0;
        for (cModule* member : interpreter->GetGroup("Bugs")->GetMembers())
        {
            auto* bug = dynamic_cast<ceBug*>(member);
            count += bug != nullptr && bug->GetSide() == side && bug->CanGather() ? 1 : 0;
        }
        return count;
    }

    ceBugInfo* NextPurchase(cScriptedPlayer& scripted, cePlayer& player)
    {
        const std::vector<ceBugInfo*> cards = SlotOrder(player);
        if (cards.empty())
        {
            return nullptr;
        }
        switch (scripted.strategy)
        {
        case eStrategy::kFirstSlots:
        {
            ceBugInfo* card = cards[scripted.nextSlot % std::min<size_t>(3, cards.size())];
            if (!Affordable(player, card))
            {
                return nullptr;
            }
            ++scripted.nextSlot;
            return card;
        }
        case eStrategy::kCheapest:
        {
            ceBugInfo* cheapest = nullptr;
            for (ceBugInfo* card : cards)
            {
                if (!IsGatherer(card->GetTypeName()) && Affordable(player, card) &&
                    (cheapest == nullptr || card->GetProperty("Price") < cheapest->GetProperty("Price")))
                {
                    cheapest = card;
                }
            }
            return cheapest;
        }
        case eStrategy::kMixed:
        {
            const bool wantsGatherer = LiveGatherers(scripted.side) < 3;
            ceBugInfo* best = nullptr;
            for (ceBugInfo* card : cards)
            {
                if (IsGatherer(card->GetTypeName()) == wantsGatherer && Affordable(player, card) &&
                    (best == nullptr || card->GetProperty("Price") > best->GetProperty("Price")))
                {
                    best = card;
                }
            }
            return best;
        }
        default:
        {
            ceBugInfo* card = cards[size_t(scripted.random.Index(int(cards.size())))];
            scripted.wait = scripted.random.Range(0.0f, 3.0f);
            return Affordable(player, card) ? card : nullptr;
        }
        }
    }

    // One decision, through the same click or key the player makes.
    void Play(cScriptedPlayer& scripted)
    {
        cePlayer* player = world->GetPlayer(scripted.side);
        const std::vector<ceStart*> gates = GatesOf(scripted.side);
        if (player == nullptr || gates.empty())
        {
            return;
        }
        ceBugInfo* card = NextPurchase(scripted, *player);
        if (card == nullptr)
        {
            return;
        }
        player->SetSelectedCard(card);
        const size_t first = scripted.strategy == eStrategy::kRandom ? size_t(scripted.random.Index(int(gates.size())))
                                                                     : scripted.nextGate++;
        for (size_t tries = 0; tries < gates.size() && player->GetSelectedCard() != nullptr; ++tries)
        {
            ceStart* gate = gates[(first + tries) % gates.size()];
            if (scripted.byKeys)
            {
                world->OnEvent(nullptr, kWidgetCharacter, 0, float('A' + gate->GetIndex()), 0.0f, 0);
            }
            else
            {
                world->SetHoveredEntity(GateArrowOf(*interpreter, gate));
                world->OnEvent(nullptr, kWidgetMouseDown, 0, 0.0f, 0.0f, 0);
            }
        }
        world->SetHoveredEntity(nullptr);
        launched += player->GetSelectedCard() == nullptr ? 1 : 0;
        player->SetSelectedCard(nullptr);
    }

    // Plays one battle to its end or for the seconds given, and closes it; true when the
    // cleared world held nothing.
    bool RunBattle(const cBattle& battle, float seconds)
    {
        std::vector<cScriptedPlayer> players(battle.twoPlayer ? 2 : 1);
        players[0].side = battle.twoPlayer ? 1 : 0;
        players[0].strategy = battle.strategy;
        players[0].random.state = battle.tick;
        if (battle.twoPlayer)
        {
            players[1].side = 0;
            players[1].byKeys = true;
            players[1].strategy = battle.keyStrategy;
            players[1].random.state = battle.tick * 3u + 1u;
        }
        Open(battle);
        for (float played = 0.0f; played < seconds; played += kFrame)
        {
            Frame();
            const int32_t state = hud->GetScreenState();
            if (state == cGameInterface::kScreenResultShown || state == cGameInterface::kScreenResultDone)
            {
                break;
            }
            for (cScriptedPlayer& scripted : players)
            {
                scripted.wait -= kFrame;
                if (state == cGameInterface::kScreenBattle && scripted.wait <= 0.0f)
                {
                    scripted.wait = kDecisionSeconds;
                    Play(scripted);
                }
            }
        }
        return Close();
    }

    // Plays one battle; what it left after it is closed is checked. A battle may be the first
    // to use something the engine then keeps (a group of a new name, a deeper script nesting's
    // command): one that left the heap grown is played once more from the same tick, and must
    // then leave it as it found it, as a leak would not.
    void PlayBattle(const cBattle& battle)
    {
        const int64_t before = MemGlobalHeap().GetLiveCount();
        if (PlayChecked(battle) <= before || HasFailure())
        {
            return;
        }
        const int64_t grown = MemGlobalHeap().GetLiveCount();
        cHeapLeakCheck made;
        made.Dismiss();  // only to say what the battle made again
        EXPECT_LE(PlayChecked(battle), grown) << "the battle, played again, left more blocks in the tracked heap:\n"
                                              << made.Describe();
    }

    // One battle and its checks; the tracked heap's live blocks after it.
    int64_t PlayChecked(const cBattle& battle)
    {
        // What the profiles own is the application's, made before the battle.
        time.tick = battle.tick;
        context.twoPlayer = battle.twoPlayer;
        Own(battle);
        EXPECT_TRUE(RunBattle(battle, kBattleSeconds)) << "the cleared world still held entities";
        ExpectNoWarnings();
        context.unlocked[0].DeleteAll();
        context.unlocked[1].DeleteAll();
        return MemGlobalHeap().GetLiveCount();
    }

    // What the engine makes on first use and keeps (the commands of each kind of entity, the
    // HUD's one- and two-player pieces, the cards' texts) is made before the first mark: a
    // short battle of a mission and of a random duel, the random players buying.
    void WarmUp()
    {
        for (const char* mission : {"level_01", "multirandom_01"})
        {
            cBattle battle;
            battle.mission = mission;
            battle.twoPlayer = std::string(mission).rfind("multi", 0) == 0;
            battle.strategy = battle.keyStrategy = eStrategy::kRandom;
            battle.tick = 77u;
            time.tick = battle.tick;
            context.twoPlayer = battle.twoPlayer;
            Own(battle);
            EXPECT_TRUE(RunBattle(battle, kWarmUpSeconds)) << "the cleared world still held entities";
        }
        context.unlocked[0].DeleteAll();
        context.unlocked[1].DeleteAll();
        ExpectNoWarnings();
    }

    // Nothing logged at warning level or above since the last look: the ring's lines with their
    // levels, and every echoed line, which the console marks "Warning: " or "Error: ".
    void ExpectNoWarnings()
    {
        for (const cLoggedLine& line : log.Lines())
        {
            EXPECT_LT(line.level, 2) << line.tag << ": " << line.text;
        }
        log.Clear();
        ASSERT_NE(echo, nullptr);
        std::fflush(echo);
        std::fseek(echo, echoRead, SEEK_SET);
        int echoed = 0;
        for (char text[4096]; std::fgets(text, sizeof(text), echo) != nullptr;)
        {
            const std::string line = text;
            EXPECT_TRUE(line.find("Warning: ") == std::string::npos && line.find("Error: ") == std::string::npos) << line;
            echoed++;
        }
        echoRead = std::ftell(echo);
        std::fseek(echo, 0, SEEK_END);
        // The echo sees what the ring saw: a run that logged lines echoes them.
        EXPECT_GT(echoed, 0);
    }

    int launched = 0;  // the scripted players' launches, warm-up included
    cScratchFolder folder{true};
    bool linked = false;
    cLogCapture log;
    std::FILE* echo = nullptr;  // every logged line, as the program echoes them to standard error
    long echoRead = 0;
    cFakeTimeSource time;
    cQorrin application;  // for its time source
    cInterpreter* interpreter = nullptr;
    cFileSystem* files = nullptr;
    cHeadlessDisplay display;
    cFakeWindowStatus window;
    cKeyboardState keyboard;
    cInterface* root = nullptr;
    cCurrentLevelContext context;
    cLevel* level = nullptr;  // the battle's, made once the interpreter stands, which holds its commands
    cGameWorld* world = nullptr;
    cGameInterface* hud = nullptr;
    std::vector<cString> gatherers;  // the roster's types whose class gathers
};
}  // namespace

// Every kShards-th battle of the soak, from the shard's number on, in one engine.
TEST_P(cSoak, BattlesLeaveNothingBehind)
{
    ASSERT_TRUE(linked);
    const std::vector<cBattle> battles = SoakBattles();
    ASSERT_GE(battles.size(), size_t(kMinimumBattles));
    WarmUp();
    for (size_t index = size_t(GetParam()); index < battles.size(); index += kShards)
    {
        const cBattle& battle = battles[index];
        SCOPED_TRACE(battle.mission + ", " + StrategyName(battle.strategy) +
                     (battle.twoPlayer ? std::string(" against ") + StrategyName(battle.keyStrategy) : "") +
                     ", tick " + std::to_string(battle.tick));
        PlayBattle(battle);
    }
    // The scripted players play: a soak of players who never launch would prove little.
    EXPECT_GE(launched, 2 * int(battles.size() / kShards));
}

INSTANTIATE_TEST_SUITE_P(Soak, cSoak, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) { return "Shard" + std::to_string(info.param); });

// The soak covers what it says: every mission and map, every strategy, and more than one tick.
TEST(SoakPlan, CoversEveryLevelAndStrategy)
{
    const std::vector<cBattle> battles = SoakBattles();
    const std::vector<cBattle> levels = ShippedLevels();
    EXPECT_GE(battles.size(), size_t(kMinimumBattles));
    EXPECT_GE(levels.size(), 50u);
    for (const cBattle& level : levels)
    {
        EXPECT_TRUE(std::any_of(battles.begin(), battles.end(), [&](const cBattle& b) { return b.mission == level.mission; }))
            << level.mission;
    }
    for (int strategy = 0; strategy < kStrategyCount; ++strategy)
    {
        for (bool twoPlayer : {false, true})
        {
            EXPECT_TRUE(std::any_of(battles.begin(), battles.end(), [&](const cBattle& b) {
                return b.twoPlayer == twoPlayer && b.strategy == eStrategy(strategy);
            })) << StrategyName(eStrategy(strategy));
        }
    }
}
