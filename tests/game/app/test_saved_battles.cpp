// Saved games of real battles read back the same: a started game on the shipped content (its
// Data folders linked into the scratch folder) plays a mission of each kind through the level
// and the world as the application runs them, the player's bugs launched at its gates in turn,
// then saves the game at a moment of the battle. The battle runs one more frame and is saved
// again; then the first save is continued. Saved during its intro it writes the first save's
// files; saved after its first battle frame, the battle's second ones, byte for byte. Whatever
// a save leaves out, or a continue reads back otherwise, is a field of the battle that a player
// who saved would lose. The second half plays both on, the saved battle and the continued one,
// from the same tick count, to their end (or, for a long mission, to a bound where both are
// saved again): the same result at the same frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/gui/cText.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceStart.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/game/app/GameTestSupport.h"

namespace
{
namespace fs = std::filesystem;

// Only catches a hang: a load runs on the job thread behind the loading screen.
constexpr auto kPatience = std::chrono::seconds(300);
constexpr int kStepMs = 10;
const char* const kPlayerTypes[] = {"ant", "littlebeetle", "bee"};

struct cMoment
{
    const char* level;
    int battleMs;  // how long the battle runs before the save
};

std::ostream& operator<<(std::ostream& out, const cMoment& moment)
{
    return out << moment.level << " at " << moment.battleMs << " ms";
}

class cSavedBattleTest : public cGameTest, public ::testing::WithParamInterface<cMoment>
{
protected:
    void SetUp() override
    {
        MakeUserFolder();
        for (const char* part : {"Scripts", "Worlds", "Models", "Textures", "Materials", "FontMetrics", "Audio"})
        {
            fs::create_directory_symlink(fs::path(QORRIN_SOURCE_DIR) / "Data" / part, fs::path(folder / "Data") / part);
        }
        game.width = 320;
        game.height = 200;
        Prepare(game);
        game.Start();
        game.GetMenu()->SetPage(cMenuInterface::kHiddenPage);
        game.SetProfile(0, "profile0");
        ASSERT_NE(game.GetProfile(0), nullptr);
    }

    template <typename Condition>
    bool TickUntil(Condition condition)
    {
        return TickUntilHolds(game, kStepMs, kPatience, condition);
    }

    bool Running() { return game.GetState() == cGame::kStateWorldRunning && !game.IsLoadPending(); }

    // The mission loaded and its briefing shown until the HUD opens the battle itself.
    void StartMission(const char* name)
    {
        game.LoadLevel(name);
        ASSERT_TRUE(TickUntil([&] { return Running(); }));
        cGameInterface* hud = game.GetWorld()->GetHUD();
        ASSERT_TRUE(TickUntil([&] {
            return hud->GetScreenState() == cGameInterface::kScreenBattle && game.GetLevel()->IsBattleStarted();
        }));
    }

    // The battle's frames, a bug of the player's launched at its next gate every second (the
    // first at once unless launchFirst is false).
    void Play(int milliseconds, bool launchFirst = true)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += kStepMs)
        {
            if (elapsed % 1000 == 0 && (launchFirst || elapsed > 0))
            {
                cGameWorld* world = game.GetWorld();
                const char* type = kPlayerTypes[launches % 3];
                for (int tries = 0; tries < 8 && world->LaunchBug(type, 0, nextGate % 8, false, false) == nullptr; ++tries)
                {
                    nextGate++;
                }
                nextGate++;
                launches++;
            }
            WaitForClassReads();
            Tick(game, kStepMs);
        }
    }

    // A bug's class is read on the job thread and runs at the first frame after the read: the
    // frame a launched bug takes its class in followed the job thread's pace, so two runs of
    // one battle parted. Waited for here, every class arrives in the frame after its launch.
    void WaitForClassReads()
    {
        cGameWorld* world = game.GetWorld();
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (int i = 0; i < world->GetChildCount() && std::chrono::steady_clock::now() < deadline; ++i)
        {
            auto* bug = dynamic_cast<ceBug*>(world->GetChild(i));
            while (bug != nullptr && bug->GetPendingJobs() > 0 && std::chrono::steady_clock::now() < deadline)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    // The saved game's two files, level then world.
    std::vector<std::string> SaveAndRead()
    {
        game.SaveGame();
        return {ReadTextFile(UserFolder() + "/profile0_level.qsc"), ReadTextFile(UserFolder() + "/profile0_world.qsc")};
    }

    // Plays to the moment, saves, continues and compares (the test's body); lastMoment, if
    // given, runs just before the save, as part of the frame the game is saved after.
    void ContinueAsSaved(const std::function<void()>& lastMoment = nullptr);
    // Plays to the moment, saves, plays on to the end or the bound, continues the save and
    // plays it as far (the second half's test body).
    void ContinueToTheEnd();

    // How a battle went on from a moment: decided (its result and the frames it took), or
    // still undecided at the bound (its saved game's files then).
    struct cOutcome
    {
        bool decided = false;
        bool won = false;
        std::string result;
        int frames = 0;
        std::vector<std::string> files;
    };

    // Plays on as Play does, a launch every second from now, until the battle is decided or
    // boundMs have passed.
    cOutcome PlayOn(int boundMs)
    {
        cOutcome outcome;
        cGameInterface* hud = game.GetWorld()->GetHUD();
        for (int elapsed = 0; elapsed < boundMs; elapsed += kStepMs)
        {
            Play(kStepMs, elapsed % 1000 == 0);
            outcome.frames++;
            if (hud->GetScreenState() != cGameInterface::kScreenBattle)
            {
                outcome.decided = true;
                outcome.won = hud->IsWon();
                outcome.result = hud->GetResultText() != nullptr ? hud->GetResultText()->GetText().GetText() : "";
                return outcome;
            }
        }
        outcome.files = SaveAndRead();
        return outcome;
    }

    cGame game;
    int launches = 0;
    int nextGate = 0;
};

class cSavedMidFightTest : public cSavedBattleTest
{
};

// The lines of the second text that differ from the first's at the same place, at most a few.
std::string Differences(const std::string& first, const std::string& second)
{
    auto lines = [](const std::string& text) {
        std::vector<std::string> split;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find("\r\n", start);
            end = end == std::string::npos ? text.size() : end;
            split.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return split;
    };
    const std::vector<std::string> a = lines(first);
    const std::vector<std::string> b = lines(second);
    std::string out;
    int shown = 0;
    for (size_t index = 0; index < std::max(a.size(), b.size()) && shown < 12; ++index)
    {
        const std::string left = index < a.size() ? a[index] : "(none)";
        const std::string right = index < b.size() ? b[index] : "(none)";
        if (left != right)
        {
            out += "line " + std::to_string(index + 1) + ": " + left + "  ->  " + right + "\n";
            shown++;
        }
    }
    return out;
}

// The saved game, continued, stands through its intro as it was saved, and then runs its first
// frame as the battle it was saved from runs its next one: saved then, both write the same files.
void cSavedBattleTest::ContinueAsSaved(const std::function<void()>& lastMoment)
{
    const cMoment moment = GetParam();
    StartMission(moment.level);
    Play(moment.battleMs);
    if (lastMoment)
    {
        lastMoment();
        if (HasFatalFailure())
        {
            return;
        }
    }
    // Still undecided: a decided battle is not saved.
    ASSERT_EQ(game.GetWorld()->GetHUD()->GetScreenState(), cGameInterface::kScreenBattle);
    const std::vector<std::string> saved = SaveAndRead();
    ASSERT_FALSE(saved[0].empty());
    ASSERT_FALSE(saved[1].empty());
    Tick(game, kStepMs);
    const std::vector<std::string> uninterrupted = SaveAndRead();

    WriteTextFile(UserFolder() + "/profile0_level.qsc", saved[0]);
    WriteTextFile(UserFolder() + "/profile0_world.qsc", saved[1]);
    game.ContinueSavedGame();
    ASSERT_TRUE(TickUntil([&] { return Running(); }));
    ASSERT_TRUE(game.GetLevel()->IsSavedGame());
    // Through its intro the continued battle stands as it was saved: saved then, it writes the
    // same files (not a profile without its saved game, nor empty slots).
    cGameInterface* hud = game.GetWorld()->GetHUD();
    ASSERT_NE(hud->GetScreenState(), cGameInterface::kScreenBattle);
    const std::vector<std::string> inIntro = SaveAndRead();
    EXPECT_TRUE(inIntro[0] == saved[0]) << "the level's file:\n" << Differences(saved[0], inIntro[0]);
    EXPECT_TRUE(inIntro[1] == saved[1]) << "the world's file:\n" << Differences(saved[1], inIntro[1]);
    EXPECT_TRUE(game.GetProfile(0)->IsMissionInProgress());
    // Its first battle frame is the saved battle's next one.
    int ticks = 0;
    ASSERT_TRUE(TickUntil([&] { return hud->GetScreenState() == cGameInterface::kScreenBattle || ++ticks > 1000; }));
    ASSERT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
    Tick(game, kStepMs);
    const std::vector<std::string> continued = SaveAndRead();
    EXPECT_TRUE(continued[0] == uninterrupted[0]) << "the level's file:\n" << Differences(uninterrupted[0], continued[0]);
    EXPECT_TRUE(continued[1] == uninterrupted[1]) << "the world's file:\n" << Differences(uninterrupted[1], continued[1]);
}

TEST_P(cSavedBattleTest, AContinuedBattleGoesOnAsTheSavedOneDid)
{
    ContinueAsSaved();
}

// With the fight under way, 15 to 30 s into the battle: bugs pushing each other, gatherers
// carrying nectar, medal popups on show.
TEST_P(cSavedMidFightTest, AContinuedFightGoesOnAsTheSavedOneDid)
{
    ContinueAsSaved();
}

class cSavedToTheEndTest : public cSavedBattleTest
{
};

// The second half of a battle: saved at a moment and continued, with the clock the seeds are
// drawn from set back to the one of the save, the battle ends as the one played on without a
// save does: the same result within a frame of the same time. A battle still undecided at the
// bound writes the same saved game there.
TEST_P(cSavedToTheEndTest, AContinuedBattleEndsAsTheUninterruptedOneDoes)
{
    ContinueToTheEnd();
}

void cSavedBattleTest::ContinueToTheEnd()
{
    constexpr int kBoundMs = 30000;
    const cMoment moment = GetParam();
    StartMission(moment.level);
    Play(moment.battleMs);
    ASSERT_EQ(game.GetWorld()->GetHUD()->GetScreenState(), cGameInterface::kScreenBattle);
    const std::vector<std::string> saved = SaveAndRead();
    const uint32_t savedTick = time.tick.load();
    const int savedLaunches = launches;
    const int savedGate = nextGate;
    const cOutcome uninterrupted = PlayOn(kBoundMs);

    WriteTextFile(UserFolder() + "/profile0_level.qsc", saved[0]);
    WriteTextFile(UserFolder() + "/profile0_world.qsc", saved[1]);
    game.ContinueSavedGame();
    ASSERT_TRUE(TickUntil([&] { return Running(); }));
    cGameInterface* hud = game.GetWorld()->GetHUD();
    int ticks = 0;
    ASSERT_TRUE(TickUntil([&] { return hud->GetScreenState() == cGameInterface::kScreenBattle || ++ticks > 1000; }));
    ASSERT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
    // The frame clock runs on: only the tick count the seeds are drawn from goes back.
    time.tick.store(savedTick);
    launches = savedLaunches;
    nextGate = savedGate;
    const cOutcome continued = PlayOn(kBoundMs);

    ASSERT_EQ(continued.decided, uninterrupted.decided);
    if (uninterrupted.decided)
    {
        EXPECT_EQ(continued.won, uninterrupted.won);
        EXPECT_EQ(continued.result, uninterrupted.result);
        EXPECT_LE(std::abs(continued.frames - uninterrupted.frames), 1)
            << continued.frames << " frames against " << uninterrupted.frames;
    }
    else
    {
        ASSERT_EQ(continued.files.size(), 2u);
        EXPECT_TRUE(continued.files[0] == uninterrupted.files[0])
            << "the level's file:\n" << Differences(uninterrupted.files[0], continued.files[0]);
        EXPECT_TRUE(continued.files[1] == uninterrupted.files[1])
            << "the world's file:\n" << Differences(uninterrupted.files[1], continued.files[1]);
    }
}

std::string MomentName(const ::testing::TestParamInfo<cMoment>& info)
{
    return std::string(info.param.level) + "_" + std::to_string(info.param.battleMs) + "ms";
}

// The missions that go on as they were saved, early in their battles: a battle, a challenge,
// the finale, a gathering, a defense and a rescue (gatherers, guards and waves at their gates).
INSTANTIATE_TEST_SUITE_P(Missions, cSavedBattleTest,
                         ::testing::Values(cMoment{"level_01", 3000}, cMoment{"challenge_01", 3000},
                                           cMoment{"finale_01", 3000}, cMoment{"level_02", 3000},
                                           cMoment{"level_03", 3000}, cMoment{"level_04", 3000}),
                         MomentName);

// The moments with the fight under way (a gathering is won some 20 s on, so it is saved sooner).
INSTANTIATE_TEST_SUITE_P(Missions, cSavedMidFightTest,
                         ::testing::Values(cMoment{"level_01", 25000}, cMoment{"level_02", 15000},
                                           cMoment{"level_03", 30000}, cMoment{"level_04", 30000},
                                           cMoment{"challenge_01", 30000}, cMoment{"finale_01", 25000}),
                         MomentName);
// Missions saved mid-fight and played on to their end: two battles, a gathering and a rescue
// end within the bound; the challenge and the defense are compared there. Crowded bugs push each
// other in the order the physics space's lists hold them, which the saved game keeps.
INSTANTIATE_TEST_SUITE_P(Missions, cSavedToTheEndTest,
                         ::testing::Values(cMoment{"level_01", 25000}, cMoment{"level_02", 15000},
                                           cMoment{"finale_01", 25000}, cMoment{"level_03", 30000},
                                           cMoment{"level_04", 30000}, cMoment{"challenge_01", 30000}),
                         MomentName);

// The living bugs a neighbour list names, in its order, once its entry at `at` is gone: as the
// physics hash takes an entry out (the last earlier neighbour fills its place, the list's last
// entry that one's), or as if the entries after it closed up.
std::vector<const ceBug*> BugsLeftListed(const cBoundedObject& owner, int at, bool closedUp)
{
    const auto neighbours = owner.GetNeighbours();
    std::vector<const cBoundedObject*> list;
    for (int i = 0; i < int(neighbours.size()); ++i)
    {
        list.push_back(neighbours[i]);
    }
    if (closedUp)
    {
        list.erase(list.begin() + at);
    }
    else
    {
        if (at < owner.GetEarlierCount())
        {
            list[at] = list[owner.GetEarlierCount() - 1];
            at = owner.GetEarlierCount() - 1;
        }
        list[at] = list.back();
        list.pop_back();
    }
    std::vector<const ceBug*> bugs;
    for (const cBoundedObject* object : list)
    {
        if (const auto* bug = dynamic_cast<const ceBug*>(object); bug != nullptr && !bug->IsDead())
        {
            bugs.push_back(bug);
        }
    }
    return bugs;
}

class cSavedAsABugGoesTest : public cSavedBattleTest
{
protected:
    // The first bug, in child order, whose going leaves another bug's neighbours in an order
    // other than the closed-up one.
    ceBug* FindBugWhoseGoingReorders()
    {
        cGameWorld* world = game.GetWorld();
        for (int i = 0; i < world->GetChildCount(); ++i)
        {
            auto* stays = dynamic_cast<ceBug*>(world->GetChild(i));
            const int count = stays != nullptr && !stays->IsDead() ? int(stays->GetNeighbours().size()) : 0;
            for (int at = 0; at < count; ++at)
            {
                auto* goes = dynamic_cast<ceBug*>(stays->GetNeighbours()[at]);
                if (goes != nullptr && !goes->IsDead() &&
                    BugsLeftListed(*stays, at, false) != BugsLeftListed(*stays, at, true))
                {
                    return goes;
                }
            }
        }
        return nullptr;
    }
};

// A bug killed in the frame the game is saved after (one that reached the hive then) is left out
// of the save and goes from the battle at the next frame's start. The lists of the physics space
// it leaves fill its place with their last entries, and the continued battle, which never had
// it, goes on with the same order all the same.
TEST_P(cSavedAsABugGoesTest, AContinuedBattleGoesOnAsTheSavedOneDid)
{
    ContinueAsSaved([this] {
        ceBug* goes = FindBugWhoseGoingReorders();
        ASSERT_NE(goes, nullptr) << "no bug listed before the last entry of another's neighbours";
        goes->Kill();
    });
}

INSTANTIATE_TEST_SUITE_P(Missions, cSavedAsABugGoesTest,
                         ::testing::Values(cMoment{"level_02", 15000}, cMoment{"finale_01", 25000}), MomentName);

class cOlderSavedGameTest : public cSavedBattleTest
{
};

// The lines of a text but those that begin with one of the prefixes.
std::string WithoutLines(const std::string& text, std::initializer_list<const char*> prefixes)
{
    std::string kept;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        const std::string line = text.substr(start, end - start);
        if (std::none_of(prefixes.begin(), prefixes.end(), [&line](const char* prefix) { return line.rfind(prefix, 0) == 0; }))
        {
            kept += line;
        }
        start = end;
    }
    return kept;
}

// A saved game written before the physics order was saved, or with order lines that do not
// read, continues: the bodies are listed as they are read, and everything else reads back as
// saved (the continued game saved in its intro writes the same files but for its order lines).
TEST_P(cOlderSavedGameTest, ASavedGameWithoutItsOrderLinesContinues)
{
    const cMoment moment = GetParam();
    StartMission(moment.level);
    Play(moment.battleMs);
    const std::vector<std::string> saved = SaveAndRead();
    ASSERT_NE(saved[1].find("\r\nSave_HashOrder \"GameRayCast\" \""), std::string::npos);
    const std::string older = WithoutLines(saved[1], {"Save_HashOrder", "Save_HashSection"});
    const std::string hostile = older + "Save_HashSection a 1 2\r\nSave_HashOrder \"nobody\" \"0 1\" \"x\" \"-7\"\r\n" +
                                "Save_HashOrder \"GameRayCast\" \"0 -5 5 0 0 0 0\" \"1 2\" \"99 -1 3\"\r\nSave_HashOrder\r\n";
    for (const std::string& world : {older, hostile})
    {
        WriteTextFile(UserFolder() + "/profile0_level.qsc", saved[0]);
        WriteTextFile(UserFolder() + "/profile0_world.qsc", world);
        game.ContinueSavedGame();
        ASSERT_TRUE(TickUntil([&] { return Running(); }));
        ASSERT_TRUE(game.GetLevel()->IsSavedGame());
        cGameInterface* hud = game.GetWorld()->GetHUD();
        const std::vector<std::string> inIntro = SaveAndRead();
        EXPECT_EQ(inIntro[0], saved[0]);
        EXPECT_TRUE(WithoutLines(inIntro[1], {"Save_HashOrder", "Save_HashSection"}) == older)
            << Differences(older, WithoutLines(inIntro[1], {"Save_HashOrder", "Save_HashSection"}));
        int ticks = 0;
        ASSERT_TRUE(TickUntil([&] { return hud->GetScreenState() == cGameInterface::kScreenBattle || ++ticks > 1000; }));
        Play(1000);
        EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, cOlderSavedGameTest, ::testing::Values(cMoment{"level_03", 8000}), MomentName);
}  // namespace
